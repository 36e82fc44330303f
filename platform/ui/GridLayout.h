// Places the active children of its element in cells of one size, row by row from the
// upper left, inside the element's padding. The children's own anchors and sizes are
// ignored; their scale still applies. The placement is part of the layout pass, so it
// follows every change of children, activity or size at once.
#pragma once

#include "platform/core/FieldCodec.h"
#include "platform/core/GameObject.h"
#include "platform/ui/UiGeometry.h"

namespace motovia {

template <class T>
class TypeBuilder;

struct Padding {
  float left = 0, right = 0, top = 0, bottom = 0;
  bool operator==(const Padding&) const = default;
};

// A number for every side, [left, right, top, bottom], or an object of the sides given.
template <>
struct FieldCodec<Padding> {
  static bool Read(Padding& v, const Json& j, LoadContext& ctx);
  static Json Write(const Padding& v);
};

class GridLayout : public Component {
 public:
  static void Describe(TypeBuilder<GridLayout>& b);

  Vector2 cellSize{100, 100};
  Vector2 spacing{0, 0};
  // Columns per row; 0 or less fits as many as the width allows (at least one).
  int constraintCount = 0;
  Padding padding;
  // Grows or shrinks the element's own height to its rows, as a scroll view's content
  // needs; the element's pivot says which edge stays put.
  bool fitHeight = false;
  // Sets the block of cells in the middle of the padded area instead of its upper left
  // corner, so it stays centred at whatever width the element takes (a page of a strip on
  // a wider window); a block wider or taller than the area keeps to its upper left.
  bool centre = false;

  int ColumnCount(float width) const;
  // The cell of the index-th of itemCount active children inside the element's rectangle.
  RectArea CellRect(const RectArea& area, int index, int itemCount) const;
  // The height that holds itemCount cells at this width, padding included.
  float PreferredHeight(int itemCount, float width) const;
};

}  // namespace motovia
