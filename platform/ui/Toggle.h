// An on/off switch: a click flips it. Its checkmark object is shown while it is on.
#pragma once

#include "platform/ui/Selectable.h"
#include "platform/ui/UiEvent.h"

namespace motovia {

class Toggle : public Selectable, public PointerClickHandler {
 public:
  static void Describe(TypeBuilder<Toggle>& b);

  bool isOn = false;
  Ref<GameObject> checkmark;
  UiEvent<bool> onValueChanged;

  // Fires onValueChanged when the value changes.
  void SetIsOn(bool on);
  void SetIsOnWithoutNotify(bool on);

  void Awake() override;
  // Follows isOn when code set it directly.
  void Update() override { ShowState(); }
  void OnPointerClick(const PointerEventData& event) override;

 private:
  void ShowState();
};

}  // namespace motovia
