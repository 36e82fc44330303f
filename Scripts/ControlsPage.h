// The controls page, reached from the settings popup: one row a race action with its two
// keys and its gamepad button, each a button that, clicked (or pressed with the keys' focus
// ring), waits for the key or button to put there. A key another action already has is
// refused with a note naming that action, and so are the menus' own keys; Escape (or the
// pad's Back) stops waiting, Backspace empties the slot. Every change is kept at once;
// "RESET" brings the default keys back; "OK" ("btClose", which Escape presses too) returns
// to the settings.
#pragma once

#include "Scripts/KeyBindings.h"
#include "platform/core/Behaviour.h"

namespace motovia {

template <class T>
class TypeBuilder;

class ControlsPage : public Behaviour {
 public:
  static void Describe(TypeBuilder<ControlsPage>& b);

  void Start() override;
  void Update() override;

  // The slot button's code: action × 3 + slot (0 and 1 the keys, 2 the pad button).
  void Listen(int code);
  void ResetControls();
  void Close();

  bool listening() const { return action_ >= 0; }
  // Whether a controls page waits for a key now: the race's and the menus' own keys then
  // leave the key to it.
  static bool Listening();

  // The name on the slot's button ("btKeyThrottle1", "btKeyThrottle2", "btPadThrottle") and
  // on the action's label ("txtThrottle").
  static std::string SlotButtonName(RaceAction action, int slot);
  static std::string ActionLabelName(RaceAction action);
  // The action's words in the shown language ("THROTTLE"), and a key's name on the player's
  // keyboard in the shown language where the game has words for it ("SPACE" is "ESPAÇO").
  static std::string ActionText(RaceAction action);
  static std::string KeyText(Key key);
  // The race's keys in two lines for the pause popup, each action after its first key:
  // "W THROTTLE · S BRAKE · A STEER LEFT ...", on the player's keyboard and language.
  static std::string KeysHint();

 private:
  void Refresh();
  void Note(const std::string& text);
  void StopListening();
  // The key or button pressed this frame for the slot being waited for, else Key::None.
  Key PressedForSlot() const;

  // The page that waits for a key, if one does: asked every frame by the race's and the
  // menus' keys, which should not search the scene for it.
  static inline Ref<ControlsPage> waiting_;
  int action_ = -1;  // the action waited for, -1 when none
  int slot_ = 0;
  uint64_t since_ = 0;  // the frame the wait began, whose own presses do not count
};

}  // namespace motovia
