#!/usr/bin/env python3
"""Plays the web build in headless Chromium and checks what it reports.

Serves build/web/ on 127.0.0.1 (with the race script beside the page), opens a scripted
race through the page's address, and takes the report, the picture of the last frame and the
page's timings back over HTTP. Then opens the page again on the same browser profile, as a
player coming back, and reads the saved money. Fails (exit 1) when the race was not won, the
money did not survive, or the picture is blank. The browser's own input, a gift code through
its fetch and the settings popup's fullscreen and save download buttons are checked too.

With --desktop BINARY it also runs the same race headless in the page and with the desktop
binary, and fails when their reports differ.

    tools/web-test.py [--web build/web] [--out DIR] [--size 640x360] [--desktop build/dev/motovia]
"""
import argparse
import base64
import http.server
import json
import os
import shutil
import signal
import struct
import subprocess
import sys
import tempfile
import socket
import threading
import time
import urllib.request
import zlib

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))


class Results:
    def __init__(self):
        self.lock = threading.Condition()
        self.posted = {}

    def put(self, name, body):
        with self.lock:
            self.posted[name] = body
            self.lock.notify_all()

    def wait_for(self, name, seconds):
        end = time.monotonic() + seconds
        with self.lock:
            while name not in self.posted:
                left = end - time.monotonic()
                if left <= 0:
                    return None
                self.lock.wait(left)
            return self.posted[name]


def make_handler(web_dir, extra_files, results):
    class Handler(http.server.SimpleHTTPRequestHandler):
        def __init__(self, *args, **kwargs):
            super().__init__(*args, directory=web_dir, **kwargs)

        def do_GET(self):
            name = self.path.split("?")[0].lstrip("/")
            # The gift-code service's two requests, answered as the service would: the
            # day's code with its reward, and the order to mark it used.
            if name in ("android-codes-return", "android-codes"):
                results.put("asked " + name, self.path.encode())
                self.answer(b"ABC.500" if name == "android-codes-return" else b"OK")
            elif name in extra_files:
                with open(extra_files[name], "rb") as f:
                    self.answer(f.read())
            else:
                super().do_GET()

        def answer(self, body):
            self.send_response(200)
            self.send_header("Content-Type", "text/plain")
            self.send_header("Content-Length", str(len(body)))
            self.end_headers()
            self.wfile.write(body)

        def do_POST(self):
            length = int(self.headers.get("Content-Length", "0"))
            body = self.rfile.read(length)
            results.put(self.path.split("?")[0].lstrip("/"), body)
            self.send_response(204)
            self.end_headers()

        def log_message(self, *args):
            pass

    return Handler


def png_pixels(data):
    """Width, height and RGBA rows of an 8-bit RGBA or RGB PNG."""
    if data[:8] != b"\x89PNG\r\n\x1a\n":
        raise ValueError("not a PNG")
    pos, idat, width = 8, b"", 0
    while pos < len(data):
        length, kind = struct.unpack(">I4s", data[pos:pos + 8])
        chunk = data[pos + 8:pos + 8 + length]
        if kind == b"IHDR":
            width, height, depth, colour = struct.unpack(">IIBB", chunk[:10])
            if depth != 8 or colour not in (2, 6):
                raise ValueError("only 8-bit RGB or RGBA pictures are read")
            channels = 4 if colour == 6 else 3
        elif kind == b"IDAT":
            idat += chunk
        pos += 12 + length
    raw = zlib.decompress(idat)
    stride = width * channels
    rows, previous = [], bytearray(stride)
    for y in range(height):
        kind = raw[y * (stride + 1)]
        line = bytearray(raw[y * (stride + 1) + 1:(y + 1) * (stride + 1)])
        for i in range(stride):
            left = line[i - channels] if i >= channels else 0
            up = previous[i]
            corner = previous[i - channels] if i >= channels else 0
            if kind == 1:
                line[i] = (line[i] + left) & 255
            elif kind == 2:
                line[i] = (line[i] + up) & 255
            elif kind == 3:
                line[i] = (line[i] + (left + up) // 2) & 255
            elif kind == 4:
                p = left + up - corner
                pa, pb, pc = abs(p - left), abs(p - up), abs(p - corner)
                line[i] = (line[i] + (left if pa <= pb and pa <= pc else up if pb <= pc else corner)) & 255
        rows.append(bytes(line))
        previous = line
    return width, height, channels, rows


def picture_is_blank(data):
    """Blank: one flat colour, or nearly so (fewer than 16 colours on a grid of samples)."""
    width, height, channels, rows = png_pixels(data)
    colours = set()
    for y in range(0, height, max(1, height // 48)):
        row = rows[y]
        for x in range(0, width, max(1, width // 64)):
            colours.add(row[x * channels:x * channels + 3])
    return len(colours) < 16, len(colours)


# Extra browser flags for every page: --unthrottled lets animation frames come as fast as
# they are drawn instead of at the display's rate, to measure the frame's own cost.
EXTRA_FLAGS = []


def run_page(chromium, url, profile, size, results, seconds, log):
    results.posted.clear()
    width, height = size.split("x")
    command = [chromium, "--headless=new", "--no-sandbox", "--use-angle=swiftshader",
               "--enable-unsafe-swiftshader", "--ignore-gpu-blocklist",
               "--autoplay-policy=no-user-gesture-required", "--no-first-run",
               "--user-data-dir=" + profile, "--window-size=%s,%s" % (width, height),
               "--enable-logging=stderr", "--v=0"] + EXTRA_FLAGS + [url]
    started = time.monotonic()
    with open(log, "ab") as out:
        browser = subprocess.Popen(command, stdout=out, stderr=out, start_new_session=True)
        try:
            ended = results.wait_for("ended", seconds)
        finally:
            os.killpg(browser.pid, signal.SIGTERM)
            try:
                browser.wait(20)
            except subprocess.TimeoutExpired:
                os.killpg(browser.pid, signal.SIGKILL)
                browser.wait()
    return ended, time.monotonic() - started


class DevTools:
    """The browser's remote debugging protocol over a plain WebSocket: enough to send a
    command and read its answer (events in between are skipped)."""

    def __init__(self, url):
        rest = url.split("://", 1)[1]
        hostport, path = rest.split("/", 1)
        host, port = hostport.split(":")
        self.sock = socket.create_connection((host, int(port)), timeout=30)
        key = base64.b64encode(os.urandom(16)).decode()
        self.sock.sendall(("GET /%s HTTP/1.1\r\nHost: %s\r\nUpgrade: websocket\r\n"
                           "Connection: Upgrade\r\nSec-WebSocket-Key: %s\r\n"
                           "Sec-WebSocket-Version: 13\r\n\r\n" % (path, hostport, key)).encode())
        head = b""
        while b"\r\n\r\n" not in head:
            head += self.sock.recv(1)
        if b" 101 " not in head.split(b"\r\n")[0]:
            raise RuntimeError("no WebSocket: " + head.decode(errors="replace"))
        self.next_id = 0

    def _read(self, n):
        data = b""
        while len(data) < n:
            chunk = self.sock.recv(n - len(data))
            if not chunk:
                raise RuntimeError("the browser closed the connection")
            data += chunk
        return data

    def _message(self):
        message = b""
        while True:
            first, second = self._read(2)
            length = second & 127
            if length == 126:
                length = struct.unpack(">H", self._read(2))[0]
            elif length == 127:
                length = struct.unpack(">Q", self._read(8))[0]
            payload = self._read(length)
            if first & 15 in (0, 1, 2):
                message += payload
            if first & 128 and first & 15 in (0, 1, 2):
                return json.loads(message)

    def call(self, method, **params):
        self.next_id += 1
        body = json.dumps({"id": self.next_id, "method": method, "params": params}).encode()
        mask = os.urandom(4)
        head = bytes([0x81])
        if len(body) < 126:
            head += bytes([0x80 | len(body)])
        else:
            head += bytes([0x80 | 126]) + struct.pack(">H", len(body))
        self.sock.sendall(head + mask + bytes(b ^ mask[i % 4] for i, b in enumerate(body)))
        while True:
            answer = self._message()
            if answer.get("id") == self.next_id:
                return answer.get("result", {})

    def evaluate(self, expression):
        result = self.call("Runtime.evaluate", expression=expression, returnByValue=True)
        return result.get("result", {}).get("value")


class Browser:
    """Headless Chromium on a fresh profile, driven through its debugging protocol."""

    def __init__(self, args, log):
        self.args, self.log = args, log

    def __enter__(self):
        self.profile = tempfile.mkdtemp(prefix="motovia-chromium-")
        width, height = self.args.size.split("x")
        command = [self.args.chromium, "--headless=new", "--no-sandbox", "--use-angle=swiftshader",
                   "--enable-unsafe-swiftshader", "--no-first-run", "--remote-debugging-port=0",
                   "--user-data-dir=" + self.profile, "--window-size=%s,%s" % (width, height),
                   "about:blank"]
        with open(self.log, "ab") as out:
            self.process = subprocess.Popen(command, stdout=out, stderr=out,
                                            start_new_session=True)
        try:
            port_file = os.path.join(self.profile, "DevToolsActivePort")
            for _ in range(200):
                if os.path.exists(port_file) and open(port_file).read().strip():
                    break
                time.sleep(0.1)
            port = open(port_file).read().split()[0]
            pages = json.load(urllib.request.urlopen("http://127.0.0.1:%s/json/list" % port,
                                                     timeout=10))
            return DevTools([p for p in pages if p["type"] == "page"][0]["webSocketDebuggerUrl"])
        except BaseException:
            self.__exit__(None, None, None)
            raise

    def __exit__(self, *error):
        os.killpg(self.process.pid, signal.SIGTERM)
        try:
            self.process.wait(20)
        except subprocess.TimeoutExpired:
            os.killpg(self.process.pid, signal.SIGKILL)
            self.process.wait()
        shutil.rmtree(self.profile, ignore_errors=True)
        return False


def gift_code_check(args, base, results, log):
    """The gift-code popup asks the code service through the browser's fetch: the day's
    code typed in pays its reward, and the service hears it taken."""
    with Browser(args, log) as tools:
        results.posted.clear()
        tools.call("Page.navigate", url=base + "?scene=bikes&seconds=0.5&send=1")
        if results.wait_for("ended", args.timeout) is None:
            return ["the garage did not open"]
        # The game's site is this server: a config.json of the player's, as on the desktop.
        tools.evaluate("FS.writeFile('/save/motovia/config.json', JSON.stringify({codeServiceUrl:"
                       " location.origin})); FS.syncfs(false, function () { window.synced = 1; })")
        for _ in range(100):
            if tools.evaluate("window.synced") == 1:
                break
            time.sleep(0.1)
        results.posted.clear()
        tools.call("Page.navigate", url=base + "?scene=bikes&script=gift.txt&report=1&send=1")
        ended = results.wait_for("ended", args.timeout)
        report = json.loads(results.posted.get("report", b"null")) if ended else None
        taken = "asked android-codes" in results.posted
        # The gift's money is saved: the saved game to download.
        downloaded = save_download_check(args, base, results, tools) if ended else []
        downloaded += fullscreen_check(args, base, results, tools) if ended else []
    if report is None:
        return ["the gift-code run gave no report"]
    failures = list(downloaded)
    log_lines = report["log"]
    if "str=ABC.500" not in log_lines:
        failures.append("the code service's answer did not reach the game: %r" % log_lines[-8:])
    if "write OK" not in log_lines or not taken:
        failures.append("the code was not reported taken")
    if report["statics"]["DataManager"]["m"] != 3000:
        failures.append("the code did not pay (money %r)" % report["statics"]["DataManager"]["m"])
    if not failures:
        print("web test: a gift code from the code service through the browser's fetch paid")
    return failures


def fullscreen_check(args, base, results, tools):
    """A real click on the settings popup's fullscreen button takes the page fullscreen (the
    game asks on the frame after the click, inside the browser's grace for a gesture), and a
    second click leaves it."""
    results.posted.clear()
    tools.call("Page.navigate", url=base + "?scene=bikes&script=settings.txt&send=1")
    for _ in range(100):
        if tools.evaluate("typeof Motovia === 'object' && Motovia.firstFrameMs > 0"):
            break
        time.sleep(0.1)
    time.sleep(2)  # the script opens the settings; their buttons show half a second later
    seen = []
    for _ in range(2):
        # The button's centre on the page: the popup lays out 1280 x 720 units, scaled to fit.
        width, height = tools.evaluate("[innerWidth, innerHeight]")
        scale = min(width / 1280, height / 720)
        x, y = width / 2 - 320 * scale, height / 2 + 246 * scale
        for kind in ("mousePressed", "mouseReleased"):
            tools.call("Input.dispatchMouseEvent", type=kind, x=x, y=y, button="left",
                       clickCount=1)
        time.sleep(1.5)
        seen.append(tools.evaluate("!!document.fullscreenElement"))
    if seen != [True, False]:
        return ["the settings' fullscreen button did not enter and leave fullscreen (%r)" % seen]
    print("web test: the settings' fullscreen button entered and left fullscreen")
    return []


def save_download_check(args, base, results, tools):
    """The settings popup's download button hands out the saved game: the page's file, byte
    for byte, comes down as gamesave.save. Run where a game was saved just before."""
    downloads = tempfile.mkdtemp(prefix="motovia-downloads-")
    try:
        tools.call("Browser.setDownloadBehavior", behavior="allow", downloadPath=downloads)
        results.posted.clear()
        tools.call("Page.navigate", url=base + "?scene=bikes&script=download.txt&report=1&send=1")
        if results.wait_for("ended", args.timeout) is None:
            return ["the garage with the download did not end"]
        report = json.loads(results.posted.get("report", b"null"))
        missed = [line for line in (report or {}).get("log", []) if line.startswith("script line")]
        if report is None or missed:
            return ["the page's settings lack their device buttons: %r" % missed]
        kept = tools.evaluate("Array.from(FS.readFile('/save/motovia/gamesave.save'))")
        path = os.path.join(downloads, "gamesave.save")
        for _ in range(100):
            if os.path.exists(path) and os.path.getsize(path) == len(kept or []):
                break
            time.sleep(0.1)
        if not os.path.exists(path):
            return ["the settings' download button gave no file (%r)" % os.listdir(downloads)]
        with open(path, "rb") as f:
            got = f.read()
        if not kept or list(got) != kept:
            return ["the downloaded save (%d bytes) is not the page's (%d bytes)"
                    % (len(got), len(kept or []))]
        print("web test: the settings' download button gave the saved game (%d bytes)" % len(got))
        return []
    finally:
        shutil.rmtree(downloads, ignore_errors=True)


def input_check(args, base, results, log):
    """A player's fingers, keys and leaving through the browser's own events: two fingers
    on the throttle and the right button at once, then W on the keyboard, then the page
    hidden, which pauses the race."""
    failures = []
    results.posted.clear()
    width, height = args.size.split("x")
    with Browser(args, log) as tools:
        tools.call("Page.navigate", url=base + "?scene=race&level=1&mode=1&seconds=9"
                   "&script=race-input.txt&trace=/run/trace.jsonl&trace-every=0.25&report=1"
                   "&send=1&size=" + args.size)

        def game_time():
            value = tools.evaluate("Module.motoviaClock")
            return value if isinstance(value, (int, float)) else -1

        def wait_until(seconds):
            end = time.monotonic() + args.timeout
            while game_time() < seconds and time.monotonic() < end:
                time.sleep(0.05)

        view = tools.evaluate("[innerWidth, innerHeight]")
        sx, sy = view[0] / float(width), view[1] / float(height)
        # Where the buttons are at 640x360 (the report's screenRect: left, top, right, bottom).
        throttle = {"x": 555 * sx, "y": 257 * sy, "id": 1}
        right = {"x": 203 * sx, "y": 311 * sy, "id": 2}
        sound = "(AL.currentCtx && AL.currentCtx.audioCtx.state) || 'none'"
        wait_until(4.6)
        sound_before = tools.evaluate(sound)
        tools.call("Input.dispatchTouchEvent", type="touchStart", touchPoints=[throttle])
        tools.call("Input.dispatchTouchEvent", type="touchStart", touchPoints=[throttle, right])
        wait_until(5.8)
        tools.call("Input.dispatchTouchEvent", type="touchEnd", touchPoints=[])
        time.sleep(0.2)
        sound_after = tools.evaluate(sound)
        tools.call("Input.dispatchKeyEvent", type="keyDown", code="KeyW", key="w",
                   windowsVirtualKeyCode=87)
        wait_until(7.0)
        tools.call("Input.dispatchKeyEvent", type="keyUp", code="KeyW", key="w",
                   windowsVirtualKeyCode=87)
        tools.evaluate("Object.defineProperty(document, 'hidden', {value: true, configurable: true});"
                       "Object.defineProperty(document, 'visibilityState', {value: 'hidden',"
                       " configurable: true}); document.dispatchEvent(new Event('visibilitychange'))")
        time.sleep(0.3)
        tools.evaluate("delete document.hidden; delete document.visibilityState;"
                       "document.dispatchEvent(new Event('visibilitychange'))")
        # What the bike heard, a line every quarter second: [time, throttle, right].
        heard = tools.evaluate(
            "FS.readFile('/run/trace.jsonl', {encoding: 'utf8'}).trim().split('\\n').map(function (l) {"
            " var s = JSON.parse(l); var bike = s.objects.filter(function (o) { return o.name == 'bike'; })[0];"
            " var b = bike.components.filter(function (c) { return c.type == 'Bike'; })[0];"
            " return [s.unscaledTime, b.accelerating, b.turnRight]; })") or []
        ended = results.wait_for("ended", args.timeout)
    both = [t for t, throttle_on, right_on in heard if 4.9 < t < 5.6 and throttle_on and right_on]
    keyed = [t for t, throttle_on, right_on in heard if 6.1 < t < 6.8 and throttle_on and not right_on]
    if not both:
        failures.append("two fingers at once did not both reach the race: %r" % heard)
    if not keyed:
        failures.append("the W key did not reach the race: %r" % heard)
    report = json.loads(results.posted.get("report", b"null")) if ended else None
    if report is None:
        failures.append("the input run gave no report")
    else:
        popups = [o for o in report["objects"] if o["name"] == "popupPause"]
        if not report["statics"]["Game"]["pause"] or len(popups) != 1:
            failures.append("the page hidden did not pause the race")
    # A browser keeps the sound muted until the player touches the page (a touch counts when
    # the finger lifts); then it plays.
    if sound_after != "running":
        failures.append("the sound was %s before the first touch and %s after it"
                        % (sound_before, sound_after))
    if not failures:
        print("web test: two fingers at once, a key and the page hidden reached the race;"
              " the sound was %s before the first touch and %s after it"
              % (sound_before, sound_after))
    return failures


RACE_FLAGS = "scene=race&level=1&mode=1&dt=0.0333&seconds=40&script=race.txt"


def compare_headless(args, base, out, results, log):
    """The same headless race in the page and in the desktop binary: the same report."""
    profile = tempfile.mkdtemp(prefix="motovia-chromium-")
    data = tempfile.mkdtemp(prefix="motovia-data-")
    try:
        url = base + "?headless=1&" + RACE_FLAGS + "&report=1&send=1"
        ended, _ = run_page(args.chromium, url, profile, args.size, results, args.timeout, log)
        page = json.loads(results.posted.get("report", b"null")) if ended else None
        desktop_report = os.path.join(out, "desktop-report.json")
        flags = ["--headless"]
        for pair in RACE_FLAGS.split("&"):
            key, value = pair.split("=")
            flags += ["--" + key, os.path.join(ROOT, "tests", "data", "race", "first_win.txt")
                      if key == "script" else value]
        env = dict(os.environ, MOTOVIA_SCENES=os.path.join(ROOT, "scenes"))
        subprocess.run([args.desktop] + flags + ["--data-dir", data, "--report", desktop_report],
                       env=env, check=False, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL,
                       timeout=args.timeout)
        with open(desktop_report) as f:
            desktop = json.load(f)
    finally:
        shutil.rmtree(profile, ignore_errors=True)
        shutil.rmtree(data, ignore_errors=True)
    if page is None:
        return ["the headless page gave no report"]
    with open(os.path.join(out, "headless-page-report.json"), "w") as f:
        json.dump(page, f)
    if page != desktop:
        differing = [key for key in sorted(set(page) | set(desktop)) if page.get(key) != desktop.get(key)]
        return ["the headless page's report differs from the desktop's in %s" % ", ".join(differing)]
    print("web test: the headless page's report equals the desktop binary's")
    return []


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--web", default=os.path.join(ROOT, "build", "web"))
    parser.add_argument("--out", default=None, help="keep the report, picture and log here")
    parser.add_argument("--size", default="640x360")
    parser.add_argument("--chromium", default=shutil.which("chromium") or "/usr/bin/chromium")
    parser.add_argument("--timeout", type=float, default=240)
    parser.add_argument("--unthrottled", action="store_true",
                        help="animation frames as fast as they are drawn (for frame times)")
    parser.add_argument("--desktop", default=None,
                        help="the desktop binary whose headless report the page's must equal")
    args = parser.parse_args()
    if args.unthrottled:
        EXTRA_FLAGS.extend(["--disable-frame-rate-limit", "--disable-gpu-vsync"])

    out = args.out or tempfile.mkdtemp(prefix="motovia-web-")
    os.makedirs(out, exist_ok=True)
    log = os.path.join(out, "chromium.log")
    results = Results()
    race_script = os.path.join(ROOT, "tests", "data", "race", "first_win.txt")
    def script(name, text):
        path = os.path.join(out, name)
        with open(path, "w") as f:
            f.write(text)
        return path

    start_script = script(
        "race-input.txt",
        "# The screen buttons are chosen; the rest comes from the browser's events.\n"
        "0.7 tap btButtons\n")
    gift_script = script(
        "gift.txt",
        "# Five taps on the money open the code popup, which asks the service.\n"
        "0.1 tap moneyPanel\n0.2 tap moneyPanel\n0.3 tap moneyPanel\n"
        "0.4 tap moneyPanel\n0.5 tap moneyPanel\n1.7 type inputCode ABC\n"
        "1.8 tap btOk\n2.8 quit\n")
    download_script = script(
        "download.txt",
        "# The settings popup's download button, offered by the page.\n"
        "0.5 tap btConfig\n1.3 tap btFullscreen\n1.5 tap btSaveDownload\n2.7 quit\n")
    settings_script = script(
        "settings.txt",
        "# The settings popup stays open for the browser's own clicks.\n"
        "0.5 tap btConfig\n60 quit\n")
    handler = make_handler(args.web, {"race.txt": race_script, "race-input.txt": start_script,
                                      "gift.txt": gift_script, "download.txt": download_script,
                                      "settings.txt": settings_script}, results)
    server = http.server.ThreadingHTTPServer(("127.0.0.1", 0), handler)
    threading.Thread(target=server.serve_forever, daemon=True).start()
    base = "http://127.0.0.1:%d/index.html" % server.server_address[1]
    profile = tempfile.mkdtemp(prefix="motovia-chromium-")
    failures = []
    try:
        race = base + "?" + RACE_FLAGS + "&report=1&screenshot=1&send=1&size=" + args.size
        ended, took = run_page(args.chromium, race, profile, args.size, results, args.timeout, log)
        if ended is None:
            print("web test: the race did not end within %d s (see %s)" % (args.timeout, log))
            return 1
        end = json.loads(ended)
        report = json.loads(results.posted.get("report", b"null"))
        picture = results.posted.get("screenshot")
        if report is None:
            failures.append("no report came back")
        else:
            with open(os.path.join(out, "race-report.json"), "w") as f:
                json.dump(report, f)
            game, data = report["statics"]["Game"], report["statics"]["DataManager"]
            if not game.get("raceFinish"):
                failures.append("the race was not won")
            money = data.get("m")
            if not money or money <= 0:
                failures.append("no money was saved (m = %r)" % money)
        if end.get("code") != 0:
            failures.append("the race's run ended with exit code %r" % end.get("code"))
        if picture is None:
            failures.append("no picture came back")
        else:
            with open(os.path.join(out, "race.png"), "wb") as f:
                f.write(picture)
            blank, colours = picture_is_blank(picture)
            if blank:
                failures.append("the race's picture is blank (%d colours)" % colours)
        frames = report["frames"] if report else 0
        race_ms = end.get("endMs", 0) - end.get("firstFrameMs", 0)
        print("web test: first race frame %.0f ms after the page opened; %d frames in %.1f s"
              " (%.1f ms a frame, %.1f ms of it in the game's own step and draw calls, at %s);"
              " the browser ran %.1f s in all"
              % (end.get("firstFrameMs", 0), frames, race_ms / 1000, race_ms / max(frames, 1),
                 end.get("workMs", 0) / max(end.get("frames", 0), 1), args.size, took))

        again = base + "?scene=levels&seconds=1&report=1&send=1&size=" + args.size
        ended, _ = run_page(args.chromium, again, profile, args.size, results, args.timeout, log)
        back = json.loads(results.posted.get("report", b"null")) if ended else None
        if back is None:
            failures.append("the page opened again gave no report")
        elif report is not None:
            kept = back["statics"]["DataManager"]
            if not kept.get("gameLoaded") or kept.get("m") != report["statics"]["DataManager"]["m"]:
                failures.append("the money did not survive a reload (%r, then %r)"
                                % (report["statics"]["DataManager"]["m"], kept.get("m")))
        failures += input_check(args, base, results, log)
        failures += gift_code_check(args, base, results, log)
        if args.desktop:
            failures += compare_headless(args, base, out, results, log)
    finally:
        server.shutdown()
        shutil.rmtree(profile, ignore_errors=True)
    for failure in failures:
        print("web test: FAILED: " + failure)
    if not failures:
        print("web test: race won, money kept across a reload, picture not blank (%s)" % out)
    return 1 if failures else 0


def stopped(signum, frame):
    # The browsers this script started go with it.
    raise SystemExit(128 + signum)


if __name__ == "__main__":
    signal.signal(signal.SIGTERM, stopped)
    sys.exit(main())
