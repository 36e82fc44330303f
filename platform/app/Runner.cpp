// The run, top to bottom: read the command line and the script, start a fresh program and
// engine on the first scene, step fixed frames while playing the script and writing trace
// lines, then write the report.
#include "platform/app/Runner.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <optional>

#include "platform/ads/AdProvider.h"
#include "platform/app/CommandLine.h"
#include "platform/app/Report.h"
#include "platform/core/LaunchOptions.h"
#include "platform/app/ScriptPlayer.h"
#include "platform/core/Debug.h"
#include "platform/core/Engine.h"
#include "platform/core/GameConfig.h"
#include "platform/core/Random.h"
#include "platform/core/Time.h"
#include "platform/core/TypeRegistry.h"
#include "platform/render/Quality.h"
#include "platform/storage/DataDirectory.h"

#ifndef MOTOVIA_SCENES_DIR
#define MOTOVIA_SCENES_DIR "scenes"
#endif

namespace motovia {

namespace {

// Exit codes, as --help lists them.
constexpr int kExitOk = 0;
constexpr int kExitFailed = 1;
constexpr int kExitUsage = 2;

void PrintError(const std::string& text) { std::fprintf(stderr, "motovia: %s\n", text.c_str()); }

std::filesystem::path ScenesDir() {
  // Lets tests and tools run the binary on scenes of their own.
  if (const char* dir = std::getenv("MOTOVIA_SCENES"); dir && *dir) return dir;
  return MOTOVIA_SCENES_DIR;
}

// Writes a state line every `every` seconds of unscaled time. A trace that cannot be
// written costs the trace, not the run.
class TraceWriter {
 public:
  TraceWriter(const std::filesystem::path& path, double every) : path_(path), every_(every) {
    if (!path.empty()) out_.open(path, std::ios::binary | std::ios::trunc);
  }
  bool failedToOpen() const { return !path_.empty() && !out_.is_open(); }

  // After each frame. Half a frame of slack, so that a float frame time adding up to a
  // hair under the mark still gives the line on the frame nearest to it.
  void AfterFrame(const Engine& engine, double frameTime) {
    const double now = Time::unscaledTime + frameTime / 2;
    if (!out_.is_open() || now < next_ * every_) return;
    // Marks passed within one frame give one line.
    next_ = std::floor(now / every_) + 1;
    out_ << ReportText(BuildReport(engine)) << '\n';
    out_.flush();  // a run that dies still leaves the lines before it
    if (!out_) {
      PrintError("writing the trace " + path_.string() + " failed; tracing stops");
      out_.close();
    }
  }

 private:
  std::filesystem::path path_;
  double every_;
  double next_ = 1;  // in units of every_
  std::ofstream out_;
};

void SetLaunchOptions(const CommandLine& line, const std::filesystem::path& dataDir) {
  LaunchOptions::Reset();
  LaunchOptions::level = line.level;
  LaunchOptions::mode = line.mode;
  LaunchOptions::bike = line.bike;
  LaunchOptions::language = line.language;
  LaunchOptions::debug = line.debug;
  if (line.quality) LaunchOptions::quality = static_cast<int>(*Quality::Parse(*line.quality));
  LaunchOptions::fpsCap = line.fpsCap;
  LaunchOptions::dataDir = dataDir;
  GameConfig::SetOverrideDirectory(dataDir);
}

}  // namespace

int RunMotovia(int argc, char** argv, const FrontEndFactory& openWindow) {
  const CommandLineResult parsed =
      ParseCommandLine(std::vector<std::string>(argv + (argc > 0 ? 1 : 0), argv + argc));
  if (!parsed.ok()) {
    PrintError(parsed.error + " (see motovia --help)");
    return kExitUsage;
  }
  const CommandLine& line = parsed.options;
  if (line.help) {
    std::fputs(CommandLineHelp().c_str(), stdout);
    return kExitOk;
  }

  // Everything that can be wrong with the input is found before the first frame.
  std::vector<ScriptEvent> events;
  if (!line.script.empty()) {
    LoadedScript script = LoadScript(line.script);
    if (!script.ok()) {
      PrintError(script.error);
      return kExitUsage;
    }
    events = std::move(script.events);
  }
  const std::filesystem::path scenesDir = ScenesDir();
  const std::filesystem::path sceneFile = scenesDir / (line.scene + ".json");
  std::error_code ec;
  if (!std::filesystem::is_regular_file(sceneFile, ec)) {
    PrintError("no scene \"" + line.scene + "\": " + sceneFile.string() + " is not there");
    return kExitUsage;
  }
  if (!line.report.empty()) {
    const std::filesystem::path dir = line.report.parent_path();
    if (!dir.empty() && !std::filesystem::is_directory(dir, ec)) {
      PrintError("--report: the directory " + dir.string() + " does not exist");
      return kExitUsage;
    }
  }
  TraceWriter trace(line.trace, line.traceEvery);
  if (trace.failedToOpen()) {
    PrintError("cannot write the trace " + line.trace.string());
    return kExitFailed;
  }
  std::unique_ptr<FrontEnd> window;
  if (!line.headless) {
    std::string why = "no window backend in this program";
    if (openWindow) window = openWindow(line, &why);
    if (!window) std::fprintf(stderr, "motovia: %s; running headless\n", why.c_str());
  }
  // A picture that was asked for and cannot be had fails the run, after the report.
  bool pictureFailed = false;
  if (!window && !line.screenshot.empty()) {
    PrintError("--screenshot needs the window; no picture is written");
    pictureFailed = true;
  }

  ResetProgramState();
  if (line.seed) Random::Seed(*line.seed);
  Engine engine(EngineOptions{.scenesDir = scenesDir, .echoLog = line.debug});

  const DataDirectory data = DataDirectory::Open(line.dataDir);
  if (!data.ok() && !line.dataDir.empty()) {
    PrintError("--data-dir: " + line.dataDir.string() + " cannot be used as a data directory");
    return kExitUsage;
  }
  SetLaunchOptions(line, data.ok() ? data.path() : std::filesystem::path{});
  if (window) window->Attach(engine);

  engine.LoadSceneNow(line.scene);

  ScriptPlayer player(std::move(events));
  const double fixedFrameTime = line.frameTime.value_or(kHeadlessFrameTime);
  std::optional<double> stopAt = line.seconds;
  // A window runs until it is closed; a headless run needs an end.
  if (!window && !stopAt && !player.hasQuit()) stopAt = kDefaultHeadlessSeconds;

  // In a window the frame time is the real clock's, unless --dt fixes it; the stop test
  // uses the same frame time as the frame it is about to run.
  double frameTime = fixedFrameTime;
  if (window) {
    window->FrameTime();  // starts the clock
    if (!line.frameTime) frameTime = 1.0 / 60.0;
  }
  while (!stopAt || Time::unscaledTime + frameTime / 2 < *stopAt) {
    if (window && !window->PollEvents(engine)) break;
    const float dt = static_cast<float>(frameTime);
    // Script times compare against a clock summed from float frame times; this slack
    // keeps an event at 1.0 from slipping a frame when the sum lands a rounding error short.
    const double scriptSlack = frameTime * 1e-3;
    const bool lastFrame = !player.ApplyDue(engine, Time::unscaledTime + dt + scriptSlack);
    engine.Step(dt);
    Ads().Advance(dt);  // advertising events land between frames, on this thread
    if (window) window->Present(engine);
    trace.AfterFrame(engine, frameTime);
    if (lastFrame) break;
    if (window && !line.frameTime) frameTime = window->FrameTime();
  }

  if (window) {
    std::string error;
    if (!window->Finish(engine, &error)) {
      PrintError(error);
      pictureFailed = true;
    }
  }
  if (!line.report.empty()) {
    std::string error;
    if (!WriteReport(engine, line.report, &error)) {
      PrintError("cannot write the report: " + error);
      return kExitFailed;
    }
  }
  return pictureFailed ? kExitFailed : kExitOk;
}

}  // namespace motovia
