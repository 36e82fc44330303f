// A line of text the player types. A click focuses it; the UiSystem sends typed text to
// the focused field, and focus ends (with onEndEdit) on Return or a press elsewhere.
// Integer fields take digits and a leading minus sign; characterLimit counts characters
// (UTF-8 code points), 0 for no limit.
#pragma once

#include <array>
#include <string>
#include <string_view>

#include "platform/ui/Label.h"
#include "platform/ui/NamedEnum.h"
#include "platform/ui/Selectable.h"
#include "platform/ui/UiEvent.h"

namespace motovia {

enum class ContentType { Plain, Integer };
inline constexpr std::array<std::string_view, 2> kContentTypeNames = {"plain", "integer"};
template <>
struct FieldCodec<ContentType> : NamedEnumCodec<ContentType, kContentTypeNames> {};

class InputField : public Selectable, public PointerClickHandler {
 public:
  static void Describe(TypeBuilder<InputField>& b);

  std::string text;
  int characterLimit = 0;
  ContentType contentType = ContentType::Plain;
  Ref<Label> textLabel;         // shows the text
  Ref<GameObject> placeholder;  // shown while the text is empty
  UiEvent<std::string> onValueChanged;
  UiEvent<std::string> onEndEdit;

  bool isFocused() const;
  // Takes the focus, as a click does (nothing when not interactable).
  void ActivateInputField();
  // Gives up the focus and fires onEndEdit, as Return does.
  void DeactivateInputField();

  // Keyboard text for the focused field: characters are filtered and appended, '\b'
  // deletes the last character, '\n' or '\r' ends editing. onValueChanged fires once
  // when the text changed.
  void TypeText(std::string_view typed);
  // Replaces the text as if the player had typed it and pressed Return: the same filter
  // and limit, then onValueChanged and onEndEdit. False (and nothing done) when the field
  // is hidden, switched off or not interactable, as a player could not type into it.
  bool SetTextAsTyped(std::string_view typed);
  void SetTextWithoutNotify(std::string newText);

  void Awake() override;
  // Follows text that code set directly.
  void Update() override { ShowText(); }
  void OnDisable() override;
  void OnPointerClick(const PointerEventData& event) override;

 private:
  // Appends the characters of typed that the content type and limit allow.
  void AppendAllowed(std::string& into, std::string_view typed) const;
  void ShowText();
};

}  // namespace motovia
