#include "platform/input/Input.h"

#include <array>
#include <cctype>

#include "platform/core/Engine.h"

namespace motovia {

namespace {
constexpr std::array<std::string_view, static_cast<size_t>(Key::Count)> kNames = {
    "None", "Up", "Down", "Left", "Right", "Space", "Escape", "Return", "Backspace", "F11",
    "A", "B", "C", "D", "E", "F", "G", "H", "I", "J", "K", "L", "M", "N", "O", "P", "Q", "R",
    "S", "T", "U", "V", "W", "X", "Y", "Z",
    "0", "1", "2", "3", "4", "5", "6", "7", "8", "9",
    "PadA", "PadB", "PadX", "PadY", "PadLeftShoulder", "PadRightShoulder", "PadStart",
    "Tab", "PadBack", "PadUp", "PadDown", "PadLeft", "PadRight"};

bool SameIgnoringCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i)
    if (std::tolower(static_cast<unsigned char>(a[i])) !=
        std::tolower(static_cast<unsigned char>(b[i])))
      return false;
  return true;
}
}  // namespace

Key KeyFromName(std::string_view name) {
  for (size_t i = 1; i < kNames.size(); ++i)
    if (SameIgnoringCase(name, kNames[i])) return static_cast<Key>(i);
  if (SameIgnoringCase(name, "Enter")) return Key::Return;
  return Key::None;
}

std::string_view KeyName(Key key) { return kNames.at(static_cast<size_t>(key)); }

void InputState::SetKey(Key key, bool down) {
  if (key == Key::None) return;
  const size_t i = Index(key);
  if (down && !nextHeld_[i]) nextPressed_[i] = true;
  if (!down && nextHeld_[i]) nextReleased_[i] = true;
  nextHeld_[i] = down;
}

void InputState::BeginFrame() {
  held_ = nextHeld_;
  pressed_ = nextPressed_;
  released_ = nextReleased_;
  // A key pressed and let go between two frames still reads as held for this one frame.
  held_ |= pressed_ & released_ & ~nextHeld_;
  nextPressed_.reset();
  nextReleased_.reset();
  scroll_ = nextScroll_;
  nextScroll_ = Vector2(0, 0);
  left_ = nextLeft_;
  nextLeft_ = false;
}

std::vector<PointerInput> InputState::TakePointerEvents() {
  std::vector<PointerInput> out;
  out.swap(pointerQueue_);
  return out;
}

std::string InputState::TakeTypedText() {
  std::string out;
  out.swap(typed_);
  return out;
}

void AddInputService(Engine& engine) {
  engine.SetService<InputState>(std::make_unique<InputState>());
}

bool Input::GetKey(Key key) { return Engine::Current().service<InputState>().GetKey(key); }
bool Input::GetKeyDown(Key key) { return Engine::Current().service<InputState>().GetKeyDown(key); }
bool Input::GetKeyUp(Key key) { return Engine::Current().service<InputState>().GetKeyUp(key); }
Vector3 Input::acceleration() { return Engine::Current().service<InputState>().acceleration(); }
bool Input::hasAccelerometer() {
  return Engine::Current().service<InputState>().hasAccelerometer();
}
bool Input::hasTouchScreen() { return Engine::Current().service<InputState>().hasTouchScreen(); }
bool Input::hasTiltSource() { return Engine::Current().service<InputState>().hasTiltSource(); }
bool Input::playerLeft() { return Engine::Current().service<InputState>().left(); }
Vector2 Input::mouseScrollDelta() {
  return Engine::Current().service<InputState>().mouseScrollDelta();
}

}  // namespace motovia
