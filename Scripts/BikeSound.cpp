// The bike's engine sound: which loop plays on the bike's own source, and restarting it.
#include "Scripts/BikeSound.h"

#include <algorithm>

#include "Scripts/Bike.h"
#include "Scripts/BikesManager.h"
#include "Scripts/Game.h"
#include "Scripts/Settings.h"
#include "platform/audio/AudioDevice.h"
#include "platform/core/Debug.h"
#include "platform/core/Engine.h"
#include "platform/core/TypeRegistry.h"

namespace motovia {

void BikeSound::Describe(TypeBuilder<BikeSound>& b) {
  b.Field("engine", &BikeSound::engine)
      .Field("corte", &BikeSound::corte)
      .Field("pitchMin", &BikeSound::pitchMin)
      .Field("pitchMax", &BikeSound::pitchMax)
      .Field("audioSource", &BikeSound::audioSource)
      .Field("playingNow", &BikeSound::playingNow)
      .Field("bikeClass", &BikeSound::bikeClass)
      .Field("rpmPercent", &BikeSound::rpmPercent)
      .Field("audioPitch", &BikeSound::audioPitch)
      .Field("accelerating", &BikeSound::accelerating)
      .Field("changingGear", &BikeSound::changingGear)
      .Field("curBike", &BikeSound::curBike)
      .Field("setClass", &BikeSound::setClass)
      .Method("PlayEngine", &BikeSound::PlayEngine)
      .Method("StopEngine", &BikeSound::StopEngine);
}

void BikeSound::Awake() {
  // Found at once, so the bike can restart the engine before this sound has started.
  if (!audioSource) audioSource = gameObject().GetComponent<AudioSource>();
  if (!bikeClass) bikeClass = gameObject().GetComponent<Bike>();
  if (!audioSource) Debug::Log("BikeSound: " + transform().Path() + " has no sound source");
}

void BikeSound::Start() {
  setClass = Settings::Live();
  curBike = BikesManager::curBike;
  PlayEngine();
}

void BikeSound::Update() {
  const Bike* bike = bikeClass.Get();
  if (!bike) return;
  rpmPercent = bike->rpmPercent;
  accelerating = bike->accelerating;
  changingGear = bike->changingGear;
  audioPitch = pitchMin + (pitchMax - pitchMin) * rpmPercent / 100;
  AudioSource* s = source();
  if (!s || !s->isPlaying()) return;
  float p = 1;
  if (playingNow != "corte") {
    if (!(accelerating && bike->wheelie && !changingGear)) {
      // Off the throttle the note drops a little; at the stop line it idles.
      audioPitch = rpmPercent < 10 && Game::raceStart ? pitchMin : audioPitch * 0.95f;
    }
    p = bike->wheelie ? audioPitch * 1.05f : audioPitch;
  }
  audioPitch = std::clamp(p, pitchMin, pitchMax);
  s->pitch = audioPitch;
}

AudioSource* BikeSound::source() const { return audioSource.Get(); }

bool BikeSound::SoundOn() const {
  if (const Settings* s = setClass.Get()) return s->sound;
  if (const Settings* s = Settings::Live()) return s->sound;
  return Settings().sound;
}

void BikeSound::Play(const std::string& clip, const char* which) {
  AudioSource* s = source();
  if (!s) return;
  s->clip = clip;
  playingNow = which;
  if (!SoundOn()) return;
  // Stopping rewinds: a restart or a change of loop always begins at the clip's start.
  s->Stop();
  s->Play();
  s->loop = true;
}

void BikeSound::PlayEngine() { Play(engine, "engine"); }
void BikeSound::PlayEngineHigh() { Play(corte, "corte"); }

void BikeSound::StopEngine() {
  if (AudioSource* s = source()) s->Stop();
}

void BikeSound::UpdateClip(bool wheelieHeld, float bikeRpmPercent) {
  if (!source()) return;
  if (wheelieHeld && bikeRpmPercent > 94) {
    if (playingNow != "corte") PlayEngineHigh();
  } else if (playingNow != "engine") {
    PlayEngine();
  }
}

}  // namespace motovia
