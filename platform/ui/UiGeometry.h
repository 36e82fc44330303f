// Axis-aligned rectangles of the user interface, origin bottom left, y up. The same shape
// serves canvas units (layout) and screen pixels (pointers); each user says which.
#pragma once

#include <algorithm>

#include "platform/core/Math.h"

namespace motovia {

struct RectArea {
  Vector2 min{0, 0};
  Vector2 max{0, 0};

  // The rectangle spanned by two opposite corners in any order.
  static RectArea FromCorners(Vector2 a, Vector2 b) { return {glm::min(a, b), glm::max(a, b)}; }
  Vector2 center() const { return (min + max) * 0.5f; }
  Vector2 size() const { return max - min; }
  bool Contains(Vector2 p) const {
    return p.x >= min.x && p.x <= max.x && p.y >= min.y && p.y <= max.y;
  }
  RectArea Scaled(float factor) const { return {min * factor, max * factor}; }
  bool operator==(const RectArea&) const = default;
};

// A rectangle in screen pixels.
using ScreenRect = RectArea;

}  // namespace motovia
