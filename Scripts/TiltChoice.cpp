/*
 * Keeps the tilt choice in step with whether the input layer reports a tilt source. Start applies
 * the state once, then Update polls each frame and calls Offer only on a change. Offer switches
 * the Selectable, greys or restores the labels below this object, and shows or hides the reason
 * line.
 */
#include "Scripts/TiltChoice.h"

#include <functional>

#include "Scripts/Translate.h"
#include "platform/core/Engine.h"
#include "platform/core/GameObject.h"
#include "platform/core/Transform.h"
#include "platform/core/TypeRegistry.h"
#include "platform/input/Input.h"
#include "platform/ui/Label.h"
#include "platform/ui/Rect.h"
#include "platform/ui/Selectable.h"

namespace motovia {

namespace {
constexpr Color kGrey{0.6f, 0.6f, 0.6f, 1};
constexpr int kReasonFontSize = 16;
constexpr float kReasonHeight = 22;
}  // namespace

void TiltChoice::Describe(TypeBuilder<TiltChoice>&) {}

void TiltChoice::Start() { Offer(Input::hasTiltSource()); }

void TiltChoice::Update() {
  if (offered_ != Input::hasTiltSource()) Offer(Input::hasTiltSource());
}

void TiltChoice::Offer(bool offered) {
  offered_ = offered;
  if (Selectable* choice = gameObject().GetComponent<Selectable>()) choice->interactable = offered;
  // Colours are saved only while the list is empty, so a repeated greying cannot record grey as a
  // label's own colour.
  if (!offered && colours_.empty()) {
    std::function<void(Transform&)> grey = [&](Transform& t) {
      if (Label* label = t.gameObject().GetComponent<Label>()) {
        colours_.emplace_back(label, label->color);
        label->color = kGrey;
      }
      for (Transform* child : t.children()) grey(*child);
    };
    grey(transform());
  } else if (offered) {
    for (auto& [label, colour] : colours_)
      if (Label* l = label.Get()) l->color = colour;
    colours_.clear();
  }
  if (!offered && !reason_) {
    // A line just under the choice, as wide as it.
    GameObject& object = Engine::Current().CreateObject("txtTiltReason", &transform());
    Rect* rect = object.AddComponent<Rect>();
    rect->anchorMin = {0, 0};
    rect->anchorMax = {1, 0};
    rect->pivot = {0.5f, 1};
    // The top edge hangs 4 units below the choice's bottom edge; at height 22 the line spans 4 to
    // 26 units below.
    rect->anchoredPosition = {0, -4};
    rect->sizeDelta = {40, kReasonHeight};
    Label* label = object.AddComponent<Label>();
    // Needs no filled dictionary, since notice texts come from the language's own texts.
    label->text = Translate::GetNoticeText("tiltUnavailable");
    label->fontSize = kReasonFontSize;
    label->color = {0.85f, 0.85f, 0.85f, 1};
    label->alignment = TextAlignment::MiddleCenter;
    reason_ = &object;
  }
  if (GameObject* reason = reason_.Get()) reason->SetActive(!offered);
}

}  // namespace motovia
