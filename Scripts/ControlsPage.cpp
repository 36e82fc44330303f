/*
 * Lets the player rebind the race's actions and puts keys and actions into words for labels and
 * hints. Listen opens a wait for one slot; Update then reads the input each frame and passes a
 * pressed key to KeyBindings::Bind, whose result either ends the wait or leaves it open. action_
 * holds the state of the wait, and Refresh draws the slot texts from it and the current bindings.
 * Changes are made to the current bindings first, then saved, then shown.
 */
#include "Scripts/ControlsPage.h"

#include <string>

#include "Scripts/PopupManager.h"
#include "Scripts/Translate.h"
#include "platform/core/Engine.h"
#include "platform/core/TypeRegistry.h"
#include "platform/input/Input.h"
#include "platform/ui/Label.h"

namespace motovia {

namespace {

// Translation keys indexed by the number of the RaceAction, so their order has to follow the
// enum's.
constexpr const char* kActionWords[kRaceActions] = {"ctlThrottle", "ctlBrake",   "ctlLeft",
                                                    "ctlRight",    "ctlWheelie", "ctlGearUp",
                                                    "ctlGearDown", "ctlPause",   "ctlRestart"};

// The action's name with its first letter in capitals: "Throttle", "GearUp".
std::string Capitalised(RaceAction action) {
  std::string name(KeyBindings::ActionName(action));
  // Subtracting 32 turns an ASCII small letter into its capital, 't' (116) into 'T' (84); any
  // other first character stays as it is.
  if (!name.empty() && name[0] >= 'a' && name[0] <= 'z') name[0] = static_cast<char>(name[0] - 32);
  return name;
}

Label* LabelAt(GameObject& root, const std::string& path) {
  Transform* found = root.transform().Find(path);
  return found ? found->gameObject().GetComponent<Label>() : nullptr;
}

std::string Replaced(std::string text, const std::string& placeholder, const std::string& by) {
  // The search goes on behind the inserted text, so a replacement that itself contains the
  // placeholder cannot loop forever. The placeholder must not be empty.
  for (size_t at = text.find(placeholder); at != std::string::npos;
       at = text.find(placeholder, at + by.size()))
    text.replace(at, placeholder.size(), by);
  return text;
}

}  // namespace

void ControlsPage::Describe(TypeBuilder<ControlsPage>& b) {
  b.Method("Listen", &ControlsPage::Listen)
      .Method("ResetControls", &ControlsPage::ResetControls)
      .Method("Close", &ControlsPage::Close)
      .OnReset([] { waiting_.Reset(); });
}

std::string ControlsPage::SlotButtonName(RaceAction action, int slot) {
  if (slot == KeyBindings::kPadSlot) return "btPad" + Capitalised(action);
  return "btKey" + Capitalised(action) + std::to_string(slot + 1);
}

std::string ControlsPage::ActionLabelName(RaceAction action) { return "txt" + Capitalised(action); }

std::string ControlsPage::ActionText(RaceAction action) {
  return Translate::GetTranslation(kActionWords[static_cast<int>(action)]);
}

std::string ControlsPage::KeyText(Key key) {
  if (key == Key::None) return "-";
  const std::string label = Input::KeyLabel(key);
  // Where the layout calls the key what a US keyboard does, and the game has words for
  // it, the player reads them in the shown language.
  InputState plain;
  const std::string words = "key" + std::string(KeyName(key));
  // A label that differs from the plain one is the layout's own name for the key and is returned
  // untranslated.
  if (label == plain.KeyLabel(key) && Translate::Has(words))
    return Translate::GetTranslation(words);
  return label;
}

std::string ControlsPage::KeysHint() {
  const KeyBindings& keys = KeyBindings::Current();
  // Riding on the first line, the rest on the second. The gears have keys only with the
  // manual gearbox, which the hint leaves to the controls page.
  const RaceAction lines[2][4] = {
      {RaceAction::Throttle, RaceAction::Brake, RaceAction::Left, RaceAction::Right},
      {RaceAction::Wheelie, RaceAction::Pause, RaceAction::Restart, RaceAction::Restart}};
  std::string hint;
  for (int line = 0; line < 2; ++line) {
    std::string text;
    for (int i = 0; i < 4; ++i) {
      const RaceAction action = lines[line][i];
      // Restart stands twice only to fill the second row to four entries. The check looks just one
      // entry back, so such fillers must sit next to each other.
      if (i > 0 && action == lines[line][i - 1]) continue;
      Key key = keys.At(action, 0);
      // The second key stands in for an empty first one; an action with neither is left out of the
      // hint.
      if (key == Key::None) key = keys.At(action, 1);
      if (key == Key::None) continue;
      if (!text.empty()) text += "  \u00B7  ";
      text += KeyText(key) + " " + ActionText(action);
    }
    // The break goes in only between two lines that both have text, so an empty first line leaves
    // no blank line at the top.
    if (!hint.empty() && !text.empty()) hint += "\n";
    hint += text;
  }
  return hint;
}

bool ControlsPage::Listening() {
  if (!Engine::HasCurrent()) return false;
  // A page gone, or hidden with its popup, waits for nothing.
  const ControlsPage* page = waiting_.Get();
  // StopListening leaves waiting_ pointing at the page, so the page's own listening() has to
  // confirm that the wait still stands.
  return page && page->gameObject().activeInHierarchy() && page->listening();
}

void ControlsPage::Start() {
  // The action names are written once here, while the slot texts are redrawn by Refresh after each
  // change. A row without its label is skipped.
  for (int a = 0; a < kRaceActions; ++a)
    if (Label* label =
            LabelAt(gameObject(), "content/" + ActionLabelName(static_cast<RaceAction>(a))))
      label->text = ActionText(static_cast<RaceAction>(a));
  Refresh();
  Note("");
}

void ControlsPage::Refresh() {
  const KeyBindings& keys = KeyBindings::Current();
  for (int a = 0; a < kRaceActions; ++a)
    for (int slot = 0; slot < KeyBindings::kSlots; ++slot) {
      const auto action = static_cast<RaceAction>(a);
      Label* label = LabelAt(gameObject(), "content/" + SlotButtonName(action, slot) + "/txt");
      if (!label) continue;
      // With action_ at -1 no row matches, and every slot shows its key.
      const bool waited = a == action_ && slot == slot_;
      label->text = waited ? "..." : KeyText(keys.At(action, slot));
    }
}

void ControlsPage::Note(const std::string& text) {
  if (Label* label = LabelAt(gameObject(), "content/txtNote")) label->text = text;
}

void ControlsPage::Listen(int code) {
  // A code out of range is dropped and leaves a wait already running as it was; a valid one moves
  // the wait to the new slot.
  if (code < 0 || code >= kRaceActions * KeyBindings::kSlots) return;
  // With three slots an action, code 7 gives action 2 and slot 1, its second key.
  action_ = code / KeyBindings::kSlots;
  slot_ = code % KeyBindings::kSlots;
  since_ = Engine::Current().frames();
  waiting_ = Ref<ControlsPage>(this);
  const std::string action = ActionText(static_cast<RaceAction>(action_));
  Note(Replaced(
      Translate::GetTranslation(slot_ == KeyBindings::kPadSlot ? "ctlPressButton" : "ctlPressKey"),
      "{0}", action));
  Refresh();
}

void ControlsPage::StopListening() {
  action_ = -1;
  Refresh();
}

Key ControlsPage::PressedForSlot() const {
  const bool pad = slot_ == KeyBindings::kPadSlot;
  // If several fitting keys go down in the same frame, the one with the lowest number wins. Keys
  // of the other device are passed over.
  for (int k = 1; k < static_cast<int>(Key::Count); ++k) {
    const auto key = static_cast<Key>(k);
    if (IsPadKey(key) == pad && Input::GetKeyDown(key)) return key;
  }
  return Key::None;
}

void ControlsPage::Update() {
  // A wait begun in frame 100 takes input from frame 101 on; otherwise the key that pressed the
  // slot's button would be bound at once.
  if (!listening() || Engine::Current().frames() <= since_) return;
  // Tested before PressedForSlot, so the cancelling keys end the wait and never reach Bind. The
  // same holds for Backspace below, which empties a pad slot as well as a key slot.
  if (Input::GetKeyDown(Key::Escape) || Input::GetKeyDown(Key::PadBack)) {
    StopListening();
    Note("");
    return;
  }
  const auto action = static_cast<RaceAction>(action_);
  KeyBindings& keys = KeyBindings::Current();
  if (Input::GetKeyDown(Key::Backspace)) {
    keys.Bind(action, slot_, Key::None);
    KeyBindings::SaveCurrent();
    StopListening();
    Note("");
    return;
  }
  const Key key = PressedForSlot();
  if (key == Key::None) return;
  // Looked up ahead of Bind so that the kTaken note can name the action holding the key.
  const std::optional<KeyBindings::Holder> holder = keys.HolderOf(key);
  switch (keys.Bind(action, slot_, key)) {
    case KeyBindings::BindResult::kBound:
      // Only a real change is saved; from here on it ends the wait just as an unchanged binding
      // does.
      KeyBindings::SaveCurrent();
      [[fallthrough]];
    case KeyBindings::BindResult::kUnchanged:
      StopListening();
      Note("");
      return;
    case KeyBindings::BindResult::kTaken:
      // The wait goes on: the player presses another key.
      Note(Replaced(Replaced(Translate::GetTranslation("ctlTaken"), "{0}", KeyText(key)), "{1}",
                    holder ? ActionText(holder->action) : ""));
      return;
    // As with a taken key, the wait stays open after the note.
    case KeyBindings::BindResult::kReserved:
      Note(Replaced(Translate::GetTranslation("ctlReserved"), "{0}", KeyText(key)));
      return;
    case KeyBindings::BindResult::kWrongDevice:
      return;
  }
}

void ControlsPage::ResetControls() {
  // Ending the wait before Refresh keeps a waiting slot from still showing "..." beside the
  // default keys.
  action_ = -1;
  KeyBindings::Current() = KeyBindings::Defaults();
  KeyBindings::SaveCurrent();
  Refresh();
  Note(Translate::GetTranslation("ctlDefaults"));
}

void ControlsPage::Close() {
  // Listening() answers false for this page from here on, even while its object still exists.
  // Without a popup manager the page just destroys itself and no settings popup follows.
  action_ = -1;
  GameObject* holder = FindObject("PopupManager");
  PopupManager* popups = holder ? holder->GetComponent<PopupManager>() : nullptr;
  if (!popups) {
    Destroy(gameObject());
    return;
  }
  popups->ClosePopup();
  popups->CreatePopupConfig();
}

}  // namespace motovia
