// Keys, pointers and the accelerometer. Backends and the runner feed events in between
// frames; step 1 of the next frame takes them in, so "pressed this frame" holds for
// exactly one frame, even for a key pressed and released between two frames.
#pragma once

#include <bitset>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/EngineService.h"
#include "platform/core/Math.h"

namespace motovia {

enum class Key {
  None,
  Up, Down, Left, Right, Space, Escape, Return, Backspace, F11,
  A, B, C, D, E, F, G, H, I, J, K, L, M, N, O, P, Q, R, S, T, U, V, W, X, Y, Z,
  Num0, Num1, Num2, Num3, Num4, Num5, Num6, Num7, Num8, Num9,
  // A gamepad's buttons, by their place on the pad: the bottom, right, left and top face
  // buttons, the two shoulders and Start.
  PadA, PadB, PadX, PadY, PadLeftShoulder, PadRightShoulder, PadStart,
  Tab,
  // The pad's Back (Select) button and its d-pad.
  PadBack, PadUp, PadDown, PadLeft, PadRight,
  // The rest of a full keyboard, for players who ride on other keys.
  F1, F2, F3, F4, F5, F6, F7, F8, F9, F10, F12,
  LeftShift, RightShift, LeftCtrl, RightCtrl, LeftAlt, RightAlt,
  Minus, Equals, LeftBracket, RightBracket, Backslash, Semicolon, Apostrophe, Grave, Comma,
  Period, Slash, Insert, Delete, Home, End, PageUp, PageDown,
  Keypad0, Keypad1, Keypad2, Keypad3, Keypad4, Keypad5, Keypad6, Keypad7, Keypad8, Keypad9,
  KeypadPlus, KeypadMinus, KeypadMultiply, KeypadDivide, KeypadPeriod,
  // The pad's stick presses and its two triggers, pulled more than halfway.
  PadLeftStick, PadRightStick, PadLeftTrigger, PadRightTrigger,
  Count
};

// Letters, digits and the other keys of a keyboard stand for a place on it, not for what is
// printed there: Key::W is the key left of the third letter of the top row, wherever a
// layout puts its W. A key's number there is its USB usage (which is also SDL's scancode).

// "W", "Space", "Up", "r", "7", "PadA", "LeftShift", "Scancode26", ...; Key::None when the
// name is not a key.
Key KeyFromName(std::string_view name);
std::string_view KeyName(Key key);
// The place's USB usage number, 0 for the pad's buttons; and back (Key::None when unknown).
int KeyScancode(Key key);
Key KeyFromScancode(int scancode);
// The gamepad's buttons, which have no place on a keyboard.
bool IsPadKey(Key key);

enum class PointerAction { Down, Move, Up };

// A pointer event in screen pixels, origin bottom left, y up.
struct PointerInput {
  int pointerId;
  PointerAction action;
  Vector2 position;
};

// Kept by the engine as a service; step 1 of each frame takes in what was fed since the last.
class InputState : public EngineService {
 public:
  // --- fed by backends and the runner, between frames ---
  void SetKey(Key key, bool down);
  void PushPointer(PointerInput event) { pointerQueue_.push_back(event); }
  void SetAcceleration(Vector3 g) { acceleration_ = g; }
  void SetHasAccelerometer(bool has) { hasAccelerometer_ = has; }
  // Whether a finger can reach the screen: true until a desktop window says it has no
  // touch screen, and again once a touch arrives.
  void SetHasTouchScreen(bool has) { hasTouchScreen_ = has; }
  // A run without a window plays the phone the game is made for, whose tilt a script
  // gives: tilt steering is offered there even before the first reading.
  void SetTiltStandIn(bool on) { tiltStandIn_ = on; }
  // Text typed since the last frame (for the focused input field).
  void PushText(std::string_view text) { typed_ += text; }
  // Mouse wheel notches since the last frame (y up, x right).
  void PushScroll(Vector2 notches) { nextScroll_ += notches; }
  // How the player's keyboard labels a key (a window asks its layout); without one, keys
  // read as a US keyboard prints them.
  void SetKeyLabeler(std::function<std::string(Key)> labeler) { keyLabeler_ = std::move(labeler); }
  std::string KeyLabel(Key key) const;
  // The game went out of the player's sight since the last frame (a web page hidden behind
  // another tab or the phone's home screen): for one frame the game hears it left.
  void NoteLeft() { nextLeft_ = true; }

  // --- step 1 ---
  void BeginFrame() override;
  std::vector<PointerInput> TakePointerEvents();
  std::string TakeTypedText();

  // --- read by the game ---
  bool GetKey(Key key) const { return held_[Index(key)]; }
  bool GetKeyDown(Key key) const { return pressed_[Index(key)]; }
  bool GetKeyUp(Key key) const { return released_[Index(key)]; }
  Vector3 acceleration() const { return acceleration_; }
  bool hasAccelerometer() const { return hasAccelerometer_; }
  bool hasTouchScreen() const { return hasTouchScreen_; }
  // Something tilting can steer with: an accelerometer, a gamepad's stick standing in for
  // one, or the stand-in of a run without a window.
  bool hasTiltSource() const { return hasAccelerometer_ || tiltStandIn_; }
  Vector2 mouseScrollDelta() const { return scroll_; }
  bool left() const { return left_; }

 private:
  static size_t Index(Key k) { return static_cast<size_t>(k); }
  static constexpr size_t kKeys = static_cast<size_t>(Key::Count);
  std::bitset<kKeys> held_, pressed_, released_;
  std::bitset<kKeys> nextHeld_, nextPressed_, nextReleased_;
  std::vector<PointerInput> pointerQueue_;
  std::string typed_;
  Vector2 scroll_{0, 0}, nextScroll_{0, 0};
  Vector3 acceleration_{0, 0, 0};
  bool hasAccelerometer_ = false;
  bool hasTouchScreen_ = true;
  bool tiltStandIn_ = false;
  std::function<std::string(Key)> keyLabeler_;
  bool left_ = false, nextLeft_ = false;
};

// The game's reading of the current engine's input.
struct Input {
  static bool GetKey(Key key);
  static bool GetKeyDown(Key key);
  static bool GetKeyUp(Key key);
  static bool GetKey(std::string_view name) { return GetKey(KeyFromName(name)); }
  static bool GetKeyDown(std::string_view name) { return GetKeyDown(KeyFromName(name)); }
  static bool GetKeyUp(std::string_view name) { return GetKeyUp(KeyFromName(name)); }
  static Vector3 acceleration();
  static bool hasAccelerometer();
  static bool hasTouchScreen();
  static bool hasTiltSource();
  static Vector2 mouseScrollDelta();
  // The key's name as the player's keyboard prints it ("Z" for Key::W on a French one), or
  // the pad button's ("A", "LB", "START"); upper case, for the screen.
  static std::string KeyLabel(Key key);
  // The player left the game since the last frame (see InputState::NoteLeft).
  static bool playerLeft();
};

class Engine;
// Gives a new engine its input state; the app adds it as a service maker.
void AddInputService(Engine& engine);

}  // namespace motovia
