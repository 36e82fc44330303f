// A traffic car. Every frame it drives, turns its wheels, follows the car ahead, changes
// lanes when asked to by a faster car behind, and shows its lights. Ten times a second it
// asks the traffic manager who is around it; that picture may be up to 0.1 s old, so where
// acting on it could take the car into another, it looks at where the cars are now.
#include "Scripts/Car.h"

#include <cmath>
#include <limits>

#include "Scripts/CarsManager.h"
#include "platform/core/Collider.h"
#include "platform/core/Engine.h"
#include "platform/core/Random.h"
#include "platform/core/Time.h"
#include "platform/core/TypeRegistry.h"

namespace motovia {

namespace {
constexpr float kNeighbourPeriod = 0.1f;
constexpr float kTurnSignalPeriod = 0.3f;
// A clear lane on the right: no car within this gap behind or ahead in it.
constexpr float kClearGap = 80;
// A faster car this close behind asks to pass.
constexpr float kPushingGap = 40;
constexpr float kTooClose = 2;
// The least gap a car leaves to the car ahead in line with it, whatever its braking does.
constexpr float kKeepOff = 0;
constexpr float kFollowGap = 60;
constexpr float kBrakeFactor = -0.4f;
constexpr float kRecovery = 0.2f;  // per frame, not per second
constexpr float kMergeYaw = 7;
constexpr float kMergeTolerance = 1;
constexpr float kWheelTurn = -16;  // degrees per unit of speed and second
}  // namespace

void Car::Describe(TypeBuilder<Car>& b) {
  b.Field("minSpeed", &Car::minSpeed)
      .Field("maxSpeed", &Car::maxSpeed)
      .Field("originalSpeed", &Car::originalSpeed)
      .Field("speed", &Car::speed)
      .Field("lane", &Car::lane)
      .Field("laneToMerge", &Car::laneToMerge)
      .Field("goingTo", &Car::goingTo)
      .Field("closeToBike", &Car::closeToBike)
      .Field("slowingDown", &Car::slowingDown)
      .Field("wouldMergeLane", &Car::wouldMergeLane)
      .Field("mergingLane", &Car::mergingLane)
      .Field("closestAhead", &Car::closestAhead)
      .Field("closestBack", &Car::closestBack)
      .Field("closestRightAhead", &Car::closestRightAhead)
      .Field("closestRightBack", &Car::closestRightBack)
      .Field("distFromAhead", &Car::distFromAhead)
      .Field("distFromBack", &Car::distFromBack)
      .Field("distFromRightAhead", &Car::distFromRightAhead)
      .Field("distFromRightBack", &Car::distFromRightBack)
      .Field("tailLights", &Car::tailLights)
      .Field("turnSignals", &Car::turnSignals)
      .Field("flashingSign", &Car::flashingSign)
      .Field("carsManager", &Car::carsManager);
}

void Car::Awake() {
  collider_ = gameObject().GetComponent<BoxCollider>();
  if (Transform* w = transform().Find("wFront")) wFront_ = &w->gameObject();
  if (Transform* w = transform().Find("wRear")) wRear_ = &w->gameObject();
  // Templates may name their lights or simply carry children of those names.
  if (!tailLights)
    if (Transform* t = transform().Find("tailLights")) tailLights = &t->gameObject();
  if (!turnSignals)
    if (Transform* t = transform().Find("turnSignals")) turnSignals = &t->gameObject();
}

void Car::Start() {
  originalSpeed = Random::Range(minSpeed, maxSpeed);
  speed = originalSpeed;
  if (GameObject* holder = FindObject("CarsManager"))
    carsManager = holder->GetComponent<CarsManager>();
  CallEvery(0, kNeighbourPeriod, &Car::SlowUpdate);
}

void Car::Update() {
  moveCar();
  rotateWheels();
  wouldMergeLane = WouldMergeLane();
  AvoidCarAhead();
  CheckMergeLane();
  KeepOffCarAhead();
  UpdateLights();
}

void Car::OnDestroy() {
  // A car gone in the middle of its lane change would otherwise hold every other car in
  // its lane for the rest of the race.
  if (mergingLane)
    if (CarsManager* manager = carsManager.Get()) manager->carMerging = false;
}

void Car::SlowUpdate() { UpdateCarsAround(); }

void Car::UpdateCarsAround() {
  CarsManager* manager = carsManager.Get();
  if (!manager) return;
  // The four searches in one pass; what they find is the same.
  const CarsManager::Neighbours found = manager->UpdateNeighbours(*this);
  closestAhead = found.ahead;
  closestBack = found.back;
  closestRightBack = found.rightBack;
  closestRightAhead = found.rightAhead;
}

int Car::RightLane() const {
  if (goingTo == "top") return lane < 4 ? lane + 1 : 0;
  if (goingTo == "down") return lane > 1 ? lane - 1 : 0;
  return 0;
}

bool Car::WouldMergeLane() const {
  const CarsManager* manager = carsManager.Get();
  if (!manager) return false;
  if (!(distFromRightBack >= kClearGap && distFromRightAhead >= kClearGap)) return false;
  const Car* behind = closestBack.Get();
  if (!behind || !(distFromBack < kPushingGap) || !(behind->originalSpeed > originalSpeed))
    return false;
  if (RightLane() == 0) return false;
  return !manager->carMerging;
}

void Car::AvoidCarAhead() {
  if (mergingLane) return;
  const Car* ahead = closestAhead.Get();
  // With nobody ahead (or the car ahead gone) the road is open: the car recovers its
  // cruising speed as it would far behind another.
  const float d = ahead ? distFromAhead : std::numeric_limits<float>::infinity();
  if (d < kTooClose) {
    if (d <= 0) {
      // The boxes touch or overlap: there is no gap to brake over, so brake all the way.
      speed = minSpeed;
    } else if (speed > 0) {
      speed -= speed / d;
    }
    if (speed < minSpeed) speed = minSpeed;
    slowingDown = true;
  } else if (d < kFollowGap) {
    const float v = ahead->speed;
    if (speed - v > 1) {
      slowingDown = true;
      if (speed > v) speed += (speed / d) * kBrakeFactor;
      if (speed < minSpeed) speed = minSpeed;
    } else {
      slowingDown = false;
    }
  } else {
    if (speed < originalSpeed) speed += kRecovery;
    slowingDown = false;
  }
}

void Car::KeepOffCarAhead() {
  // Braking works on a gap up to 0.1 s old and stops at minSpeed, and a car changing lanes
  // does not brake at all: any of these could carry it into a car ahead. At the last moment
  // it takes that car's speed instead. Changing lanes it has cars of two lanes before it and
  // nobody it follows, so it looks at all of them as they are now.
  const CarsManager* manager = carsManager.Get();
  if (!manager) return;
  float allowed = speed;
  const auto keepOff = [&](const Car& other) {
    if (!(other.speed < allowed)) return;
    const float gap = manager->getCarsDistanceZ(*this, other);
    if (gap - (speed - other.speed) * Time::deltaTime >= kKeepOff) return;
    if (manager->InLineAhead(*this, other)) allowed = other.speed;
  };
  if (mergingLane) {
    for (const Ref<Car>& ref : manager->activeCars)
      if (const Car* other = ref.Get(); other && other != this) keepOff(*other);
  } else if (const Car* ahead = closestAhead.Get()) {
    keepOff(*ahead);
  }
  if (allowed < speed) {
    speed = allowed;
    slowingDown = true;
  }
}

void Car::CheckMergeLane() {
  const CarsManager* manager = carsManager.Get();
  if (wouldMergeLane && !mergingLane && manager && !manager->carMerging && RightLaneClearNow())
    InitMerging();
  if (IsMergeCompleted()) FinishMergeLane();
  if (mergingLane) {
    if (speed < originalSpeed) speed += kRecovery;
    slowingDown = false;
  }
}

bool Car::RightLaneClearNow() const {
  // The wish rests on a look around up to 0.1 s old; a car that has come into that lane
  // since, or was made beside this one, must not be driven into.
  const CarsManager* manager = carsManager.Get();
  const BoxCollider* box = collider_.Get();
  if (!manager || !box) return true;
  const float z = transform().position().z, half = box->bounds().extents().z;
  if (!manager->LaneStretchFree(RightLane(), z - half - kClearGap, z + half + kClearGap, this))
    return false;
  // Turning swings the tail of a long car out over the lane on its other side: that must
  // be as clear as the lane it goes to wherever the tail reaches, and the turned car must
  // touch none of its own lane.
  const Bounds turned = TurnedBounds(kMergeYaw);
  Bounds reach = turned;
  reach.min.z -= kClearGap;
  reach.max.z += kClearGap;
  return manager->AreaFree(reach, this, lane, RightLane()) && manager->AreaFree(turned, this);
}

Bounds Car::TurnedBounds(float degrees) const {
  const BoxCollider* box = collider_.Get();
  if (!box) return {};
  const Transform& t = transform();
  const float yaw = glm::radians(t.localEulerAngles().y + degrees);
  const Vector3 scale = glm::abs(t.lossyScale());
  const Vector3 half = box->size * scale * 0.5f;
  const Vector3 offset = box->center * scale;
  const float c = std::cos(yaw), s = std::sin(yaw);
  // Turning by the yaw takes +z towards +x.
  const Vector3 centre =
      t.position() + Vector3(offset.x * c + offset.z * s, offset.y, -offset.x * s + offset.z * c);
  const Vector3 e(std::fabs(c) * half.x + std::fabs(s) * half.z, half.y,
                  std::fabs(s) * half.x + std::fabs(c) * half.z);
  return {centre - e, centre + e};
}

void Car::InitMerging() {
  if (goingTo == "top" && lane >= 1 && lane <= 3)
    laneToMerge = lane + 1;
  else if (goingTo == "down" && lane >= 2 && lane <= 4)
    laneToMerge = lane - 1;
  else
    return;  // already in its rightmost lane: nowhere to go
  // Towards the car's own right: a "top" car turns from +z towards +x, a "down" car from
  // -z towards -x; either way a positive turn about the vertical axis.
  transform().Rotate({0, kMergeYaw, 0});
  if (CarsManager* manager = carsManager.Get()) {
    manager->carMerging = true;
    manager->OnLanesChanged();
  }
  mergingLane = true;
}

bool Car::IsMergeCompleted() const {
  if (!mergingLane) return false;
  const float centre = CarsManager::LaneCentre(laneToMerge);
  const float x = transform().position().x;
  return x >= centre - kMergeTolerance && x <= centre + kMergeTolerance;
}

void Car::FinishMergeLane() {
  if (!mergingLane) return;
  transform().SetLocalEulerAngles(goingTo == "down" ? Vector3(0, 180, 0) : Vector3(0, 0, 0));
  lane = laneToMerge;
  if (CarsManager* manager = carsManager.Get()) manager->OnLanesChanged();
  UpdateCarsAround();
  if (CarsManager* manager = carsManager.Get()) manager->carMerging = false;
  mergingLane = false;
}

void Car::UpdateLights() {
  if (GameObject* lights = tailLights.Get()) lights->SetActive(slowingDown && speed > minSpeed);
  GameObject* signals = turnSignals.Get();
  if (!signals) return;
  if (!wouldMergeLane && !mergingLane) {
    signals->SetActive(false);
    if (flashingSign) CancelCalls(&Car::FlashTurnSign);  // nothing to cancel otherwise
    flashingSign = false;
  } else if (!flashingSign) {
    CallEvery(0, kTurnSignalPeriod, &Car::FlashTurnSign);
    flashingSign = true;
  }
}

void Car::FlashTurnSign() {
  if (GameObject* signals = turnSignals.Get()) signals->SetActive(!signals->activeSelf());
}

void Car::moveCar() { transform().Translate(transform().forward() * (speed * Time::deltaTime)); }

void Car::rotateWheels() {
  const Vector3 turn{0, 0, kWheelTurn * speed * Time::deltaTime};
  if (GameObject* w = wFront_.Get()) w->transform().Rotate(turn);
  if (GameObject* w = wRear_.Get()) w->transform().Rotate(turn);
}

}  // namespace motovia
