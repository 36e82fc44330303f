#include "Scripts/TouchButtons.h"

#include <functional>

#include "platform/core/GameObject.h"
#include "platform/core/Transform.h"
#include "platform/core/TypeRegistry.h"
#include "platform/input/Input.h"
#include "platform/ui/Image.h"
#include "platform/ui/Label.h"

namespace motovia {

void TouchButtons::Describe(TypeBuilder<TouchButtons>& b) {
  b.Field("groups", &TouchButtons::groups).Field("hidden", &TouchButtons::hidden);
}

void TouchButtons::Start() {
  // A desktop without a touch screen rides with the keys from the first frame.
  if (!hidden && !Input::hasTouchScreen()) Show(false);
}

void TouchButtons::Update() {
  if (hidden) return;
  for (size_t k = 1; k < static_cast<size_t>(Key::Count); ++k)
    if (Input::GetKeyDown(static_cast<Key>(k))) {
      Show(false);
      return;
    }
}

void TouchButtons::OnPointerDown(const PointerEventData&) {
  if (hidden) Show(true);
}

void TouchButtons::Show(bool show) {
  hidden = !show;
  if (show) {
    for (Ref<Component>& c : switchedOff_)
      if (Component* component = c.Get()) component->enabled = true;
    switchedOff_.clear();
    return;
  }
  // Their pictures, texts and touch handlers off: unseen, and not hit by a touch, which
  // falls through to this backdrop instead.
  std::function<void(Transform&)> hide = [&](Transform& t) {
    for (const auto& c : t.gameObject().components()) {
      const bool drawn = dynamic_cast<Image*>(c.get()) || dynamic_cast<Label*>(c.get());
      // A button that can be dragged (the layout editor's) takes touches by that alone.
      const bool touched = dynamic_cast<PointerDownHandler*>(c.get()) != nullptr ||
                           dynamic_cast<DragHandler*>(c.get()) != nullptr;
      if ((drawn || touched) && c->enabled) {
        c->enabled = false;
        switchedOff_.emplace_back(c.get());
      }
    }
    for (Transform* child : t.children()) hide(*child);
  };
  Transform* parent = transform().parent();
  if (!parent) return;
  for (const std::string& name : groups)
    if (Transform* group = parent->Find(name)) hide(*group);
}

}  // namespace motovia
