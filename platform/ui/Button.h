// A button: a click (down and up over it, no drag) runs its onClick actions when it is
// interactable.
#pragma once

#include "platform/ui/Selectable.h"
#include "platform/ui/UiEvent.h"

namespace motovia {

class Button : public Selectable, public PointerClickHandler {
 public:
  static void Describe(TypeBuilder<Button>& b);

  UiEvent<> onClick;

  void OnPointerClick(const PointerEventData& event) override;
};

}  // namespace motovia
