// The layout pass behind Rect, GridLayout, ScrollView and the UiSystem's hit tests: each
// element's rectangle follows from its parent's, its Rect (or grid cell) and its scale
// about the pivot. Nothing is cached, so the answer always reflects the present tree and
// screen size.
#pragma once

#include <optional>

#include "platform/core/GameObject.h"
#include "platform/ui/UiGeometry.h"

namespace motovia {

class Canvas;

// Where an element sits. Its layout rectangle is in its parent's units; the map
// canvas = offset + scale * v takes the element's own units (the same numbers, with its
// scale about the pivot applied) to canvas units, for it and for its children.
struct Placement {
  RectArea layout;
  Vector2 offset{0, 0};
  Vector2 scale{1, 1};

  Vector2 ToCanvas(Vector2 local) const { return offset + scale * local; }
  // Axes of scale 0 map to 0.
  Vector2 FromCanvas(Vector2 canvas) const;
  RectArea InCanvas() const {
    return RectArea::FromCorners(ToCanvas(layout.min), ToCanvas(layout.max));
  }
};

// The outermost canvas above the element (or on it), or null. Inner canvases are laid
// out as plain elements of the outer one.
Canvas* RootCanvasOf(const GameObject& element);
// The canvas object's own placement: the whole screen in canvas units.
Placement RootPlacement(const Canvas& canvas);
// The child's position among its siblings that are active themselves (its grid cell), or
// -1 when it is inactive itself.
int ActiveIndexOf(const GameObject& child);
int ActiveChildCount(const GameObject& parent);
// The child's placement, given its parent's placement.
Placement PlaceChild(const Placement& parent, const GameObject& parentObject,
                     const GameObject& child, int activeIndex);
// The element's placement from its root canvas down; empty when it is not under a canvas.
std::optional<Placement> PlacementOf(const GameObject& element);

}  // namespace motovia
