/*
 * Checks for an accelerometer once, when the button starts, and without one clears the Button's
 * interactable flag and tints the labels on it and its descendants.
 */
#include "Scripts/TiltChoice.h"

#include <functional>

#include "platform/core/GameObject.h"
#include "platform/core/Transform.h"
#include "platform/core/TypeRegistry.h"
#include "platform/input/Input.h"
#include "platform/ui/Button.h"
#include "platform/ui/Label.h"

namespace motovia {

void TiltChoice::Describe(TypeBuilder<TiltChoice>&) {}

void TiltChoice::Start() {
  if (Input::hasAccelerometer()) return;
  if (Button* button = gameObject().GetComponent<Button>()) button->interactable = false;
  // Kept in a named std::function because the lambda has to call itself for the children.
  std::function<void(Transform&)> grey = [&](Transform& t) {
    if (Label* label = t.gameObject().GetComponent<Label>()) label->color = {0.6f, 0.6f, 0.6f, 1};
    for (Transform* child : t.children()) grey(*child);
  };
  grey(transform());
}

}  // namespace motovia
