// The rider's bike after a fall: it lies on its side on the road ahead of the rider's view,
// slides on with the speed it had and scrapes to a stop, while the picture jolts for a moment
// at the contact. It only shows what happened: the race goes by the rider's own bike and its
// camera, whose placement this never touches (the jolt moves the drawn view only).
#pragma once

#include <string>

#include "platform/core/Behaviour.h"

namespace motovia {

template <class T>
class TypeBuilder;
class AudioSource;
class Bike;
class Camera;

class FallenBike : public Behaviour {
 public:
  static void Describe(TypeBuilder<FallenBike>& b);

  // The fallen bike's object for the rider's bike, placed ahead of the view; contactSpeed is
  // the speed before the contact, obstacleX the middle of what was hit (the bike slides clear
  // of it), or the rider's own x when nothing was hit. Replaces an earlier one.
  static GameObject* Spawn(Bike& rider, float contactSpeed, float obstacleX,
                           float obstacleHalfWidth);
  // Removes the fallen bike, when the rider is back on it.
  static void Clear();

  static constexpr float kGap = 5.8f;          // units ahead of the rider at the contact
  static constexpr float kJoltSeconds = 0.3f;  // how long the picture jolts
  static constexpr float kJoltSize = 0.12f;    // units the view moves at most
  static constexpr float kLoudAt = 180;        // km/h at which the crash is at full volume

  float speed = 0;  // the fallen bike's own speed along the road, units per second
  float slip = 0;   // how much faster than the rider it slides
  float slipFriction = 0;
  float gap = kGap;     // how far ahead of the rider it lies
  float sideSpeed = 0;  // units per second across the road, towards the clear side
  float spin = 0;       // the way it turns: 1 to the right, -1 to the left
  float yaw = 0;
  float joltLeft = 0;  // seconds of jolt still to show
  bool resting = false;
  float crashVolume = 0;

  void Update() override;
  void OnDestroy() override;

  // The crash's volume for a contact at that speed: grows with speed up to 1.
  static float CrashVolume(float contactSpeed);

 private:
  Ref<Bike> rider_;
  Ref<Camera> camera_;
  Ref<AudioSource> scrape_;
  float scrapeVolume_ = 0;
  float startSpeed_ = 0;

  void Jolt(float dt);
};

}  // namespace motovia
