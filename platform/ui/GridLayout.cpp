/*
 * Turns a grid's settings into cell rectangles and a total height, and converts its padding to and
 * from JSON. Cell placement and height take their column count from the same method, so they agree
 * on the rows when given the same width and item count. Nothing is stored between calls: results
 * follow from the arguments and the component's fields.
 */
#include "platform/ui/GridLayout.h"

#include <algorithm>
#include <cmath>

#include "platform/core/TypeRegistry.h"

namespace motovia {

namespace {
// Columns a grid may be told to keep; far more than a screen can show.
constexpr int kMaxColumns = 100;
}  // namespace

bool FieldCodec<Padding>::Read(Padding& v, const Json& j, LoadContext&) {
  if (j.is_number()) {
    float all = 0;
    if (!ReadNumber(all, j)) return false;
    v = {all, all, all, all};
    return true;
  }
  if (j.is_array()) {
    if (j.size() != 4) return false;
    // Sides are gathered in a local first, so a bad entry fails the read without leaving v half
    // changed.
    Padding read;
    float* sides[] = {&read.left, &read.right, &read.top, &read.bottom};
    for (size_t i = 0; i < 4; ++i)
      if (!ReadNumber(*sides[i], j[i])) return false;
    v = read;
    return true;
  }
  if (!j.is_object()) return false;
  // Sides the object leaves out become 0 rather than keeping what v held.
  Padding read;
  for (auto [name, side] : {std::pair{"left", &read.left}, std::pair{"right", &read.right},
                            std::pair{"top", &read.top}, std::pair{"bottom", &read.bottom}}) {
    if (!j.contains(name)) continue;
    if (!ReadNumber(*side, j.at(name))) return false;
  }
  v = read;
  return true;
}

Json FieldCodec<Padding>::Write(const Padding& v) {
  return Json::array({v.left, v.right, v.top, v.bottom});
}

void GridLayout::Describe(TypeBuilder<GridLayout>& b) {
  b.Field("cellSize", &GridLayout::cellSize)
      .Field("spacing", &GridLayout::spacing)
      .Count("constraintCount", &GridLayout::constraintCount, kMaxColumns)
      .Field("padding", &GridLayout::padding)
      .Field("fitHeight", &GridLayout::fitHeight)
      .Field("centre", &GridLayout::centre)
      .Field("enabled", &GridLayout::enabled);
}

int GridLayout::ColumnCount(float width) const {
  if (constraintCount > 0) return constraintCount;
  const float inner = width - padding.left - padding.right;
  // Width 320 without padding, cells of 100 and spacing 10 give floor(330 / 110) = 3 columns.
  const float step = cellSize.x + spacing.x;
  // n cells take n * step - spacing.
  const int fit = step > 0 ? static_cast<int>(std::floor((inner + spacing.x) / step)) : 1;
  return std::max(fit, 1);
}

RectArea GridLayout::CellRect(const RectArea& area, int index, int itemCount) const {
  const int columns = ColumnCount(area.size().x);
  const int column = index % columns;
  const int row = index / columns;
  Vector2 shift{0, 0};
  if (centre && itemCount > 0) {
    // A lone short row is centred by its own cells: 2 items in 4 columns make a block 2 cells
    // wide. With more rows the block has full width, and a short last row starts at its left.
    const int used = std::min(columns, itemCount);
    const int rows = (itemCount + columns - 1) / columns;
    const Vector2 block(
        static_cast<float>(used) * cellSize.x + static_cast<float>(used - 1) * spacing.x,
        static_cast<float>(rows) * cellSize.y + static_cast<float>(rows - 1) * spacing.y);
    const Vector2 inner =
        area.size() - Vector2(padding.left + padding.right, padding.top + padding.bottom);
    shift = glm::max(Vector2(0), (inner - block) / 2.0f);
  }
  const float left =
      area.min.x + padding.left + shift.x + static_cast<float>(column) * (cellSize.x + spacing.x);
  // y points up, so later rows lie further below the top edge.
  const float top =
      area.max.y - padding.top - shift.y - static_cast<float>(row) * (cellSize.y + spacing.y);
  return {{left, top - cellSize.y}, {left + cellSize.x, top}};
}

float GridLayout::PreferredHeight(int itemCount, float width) const {
  const int columns = ColumnCount(width);
  // Rounds up: 7 items in 3 columns give (7 + 2) / 3 = 3 rows. No items leave the padding alone as
  // the height.
  const int rows = (std::max(itemCount, 0) + columns - 1) / columns;
  const float cells =
      rows > 0 ? static_cast<float>(rows) * cellSize.y + static_cast<float>(rows - 1) * spacing.y
               : 0.0f;
  return padding.top + cells + padding.bottom;
}

}  // namespace motovia
