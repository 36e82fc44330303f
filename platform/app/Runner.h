// The runner: parses the command line, sets up an engine (in a window when one can be
// opened, headless otherwise), plays an optional input script, writes reports and traces,
// and returns the exit code. A run is set up, stepped a frame at a time and finished, so
// that a host which owns the loop (a browser's animation frames) can drive it as well as
// RunMotovia's own loop.
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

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

// One run of the game, a frame at a time:
//
//   Runner run;
//   if (auto code = run.Start(arguments, openWindow)) return *code;
//   while (!run.finished()) run.Frame();
//   return run.Finish();
class Runner {
 public:
  Runner();
  ~Runner();
  Runner(const Runner&) = delete;
  Runner& operator=(const Runner&) = delete;

  // Reads the arguments (without the program's name) and the script, and starts the
  // engine on the first scene. An exit code when the run ends before its first frame
  // (--help, bad input); nothing when frames are to follow.
  std::optional<int> Start(const std::vector<std::string>& arguments,
                           const FrontEndFactory& openWindow = {});
  // One frame: the window's events, the script's due actions, the engine's step, the
  // picture, the trace. Only while !finished().
  void Frame();
  // The run has reached its end: its time is up, its script or the game quit, or the
  // window was closed.
  bool finished() const;
  // The frame time the next frame will step by.
  double frameTime() const;
  // A headless run on the web keeps to the real clock, so answers come back after as much
  // game time as they would for a player: its host waits out each frame's time before it.
  bool paced() const;
  // Ends the run: the window's last picture, the report. The run's exit code.
  int Finish();

 private:
  struct State;
  std::unique_ptr<State> s_;
};

// Without a factory, or with --headless, every run is headless.
int RunMotovia(int argc, char** argv, const FrontEndFactory& openWindow = {});
}  // namespace motovia
