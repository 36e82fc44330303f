// The rectangle of a user-interface element, relative to its parent's: anchors are
// fractions of the parent's rectangle (game convention: origin bottom left, y up), the
// pivot a fraction of the element's own rectangle, anchoredPosition moves the pivot from
// the anchors' point and sizeDelta is the size beyond the anchors' span. The transform's
// localScale (x, y) scales the element and its children about the pivot; the transform's
// position and rotation play no part. Objects under a canvas without a Rect fill their
// parent. Everything is computed when asked, so it always follows the screen size.
#pragma once

#include "platform/core/GameObject.h"
#include "platform/ui/UiGeometry.h"

namespace motovia {

template <class T>
class TypeBuilder;

class Rect : public Component {
 public:
  static void Describe(TypeBuilder<Rect>& b);

  // A new Rect is 100 x 100 units in the middle of its parent.
  Vector2 anchorMin{0.5f, 0.5f};
  Vector2 anchorMax{0.5f, 0.5f};
  Vector2 pivot{0.5f, 0.5f};
  Vector2 anchoredPosition{0, 0};
  Vector2 sizeDelta{100, 100};

  // The size in canvas units, before any scale; zero when not under a canvas.
  Vector2 size() const;
  // Where the element is, scales applied, in canvas units and in screen pixels; an empty
  // rectangle at the origin when it is not under a canvas.
  RectArea canvasRect() const;
  ScreenRect screenRect() const;

  // Keeps the anchors and pivot and changes sizeDelta to give this size in canvas units.
  void SetSize(Vector2 size);
  // Keeps the anchors and pivot and changes anchoredPosition and sizeDelta so that the
  // element covers this rectangle (scales applied); nothing happens off a canvas, inside
  // a grid (which places its children itself) or under a scale of zero.
  void SetCanvasRect(RectArea area);
  void SetScreenRect(ScreenRect area);
};

}  // namespace motovia
