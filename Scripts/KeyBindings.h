// Which keys and gamepad buttons ride the bike: for each race action two keys (a key names
// a place on the keyboard, so the defaults sit under the left hand on any layout) and one
// pad button. The player changes them on the controls page; they are kept in the settings
// folder's "controls.json", written whole at every change, and read once a run with the
// rule of every file the game reads: a damaged file costs one log line and the defaults.
#pragma once

#include <array>
#include <optional>
#include <string>
#include <string_view>

#include "platform/input/Input.h"

namespace motovia {

class TypeRegistry;

enum class RaceAction { Throttle, Brake, Left, Right, Wheelie, GearUp, GearDown, Pause, Restart };
inline constexpr int kRaceActions = 9;

class KeyBindings {
 public:
  static constexpr std::string_view kFileName = "controls.json";
  static constexpr int kKeySlots = 2;         // slots 0 and 1: keys
  static constexpr int kPadSlot = kKeySlots;  // slot 2: the pad button
  static constexpr int kSlots = kKeySlots + 1;

  // "throttle", "brake", "left", "right", "wheelie", "gearUp", "gearDown", "pause",
  // "restart": the names in the file and, after "ctl" with a capital, the dictionary's.
  static std::string_view ActionName(RaceAction action);
  static std::optional<RaceAction> ActionFromName(std::string_view name);

  // W/Up, S/Down, A/Left, D/Right, Space, E, Q, P, R; the pad's A, B, d-pad left and right,
  // X, the right and left shoulders, Start, and no pad button for restarting.
  static KeyBindings Defaults();

  Key At(RaceAction action, int slot) const { return slots_[Index(action)][slot]; }

  // What a key bound now does: the action and the slot; none when unbound.
  struct Holder {
    RaceAction action;
    int slot;
  };
  std::optional<Holder> HolderOf(Key key) const;

  enum class BindResult {
    kBound,
    kUnchanged,    // the slot already held that key
    kTaken,        // another slot holds it (see HolderOf)
    kReserved,     // the menus' own keys: Escape, Return, Tab, Backspace, F11, the pad's Back
    kWrongDevice,  // a pad button for a key slot, or a key for the pad slot
  };
  // Puts key into the slot unless the answer says why not; Key::None empties the slot.
  BindResult Bind(RaceAction action, int slot, Key key);
  static bool IsReserved(Key key);

  // The action's keys and button, this frame.
  bool Held(RaceAction action) const;
  bool Pressed(RaceAction action) const;
  bool Released(RaceAction action) const;
  // Only its keys, or only its pad button.
  bool KeyPressed(RaceAction action) const;
  bool KeyReleased(RaceAction action) const;
  bool KeyHeld(RaceAction action) const;
  bool PadPressed(RaceAction action) const;
  bool PadReleased(RaceAction action) const;

  std::string ToText() const;
  // The bindings the text holds; nullopt with the first fault in *why (not JSON, an unknown
  // action or key, a key in two places, a reserved key, a button in a key's slot...).
  static std::optional<KeyBindings> Parse(std::string_view text, std::string* why);

  bool operator==(const KeyBindings&) const = default;

  // --- the run's bindings (class-wide, reset with the program) ---
  // Read from the settings folder at first use in a run.
  static KeyBindings& Current();
  // Writes the current bindings to the settings folder; false (and a log line) when they
  // could not be kept.
  static bool SaveCurrent();
  static void Register(TypeRegistry& registry);

 private:
  static size_t Index(RaceAction action) { return static_cast<size_t>(action); }
  std::array<std::array<Key, kSlots>, kRaceActions> slots_{};
};

}  // namespace motovia
