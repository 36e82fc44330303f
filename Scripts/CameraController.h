// The rider's-eye camera, a child of the bike: it leans with the bike, looks further down
// while the front wheel is up, slides back under throttle and forward under braking, and
// shakes with speed. With topView set it is a fixed view from high above the road instead.
#pragma once

#include "platform/core/Behaviour.h"

namespace motovia {

template <class T>
class TypeBuilder;
class Bike;

class CameraController : public Behaviour {
 public:
  static void Describe(TypeBuilder<CameraController>& b);

  Ref<Bike> bikeClass;
  bool topView = false;  // scene: look down on the road instead of riding
  Ref<GameObject> camTransform;
  float yPosStart = 0;  // resting local height
  float zPosStart = 0;  // resting local depth

  void Awake() override;
  void Start() override;
  void Update() override;

  void UpdateAngle();
  void UpdatePosition();
  void VibrateCamera();

  // How far down the view looks, in degrees, and how far it may slide from rest.
  static constexpr float kPitchMin = 16.2f;
  static constexpr float kPitchMax = 24;
  static constexpr float kSlide = 0.1f;

 private:
  Transform* Placement();
};

}  // namespace motovia
