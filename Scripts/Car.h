// A traffic car: drives straight along its lane at a cruising speed drawn once from its
// template's range, brakes behind slower cars, and moves one lane to its right when a
// faster car has closed up behind and that lane is clear. Only one car on the road changes
// lanes at a time. Lives from its spawn until the traffic manager removes it behind the bike.
#pragma once

#include <string>

#include "platform/core/Behaviour.h"

namespace motovia {

template <class T>
class TypeBuilder;
class BoxCollider;
class CarsManager;
struct Bounds;

class Car : public Behaviour {
 public:
  static void Describe(TypeBuilder<Car>& b);

  // --- fields, in the game's declaration order ---
  float minSpeed = 60;  // template; also the lowest speed braking reaches
  float maxSpeed = 90;  // template
  float originalSpeed = 0;
  float speed = 0;
  int lane = 0;         // 1 to 4, left to right
  int laneToMerge = 0;  // target of the current or last lane change
  std::string goingTo;  // "top" (towards +z) or "down" (oncoming)
  bool closeToBike = false;
  bool slowingDown = false;
  bool wouldMergeLane = false;
  bool mergingLane = false;
  Ref<Car> closestAhead, closestBack, closestRightAhead, closestRightBack;
  float distFromAhead = 0, distFromBack = 0, distFromRightAhead = 0, distFromRightBack = 0;
  Ref<GameObject> tailLights;   // template, optional
  Ref<GameObject> turnSignals;  // template, optional
  bool flashingSign = false;
  Ref<CarsManager> carsManager;

  // --- lifecycle ---
  void Awake() override;
  void Start() override;
  void Update() override;
  void OnDestroy() override;
  void SlowUpdate();

  // --- behaviour ---
  void UpdateCarsAround();
  bool WouldMergeLane() const;
  void AvoidCarAhead();
  void CheckMergeLane();
  void InitMerging();
  bool IsMergeCompleted() const;
  void FinishMergeLane();
  void UpdateLights();
  void FlashTurnSign();
  void moveCar();
  void rotateWheels();

  // The box the traffic measures gaps and close passes with; null if the template has none.
  BoxCollider* collider() const { return collider_.Get(); }
  // The lane on the car's own right-hand side: 0 when it is already in its rightmost lane.
  int RightLane() const;
  // Whether the lane on its right is clear as far as a lane change needs, by where the cars
  // are now rather than at the last look around.
  bool RightLaneClearNow() const;
  // The world bounds its box would have turned by this many degrees more about the vertical.
  Bounds TurnedBounds(float degrees) const;
  // Takes the speed of the car ahead rather than run into it.
  void KeepOffCarAhead();

 private:
  Ref<BoxCollider> collider_;
  Ref<GameObject> wFront_, wRear_;
};

}  // namespace motovia
