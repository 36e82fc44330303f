/*
 * Turns the bike's state into a local pose for the camera, frame by frame: pitch first, then
 * position, then shake. Pitch and depth are read back from the transform, so the pose itself
 * carries them between frames. Start must record the resting height and depth before the first
 * update, which slides around them.
 */
#include "Scripts/CameraController.h"

#include <algorithm>

#include "Scripts/Bike.h"
#include "Scripts/Functions.h"
#include "Scripts/Game.h"
#include "platform/core/Engine.h"
#include "platform/core/Random.h"
#include "platform/core/Time.h"
#include "platform/core/TypeRegistry.h"

namespace motovia {

void CameraController::Describe(TypeBuilder<CameraController>& b) {
  b.Field("bikeClass", &CameraController::bikeClass)
      .Field("topView", &CameraController::topView)
      .Field("camTransform", &CameraController::camTransform)
      .Field("yPosStart", &CameraController::yPosStart)
      .Field("zPosStart", &CameraController::zPosStart);
}

void CameraController::Awake() {
  if (!topView) return;
  transform().SetPosition({0, 220, 30});
  transform().SetEulerAngles({55, 0, 0});
}

void CameraController::Start() {
  if (!camTransform) camTransform = &gameObject();
  if (!bikeClass) {
    if (GameObject* bike = FindObject("bike")) bikeClass = bike->GetComponent<Bike>();
  }
  const Vector3 rest = Placement()->localPosition();
  yPosStart = rest.y;
  zPosStart = rest.z;
}

// Falls back to this object's own transform when camTransform is empty.
Transform* CameraController::Placement() {
  if (GameObject* placed = camTransform.Get()) return &placed->transform();
  return &transform();
}

// The pause test also stops the shake, which ignores deltaTime and would go on at time scale 0.
void CameraController::Update() {
  // The overhead view stays where it was put.
  if (Game::pause || topView || !bikeClass) return;
  UpdateAngle();
  UpdatePosition();
  VibrateCamera();
}

void CameraController::UpdateAngle() {
  const Bike& bike = *bikeClass.Get();
  Transform& cam = *Placement();
  float c = Functions::GetNegativeAngle(cam.localEulerAngles().x);
  const float t = bike.turning;
  const float step = bike.wheelieRate * 0.8f * Time::deltaTime;
  if (bike.wheelie && c < kPitchMax && !bike.braking) c += step;
  if (bike.wheelie) {
    if (c > kPitchMin && bike.braking) c -= step;
  } else if (c > kPitchMin) {
    c -= step;
  }
  // The clamp catches a step that overshoots. A turning of 30 gives yaw -2 and roll 15.
  cam.SetLocalEulerAngles({std::clamp(c, kPitchMin, kPitchMax), t / -15, t * 0.5f});
}

void CameraController::UpdatePosition() {
  const Bike& bike = *bikeClass.Get();
  Transform& cam = *Placement();
  const float dt = Time::deltaTime;
  float z = cam.localPosition().z;
  const float b = bike.torque / 40;
  const bool driving = bike.accelerating && !bike.changingGear;
  if (driving && bike.speed > 0) z -= b * dt;
  // Braking under throttle while moving cancels the slide above.
  if (bike.braking) z += b * dt;
  if (!driving && !bike.braking && bike.speed > 0) {
    // Drifts back to rest.
    if (z < zPosStart) z += 0.5f * b * dt;
    // Sees the z just changed, so a step past rest from behind is undone at once.
    if (z > zPosStart) z -= 0.5f * b * dt;
  }
  cam.SetLocalPosition(
      {bike.turning / 90, yPosStart, std::clamp(z, zPosStart - kSlide, zPosStart + kSlide)});
}

// Must follow UpdatePosition, which resets x and y, so only the depth offset carries over, until
// the next clamp.
void CameraController::VibrateCamera() {
  Transform& cam = *Placement();
  cam.SetLocalPosition(cam.localPosition() +
                       Random::InsideUnitSphere() * bikeClass->GetShakingAmount());
}

}  // namespace motovia
