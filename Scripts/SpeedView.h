// The rider's view widens a little with speed (at most widenMax degrees, reached at
// fullSpeed), easing towards its width so a sudden stop does not snap it; it leaves the
// camera's placement to the camera controller.
#pragma once

#include "platform/core/Behaviour.h"

namespace motovia {

template <class T>
class TypeBuilder;
class Bike;
class Camera;

class SpeedView : public Behaviour {
 public:
  static void Describe(TypeBuilder<SpeedView>& b);

  float widenMax = 8;     // degrees, never more than 8
  float fromSpeed = 40;   // km/h where the widening begins
  float fullSpeed = 300;  // km/h where it is whole

  void Start() override;
  void Update() override;

 private:
  Ref<Bike> bike_;
  Ref<Camera> camera_;
  float baseFieldOfView_ = 0;
};

}  // namespace motovia
