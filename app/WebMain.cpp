// The game in a web page: the runner with the game's types and content, its arguments taken
// from the page's address by the page's script, stepped from the browser's animation
// frames. The page is told when the run ends, with its exit code, to show the report.
#include <emscripten.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "app/RegisterGame.h"
#include "platform/app/Runner.h"
#include "platform/core/Time.h"
#include "platform/render/Quality.h"
#include "platform/storage/DataDirectory.h"
#include "platform/web/WebFrontEnd.h"

namespace {

std::unique_ptr<motovia::Runner> gRun;
bool gWindowed = false;
double gLastFrame = 0;
double gWorkMs = 0;
int gFrames = 0;

// The page's script copies the data directory to the browser's storage, one copy at a time.
EM_JS(void, SaveDataDirectory, (), {
  if (Module.motoviaSaved) Module.motoviaSaved();
});
// With the milliseconds spent in the frames' own work (the browser draws after them).
EM_JS(void, RunEnded, (int code, double workMs, int frames), {
  if (Module.motoviaEnded) Module.motoviaEnded(code, workMs, frames);
});
EM_JS(void, FirstFrame, (), {
  if (Module.motoviaFirstFrame) Module.motoviaFirstFrame();
});
// The run's clock, for a page or a test that acts at a moment of the game.
EM_JS(void, ShowClock, (double seconds), { Module.motoviaClock = seconds; });
bool gStarted = false;

void End(int code) {
  emscripten_cancel_main_loop();
  gRun.reset();
  motovia::DataDirectory::SetOnWritten({});
  RunEnded(code, gWorkMs, gFrames);
}

void Frame() {
  motovia::Runner& run = *gRun;
  if (!gStarted) {
    gStarted = true;
    FirstFrame();
  }
  if (gWindowed) {
    // A frame cap holds frames to their share of the second; the animation frames come at
    // the display's rate, and those that come early are let by.
    const double now = emscripten_get_now();
    if (motovia::Quality::frameCap > 0 &&
        now - gLastFrame < 1000.0 / motovia::Quality::frameCap - 4.0)
      return;
    gLastFrame = now;
    run.Frame();
    gWorkMs += emscripten_get_now() - now;
    ++gFrames;
  } else {
    // Headless frames draw nothing: as many as fit in a share of the animation frame, so
    // the page stays responsive and the run is not held to the display's rate, unless it
    // keeps to the real clock for the web's sake.
    const double until = emscripten_get_now() + 12;
    do run.Frame();
    while (!run.paced() && !run.finished() && emscripten_get_now() < until);
  }
  ShowClock(motovia::Time::unscaledTime);
  if (run.finished()) End(run.Finish());
}

}  // namespace

int main(int argc, char** argv) {
  motovia::RegisterGame();
  const std::vector<std::string> arguments(argv + (argc > 0 ? 1 : 0), argv + argc);
  motovia::WebPageOptions page;
  page.fixedSize = std::find(arguments.begin(), arguments.end(), "--size") != arguments.end();
  motovia::DataDirectory::SetOnWritten([] { SaveDataDirectory(); });
  gRun = std::make_unique<motovia::Runner>();
  const auto open = [page](const motovia::CommandLine& line, std::string* error) {
    auto window = motovia::OpenWebFrontEnd(line, page, error);
    gWindowed = window != nullptr;
    return window;
  };
  if (auto code = gRun->Start(arguments, open)) {
    End(*code);
    return 0;
  }
  emscripten_set_main_loop(&Frame, 0, false);
  return 0;
}
