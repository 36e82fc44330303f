// The rider's bike: drive train and gauges, steering, lean, wheelie, balance, contacts,
// falls and getting up. Every step reads and writes the race's class-wide state directly.
#include "Scripts/Bike.h"

#include <algorithm>
#include <cmath>

#include "Scripts/AudioManager.h"
#include "Scripts/BikeSound.h"
#include "Scripts/BikesManager.h"
#include "Scripts/DataManager.h"
#include "Scripts/FallenBike.h"
#include "Scripts/Functions.h"
#include "Scripts/Game.h"
#include "Scripts/KeyBindings.h"
#include "Scripts/PopupManager.h"
#include "Scripts/RoadManager.h"
#include "Scripts/Settings.h"
#include "platform/audio/AudioDevice.h"
#include "platform/core/Collider.h"
#include "platform/core/Debug.h"
#include "platform/core/Engine.h"
#include "platform/core/Numbers.h"
#include "platform/core/Time.h"
#include "platform/core/TypeRegistry.h"
#include "platform/input/Input.h"
#include "platform/render/RenderTypes.h"
#include "platform/ui/Label.h"
#include "platform/ui/UiSystem.h"

namespace motovia {

namespace {
constexpr int kMaxGears = 6;
// Cockpit brightness inside a tunnel.
constexpr float kTunnelLight = 200.0f / 255.0f;

// Accepts a null object or one without a sprite, because a bike's template may lack some parts.
void SetSpriteTint(GameObject* object, float c) {
  if (!object) return;
  if (auto* sprite = object->GetComponent<SpriteRenderer>()) sprite->color = Color{c, c, c, 1};
}

void SetSpriteShown(GameObject* object, bool on) {
  if (!object) return;
  if (auto* sprite = object->GetComponent<SpriteRenderer>()) sprite->enabled = on;
}

// Turns a gauge needle about z and keeps its x and y angles as the template set them.
void SetZAngle(GameObject* object, float z) {
  if (!object) return;
  Transform& t = object->transform();
  const Vector3 e = t.localEulerAngles();
  t.SetLocalEulerAngles({e.x, e.y, z});
}
}  // namespace

void Bike::Describe(TypeBuilder<Bike>& b) {
  b.Field("curBike", &Bike::curBike)
      .Field("torque", &Bike::torque)
      .Field("topSpeed", &Bike::topSpeed)
      .Field("brakeRate", &Bike::brakeRate)
      .Field("wheelieMaxRate", &Bike::wheelieMaxRate)
      .Field("wheelieRate", &Bike::wheelieRate)
      .Field("balanceMax", &Bike::balanceMax)
      .Field("balance", &Bike::balance)
      .Field("speed", &Bike::speed)
      .Field("rpmPercent", &Bike::rpmPercent)
      .Field("rpmArrowMaxAngle", &Bike::rpmArrowMaxAngle)
      .Field("speedArrowMaxAngle", &Bike::speedArrowMaxAngle)
      .Field("gearSpeed", &Bike::gearSpeed)
      .Field("bike", &Bike::bike)
      .Field("turning", &Bike::turning)
      .Field("turnRate", &Bike::turnRate)
      .Field("turningMax", &Bike::turningMax)
      .Field("accelerating", &Bike::accelerating)
      .Field("wheelie", &Bike::wheelie)
      .Field("braking", &Bike::braking)
      .Field("turnRight", &Bike::turnRight)
      .Field("turnLeft", &Bike::turnLeft)
      .Field("fell", &Bike::fell)
      .Field("overBound", &Bike::overBound)
      .Field("stopped", &Bike::stopped)
      .Field("inTunnel", &Bike::inTunnel)
      .Field("clutch", &Bike::clutch)
      .Field("gear", &Bike::gear)
      .Field("gears", &Bike::gears)
      .Field("changingGear", &Bike::changingGear)
      .Field("bikeSoundClass", &Bike::bikeSoundClass)
      .Field("shockAbsForce", &Bike::shockAbsForce)
      .Field("debug", &Bike::debug)
      .Field("wheelieDown", &Bike::wheelieDown)
      .Field("raceFinish", &Bike::raceFinish)
      .Field("hide", &Bike::hide)
      .Field("rpmDown", &Bike::rpmDown)
      .Field("maxFrontAngle", &Bike::maxFrontAngle)
      .Field("flashCountdown", &Bike::flashCountdown)
      .Field("speedPercent", &Bike::speedPercent)
      .Field("hit", &Bike::hit)
      .Field("hitRend", &Bike::hitRend)
      .Field("panel", &Bike::panel)
      .Field("rightHand", &Bike::rightHand)
      .Field("leftHand", &Bike::leftHand)
      .Field("rightHandAccel", &Bike::rightHandAccel)
      .Field("rpmArrow", &Bike::rpmArrow)
      .Field("rpmStripes", &Bike::rpmStripes)
      .Field("speedArrow", &Bike::speedArrow)
      .Field("txtSpeed", &Bike::txtSpeed)
      .Field("mirrors", &Bike::mirrors)
      .Field("settingsClass", &Bike::settingsClass)
      .Method("AccelerateDown", &Bike::AccelerateDown)
      .Method("AccelerateUp", &Bike::AccelerateUp)
      .Method("BrakeDown", &Bike::BrakeDown)
      .Method("BrakeUp", &Bike::BrakeUp)
      .Method("GearUp", &Bike::GearUp)
      .Method("GearDown", &Bike::GearDown)
      .Method("WheelieDown", &Bike::WheelieDown)
      .Method("WheelieUp", &Bike::WheelieUp)
      .Method("TurnLeftDown", &Bike::TurnLeftDown)
      .Method("TurnLeftUp", &Bike::TurnLeftUp)
      .Method("TurnRightDown", &Bike::TurnRightDown)
      .Method("TurnRightUp", &Bike::TurnRightUp)
      .Method("CancelAllCommands", &Bike::CancelAllCommands)
      .Method("GetUp", &Bike::GetUp);
}

// ---------------------------------------------------------------------------------------
// Set-up and the frame

void Bike::Start() {
  settingsClass = FindComponent<Settings>();
  if (Settings* s = settingsClass.Get())
    debug = s->debug;
  else
    Debug::Log("Bike: no settings record; riding with the default settings");
  bike = gameObject().ref();
  // A sound component already assigned is kept; the one on this object is the fallback.
  if (!bikeSoundClass) bikeSoundClass = gameObject().GetComponent<BikeSound>();

  // Templates are data: keep the drive train inside what it can work with.
  if (gears < 1 || gears > kMaxGears) {
    // The gear number indexes gearSpeed, so the count has to stay within 1 to kMaxGears: 0 becomes
    // 1 and 8 becomes 6.
    const int fixed = std::clamp(gears, 1, kMaxGears);
    Debug::Log("Bike: " + std::to_string(gears) + " gears is outside 1 to 6; using " +
               std::to_string(fixed));
    gears = fixed;
  }
  // Written as a negation so that a NaN is caught as well. UpdateSpeed divides by topSpeed, so it
  // must be above 0.
  if (!(topSpeed > 0)) {
    Debug::Log("Bike: top speed " + FloatToText(topSpeed) + " is not above 0; using 100");
    topSpeed = 100;
  }

  wheelieRate = wheelieMaxRate;
  balance = balanceMax;
  curBike = BikesManager::curBike;
  // Clears the entries above the last gear, which SetGearSpeed leaves untouched.
  gearSpeed.fill(0);
  SetGearSpeed();
  gear = 0;

  Transform& t = transform();
  // A missing child gives an empty reference; the methods that use these parts test for that and
  // skip it.
  auto child = [&t](const char* name) -> Ref<GameObject> {
    Transform* found = t.Find(name);
    return found ? Ref<GameObject>(&found->gameObject()) : Ref<GameObject>();
  };
  panel = child("panel");
  rightHand = child("rightHand");
  leftHand = child("leftHand");
  rightHandAccel = child("rightHandAccel");
  rpmArrow = child("rpmArrow");
  rpmStripes = child("rpmStripes");
  speedArrow = child("speedArrow");
  txtSpeed = child("txtSpeed");
  mirrors = child("mirrors");

  CallEvery(0.0f, 0.1f, &Bike::SlowUpdate);
  SetStartDebug();
}

// The order matters. MoveBike uses the speed and turning of the previous frame, the revs are
// settled before UpdateSpeed reads them, and the steering input comes before TiltBike, which turns
// it into the visible lean. Wheelie runs after TiltBike, which carries the pitch over unchanged.
// Nothing advances while the game is paused.
void Bike::Update() {
  if (!bike || Game::pause) return;
  MoveBike();
  UpdateRpmPercent();
  UpdateRpmGauges();
  UpdateSpeed();
  Brake();
  ShockAbsAnimate();
  UpdateTurning();
  KeyboardControls();
  AccelerometerControls();
  TiltBike();
  Wheelie();
  UpdateBalance();
  UpdateHand();
  UpdateChangingGear();
  UpdateStopped();
  UpdateEngineSound();
}

// Work that needs no frame accuracy, done ten times a second. raceFinish is copied here, so the
// other methods learn of the finish up to a tenth of a second late. From then on StopBike repeats
// at every call and overrides any command given in between.
void Bike::SlowUpdate() {
  curBike = BikesManager::curBike;
  raceFinish = Game::raceFinish;
  ChangeGears();
  if (raceFinish) StopBike();
  CheckOverBound();
}

// ---------------------------------------------------------------------------------------
// Drive train

void Bike::SetGearSpeed() {
  // Spreads the gear limits evenly between the first gear and the top speed. Example with topSpeed
  // 200, 5 gears and torque 10: first is 200 / 5 + 10 = 50, step is (200 - 50) / 4 = 37.5, and the
  // limits are 50, 87.5, 125, 162.5 and 200. A single gear is handled apart, as the step would
  // divide by zero.
  const int n = std::clamp(gears, 1, kMaxGears);
  gearSpeed[0] = 0;
  if (n == 1) {
    gearSpeed[1] = topSpeed;
    return;
  }
  const float first = topSpeed / static_cast<float>(n) + torque;
  const float step = (topSpeed - first) / static_cast<float>(n - 1);
  gearSpeed[1] = first;
  for (int i = 2; i < n; ++i) gearSpeed[i] = first + step * static_cast<float>(i - 1);
  // The top gear ends exactly at the top speed, whatever the rounding of the steps.
  gearSpeed[n] = topSpeed;
}

// Gear 0 has limit 0, which UpdateSpeed relies on to let a bike out of gear roll to a stop.
float Bike::GearLimit() const { return gearSpeed[std::clamp(gear, 0, kMaxGears)]; }

void Bike::MoveBike() {
  const float dt = Time::deltaTime;
  Vector3 p = transform().position();
  const float right = RoadManager::GetTrackBoundX("right");
  const float left = RoadManager::GetTrackBoundX("left");
  // After a fall the view sinks 3 units a second to about -1.5; GetUp puts the height back to 0.
  if (fell && p.y > -1.5f) p.y -= 3 * dt;
  float sideways = turning * 1.5f;
  // Below speed 30 the sideways drift shrinks with the speed, so a standing bike cannot slide
  // across the road. With turning 20 the drift is 30 units a second, at speed 15 it is 15.
  if (speed < 30) sideways *= speed / 30;
  const float x = p.x + sideways * dt;
  if (x == left - 10) turnLeft = false;
  if (x == right + 10) turnRight = false;
  // The bike may leave the road by at most 10 units on either side. Within that strip
  // CheckOverBound reports it as off the road.
  transform().SetPosition({std::clamp(x, left - 10, right + 10), p.y, p.z + speed * dt});
}

void Bike::UpdateRpmPercent() {
  const float dt = Time::deltaTime;
  if (Game::raceStart && gear >= 1) {
    const float limit = GearLimit();
    // Revs are the speed as a share of the gear's limit. At speed 45 with a limit of 50 they are
    // 90; after a shift to a limit of 87.5 they should be about 51. rpmDown then lets the needle
    // fall towards that value instead of jumping.
    const float r = limit > 0 ? speed / limit * 100 : 100;
    if (!rpmDown) {
      if (clutch && gear <= 2 && wheelie)
        rpmPercent += 200 * dt;  // revving against the clutch
      else
        rpmPercent = r;
    } else if (r >= rpmPercent) {
      rpmDown = false;  // the falling revs have met the road speed
    }
  }
  // Before the start the throttle only revs the engine: with torque 10 the revs climb 100 a
  // second, without moving the bike.
  if (!Game::raceStart && accelerating) rpmPercent += torque * 10 * dt;
  if ((!accelerating && speed == 0) || rpmDown) rpmPercent -= 75 * dt;
  // The limiter knocks the needle back just below the red line.
  if (rpmPercent > 99 && (wheelie || !Game::raceStart || accelerating))
    rpmPercent -= gear == gears ? 1 : 4;
  rpmPercent = std::clamp(rpmPercent, 0.0f, 100.0f);
}

void Bike::UpdateRpmGauges() {
  SetZAngle(rpmArrow.Get(), rpmArrowMaxAngle * rpmPercent / 100);
  if (GameObject* stripes = rpmStripes.Get()) {
    // Lights whole stripes out of 15: 60 percent gives 9, so the mask is scaled to 0.6.
    const int lit = RoundToEven(rpmPercent * 15 / 100);
    if (Transform* mask = stripes->transform().Find("mask")) {
      const Vector3 s = stripes->transform().localScale();
      mask->SetLocalScale({static_cast<float>(lit) / 15, s.y, s.z});
    }
  }
  if (GameObject* text = txtSpeed.Get())
    if (auto* label = text->GetComponent<Label>()) label->text = std::to_string(RoundToEven(speed));
  if (speedArrow) {
    // speedPercent was worked out by UpdateSpeed in the previous frame.
    float angle = speedArrowMaxAngle * speedPercent / 100;
    // An upgraded top speed runs past the end of the dial rather than rescaling it.
    if (BikesManager::BikeHasUpgrade(curBike, "Speed")) angle *= 1.1f;
    SetZAngle(speedArrow.Get(), angle);
  }
}

void Bike::UpdateSpeed() {
  const float dt = Time::deltaTime;
  float v = speed;
  const float limit = GearLimit();
  // Taken before this frame's change; the acceleration below uses it to weaken the pull.
  speedPercent = v / topSpeed * 100;

  if (gear >= 1 && !fell && !raceFinish && Game::raceStart && !changingGear && v < limit &&
      v < topSpeed && ((accelerating && rpmPercent < 100) || wheelie)) {
    // A held wheelie pulls like an open throttle, and the red line does not cut it off. Below 51
    // percent revs in second gear or higher the torque drops in proportion: torque 20 at 25
    // percent gives 10, so k is 0.1 instead of 0.2.
    float a = torque;
    if (gear >= 2 && rpmPercent <= 50) a = torque * rpmPercent / 50;  // a lugging engine
    const float k = a < 10 ? 0.1f : std::min(a, torque) / 100;
    // The pull fades as the speed nears the top. With k 0.2 the gain is 20.2 a second from
    // standstill and 10.2 at half the top speed. Using 101 rather than 100 keeps it from reaching
    // zero short of the top.
    v = v + dt * (101 - speedPercent) * k;
    speed = v;
  }
  // Coasting costs 6 a second, or 10 after a fall. A gear change counts as coasting even with the
  // throttle open.
  if ((!accelerating || changingGear) && v > 0 && gear >= 1 && !wheelie) {
    v = v - dt * (fell ? 10.0f : 6.0f);
    speed = v;
  }
  // Over the gear's limit the engine holds the bike back hard, as after a shift down at speed. In
  // gear 0 the limit is 0, so this branch applies at any speed, with the gentler 3 a second.
  if (v >= limit) v = v - dt * (gear >= 1 ? 50.0f : 3.0f);

  if (v < 0) {
    // Ending at exactly 0 matters, because UpdateStopped and UpdateRpmPercent compare the speed
    // with 0 directly.
    speed = 0;
  } else {
    speed = std::min(v, topSpeed);
    // Off the road the bike loses a further 20 a second until it is down to 10, so it can still
    // creep back.
    if (speed > 10 && overBound) speed -= 20 * dt;
  }
}

void Bike::Brake() {
  // The brake lets go at speed 1; the losses in UpdateSpeed take care of the remainder.
  if (braking && speed > 1) speed -= brakeRate * Time::deltaTime;
}

void Bike::UpdateHand() {
  if (fell) return;
  // Two pictures of the right hand take turns: the twisting one while the engine pulls, the
  // resting one otherwise, including during a gear change.
  const bool twisting = (accelerating || wheelie) && !changingGear;
  SetSpriteShown(rightHandAccel.Get(), twisting);
  SetSpriteShown(rightHand.Get(), !twisting);
}

void Bike::UpdateChangingGear() {
  // Runs on each frame of a change and so queues several calls. The earliest ends the change after
  // about a tenth of a second.
  if (changingGear) CallLater(0.1f, &Bike::DisableChangingGear);
}

void Bike::DisableChangingGear() {
  changingGear = false;
  // The calls queued on later frames of this change would cut the next one short.
  CancelCalls(&Bike::DisableChangingGear);
}

void Bike::UpdateStopped() {
  // The stopped flag makes this run once per halt rather than on each frame. AccelerateDown and
  // WheelieDown clear it when the rider sets off again.
  if (!stopped && !accelerating && !wheelie && speed == 0 && !raceFinish && Game::raceStart) {
    stopped = true;
    if (BikeSound* sound = bikeSoundClass.Get()) sound->PlayEngine();
  }
}

void Bike::UpdateEngineSound() {
  BikeSound* sound = bikeSoundClass.Get();
  if (!sound || !sound->source()) return;
  sound->UpdateClip(wheelie, rpmPercent);
}

void Bike::ChangeGears() {
  if (fell || !Game::raceStart) return;
  const bool driving = accelerating || wheelie;
  // The first throttle after the start engages first gear, even with a manual gearbox; the return
  // for manual shifting comes after it.
  if (driving && gear == 0) {
    gear = 1;
    changingGear = true;
    rpmDown = true;
  }
  if (ManualTransmission()) return;
  // Shifts up at nine tenths of the limit: with a limit of 50 that is speed 45. Waiting for
  // changingGear to clear keeps one pull from skipping through several gears.
  if (driving && gear < gears && speed >= 0.9f * GearLimit() && !changingGear) {
    if (!wheelie) {
      GearUp();
    } else if (speed < 50) {
      // On the rear wheel the gearbox shifts up below speed 50 only. Letting the clutch go ends
      // the free revving in UpdateRpmPercent, so the revs follow the road speed again.
      GearUp();
      clutch = false;
    }
  }
  // Shifts down off the throttle once the revs are at half or less, and stops at first gear.
  if (!accelerating && rpmPercent <= 50 && gear >= 2) GearDown();
}

void Bike::GearUp() {
  if (!Game::raceStart || fell) return;
  // In the top gear nothing happens. Otherwise changingGear interrupts the pull for a moment and
  // rpmDown lets the revs sink to the new gear's level.
  if (gear < gears) {
    ++gear;
    changingGear = true;
    rpmDown = true;
  }
}

void Bike::GearDown() {
  if (!Game::raceStart || fell) return;
  // Unlike GearUp it does not interrupt the pull. Called by hand it can go down to gear 0, where
  // the bike has no drive.
  if (gear > 0) --gear;
}

void Bike::AccelerateDown() {
  // A press during a gear change or while already accelerating is ignored, so the engine sound is
  // not started twice.
  if (changingGear || accelerating || raceFinish) return;
  accelerating = true;
  stopped = false;
  if (BikeSound* sound = bikeSoundClass.Get()) sound->PlayEngine();
}

void Bike::AccelerateUp() { accelerating = false; }
void Bike::BrakeDown() { braking = true; }
void Bike::BrakeUp() { braking = false; }

void Bike::StopBike() {
  accelerating = false;
  wheelie = false;
  // The brake stays on after this, so a fallen or finished bike slows to a halt. GetUp releases
  // it.
  braking = true;
  turnRight = false;
  turnLeft = false;
  if (BikeSound* sound = bikeSoundClass.Get()) sound->StopEngine();
}

// ---------------------------------------------------------------------------------------
// Steering, lean, wheelie and balance

Vector3 Bike::Angles() const {
  const Transform& t = transform();
  // A root's local angles are its world angles, without a round trip through a rotation.
  return t.parent() ? t.eulerAngles() : t.localEulerAngles();
}

// Has to choose between world and local angles by the same test as Angles, or reading and writing
// back would turn the bike.
void Bike::SetAngles(Vector3 degrees) {
  Transform& t = transform();
  if (t.parent())
    t.SetEulerAngles(degrees);
  else
    t.SetLocalEulerAngles(degrees);
}

// Changes the pitch and leaves yaw and roll to TiltBike.
void Bike::SetPitch(float pitch) {
  const Vector3 a = Angles();
  SetAngles({pitch, a.y, a.z});
}

int Bike::ControlScheme() const {
  const Settings* s = settingsClass.Get();
  // Without a settings record a freshly made Settings supplies the default.
  return s ? s->controls : Settings().controls;
}

bool Bike::ManualTransmission() const {
  const Settings* s = settingsClass.Get();
  return s ? s->manualTransmission : Settings().manualTransmission;
}

// Raising the front lowers the pitch below 0, which reads as just under 360. The limit of 305 in
// IsBikeWheelingMax is therefore a front wheel lifted by 55 degrees.
bool Bike::IsWheeling() const { return Functions::GetNegativeAngle(Pitch()) < -1; }
bool Bike::IsBikeWheelingMax() const { return Pitch() < 305 && IsWheeling(); }

bool Bike::IsFrontShockDown() const {
  const float p = Pitch();
  // The upper bound keeps wheelie angles such as 350 from passing as a dipped front.
  return p > 0 && p < 100;
}

// Off the road the shaking is six times as strong: at speed 100 it is 0.03 instead of 0.005.
float Bike::GetShakingAmount() const { return overBound ? speed / 3333.3333f : speed / 20000; }

void Bike::ShockAbsAnimate() {
  if (fell) return;
  const float dt = Time::deltaTime;
  float p = Pitch();
  bool acted = false;
  // Braking dips the front until maxFrontAngle. A raised front reads far above that angle, so a
  // wheelie is left alone here.
  if (braking && speed > 1 && p < maxFrontAngle) {
    p += shockAbsForce * dt;
    acted = true;
  }
  // Springs back five times as fast as it dipped and ends at 0 without overshooting. While
  // wheelieDown is set the pitch belongs to Wheelie, and both would pull against each other.
  if (IsFrontShockDown() && (!braking || speed <= 1) && !wheelieDown) {
    p = std::max(0.0f, p - 5 * shockAbsForce * dt);
    acted = true;
  }
  if (acted) SetPitch(p);
}

// Without an accelerometer tilting cannot steer, so the keys steer whatever the scheme.
bool Bike::KeysSteer() const { return ControlScheme() == 1 || !Input::hasAccelerometer(); }

void Bike::UpdateTurning() {
  if (!KeysSteer()) return;
  const float dt = Time::deltaTime;
  float t = turning;
  // Steering quickens with the lean.
  const float rate = turnRate / 1.5f + (std::abs(2 * t) + 0.1f);
  if (turnLeft)
    t -= rate * dt;
  else if (t < 0.7f)
    t += rate * dt;
  if (turnRight)
    t += rate * dt;
  else if (t > 0.7f)
    t -= rate * dt;
  // With no key held the lean would hover around 0.7, so anything between -1 and 1 settles at 0.
  if (!turnLeft && !turnRight && t >= -1 && t <= 1) t = 0;
  turning = t;
  LimitTurning();
}

void Bike::LimitTurning() {
  turning = std::clamp(turning, -turningMax, turningMax);
  if (IsWheeling() || wheelie) {
    // On the rear wheel the lean is held to half its maximum and no more than 18: a turningMax of
    // 30 allows 15, one of 40 allows 18.
    const float m = std::min(turningMax * 0.5f, 18.0f);
    turning = std::clamp(turning, -m, m);
  }
}

void Bike::KeyboardControls() {
  if (fell || raceFinish) return;
  // Under a popup (the first ride's steering choice) the keys only let go: the bike is
  // not ridden from behind it, and a key held as it opened still comes up.
  const bool covered = TopModalLayer() != nullptr;
  // The player's keys (KeyBindings); the pad's buttons ride in DesktopControls.
  const KeyBindings& keys = KeyBindings::Current();
  if (!covered && keys.KeyPressed(RaceAction::Throttle)) AccelerateDown();
  if (keys.KeyReleased(RaceAction::Throttle) && accelerating) accelerating = false;
  // Before the start the throttle is the one key that works, for revving on the line.
  if (!Game::raceStart) return;
  if (!covered && keys.KeyPressed(RaceAction::Brake)) braking = true;
  if (keys.KeyReleased(RaceAction::Brake)) braking = false;
  // Holding sets the flag again on each frame, so a turn resumes after StopBike cleared it. It is
  // cleared on release alone, so an idle key does not cancel a turn begun through TurnLeftDown.
  if (!covered && keys.KeyHeld(RaceAction::Left))
    turnLeft = true;
  else if (keys.KeyReleased(RaceAction::Left))
    turnLeft = false;
  if (!covered && keys.KeyHeld(RaceAction::Right))
    turnRight = true;
  else if (keys.KeyReleased(RaceAction::Right))
    turnRight = false;
  if (!covered && keys.KeyPressed(RaceAction::Wheelie)) WheelieDown();
  if (keys.KeyReleased(RaceAction::Wheelie)) WheelieUp();
  const Settings* settings = Settings::Live();
  if (!covered && settings && settings->manualTransmission) {
    if (keys.KeyPressed(RaceAction::GearUp)) GearUp();
    if (keys.KeyPressed(RaceAction::GearDown)) GearDown();
  }
}

void Bike::AccelerometerControls() {
  if (!KeysSteer() && !raceFinish && Game::raceStart) {
    // The player's calibration; at its defaults the reading passes through unchanged.
    const Settings* s = settingsClass.Get();
    const float reading = s ? s->SteeringTilt(Input::acceleration().x) : Input::acceleration().x;
    // The reading sets the lean to aim for rather than a rate: 0.5 with turnRate 30 aims at 22.5,
    // and Smooth moves the present lean towards it.
    const float target = reading * turnRate * 1.5f;
    if (target < 0) {
      turnLeft = true;
      turnRight = false;
      turning = Functions::Smooth(turning, target);
    } else if (target > 0) {
      turnRight = true;
      turnLeft = false;
      turning = Functions::Smooth(turning, target);
    } else {
      turnLeft = false;
      turnRight = false;
    }
    LimitTurning();
  }
  // Past the finish line the rider straightens up a degree a frame.
  if (raceFinish) {
    // The two steps come to rest between 0 and 1: 2.5 goes to 1.5 and then 0.5, while -0.5 goes to
    // 0.5.
    if (turning >= 1)
      turning -= 1;
    else if (turning < 0)
      turning += 1;
  }
}

void Bike::TiltBike() {
  // The bike yaws by an eighth of its lean, up to 10 degrees: a lean of 40 yaws it by 5. Without a
  // turn, leans under 0.8 give no yaw, so the view doesn't waver.
  float yaw = std::clamp(turning * 0.125f, -10.0f, 10.0f);
  if (!turnLeft && !turnRight && yaw > -0.1f && yaw < 0.1f) yaw = 0;
  Transform& t = transform();
  t.SetLocalEulerAngles({t.localEulerAngles().x, yaw, -turning});
}

void Bike::Wheelie() {
  const float dt = Time::deltaTime;
  const float p = Pitch();
  if (wheelie && !braking) {
    // At the highest angle the wheel is held there as long as the command lasts.
    if (!IsBikeWheelingMax()) SetPitch(p - wheelieRate * dt);
    // The longer the wheel is held up, the slower it rises.
    if (wheelieRate > 0) wheelieRate -= 3 * wheelieRate * dt;
    return;
  }
  // The command has ended, or the brake is on, with the front still up: wheelieDown remembers that
  // the front is dropping until it has landed.
  if (!wheelieDown && IsWheeling()) wheelieDown = true;
  // The front falls past level and dips to maxFrontAngle before this ends; then ShockAbsAnimate
  // may spring it back to 0. The window of 10 degrees keeps high wheelie readings from counting as
  // landed.
  if (wheelieDown && p > maxFrontAngle && p < maxFrontAngle + 10) wheelieDown = false;
  if ((IsWheeling() || wheelieDown) && !fell) SetPitch(p + wheelieRate * dt);
  // Recovers the rate spent while the wheel was up, so the front drops faster the longer it falls.
  if (wheelieRate < wheelieMaxRate) wheelieRate += 100 * dt;
}

void Bike::UpdateBalance() {
  // No balance is lost while the bike blinks after getting up, which gives the rider time to
  // settle.
  if (fell || raceFinish || flashCountdown != 0) return;
  const float dt = Time::deltaTime;
  if (overBound) {
    // Balance drains with speed: at 100 it loses 50 a second, so a balance of 100 lasts two
    // seconds. Back on the road it recovers by 20 a second.
    if (balance > 0) balance -= speed * 0.5f * dt;
  } else if (balance < balanceMax) {
    balance += 20 * dt;
  }
  if (balance <= 0) Fall();
}

void Bike::WheelieDown() {
  if (fell || !Game::raceStart) return;
  // The clutch is pulled when the wheel is still down, which starts the free revving in
  // UpdateRpmPercent.
  if (!clutch && !IsWheeling()) clutch = true;
  wheelie = true;
  stopped = false;
}

void Bike::WheelieUp() {
  if (fell || raceFinish || !Game::raceStart) return;
  wheelie = false;
  // A bike at rest has no revs to bring down to a road speed, so the clutch and needle are left
  // alone.
  if (!stopped) {
    clutch = false;
    rpmDown = true;
  }
}

void Bike::TurnLeftDown() { turnLeft = true; }
void Bike::TurnLeftUp() { turnLeft = false; }
void Bike::TurnRightDown() { turnRight = true; }
void Bike::TurnRightUp() { turnRight = false; }

void Bike::CancelAllCommands() {
  // Goes through WheelieUp rather than clearing the flag, so the clutch is let go too.
  WheelieUp();
  turnLeft = false;
  braking = false;
  turnRight = false;
  accelerating = false;
}

// ---------------------------------------------------------------------------------------
// Contacts, falls and bounds

bool Bike::IsTunnelCollider(const std::string& name) {
  return name == "tunnelStart" || name == "tunnelEnd";
}

bool Bike::IsItemCollider(const std::string& name) {
  return name == "itemTime" || name == "itemMoney" || name == "itemCristal";
}

bool Bike::IsTrackCollider(const std::string& name) { return name == "track" || name == "Plane"; }

void Bike::OnTriggerEnter(GameObject& other) {
  if (raceFinish) return;
  // A copy, since GetItem can destroy the object that owns the name.
  const std::string name = other.name();
  const bool tunnel = IsTunnelCollider(name);
  const bool item = IsItemCollider(name);
  if (tunnel) SetIsInTunnel(name);
  if (item) GetItem(other);
  if (tunnel || item || IsTrackCollider(name)) return;
  // Obstacles are ignored in debug rides and while blinking after a fall; tunnels and items above
  // still work.
  if (debug || flashCountdown != 0) return;
  // Kept from before the loss below, so the fallen bike starts with the speed of the impact.
  const float contactSpeed = speed;
  speed *= 0.75f;
  turning *= 0.2f;
  // Sliding into more obstacles costs speed, for example 80, 60, 45, but does not start a second
  // fall.
  if (fell) return;
  Fall();
  float halfWidth = 0;
  if (const BoxCollider* box = other.GetComponent<BoxCollider>())
    halfWidth = std::abs(box->size.x * other.transform().lossyScale().x) * 0.5f;
  FallenBike::Spawn(*this, contactSpeed, other.transform().position().x, halfWidth);
}

void Bike::SetIsInTunnel(const std::string& name) {
  if (name == "tunnelStart") inTunnel = true;
  if (name == "tunnelEnd") inTunnel = false;
  SetEcho();
  SetBikeLighting();
}

AudioSource* Bike::EngineSource() const {
  if (BikeSound* sound = bikeSoundClass.Get())
    if (AudioSource* s = sound->source()) return s;
  // Falls back to a source on the bike itself when the sound component has none.
  return gameObject().GetComponent<AudioSource>();
}

void Bike::SetEcho() {
  if (AudioSource* s = EngineSource()) s->echoWetMix = inTunnel ? 0.4f : 0.0f;
}

void Bike::SetBikeLighting() {
  const float c = inTunnel ? kTunnelLight : 1.0f;
  SetSpriteTint(panel.Get(), c);
  SetSpriteTint(leftHand.Get(), c);
  SetSpriteTint(rightHand.Get(), c);
  SetSpriteTint(rightHandAccel.Get(), c);
  if (GameObject* m = mirrors.Get()) {
    if (Transform* l = m->transform().Find("L")) SetSpriteTint(&l->gameObject(), c);
    if (Transform* r = m->transform().Find("R")) SetSpriteTint(&r->gameObject(), c);
  }
}

void Bike::GetItem(GameObject& obj) {
  const std::string& name = obj.name();
  if (name == "itemTime") {
    Game::levelTime += 10;
    AudioManager::Play("time", 1);
    CreateTxtItem("time", 10);
  } else if (name == "itemMoney") {
    // Counts pieces picked up, while the text shows 10 for each.
    Game::itemsMoneyGot += 1;
    AudioManager::Play("money", 1);
    CreateTxtItem("money", 10);
  } else if (name == "itemCristal") {
    DataManager::cristal += 1;
    AudioManager::Play("cristal", 0.7f);
    CreateTxtItem("cristal", 1);
  } else {
    // Leaves before the Destroy below, so an object of another name is not removed.
    return;
  }
  Destroy(obj);
}

void Bike::CreateTxtItem(const std::string& item, float value) {
  Debug::Log("item " + item + " " + FloatToText(value));
  GameObject* holder = FindObject("PopupManager");
  if (PopupManager* popups = holder ? holder->GetComponent<PopupManager>() : nullptr)
    popups->CreateTxtItem(item, value);
}

void Bike::Fall() {
  // Both a contact and lost balance lead here; one fall must not run twice.
  if (fell) return;
  if (MeshRenderer* marker = hitRend.Get()) marker->enabled = true;
  CallLater(0.05f, &Bike::HideHit);
  AudioManager::Play("hit", 1);
  HideBike();
  // The tip stays until GetUp: TiltBike carries the pitch over, and the other pitch steps stand
  // back while fell is set.
  SetAngles({30, 0, 0});  // the view tips towards the road
  StopBike();
  fell = true;
}

void Bike::HideHit() {
  if (MeshRenderer* marker = hitRend.Get()) marker->enabled = false;
}

void Bike::GetUp() {
  FallenBike::Clear();
  ShowBike();
  SetAngles({0, 0, 0});
  // Back to the middle of the road and to ground level, at the distance already reached.
  transform().SetPosition({0, 0, transform().position().z});
  // Set back on the road, not ridden there: nothing on the way is touched.
  if (BoxCollider* box = gameObject().GetComponent<BoxCollider>()) box->MarkPlaced();
  fell = false;
  if (BikeSound* sound = bikeSoundClass.Get()) sound->PlayEngine();
  braking = false;
  gear = 1;
  // Thirty steps of a tenth of a second: for three seconds obstacles and lost balance cannot bring
  // the bike down.
  flashCountdown = 30;
  balance = balanceMax;
  // A second continue restarts the blinking rather than running two timers.
  CancelCalls(&Bike::FlashBike);
  CallEvery(0.0f, 0.1f, &Bike::FlashBike);
}

void Bike::FlashBike() {
  if (flashCountdown > 0) {
    // Toggles on each step, and the last call ends on ShowBike so the parts cannot be left hidden.
    if (hide)
      ShowBike();
    else
      HideBike();
    flashCountdown -= 1;
  } else {
    CancelCalls(&Bike::FlashBike);
    ShowBike();
  }
}

void Bike::HideBike() {
  // ShowBike must list the same parts, or one hidden here would not return.
  for (const Ref<GameObject>* part : {&panel, &rightHand, &rightHandAccel, &leftHand, &rpmArrow,
                                      &rpmStripes, &txtSpeed, &speedArrow, &mirrors})
    if (GameObject* o = part->Get()) o->SetActive(false);
  hide = true;
}

void Bike::ShowBike() {
  for (const Ref<GameObject>* part : {&panel, &rightHand, &rightHandAccel, &leftHand, &rpmArrow,
                                      &rpmStripes, &txtSpeed, &speedArrow, &mirrors})
    if (GameObject* o = part->Get()) o->SetActive(true);
  hide = false;
}

void Bike::CheckOverBound() {
  const float x = transform().position().x;
  // Exactly on the bound still counts as on the road.
  overBound = x > RoadManager::GetTrackBoundX("right") || x < RoadManager::GetTrackBoundX("left");
}

void Bike::SetStartDebug() {
  // The "moto" child is kept for debug rides and removed from normal ones.
  if (debug) return;
  if (Transform* model = transform().Find("moto")) Destroy(model->gameObject());
}

}  // namespace motovia
