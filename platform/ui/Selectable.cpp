#include "platform/ui/Selectable.h"

namespace motovia {

Color Selectable::tint() const {
  if (!interactable) return disabledTint;
  return pressed_ ? pressedTint : Color{};
}

void Selectable::OnPointerDown(const PointerEventData&) {
  pointerDown_ = true;
  // A finger comes down on the element without moving over it first.
  pointerInside_ = true;
  Refresh();
}

void Selectable::OnPointerUp(const PointerEventData&) {
  pointerDown_ = false;
  Refresh();
}

void Selectable::OnPointerEnter(const PointerEventData&) {
  pointerInside_ = true;
  Refresh();
}

void Selectable::OnPointerExit(const PointerEventData&) {
  pointerInside_ = false;
  Refresh();
}

void Selectable::OnDisable() {
  // The pointers that pressed it no longer reach it.
  pointerDown_ = pointerInside_ = false;
  Refresh();
}

}  // namespace motovia
