/*
 * Answers where an element is and moves it to a wanted place, storing only the Rect's own fields.
 * The getters ask PlacementOf for the present layout, while the setters run the layout backwards
 * to find the sizeDelta and anchoredPosition that produce the wanted area. Screen pixels are
 * canvas units times the root canvas's scaleFactor, so SetScreenRect divides by it and leaves the
 * rest to SetCanvasRect.
 */
#include "platform/ui/Rect.h"

#include "platform/core/TypeRegistry.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/GridLayout.h"
#include "platform/ui/RectLayout.h"

namespace motovia {

void Rect::Describe(TypeBuilder<Rect>& b) {
  b.Field("anchorMin", &Rect::anchorMin)
      .Field("anchorMax", &Rect::anchorMax)
      .Field("pivot", &Rect::pivot)
      .Field("anchoredPosition", &Rect::anchoredPosition)
      .Field("sizeDelta", &Rect::sizeDelta);
}

Vector2 Rect::size() const {
  const std::optional<Placement> placement = PlacementOf(gameObject());
  return placement ? placement->layout.size() : Vector2(0);
}

RectArea Rect::canvasRect() const {
  const std::optional<Placement> placement = PlacementOf(gameObject());
  return placement ? placement->InCanvas() : RectArea{};
}

ScreenRect Rect::screenRect() const {
  const Canvas* canvas = RootCanvasOf(gameObject());
  return canvas ? canvasRect().Scaled(canvas->scaleFactor()) : ScreenRect{};
}

namespace {
// The parent's placement, for elements whose own Rect decides where they are.
std::optional<Placement> ParentPlacement(const GameObject& element) {
  const Transform* parent = element.transform().parent();
  // The root canvas's own object fills the screen whatever its anchors say, so it has no parent
  // placement to work from.
  if (!parent || !RootCanvasOf(element) || element.GetComponent<Canvas>() == RootCanvasOf(element))
    return std::nullopt;
  const GridLayout* grid = parent->gameObject().GetComponent<GridLayout>();
  // An inactive child has no grid cell and is laid out by its own Rect, so the parent's placement
  // still applies to it.
  if (grid && grid->enabled && element.activeSelf()) return std::nullopt;
  return PlacementOf(parent->gameObject());
}
}  // namespace

void Rect::SetSize(Vector2 newSize) {
  const std::optional<Placement> parent = ParentPlacement(gameObject());
  // The anchors already supply this much of the size: stretched from 0 to 1 across a parent 300
  // wide, a wanted width of 200 needs a sizeDelta of -100.
  const Vector2 span = parent ? (anchorMax - anchorMin) * parent->layout.size() : Vector2(0);
  sizeDelta = newSize - span;
}

void Rect::SetCanvasRect(RectArea area) {
  const std::optional<Placement> parent = ParentPlacement(gameObject());
  if (!parent) return;
  const Vector3 localScale = transform().localScale();
  if (localScale.x == 0 || localScale.y == 0 || parent->scale.x == 0 || parent->scale.y == 0)
    return;
  // The wanted rectangle in the parent's units, then undo this element's own scale about
  // its pivot, which sits at the same fraction of the scaled rectangle (mirrored on an
  // axis of negative scale).
  const RectArea inParent =
      RectArea::FromCorners(parent->FromCanvas(area.min), parent->FromCanvas(area.max));
  const Vector2 scale(localScale.x, localScale.y);
  // A negative scale mirrors but does not make the size negative: 50 units at scale -0.5 come from
  // an unscaled 100.
  const Vector2 unscaledSize = inParent.size() / glm::abs(scale);
  const Vector2 pivotFraction(scale.x < 0 ? 1 - pivot.x : pivot.x,
                              scale.y < 0 ? 1 - pivot.y : pivot.y);
  const Vector2 pivotPoint = inParent.min + inParent.size() * pivotFraction;
  const Vector2 parentSize = parent->layout.size();
  const Vector2 from = parent->layout.min + anchorMin * parentSize;
  const Vector2 to = parent->layout.min + anchorMax * parentSize;
  // The inverse of the anchor arithmetic in PlaceChild. In a parent from 0 to 400 with both
  // anchors and the pivot at 0.5, covering 100 to 200 at scale 1 puts the pivot at 150 and the
  // anchors at 200, so sizeDelta is 100 and anchoredPosition -50.
  sizeDelta = unscaledSize - (to - from);
  anchoredPosition = pivotPoint - (from + (to - from) * pivot);
}

void Rect::SetScreenRect(ScreenRect area) {
  const Canvas* canvas = RootCanvasOf(gameObject());
  if (!canvas) return;
  const float factor = canvas->scaleFactor();
  SetCanvasRect(area.Scaled(1.0f / factor));
}

}  // namespace motovia
