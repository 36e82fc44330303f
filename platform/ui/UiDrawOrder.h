// The order the interface is drawn in, one rule for the renderer and for whoever asks
// without one (the runner's report, layout checks): the shown layers (root canvases, and
// canvases inside another that set overrideSorting, such as popups) from the lowest
// sortOrder up, ties by creation (UiSystem::LayersBottomFirst); within one, each
// active element before its children and the children in order, so a later one lies over
// an earlier one. An element wholly off the screen (the other pages of a swiped strip), or
// wholly outside the viewport of a scroll view it lies in (the rows scrolled away), draws
// nothing of its own, though its children are still visited.
#pragma once

#include <optional>
#include <vector>

#include "platform/ui/UiGeometry.h"

namespace motovia {

class Canvas;
class Engine;
class GameObject;

// The layers to draw, bottom first.
std::vector<const Canvas*> CanvasesInDrawOrder(const Engine& engine);
// Whether an element at this screen rectangle shows anything on a screen of that size,
// inside the clip when there is one (the viewports of the scroll views it lies in).
bool OnScreen(const ScreenRect& area, int screenWidth, int screenHeight,
              const std::optional<ScreenRect>& clip = std::nullopt);
// The clip for an element's children: its own scroll view's viewport, within the clip it
// lies in.
std::optional<ScreenRect> ClipForChildren(const GameObject& element,
                                          const std::optional<ScreenRect>& clip);
// Whether an element has something of its own to draw: an enabled picture that is not
// clear (its colour's opacity, times its button's tint, above 0) and not emptied by its
// fill, on an element with a Rect, or an enabled canvas label with text.
bool ImageShows(const GameObject& element);
bool LabelShows(const GameObject& element);
// The elements under the canvases to draw that draw something of their own, in the order
// they are drawn: active, under an active root canvas, on the screen and inside their
// scroll views' viewports, with a picture or a text that shows.
std::vector<const GameObject*> ElementsInDrawOrder(const Engine& engine);

}  // namespace motovia
