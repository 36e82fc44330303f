// What the engine's interactive elements (button, toggle, slider, input field) share:
// whether they respond at all, and the pressed state their tint shows while a pointer
// that went down on them is over them. A non-interactable element still takes pointers,
// so it covers what lies under it, but does nothing with them.
#pragma once

#include "platform/core/Behaviour.h"
#include "platform/core/TypeRegistry.h"
#include "platform/ui/PointerEvents.h"

namespace motovia {

class Selectable : public Behaviour,
                   public PointerDownHandler,
                   public PointerUpHandler,
                   public PointerEnterHandler,
                   public PointerExitHandler {
 public:
  bool interactable = true;
  // Multiplied into the element's image colour while pressed, and while not interactable.
  Color pressedTint{0.78f, 0.78f, 0.78f, 1};
  Color disabledTint{0.78f, 0.78f, 0.78f, 0.5f};

  bool pressed() const { return pressed_; }
  // The tint the element's image shows now.
  Color tint() const;

  void OnPointerDown(const PointerEventData& event) override;
  void OnPointerUp(const PointerEventData& event) override;
  void OnPointerEnter(const PointerEventData& event) override;
  void OnPointerExit(const PointerEventData& event) override;
  void OnDisable() override;

 protected:
  template <class T>
  static void DescribeSelectable(TypeBuilder<T>& b) {
    b.Field("interactable", &Selectable::interactable)
        .Field("pressedTint", &Selectable::pressedTint)
        .Field("disabledTint", &Selectable::disabledTint)
        .Field("pressed", &Selectable::pressed_)
        .Field("enabled", &Selectable::enabled);
  }

 private:
  void Refresh() { pressed_ = pointerDown_ && pointerInside_ && interactable; }
  bool pointerDown_ = false;
  bool pointerInside_ = false;
  bool pressed_ = false;
};

}  // namespace motovia
