// Sound through OpenAL Soft: an AL source per AudioSource, its gain the source's volume
// times the effects group's "sfxVol" (decibels, -80 silent) for effect sources, its pitch
// and looping followed every frame, and the echo as an EFX effect slot fed through a send
// whose level is the source's echoWetMix. Without the effects extension the echo is left
// out (logged once). Clips come from the clip synthesiser by name.
#pragma once

#include <map>
#include <memory>
#include <string>

#include "platform/audio/AudioDevice.h"

namespace motovia {

class OpenAlAudioDevice : public AudioDevice {
 public:
  // Opens the default output; null with the reason when there is none.
  static std::unique_ptr<OpenAlAudioDevice> Open(std::string* error);
  ~OpenAlAudioDevice() override;

  void Add(AudioSource& source) override;
  void Remove(AudioSource& source) override;
  void Play(AudioSource& source) override;
  void Stop(AudioSource& source) override;
  void Advance(float unscaledDeltaTime) override;
  float ClipLength(const std::string& clip) const override;

  bool hasEcho() const;
  // The gain an effect source gets from the group's level in decibels.
  static float GroupGain(float decibels);

 private:
  OpenAlAudioDevice();
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

}  // namespace motovia
