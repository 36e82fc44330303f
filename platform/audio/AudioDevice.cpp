/*
 * Keeps the playing state of sound sources and lets it run on without making sound. A source
 * registers with the engine's AudioDevice service and sends Play and Stop through it; the null
 * device writes the state back into the source, and Advance moves it on by the frame time.
 */
#include "platform/audio/AudioDevice.h"

#include <algorithm>

#include "platform/core/Engine.h"
#include "platform/core/TypeRegistry.h"

namespace motovia {

void NullAudioDevice::Remove(AudioSource& source) { std::erase(sources_, &source); }

void NullAudioDevice::Play(AudioSource& source) {
  source.playing_ = true;
  source.position_ = 0;
}

void NullAudioDevice::Stop(AudioSource& source) {
  source.playing_ = false;
  source.position_ = 0;
}

void NullAudioDevice::Advance(float dt) {
  for (AudioSource* s : sources_) {
    if (!s->playing_) continue;
    // Pitch scales the clock: 0.1 s at pitch 2 moves 0.2 s. A negative pitch counts as 0.
    s->position_ += static_cast<double>(dt) * std::max(0.0f, s->pitch);
    const float length = ClipLength(s->clip);
    if (s->position_ < length) continue;
    // A loop keeps its overshoot: 1.25 in a clip of 1 s goes on at 0.25. Length 0 is kept from
    // fmod, which would give NaN.
    if (s->loop && length > 0)
      s->position_ = std::fmod(s->position_, static_cast<double>(length));
    else
      s->playing_ = false;
  }
}

float NullAudioDevice::ClipLength(const std::string& clip) const {
  auto it = lengths_.find(clip);
  return it == lengths_.end() ? kDefaultClipLength : it->second;
}

// The null device holds raw pointers, so a source must leave its list before it dies.
AudioSource::~AudioSource() {
  if (registered_ && Engine::HasCurrent()) Engine::Current().service<AudioDevice>().Remove(*this);
}

void AudioSource::Describe(TypeBuilder<AudioSource>& b) {
  b.Field("clip", &AudioSource::clip)
      .Field("volume", &AudioSource::volume)
      .Field("pitch", &AudioSource::pitch)
      .Field("loop", &AudioSource::loop)
      .Field("playOnAwake", &AudioSource::playOnAwake)
      .Field("mute", &AudioSource::mute)
      .Field("effectsGroup", &AudioSource::effectsGroup)
      .Field("music", &AudioSource::music)
      .Field("echoWetMix", &AudioSource::echoWetMix)
      .Field("playing", &AudioSource::playing_)
      .Method("Play", &AudioSource::Play)
      .Method("Stop", &AudioSource::Stop);
}

void AudioSource::Awake() {
  gameObject().engine().service<AudioDevice>().Add(*this);
  registered_ = true;
  if (playOnAwake) Play();
}

void AudioSource::Play() {
  if (!registered_) {
    gameObject().engine().service<AudioDevice>().Add(*this);
    registered_ = true;
  }
  gameObject().engine().service<AudioDevice>().Play(*this);
}

void AudioSource::Stop() {
  if (registered_) gameObject().engine().service<AudioDevice>().Stop(*this);
}

void AudioSource::OnDisable() { Stop(); }

}  // namespace motovia
