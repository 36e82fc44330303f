/*
 * Works out how a canvas's units map to screen pixels and whether the canvas counts as a layer of
 * its own. The scale is computed afresh from the engine's current screen size on every call, and
 * the root size is the screen divided by it, so neither can go stale after a resize. Awake and
 * OnDestroy enter the canvas in the UiSystem service and take it out again.
 */
#include "platform/ui/Canvas.h"

#include <algorithm>
#include <cmath>

#include "platform/core/Engine.h"
#include "platform/core/TypeRegistry.h"
#include "platform/ui/RectLayout.h"
#include "platform/ui/UiSystem.h"

namespace motovia {

void Canvas::Describe(TypeBuilder<Canvas>& b) {
  b.Field("referenceResolution", &Canvas::referenceResolution)
      .Field("screenMatchMode", &Canvas::screenMatchMode)
      .Field("match", &Canvas::match)
      .Field("sortOrder", &Canvas::sortOrder)
      .Field("overrideSorting", &Canvas::overrideSorting)
      .Field("modal", &Canvas::modal)
      .Field("dim", &Canvas::dim)
      .Field("enabled", &Canvas::enabled);
}

float Canvas::ScaleFactorFor(Vector2 reference, float matchHeight, int screenWidth,
                             int screenHeight) {
  // A screen or reference of no size would give an infinite or undefined factor.
  const float width = static_cast<float>(std::max(screenWidth, 1));
  const float height = static_cast<float>(std::max(screenHeight, 1));
  // Blending the logarithms makes doubling and halving cancel out. With an 800x600 reference on a
  // 1600x300 screen the logs are 1 and -1, so a match of 0.5 gives a scale of 1, where a plain
  // average of 2 and 0.5 would give 1.25.
  const float logWidth = std::log2(width / std::max(reference.x, 1.0f));
  const float logHeight = std::log2(height / std::max(reference.y, 1.0f));
  const float t = std::clamp(matchHeight, 0.0f, 1.0f);
  return std::exp2(logWidth + (logHeight - logWidth) * t);
}

float Canvas::ExpandScaleFor(Vector2 reference, int screenWidth, int screenHeight) {
  const float width = static_cast<float>(std::max(screenWidth, 1));
  const float height = static_cast<float>(std::max(screenHeight, 1));
  // The smaller ratio keeps the whole reference area on screen: 800x600 on 1600x900 gives min(2,
  // 1.5) = 1.5.
  return std::min(width / std::max(reference.x, 1.0f), height / std::max(reference.y, 1.0f));
}

float Canvas::scaleFactor() const {
  const EngineOptions& o = gameObject().engine().options();
  if (screenMatchMode == ScreenMatchMode::Expand)
    return ExpandScaleFor(referenceResolution, o.screenWidth, o.screenHeight);
  return ScaleFactorFor(referenceResolution, match, o.screenWidth, o.screenHeight);
}

Vector2 Canvas::rootSize() const {
  const EngineOptions& o = gameObject().engine().options();
  return Vector2(static_cast<float>(std::max(o.screenWidth, 1)),
                 static_cast<float>(std::max(o.screenHeight, 1))) /
         scaleFactor();
}

bool Canvas::isLayer() const { return overrideSorting || RootCanvasOf(gameObject()) == this; }

// Gives null both for an object without a canvas and for one whose canvas is not a layer.
const Canvas* Canvas::LayerOn(const GameObject& object) {
  const Canvas* canvas = object.GetComponent<Canvas>();
  return canvas && canvas->isLayer() ? canvas : nullptr;
}

void Canvas::Awake() { gameObject().engine().service<UiSystem>().AddCanvas(*this); }
void Canvas::OnDestroy() { gameObject().engine().service<UiSystem>().RemoveCanvas(*this); }

}  // namespace motovia
