// The runner: reading scripts and command lines, playing scripts into an engine, the report
// built from an engine, and whole runs of the real motovia binary.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>

#include <cstdlib>
#include <fstream>
#include <sstream>

#include "platform/app/CommandLine.h"
#include "platform/app/Report.h"
#include "platform/app/Runner.h"
#include "platform/app/Script.h"
#include "platform/app/ScriptPlayer.h"
#include "platform/core/SceneData.h"
#include "platform/input/Input.h"
#include "platform/storage/AtomicFile.h"
#include "platform/ui/InputField.h"
#include "tests/EngineFixture.h"
#include "tests/TestTypes.h"

namespace motovia {
namespace {

namespace fs = std::filesystem;

// String literals join at compile time, so the data directory must come in as a quoted macro. The
// same path serves the in-process engine of the fixture, the default scenes of RunBinary and the
// MOTOVIA_SCENES variable of the stepped runs, so all three see the same scenes.
const std::string kRunnerScenes = MOTOVIA_TEST_DATA_DIR "/runner";

// Gives each test an engine inside the test process and a private temporary directory. Some tests
// drive that engine directly, while others leave it alone and start the real binary through
// RunBinary, reading back the files it wrote under `dir`.
class RunnerTest : public EngineTest {
 protected:
  RunnerTest() : EngineTest(kRunnerScenes) {
    // mkdtemp replaces the six X characters in place and returns a pointer into the same buffer,
    // so the pattern has to be a writable string that lives until `dir` has copied the result.
    std::string pattern = (fs::temp_directory_path() / "motovia-runner-XXXXXX").string();
    dir = mkdtemp(pattern.data());
  }
  // remove_all removes a symbolic link itself and does not follow it, so a test may leave a link
  // to a device in `dir`.
  ~RunnerTest() override { fs::remove_all(dir); }

  // Binary mode keeps carriage returns, byte-order marks and NULs as given. The stream is a
  // temporary that closes at the end of its statement, so the file is complete before its path is
  // handed to the binary.
  fs::path WriteText(const std::string& name, const std::string& text) {
    std::ofstream(dir / name, std::ios::binary) << text;
    return dir / name;
  }

  // An exit code of -1 stands for a run that did not exit normally, which no expected code in
  // these tests equals.
  struct Run {
    int exitCode = -1;
    std::string errors;  // what it wrote to stderr
  };
  // The real binary on the runner's test scenes (or those in `scenes`); args are put on a
  // shell line as given. A run that hangs is stopped after a minute and fails.
  Run RunBinary(const std::string& args, const std::string& scenes = kRunnerScenes) {
    // Each run in a test truncates and reuses this file, so `errors` holds the messages of that
    // run alone.
    const fs::path errors = dir / "stderr.txt";
    // The scene variable is set for this one command and does not touch the test process. The
    // paths added here are quoted, but `args` is not, so a caller quotes its own paths where they
    // need it. When the minute is up, timeout exits with 124, so a hang shows as an unexpected
    // code.
    const std::string command = "MOTOVIA_SCENES='" + scenes + "' timeout 60 '" MOTOVIA_RUNNER "' " +
                                args + " 2>'" + errors.string() + "'";
    const int status = std::system(command.c_str());
    Run run;
    // std::system gives a wait status, not an exit code, so the code has to be unpacked. A failed
    // call, which returns -1, does not count as a normal exit either and ends up as -1.
    run.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    run.errors = ReadWholeFile(errors).value_or("");
    return run;
  }

  // A file that cannot be read gives a null value, so the checks on its fields then fail instead
  // of the read crashing. Text that is not JSON makes parse throw, which gtest reports as a
  // failure of the test.
  Json ReadJson(const fs::path& path) {
    auto text = ReadWholeFile(path);
    return text ? Json::parse(*text) : Json();
  }

  fs::path dir;
};

// Splits on runs of whitespace and knows nothing of quotes, unlike the shell behind RunBinary. A
// quote mark would stay part of the word, and a value with a space in it cannot be written this
// way.
std::vector<std::string> Words(const std::string& line) {
  std::istringstream in(line);
  std::vector<std::string> words;
  for (std::string w; in >> w;) words.push_back(w);
  return words;
}

// Flattens an event to one line so that a whole script can be compared as a list of strings, with
// a readable difference on failure. Element, key and text appear only when set. Drag and tilt are
// chosen by action instead, because zero is a valid amount for them and must still show.
std::string Describe(const ScriptEvent& e) {
  std::ostringstream out;
  out << e.line << " " << e.time << " " << ActionName(e.action);
  if (!e.element.empty()) out << " " << e.element;
  if (e.key != Key::None) out << " " << KeyName(e.key);
  if (e.action == ScriptAction::Drag) out << " " << e.drag.x << "," << e.drag.y;
  if (e.action == ScriptAction::Tilt) out << " " << e.tilt;
  if (!e.text.empty()) out << " [" << e.text << "]";
  return out.str();
}

TEST(ScriptParser, ReadsEveryActionAndSkipsCommentsAndBlankLines) {
  const ScriptParseResult parsed = ParseScript(
      "# warm-up\n"
      "0.0  press btAccelerate       # pointer down\n"
      "\t0 key-down w\r\n"
      "\n"
      "   # an indented comment\n"
      "3.5  drag btWheelie 40 -12.5\n"
      "+4   tilt -0.35\n"
      "4    key-up Space\n"
      "9    release Canvas/btAccelerate\n"
      "9.5  tap btRestart\n"
      "12   type inputCode   391 827   # the code\n"
      "12   type inputName a#b\n"
      "20   quit");
  ASSERT_TRUE(parsed.ok()) << parsed.errorLine << ": " << parsed.error;
  std::vector<std::string> events;
  for (const ScriptEvent& e : parsed.events) events.push_back(Describe(e));
  EXPECT_EQ(events, (std::vector<std::string>{
                        "2 0 press btAccelerate",
                        "3 0 key-down W",
                        "6 3.5 drag btWheelie 40,-12.5",
                        "7 4 tilt -0.35",
                        "8 4 key-up Space",
                        "9 9 release Canvas/btAccelerate",
                        "10 9.5 tap btRestart",
                        "11 12 type inputCode [391 827]",
                        "12 12 type inputName [a#b]",
                        "13 20 quit",
                    }));
}

// Each reason is matched as a part of the message, so a case can give just the words that matter
// to it.
TEST(ScriptParser, NamesTheFirstBadLineAndWhyItIsBad) {
  struct Case {
    std::string line;
    std::string reason;
  };
  const Case cases[] = {
      {"soon press btGo", "the time \"soon\" is not a number of seconds"},
      {"nan quit", "not a number of seconds"},
      {"inf quit", "not a number of seconds"},
      {"-1 quit", "is before the start"},
      {"5", "an action is missing"},
      {"5 jump btGo", "unknown action \"jump\""},
      {"5 press", "press takes an element name, not 0 arguments"},
      {"5 tap a b", "tap takes an element name, not 2 arguments"},
      {"5 drag btWheelie 40", "drag takes an element name and two pixel distances DX DY"},
      {"5 drag btWheelie 40 up", "drag distance \"up\" is not a number of pixels"},
      {"5 key-down Banana", "unknown key \"Banana\""},
      {"5 key-up", "key-up takes a key name"},
      {"5 tilt lots", "tilt \"lots\" is not a number"},
      {"5 type inputCode", "type needs an element name and the text"},
      {"5 type", "type needs"},
      {"5 quit now", "quit takes nothing, not 1 argument"},
      {"0.5 quit", "the time 0.5 is before the previous event's"},
      {"5 key-down \x01", "unknown key \"\\x01\""},
      // A byte-order mark is skipped at the start of the script only.
      {std::string("\xEF\xBB\xBF") + "5 quit", "the time \"\\uFEFF5\""},
  };
  for (const Case& c : cases) {
    // Comments and blank lines count as lines; a good line after the bad one changes nothing.
    const ScriptParseResult parsed =
        ParseScript("# intro\n\n1 key-down W\n" + c.line + "\n9 quit\n");
    EXPECT_FALSE(parsed.ok()) << c.line;
    EXPECT_EQ(parsed.errorLine, 4) << c.line;
    EXPECT_NE(parsed.error.find(c.reason), std::string::npos) << c.line << " -> " << parsed.error;
    EXPECT_TRUE(parsed.events.empty()) << c.line;
  }
}

// Both spellings of a value, `--level=4` and `--level 5`, go through one parse, and the later one
// wins, leaving 5. The seed is the largest 64-bit unsigned number, which a signed or
// floating-point conversion would lose.
TEST(CommandLineParser, ReadsEveryFlagAndKeepsTheLastOfARepeatedOne) {
  const CommandLine defaults = ParseCommandLine({}).options;
  EXPECT_EQ(defaults.scene, "intro");
  // Without flags nothing here may read as set. The difference matters for the length of a run:
  // `--seconds 0` ends at once with 0 frames, while leaving the flag out gives a headless run its
  // default length.
  EXPECT_FALSE(defaults.headless || defaults.level || defaults.frameTime || defaults.seconds ||
               defaults.seed || defaults.language);

  const CommandLineResult r = ParseCommandLine(
      Words("--headless --scene race --level=4 --mode 2 --bike 7 --dt 0.02 --seconds 0 "
            "--seed 18446744073709551615 --data-dir /d --script s.txt --report r.json "
            "--trace t.jsonl --trace-every 0.25 --debug --lang 1 --level 5 --ads noreward "
            "--quality medium --fps-cap 30"));
  ASSERT_TRUE(r.ok()) << r.error;
  const CommandLine& c = r.options;
  EXPECT_TRUE(c.headless && c.debug);
  EXPECT_EQ(c.scene, "race");
  EXPECT_EQ(c.level, 5);
  EXPECT_EQ(c.mode, 2);
  EXPECT_EQ(c.bike, 7);
  EXPECT_EQ(c.frameTime, 0.02);
  EXPECT_EQ(c.seconds, 0.0);
  EXPECT_EQ(c.seed, UINT64_MAX);
  EXPECT_EQ(c.dataDir, "/d");
  EXPECT_EQ(c.script, "s.txt");
  EXPECT_EQ(c.report, "r.json");
  EXPECT_EQ(c.trace, "t.jsonl");
  EXPECT_EQ(c.traceEvery, 0.25);
  EXPECT_EQ(c.language, 1);
  EXPECT_EQ(c.ads, "noreward");
  EXPECT_TRUE(defaults.ads.empty()) << "the provider then follows the window";
  EXPECT_EQ(c.quality, "medium");
  EXPECT_EQ(c.fpsCap, 30);
}

// A whole number outside the range is not an error: the parse still succeeds, the value moves to
// the nearest bound and a note tells of it. Values on the bounds, such as 70 and 1, give no note.
// Notes are compared as a list, so their order counts too.
TEST(CommandLineParser, HoldsLevelModeAndBikeToTheCatalogueAndSaysSo) {
  struct Case {
    std::string args;
    int level, mode, bike;
    std::vector<std::string> notes;
  };
  const Case cases[] = {
      {"--level 70 --mode 3 --bike 26", 70, 3, 26, {}},
      {"--level 1 --mode 1 --bike 1", 1, 1, 1, {}},
      {"--level 71 --mode 0 --bike 2147483647",
       70,
       1,
       26,
       {"--level 71 is not between 1 and 70; using 70", "--mode 0 is not between 1 and 3; using 1",
        "--bike 2147483647 is not between 1 and 26; using 26"}},
  };
  for (const Case& c : cases) {
    const CommandLineResult r = ParseCommandLine(Words(c.args));
    ASSERT_TRUE(r.ok()) << c.args << ": " << r.error;
    EXPECT_EQ(r.options.level, c.level) << c.args;
    EXPECT_EQ(r.options.mode, c.mode) << c.args;
    EXPECT_EQ(r.options.bike, c.bike) << c.args;
    EXPECT_EQ(r.notes, c.notes) << c.args;
  }
}

TEST(CommandLineParser, RefusesWhatItCannotRead) {
  struct Case {
    std::string args;
    std::string error;
  };
  // A word starting with two dashes is not taken as a value, so `--scene --headless` lacks one,
  // but `-1` is taken and then refused as a number. Thus `--level -1` is an error although
  // `--level 0` would be moved to 1. The twenty nines exceed 64 bits and must be refused rather
  // than wrapped or cut to the maximum.
  const Case cases[] = {
      {"--bogus", "unknown option --bogus"},
      {"-x", "unknown option -x"},
      {"-help", "unknown option -help"},
      {"--version=1", "--version takes no value"},
      {"race", "unexpected argument \"race\""},
      {"--level", "--level needs a value N"},
      {"--scene --headless", "--scene needs a value NAME"},
      {"--scene=", "--scene: the scene name is empty"},
      {"--level -1", "--level: \"-1\" is not a whole number"},
      {"--bike 2.5", "--bike: \"2.5\" is not a whole number"},
      {"--dt 0", "--dt: \"0\" is not a number of seconds above 0"},
      {"--dt fast", "--dt: \"fast\""},
      {"--dt 1e-9", "--dt: \"1e-9\" is shorter than the shortest frame"},
      {"--dt 1.5", "--dt: \"1.5\" is longer than the longest frame, 1 second"},
      {"--dt 1e300", "--dt: \"1e300\" is longer than the longest frame"},
      {"--seconds -1", "--seconds: \"-1\" is not a number of seconds of 0 or more"},
      {"--seconds inf", "--seconds: \"inf\""},
      {"--trace-every 0", "--trace-every: \"0\" is not a number of seconds above 0"},
      {"--seed -3", "--seed: \"-3\""},
      {"--seed 99999999999999999999", "--seed: \"99999999999999999999\""},
      {"--lang 2", "--lang: \"2\" is not 0 (English) or 1 (Portuguese)"},
      {"--quality ultra", "--quality: \"ultra\" is not low, medium or high"},
      {"--fps-cap 45", "--fps-cap: \"45\" is not 30, 60 or 0"},
      {"--headless=yes", "--headless takes no value"},
      {"--ads admob", "--ads: \"admob\" is not house, none, nofill, fail or noreward"},
  };
  for (const Case& c : cases) {
    const CommandLineResult r = ParseCommandLine(Words(c.args));
    EXPECT_NE(r.error.find(c.error), std::string::npos) << c.args << " -> " << r.error;
  }
}

// Covers the player without the runner's loop: the test passes the script time to ApplyDue itself
// and steps the engine separately, so the two clocks need not agree.
TEST_F(RunnerTest, PlayerAppliesEventsWhenTheirTimeComesAndStopsAtQuit) {
  engine->LoadSceneNow("runner");
  const ScriptParseResult parsed = ParseScript(
      "0 key-down W\n"
      "0 tilt 0.35\n"
      "0.5 press Spare\n"
      "0.5 tap Nowhere\n"
      "0.5 drag Sign 1 2\n"
      "0.5 release Sign\n"
      "1 quit\n"
      "1 key-up W\n");
  ASSERT_TRUE(parsed.ok()) << parsed.error;
  ScriptPlayer player(parsed.events);
  EXPECT_TRUE(player.hasQuit());

  // Both events at time 0 are due by 0.25. Input is applied first and the step follows, so the
  // state checked below is what that frame saw.
  ASSERT_TRUE(player.ApplyDue(*engine, 0.25));
  engine->Step(0.25f);
  EXPECT_TRUE(engine->service<InputState>().GetKeyDown(Key::W));
  EXPECT_EQ(engine->service<InputState>().acceleration().x, 0.35f);
  EXPECT_TRUE(engine->service<InputState>().hasAccelerometer());

  // Just short of 0.5 nothing more is due, and the count stays at the 2 events already applied.
  // The next call at exactly 0.5 shows that an event's own time counts as due.
  ASSERT_TRUE(player.ApplyDue(*engine, 0.4999));
  EXPECT_EQ(player.applied(), 2u);

  // Loading the scene may already have logged lines, so only those from this mark on are compared.
  const size_t before = engine->logLines().size();
  ASSERT_TRUE(player.ApplyDue(*engine, 0.5));
  // Pointer actions that cannot reach their element only say so.
  EXPECT_EQ(std::vector<std::string>(engine->logLines().begin() + static_cast<long>(before),
                                     engine->logLines().end()),
            (std::vector<std::string>{
                "script line 3: press Spare: the element is inactive",
                "script line 4: tap Nowhere: no element of that name",
                "script line 5: drag Sign: the element is not on a canvas",
                "script line 6: release Sign: not pressed",
            }));
  // The four failed pointer actions must leave nothing queued, or a later frame would act on a
  // pointer that reached no element.
  EXPECT_TRUE(engine->service<InputState>().TakePointerEvents().empty());

  // Time 5 is past both remaining events, yet the quit comes first in the script and ends
  // playback. The false return tells the caller to stop, and the key-up behind it, though due at
  // the same time, is not applied.
  EXPECT_FALSE(player.ApplyDue(*engine, 5));
  engine->Step(0.25f);
  EXPECT_TRUE(engine->service<InputState>().GetKey(Key::W)) << "the key-up after quit was applied";
}

TEST_F(RunnerTest, PointerActionsReachOnlyTheElementUnderTheCentre) {
  engine->LoadSceneNow("ui");
  struct Step {
    std::string event;
    std::string call;  // what the buttons' click called in the frame after it
    std::string log;   // the log line it gave, if any
  };
  // The order matters, because the pointer state carries over from step to step: press, drag and
  // release form one gesture. Step i is written to script line i + 1 at time i + 1, so a new step
  // in the middle shifts the line numbers in the expected log texts.
  const Step steps[] = {
      {"tap btGo", "Poke", ""},
      {"tap txtGo", "Poke", ""},  // the label takes no pointers; its button does
      {"tap btCovered", "", "script line 3: tap btCovered: covered by Canvas/cover"},
      {"press btGo", "", ""},
      {"drag btGo 0 -300", "", ""},
      {"release btGo", "", ""},  // let go away from the button: no click
      {"press btGo", "", ""},
      {"release btGo", "Poke", ""},
      {"type inputCode 12ab34", "", ""},
      {"type btGo 5", "", "script line 10: type btGo: the element has no input field"},
  };
  std::string script;
  for (size_t i = 0; i < std::size(steps); ++i)
    script += std::to_string(i + 1) + " " + steps[i].event + "\n";
  const ScriptParseResult parsed = ParseScript(script);
  ASSERT_TRUE(parsed.ok()) << parsed.error;
  ScriptPlayer player(parsed.events);
  for (size_t i = 0; i < std::size(steps); ++i) {
    // Clearing the record and marking the log before each step keeps a call or message of an
    // earlier step from passing for this one.
    Probe::lastCall.clear();
    const size_t logged = engine->logLines().size();
    player.ApplyDue(*engine, static_cast<double>(i + 1));
    // One frame is enough for a whole tap: its press and release are both handled in this step,
    // and the click has already been called when it returns.
    engine->Step(1);
    EXPECT_EQ(Probe::lastCall, steps[i].call) << steps[i].event;
    const std::string log = engine->logLines().size() > logged ? engine->logLines().back() : "";
    EXPECT_EQ(log, steps[i].log) << steps[i].event;
  }
  // The field kept only the digits of `12ab34`, so typed text passes through the field's own
  // filter and is not simply assigned.
  EXPECT_EQ(engine->FindObject("inputCode")->GetComponent<InputField>()->text, "1234");
}

// A component the report has no description for. It is then listed by its C++ type name alone, so
// moving or renaming this struct changes the text expected below.
struct Undescribed : Component {};

TEST_F(RunnerTest, ReportListsEveryObjectDepthFirstWithItsComponents) {
  engine->LoadSceneNow("runner");
  // Added after loading, so it comes second on Radio, behind the AudioSource from the scene file.
  engine->FindObject("Radio")->AddComponent<Undescribed>();
  // Sets a static value directly to show that the report reads it when it is built.
  Probe::created = 42;
  engine->Step(0.5f);
  // The byte 0xff can occur nowhere in valid UTF-8. Writing the report must neither throw on it
  // nor pass it through.
  engine->Log("not UTF-8: \xff");

  const Json report = BuildReport(*engine);
  std::vector<std::string> keys;
  for (auto it = report.begin(); it != report.end(); ++it) keys.push_back(it.key());
  // The order is checked as well as the names, and it is not alphabetical, so it depends on Json
  // keeping keys in the order they were added.
  EXPECT_EQ(keys, (std::vector<std::string>{"scene", "time", "unscaledTime", "frames", "statics",
                                            "objects", "log"}));
  EXPECT_EQ(report["scene"], "runner");
  EXPECT_EQ(report["frames"], 1);
  EXPECT_EQ(report["unscaledTime"], 0.5);
  EXPECT_EQ(report["statics"]["Probe"]["created"], 42);

  std::vector<std::string> paths;
  for (const Json& o : report["objects"]) paths.push_back(o["path"]);
  // Children follow their parent before the next root, and the inactive Spare is listed too. The
  // indexes used below rely on this order: 0 is Track, 1 Sign, 2 Spare and 3 Radio.
  EXPECT_EQ(paths, (std::vector<std::string>{"Track", "Track/Sign", "Track/Spare", "Radio"}));
  const Json& sign = report["objects"][1];
  EXPECT_EQ(sign["name"], "Sign");
  EXPECT_EQ(sign["position"], Json::parse("[1.5, 2, 0]"));
  EXPECT_EQ(sign["rotation"], Json::parse("[0, 90, 0]"));
  EXPECT_EQ(report["objects"][0]["scale"], Json::parse("[2, 1, 1]"));
  EXPECT_EQ(report["objects"][2]["active"], false);

  const Json& radio = report["objects"][3]["components"];
  ASSERT_EQ(radio.size(), 2u);  // the unknown type from the scene was never built
  EXPECT_EQ(radio[0]["type"], "AudioSource");
  EXPECT_EQ(radio[0]["clip"], "engine");
  EXPECT_EQ(radio[0]["loop"], true);
  // The float 0.1 is written as 0.1, not as the double nearest to that float.
  EXPECT_EQ(radio[0]["volume"].get<double>(), 0.1);
  EXPECT_EQ(radio[1], Json::parse(R"({"type": "motovia::(anonymous namespace)::Undescribed"})"));

  // The text is checked apart from the value because the repair happens in writing: the bad byte
  // becomes U+FFFD, the bytes EF BF BD. Quotes inside a log line carry a backslash here, as in any
  // JSON string.
  const std::string text = ReportText(report);
  EXPECT_NE(text.find("not UTF-8: \xEF\xBF\xBD"), std::string::npos);
  EXPECT_NE(text.find("unknown component type \\\"NoSuchComponent\\\""), std::string::npos);
}

TEST_F(RunnerTest, HeadlessRunWritesReportAndTraceOfTheRun) {
  const fs::path script = WriteText("script.txt",
                                    "0   key-down W\n"
                                    "1.0 tap btNowhere   # nothing of that name in the scene\n");
  const fs::path report = dir / "report.json";
  const fs::path trace = dir / "trace.jsonl";
  // No --dt is given, so the run uses the default frame of 1/60 second: 2 seconds make the 120
  // frames expected below.
  const Run run = RunBinary("--headless --scene runner --seconds 2 --script '" + script.string() +
                            "' --report '" + report.string() + "' --trace '" + trace.string() +
                            "' --trace-every 0.5");
  ASSERT_EQ(run.exitCode, 0) << run.errors;

  const Json r = ReadJson(report);
  ASSERT_TRUE(r.is_object());
  EXPECT_EQ(r["scene"], "runner");
  EXPECT_EQ(r["frames"], 120);
  // The time is a sum of many rounded frame times, so it is compared with a tolerance, while the
  // frame count must be exact.
  EXPECT_NEAR(r["unscaledTime"].get<double>(), 2.0, 1e-4);
  EXPECT_TRUE(r["statics"].is_object());
  std::vector<std::string> paths;
  for (const Json& o : r["objects"]) paths.push_back(o["path"]);
  EXPECT_EQ(paths, (std::vector<std::string>{"Track", "Track/Sign", "Track/Spare", "Radio"}));
  EXPECT_EQ(r["objects"][0]["components"][0]["type"], "BoxCollider");
  EXPECT_EQ(r["log"], Json::parse(R"([
      "runner.json: object Radio: unknown component type \"NoSuchComponent\"",
      "script line 2: tap btNowhere: no element of that name"])"));

  // The trace holds one complete JSON value to a line, so each line is parsed by itself.
  std::ifstream lines(trace);
  std::vector<double> times;
  std::vector<size_t> logSizes;
  for (std::string line; std::getline(lines, line);) {
    const Json state = Json::parse(line);
    times.push_back(state["unscaledTime"]);
    logSizes.push_back(state["log"].size());
  }
  // With a line every 0.5 seconds, a run of 2 seconds gives lines at 0.5, 1.0, 1.5 and 2.0, and
  // none at the start.
  ASSERT_EQ(times.size(), 4u);
  for (size_t i = 0; i < times.size(); ++i) EXPECT_NEAR(times[i], 0.5 * (i + 1), 1e-4);
  // The tap at 1.0 came before the frame at 1.0, whose line is the second.
  EXPECT_EQ(logSizes, (std::vector<size_t>{1, 2, 2, 2}));
}

// A host that owns the loop (a web page's animation frames) sets the run up, steps it a
// frame at a time and finishes it: it ends on the same frame as the binary's own loop and
// reports the same world.
TEST_F(RunnerTest, ARunSteppedFrameByFrameEndsAndReportsAsTheBinarysOwnLoop) {
  const fs::path script = WriteText("script.txt", "0 key-down W\n0.5 tap btNowhere\n");
  // The frame counts follow from length and frame time: 1.5 / 0.05 = 30, and 9 seconds at the
  // default 60 frames a second make 540. The arguments go both through the shell and through
  // Words, so the script path stands without quotes, which Words would keep as part of the name.
  const struct {
    std::string args;
    int frames;
  } cases[] = {{"--headless --scene runner --seconds 1.5 --dt 0.05", 30},
               {"--headless --scene runner --seconds 0", 0},
               {"--headless --scene runner --script " + script.string() + " --seconds 9", 540}};
  // The Runner below lives in this process and finds its scenes through the environment, whereas
  // RunBinary sets the variable for its own command.
  setenv("MOTOVIA_SCENES", kRunnerScenes.c_str(), 1);
  for (const auto& c : cases) {
    const fs::path ours = dir / "stepped.json", theirs = dir / "looped.json";
    const Run looped = RunBinary(c.args + " --report '" + theirs.string() + "'");
    ASSERT_EQ(looped.exitCode, 0) << looped.errors;
    std::vector<std::string> arguments = Words(c.args);
    arguments.insert(arguments.end(), {"--report", ours.string()});
    int stepped = 0;
    {
      // The inner scope destroys the runner before its report is read and before the next case
      // creates another.
      Runner run;
      // Start returns an exit code only when the run cannot begin. An empty result means that
      // Frame may be called.
      ASSERT_FALSE(run.Start(arguments).has_value()) << c.args;
      // The end is tested before the first frame, so a run of 0 seconds makes no step at all and
      // must still finish with a report.
      for (; !run.finished(); ++stepped) run.Frame();
      run.Frame();  // one too many changes nothing
      EXPECT_EQ(run.Finish(), 0) << c.args;
    }
    EXPECT_EQ(stepped, c.frames) << c.args;
    const Json a = ReadJson(ours), b = ReadJson(theirs);
    // The statics are not among the compared fields: they belong to the process, and other tests
    // in this one write to them, for example Probe::created.
    for (const char* field : {"scene", "frames", "time", "unscaledTime", "objects", "log"})
      EXPECT_EQ(a[field], b[field]) << c.args << ": " << field;
  }
  // The environment outlives the test, so the variable is removed before other tests in the
  // process can see it.
  unsetenv("MOTOVIA_SCENES");
  Runner early;
  // A missing scene gives the exit code 2 straight from Start, without any call of Frame or
  // Finish.
  EXPECT_EQ(early.Start({"--headless", "--scene", "nowhere"}), 2);
}

// A long run keeps the last lines of its status log, and the report says how many went.
TEST_F(RunnerTest, TheReportHoldsTheLogsTailAndHowManyLinesWereDropped) {
  engine->LoadSceneNow("runner");
  const size_t before = engine->logLines().size();
  // The field is left out altogether while nothing has been dropped; it is not written as 0.
  EXPECT_FALSE(BuildReport(*engine).contains("logDropped"));
  const size_t total = Engine::kLogTail + 500;
  for (size_t i = before; i < total; ++i) engine->Log("line " + std::to_string(i));
  const Json report = BuildReport(*engine);
  ASSERT_EQ(report["log"].size(), Engine::kLogTail);
  EXPECT_EQ(report["log"].front(), "line 500");
  EXPECT_EQ(report["log"].back(), "line " + std::to_string(total - 1));
  EXPECT_EQ(report["logDropped"], 500);
}

TEST_F(RunnerTest, RunsEndWhereTheyShouldAndBadInputStopsThemBeforeTheyStart) {
  struct Case {
    std::string args;
    std::string script;  // written to script.txt and passed with --script when not empty
    int exitCode;
    int frames;         // in the report; -1 when no report may be written
    std::string error;  // part of what goes to stderr
  };
  // Without --seconds a headless run ends after 600 frames, 10 seconds at 1/60. A quit at 1 is
  // applied before the frame starting there, leaving 60. An empty `error` matches any stderr, so
  // those rows check only the code and the frames. The script with a NUL gives its length, because
  // a string built from a plain literal would end at that byte.
  const Case cases[] = {
      {"--headless --scene runner", "", 0, 600, ""},
      {"--headless --scene runner", "0.5 key-down W\n1 quit\n", 0, 60, ""},
      {"--headless --scene runner --seconds 0.5 --dt 0.1", "", 0, 5, ""},
      {"--scene runner --seconds 0", "", 0, 0, "running headless"},
      {"--headless --scene runner", "0 key-down W\n\n2 fly away\n", 2, -1,
       "script.txt line 3: unknown action \"fly\""},
      {"--headless --scene nowhere", "", 2, -1, "no scene \"nowhere\""},
      {"--headless --frames 3", "", 2, -1, "unknown option --frames"},
      // Held to the catalogue, and said so.
      {"--headless --scene runner --seconds 0.1 --level 99 --bike 0", "", 0, 6,
       "motovia: --level 99 is not between 1 and 70; using 70\n"
       "motovia: --bike 0 is not between 1 and 26; using 1\n"},
      {"--headless --scene runner", std::string("\xEF\xBB\xBF") + "0.5 key-down W\n1 quit\n", 0, 60,
       ""},
      // The whole message, past the NUL.
      {"--headless --scene runner", std::string("0 key-down W\n1 ke\0y-up W\n", 24), 2, -1,
       "script.txt line 2: unknown action \"ke\\x00y-up\"\n"},
  };
  for (const Case& c : cases) {
    const fs::path report = dir / "report.json";
    // The path is shared by all cases, so a report of the previous one would hide that a refused
    // run wrote none, or that a good run failed to write its own.
    fs::remove(report);
    std::string args = c.args + " --report '" + report.string() + "'";
    if (!c.script.empty()) args += " --script '" + WriteText("script.txt", c.script).string() + "'";
    const Run run = RunBinary(args);
    EXPECT_EQ(run.exitCode, c.exitCode) << c.args << "\n" << run.errors;
    EXPECT_NE(run.errors.find(c.error), std::string::npos) << c.args << "\n" << run.errors;
    if (c.frames < 0)
      EXPECT_FALSE(fs::exists(report)) << c.args;
    else
      EXPECT_EQ(ReadJson(report)["frames"], c.frames) << c.args;
  }
}

// What the runner reads and writes besides the game's data must be a regular file: a device,
// a FIFO or an endless file in a path's place stops the run before it starts (exit 2, with
// what it is), never blocks, and is never replaced.
TEST_F(RunnerTest, OnlyRegularFilesAreReadAsScriptsOrWrittenAsReportsAndTraces) {
  // Opening a FIFO waits for the other end, and nobody opens it here. A runner that opened it
  // without looking first would hang until the timeout and not exit with 2.
  ASSERT_EQ(::mkfifo((dir / "fifo").c_str(), 0600), 0);
  // A link to the device, so that a fault could replace only the link.
  fs::create_symlink("/dev/null", dir / "null");
  const fs::path huge = WriteText("huge.txt", "0 quit\n");
  // One byte over the limit of 16 << 20 = 16777216. Growing the file fills it with zeros, so the
  // test need not write them. A size limit alone would not do for /dev/zero, which has no end and
  // reports no useful size; it is refused for its type.
  fs::resize_file(huge, (16u << 20) + 1);
  struct Case {
    std::string args;
    std::string error;
  };
  const Case cases[] = {
      {"--report '" + (dir / "null").string() + "'",
       "--report: " + (dir / "null").string() +
           " is a character device; only a regular file is written"},
      {"--trace '" + (dir / "null").string() + "'", "--trace: "},
      {"--report '" + (dir / "fifo").string() + "'", "is a FIFO; only a regular file"},
      {"--trace '" + (dir / "fifo").string() + "'", "is a FIFO; only a regular file"},
      {"--script '" + (dir / "fifo").string() + "'", "is a FIFO, not a regular file"},
      {"--script /dev/zero", "/dev/zero is a character device, not a regular file"},
      {"--script '" + huge.string() + "'", "holds more than 16777216 bytes"},
  };
  for (const Case& c : cases) {
    const Run run = RunBinary("--headless --scene runner --seconds 0.1 " + c.args);
    EXPECT_EQ(run.exitCode, 2) << c.args << "\n" << run.errors;
    EXPECT_NE(run.errors.find(c.error), std::string::npos) << c.args << "\n" << run.errors;
  }
  // Writing a new file and renaming it over the path would have left a regular file in place of
  // the link or the FIFO.
  EXPECT_TRUE(fs::is_symlink(dir / "null"));
  EXPECT_TRUE(fs::is_fifo(dir / "fifo"));
}

// A scene file that is there but holds no scene stops the run before it starts (exit 2, with
// the file and why), as a missing one does; every file is read as the save is, so a FIFO is
// refused rather than waited on, and a template that cannot be read is logged and skipped.
TEST_F(RunnerTest, ASceneThatCannotBeLoadedStopsTheRunAndABadTemplateIsSkipped) {
  const fs::path scenes = dir / "scenes";
  fs::create_directories(scenes / "templates");
  // Returns the path so that a call can stand inside resize_file. The stream is closed by the end
  // of its statement, so the text is on file before the size changes.
  auto write = [](const fs::path& path, const std::string& text) {
    std::ofstream(path, std::ios::binary) << text;
    return path;
  };
  ASSERT_EQ(::mkfifo((scenes / "fifo.json").c_str(), 0600), 0);
  // Sparse, so it costs no disk: only its size is looked at.
  fs::resize_file(write(scenes / "huge.json", R"({"objects": []})"),
                  SceneLibrary::kMaxFileBytes + 1);
  struct Case {
    std::string scene, text, error;
  };
  // Each error starts with a file name and is joined to the scene directory further down, so the
  // message must hold the full path followed by the reason. The fifo and huge rows carry no text
  // because their files were made above.
  const Case cases[] = {
      {"words", "not a scene at all", "words.json: not valid JSON"},
      {"empty", "", "empty.json: not valid JSON"},
      {"list", R"([{"name": "Game"}])",
       "list.json: a scene is an object with a list of \"objects\""},
      {"nolist", R"({"objects": {"name": "Game"}})",
       "nolist.json: a scene is an object with a list"},
      {"fifo", "", "fifo.json is a FIFO, not a regular file"},
      {"huge", "", "huge.json holds more than 4194304 bytes"},
  };
  for (const Case& c : cases) {
    // The check also keeps the test from hanging: opening the FIFO to write would wait for a
    // reader that never comes. It spares the oversized file from being cut to nothing as well.
    if (!fs::exists(scenes / (c.scene + ".json"))) write(scenes / (c.scene + ".json"), c.text);
    const fs::path report = dir / "report.json";
    fs::remove(report);
    const Run run = RunBinary(
        "--headless --scene " + c.scene + " --seconds 0.1 --report '" + report.string() + "'",
        scenes.string());
    EXPECT_EQ(run.exitCode, 2) << c.scene << "\n" << run.errors;
    EXPECT_NE(run.errors.find("motovia: the scene \"" + c.scene + "\""), std::string::npos)
        << run.errors;
    EXPECT_NE(run.errors.find((scenes / c.error).string()), std::string::npos) << c.scene << "\n"
                                                                               << run.errors;
    EXPECT_FALSE(fs::exists(report)) << c.scene;
  }

  // Among the templates: a FIFO, a file too large and one that is not JSON, beside a good one.
  ASSERT_EQ(::mkfifo((scenes / "templates" / "pipe.json").c_str(), 0600), 0);
  // The content is valid JSON at first sight, so it is the size that gets this file refused.
  fs::resize_file(write(scenes / "templates" / "large.json", "{}"),
                  SceneLibrary::kMaxFileBytes + 1);
  write(scenes / "templates" / "broken.json", "{\"name\": ");
  write(scenes / "templates" / "sign.json", R"({"components": [{"type": "BoxCollider"}]})");
  // The object takes its component from the template and its name from the scene. It can be built
  // only if loading went on past the three bad templates.
  write(scenes / "road.json", R"({"objects": [{"template": "sign", "name": "Sign"}]})");
  const fs::path report = dir / "report.json";
  const Run run = RunBinary(
      "--headless --scene road --seconds 0.1 --report '" + report.string() + "'", scenes.string());
  // Unlike a bad scene, bad templates do not change the exit code; the log in the report is where
  // they show.
  ASSERT_EQ(run.exitCode, 0) << run.errors;
  const Json r = ReadJson(report);
  std::vector<std::string> paths;
  for (const Json& o : r["objects"]) paths.push_back(o["path"]);
  EXPECT_EQ(paths, std::vector<std::string>{"Sign"});
  const std::string templates = (scenes / "templates").string();
  // Each message is looked for in all log entries, so the order in which the template directory is
  // read does not matter. A miss prints the whole log.
  for (const std::string& line :
       {templates + "/broken.json: not valid JSON", templates + "/large.json holds more than",
        templates + "/pipe.json is a FIFO, not a regular file"}) {
    bool found = false;
    for (const Json& entry : r["log"])
      found = found || entry.get<std::string>().find(line) != std::string::npos;
    EXPECT_TRUE(found) << "no line with: " << line << "\n" << r["log"].dump(1);
  }
  // The FIFO must still be there, neither waited on nor replaced by a regular file.
  EXPECT_TRUE(fs::is_fifo(scenes / "templates" / "pipe.json"));
}

}  // namespace
}  // namespace motovia
