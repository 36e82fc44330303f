/*
 * Flattens the shown canvases into one list of objects, bottom first, that have a picture or text
 * to show. ElementsInDrawOrder takes the layers from UiSystem and has Visit walk each tree depth
 * first, passing down a clip in screen pixels that ClipForChildren narrows at active scroll views.
 * A child that is a layer itself is left out of that walk, because the outer loop reaches it
 * separately. Nothing is kept between calls, so the result reflects the state at the time of
 * asking.
 */
#include "platform/ui/UiDrawOrder.h"

#include "platform/core/Engine.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Image.h"
#include "platform/ui/Label.h"
#include "platform/ui/Rect.h"
#include "platform/ui/RectLayout.h"
#include "platform/ui/ScrollView.h"
#include "platform/ui/Selectable.h"
#include "platform/ui/UiSystem.h"

namespace motovia {

std::vector<const Canvas*> CanvasesInDrawOrder(const Engine& engine) {
  if (!engine.hasService<UiSystem>()) return {};
  const std::vector<Canvas*> layers = engine.service<UiSystem>().LayersBottomFirst();
  return {layers.begin(), layers.end()};
}

bool OnScreen(const ScreenRect& area, int screenWidth, int screenHeight,
              const std::optional<ScreenRect>& clip) {
  // Touching an edge from outside shows nothing.
  if (area.max.x <= 0 || area.min.x >= static_cast<float>(screenWidth) || area.max.y <= 0 ||
      area.min.y >= static_cast<float>(screenHeight))
    return false;
  return !clip || !(area.max.x <= clip->min.x || area.min.x >= clip->max.x ||
                    area.max.y <= clip->min.y || area.min.y >= clip->max.y);
}

std::optional<ScreenRect> ClipForChildren(const GameObject& element,
                                          const std::optional<ScreenRect>& clip) {
  const ScrollView* scroll = element.GetComponent<ScrollView>();
  if (!scroll || !scroll->isActiveAndEnabled()) return clip;
  // The viewport may be another object than the scroll view's own; if it has no Rect there is
  // nothing to clip by, and the outer clip stays in force.
  const Rect* viewRect = scroll->viewportObject().GetComponent<Rect>();
  if (!viewRect) return clip;
  const ScreenRect view = viewRect->screenRect();
  if (!clip) return view;
  // The overlap of the two: a clip of (0,0)-(100,100) and a view of (50,20)-(200,80) leave
  // (50,20)-(100,80).
  return ScreenRect{glm::max(clip->min, view.min), glm::min(clip->max, view.max)};
}

bool ImageShows(const GameObject& element) {
  if (!element.GetComponent<Rect>()) return false;
  // Stays 1 without a Selectable. An image of opacity 0.8 on a button that is not interactable,
  // with the default disabledTint, comes to 0.4 and still shows.
  float tint = 1;
  if (const Selectable* selectable = element.GetComponent<Selectable>())
    tint = selectable->tint().a;
  for (const auto& c : element.components())
    if (const auto* image = dynamic_cast<const Image*>(c.get()); image && image->enabled)
      if (image->fillAmount > 0 && image->color.a * tint > 0) return true;
  return false;
}

bool LabelShows(const GameObject& element) {
  for (const auto& c : element.components())
    if (const auto* label = dynamic_cast<const Label*>(c.get()); label && label->enabled)
      if (!label->world && !label->text.empty()) return true;
  return false;
}

namespace {
// The clip passed in comes from the ancestors; the object's own scroll view narrows it for the
// children alone. Without a Rect the screen test is skipped, and then just a label can get the
// object listed, since ImageShows requires a Rect.
void Visit(const GameObject& object, int width, int height, const std::optional<ScreenRect>& clip,
           std::vector<const GameObject*>& out) {
  if (!object.activeSelf()) return;
  const Rect* rect = object.GetComponent<Rect>();
  if ((!rect || OnScreen(rect->screenRect(), width, height, clip)) &&
      (ImageShows(object) || LabelShows(object)))
    out.push_back(&object);
  const std::optional<ScreenRect> inner = ClipForChildren(object, clip);
  for (const Transform* child : object.transform().children())
    // An inner layer (a popup) is drawn in its own turn.
    if (!Canvas::LayerOn(child->gameObject())) Visit(child->gameObject(), width, height, inner, out);
}
}  // namespace

std::vector<const GameObject*> ElementsInDrawOrder(const Engine& engine) {
  std::vector<const GameObject*> out;
  const EngineOptions& o = engine.options();
  for (const Canvas* layer : CanvasesInDrawOrder(engine)) {
    // An inner layer is an element of its parent, drawn in its own turn; a root canvas is
    // the screen itself, not an element drawn on it.
    if (RootCanvasOf(layer->gameObject()) != layer) {
      // Starting without a clip keeps a popup that sits inside a scroll view from being cut by
      // that view.
      Visit(layer->gameObject(), o.screenWidth, o.screenHeight, std::nullopt, out);
      continue;
    }
    for (const Transform* child : layer->transform().children())
      if (!Canvas::LayerOn(child->gameObject()))
        Visit(child->gameObject(), o.screenWidth, o.screenHeight, std::nullopt, out);
  }
  return out;
}

}  // namespace motovia
