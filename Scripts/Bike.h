// The rider's motorbike in the race, seen from the seat: drive train and cockpit gauges,
// steering, balance and wheelie, contacts, falls and the road's edges. Lives on the scene
// object "bike" for one load of the race scene.
#pragma once

#include <array>
#include <string>

#include "platform/core/Behaviour.h"

namespace motovia {

template <class T>
class TypeBuilder;
class Settings;
class BikeSound;
class MeshRenderer;
class AudioSource;

class Bike : public Behaviour {
 public:
  static void Describe(TypeBuilder<Bike>& b);

  // --- fields, in the game's declaration order ---
  int curBike = 0;
  float torque = 20;          // template, +10 % with "Acceleration"
  float topSpeed = 200;       // template, +10 % with "Speed"
  float brakeRate = 60;       // template, +10 % with "Brakes"
  float wheelieMaxRate = 60;  // template
  float wheelieRate = 0;
  float balanceMax = 100;  // template
  float balance = 0;
  float speed = 0;
  float rpmPercent = 0;
  float rpmArrowMaxAngle = -270;    // template
  float speedArrowMaxAngle = -270;  // template
  std::array<float, 7> gearSpeed{};
  Ref<GameObject> bike;
  float turning = 0;
  float turnRate = 30;    // template, +10 % with "Handling"
  float turningMax = 40;  // template, +10 % with "Handling"
  bool accelerating = false;
  bool wheelie = false;
  bool braking = false;
  bool turnRight = false;
  bool turnLeft = false;
  bool fell = false;
  bool overBound = false;
  bool stopped = false;
  bool inTunnel = false;
  bool clutch = false;
  int gear = 0;
  int gears = 5;  // template, 1 to 6
  bool changingGear = false;
  Ref<BikeSound> bikeSoundClass;
  float shockAbsForce = 6;
  bool debug = false;
  bool wheelieDown = false;
  bool raceFinish = false;
  bool hide = false;
  bool rpmDown = false;
  float maxFrontAngle = 5;
  float flashCountdown = 0;
  float speedPercent = 0;
  Ref<GameObject> hit;
  Ref<MeshRenderer> hitRend;
  Ref<GameObject> panel, rightHand, leftHand, rightHandAccel, rpmArrow, rpmStripes, speedArrow,
      txtSpeed, mirrors;
  Ref<Settings> settingsClass;

  // --- lifecycle ---
  void Start() override;
  void Update() override;
  void OnTriggerEnter(GameObject& other) override;

  // --- drive train ---
  void SlowUpdate();
  void AccelerateDown();
  void AccelerateUp();
  void BrakeDown();
  void BrakeUp();
  void GearUp();
  void GearDown();
  void Brake();
  void SetGearSpeed();
  void ChangeGears();
  void DisableChangingGear();
  void StopBike();

  // --- steering, balance and wheelie ---
  void UpdateTurning();
  void KeyboardControls();
  void AccelerometerControls();
  void TiltBike();
  void Wheelie();
  void UpdateBalance();
  void ShockAbsAnimate();
  void LimitTurning();
  void WheelieDown();
  void WheelieUp();
  void TurnLeftDown();
  void TurnLeftUp();
  void TurnRightDown();
  void TurnRightUp();
  void CancelAllCommands();
  bool IsWheeling() const;
  bool IsBikeWheelingMax() const;
  bool IsFrontShockDown() const;
  float GetShakingAmount() const;

  // --- contacts, falls and bounds ---
  void Fall();
  void HideHit();
  void GetUp();
  void FlashBike();
  void HideBike();
  void ShowBike();
  void CheckOverBound();
  void SetStartDebug();
  static bool IsTunnelCollider(const std::string& name);
  static bool IsItemCollider(const std::string& name);
  static bool IsTrackCollider(const std::string& name);
  void SetIsInTunnel(const std::string& name);
  void SetEcho();
  void SetBikeLighting();
  void GetItem(GameObject& obj);

 private:
  // Per-frame steps of the drive train, in the order Update runs them.
  void MoveBike();
  void UpdateRpmPercent();
  void UpdateRpmGauges();
  void UpdateSpeed();
  void UpdateHand();
  void UpdateChangingGear();
  void UpdateStopped();
  void UpdateEngineSound();

  // The speed limit of the current gear (0 in neutral).
  float GearLimit() const;
  // The bike's rotation angles in the world, each in [0, 360).
  Vector3 Angles() const;
  void SetAngles(Vector3 degrees);
  float Pitch() const { return Angles().x; }
  void SetPitch(float pitch);
  // The settings the bike follows; the record's defaults when there is none.
  bool KeysSteer() const;
  int ControlScheme() const;
  bool ManualTransmission() const;
  // The bike's own sound output, if it has one.
  AudioSource* EngineSource() const;

  // The floating label of a collected item, shown by the race's popup manager.
  void CreateTxtItem(const std::string& item, float value);
};

}  // namespace motovia
