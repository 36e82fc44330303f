#include "platform/app/DesktopFrontEnd.h"

#include <chrono>
#include <filesystem>

#include "platform/app/CommandLine.h"
#include "platform/audio/OpenAlAudioDevice.h"
#include "platform/core/Engine.h"
#include "platform/desktop/DesktopWindow.h"
#include "platform/render/GlRenderer.h"
#include "platform/render/PngFile.h"

namespace motovia {

namespace {

class DesktopFrontEnd : public FrontEnd {
 public:
  DesktopFrontEnd(std::unique_ptr<DesktopWindow> window, std::filesystem::path screenshot)
      : window_(std::move(window)), screenshot_(std::move(screenshot)) {}

  void Attach(Engine& engine) override {
    engine.SetScreenSize(window_->pixelWidth(), window_->pixelHeight());
    std::string why;
    if (auto device = OpenAlAudioDevice::Open(&why))
      engine.SetAudioDevice(std::move(device));
    else
      engine.Log("Sound: " + why + "; playing on without sound");
    renderer_ = GlRenderer::Create(engine.options().scenesDir / "resources" / "materials.json");
    if (!renderer_) engine.Log("Renderer: nothing will be drawn");
  }

  bool PollEvents(Engine& engine) override { return window_->PollEvents(engine); }

  double FrameTime() override {
    const auto now = std::chrono::steady_clock::now();
    const double seconds = std::chrono::duration<double>(now - last_).count();
    last_ = now;
    return std::clamp(seconds, 1e-4, kLongestFrameTime);
  }

  void Present(Engine& engine) override {
    if (renderer_) renderer_->Draw(engine, window_->pixelWidth(), window_->pixelHeight());
    // The picture is taken from the back buffer before it is shown.
    if (!screenshot_.empty() && renderer_) {
      last_frame_.width = window_->pixelWidth();
      last_frame_.height = window_->pixelHeight();
      last_frame_.rgba = renderer_->ReadPixels(last_frame_.width, last_frame_.height);
    }
    window_->SwapBuffers();
  }

  bool Finish(Engine&, std::string* error) override {
    if (screenshot_.empty()) return true;
    if (last_frame_.rgba.empty()) {
      if (error) *error = "--screenshot: no frame was drawn";
      return false;
    }
    std::string why;
    if (!WritePng(screenshot_, last_frame_, &why)) {
      if (error) *error = "--screenshot: " + why;
      return false;
    }
    return true;
  }

  ~DesktopFrontEnd() override {
    // The renderer's GL objects go while the window's context still exists.
    renderer_.reset();
  }

 private:
  std::unique_ptr<DesktopWindow> window_;
  std::unique_ptr<GlRenderer> renderer_;
  std::filesystem::path screenshot_;
  RgbaImage last_frame_;
  std::chrono::steady_clock::time_point last_ = std::chrono::steady_clock::now();
};

}  // namespace

std::unique_ptr<FrontEnd> OpenDesktopFrontEnd(const CommandLine& line, std::string* error) {
  WindowOptions options;
  options.width = line.width;
  options.height = line.height;
  std::unique_ptr<DesktopWindow> window = DesktopWindow::Open(options, error);
  if (!window) return nullptr;
  return std::make_unique<DesktopFrontEnd>(std::move(window), line.screenshot);
}

}  // namespace motovia
