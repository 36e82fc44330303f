// Lets the player move a race button while the layout is being edited: the button follows
// the pointer (mouse or finger, several fingers each moving their own button).
#pragma once

#include "platform/core/Behaviour.h"
#include "platform/ui/PointerEvents.h"

namespace motovia {

template <class T>
class TypeBuilder;
class Canvas;
class Rect;

class DragAndDrop : public Behaviour, public DragHandler {
 public:
  static void Describe(TypeBuilder<DragAndDrop>& b);

  Ref<Rect> rectTransform;  // the button it sits on, taken when created
  Ref<Canvas> canvas;       // scene: the root holding the buttons; its scale turns pixels to units

  void Awake() override;
  void OnDrag(const PointerEventData& event) override;
  // A button follows the finger from its first move, so it never lags behind it.
  bool UsesDragThreshold() const override { return false; }
};

}  // namespace motovia
