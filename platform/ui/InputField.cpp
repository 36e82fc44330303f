/*
 * Edits a field's text by filtering typed input and keeping the label and placeholder in step with
 * the result. TypeText and SetTextAsTyped both pass input through AppendAllowed, which works on
 * whole UTF-8 sequences, and then ShowText puts the outcome on screen. Focus is not stored in the
 * field: it is asked of the UiSystem each time, so at most the one field it names counts as
 * focused.
 */
#include "platform/ui/InputField.h"

#include "platform/core/Engine.h"
#include "platform/ui/UiSystem.h"

namespace motovia {

namespace {
bool IsContinuationByte(char c) { return (static_cast<unsigned char>(c) & 0xC0) == 0x80; }

// Each code point has exactly one byte that is not a continuation byte, so counting those counts
// characters: "aé" is three bytes and gives 2.
size_t CodePointCount(std::string_view s) {
  size_t count = 0;
  for (char c : s)
    if (!IsContinuationByte(c)) ++count;
  return count;
}

// The length in bytes of the UTF-8 sequence that starts at s[at] (1 for stray bytes).
size_t SequenceLength(std::string_view s, size_t at) {
  size_t end = at + 1;
  while (end < s.size() && IsContinuationByte(s[end])) ++end;
  return end - at;
}

void DropLastCodePoint(std::string& s) {
  while (!s.empty() && IsContinuationByte(s.back())) s.pop_back();
  // The lead byte goes last, after its continuation bytes: for "é" (C3 A9) the loop removes A9 and
  // this line C3. An empty string stays empty.
  if (!s.empty()) s.pop_back();
}
}  // namespace

void InputField::Describe(TypeBuilder<InputField>& b) {
  DescribeSelectable(b);
  b.Field("text", &InputField::text)
      .Field("characterLimit", &InputField::characterLimit)
      .Field("contentType", &InputField::contentType)
      .Field("textLabel", &InputField::textLabel)
      .Field("placeholder", &InputField::placeholder)
      .Field("onValueChanged", &InputField::onValueChanged)
      .Field("onEndEdit", &InputField::onEndEdit)
      .Method("ActivateInputField", &InputField::ActivateInputField);
}

bool InputField::isFocused() const {
  return gameObject().engine().service<UiSystem>().focusedField() == this;
}

void InputField::ActivateInputField() {
  if (interactable && isActiveAndEnabled()) gameObject().engine().service<UiSystem>().Focus(*this);
}

void InputField::DeactivateInputField() {
  // Without this check, deactivating an unfocused field would end the edit in whichever field has
  // the focus.
  if (isFocused()) gameObject().engine().service<UiSystem>().ClearFocus();
}

void InputField::AppendAllowed(std::string& into, std::string_view typed) const {
  for (size_t at = 0; at < typed.size();) {
    const size_t length = SequenceLength(typed, at);
    const std::string_view character = typed.substr(at, length);
    at += length;
    const unsigned char first = static_cast<unsigned char>(character[0]);
    if (first < 0x20 || first == 0x7F) continue;  // control characters are never text
    // Measured against the growing result, so with a limit of 3 and "12" present, typing "345"
    // adds only the 3. Returning drops the rest of the input, as nothing later could fit.
    if (characterLimit > 0 && CodePointCount(into) >= static_cast<size_t>(characterLimit)) return;
    if (contentType == ContentType::Integer) {
      const bool digit = first >= '0' && first <= '9';
      const bool leadingMinus = first == '-' && into.empty();
      if (!digit && !leadingMinus) continue;
    }
    into += character;
  }
}

void InputField::TypeText(std::string_view typed) {
  // Compared at the end, so input that cancels itself out, such as a letter followed by '\b',
  // raises no event.
  const std::string before = text;
  bool endEdit = false;
  size_t runStart = 0;
  // Control characters split the text into runs of plain characters.
  for (size_t at = 0; at <= typed.size() && !endEdit; ++at) {
    // The loop takes one step past the last byte so that the final run is appended too.
    const bool end = at == typed.size();
    const char c = end ? '\0' : typed[at];
    if (!end && c != '\b' && c != '\n' && c != '\r') continue;
    // The run goes in before its control character acts: "ab\bc" appends "ab", drops the b, then
    // appends "c", giving "ac".
    AppendAllowed(text, typed.substr(runStart, at - runStart));
    runStart = at + 1;
    if (c == '\b') DropLastCodePoint(text);
    // Stops the loop, so whatever follows the first line break is discarded.
    if (c == '\n' || c == '\r') endEdit = true;
  }
  if (text != before) {
    ShowText();
    onValueChanged.Invoke(text);
  }
  // Comes after onValueChanged, so listeners learn the final text before the edit ends.
  if (endEdit) DeactivateInputField();
}

bool InputField::SetTextAsTyped(std::string_view typed) {
  if (!interactable || !isActiveAndEnabled()) return false;
  // Filtering starts from an empty string, so the limit and the leading minus are judged on the
  // new text alone, not on the text it replaces.
  std::string filtered;
  AppendAllowed(filtered, typed);
  SetTextWithoutNotify(filtered);
  // Fires even when the filtered text equals the old one, unlike in TypeText.
  onValueChanged.Invoke(text);
  onEndEdit.Invoke(text);
  return true;
}

void InputField::SetTextWithoutNotify(std::string newText) {
  text = std::move(newText);
  ShowText();
}

void InputField::Awake() { ShowText(); }

void InputField::OnDisable() {
  Selectable::OnDisable();
  // Quietly: a field that goes away mid-edit (a closed panel, a scene change) has no
  // edit to end, and its listeners may be going away with it.
  if (isFocused()) gameObject().engine().service<UiSystem>().ReleaseFocus();
}

void InputField::OnPointerClick(const PointerEventData&) { ActivateInputField(); }

void InputField::ShowText() {
  if (Label* label = textLabel.Get(); label && label->text != text) label->text = text;
  if (GameObject* shown = placeholder.Get()) shown->SetActive(text.empty());
}

}  // namespace motovia
