// The page's side of the game, run before the game starts: the runner's flags from the
// page's address, the data directory kept in the browser's storage, the input script
// fetched from beside the page, and what the page shows when a run ends.
//
// index.html?scene=race&level=1&dt=0.0333&seconds=40&script=race.txt&report=1 runs as
// motovia --scene race --level 1 --dt 0.0333 --seconds 40 --script race.txt --report FILE.
// report=1 shows the report in <pre id="report"> and prints "REPORT {json}" on the console;
// screenshot=1 keeps a picture of the last frame; send=1 posts both back to the server
// (a test's); a flag without a value (headless, debug, net) is given as headless=1.
var Motovia = (function () {
  var query = new URLSearchParams(location.search);
  var switches = { help: 1, headless: 1, debug: 1, net: 1 };
  var runFiles = "/run";
  var args = [];
  var scriptName = null;
  query.forEach(function (value, key) {
    if (key === "report" || key === "screenshot" || key === "send") return;
    if (key === "script") {
      scriptName = value;
      args.push("--script", runFiles + "/script.txt");
    } else if (switches[key]) {
      if (value !== "0") args.push("--" + key);
    } else {
      args.push("--" + key, value);
    }
  });
  var wantReport = query.get("report") === "1";
  var wantPicture = query.get("screenshot") === "1";
  if (wantReport) args.push("--report", runFiles + "/report.json");
  if (wantPicture) args.push("--screenshot", runFiles + "/screenshot.png");

  // The data directory is copied to IndexedDB after every write; a write that comes while a
  // copy is under way is taken by one more copy after it.
  var saving = false, again = false, settled = [];
  function save() {
    if (saving) { again = true; return; }
    saving = true;
    FS.syncfs(false, function (error) {
      if (error) console.warn("motovia: the save did not reach the browser's storage: " + error);
      saving = false;
      if (again) { again = false; save(); return; }
      var waiting = settled; settled = [];
      waiting.forEach(function (f) { f(); });
    });
  }
  function whenSaved(f) { if (saving) settled.push(f); else f(); }

  function post(path, body, type) {
    return fetch(path, { method: "POST", headers: { "Content-Type": type }, body: body });
  }

  return {
    args: args, scriptName: scriptName, wantReport: wantReport, wantPicture: wantPicture,
    send: query.get("send") === "1", save: save, whenSaved: whenSaved, post: post,
    runFiles: runFiles,
  };
})();

Module.arguments = Motovia.args;
Module.preRun = Module.preRun || [];
Module.preRun.push(function () {
  FS.mkdir(Motovia.runFiles);
  // The game's own files, preloaded with the page.
  ENV.MOTOVIA_DATA_DIR = "/motovia";
  // The game's data directory ($XDG_DATA_HOME/motovia) lives in IndexedDB.
  ENV.XDG_DATA_HOME = "/save";
  FS.mkdir("/save");
  FS.mount(IDBFS, {}, "/save");
  addRunDependency("motovia-save");
  FS.syncfs(true, function (error) {
    if (error) console.warn("motovia: no saved game could be read from the browser: " + error);
    removeRunDependency("motovia-save");
  });
  if (Motovia.scriptName) {
    addRunDependency("motovia-script");
    fetch(Motovia.scriptName).then(function (answer) {
      if (!answer.ok) throw new Error("HTTP " + answer.status);
      return answer.text();
    }).then(function (text) {
      FS.writeFile(Motovia.runFiles + "/script.txt", text);
    }).catch(function (error) {
      console.error("motovia: the script " + Motovia.scriptName + " cannot be fetched: " + error);
    }).finally(function () {
      removeRunDependency("motovia-script");
    });
  }
});

Module.motoviaSaved = Motovia.save;

// Browsers let a page's sound start only from the player's gesture, and a touch counts only
// when the finger lifts: each such gesture wakes the game's sound if it still sleeps.
["touchend", "pointerup", "mousedown", "keydown"].forEach(function (type) {
  window.addEventListener(type, function () {
    if (typeof AL === "undefined" || !AL.contexts) return;
    for (var id in AL.contexts) {
      var context = AL.contexts[id];
      if (context && context.audioCtx && context.audioCtx.state === "suspended")
        context.audioCtx.resume();
    }
  }, true);
});
// Milliseconds since the page was opened, for the figures a test reads.
Module.motoviaFirstFrame = function () {
  Motovia.firstFrameMs = performance.now();
  console.log("motovia: first frame " + Math.round(Motovia.firstFrameMs) + " ms after the page opened");
};

Module.motoviaEnded = function (code, workMs, frames) {
  var endMs = performance.now();
  Motovia.whenSaved(function () {
    var report = null, picture = null;
    if (Motovia.wantReport) {
      try {
        report = JSON.stringify(JSON.parse(FS.readFile(Motovia.runFiles + "/report.json", { encoding: "utf8" })));
      } catch (error) {
        console.error("motovia: no report was written: " + error);
      }
      if (report !== null) {
        var pre = document.getElementById("report");
        if (pre) pre.textContent = report;
        console.log("REPORT " + report);
      }
    }
    if (Motovia.wantPicture) {
      try { picture = FS.readFile(Motovia.runFiles + "/screenshot.png"); } catch (error) {}
    }
    console.log("motovia: the run ended with exit code " + code);
    var ended = document.getElementById("ended");
    if (ended) {
      ended.textContent = code === 0 ? "The game has ended. Reload the page to play again."
                                     : "The game stopped (exit code " + code + "); the browser's console says why.";
      ended.hidden = false;
    }
    if (Motovia.onEnded) Motovia.onEnded(code);
    if (!Motovia.send) return;
    var sent = [];
    if (report !== null) sent.push(Motovia.post("report", report, "application/json"));
    if (picture !== null) sent.push(Motovia.post("screenshot", picture, "image/png"));
    Promise.all(sent).finally(function () {
      Motovia.post("ended", JSON.stringify({ code: code, firstFrameMs: Motovia.firstFrameMs || 0,
                                             endMs: endMs, workMs: workMs, frames: frames }),
                  "application/json");
    });
  });
};
