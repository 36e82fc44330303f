// The desktop window: an SDL2 window with an OpenGL 3.3 core context, and the events it
// receives turned into the engine's input (keys, a gamepad's buttons as keys of their own,
// mouse and fingers as pointers, typed text, a real accelerometer where SDL finds one,
// else a gamepad's left stick) and screen size.
#pragma once

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace motovia {

class Engine;
class InputState;

struct WindowOptions {
  int width = 1280;
  int height = 720;
  bool hidden = false;  // for offscreen work: tests and benchmarks
  bool vsync = true;
  // The player's settings folder: gamepads SDL does not know are added from its
  // "gamecontrollerdb.txt", and the window's size, place and full screen are kept in its
  // "window.json". Empty: neither.
  std::filesystem::path configDir = {};
  // Open the window as the player left it (the size above is then only the default), and
  // keep how it is left; otherwise the file is neither read nor written.
  bool restoreState = false;
};

class DesktopWindow {
 public:
  // Opens the window and makes its GL context current; null with the reason in *error
  // when there is no display or no GL 3.3.
  static std::unique_ptr<DesktopWindow> Open(const WindowOptions& options, std::string* error);
  ~DesktopWindow();
  DesktopWindow(const DesktopWindow&) = delete;
  DesktopWindow& operator=(const DesktopWindow&) = delete;

  // Takes in every pending event: input into the engine's InputState (keys by their place
  // on the keyboard, named by the player's layout), size changes into
  // Engine::SetScreenSize. F11 toggles fullscreen. A gamepad plugged in meanwhile rides at
  // once. False once the window was closed.
  bool PollEvents(Engine& engine);
  // Between the desktop's fullscreen and the window as it was (F11, the settings popup).
  void ToggleFullscreen();
  void SwapBuffers();
  // The drawable size in pixels (larger than the window's size on high-density screens).
  int pixelWidth() const { return pixelWidth_; }
  int pixelHeight() const { return pixelHeight_; }
  // What the GL driver calls itself ("llvmpipe (LLVM 15.0.6, 256 bits)").
  std::string rendererName() const;

  struct Impl;  // the SDL side, kept out of this header

 private:
  DesktopWindow() = default;
  void RefreshSize();
  // Keeps the window's state in the settings folder a moment after it last changed, and
  // when the window closes.
  void KeepState(bool now);
  std::unique_ptr<Impl> impl_;
  int pixelWidth_ = 0, pixelHeight_ = 0;
};

}  // namespace motovia
