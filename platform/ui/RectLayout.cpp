/*
 * Finds where an element sits by climbing to its outermost canvas, then placing each object on the
 * way back down from its parent's placement. A rectangle comes from the parent's enabled grid or
 * else from the object's own anchors, with defaults that fill the parent when it has no Rect.
 * Offset and scale accumulate along the chain, so a parent has to be placed before its child.
 */
#include "platform/ui/RectLayout.h"

#include <vector>

#include "platform/ui/Canvas.h"
#include "platform/ui/GridLayout.h"
#include "platform/ui/Rect.h"

namespace motovia {

namespace {
// How an object without a Rect sits: filling its parent.
struct RectValues {
  Vector2 anchorMin{0, 0};
  Vector2 anchorMax{1, 1};
  Vector2 pivot{0.5f, 0.5f};
  Vector2 anchoredPosition{0, 0};
  Vector2 sizeDelta{0, 0};
};

RectValues ValuesOf(const GameObject& object) {
  const Rect* rect = object.GetComponent<Rect>();
  if (!rect) return {};
  return {rect->anchorMin, rect->anchorMax, rect->pivot, rect->anchoredPosition, rect->sizeDelta};
}

const GridLayout* EnabledGrid(const GameObject& object) {
  const GridLayout* grid = object.GetComponent<GridLayout>();
  return grid && grid->enabled ? grid : nullptr;
}
}  // namespace

Vector2 Placement::FromCanvas(Vector2 canvas) const {
  const Vector2 v = canvas - offset;
  return {scale.x != 0 ? v.x / scale.x : 0.0f, scale.y != 0 ? v.y / scale.y : 0.0f};
}

Canvas* RootCanvasOf(const GameObject& element) {
  Canvas* outermost = nullptr;
  for (const Transform* t = &element.transform(); t; t = t->parent())
    if (Canvas* canvas = t->gameObject().GetComponent<Canvas>()) outermost = canvas;
  return outermost;
}

Placement RootPlacement(const Canvas& canvas) {
  Placement root;
  root.layout = {{0, 0}, canvas.rootSize()};
  return root;
}

int ActiveIndexOf(const GameObject& child) {
  if (!child.activeSelf()) return -1;
  const Transform* parent = child.transform().parent();
  if (!parent) return 0;
  int index = 0;
  for (const Transform* sibling : parent->children()) {
    if (sibling == &child.transform()) return index;
    if (sibling->gameObject().activeSelf()) ++index;
  }
  return index;
}

int ActiveChildCount(const GameObject& parent) {
  int count = 0;
  for (const Transform* child : parent.transform().children())
    if (child->gameObject().activeSelf()) ++count;
  return count;
}

Placement PlaceChild(const Placement& parent, const GameObject& parentObject,
                     const GameObject& child, int activeIndex) {
  const RectValues values = ValuesOf(child);
  Placement out;
  const GridLayout* grid = EnabledGrid(parentObject);
  // An inactive child has index -1 and no cell, so it is placed by its own anchors even under a
  // grid.
  if (grid && activeIndex >= 0) {
    out.layout = grid->CellRect(parent.layout, activeIndex, ActiveChildCount(parentObject));
  } else {
    const Vector2 parentSize = parent.layout.size();
    // With a parent 200 wide, anchors 0 to 1, pivot 0.5 and sizeDelta -20, the anchors span 0 to
    // 200, the size is 180 and the element covers 10 to 190.
    const Vector2 from = parent.layout.min + values.anchorMin * parentSize;
    const Vector2 to = parent.layout.min + values.anchorMax * parentSize;
    Vector2 size = to - from + values.sizeDelta;
    // The height is replaced before the pivot divides it, so with pivot y at 1 the top edge stays
    // put and added rows extend downwards.
    if (const GridLayout* own = EnabledGrid(child); own && own->fitHeight)
      size.y = own->PreferredHeight(ActiveChildCount(child), size.x);
    const Vector2 pivotPoint = from + (to - from) * values.pivot + values.anchoredPosition;
    out.layout = {pivotPoint - size * values.pivot,
                  pivotPoint + size * (Vector2(1) - values.pivot)};
  }
  // Scaling about the pivot: the pivot stays where it is and everything else moves
  // towards it, children included.
  const Vector2 pivotPoint = out.layout.min + out.layout.size() * values.pivot;
  const Vector3 localScale = child.transform().localScale();
  const Vector2 scale(localScale.x, localScale.y);
  out.scale = parent.scale * scale;
  // Chosen so that the pivot maps to the same canvas point as under the parent's map. With parent
  // scale 1 and offset 0, a pivot at 100 and scale 0.5, the offset is 50: 100 maps to 100, and 200
  // to 150.
  out.offset = parent.offset + parent.scale * pivotPoint * (Vector2(1) - scale);
  return out;
}

std::optional<Placement> PlacementOf(const GameObject& element) {
  // From the element up to its root canvas's object. Asked many times a frame: a tree of
  // usual depth is listed on the stack, a deeper one in a list of its own.
  constexpr size_t kOnStack = 32;
  const GameObject* onStack[kOnStack];
  std::vector<const GameObject*> deeper;
  size_t length = 0;
  size_t canvasLength = 0;
  for (const Transform* t = &element.transform(); t; t = t->parent()) {
    // Happens once, at the 33rd object: the first 32 are copied before it is appended, so every
    // index stays the same.
    if (length == kOnStack) deeper.assign(onStack, onStack + kOnStack);
    if (length < kOnStack)
      onStack[length] = &t->gameObject();
    else
      deeper.push_back(&t->gameObject());
    ++length;
    // Overwritten at each canvas met, so it ends at the outermost one; objects above that play no
    // part.
    if (t->gameObject().GetComponent<Canvas>()) canvasLength = length;
  }
  if (canvasLength == 0) return std::nullopt;
  const GameObject* const* chain = length <= kOnStack ? onStack : deeper.data();
  Placement placement = RootPlacement(*chain[canvasLength - 1]->GetComponent<Canvas>());
  // Runs from just below the root canvas down to the element at index 0, and not at all when the
  // element is that canvas.
  for (size_t i = canvasLength - 1; i-- > 0;)
    placement = PlaceChild(placement, *chain[i + 1], *chain[i], ActiveIndexOf(*chain[i]));
  return placement;
}

}  // namespace motovia
