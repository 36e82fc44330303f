/*
 * Maps each race action to two key slots and one pad slot, asks Input about those slots at every
 * query, and turns the table into JSON text and back. Bind and Parse keep the same rule, that a
 * key sits in one slot at most, and both use HolderOf to find a clash. Current fills one shared
 * object at first use, from the defaults and then from the file in the data directory. SaveCurrent
 * writes that same object, and the reset hook set in Register empties it, so the next Current
 * reads again.
 */
#include "Scripts/KeyBindings.h"

#include <nlohmann/json.hpp>

#include "Scripts/DataManager.h"
#include "platform/core/Debug.h"
#include "platform/core/TypeRegistry.h"
#include "platform/storage/PreferenceStore.h"

namespace motovia {

namespace {

// The order must follow RaceAction, whose value is the index here. The texts are also the names in
// the saved file: after a rename, Parse refuses a file that still holds the old one.
constexpr std::string_view kActionNames[kRaceActions] = {
    "throttle", "brake", "left", "right", "wheelie", "gearUp", "gearDown", "pause", "restart"};

// A file of bindings is a few hundred bytes.
constexpr std::uintmax_t kMaxBytes = 64 * 1024;

// The run's bindings, read at first use; class-wide state, reset with the program.
std::optional<KeyBindings>& current_() {
  static std::optional<KeyBindings> current;
  return current;
}

}  // namespace

std::string_view KeyBindings::ActionName(RaceAction action) { return kActionNames[Index(action)]; }

std::optional<RaceAction> KeyBindings::ActionFromName(std::string_view name) {
  for (int i = 0; i < kRaceActions; ++i)
    if (kActionNames[i] == name) return static_cast<RaceAction>(i);
  return std::nullopt;
}

KeyBindings KeyBindings::Defaults() {
  KeyBindings b;
  // These writes bypass Bind, so a key listed twice here goes unnoticed until Parse, whose last
  // check also covers untouched defaults and would then refuse even an empty object.
  auto set = [&b](RaceAction a, Key first, Key second, Key pad) {
    b.slots_[Index(a)] = {first, second, pad};
  };
  set(RaceAction::Throttle, Key::W, Key::Up, Key::PadA);
  set(RaceAction::Brake, Key::S, Key::Down, Key::PadB);
  set(RaceAction::Left, Key::A, Key::Left, Key::PadLeft);
  set(RaceAction::Right, Key::D, Key::Right, Key::PadRight);
  set(RaceAction::Wheelie, Key::Space, Key::None, Key::PadX);
  set(RaceAction::GearUp, Key::E, Key::None, Key::PadRightShoulder);
  set(RaceAction::GearDown, Key::Q, Key::None, Key::PadLeftShoulder);
  set(RaceAction::Pause, Key::P, Key::None, Key::PadStart);
  set(RaceAction::Restart, Key::R, Key::None, Key::None);
  return b;
}

bool KeyBindings::IsReserved(Key key) {
  // Key::None falls to the default branch, so Parse can pass an empty slot through this test.
  switch (key) {
    case Key::Escape:
    case Key::Return:
    case Key::Tab:
    case Key::Backspace:
    case Key::F11:
    case Key::PadBack:
      return true;
    default:
      return false;
  }
}

std::optional<KeyBindings::Holder> KeyBindings::HolderOf(Key key) const {
  // Many slots may be empty at once, so Key::None has no single holder.
  if (key == Key::None) return std::nullopt;
  // The search runs by action, then by slot, and gives the first match; Parse relies on this order
  // to notice a second place.
  for (int a = 0; a < kRaceActions; ++a)
    for (int slot = 0; slot < kSlots; ++slot)
      if (slots_[a][slot] == key) return Holder{static_cast<RaceAction>(a), slot};
  return std::nullopt;
}

KeyBindings::BindResult KeyBindings::Bind(RaceAction action, int slot, Key key) {
  // A slot number outside 0 to 2 gets the same answer as a key for the wrong device, and nothing
  // is written.
  if (slot < 0 || slot >= kSlots) return BindResult::kWrongDevice;
  Key& place = slots_[Index(action)][slot];
  if (key == Key::None) {
    if (place == Key::None) return BindResult::kUnchanged;
    place = Key::None;
    return BindResult::kBound;
  }
  if (IsReserved(key)) return BindResult::kReserved;
  // The two sides must agree: a pad button in slot 0 gives true against false, a keyboard key in
  // slot 2 false against true, and both are refused.
  if (IsPadKey(key) != (slot == kPadSlot)) return BindResult::kWrongDevice;
  // Must come before HolderOf, which would find the key in this very slot and report it as taken.
  if (place == key) return BindResult::kUnchanged;
  // Nothing is swapped: the other slot has to be emptied first, and HolderOf tells which one it
  // is.
  if (HolderOf(key)) return BindResult::kTaken;
  place = key;
  return BindResult::kBound;
}

namespace {

// Tests the slots from "from" up to but not including "to", and skips empty ones so that Input is
// not asked about Key::None.
template <class Test>
bool AnyOf(const std::array<Key, KeyBindings::kSlots>& slots, int from, int to, Test test) {
  for (int i = from; i < to; ++i)
    if (slots[i] != Key::None && test(slots[i])) return true;
  return false;
}

}  // namespace

bool KeyBindings::KeyHeld(RaceAction a) const {
  return AnyOf(slots_[Index(a)], 0, kKeySlots, [](Key k) { return Input::GetKey(k); });
}
bool KeyBindings::KeyPressed(RaceAction a) const {
  return AnyOf(slots_[Index(a)], 0, kKeySlots, [](Key k) { return Input::GetKeyDown(k); });
}
// Slots are asked one by one, so this can be true for one key while KeyHeld stays true through the
// other.
bool KeyBindings::KeyReleased(RaceAction a) const {
  return AnyOf(slots_[Index(a)], 0, kKeySlots, [](Key k) { return Input::GetKeyUp(k); });
}
bool KeyBindings::PadPressed(RaceAction a) const {
  return AnyOf(slots_[Index(a)], kPadSlot, kSlots, [](Key k) { return Input::GetKeyDown(k); });
}
bool KeyBindings::PadReleased(RaceAction a) const {
  return AnyOf(slots_[Index(a)], kPadSlot, kSlots, [](Key k) { return Input::GetKeyUp(k); });
}
bool KeyBindings::Held(RaceAction a) const {
  return AnyOf(slots_[Index(a)], 0, kSlots, [](Key k) { return Input::GetKey(k); });
}
bool KeyBindings::Pressed(RaceAction a) const { return KeyPressed(a) || PadPressed(a); }
bool KeyBindings::Released(RaceAction a) const { return KeyReleased(a) || PadReleased(a); }

std::string KeyBindings::ToText() const {
  // The ordered kind keeps the order of insertion, so the file lists the actions as RaceAction
  // does instead of by alphabet.
  nlohmann::ordered_json keyboard = nlohmann::ordered_json::object();
  nlohmann::ordered_json gamepad = nlohmann::ordered_json::object();
  for (int a = 0; a < kRaceActions; ++a) {
    nlohmann::ordered_json keys = nlohmann::ordered_json::array();
    // An empty slot is written as an empty text and not left out, so a lone second key stays
    // second when read back.
    for (int slot = 0; slot < kKeySlots; ++slot)
      keys.push_back(slots_[a][slot] == Key::None ? "" : std::string(KeyName(slots_[a][slot])));
    const std::string name(kActionNames[a]);
    keyboard[name] = keys;
    const Key pad = slots_[a][kPadSlot];
    gamepad[name] = pad == Key::None ? "" : std::string(KeyName(pad));
  }
  nlohmann::ordered_json json = {{"keyboard", keyboard}, {"gamepad", gamepad}};
  return json.dump(1) + "\n";
}

std::optional<KeyBindings> KeyBindings::Parse(std::string_view text, std::string* why) {
  auto fail = [why](std::string reason) -> std::optional<KeyBindings> {
    if (why) *why = std::move(reason);
    return std::nullopt;
  };
  // With exceptions turned off, a syntax error yields a discarded value, which the object test
  // below refuses as well.
  const nlohmann::json json = nlohmann::json::parse(text, nullptr, false);
  if (!json.is_object()) return fail("not a JSON object");
  // What the file leaves out keeps its default; what it says must hold together.
  KeyBindings b = Defaults();
  // Checks one value and stores it; the returned text is the fault, empty when all went well.
  // Clashes between slots are left to the end of Parse.
  auto put = [&](RaceAction action, int slot, const nlohmann::json& value,
                 const std::string& where) -> std::string {
    if (!value.is_string() && !value.is_null()) return where + " is not a key name";
    const std::string name = value.is_string() ? value.get<std::string>() : "";
    const Key key = name.empty() ? Key::None : KeyFromName(name);
    // KeyFromName answers Key::None for an unknown name, the same value as an empty slot, so the
    // name itself tells the two apart.
    if (!name.empty() && key == Key::None) return where + ": \"" + name + "\" is no key";
    if (IsReserved(key)) return where + ": " + name + " is kept for the menus";
    if (key != Key::None && IsPadKey(key) != (slot == kPadSlot))
      return where + ": " + name + (slot == kPadSlot ? " is no gamepad button" : " is no key");
    b.slots_[Index(action)][slot] = key;
    return {};
  };
  for (const auto& [device, pad] : {std::pair{"keyboard", false}, {"gamepad", true}}) {
    // A missing section keeps its defaults. The test is also needed because reading an absent
    // member of a const json is undefined.
    if (!json.contains(device)) continue;
    const nlohmann::json& section = json[device];
    if (!section.is_object()) return fail(std::string("\"") + device + "\" is not an object");
    for (const auto& [name, value] : section.items()) {
      const std::optional<RaceAction> action = ActionFromName(name);
      const std::string where = std::string(device) + " \"" + name + "\"";
      if (!action) return fail(where + " is no race action");
      std::string fault;
      if (pad) {
        fault = put(*action, kPadSlot, value, where);
      } else {
        if (!value.is_array() || value.size() > kKeySlots)
          return fail(where + " is not a list of at most two key names");
        // Runs over the slots, not the list: a list with one name empties slot 1 through a null
        // value instead of keeping the default there.
        for (int slot = 0; slot < kKeySlots && fault.empty(); ++slot)
          fault =
              put(*action, slot,
                  slot < static_cast<int>(value.size()) ? value[slot] : nlohmann::json(), where);
      }
      if (!fault.empty()) return fail(fault);
    }
  }
  // Only the finished table can be judged, since a file that swaps two actions' keys has a key in
  // two places halfway through. Defaults count too: giving throttle the S key without moving brake
  // is refused.
  for (int a = 0; a < kRaceActions; ++a)
    for (int slot = 0; slot < kSlots; ++slot) {
      const Key key = b.slots_[a][slot];
      const std::optional<Holder> first = b.HolderOf(key);
      if (first && (static_cast<int>(first->action) != a || first->slot != slot))
        return fail(std::string(KeyName(key)) + " is bound to both " +
                    std::string(kActionNames[Index(first->action)]) + " and " +
                    std::string(kActionNames[a]));
    }
  return b;
}

KeyBindings& KeyBindings::Current() {
  std::optional<KeyBindings>& current = current_();
  if (current) return *current;
  // Set before anything can fail, so each early return below hands out a usable table and a failed
  // read is not tried again on later calls. Prefs must therefore be ready before the first call.
  current = Defaults();
  const PreferenceStore* prefs = DataManager::Prefs();
  if (!prefs) return *current;
  const DataDirectory& dir = prefs->directory();
  std::error_code ec;
  // The error_code form does not throw. A file that is not there is the normal first run and
  // leaves no log line.
  if (!std::filesystem::exists(dir.path() / kFileName, ec)) return *current;
  const std::optional<std::string> text = dir.ReadFile(kFileName, kMaxBytes);
  // Stands for the case where ReadFile gives nothing; Parse replaces it with its own reason.
  std::string why = "it cannot be read";
  std::optional<KeyBindings> read = text ? Parse(*text, &why) : std::nullopt;
  if (read)
    current = *read;
  else
    Debug::Log("Controls: " + (dir.path() / kFileName).string() + " is ignored (" + why +
               "); the default keys ride");
  return *current;
}

bool KeyBindings::SaveCurrent() {
  const PreferenceStore* prefs = DataManager::Prefs();
  if (!prefs) return false;
  std::string why;
  // A failed write leaves the bindings in memory as they are, so they still hold for this run.
  if (prefs->directory().WriteFileAtomically(kFileName, Current().ToText(), &why)) return true;
  Debug::Log("Controls not saved: " + why);
  return false;
}

void KeyBindings::Register(TypeRegistry& r) {
  // This destroys the shared object, so a reference taken from Current must not be kept across a
  // reset.
  r.AddClass("KeyBindings").OnReset([] { current_().reset(); });
}

}  // namespace motovia
