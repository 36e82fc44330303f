// A viewport onto content larger than itself. Dragging moves the content, kept so that
// it always covers the viewport (content smaller than the viewport stays at its top left);
// pointers outside the viewport never reach the content. Without a viewport object the
// scroll view's own rectangle is the viewport.
#pragma once

#include "platform/core/Behaviour.h"
#include "platform/ui/PointerEvents.h"
#include "platform/ui/Rect.h"

namespace motovia {

template <class T>
class TypeBuilder;

class ScrollView : public Behaviour, public DragHandler {
 public:
  static void Describe(TypeBuilder<ScrollView>& b);

  Ref<Rect> content;
  Ref<GameObject> viewport;
  bool horizontal = true;
  bool vertical = true;

  // The object whose rectangle clips the content.
  GameObject& viewportObject() const;
  // How far the content is scrolled on each axis, 0 at its left or bottom edge and 1 at
  // its right or top edge; (0, 1) when it fits.
  Vector2 normalizedPosition() const;
  void SetNormalizedPosition(Vector2 position);
  // Moves the content by screen pixels on the axes that scroll, within bounds.
  void ScrollBy(Vector2 pixels);

  void OnBeginDrag(const PointerEventData& event) override;
  void OnDrag(const PointerEventData& event) override;

 private:
  Vector2 dragStartContent_{0, 0};
  Vector2 dragStartPointer_{0, 0};
};

}  // namespace motovia
