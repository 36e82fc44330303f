// The game's named sounds and its two pieces of music, under the sound and music switches
// of the settings. One manager lives for the whole run; copies placed in later scenes
// remove themselves as soon as they are made.
#pragma once

#include <string>
#include <vector>

#include "Scripts/Sound.h"
#include "platform/core/Behaviour.h"

namespace motovia {

template <class T>
class TypeBuilder;
class Settings;

class AudioManager : public Behaviour {
 public:
  static void Describe(TypeBuilder<AudioManager>& b);

  static inline Ref<AudioManager> instance;
  std::vector<Sound> sounds;                    // scene
  std::string mixerGroup = "sfx";               // scene: the group every source plays into
  static inline Ref<Settings> setClass;         // the live settings, taken at creation
  static inline Ref<AudioSource> trilhaSource;  // the menu music's source, once chosen

  void Awake() override;

  // Plays every entry of that name that its switch allows ("trilha" and "trilha2" follow
  // the music switch, every other name the sound switch); nothing without a manager.
  static void Play(const std::string& name, float pitch);
  static void Stop(const std::string& name);
  // The menu music, never restarted while it plays.
  static void PlayTrilha(Sound& snd);
  static void StopTrilha();

 private:
  static bool Switch(bool music);
};

}  // namespace motovia
