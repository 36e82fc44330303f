#include "platform/ui/Toggle.h"

namespace motovia {

void Toggle::Describe(TypeBuilder<Toggle>& b) {
  DescribeSelectable(b);
  b.Field("isOn", &Toggle::isOn)
      .Field("checkmark", &Toggle::checkmark)
      .Field("onValueChanged", &Toggle::onValueChanged)
      .Method("SetIsOn", &Toggle::SetIsOn);
}

void Toggle::SetIsOn(bool on) {
  if (on == isOn) return;
  SetIsOnWithoutNotify(on);
  onValueChanged.Invoke(isOn);
}

void Toggle::SetIsOnWithoutNotify(bool on) {
  isOn = on;
  ShowState();
}

// Data sets isOn before the checkmark is known, so the two are matched once awake.
void Toggle::Awake() { ShowState(); }

void Toggle::OnPointerClick(const PointerEventData&) {
  if (interactable) SetIsOn(!isOn);
}

void Toggle::ShowState() {
  if (GameObject* mark = checkmark.Get()) mark->SetActive(isOn);
}

}  // namespace motovia
