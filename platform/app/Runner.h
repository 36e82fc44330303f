// The runner: parses the command line, sets up an engine (in a window when one can be
// opened, headless otherwise), plays an optional input script, writes reports and traces,
// and returns the exit code.
#pragma once

#include <functional>
#include <memory>
#include <string>

namespace motovia {

class Engine;
struct CommandLine;

// A window the runner shows the game in. The runner drives it: Attach once, then each
// frame PollEvents, FrameTime, the engine's step and Present; Finish at the end.
class FrontEnd {
 public:
  virtual ~FrontEnd() = default;
  // After the engine is made and before the first scene loads: screen size, sound device.
  virtual void Attach(Engine& engine) = 0;
  // Before each frame: takes in the window's events. False once the player closed it.
  virtual bool PollEvents(Engine& engine) = 0;
  // Real seconds since the previous call, capped so that a stall does not throw the
  // game forward.
  virtual double FrameTime() = 0;
  // After each frame: draws it and shows it.
  virtual void Present(Engine& engine) = 0;
  // At the end of the run (a screenshot, if asked); false with the reason when it failed.
  virtual bool Finish(Engine& engine, std::string* error) = 0;
};

// Opens the window for a run; null with the reason when it cannot.
using FrontEndFactory =
    std::function<std::unique_ptr<FrontEnd>(const CommandLine& line, std::string* error)>;

// Without a factory, or with --headless, every run is headless.
int RunMotovia(int argc, char** argv, const FrontEndFactory& openWindow = {});
}  // namespace motovia
