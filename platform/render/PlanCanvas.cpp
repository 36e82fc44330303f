// The user interface's canvases as flat batches in screen pixels, origin bottom left: its
// layers in the order the pointers see them, so what is drawn on top is what a tap
// reaches.
#include <algorithm>
#include <cmath>

#include "platform/core/Engine.h"
#include "platform/render/FramePlan.h"
#include "platform/render/TextFit.h"
#include "platform/render/TextLayout.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Image.h"
#include "platform/ui/Label.h"
#include "platform/ui/Rect.h"
#include "platform/ui/RectLayout.h"
#include "platform/ui/Selectable.h"
#include "platform/ui/UiDrawOrder.h"
#include "platform/ui/UiSystem.h"

namespace motovia {

namespace {

glm::vec4 Vec(Color c) { return {c.r, c.g, c.b, c.a}; }
Color Times(Color a, Color b) { return {a.r * b.r, a.g * b.g, a.b * b.b, a.a * b.a}; }

// A screen coordinate as a whole pixel, kept in a range GL takes (a collapsed layout can
// give huge or undefined numbers).
int Pixel(float v) {
  if (!std::isfinite(v)) return 0;
  return static_cast<int>(std::clamp(v, -65536.0f, 65536.0f));
}

Scissor ScissorOf(const std::optional<ScreenRect>& area) {
  if (!area) return {};
  const int x0 = Pixel(std::floor(area->min.x)), y0 = Pixel(std::floor(area->min.y));
  return {true, x0, y0, std::max(0, Pixel(std::ceil(area->max.x)) - x0),
          std::max(0, Pixel(std::ceil(area->max.y)) - y0)};
}

}  // namespace

void FramePlanner::PlanCanvas(FramePlan& plan) {
  if (!engine_->hasService<UiSystem>()) return;
  const UiSystem& ui = engine_->service<UiSystem>();
  const Canvas* topModal = ui.TopModal();
  ui.LayersBottomFirst(layers_);
  for (const Canvas* layer : layers_) {
    const Canvas* root = RootCanvasOf(layer->gameObject());
    if (!root) continue;
    if (layer == topModal && layer->dim > 0) {
      // One darkening of the whole window under the popup on top, however many are open.
      FlatBatchOf(plan, assets_.Texture(""), false);
      const auto w = static_cast<float>(width_), h = static_cast<float>(height_);
      FlatQuad(plan, {0, 0, 0}, {w, 0, 0}, {w, h, 0}, {0, h, 0}, {0, 0}, {1, 1},
               Vec(Color{0, 0, 0, std::min(layer->dim, 1.0f)}), layer->gameObject().id());
    }
    const float scale = root->scaleFactor();
    if (root != layer) {
      if (const std::optional<Placement> place = PlacementOf(layer->gameObject()))
        PlanElement(plan, layer->gameObject(), *place, scale, std::nullopt);
      continue;
    }
    // Each element's placement follows from its parent's on the way down, rather than
    // from the canvas for every element.
    const Placement canvasPlace = RootPlacement(*root);
    int index = 0;  // among the active children, for a grid's cells
    for (const Transform* child : layer->transform().children()) {
      const GameObject& object = child->gameObject();
      if (!object.activeSelf()) continue;
      const int cell = index++;
      if (!Canvas::LayerOn(object))
        PlanElement(plan, object, PlaceChild(canvasPlace, layer->gameObject(), object, cell), scale,
                    std::nullopt);
    }
  }
  PlanFocusRing(plan);
}

// An element and its children, under the clip of the scroll views round it (none: the
// whole screen). place is the element's own, as PlacementOf gives it.
void FramePlanner::PlanElement(FramePlan& plan, const GameObject& object, const Placement& place,
                               float canvasScale, const std::optional<ScreenRect>& clipArea) {
  if (!object.activeSelf()) return;
  const Rect* rect = nullptr;
  const Selectable* selectable = nullptr;
  for (const auto& c : object.components()) {
    if (!rect) rect = dynamic_cast<const Rect*>(c.get());
    if (!selectable) selectable = dynamic_cast<const Selectable*>(c.get());
  }
  const ScreenRect area = rect ? place.InCanvas().Scaled(canvasScale) : ScreenRect{};
  // An element wholly off the screen (the other pages of a swiped strip) or outside its
  // scroll view's viewport draws nothing of its own; its children may still reach the
  // screen, so they are still visited.
  const bool offScreen = rect && !OnScreen(area, width_, height_, clipArea);
  Color tint{1, 1, 1, 1};
  if (selectable) tint = selectable->tint();
  for (const auto& c : object.components()) {
    if (!c->enabled || offScreen) continue;
    if (auto* image = dynamic_cast<const Image*>(c.get())) {
      if (!rect) continue;
      const float fill = std::clamp(image->fillAmount, 0.0f, 1.0f);
      const Color color = Times(image->color, tint);
      // A clear picture (a backdrop that only catches touches) has nothing to show, and
      // blending it over the whole screen costs a software renderer a millisecond.
      if (fill <= 0 || color.a <= 0) continue;
      FlatBatchOf(plan, assets_.Texture(image->picture), false);
      const float x1 = area.min.x + (area.max.x - area.min.x) * fill;
      FlatQuad(plan, {area.min.x, area.min.y, 0}, {x1, area.min.y, 0}, {x1, area.max.y, 0},
               {area.min.x, area.max.y, 0}, {0, 0}, {fill, 1}, Vec(color), object.id());
    } else if (auto* label = dynamic_cast<const Label*>(c.get())) {
      if (label->world || label->text.empty()) continue;
      PlanLabel(plan, object, *label, rect ? &place : nullptr, area, canvasScale, tint);
    }
  }
  if (object.transform().children().empty()) return;
  const std::optional<ScreenRect> inner = ClipForChildren(object, clipArea);
  const Scissor outer = scissor_;
  if (inner != clipArea) scissor_ = ScissorOf(inner);
  int index = 0;  // among the active children, for a grid's cells
  for (const Transform* child : object.transform().children()) {
    const GameObject& childObject = child->gameObject();
    if (!childObject.activeSelf()) continue;
    const int cell = index++;
    // An inner layer is drawn in its own turn.
    if (!Canvas::LayerOn(childObject))
      PlanElement(plan, childObject, PlaceChild(place, object, childObject, cell), canvasScale,
                  inner);
  }
  scissor_ = outer;
}

void FramePlanner::PlanLabel(FramePlan& plan, const GameObject& object, const Label& label,
                             const Placement* rectPlace, ScreenRect area, float canvasScale,
                             Color tint) {
  const FontAtlas* font = assets_.Font();
  if (!font) return;
  // Text scales with the element, so a label that grows or shrinks takes its text with it.
  float unitsToPixels = canvasScale;
  if (rectPlace) {
    const Vector2 size = rectPlace->layout.size();
    if (size.x > 0)
      unitsToPixels = (area.max.x - area.min.x) / size.x;
    else if (size.y > 0)
      unitsToPixels = (area.max.y - area.min.y) / size.y;
  }
  if (unitsToPixels <= 0) return;
  // The player's text size, as far as the label's rectangle holds it.
  const float textScale = engine_->service<UiSystem>().textScale;
  const std::vector<GlyphQuad>& glyphs =
      labelText_.Glyphs(*font, label, {unitsToPixels, area, true, textScale});
  FlatBatchOf(plan, RenderAssets::kFontTexture, true);
  EmitGlyphs(plan, glyphs, label, label.outlineWidth * unitsToPixels, tint, nullptr, object.id());
}

// The keys' focus ring goes over everything, so no neighbour hides where the focus is.
void FramePlanner::PlanFocusRing(FramePlan& plan) {
  const UiSystem& ui = engine_->service<UiSystem>();
  const Selectable* focus = ui.keyFocus();
  const std::optional<ScreenRect> r =
      focus && ui.keyFocusShown() ? ui.ScreenRectOf(focus->gameObject()) : std::nullopt;
  if (!r) return;
  // Light inside dark, so it reads on a yellow button as on a dark backdrop.
  const float line = std::max(3.0f, static_cast<float>(height_) / 180.0f);
  FlatBatchOf(plan, assets_.Texture(""), false);
  const ObjectId owner = focus->gameObject().id();
  auto ring = [&](float out, float thick, glm::vec4 colour) {
    const Vector2 a = r->min - Vector2(out), b = r->max + Vector2(out);
    auto bar = [&](Vector2 p0, Vector2 p1) {
      FlatQuad(plan, {p0.x, p0.y, 0}, {p1.x, p0.y, 0}, {p1.x, p1.y, 0}, {p0.x, p1.y, 0}, {0, 0},
               {1, 1}, colour, owner);
    };
    bar({a.x, a.y}, {b.x, a.y + thick});
    bar({a.x, b.y - thick}, {b.x, b.y});
    bar({a.x, a.y + thick}, {a.x + thick, b.y - thick});
    bar({b.x - thick, a.y + thick}, {b.x, b.y - thick});
  };
  ring(2 * line, line, glm::vec4(0.05f, 0.05f, 0.1f, 0.9f));
  ring(line, line, glm::vec4(1.0f, 1.0f, 1.0f, 1.0f));
}

}  // namespace motovia
