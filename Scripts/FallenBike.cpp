#include "Scripts/FallenBike.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "Scripts/Bike.h"
#include "Scripts/BikesManager.h"
#include "Scripts/Settings.h"
#include "platform/audio/AudioDevice.h"
#include "platform/core/Debug.h"
#include "platform/core/Engine.h"
#include "platform/core/GameObject.h"
#include "platform/core/Numbers.h"
#include "platform/core/Time.h"
#include "platform/core/TypeRegistry.h"
#include "platform/render/RenderTypes.h"

namespace motovia {

namespace {

constexpr const char* kObjectName = "fallenBike";
// How much farther than the rider the bike slides before it rests: a heavier fall throws it
// farther, but it stays in the tipped view's picture (the tipped view sees the road from under 1 to
// some 9 units ahead of the eye once it has sunk, looking at 2.5; the bike's middle lies some 3.5
// to 5 ahead, in the upper half).
constexpr float kSlideMin = 0.3f, kSlideMax = 1.5f;
// Units per second across the road the bike is thrown clear of what it hit, and how fast that
// dies away.
constexpr float kSideFriction = 6;
constexpr float kThrowMax = 5.5f;  // units across the road at most
constexpr float kRestYaw = 75;     // degrees from along the road when it rests

bool SoundOn() {
  const Settings* settings = Settings::Live();
  return settings ? settings->sound : Settings{}.sound;
}

}  // namespace

void FallenBike::Describe(TypeBuilder<FallenBike>& b) {
  b.Field("speed", &FallenBike::speed)
      .Field("slip", &FallenBike::slip)
      .Field("gap", &FallenBike::gap)
      .Field("resting", &FallenBike::resting)
      .Field("crashVolume", &FallenBike::crashVolume);
}

float FallenBike::CrashVolume(float contactSpeed) {
  return std::clamp(0.2f + 0.8f * contactSpeed / kLoudAt, 0.2f, 1.0f);
}

GameObject* FallenBike::Spawn(Bike& rider, float contactSpeed, float obstacleX,
                              float obstacleHalfWidth) {
  Clear();
  Engine& engine = Engine::Current();
  GameObject& object = engine.CreateObject(kObjectName);
  const Vector3 at = rider.transform().position();
  object.transform().SetPosition({at.x, 0, at.z + kGap});

  // Lying on its right side, along the road; the front is the bike's own cockpit mesh.
  GameObject& body = engine.CreateObject("body", &object.transform());
  // Its middle over the object's place; a little under life size beside the cars, so that
  // crosswise it fits the picture's width.
  body.transform().SetLocalPosition({-1.1f, 0.32f, 0});
  body.transform().SetLocalScale({0.8f, 0.8f, 0.8f});
  body.transform().SetLocalEulerAngles({0, 0, -80});
  auto* chassis = body.AddComponent<MeshRenderer>();
  chassis->mesh = "bikeChassis";
  GameObject& front = engine.CreateObject("moto", &body.transform());
  front.transform().SetLocalPosition({0, 1.7f, 0.9f});
  front.transform().SetLocalScale({2.4f, 2.4f, 2.4f});
  auto* look = front.AddComponent<MeshRenderer>();
  look->mesh = "bike_street";
  look->material.name = "bike" + std::to_string(BikesManager::curBike);

  auto* self = object.AddComponent<FallenBike>();
  self->rider_ = &rider;
  self->startSpeed_ = std::max(contactSpeed, 0.0f);
  self->slip = std::max(contactSpeed - rider.speed, 0.0f);
  const float share = std::clamp(contactSpeed / kLoudAt, 0.0f, 1.0f);
  const float slide = kSlideMin + (kSlideMax - kSlideMin) * share;
  self->slipFriction = self->slip > 0 ? self->slip * self->slip / (2 * slide) : 1;
  self->speed = rider.speed + self->slip;
  self->spin = at.x >= obstacleX ? 1.0f : -1.0f;
  // Thrown to the clear side of what was hit, far enough to lie beside it.
  const float clearBy =
      obstacleHalfWidth > 0
          ? std::min(obstacleHalfWidth + 1 - std::abs(at.x - obstacleX), kThrowMax)
          : 0;
  if (clearBy > 0) {
    const float side = at.x >= obstacleX ? 1.0f : -1.0f;
    self->sideSpeed = side * std::sqrt(2 * kSideFriction * clearBy);
  }
  self->joltLeft = kJoltSeconds;
  if (GameObject* cam = FindObject("camera")) self->camera_ = cam->GetComponent<Camera>();

  // The crash at once, the scrape while it slides; both louder the faster the fall.
  self->crashVolume = CrashVolume(contactSpeed);
  self->scrapeVolume_ = 0.3f + 0.7f * share;
  Debug::Log("sound crash " + FloatToText(self->crashVolume));
  auto* crash = object.AddComponent<AudioSource>();
  crash->clip = "crash";
  crash->volume = self->crashVolume;
  auto* scrape = object.AddComponent<AudioSource>();
  scrape->clip = "scrape";
  scrape->loop = true;
  scrape->volume = self->scrapeVolume_;
  self->scrape_ = scrape;
  if (SoundOn()) {
    crash->Play();
    if (self->speed > 0) scrape->Play();
  }
  return &object;
}

void FallenBike::Clear() {
  Engine& engine = Engine::Current();
  while (GameObject* old = engine.FindObject(kObjectName)) {
    // Destroyed at the end of the frame: renamed so that a new one is not taken for it.
    old->SetName("fallenBike (gone)");
    engine.Destroy(*old);
  }
}

void FallenBike::Update() {
  const float dt = Time::deltaTime;
  Jolt(dt);
  const Bike* rider = rider_.Get();
  if (resting || !rider) return;
  slip = std::max(0.0f, slip - slipFriction * dt);
  gap += slip * dt;
  const float side = std::max(0.0f, std::abs(sideSpeed) - kSideFriction * dt);
  sideSpeed = std::copysign(side, sideSpeed);
  const float share =
      startSpeed_ > 0 ? std::clamp((rider->speed + slip) / startSpeed_, 0.0f, 1.0f) : 0;
  // It turns across the road as it slows: crosswise it fits the tipped view, whose picture
  // is wide but sees little depth of road.
  yaw = spin * kRestYaw * (1 - share);
  speed = std::max(rider->speed, 0.0f) + slip;
  Vector3 p = transform().position();
  p.x += sideSpeed * dt;
  p.z = rider->transform().position().z + gap;
  transform().SetPosition(p);
  transform().SetEulerAngles({0, yaw, 0});
  if (AudioSource* scrape = scrape_.Get()) scrape->volume = scrapeVolume_ * share;
  if (speed <= 0 && sideSpeed == 0) {
    resting = true;
    speed = 0;
    if (AudioSource* scrape = scrape_.Get()) scrape->Stop();
  }
}

void FallenBike::Jolt(float dt) {
  Camera* camera = camera_.Get();
  if (!camera || joltLeft <= 0) return;
  joltLeft = std::max(0.0f, joltLeft - dt);
  // A few quick swings that die away; no random draws, so the rest of the race's random
  // sequence (the camera's own shake, the traffic) is what it would have been.
  const float t = kJoltSeconds - joltLeft;
  const float fade = joltLeft / kJoltSeconds;
  const float w = 2 * std::numbers::pi_v<float> * 18;
  camera->viewOffset =
      joltLeft > 0 ? Vector3{std::sin(w * t) * 0.6f, std::cos(w * t * 1.3f), 0} * (kJoltSize * fade)
                   : Vector3{0, 0, 0};
}

void FallenBike::OnDestroy() {
  if (Camera* camera = camera_.Get()) camera->viewOffset = {0, 0, 0};
}

}  // namespace motovia
