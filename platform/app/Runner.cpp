// The run, top to bottom: read the command line and the script, start a fresh program and
// engine on the first scene, step fixed frames while playing the script and writing trace
// lines, then write the report.
#include "platform/app/Runner.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cmath>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <string_view>
#include <thread>
#include <utility>

#include "platform/ads/AdProvider.h"
#include "platform/ads/HouseAdProvider.h"
#include "platform/ads/ScriptedAdProvider.h"
#include "platform/app/CommandLine.h"
#include "platform/app/FrameTimes.h"
#include "platform/app/Report.h"
#include "platform/app/ScriptPlayer.h"
#include "platform/core/DataPaths.h"
#include "platform/core/Debug.h"
#include "platform/core/Engine.h"
#include "platform/core/GameConfig.h"
#include "platform/core/LaunchOptions.h"
#include "platform/core/Random.h"
#include "platform/core/RunFailures.h"
#include "platform/core/Time.h"
#include "platform/core/TypeRegistry.h"
#include "platform/input/Input.h"
#include "platform/net/Http.h"
#include "platform/render/Quality.h"
#include "platform/storage/AtomicFile.h"
#include "platform/storage/DataDirectory.h"
#include "platform/storage/DataDirectoryLock.h"

namespace motovia {

namespace {

// Exit codes, as --help lists them.
constexpr int kExitOk = 0;
constexpr int kExitFailed = 1;
constexpr int kExitUsage = 2;

// Written whole, whatever bytes the text holds.
void PrintError(const std::string& text) {
  const std::string line = "motovia: " + text + "\n";
  std::fwrite(line.data(), 1, line.size(), stderr);
}

std::filesystem::path ScenesDir() {
  const DataPaths paths = FindDataPaths();
  if (!paths.note.empty()) PrintError(paths.note);
  return paths.scenes;
}

// Writes a state line every `every` seconds of unscaled time. A trace that cannot be
// written costs the trace, not the run. Only a regular file is written: it is opened
// without truncating and without waiting, and emptied once it is known to be one.
class TraceWriter {
 public:
  TraceWriter(const std::filesystem::path& path, double every) : path_(path), every_(every) {
    if (path.empty()) return;
    fd_ = ::open(path.c_str(), O_WRONLY | O_CREAT | O_NONBLOCK | O_NOCTTY | O_CLOEXEC, 0644);
    if (fd_ < 0) {
      why_ = std::strerror(errno);
      return;
    }
    struct stat st {};
    if (::fstat(fd_, &st) != 0 || !S_ISREG(st.st_mode) || ::ftruncate(fd_, 0) != 0) {
      why_ = "it is not a regular file";
      Close();
    }
  }
  ~TraceWriter() { Close(); }
  TraceWriter(const TraceWriter&) = delete;
  TraceWriter& operator=(const TraceWriter&) = delete;

  // Empty when the trace is being written or was not asked for.
  const std::string& failure() const { return why_; }

  // After each frame. Half a frame of slack, so that a float frame time adding up to a
  // hair under the mark still gives the line on the frame nearest to it.
  void AfterFrame(const Engine& engine, double frameTime) {
    const double now = Time::unscaledTime + frameTime / 2;
    if (fd_ < 0 || now < next_ * every_) return;
    // Marks passed within one frame give one line.
    next_ = std::floor(now / every_) + 1;
    // Written straight through, so a run that dies still leaves the lines before it.
    if (!WriteAll(ReportText(BuildReport(engine)) + '\n')) {
      PrintError("writing the trace " + path_.string() + " failed (" + std::strerror(errno) +
                 "); tracing stops");
      Close();
    }
  }

 private:
  bool WriteAll(std::string_view bytes) {
    while (!bytes.empty()) {
      const ssize_t n = ::write(fd_, bytes.data(), bytes.size());
      if (n < 0 && errno == EINTR) continue;
      if (n <= 0) return false;
      bytes.remove_prefix(static_cast<size_t>(n));
    }
    return true;
  }
  void Close() {
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
  }

  std::filesystem::path path_;
  double every_;
  double next_ = 1;  // in units of every_
  int fd_ = -1;
  std::string why_;
};

void SetLaunchOptions(const CommandLine& line, const std::filesystem::path& dataDir,
                      const std::filesystem::path& configDir) {
  LaunchOptions::Reset();
  LaunchOptions::level = line.level;
  LaunchOptions::mode = line.mode;
  LaunchOptions::bike = line.bike;
  LaunchOptions::language = line.language;
  LaunchOptions::debug = line.debug;
  LaunchOptions::date = line.date;
  LaunchOptions::network = line.network;
  if (line.quality) LaunchOptions::quality = static_cast<int>(*Quality::Parse(*line.quality));
  LaunchOptions::fpsCap = line.fpsCap;
  LaunchOptions::dataDir = dataDir;
  LaunchOptions::configDir = configDir;
  GameConfig::SetOverrideDirectory(configDir, dataDir);
}

// The provider the command line asks for; without --ads, our own cards in a window and
// none headless, where a run should not depend on advertisements coming or not.
std::unique_ptr<AdProvider> ChooseAdProvider(const std::string& asked, bool windowed) {
  const std::string name = asked.empty() ? (windowed ? "house" : "none") : asked;
  if (name == "house") return std::make_unique<HouseAdProvider>();
  if (name == "nofill") return std::make_unique<ScriptedAdProvider>(AdOutcome::NoFill);
  if (name == "fail") return std::make_unique<ScriptedAdProvider>(AdOutcome::Fail);
  if (name == "noreward") return std::make_unique<ScriptedAdProvider>(AdOutcome::NoReward);
  return std::make_unique<ScriptedAdProvider>(AdOutcome::None);
}

// The run's provider goes after the run's engine, whose objects its cards are.
struct AdProviderForRun {
  AdProviderForRun(const std::string& asked, bool windowed) {
    SetAdProvider(ChooseAdProvider(asked, windowed));
  }
  ~AdProviderForRun() { SetAdProvider(nullptr); }
  AdProviderForRun(const AdProviderForRun&) = delete;
  AdProviderForRun& operator=(const AdProviderForRun&) = delete;
};

// A save that did not land is told on stderr as well as by the game's notice, which nobody
// sees headless, and fails the run.
struct FailuresToStderr {
  FailuresToStderr() {
    RunFailures::onReport = [](std::string_view what) { PrintError(std::string(what)); };
  }
  ~FailuresToStderr() { RunFailures::onReport = nullptr; }
  FailuresToStderr(const FailuresToStderr&) = delete;
  FailuresToStderr& operator=(const FailuresToStderr&) = delete;
};

}  // namespace

// What a run holds from its start to its end, in the order it is made: the engine goes
// before the window whose sound device and pictures it used, and before the advertising
// provider whose cards are its objects; the data directory's lock is let go last of all.
struct Runner::State {
  CommandLine line;
  std::optional<TraceWriter> trace;
  std::unique_ptr<FrontEnd> window;
  // A picture that was asked for and cannot be had fails the run, after the report.
  bool pictureFailed = false;
  std::optional<AdProviderForRun> ads;
  std::unique_ptr<Engine> engine;
  DataDirectoryLock lock;
  std::optional<FailuresToStderr> failures;
  std::optional<ScriptPlayer> player;
  std::optional<double> stopAt;
  double frameTime = kHeadlessFrameTime;
  bool paced = false;
  bool ended = false;  // the script, the game or the window ended the run
  // A window's frames as the player sees them, start to start; told on stderr at the end,
  // never in the report, which must read the same whatever the machine's speed.
  FrameTimes frameTimes;
  std::chrono::steady_clock::time_point frameEnded;
};

Runner::Runner() : s_(std::make_unique<State>()) {}
Runner::~Runner() {
  // Unfinished requests end with the run, also when it never got to Finish.
  if (s_->engine) SetHttpClient(nullptr);
}

std::optional<int> Runner::Start(const std::vector<std::string>& arguments,
                                 const FrontEndFactory& openWindow) {
  // Under a file-size limit a write past it would kill the game mid-save; ignored, the write
  // fails instead, and the save says why.
  std::signal(SIGXFSZ, SIG_IGN);
  const CommandLineResult parsed = ParseCommandLine(arguments);
  if (!parsed.ok()) {
    PrintError(parsed.error + " (see motovia --help)");
    return kExitUsage;
  }
  for (const std::string& note : parsed.notes) PrintError(note);
  State& s = *s_;
  s.line = parsed.options;
  const CommandLine& line = s.line;
  if (line.help || line.version) {
    std::fputs((line.help ? CommandLineHelp() : VersionText()).c_str(), stdout);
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
  // One that is there but is no scene (not a regular file, not JSON) is refused at its load.
  if (!std::filesystem::exists(sceneFile, ec)) {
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
  // A report or trace is written to a regular file only: "--report /dev/null" must not put a
  // file in the device's place.
  for (const auto& [flag, path] : {std::pair{"--report", &line.report}, {"--trace", &line.trace}}) {
    if (std::string kind = NotARegularFile(*path); !path->empty() && !kind.empty()) {
      PrintError(std::string(flag) + ": " + path->string() + " is " + kind +
                 "; only a regular file is written");
      return kExitUsage;
    }
  }
  s.trace.emplace(line.trace, line.traceEvery);
  if (!s.trace->failure().empty()) {
    PrintError("cannot write the trace " + line.trace.string() + ": " + s.trace->failure());
    return kExitFailed;
  }
  if (!line.headless) {
    std::string why = "no window backend in this program";
    if (openWindow) s.window = openWindow(line, &why);
    if (!s.window) std::fprintf(stderr, "motovia: %s; running headless\n", why.c_str());
  }
  FrontEnd* window = s.window.get();
  if (!window && !line.screenshot.empty()) {
    PrintError("--screenshot needs the window; no picture is written");
    s.pictureFailed = true;
  }

  ResetProgramState();
  if (line.seed) Random::Seed(*line.seed);
  s.ads.emplace(line.ads, window != nullptr);
  // A headless run sees the screen --size asks for, so layouts for long screens can be run.
  s.engine = std::make_unique<Engine>(EngineOptions{.scenesDir = scenesDir,
                                                    .echoLog = line.debug,
                                                    .screenWidth = line.width,
                                                    .screenHeight = line.height});
  Engine& engine = *s.engine;

  // One copy of the game at a time keeps its data in a directory; the lock is held until
  // the run ends, and taken before the directory is opened, whose opening cleans.
  s.lock =
      DataDirectoryLock::Take(line.dataDir.empty() ? DataDirectory::DefaultPath() : line.dataDir);
  const bool inUse = s.lock.state() == DataDirectoryLock::State::kInUse;
  const DataDirectory data = DataDirectory::Open(
      line.dataDir, inUse ? DataDirectory::Access::kReadOnly : DataDirectory::Access::kReadWrite);
  if (!data.ok() && !line.dataDir.empty()) {
    PrintError("--data-dir: " + line.dataDir.string() + " cannot be used as a data directory");
    return kExitUsage;
  }
  if (inUse) {
    const std::string said =
        "Data directory in use by another copy of the game: progress will not be saved";
    Debug::Log(said);
    std::fprintf(stderr, "%s\n", said.c_str());
  } else if (data.ok() && s.lock.state() == DataDirectoryLock::State::kNotLocked) {
    Debug::Log("The data directory is not locked against a second copy of the game: " +
               s.lock.failure());
  }
  // A directory that cannot be used is still the game's: its saves fail and say so.
  // The settings live in the desktop's folder for them (see ConfigPathFor).
  const DataDirectory config = line.dataDir.empty()
                                   ? DataDirectory::Open(DataDirectory::ConfigPathFor(line.dataDir),
                                                         inUse ? DataDirectory::Access::kReadOnly
                                                               : DataDirectory::Access::kReadWrite)
                                   : data;
  SetLaunchOptions(line, data.path(), config.path());
  LaunchOptions::dataDirInUse = inUse;
  s.failures.emplace();
  if (window) window->Attach(engine);

  // A window plays with the web; a headless run only when asked.
  SetHttpClient(window || line.network ? MakeNetworkHttpClient() : nullptr);
  s.player.emplace(std::move(events));
  if (!window) engine.service<InputState>().SetTiltStandIn(true);
  s.player->DeclareDevices(engine.service<InputState>());
  // A scene that is there but cannot be read is bad input too, found before the first frame.
  if (std::string why; !engine.LoadSceneNow(line.scene, &why)) {
    SetHttpClient(nullptr);
    PrintError("the scene \"" + line.scene + "\" cannot be loaded: " + why);
    return kExitUsage;
  }
  s.frameTime = line.frameTime.value_or(kHeadlessFrameTime);
  s.stopAt = line.seconds;
  // A window runs until it is closed; a headless run needs an end.
  if (!window && !s.stopAt && !s.player->hasQuit()) s.stopAt = kDefaultHeadlessSeconds;

  // In a window the frame time is the real clock's, unless --dt fixes it; the stop test
  // uses the same frame time as the frame it is about to run.
  if (window) {
    window->FrameTime();  // starts the clock
    s.frameEnded = std::chrono::steady_clock::now();
    if (!line.frameTime) s.frameTime = 1.0 / 60.0;
  }
  s.paced = !window && line.network;
  return std::nullopt;
}

bool Runner::finished() const {
  const State& s = *s_;
  return s.ended || !s.engine || (s.stopAt && !(Time::unscaledTime + s.frameTime / 2 < *s.stopAt));
}

double Runner::frameTime() const { return s_->frameTime; }

bool Runner::paced() const { return s_->paced; }

void Runner::Frame() {
  State& s = *s_;
  if (finished()) return;
  Engine& engine = *s.engine;
  FrontEnd* window = s.window.get();
  if (window && !window->PollEvents(engine)) {
    s.ended = true;
    return;
  }
  const double frameTime = s.frameTime;
  const float dt = static_cast<float>(frameTime);
  // Script times compare against a clock summed from float frame times; this slack
  // keeps an event at 1.0 from slipping a frame when the sum lands a rounding error short.
  const double scriptSlack = frameTime * 1e-3;
  const bool lastFrame = !s.player->ApplyDue(engine, Time::unscaledTime + dt + scriptSlack);
  engine.Step(dt);
  Ads().Advance(dt);  // advertising events land between frames, on this thread
  Http().Poll();      // so do web answers
  if (window) {
    window->Present(engine);
    const auto now = std::chrono::steady_clock::now();
    s.frameTimes.Add(std::chrono::duration<double, std::milli>(now - s.frameEnded).count());
    s.frameEnded = now;
  }
  s.trace->AfterFrame(engine, frameTime);
  if (lastFrame || engine.quitRequested()) {
    s.ended = true;
    return;
  }
  if (window && !s.line.frameTime) s.frameTime = window->FrameTime();
}

int Runner::Finish() {
  State& s = *s_;
  if (!s.engine) return kExitFailed;
  SetHttpClient(nullptr);  // unfinished requests end with the run

  if (s.window) {
    if (s.frameTimes.frames() > 0) std::fprintf(stderr, "%s\n", s.frameTimes.Summary().c_str());
    std::string error;
    if (!s.window->Finish(*s.engine, &error)) {
      PrintError(error);
      s.pictureFailed = true;
    }
  }
  if (!s.line.report.empty()) {
    std::string error;
    if (!WriteReport(*s.engine, s.line.report, &error)) {
      PrintError("cannot write the report: " + error);
      return kExitFailed;
    }
  }
  return s.pictureFailed || RunFailures::count > 0 ? kExitFailed : kExitOk;
}

int RunMotovia(int argc, char** argv, const FrontEndFactory& openWindow) {
  Runner run;
  if (auto code =
          run.Start(std::vector<std::string>(argv + (argc > 0 ? 1 : 0), argv + argc), openWindow))
    return *code;
  auto nextFrame = std::chrono::steady_clock::now();
  while (!run.finished()) {
    if (run.paced()) {
      nextFrame += std::chrono::duration_cast<std::chrono::steady_clock::duration>(
          std::chrono::duration<double>(run.frameTime()));
      std::this_thread::sleep_until(nextFrame);
    }
    run.Frame();
  }
  return run.Finish();
}

}  // namespace motovia
