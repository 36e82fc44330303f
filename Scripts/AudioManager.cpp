/*
 * Gives each configured sound its own audio source and plays or stops them by name through static
 * calls. The first manager to wake registers itself in `instance`, survives scene changes and
 * builds the sources; the static methods reach the sounds through that reference. Before playing,
 * the music or sound switch is read from the live settings, so a changed switch takes effect at
 * the next call.
 */
#include "Scripts/AudioManager.h"

#include "Scripts/Settings.h"
#include "platform/core/Debug.h"
#include "platform/core/Engine.h"
#include "platform/core/Numbers.h"
#include "platform/core/TypeRegistry.h"

namespace motovia {

void AudioManager::Describe(TypeBuilder<AudioManager>& b) {
  b.Field("sounds", &AudioManager::sounds)
      .Field("mixerGroup", &AudioManager::mixerGroup)
      .Static("instance", &instance)
      .Static("setClass", &setClass)
      .Static("trilhaSource", &trilhaSource);
}

void AudioManager::Awake() {
  if (instance) {
    // A later copy leaves before it builds any sources, so the sounds exist once.
    Destroy(gameObject());
    return;
  }
  instance = this;
  KeepAcrossScenes(gameObject());
  for (Sound& entry : sounds) {
    AudioSource* source = gameObject().AddComponent<AudioSource>();
    source->clip = entry.clip;
    source->volume = entry.volume;
    source->loop = entry.loop;
    source->effectsGroup = !mixerGroup.empty();
    source->music = entry.name == "trilha" || entry.name == "trilha2";
    entry.source = source;
  }
  setClass = Settings::Live();
}

bool AudioManager::Switch(bool music) {
  const Settings* settings = setClass.Get();
  // The reference taken in Awake may be empty; the settings live now, then the defaults, stand in.
  if (!settings) settings = Settings::Live();
  const Settings defaults;
  if (!settings) settings = &defaults;
  return music ? settings->music : settings->sound;
}

void AudioManager::Play(const std::string& name, float pitch) {
  // Runs and tests read from the status log when the game asked for a sound.
  Debug::Log("sound " + name + " " + FloatToText(pitch));
  AudioManager* manager = instance.Get();
  if (!manager) return;
  for (Sound& entry : manager->sounds) {
    // The loop has no early exit, so entries sharing a name all play.
    if (entry.name != name) continue;
    AudioSource* source = entry.source.Get();
    if (name == "trilha") {
      if (Switch(true)) PlayTrilha(entry);
    } else if (name == "trilha2") {
      if (Switch(true) && source) source->Play();
    } else if (Switch(false) && source) {
      source->Play();
      source->pitch = pitch;
    }
  }
}

void AudioManager::Stop(const std::string& name) {
  AudioManager* manager = instance.Get();
  if (!manager) return;
  for (Sound& entry : manager->sounds)
    if (entry.name == name && entry.source) entry.source->Stop();
}

void AudioManager::PlayTrilha(Sound& snd) {
  // The first source chosen stays, and StopTrilha stops that one.
  if (!trilhaSource) trilhaSource = snd.source;
  AudioSource* source = trilhaSource.Get();
  if (source && !source->isPlaying()) source->Play();
}

void AudioManager::StopTrilha() {
  if (AudioSource* source = trilhaSource.Get()) source->Stop();
}

}  // namespace motovia
