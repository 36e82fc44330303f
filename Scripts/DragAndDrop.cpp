/*
 * Moves a button by adding up the pointer's steps while Game::settingBts is set, and ignores drags
 * at other times.
 */
#include "Scripts/DragAndDrop.h"

#include "Scripts/Game.h"
#include "platform/core/TypeRegistry.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Rect.h"
#include "platform/ui/RectLayout.h"

namespace motovia {

void DragAndDrop::Describe(TypeBuilder<DragAndDrop>& b) {
  b.Field("rectTransform", &DragAndDrop::rectTransform).Field("canvas", &DragAndDrop::canvas);
}

void DragAndDrop::Awake() { rectTransform = gameObject().GetComponent<Rect>(); }

void DragAndDrop::OnDrag(const PointerEventData& event) {
  if (!Game::settingBts) return;
  Rect* rect = rectTransform.Get();
  if (!rect) return;
  Canvas* root = canvas.Get();
  if (!root) root = RootCanvasOf(gameObject());
  const float scale = root ? root->scaleFactor() : 1;
  if (scale <= 0) return;
  // The step is in pixels and the position in canvas units: 30 pixels at a scale of 1.5 move the
  // button 20 units.
  rect->anchoredPosition += event.delta / scale;
}

}  // namespace motovia
