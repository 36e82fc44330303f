#include "platform/ui/ScrollView.h"

#include <algorithm>

#include "platform/core/TypeRegistry.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/RectLayout.h"

namespace motovia {

namespace {
// The content's and viewport's rectangles in screen pixels, and the screen pixels per unit
// of the content's anchoredPosition; empty when either is not under a canvas.
struct ScrollGeometry {
  RectArea content;
  RectArea viewport;
  Vector2 pixelsPerUnit;
};

std::optional<ScrollGeometry> Measure(const Rect& content, const GameObject& viewport) {
  const Canvas* canvas = RootCanvasOf(content.gameObject());
  const Transform* parent = content.transform().parent();
  if (!canvas || !parent) return std::nullopt;
  const std::optional<Placement> contentPlace = PlacementOf(content.gameObject());
  const std::optional<Placement> parentPlace = PlacementOf(parent->gameObject());
  const std::optional<Placement> viewportPlace = PlacementOf(viewport);
  if (!contentPlace || !parentPlace || !viewportPlace) return std::nullopt;
  const float factor = canvas->scaleFactor();
  return ScrollGeometry{contentPlace->InCanvas().Scaled(factor),
                        viewportPlace->InCanvas().Scaled(factor), parentPlace->scale * factor};
}

// The part of a move along one axis that keeps the content over the viewport.
float AllowedMove(float wanted, float contentMin, float contentMax, float viewMin, float viewMax,
                  bool pinToMax) {
  if (contentMax - contentMin <= viewMax - viewMin)
    return pinToMax ? viewMax - contentMax : viewMin - contentMin;
  return std::clamp(wanted, viewMax - contentMax, viewMin - contentMin);
}
}  // namespace

void ScrollView::Describe(TypeBuilder<ScrollView>& b) {
  b.Field("content", &ScrollView::content)
      .Field("viewport", &ScrollView::viewport)
      .Field("horizontal", &ScrollView::horizontal)
      .Field("vertical", &ScrollView::vertical)
      .Field("enabled", &ScrollView::enabled);
}

GameObject& ScrollView::viewportObject() const {
  GameObject* v = viewport.Get();
  return v ? *v : gameObject();
}

Vector2 ScrollView::normalizedPosition() const {
  const Rect* c = content.Get();
  const std::optional<ScrollGeometry> g = c ? Measure(*c, viewportObject()) : std::nullopt;
  if (!g) return {0, 1};
  const Vector2 hidden = g->content.size() - g->viewport.size();
  return {hidden.x > 0 ? (g->viewport.min.x - g->content.min.x) / hidden.x : 0.0f,
          hidden.y > 0 ? (g->viewport.min.y - g->content.min.y) / hidden.y : 1.0f};
}

void ScrollView::SetNormalizedPosition(Vector2 position) {
  const Rect* c = content.Get();
  const std::optional<ScrollGeometry> g = c ? Measure(*c, viewportObject()) : std::nullopt;
  if (!g) return;
  const Vector2 hidden = glm::max(g->content.size() - g->viewport.size(), Vector2(0));
  const Vector2 wantedMin = g->viewport.min - glm::clamp(position, Vector2(0), Vector2(1)) * hidden;
  ScrollBy(wantedMin - g->content.min);
}

void ScrollView::ScrollBy(Vector2 pixels) {
  Rect* c = content.Get();
  const std::optional<ScrollGeometry> g = c ? Measure(*c, viewportObject()) : std::nullopt;
  if (!g || g->pixelsPerUnit.x == 0 || g->pixelsPerUnit.y == 0) return;
  Vector2 move(0, 0);
  if (horizontal)
    move.x = AllowedMove(pixels.x, g->content.min.x, g->content.max.x, g->viewport.min.x,
                         g->viewport.max.x, false);
  if (vertical)
    move.y = AllowedMove(pixels.y, g->content.min.y, g->content.max.y, g->viewport.min.y,
                         g->viewport.max.y, true);
  c->anchoredPosition += move / g->pixelsPerUnit;
}

void ScrollView::OnBeginDrag(const PointerEventData& event) {
  if (const Rect* c = content.Get()) dragStartContent_ = c->anchoredPosition;
  // From where the pointer went down, so the content keeps under the finger even though
  // the drag only begins once it has moved some way.
  dragStartPointer_ = event.pressPosition;
}

void ScrollView::OnDrag(const PointerEventData& event) {
  Rect* c = content.Get();
  if (!c) return;
  // From where the drag began, so the content follows the pointer until it meets a bound.
  c->anchoredPosition = dragStartContent_;
  ScrollBy(event.position - dragStartPointer_);
}

}  // namespace motovia
