#include "platform/ui/UiDrawOrder.h"

#include "platform/core/Engine.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Rect.h"
#include "platform/ui/UiSystem.h"

namespace motovia {

std::vector<const Canvas*> CanvasesInDrawOrder(const Engine& engine) {
  std::vector<const Canvas*> bottomFirst;
  const std::vector<Canvas*> topFirst = engine.service<UiSystem>().CanvasesTopFirst();
  for (auto it = topFirst.rbegin(); it != topFirst.rend(); ++it)
    if ((*it)->isActiveAndEnabled()) bottomFirst.push_back(*it);
  return bottomFirst;
}

bool OnScreen(const ScreenRect& area, int screenWidth, int screenHeight) {
  return !(area.max.x < 0 || area.min.x > static_cast<float>(screenWidth) || area.max.y < 0 ||
           area.min.y > static_cast<float>(screenHeight));
}

namespace {
void Visit(const GameObject& object, int width, int height, std::vector<const GameObject*>& out) {
  if (!object.activeSelf()) return;
  const Rect* rect = object.GetComponent<Rect>();
  if (!rect || OnScreen(rect->screenRect(), width, height)) out.push_back(&object);
  for (const Transform* child : object.transform().children())
    Visit(child->gameObject(), width, height, out);
}
}  // namespace

std::vector<const GameObject*> ElementsInDrawOrder(const Engine& engine) {
  std::vector<const GameObject*> out;
  const EngineOptions& o = engine.options();
  for (const Canvas* canvas : CanvasesInDrawOrder(engine))
    for (const Transform* child : canvas->transform().children())
      Visit(child->gameObject(), o.screenWidth, o.screenHeight, out);
  return out;
}

}  // namespace motovia
