/*
 * Maps keys to and from names, scancodes and labels, and turns key changes into a steady picture
 * for each frame. SetKey writes only the "next" sets, and BeginFrame copies them into the sets of
 * the current frame, so a change that arrives in the middle of a frame shows from the next one on.
 * Pointer events and typed text bypass this step and wait in queues until they are taken. The
 * static Input functions forward to the InputState that AddInputService gave to the current
 * engine.
 */
#include "platform/input/Input.h"

#include <array>
#include <cctype>
#include <charconv>
#include <utility>

#include "platform/core/Engine.h"

namespace motovia {

namespace {
// Indexed by the value of Key: KeyName looks up by it and KeyFromName casts the index back, so a
// key added to the enum needs its name at the same position. Too many names do not compile, but
// too few leave empty ones at the end.
constexpr std::array<std::string_view, static_cast<size_t>(Key::Count)> kNames = {
    "None", "Up", "Down", "Left", "Right", "Space", "Escape", "Return", "Backspace", "F11",
    "A", "B", "C", "D", "E", "F", "G", "H", "I", "J", "K", "L", "M", "N", "O", "P", "Q", "R",
    "S", "T", "U", "V", "W", "X", "Y", "Z",
    "0", "1", "2", "3", "4", "5", "6", "7", "8", "9",
    "PadA", "PadB", "PadX", "PadY", "PadLeftShoulder", "PadRightShoulder", "PadStart",
    "Tab", "PadBack", "PadUp", "PadDown", "PadLeft", "PadRight",
    "F1", "F2", "F3", "F4", "F5", "F6", "F7", "F8", "F9", "F10", "F12",
    "LeftShift", "RightShift", "LeftCtrl", "RightCtrl", "LeftAlt", "RightAlt",
    "Minus", "Equals", "LeftBracket", "RightBracket", "Backslash", "Semicolon", "Apostrophe",
    "Grave", "Comma", "Period", "Slash", "Insert", "Delete", "Home", "End", "PageUp", "PageDown",
    "Keypad0", "Keypad1", "Keypad2", "Keypad3", "Keypad4", "Keypad5", "Keypad6", "Keypad7",
    "Keypad8", "Keypad9", "KeypadPlus", "KeypadMinus", "KeypadMultiply", "KeypadDivide",
    "KeypadPeriod",
    "PadLeftStick", "PadRightStick", "PadLeftTrigger", "PadRightTrigger"};

// USB usages (SDL's scancodes) of the keys with a place, in the order of Key.
struct Place {
  Key key;
  int scancode;
  std::string_view label;  // as a US keyboard prints it
};
// Letters and digits are left out because KeyScancode computes theirs. Lookups compare the key
// field, so they do not depend on the order of the rows.
constexpr Place kPlaces[] = {
    {Key::Up, 82, "UP"},
    {Key::Down, 81, "DOWN"},
    {Key::Left, 80, "LEFT"},
    {Key::Right, 79, "RIGHT"},
    {Key::Space, 44, "SPACE"},
    {Key::Escape, 41, "ESCAPE"},
    {Key::Return, 40, "RETURN"},
    {Key::Backspace, 42, "BACKSPACE"},
    {Key::F11, 68, "F11"},
    {Key::Tab, 43, "TAB"},
    {Key::F1, 58, "F1"},
    {Key::F2, 59, "F2"},
    {Key::F3, 60, "F3"},
    {Key::F4, 61, "F4"},
    {Key::F5, 62, "F5"},
    {Key::F6, 63, "F6"},
    {Key::F7, 64, "F7"},
    {Key::F8, 65, "F8"},
    {Key::F9, 66, "F9"},
    {Key::F10, 67, "F10"},
    {Key::F12, 69, "F12"},
    {Key::LeftShift, 225, "LEFT SHIFT"},
    {Key::RightShift, 229, "RIGHT SHIFT"},
    {Key::LeftCtrl, 224, "LEFT CTRL"},
    {Key::RightCtrl, 228, "RIGHT CTRL"},
    {Key::LeftAlt, 226, "LEFT ALT"},
    {Key::RightAlt, 230, "RIGHT ALT"},
    {Key::Minus, 45, "-"},
    {Key::Equals, 46, "="},
    {Key::LeftBracket, 47, "["},
    {Key::RightBracket, 48, "]"},
    {Key::Backslash, 49, "\\"},
    {Key::Semicolon, 51, ";"},
    {Key::Apostrophe, 52, "'"},
    {Key::Grave, 53, "`"},
    {Key::Comma, 54, ","},
    {Key::Period, 55, "."},
    {Key::Slash, 56, "/"},
    {Key::Insert, 73, "INSERT"},
    {Key::Delete, 76, "DELETE"},
    {Key::Home, 74, "HOME"},
    {Key::End, 77, "END"},
    {Key::PageUp, 75, "PAGE UP"},
    {Key::PageDown, 78, "PAGE DOWN"},
    {Key::Keypad0, 98, "KEYPAD 0"},
    {Key::Keypad1, 89, "KEYPAD 1"},
    {Key::Keypad2, 90, "KEYPAD 2"},
    {Key::Keypad3, 91, "KEYPAD 3"},
    {Key::Keypad4, 92, "KEYPAD 4"},
    {Key::Keypad5, 93, "KEYPAD 5"},
    {Key::Keypad6, 94, "KEYPAD 6"},
    {Key::Keypad7, 95, "KEYPAD 7"},
    {Key::Keypad8, 96, "KEYPAD 8"},
    {Key::Keypad9, 97, "KEYPAD 9"},
    {Key::KeypadPlus, 87, "KEYPAD +"},
    {Key::KeypadMinus, 86, "KEYPAD -"},
    {Key::KeypadMultiply, 85, "KEYPAD *"},
    {Key::KeypadDivide, 84, "KEYPAD /"},
    {Key::KeypadPeriod, 99, "KEYPAD ."},
};

// Being listed here is also what makes a key a pad key for IsPadKey, so a new gamepad button needs
// a row even if its label equals its name.
constexpr std::pair<Key, std::string_view> kPadLabels[] = {{Key::PadA, "A"},
                                                           {Key::PadB, "B"},
                                                           {Key::PadX, "X"},
                                                           {Key::PadY, "Y"},
                                                           {Key::PadLeftShoulder, "LB"},
                                                           {Key::PadRightShoulder, "RB"},
                                                           {Key::PadStart, "START"},
                                                           {Key::PadBack, "BACK"},
                                                           {Key::PadUp, "D-PAD UP"},
                                                           {Key::PadDown, "D-PAD DOWN"},
                                                           {Key::PadLeft, "D-PAD LEFT"},
                                                           {Key::PadRight, "D-PAD RIGHT"},
                                                           {Key::PadLeftStick, "L3"},
                                                           {Key::PadRightStick, "R3"},
                                                           {Key::PadLeftTrigger, "LT"},
                                                           {Key::PadRightTrigger, "RT"}};

bool SameIgnoringCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  // The casts matter: std::tolower is undefined for a negative char, which bytes beyond ASCII can
  // be.
  for (size_t i = 0; i < a.size(); ++i)
    if (std::tolower(static_cast<unsigned char>(a[i])) !=
        std::tolower(static_cast<unsigned char>(b[i])))
      return false;
  return true;
}
}  // namespace

// Tries the names, then "Enter" as a second name for Return, then "Scancode" followed by a number:
// "scancode82" gives Key::Up. The search starts at 1, so "None" ends up as Key::None like any
// unknown name.
Key KeyFromName(std::string_view name) {
  for (size_t i = 1; i < kNames.size(); ++i)
    if (SameIgnoringCase(name, kNames[i])) return static_cast<Key>(i);
  if (SameIgnoringCase(name, "Enter")) return Key::Return;
  constexpr std::string_view kScancode = "Scancode";
  if (name.size() > kScancode.size() &&
      SameIgnoringCase(name.substr(0, kScancode.size()), kScancode)) {
    int number = 0;
    const std::string_view digits = name.substr(kScancode.size());
    auto [end, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), number);
    // The whole rest must be the number: "Scancode82x" stops early and an overflowing number sets
    // ec, and both give None. A negative number parses, but KeyFromScancode turns it away.
    if (ec == std::errc() && end == digits.data() + digits.size()) return KeyFromScancode(number);
  }
  return Key::None;
}

std::string_view KeyName(Key key) { return kNames.at(static_cast<size_t>(key)); }

// Letters and digits run in sequence, so they are computed: D is 4 + 3 = 7, and 9 is 30 + 8 = 38.
// Zero follows 9 on the keyboard but comes before 1 in Key, hence its own case. Keys without a
// place, such as the gamepad's, give 0.
int KeyScancode(Key key) {
  if (key >= Key::A && key <= Key::Z) return 4 + static_cast<int>(key) - static_cast<int>(Key::A);
  if (key >= Key::Num1 && key <= Key::Num9)
    return 30 + static_cast<int>(key) - static_cast<int>(Key::Num1);
  if (key == Key::Num0) return 39;
  for (const Place& p : kPlaces)
    if (p.key == key) return p.scancode;
  return 0;
}

Key KeyFromScancode(int scancode) {
  // Zero has to stop here: KeyScancode returns it for keys without a place, so the search would
  // answer with the first of those.
  if (scancode <= 0) return Key::None;
  for (size_t i = 1; i < static_cast<size_t>(Key::Count); ++i)
    if (KeyScancode(static_cast<Key>(i)) == scancode) return static_cast<Key>(i);
  return Key::None;
}

bool IsPadKey(Key key) {
  for (const auto& [pad, label] : kPadLabels)
    if (pad == key) return true;
  return false;
}

// The first source that knows the key wins: the fixed gamepad labels, then the labeler if one is
// set, then the US keyboard's print. Without a labeler, Key::Up reads "UP" and Key::A reads "A";
// Key::None gives an empty string.
std::string InputState::KeyLabel(Key key) const {
  if (key == Key::None) return {};
  for (const auto& [pad, label] : kPadLabels)
    if (pad == key) return std::string(label);
  if (keyLabeler_) {
    std::string label = keyLabeler_(key);
    // An empty answer means the labeler has no name for this key, so the fixed labels below take
    // over.
    if (!label.empty()) return label;
  }
  if ((key >= Key::Num0 && key <= Key::Num9) || (key >= Key::A && key <= Key::Z))
    return std::string(KeyName(key));
  for (const Place& p : kPlaces)
    if (p.key == key) return std::string(p.label);
  return std::string(KeyName(key));
}

// Records a press or release only when the state really changes, so a repeated "down" for a held
// key is no second press, and an "up" for a key that is not held is no release.
void InputState::SetKey(Key key, bool down) {
  if (key == Key::None) return;
  const size_t i = Index(key);
  if (down && !nextHeld_[i]) nextPressed_[i] = true;
  if (!down && nextHeld_[i]) nextReleased_[i] = true;
  nextHeld_[i] = down;
}

// Starts a frame with what came in since the last call. The held state carries over, while
// presses, releases, scroll and the "left" flag are cleared once copied, so each shows for one
// frame only. For a quick tap, nextHeld_ is already false but pressed_ and released_ are both set,
// so the key counts as held now and no longer in the next frame.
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

// Hands over the queued events in order and leaves the queue empty, so a second call returns
// nothing until more arrive. BeginFrame does not clear the queue; events pile up until someone
// takes them.
std::vector<PointerInput> InputState::TakePointerEvents() {
  std::vector<PointerInput> out;
  out.swap(pointerQueue_);
  return out;
}

// Empties the text the same way, so each typed character is delivered once.
std::string InputState::TakeTypedText() {
  std::string out;
  out.swap(typed_);
  return out;
}

// The engine takes ownership of the state. This has to run before the Input functions below are
// used, as they look it up there.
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
std::string Input::KeyLabel(Key key) {
  // Labels can be asked for before an engine exists; the plain name then stands in, so Key::Up
  // reads "Up" rather than "UP", and Key::None reads "None" rather than nothing.
  if (!Engine::HasCurrent()) return std::string(KeyName(key));
  return Engine::Current().service<InputState>().KeyLabel(key);
}
bool Input::playerLeft() { return Engine::Current().service<InputState>().left(); }
Vector2 Input::mouseScrollDelta() {
  return Engine::Current().service<InputState>().mouseScrollDelta();
}

}  // namespace motovia
