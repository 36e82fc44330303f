/*
 * Moves the cockpit's parts each frame to follow the bike's steering, visibility and gear. Start
 * finds the parts by name under this object's transform and records their rest poses. Update works
 * each pose out afresh from those, so no error adds up over frames. A part that is not found stays
 * an empty reference and is skipped.
 */
#include "Scripts/Cockpit.h"

#include <algorithm>
#include <string>

#include "Scripts/Bike.h"
#include "platform/core/GameObject.h"
#include "platform/core/TypeRegistry.h"
#include "platform/ui/Label.h"

namespace motovia {

void Cockpit::Describe(TypeBuilder<Cockpit>& b) {
  b.Field("steerShare", &Cockpit::steerShare).Field("steerMax", &Cockpit::steerMax);
}

void Cockpit::Start() {
  bike_ = gameObject().GetComponent<Bike>();
  Transform& t = transform();
  auto rest = [&t](const char* name) {
    Rest r;
    if (Transform* found = t.Find(name)) {
      r.part = Ref<GameObject>(&found->gameObject());
      r.position = found->localPosition();
      r.rotation = found->localRotation();
    }
    return r;
  };
  front_ = rest("cockpitFront");
  hands_ = {rest("leftHand"), rest("rightHand"), rest("rightHandAccel")};
  const char* names[] = {"cockpitFront", "cockpitFrame", "cockpitPaint", "txtGear"};
  for (size_t i = 0; i < parts_.size(); ++i)
    if (Transform* found = t.Find(names[i])) parts_[i] = Ref<GameObject>(&found->gameObject());
  // Index 3 is "txtGear" in names, so reordering that list breaks the gear text.
  gearText_ = parts_[3];
}

void Cockpit::Update() {
  const Bike* bike = bike_.Get();
  if (!bike) return;
  // The cockpit's own parts blink with the gauges and gloves while the bike flashes.
  for (const Ref<GameObject>& part : parts_)
    if (GameObject* o = part.Get(); o && o->activeSelf() == bike->hide) o->SetActive(!bike->hide);

  // A negative steerMax counts as 0, keeping the clamp's bounds in order. With the defaults,
  // turning 20 gives 3 degrees and 60 gives 9, held to 6.
  const float limit = std::max(steerMax, 0.0f);
  steer_ = std::clamp(bike->turning * steerShare, -limit, limit);
  if (GameObject* front = front_.part.Get()) {
    // About the front's own y, the steering axis; the gloves turn with it about its pivot.
    const Quaternion turned =
        front_.rotation * glm::angleAxis(glm::radians(steer_), Vector3(0, 1, 0));
    front->transform().SetLocalRotation(turned);
    // The turn away from rest, so that delta * rest rotation = turned. Applied to a glove's offset
    // from the front's pivot and to its rotation, it carries the glove rigidly with the bars.
    const Quaternion delta = turned * glm::inverse(front_.rotation);
    for (const Rest& hand : hands_) {
      GameObject* h = hand.part.Get();
      if (!h) continue;
      h->transform().SetLocalPosition(front_.position + delta * (hand.position - front_.position));
      h->transform().SetLocalRotation(delta * hand.rotation);
    }
  }

  // shownGear_ starts at -1, so gear 0 is written on the first frame too.
  if (bike->gear != shownGear_) {
    shownGear_ = bike->gear;
    if (GameObject* text = gearText_.Get())
      if (auto* label = text->GetComponent<Label>())
        label->text = shownGear_ <= 0 ? "N" : std::to_string(shownGear_);
  }
}

}  // namespace motovia
