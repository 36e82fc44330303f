#include "platform/desktop/DesktopWindow.h"

#include <SDL2/SDL.h>
#include <epoxy/gl.h>

#include <algorithm>
#include <map>
#include <optional>
#include <string_view>

#include "platform/core/Display.h"
#include "platform/core/Engine.h"
#include "platform/desktop/WindowState.h"
#include "platform/input/Input.h"
#include "platform/storage/AtomicFile.h"
#include "platform/ui/PointerEvents.h"

namespace motovia {

namespace {

// Keys by their place: SDL's scancodes are the USB usages Key is numbered by. The keypad's
// Enter presses as Return does, for the menus.
Key KeyFromSdl(const SDL_Keysym& keysym) {
  // An event made by a program rather than a keyboard may carry only the key's symbol.
  const SDL_Scancode code = keysym.scancode != SDL_SCANCODE_UNKNOWN
                                ? keysym.scancode
                                : SDL_GetScancodeFromKey(keysym.sym);
  if (code == SDL_SCANCODE_KP_ENTER) return Key::Return;
  return KeyFromScancode(static_cast<int>(code));
}

// The name the player's layout prints on the key at that place, upper case.
std::string LayoutName(Key key) {
  const int code = KeyScancode(key);
  if (code <= 0) return {};
  const SDL_Keycode sym = SDL_GetKeyFromScancode(static_cast<SDL_Scancode>(code));
  const char* name = sym == SDLK_UNKNOWN ? nullptr : SDL_GetKeyName(sym);
  std::string label = name ? name : "";
  for (char& c : label)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  return label;
}

Key KeyFromPad(Uint8 button) {
  switch (button) {
    case SDL_CONTROLLER_BUTTON_A:
      return Key::PadA;
    case SDL_CONTROLLER_BUTTON_B:
      return Key::PadB;
    case SDL_CONTROLLER_BUTTON_X:
      return Key::PadX;
    case SDL_CONTROLLER_BUTTON_Y:
      return Key::PadY;
    case SDL_CONTROLLER_BUTTON_LEFTSHOULDER:
      return Key::PadLeftShoulder;
    case SDL_CONTROLLER_BUTTON_RIGHTSHOULDER:
      return Key::PadRightShoulder;
    case SDL_CONTROLLER_BUTTON_START:
      return Key::PadStart;
    case SDL_CONTROLLER_BUTTON_BACK:
      return Key::PadBack;
    case SDL_CONTROLLER_BUTTON_DPAD_UP:
      return Key::PadUp;
    case SDL_CONTROLLER_BUTTON_DPAD_DOWN:
      return Key::PadDown;
    case SDL_CONTROLLER_BUTTON_DPAD_LEFT:
      return Key::PadLeft;
    case SDL_CONTROLLER_BUTTON_DPAD_RIGHT:
      return Key::PadRight;
    case SDL_CONTROLLER_BUTTON_LEFTSTICK:
      return Key::PadLeftStick;
    case SDL_CONTROLLER_BUTTON_RIGHTSTICK:
      return Key::PadRightStick;
    default:
      return Key::None;
  }
}

// SDL's video subsystem is shared by every window of the program.
int gSdlUsers = 0;

}  // namespace

struct DesktopWindow::Impl {
  SDL_Window* window = nullptr;
  SDL_GLContext context = nullptr;
  std::map<SDL_JoystickID, SDL_GameController*> pads;
  SDL_Sensor* accelerometer = nullptr;  // a real one, on the few desktops that have it
  std::map<SDL_FingerID, int> fingers;  // SDL's finger to our pointer id
  int nextFinger = 1;
  bool fullscreen = false;
  bool mouseDown = false;
  std::filesystem::path configDir;
  std::vector<std::string> notes;  // for the game's log, once there is an engine
  bool stateChanged = false;
  Uint32 stateChangedAt = 0;
  std::optional<WindowState> kept;  // as last written
  bool keepState = false;           // a window opened as it was left is kept as it is left
  bool triggerHeld[2] = {false, false};
};

namespace {

// A pad added from the community's file of mappings, or one SDL knows, opened as it comes.
void OpenPad(DesktopWindow::Impl& s, int deviceIndex) {
  if (!SDL_IsGameController(deviceIndex)) return;
  SDL_GameController* pad = SDL_GameControllerOpen(deviceIndex);
  if (!pad) return;
  const SDL_JoystickID id = SDL_JoystickInstanceID(SDL_GameControllerGetJoystick(pad));
  if (s.pads.count(id)) {
    SDL_GameControllerClose(pad);  // the same pad told twice keeps its first handle
    return;
  }
  s.pads[id] = pad;
  const char* name = SDL_GameControllerName(pad);
  s.notes.push_back(std::string("Gamepad connected: ") + (name ? name : "unnamed"));
}

void AddPadMappings(DesktopWindow::Impl& s) {
  if (s.configDir.empty()) return;
  const std::filesystem::path file = s.configDir / "gamecontrollerdb.txt";
  std::error_code ec;
  if (!std::filesystem::exists(file, ec)) return;
  const int added = SDL_GameControllerAddMappingsFromFile(file.string().c_str());
  if (added < 0)
    s.notes.push_back("Gamepads: " + file.string() + " cannot be read: " + SDL_GetError());
  else
    s.notes.push_back("Gamepads: " + std::to_string(added) + " mapping" + (added == 1 ? "" : "s") +
                      " added from " + file.string());
}

std::optional<WindowState> ReadWindowState(DesktopWindow::Impl& s) {
  if (s.configDir.empty()) return std::nullopt;
  const std::filesystem::path file = s.configDir / WindowState::kFileName;
  std::error_code ec;
  if (!std::filesystem::exists(file, ec)) return std::nullopt;
  std::string why;
  const auto bytes = ReadWholeFile(file, &why, 64 * 1024);
  std::optional<WindowState> state = bytes ? WindowState::Parse(*bytes, &why) : std::nullopt;
  if (!state) s.notes.push_back("Window: " + file.string() + " is ignored: " + why);
  return state;
}

}  // namespace

std::unique_ptr<DesktopWindow> DesktopWindow::Open(const WindowOptions& o, std::string* error) {
  auto fail = [&](const std::string& why) -> std::unique_ptr<DesktopWindow> {
    if (error) *error = why;
    return nullptr;
  };
  if (gSdlUsers == 0) {
    SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
    // A finger should be a finger, not a second mouse.
    SDL_SetHint(SDL_HINT_TOUCH_MOUSE_EVENTS, "0");
    if (SDL_Init(SDL_INIT_VIDEO | SDL_INIT_GAMECONTROLLER | SDL_INIT_EVENTS | SDL_INIT_SENSOR) != 0)
      return fail(std::string("SDL could not start: ") + SDL_GetError());
  }
  ++gSdlUsers;
  std::unique_ptr<DesktopWindow> w(new DesktopWindow());
  auto impl = std::make_unique<Impl>();
  impl->configDir = o.configDir;
  impl->keepState = o.restoreState;
  AddPadMappings(*impl);
  const std::optional<WindowState> restored =
      o.restoreState ? ReadWindowState(*impl) : std::nullopt;
  // Without a display SDL falls back to drawing offscreen, which nobody would see: that
  // counts as no window unless it was asked for by name (SDL_VIDEODRIVER=offscreen).
  const char* driver = SDL_GetCurrentVideoDriver();
  const char* asked = SDL_getenv("SDL_VIDEODRIVER");
  if (driver && (std::string_view(driver) == "offscreen" || std::string_view(driver) == "dummy") &&
      !(asked && *asked)) {
    w->impl_ = std::move(impl);
    return fail("no display to open a window on");
  }
  w->impl_ = std::move(impl);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
  SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
  SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
  Uint32 flags = SDL_WINDOW_OPENGL | SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI;
  if (o.hidden) flags |= SDL_WINDOW_HIDDEN;
  int width = o.width, height = o.height;
  int x = SDL_WINDOWPOS_CENTERED, y = SDL_WINDOWPOS_CENTERED;
  if (restored) {
    width = restored->width;
    height = restored->height;
    // A place off every display now (a screen unplugged since) is centred instead.
    SDL_Rect all{0, 0, 0, 0};
    for (int i = 0; i < SDL_GetNumVideoDisplays(); ++i) {
      SDL_Rect bounds;
      if (SDL_GetDisplayBounds(i, &bounds) == 0) SDL_UnionRect(&all, &bounds, &all);
    }
    if (restored->x && restored->y && *restored->x + 32 < all.x + all.w &&
        *restored->y + 32 < all.y + all.h && *restored->x + width > all.x + 32 &&
        *restored->y >= all.y - 32) {
      x = *restored->x;
      y = *restored->y;
    }
    if (restored->fullscreen) flags |= SDL_WINDOW_FULLSCREEN_DESKTOP;
    w->impl_->fullscreen = restored->fullscreen;
    w->impl_->kept = restored;
  }
  w->impl_->window =
      SDL_CreateWindow("Motovia", x, y, std::max(1, width), std::max(1, height), flags);
  if (!w->impl_->window) return fail(std::string("no window: ") + SDL_GetError());
  w->impl_->context = SDL_GL_CreateContext(w->impl_->window);
  if (!w->impl_->context) return fail(std::string("no OpenGL 3.3 context: ") + SDL_GetError());
  SDL_GL_MakeCurrent(w->impl_->window, w->impl_->context);
  if (epoxy_gl_version() < 33) return fail("the OpenGL driver is older than 3.3");
  SDL_GL_SetSwapInterval(o.vsync ? 1 : 0);
  SDL_StartTextInput();
  for (int i = 0; i < SDL_NumSensors(); ++i)
    if (SDL_SensorGetDeviceType(i) == SDL_SENSOR_ACCEL) {
      w->impl_->accelerometer = SDL_SensorOpen(i);
      if (w->impl_->accelerometer) break;
    }
  SDL_DisplayMode mode;
  if (SDL_GetDesktopDisplayMode(0, &mode) == 0 && mode.w > 0 && mode.h > 0) {
    Display::main.nativeWidth = mode.w;
    Display::main.nativeHeight = mode.h;
  }
  float dpi = 0;
  if (SDL_GetDisplayDPI(0, &dpi, nullptr, nullptr) == 0 && dpi > 0) Display::main.dpi = dpi;
  w->RefreshSize();
  return w;
}

void DesktopWindow::KeepState(bool now) {
  Impl& s = *impl_;
  if (s.configDir.empty() || !s.window || !s.keepState) return;
  if (!s.stateChanged) return;
  // A window being dragged or resized tells every step: the file is written once it rests.
  if (!now && SDL_GetTicks() - s.stateChangedAt < 1000) return;
  s.stateChanged = false;
  WindowState state = s.kept.value_or(WindowState{});
  state.fullscreen = s.fullscreen;
  // Full screen keeps the size and place the window had before it, to come back to.
  if (!s.fullscreen && !(SDL_GetWindowFlags(s.window) & SDL_WINDOW_MAXIMIZED)) {
    SDL_GetWindowSize(s.window, &state.width, &state.height);
    int x = 0, y = 0;
    SDL_GetWindowPosition(s.window, &x, &y);
    state.x = x;
    state.y = y;
  }
  if (s.kept && *s.kept == state) return;
  std::string why;
  if (WriteFileAtomically(s.configDir / WindowState::kFileName, state.ToText(), &why))
    s.kept = state;
  else
    s.notes.push_back("Window: its size and place are not kept: " + why);
}

DesktopWindow::~DesktopWindow() {
  if (!impl_) return;
  if (impl_->window) KeepState(true);
  for (auto& [id, pad] : impl_->pads) SDL_GameControllerClose(pad);
  if (impl_->accelerometer) SDL_SensorClose(impl_->accelerometer);
  if (impl_->context) SDL_GL_DeleteContext(impl_->context);
  if (impl_->window) SDL_DestroyWindow(impl_->window);
  if (--gSdlUsers == 0) SDL_Quit();
}

void DesktopWindow::RefreshSize() {
  SDL_GL_GetDrawableSize(impl_->window, &pixelWidth_, &pixelHeight_);
}

std::string DesktopWindow::rendererName() const {
  const auto* name = reinterpret_cast<const char*>(glGetString(GL_RENDERER));
  return name ? name : "";
}

void DesktopWindow::SwapBuffers() { SDL_GL_SwapWindow(impl_->window); }

void DesktopWindow::ToggleFullscreen() {
  Impl& s = *impl_;
  s.fullscreen = !s.fullscreen;
  SDL_SetWindowFullscreen(s.window, s.fullscreen ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0);
  s.stateChanged = true;
  s.stateChangedAt = SDL_GetTicks();
}

bool DesktopWindow::PollEvents(Engine& engine) {
  InputState& input = engine.service<InputState>();
  input.SetKeyLabeler(LayoutName);
  Impl& s = *impl_;
  int windowW = 1, windowH = 1;
  SDL_GetWindowSize(s.window, &windowW, &windowH);
  // Mouse coordinates come in window units, top down; pointers are pixels, bottom up.
  const float sx = static_cast<float>(pixelWidth_) / static_cast<float>(std::max(1, windowW));
  const float sy = static_cast<float>(pixelHeight_) / static_cast<float>(std::max(1, windowH));
  auto mouseAt = [&](int x, int y) {
    return Vector2(static_cast<float>(x) * sx,
                   static_cast<float>(pixelHeight_) - static_cast<float>(y) * sy);
  };
  auto fingerAt = [&](float x, float y) {
    return Vector2(x * static_cast<float>(pixelWidth_), (1 - y) * static_cast<float>(pixelHeight_));
  };
  bool open = true;
  SDL_Event e;
  while (SDL_PollEvent(&e)) {
    switch (e.type) {
      case SDL_QUIT:
        open = false;
        break;
      case SDL_WINDOWEVENT:
        if (e.window.event == SDL_WINDOWEVENT_SIZE_CHANGED ||
            e.window.event == SDL_WINDOWEVENT_RESIZED) {
          RefreshSize();
          engine.SetScreenSize(pixelWidth_, pixelHeight_);
        }
        // Another window taken to the front, or this one folded away: a race the player
        // can no longer see waits for them, paused.
        if (e.window.event == SDL_WINDOWEVENT_FOCUS_LOST ||
            e.window.event == SDL_WINDOWEVENT_MINIMIZED) {
          input.NoteLeft();
        }
        if (e.window.event == SDL_WINDOWEVENT_SIZE_CHANGED ||
            e.window.event == SDL_WINDOWEVENT_MOVED) {
          s.stateChanged = true;
          s.stateChangedAt = SDL_GetTicks();
        }
        break;
      case SDL_KEYDOWN:
      case SDL_KEYUP: {
        const Key key = KeyFromSdl(e.key.keysym);
        const bool down = e.type == SDL_KEYDOWN;
        if (key == Key::F11 && down && !e.key.repeat) ToggleFullscreen();
        if (key != Key::None && !e.key.repeat) input.SetKey(key, down);
        break;
      }
      case SDL_TEXTINPUT:
        input.PushText(e.text.text);
        break;
      case SDL_MOUSEBUTTONDOWN:
      case SDL_MOUSEBUTTONUP:
        if (e.button.which == SDL_TOUCH_MOUSEID || e.button.button != SDL_BUTTON_LEFT) break;
        s.mouseDown = e.type == SDL_MOUSEBUTTONDOWN;
        input.PushPointer({kMousePointerId, s.mouseDown ? PointerAction::Down : PointerAction::Up,
                           mouseAt(e.button.x, e.button.y)});
        break;
      case SDL_MOUSEWHEEL: {
        if (e.wheel.which == SDL_TOUCH_MOUSEID) break;
        const float flip = e.wheel.direction == SDL_MOUSEWHEEL_FLIPPED ? -1.0f : 1.0f;
        input.PushScroll(Vector2(static_cast<float>(e.wheel.x), static_cast<float>(e.wheel.y)) *
                         flip);
        break;
      }
      case SDL_MOUSEMOTION:
        if (e.motion.which == SDL_TOUCH_MOUSEID) break;
        input.PushPointer({kMousePointerId, PointerAction::Move, mouseAt(e.motion.x, e.motion.y)});
        break;
      case SDL_FINGERDOWN: {
        input.SetHasTouchScreen(true);
        const int id = s.nextFinger++;
        s.fingers[e.tfinger.fingerId] = id;
        input.PushPointer({id, PointerAction::Down, fingerAt(e.tfinger.x, e.tfinger.y)});
        break;
      }
      case SDL_FINGERMOTION:
      case SDL_FINGERUP: {
        auto it = s.fingers.find(e.tfinger.fingerId);
        if (it == s.fingers.end()) break;
        const bool up = e.type == SDL_FINGERUP;
        input.PushPointer({it->second, up ? PointerAction::Up : PointerAction::Move,
                           fingerAt(e.tfinger.x, e.tfinger.y)});
        if (up) s.fingers.erase(it);
        break;
      }
      case SDL_CONTROLLERBUTTONDOWN:
      case SDL_CONTROLLERBUTTONUP:
        input.SetKey(KeyFromPad(e.cbutton.button), e.type == SDL_CONTROLLERBUTTONDOWN);
        break;
      case SDL_CONTROLLERDEVICEADDED:
        OpenPad(s, e.cdevice.which);
        break;
      case SDL_CONTROLLERAXISMOTION: {
        // The triggers press as buttons once pulled past half.
        const bool left = e.caxis.axis == SDL_CONTROLLER_AXIS_TRIGGERLEFT;
        if (!left && e.caxis.axis != SDL_CONTROLLER_AXIS_TRIGGERRIGHT) break;
        const bool held = e.caxis.value > 16384;
        bool& was = s.triggerHeld[left ? 0 : 1];
        if (held != was) input.SetKey(left ? Key::PadLeftTrigger : Key::PadRightTrigger, held);
        was = held;
        break;
      }
      case SDL_CONTROLLERDEVICEREMOVED:
        if (auto it = s.pads.find(e.cdevice.which); it != s.pads.end()) {
          SDL_GameControllerClose(it->second);
          s.pads.erase(it);
        }
        break;
      default:
        break;
    }
  }
  for (const std::string& note : s.notes) engine.Log(note);
  s.notes.clear();
  KeepState(false);
  // A minimised window shows nothing and its swaps may not wait for the display: rest a
  // frame's time instead of spinning.
  if (SDL_GetWindowFlags(s.window) & SDL_WINDOW_MINIMIZED) SDL_Delay(16);
  // A real accelerometer reads in m/s^2; the game wants g. Without one, a gamepad's left
  // stick stands in for tilting the phone: full left is -1 g on x. With neither there is
  // no accelerometer at all.
  input.SetHasAccelerometer(s.accelerometer || !s.pads.empty());
  // A touch screen plugged in while the game runs counts from then on.
  if (SDL_GetNumTouchDevices() > 0) input.SetHasTouchScreen(true);
  if (s.accelerometer) {
    float data[3] = {0, 0, 0};
    if (SDL_SensorGetData(s.accelerometer, data, 3) == 0)
      input.SetAcceleration(Vector3(data[0], data[1], data[2]) / SDL_STANDARD_GRAVITY);
  } else if (!s.pads.empty()) {
    const Sint16 x = SDL_GameControllerGetAxis(s.pads.begin()->second, SDL_CONTROLLER_AXIS_LEFTX);
    input.SetAcceleration({std::clamp(static_cast<float>(x) / 32767.0f, -1.0f, 1.0f), 0, 0});
  }
  return open;
}

}  // namespace motovia
