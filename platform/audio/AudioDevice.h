// Sound sources and the device that plays them. Sources keep their own state (clip,
// volume, pitch, looping, playing, position); a device turns that into sound. The null
// device plays into nothing but keeps time, so a one-shot ends when its clip would.
#pragma once

#include <map>
#include <string>
#include <vector>

#include "platform/core/Behaviour.h"
#include "platform/core/EngineService.h"

namespace motovia {

template <class T>
class TypeBuilder;
class AudioSource;

// Kept by the engine as the service AudioDevice; the app may swap in a real device.
class AudioDevice : public EngineService {
 public:
  virtual void Add(AudioSource& source) = 0;
  virtual void Remove(AudioSource& source) = 0;
  virtual void Play(AudioSource& source) = 0;
  virtual void Stop(AudioSource& source) = 0;
  // Called once a frame after step 6 with the real frame time.
  virtual void Advance(float unscaledDeltaTime) = 0;
  // Length of a clip in seconds at pitch 1; 0 when unknown.
  virtual float ClipLength(const std::string& clip) const = 0;
  void EndFrame(float unscaledDeltaTime) final { Advance(unscaledDeltaTime); }

 protected:
  // For devices: the source's playing state and position in its clip, as they know them.
  static void SetPlayState(AudioSource& source, bool playing, double position);
};

class NullAudioDevice : public AudioDevice {
 public:
  void Add(AudioSource& source) override { sources_.push_back(&source); }
  void Remove(AudioSource& source) override;
  void Play(AudioSource& source) override;
  void Stop(AudioSource& source) override;
  void Advance(float unscaledDeltaTime) override;
  float ClipLength(const std::string& clip) const override;
  // Tests and tools say how long a clip is; unknown clips last kDefaultClipLength.
  void SetClipLength(const std::string& clip, float seconds) { lengths_[clip] = seconds; }
  static constexpr float kDefaultClipLength = 1.0f;

 private:
  std::vector<AudioSource*> sources_;
  std::map<std::string, float> lengths_;
};

// The effects group's exposed levels ("sfxVol" in decibels, -80 silent), and the player's
// own levels of the music and of everything else (0 to 1; 1 when never set).
struct AudioMixer {
  static constexpr const char* kMusicLevel = "musicLevel";
  static constexpr const char* kEffectsLevel = "effectsLevel";
  static inline std::map<std::string, float> parameters;
  // The player's level for a music source or for any other, within 0..1.
  static float PlayerLevel(bool music) {
    const float level = GetFloat(music ? kMusicLevel : kEffectsLevel, 1);
    return level > 0 ? (level < 1 ? level : 1) : 0;
  }
  static void SetFloat(const std::string& name, float value) { parameters[name] = value; }
  static float GetFloat(const std::string& name, float fallback = 0) {
    auto it = parameters.find(name);
    return it == parameters.end() ? fallback : it->second;
  }
};

class AudioSource : public Behaviour {
 public:
  AudioSource() = default;
  ~AudioSource() override;
  static void Describe(TypeBuilder<AudioSource>& b);

  std::string clip;
  float volume = 1;
  float pitch = 1;
  bool loop = false;
  bool playOnAwake = false;
  bool mute = false;
  bool effectsGroup = true;  // routed through the "sfxVol" group (music is not)
  bool music = false;        // the player's music level applies to it, else the effects'
  float echoWetMix = 0;      // 0..1, the echo effect's wet level on this source

  void Play();
  void Stop();
  bool isPlaying() const { return playing_; }
  // Seconds into the clip.
  double time() const { return position_; }

  void Awake() override;
  void OnDisable() override;

 private:
  friend class NullAudioDevice;
  friend class AudioDevice;
  bool playing_ = false;
  double position_ = 0;
  bool registered_ = false;
};

inline void AudioDevice::SetPlayState(AudioSource& source, bool playing, double position) {
  source.playing_ = playing;
  source.position_ = position;
}

}  // namespace motovia
