/*
 * Each frame, moves the camera's field of view part of the way towards a width worked out from the
 * bike's speed.
 */
#include "Scripts/SpeedView.h"

#include <algorithm>

#include "Scripts/Bike.h"
#include "platform/core/Engine.h"
#include "platform/core/GameObject.h"
#include "platform/core/Time.h"
#include "platform/core/TypeRegistry.h"
#include "platform/render/RenderTypes.h"

namespace motovia {

void SpeedView::Describe(TypeBuilder<SpeedView>& b) {
  b.Field("widenMax", &SpeedView::widenMax)
      .Field("fromSpeed", &SpeedView::fromSpeed)
      .Field("fullSpeed", &SpeedView::fullSpeed);
}

void SpeedView::Start() {
  camera_ = gameObject().GetComponent<Camera>();
  // Taken once as the resting width. Update adds to this value and not to the current one, so the
  // widening cannot build up.
  if (Camera* camera = camera_.Get()) baseFieldOfView_ = camera->fieldOfView;
  if (GameObject* bike = FindObject("bike")) bike_ = bike->GetComponent<Bike>();
}

void SpeedView::Update() {
  Camera* camera = camera_.Get();
  const Bike* bike = bike_.Get();
  if (!camera || !bike) return;
  // At least 1, so equal or reversed speeds cannot cause a division by zero or a negative span.
  const float span = std::max(fullSpeed - fromSpeed, 1.0f);
  // With 40 and 300, a speed of 170 gives 130 / 260 = 0.5, which is 4 of the 8 degrees.
  const float share = std::clamp((bike->speed - fromSpeed) / span, 0.0f, 1.0f);
  const float target = baseFieldOfView_ + std::clamp(widenMax, 0.0f, 8.0f) * share;
  // A frame of 0.02 s closes 6% of the gap; the limit of 1 stops a frame longer than a third of a
  // second from overshooting.
  camera->fieldOfView += (target - camera->fieldOfView) * std::min(1.0f, Time::deltaTime * 3);
}

}  // namespace motovia
