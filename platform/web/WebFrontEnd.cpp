#include "platform/web/WebFrontEnd.h"

#include <emscripten.h>
#include <emscripten/html5.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <map>
#include <string_view>
#include <vector>

#include "platform/app/CommandLine.h"
#include "platform/app/WindowParts.h"
#include "platform/core/Display.h"
#include "platform/core/Engine.h"
#include "platform/core/PlatformActions.h"
#include "platform/input/Input.h"
#include "platform/net/Browser.h"
#include "platform/render/GlApi.h"
#include "platform/render/GlRenderer.h"
#include "platform/ui/PointerEvents.h"

namespace motovia {

namespace {

constexpr const char* kCanvas = "#canvas";

// The page's key by its place on the keyboard (KeyboardEvent.code), so a layout other
// than QWERTY rides with the same fingers.
Key KeyFromCode(std::string_view code) {
  if (code.size() == 4 && code.starts_with("Key") && code[3] >= 'A' && code[3] <= 'Z')
    return static_cast<Key>(static_cast<int>(Key::A) + (code[3] - 'A'));
  if (code.size() == 6 && code.starts_with("Digit") && code[5] >= '0' && code[5] <= '9')
    return static_cast<Key>(static_cast<int>(Key::Num0) + (code[5] - '0'));
  static const std::map<std::string_view, Key> named = {{"ArrowUp", Key::Up},
                                                        {"ArrowDown", Key::Down},
                                                        {"ArrowLeft", Key::Left},
                                                        {"ArrowRight", Key::Right},
                                                        {"Space", Key::Space},
                                                        {"Escape", Key::Escape},
                                                        {"Enter", Key::Return},
                                                        {"NumpadEnter", Key::Return},
                                                        {"Backspace", Key::Backspace},
                                                        {"F11", Key::F11},
                                                        {"Tab", Key::Tab}};
  auto it = named.find(code);
  return it == named.end() ? Key::None : it->second;
}

// What the browser said between two frames, taken in by the next PollEvents: the engine is
// never reached from a browser callback, which may come after it is gone.
struct PageEvent {
  enum class Kind { Key, Text, Pointer, Scroll, Touched, Left };
  explicit PageEvent(Kind k) : kind(k) {}
  Kind kind;
  Key key = Key::None;
  bool down = false;
  std::string text;
  PointerInput pointer{0, PointerAction::Move, {0, 0}};
  Vector2 scroll{0, 0};
};

EM_JS(int, PageHasTouchScreen, (), { return (navigator.maxTouchPoints || 0) > 0 ? 1 : 0; });

EM_JS(int, ScreenAngle, (),
      { return (screen.orientation && screen.orientation.angle) || window.orientation || 0; });

// The page's own handling of fullscreen and of the saved game as a file (index.html's
// MotoviaPage); a page without it offers neither.
EM_JS(int, PageCanFullscreen, (), {
  return typeof MotoviaPage === "object" && MotoviaPage.canFullscreen() ? 1 : 0;
});
EM_JS(void, PageToggleFullscreen, (), {
  if (typeof MotoviaPage === "object") MotoviaPage.toggleFullscreen();
});
EM_JS(int, PageHasSaveTransfer, (), {
  return typeof MotoviaPage === "object" && typeof MotoviaPage.downloadSave === "function" &&
                 typeof MotoviaPage.uploadSave === "function"
             ? 1
             : 0;
});
EM_JS(void, PageDownloadSave, (), { MotoviaPage.downloadSave(); });
EM_JS(void, PageUploadSave, (), { MotoviaPage.uploadSave(); });

EM_JS(void, OpenInNewTab, (const char* url), { window.open(UTF8ToString(url), "_blank"); });

class WebFrontEnd : public FrontEnd, public PlatformActions {
 public:
  WebFrontEnd(EMSCRIPTEN_WEBGL_CONTEXT_HANDLE context, const CommandLine& line,
              const WebPageOptions& page)
      : context_(context),
        screenshot_(line.screenshot),
        fixedSize_(page.fixedSize),
        width_(line.width),
        height_(line.height) {
    RefreshSize();
    Listen();
  }

  ~WebFrontEnd() override {
    if (PlatformActions::Current() == this) PlatformActions::Set(nullptr);
    Unlisten();
    SetUrlOpener({});
    emscripten_webgl_make_context_current(context_);
    renderer_.reset();
    emscripten_webgl_destroy_context(context_);
  }

  void Attach(Engine& engine) override {
    engine.SetScreenSize(width_, height_);
    engine.service<InputState>().SetHasTouchScreen(PageHasTouchScreen() != 0);
    // The browser keeps the sound muted until the first tap or key on the page; it then
    // goes on from where the music has got to.
    renderer_ = AttachSoundAndRenderer(engine);
    SetUrlOpener([](const std::string& url) {
      OpenInNewTab(url.c_str());
      return true;
    });
    PlatformActions::Set(this);
  }

  bool canToggleFullscreen() const override { return PageCanFullscreen() != 0; }
  // A browser grants fullscreen only shortly after a tap or key; the settings button's
  // click is taken in on the frame after it, well inside that time, and where the browser
  // still refuses the page asks again on the player's next tap or key.
  void ToggleFullscreen() override { PageToggleFullscreen(); }
  bool hasSaveTransfer() const override { return PageHasSaveTransfer() != 0; }
  void DownloadSave() override { PageDownloadSave(); }
  // The file picker opens from the page; the chosen file replaces the save and the page
  // starts the game again with it.
  void UploadSave() override { PageUploadSave(); }

  bool PollEvents(Engine& engine) override {
    InputState& input = engine.service<InputState>();
    if (RefreshSize()) engine.SetScreenSize(width_, height_);
    for (PageEvent& e : events_) {
      switch (e.kind) {
        case PageEvent::Kind::Key:
          input.SetKey(e.key, e.down);
          break;
        case PageEvent::Kind::Text:
          input.PushText(e.text);
          break;
        case PageEvent::Kind::Pointer:
          input.PushPointer(e.pointer);
          break;
        case PageEvent::Kind::Scroll:
          input.PushScroll(e.scroll);
          break;
        case PageEvent::Kind::Touched:
          input.SetHasTouchScreen(true);
          break;
        case PageEvent::Kind::Left:
          input.NoteLeft();
          break;
      }
    }
    events_.clear();
    input.SetHasAccelerometer(hasTilt_);
    if (hasTilt_) input.SetAcceleration(tilt_);
    return true;  // a page is closed with its tab, which ends everything at once
  }

  double FrameTime() override {
    const double now = emscripten_get_now();
    const double seconds = last_ < 0 ? 1.0 / 60.0 : (now - last_) / 1000.0;
    last_ = now;
    return std::clamp(seconds, 1e-4, kLongestWebFrameTime);
  }

  void Present(Engine& engine) override {
    if (renderer_) renderer_->Draw(engine, width_, height_);
    drewFrame_ = true;
    // The browser shows the canvas when the animation frame's callback returns.
  }

  bool Finish(Engine& engine, std::string* error) override {
    if (screenshot_.empty()) return true;
    return WriteLastFrame(engine, renderer_.get(), drewFrame_, width_, height_, screenshot_, error);
  }

 private:
  // The canvas's drawing buffer follows its size on the page times the pixel density;
  // true when that changed.
  bool RefreshSize() {
    int w = width_, h = height_;
    if (!fixedSize_) {
      double cssW = 0, cssH = 0;
      emscripten_get_element_css_size(kCanvas, &cssW, &cssH);
      const double ratio = emscripten_get_device_pixel_ratio();
      w = std::max(1, static_cast<int>(std::lround(cssW * ratio)));
      h = std::max(1, static_cast<int>(std::lround(cssH * ratio)));
    }
    int bufferW = 0, bufferH = 0;
    emscripten_get_canvas_element_size(kCanvas, &bufferW, &bufferH);
    if (bufferW != w || bufferH != h) emscripten_set_canvas_element_size(kCanvas, w, h);
    const bool changed = w != width_ || h != height_;
    width_ = w;
    height_ = h;
    Display::main.nativeWidth = w;
    Display::main.nativeHeight = h;
    Display::main.dpi = static_cast<float>(96 * emscripten_get_device_pixel_ratio());
    return changed;
  }

  // CSS pixels on the canvas, top down, to drawing-buffer pixels, bottom up.
  Vector2 CanvasPoint(double x, double y) const {
    double cssW = 1, cssH = 1;
    emscripten_get_element_css_size(kCanvas, &cssW, &cssH);
    const double sx = width_ / std::max(cssW, 1.0), sy = height_ / std::max(cssH, 1.0);
    return Vector2(static_cast<float>(x * sx), static_cast<float>(height_ - y * sy));
  }

  void Listen() {
    const char* window = EMSCRIPTEN_EVENT_TARGET_WINDOW;
    emscripten_set_keydown_callback(window, this, true, &OnKey);
    emscripten_set_keyup_callback(window, this, true, &OnKey);
    emscripten_set_mousedown_callback(kCanvas, this, true, &OnMouse);
    emscripten_set_mouseup_callback(window, this, true, &OnMouse);
    emscripten_set_mousemove_callback(window, this, true, &OnMouse);
    emscripten_set_wheel_callback(kCanvas, this, true, &OnWheel);
    emscripten_set_touchstart_callback(kCanvas, this, true, &OnTouch);
    emscripten_set_touchmove_callback(kCanvas, this, true, &OnTouch);
    emscripten_set_touchend_callback(kCanvas, this, true, &OnTouch);
    emscripten_set_touchcancel_callback(kCanvas, this, true, &OnTouch);
    emscripten_set_deviceorientation_callback(this, true, &OnOrientation);
    emscripten_set_visibilitychange_callback(this, true, &OnVisibility);
  }

  void Unlisten() {
    const char* window = EMSCRIPTEN_EVENT_TARGET_WINDOW;
    emscripten_set_keydown_callback(window, nullptr, true, nullptr);
    emscripten_set_keyup_callback(window, nullptr, true, nullptr);
    emscripten_set_mousedown_callback(kCanvas, nullptr, true, nullptr);
    emscripten_set_mouseup_callback(window, nullptr, true, nullptr);
    emscripten_set_mousemove_callback(window, nullptr, true, nullptr);
    emscripten_set_wheel_callback(kCanvas, nullptr, true, nullptr);
    emscripten_set_touchstart_callback(kCanvas, nullptr, true, nullptr);
    emscripten_set_touchmove_callback(kCanvas, nullptr, true, nullptr);
    emscripten_set_touchend_callback(kCanvas, nullptr, true, nullptr);
    emscripten_set_touchcancel_callback(kCanvas, nullptr, true, nullptr);
    emscripten_set_deviceorientation_callback(nullptr, true, nullptr);
    emscripten_set_visibilitychange_callback(nullptr, true, nullptr);
  }

  static EM_BOOL OnKey(int type, const EmscriptenKeyboardEvent* e, void* user) {
    auto* self = static_cast<WebFrontEnd*>(user);
    const Key key = KeyFromCode(e->code);
    const bool down = type == EMSCRIPTEN_EVENT_KEYDOWN;
    if (key == Key::F11 && down && !e->repeat) self->ToggleFullscreen();
    if (key != Key::None && !e->repeat) {
      PageEvent event(PageEvent::Kind::Key);
      event.key = key;
      event.down = down;
      self->events_.push_back(event);
    }
    // A printable key is typed text too (for the gift-code field), unless it is a shortcut.
    const bool printable =
        std::strlen(e->key) > 0 && std::strlen(e->key) <= 4 &&
        static_cast<unsigned char>(e->key[0]) >= 0x20 &&
        (std::strlen(e->key) == 1 || static_cast<unsigned char>(e->key[0]) >= 0x80);
    if (down && printable && !e->ctrlKey && !e->metaKey && !e->altKey) {
      PageEvent event(PageEvent::Kind::Text);
      event.text = e->key;
      self->events_.push_back(event);
    }
    // The page must not scroll or leave on the game's keys; the browser's own shortcuts
    // (reload, its fullscreen, its tools) still work.
    return key != Key::None && !e->ctrlKey && !e->metaKey;
  }

  static EM_BOOL OnMouse(int type, const EmscriptenMouseEvent* e, void* user) {
    auto* self = static_cast<WebFrontEnd*>(user);
    if (type != EMSCRIPTEN_EVENT_MOUSEMOVE && e->button != 0) return false;
    PointerAction action = PointerAction::Move;
    if (type == EMSCRIPTEN_EVENT_MOUSEDOWN) {
      action = PointerAction::Down;
      self->mouseDown_ = true;
    } else if (type == EMSCRIPTEN_EVENT_MOUSEUP) {
      if (!self->mouseDown_) return false;
      action = PointerAction::Up;
      self->mouseDown_ = false;
    }
    PageEvent event(PageEvent::Kind::Pointer);
    event.pointer = {kMousePointerId, action, self->CanvasPoint(e->targetX, e->targetY)};
    self->events_.push_back(event);
    return type == EMSCRIPTEN_EVENT_MOUSEDOWN;
  }

  static EM_BOOL OnWheel(int, const EmscriptenWheelEvent* e, void* user) {
    auto* self = static_cast<WebFrontEnd*>(user);
    // A notch is about 100 pixels of page scroll, or 3 lines; down the page is -y.
    const double unit = e->deltaMode == DOM_DELTA_PIXEL  ? 100
                        : e->deltaMode == DOM_DELTA_LINE ? 3
                                                         : 1;
    PageEvent event(PageEvent::Kind::Scroll);
    event.scroll =
        Vector2(static_cast<float>(e->deltaX / unit), static_cast<float>(-e->deltaY / unit));
    self->events_.push_back(event);
    return true;
  }

  static EM_BOOL OnTouch(int type, const EmscriptenTouchEvent* e, void* user) {
    auto* self = static_cast<WebFrontEnd*>(user);
    self->events_.emplace_back(PageEvent::Kind::Touched);
    for (int i = 0; i < e->numTouches; ++i) {
      const EmscriptenTouchPoint& t = e->touches[i];
      if (!t.isChanged) continue;
      PageEvent event(PageEvent::Kind::Pointer);
      const Vector2 at = self->CanvasPoint(t.targetX, t.targetY);
      if (type == EMSCRIPTEN_EVENT_TOUCHSTART) {
        const int id = self->nextFinger_++;
        self->fingers_[t.identifier] = id;
        event.pointer = {id, PointerAction::Down, at};
      } else {
        auto it = self->fingers_.find(t.identifier);
        if (it == self->fingers_.end()) continue;
        const bool up = type == EMSCRIPTEN_EVENT_TOUCHEND || type == EMSCRIPTEN_EVENT_TOUCHCANCEL;
        event.pointer = {it->second, up ? PointerAction::Up : PointerAction::Move, at};
        if (up) self->fingers_.erase(it);
      }
      self->events_.push_back(event);
    }
    // Taken here, the touch makes no second, emulated mouse click.
    return true;
  }

  // The phone's attitude as the pull of gravity in g along the screen's axes (x right, y up,
  // z out of the screen), as an accelerometer reads it: flat on its back is (0, 0, -1).
  static EM_BOOL OnOrientation(int, const EmscriptenDeviceOrientationEvent* e, void* user) {
    auto* self = static_cast<WebFrontEnd*>(user);
    constexpr double kRad = 3.14159265358979323846 / 180;
    const double beta = e->beta * kRad, gamma = e->gamma * kRad;
    if (e->beta == 0 && e->gamma == 0 && e->alpha == 0) return false;  // no sensor, only zeros
    const double x = std::sin(gamma) * std::cos(beta), y = -std::sin(beta),
                 z = -std::cos(gamma) * std::cos(beta);
    // The screen turned with the phone (landscape) turns the axes with it.
    const double angle = ScreenAngle() * kRad;
    const double sx = x * std::cos(angle) - y * std::sin(angle);
    const double sy = x * std::sin(angle) + y * std::cos(angle);
    self->tilt_ = Vector3(static_cast<float>(sx), static_cast<float>(sy), static_cast<float>(z));
    self->hasTilt_ = true;
    return false;
  }

  // The page out of sight (another tab, the phone's home screen) is the player leaving.
  // The browser runs no animation frames meanwhile, so the game hears it on the first
  // frame back.
  static EM_BOOL OnVisibility(int, const EmscriptenVisibilityChangeEvent* e, void* user) {
    auto* self = static_cast<WebFrontEnd*>(user);
    if (e->hidden) self->events_.emplace_back(PageEvent::Kind::Left);
    return false;
  }

  EMSCRIPTEN_WEBGL_CONTEXT_HANDLE context_;
  std::unique_ptr<GlRenderer> renderer_;
  std::filesystem::path screenshot_;
  bool fixedSize_;
  int width_, height_;
  std::vector<PageEvent> events_;
  std::map<long, int> fingers_;  // the page's touch to our pointer id
  int nextFinger_ = 1;
  bool mouseDown_ = false;
  bool hasTilt_ = false;
  Vector3 tilt_{0, 0, -1};
  bool drewFrame_ = false;
  double last_ = -1;
};

}  // namespace

std::unique_ptr<FrontEnd> OpenWebFrontEnd(const CommandLine& line, const WebPageOptions& page,
                                          std::string* error) {
  EmscriptenWebGLContextAttributes attributes;
  emscripten_webgl_init_context_attributes(&attributes);
  attributes.majorVersion = 2;
  attributes.minorVersion = 0;
  attributes.alpha = false;
  attributes.depth = true;
  attributes.stencil = false;
  attributes.antialias = true;
  attributes.powerPreference = EM_WEBGL_POWER_PREFERENCE_HIGH_PERFORMANCE;
  const EMSCRIPTEN_WEBGL_CONTEXT_HANDLE context =
      emscripten_webgl_create_context(kCanvas, &attributes);
  if (context <= 0) {
    if (error) *error = "the browser gives no WebGL 2";
    return nullptr;
  }
  emscripten_webgl_make_context_current(context);
  return std::make_unique<WebFrontEnd>(context, line, page);
}

}  // namespace motovia
