/*
 * Registers the button's fields and runs its click actions only while it is interactable.
 */
#include "platform/ui/Button.h"

namespace motovia {

void Button::Describe(TypeBuilder<Button>& b) {
  DescribeSelectable(b);
  b.Field("onClick", &Button::onClick);
}

void Button::OnPointerClick(const PointerEventData&) {
  if (interactable) onClick.Invoke();
}

}  // namespace motovia
