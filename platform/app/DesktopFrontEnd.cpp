#include "platform/app/DesktopFrontEnd.h"

#include <SDL2/SDL.h>
#if defined(__GLIBC__)
#include <malloc.h>
#endif

#include <chrono>
#include <filesystem>
#include <thread>

#include "platform/app/CommandLine.h"
#include "platform/app/WindowParts.h"
#include "platform/core/Engine.h"
#include "platform/core/PlatformActions.h"
#include "platform/desktop/DesktopWindow.h"
#include "platform/input/Input.h"
#include "platform/net/Browser.h"
#include "platform/render/GlRenderer.h"
#include "platform/render/Quality.h"
#include "platform/render/RenderTypes.h"
#include "platform/storage/DataDirectory.h"

namespace motovia {

namespace {

class DesktopFrontEnd : public FrontEnd, public PlatformActions {
 public:
  DesktopFrontEnd(std::unique_ptr<DesktopWindow> window, std::filesystem::path screenshot)
      : window_(std::move(window)), screenshot_(std::move(screenshot)) {}

  void Attach(Engine& engine) override {
    engine.SetScreenSize(window_->pixelWidth(), window_->pixelHeight());
    // Most desktops have no touch screen: the race's touch buttons wait for a first touch.
    engine.service<InputState>().SetHasTouchScreen(SDL_GetNumTouchDevices() > 0);
    renderer_ = AttachSoundAndRenderer(engine);
    SetUrlOpener([](const std::string& url) { return SDL_OpenURL(url.c_str()) == 0; });
    PlatformActions::Set(this);
  }

  // The saved game is a file in the data folder already: no transfer to offer.
  bool canToggleFullscreen() const override { return true; }
  void ToggleFullscreen() override { window_->ToggleFullscreen(); }

  bool PollEvents(Engine& engine) override { return window_->PollEvents(engine); }

  double FrameTime() override {
    const auto now = std::chrono::steady_clock::now();
    const double seconds = std::chrono::duration<double>(now - last_).count();
    last_ = now;
    return std::clamp(seconds, 1e-4, kLongestFrameTime);
  }

  void Present(Engine& engine) override {
    if (renderer_) renderer_->Draw(engine, window_->pixelWidth(), window_->pixelHeight());
    drewFrame_ = true;
    window_->SwapBuffers();
    // A frame cap holds each frame to its share of the second; a frame that ran late
    // starts the count afresh rather than rushing the next ones.
    const auto now = std::chrono::steady_clock::now();
    if (Quality::frameCap <= 0) {
      nextFrame_ = now;
      return;
    }
    const auto period = std::chrono::duration_cast<std::chrono::steady_clock::duration>(
        std::chrono::duration<double>(1.0 / Quality::frameCap));
    nextFrame_ += period;
    if (nextFrame_ < now) nextFrame_ = now;
    std::this_thread::sleep_until(nextFrame_);
  }

  bool Finish(Engine& engine, std::string* error) override {
    if (screenshot_.empty()) return true;
    return WriteLastFrame(engine, renderer_.get(), drewFrame_, window_->pixelWidth(),
                          window_->pixelHeight(), screenshot_, error);
  }

  ~DesktopFrontEnd() override {
    if (PlatformActions::Current() == this) PlatformActions::Set(nullptr);
    SetUrlOpener({});
    // The renderer's GL objects go while the window's context still exists.
    renderer_.reset();
  }

 private:
  std::unique_ptr<DesktopWindow> window_;
  std::unique_ptr<GlRenderer> renderer_;
  std::filesystem::path screenshot_;
  bool drewFrame_ = false;
  std::chrono::steady_clock::time_point nextFrame_ = std::chrono::steady_clock::now();
  std::chrono::steady_clock::time_point last_ = std::chrono::steady_clock::now();
};

// A window's big allocations come in bursts and go again: a picture painted in floats, a
// shader built, the driver's copies of what is uploaded. Left to itself glibc raises its
// threshold for mapping a block on its own to the largest block freed so far, and keeps
// the top of its heap up to twice that, so after the first picture every later one stays
// in memory for the rest of the run. A fixed threshold gives each big block back as it is
// freed; it costs a mapping of its own for the few that large, at load and first sight.
void KeepTheHeapToWhatIsLive() {
#if defined(__GLIBC__)
  constexpr int kBigBlock = 256 * 1024;
  mallopt(M_MMAP_THRESHOLD, kBigBlock);
  mallopt(M_TRIM_THRESHOLD, kBigBlock);
#endif
}

}  // namespace

std::unique_ptr<FrontEnd> OpenDesktopFrontEnd(const CommandLine& line, std::string* error) {
  KeepTheHeapToWhatIsLive();
  WindowOptions options;
  options.width = line.width;
  options.height = line.height;
  options.configDir = DataDirectory::ConfigPathFor(line.dataDir);
  // A run told its size (tests, pictures) opens at that size and leaves the player's alone.
  options.restoreState = !line.sizeGiven;
  std::unique_ptr<DesktopWindow> window = DesktopWindow::Open(options, error);
  if (!window) return nullptr;
  return std::make_unique<DesktopFrontEnd>(std::move(window), line.screenshot);
}

}  // namespace motovia
