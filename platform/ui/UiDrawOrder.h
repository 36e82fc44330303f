// The order the interface is drawn in, one rule for the renderer and for whoever asks
// without one (the runner's report, layout checks): canvases from the lowest sortOrder up,
// ties by creation, only root canvases that are active and enabled; within one, each
// active element before its children and the children in order, so a later one lies over
// an earlier one. An element wholly off the screen (the other pages of a swiped strip)
// draws nothing of its own, though its children are still visited.
#pragma once

#include <functional>
#include <vector>

#include "platform/ui/UiGeometry.h"

namespace motovia {

class Canvas;
class Engine;
class GameObject;

// The canvases to draw, bottom first.
std::vector<const Canvas*> CanvasesInDrawOrder(const Engine& engine);
// Whether an element at this screen rectangle shows anything on a screen of that size.
bool OnScreen(const ScreenRect& area, int screenWidth, int screenHeight);
// The elements under the canvases to draw that draw something of their own, in the order
// they are drawn: active, under an active root canvas, and on the screen (an element
// without a Rect fills its parent and counts as its parent does).
std::vector<const GameObject*> ElementsInDrawOrder(const Engine& engine);

}  // namespace motovia
