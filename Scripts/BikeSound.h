// The bike's engine sound: the engine loop, whose pitch follows the engine speed, and the
// rev-limiter loop during wheelies at high revs, on the bike object's own sound source.
#pragma once

#include <string>

#include "platform/core/Behaviour.h"

namespace motovia {

template <class T>
class TypeBuilder;
class AudioSource;
class Bike;
class Settings;

class BikeSound : public Behaviour {
 public:
  static void Describe(TypeBuilder<BikeSound>& b);

  std::string engine = "engine";  // template: the engine loop
  std::string corte = "corte";    // template: the rev-limiter loop
  float pitchMin = 0.5f;          // template: pitch at 0 % engine speed
  float pitchMax = 1.5f;          // template: pitch at 100 %
  Ref<AudioSource> audioSource;
  std::string playingNow = "engine";  // "engine" or "corte"
  Ref<Bike> bikeClass;
  float rpmPercent = 0;
  float audioPitch = 0;
  bool accelerating = false;
  bool changingGear = false;
  int curBike = 0;
  Ref<Settings> setClass;

  void Awake() override;
  void Start() override;
  // Follows the engine speed with the loop's pitch.
  void Update() override;

  // (Re)starts the engine loop / the rev-limiter loop from the clip's start.
  void PlayEngine();
  void PlayEngineHigh();
  void StopEngine();
  // The bike's sound step, once a frame: the limiter loop during a wheelie near the red
  // line, the engine loop otherwise.
  void UpdateClip(bool wheelieHeld, float bikeRpmPercent);

  // The bike object's sound source; null when the bike has none.
  AudioSource* source() const;

 private:
  void Play(const std::string& clip, const char* which);
  bool SoundOn() const;
};

}  // namespace motovia
