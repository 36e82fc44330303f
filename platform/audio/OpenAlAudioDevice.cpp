/*
 * Plays each AudioSource through its own OpenAL source, kept in a map by the AudioSource's
 * address, with one AL buffer per clip name shared by all voices. Open brings up the device, then
 * the context, then the optional echo, and the other methods rely on that context being current.
 * Play binds the clip and starts it; Advance then pushes the source's settings to AL each frame
 * and writes the playing state and position back. The map does not own its sources, so a source
 * must be removed before it is destroyed, or Advance would follow a dead pointer.
 */
#include "platform/audio/OpenAlAudioDevice.h"

#include <AL/al.h>
#include <AL/alc.h>
#if __has_include(<AL/efx.h>)
#include <AL/efx.h>
#endif

#include <algorithm>
#include <cmath>

#include "platform/audio/ClipLibrary.h"
#include "platform/core/Engine.h"

namespace motovia {

namespace {

// At this level the formula alone would still give 10^(-80/20) = 0.0001; GroupGain returns a true
// zero instead.
constexpr float kSilentDecibels = -80;

void LogLine(const std::string& line) {
  if (Engine::HasCurrent()) Engine::Current().Log(line);
}

#if __has_include(<AL/efx.h>)
// The effects extension's entry points, found at run time.
struct Efx {
  LPALGENEFFECTS GenEffects = nullptr;
  LPALDELETEEFFECTS DeleteEffects = nullptr;
  LPALEFFECTI Effecti = nullptr;
  LPALEFFECTF Effectf = nullptr;
  LPALGENAUXILIARYEFFECTSLOTS GenSlots = nullptr;
  LPALDELETEAUXILIARYEFFECTSLOTS DeleteSlots = nullptr;
  LPALAUXILIARYEFFECTSLOTI Sloti = nullptr;
  LPALGENFILTERS GenFilters = nullptr;
  LPALDELETEFILTERS DeleteFilters = nullptr;
  LPALFILTERI Filteri = nullptr;
  LPALFILTERF Filterf = nullptr;

  static bool Offered(ALCdevice* device) {
    return alcIsExtensionPresent(device, "ALC_EXT_EFX") == ALC_TRUE;
  }
  // One send a source, for the echo.
  static const ALCint* ContextAttributes() {
    // A list of key and value pairs ended by a zero; static, so the returned pointer stays good.
    static const ALCint attributes[] = {ALC_MAX_AUXILIARY_SENDS, 1, 0};
    return attributes;
  }
  template <class F>
  static bool Find(F& f, const char* name) {
    f = reinterpret_cast<F>(alGetProcAddress(name));
    return f != nullptr;
  }
  // Stops at the first name not found, leaving the later pointers null, so the effect calls may be
  // used only after this returned true.
  bool Load() {
    return Find(GenEffects, "alGenEffects") && Find(DeleteEffects, "alDeleteEffects") &&
           Find(Effecti, "alEffecti") && Find(Effectf, "alEffectf") &&
           Find(GenSlots, "alGenAuxiliaryEffectSlots") &&
           Find(DeleteSlots, "alDeleteAuxiliaryEffectSlots") &&
           Find(Sloti, "alAuxiliaryEffectSloti") && Find(GenFilters, "alGenFilters") &&
           Find(DeleteFilters, "alDeleteFilters") && Find(Filteri, "alFilteri") &&
           Find(Filterf, "alFilterf");
  }
  // A tunnel's slap-back: short repeats that die away quickly.
  void MakeEcho(ALuint& effect, ALuint& slot) {
    GenEffects(1, &effect);
    Effecti(effect, AL_EFFECT_TYPE, AL_EFFECT_ECHO);
    Effectf(effect, AL_ECHO_DELAY, 0.08f);
    Effectf(effect, AL_ECHO_LRDELAY, 0.06f);
    Effectf(effect, AL_ECHO_DAMPING, 0.5f);
    Effectf(effect, AL_ECHO_FEEDBACK, 0.35f);
    GenSlots(1, &slot);
    Sloti(slot, AL_EFFECTSLOT_EFFECT, static_cast<ALint>(effect));
  }
  // The zero checks also keep this callable when Load failed or never ran: the ids are then 0 and
  // the null entry points are not touched.
  void DeleteEcho(ALuint effect, ALuint slot) {
    if (slot) DeleteSlots(1, &slot);
    if (effect) DeleteEffects(1, &effect);
  }
  ALuint NewFilter() {
    ALuint filter = 0;
    GenFilters(1, &filter);
    return filter;
  }
  void DeleteFilter(ALuint filter) {
    if (filter) DeleteFilters(1, &filter);
  }
  // The source's send into the echo at level wet, or no send at 0.
  void Send(ALuint source, ALuint slot, ALuint filter, float wet) {
    if (wet > 0) {
      Filteri(filter, AL_FILTER_TYPE, AL_FILTER_LOWPASS);
      Filterf(filter, AL_LOWPASS_GAIN, wet);
      // With the treble gain at 1 the low-pass takes nothing off the highs, so the filter serves
      // as a plain volume on the send.
      Filterf(filter, AL_LOWPASS_GAINHF, 1.0f);
      // AL copies the filter's settings when it is attached, so a new level is heard only by
      // attaching it again.
      alSource3i(source, AL_AUXILIARY_SEND_FILTER, static_cast<ALint>(slot), 0,
                 static_cast<ALint>(filter));
    } else {
      alSource3i(source, AL_AUXILIARY_SEND_FILTER, AL_EFFECTSLOT_NULL, 0, AL_FILTER_NULL);
    }
  }
};
#else
// An OpenAL without the effects extension's header (a browser's): no echo.
struct Efx {
  // Offered being false keeps Open from loading or making an echo, but the destructor and Remove
  // still call the deleters, so these must exist and do nothing.
  static bool Offered(ALCdevice*) { return false; }
  static const ALCint* ContextAttributes() { return nullptr; }
  bool Load() { return false; }
  void MakeEcho(ALuint&, ALuint&) {}
  void DeleteEcho(ALuint, ALuint) {}
  ALuint NewFilter() { return 0; }
  void DeleteFilter(ALuint) {}
  void Send(ALuint, ALuint, ALuint, float) {}
};
#endif

}  // namespace

struct OpenAlAudioDevice::Impl {
  struct Voice {
    ALuint source = 0;
    ALuint sendFilter = 0;
    std::string clip;  // the clip bound to the source
  };
  struct Clip {
    ALuint buffer = 0;
    float seconds = 0;
  };

  ALCdevice* device = nullptr;
  ALCcontext* context = nullptr;
  Efx efx;
  bool echo = false;
  ALuint echoEffect = 0, echoSlot = 0;
  std::map<AudioSource*, Voice> voices;
  // Mutable because the const ClipLength may be the first to ask for a clip.
  mutable std::map<std::string, Clip, std::less<>> clips;

  // Makes and uploads a clip on first use, then answers from the map. The reference stays good
  // while other clips are added, since map entries do not move.
  const Clip& ClipFor(const std::string& name) const {
    if (auto it = clips.find(name); it != clips.end()) return it->second;
    ClipSamples samples = MakeClip(name);
    if (samples.samples.empty()) samples.samples.push_back(0);  // a clip nobody makes: silence
    Clip c;
    alGenBuffers(1, &c.buffer);
    // The size is in bytes, two a sample: one second at 44100 Hz is 88200. AL copies the data, so
    // the samples may go when this returns.
    alBufferData(c.buffer, AL_FORMAT_MONO16, samples.samples.data(),
                 static_cast<ALsizei>(samples.samples.size() * sizeof(int16_t)),
                 samples.sampleRate);
    c.seconds = samples.seconds();
    return clips.emplace(name, c).first->second;
  }

  Voice& VoiceFor(AudioSource& s) {
    auto it = voices.find(&s);
    if (it != voices.end()) return it->second;
    Voice v;
    alGenSources(1, &v.source);
    if (echo) v.sendFilter = efx.NewFilter();
    return voices.emplace(&s, v).first->second;
  }

  // Volume, pitch, looping and the echo send, as the source says now.
  void Apply(const AudioSource& s, Voice& v) {
    // Factors multiply: volume 0.5 with the group at -20 dB (0.1) gives 0.05, before the player's
    // level.
    float gain = s.mute ? 0.0f : std::clamp(s.volume, 0.0f, 1.0f);
    if (s.effectsGroup) gain *= GroupGain(AudioMixer::GetFloat("sfxVol", 0));
    gain *= AudioMixer::PlayerLevel(s.music);
    alSourcef(v.source, AL_GAIN, gain);
    // AL needs a pitch above zero; a source at pitch 0 is silent instead.
    if (s.pitch <= 0) alSourcef(v.source, AL_GAIN, 0.0f);
    // A pitch of 0 becomes 0.01, so the muted voice creeps on instead of stopping and picks up
    // again when the pitch rises.
    alSourcef(v.source, AL_PITCH, std::clamp(s.pitch, 0.01f, 8.0f));
    alSourcei(v.source, AL_LOOPING, s.loop ? AL_TRUE : AL_FALSE);
    if (echo) efx.Send(v.source, echoSlot, v.sendFilter, std::clamp(s.echoWetMix, 0.0f, 1.0f));
  }
};

OpenAlAudioDevice::OpenAlAudioDevice() : impl_(std::make_unique<Impl>()) {}

float OpenAlAudioDevice::GroupGain(float decibels) {
  // Written as a negated test so that a NaN level also gives silence.
  if (!(decibels > kSilentDecibels)) return 0;
  // 0 dB gives 1 and -20 dB gives 0.1; anything above 20 dB is held at a gain of 10.
  return std::pow(10.0f, std::min(decibels, 20.0f) / 20.0f);
}

std::unique_ptr<OpenAlAudioDevice> OpenAlAudioDevice::Open(std::string* error) {
  std::unique_ptr<OpenAlAudioDevice> d(new OpenAlAudioDevice());
  Impl& s = *d->impl_;
  s.device = alcOpenDevice(nullptr);
  if (!s.device) {
    if (error) *error = "no sound device could be opened";
    return nullptr;
  }
  // Asked before the context exists, because the number of sends is fixed when it is created.
  const bool efx = Efx::Offered(s.device);
  s.context = alcCreateContext(s.device, efx ? Efx::ContextAttributes() : nullptr);
  if (!s.context || !alcMakeContextCurrent(s.context)) {
    if (error) *error = "the sound device gave no context";
    return nullptr;  // the destructor closes the device
  }
  if (efx && s.efx.Load()) {
    // Clears any older error, so the check after MakeEcho speaks for the echo alone.
    alGetError();
    s.efx.MakeEcho(s.echoEffect, s.echoSlot);
    s.echo = alGetError() == AL_NO_ERROR;
  }
  if (!s.echo) LogLine("Sound: no effects extension; the echo is left out");
  return d;
}

// Also cleans up after an Open that failed halfway. Sources go first, because AL refuses to delete
// a buffer or effect slot that a source still uses; the context goes before its device.
OpenAlAudioDevice::~OpenAlAudioDevice() {
  Impl& s = *impl_;
  if (s.context) {
    for (auto& [source, v] : s.voices) {
      alSourceStop(v.source);
      alDeleteSources(1, &v.source);
      s.efx.DeleteFilter(v.sendFilter);
    }
    for (auto& [name, c] : s.clips) alDeleteBuffers(1, &c.buffer);
    s.efx.DeleteEcho(s.echoEffect, s.echoSlot);
    alcMakeContextCurrent(nullptr);
    alcDestroyContext(s.context);
  }
  if (s.device) alcCloseDevice(s.device);
}

void OpenAlAudioDevice::Add(AudioSource& source) { impl_->VoiceFor(source); }

void OpenAlAudioDevice::Remove(AudioSource& source) {
  auto it = impl_->voices.find(&source);
  if (it == impl_->voices.end()) return;
  alSourceStop(it->second.source);
  alDeleteSources(1, &it->second.source);
  impl_->efx.DeleteFilter(it->second.sendFilter);
  impl_->voices.erase(it);
}

void OpenAlAudioDevice::Play(AudioSource& source) {
  Impl::Voice& v = impl_->VoiceFor(source);
  // AL rejects a new buffer on a playing source, so the stop must come before the binding below.
  alSourceStop(v.source);
  if (source.clip.empty()) {
    // Nothing to play: a source without a clip plays silence and stops at once.
    SetPlayState(source, false, 0);
    return;
  }
  if (v.clip != source.clip) {
    alSourcei(v.source, AL_BUFFER, static_cast<ALint>(impl_->ClipFor(source.clip).buffer));
    v.clip = source.clip;
  }
  impl_->Apply(source, v);
  alSourceRewind(v.source);
  alSourcePlay(v.source);
  SetPlayState(source, true, 0);
}

// A source without a voice gets none here; only its play state is reset.
void OpenAlAudioDevice::Stop(AudioSource& source) {
  auto it = impl_->voices.find(&source);
  if (it != impl_->voices.end()) alSourceStop(it->second.source);
  SetPlayState(source, false, 0);
}

void OpenAlAudioDevice::Advance(float) {
  for (auto& [source, v] : impl_->voices) {
    if (!source->isPlaying()) continue;
    impl_->Apply(*source, v);
    // Starts as stopped, so a query that fails ends the sound rather than leaving it marked as
    // playing.
    ALint state = AL_STOPPED;
    alGetSourcei(v.source, AL_SOURCE_STATE, &state);
    if (state == AL_STOPPED) {
      SetPlayState(*source, false, 0);
      continue;
    }
    ALfloat offset = 0;
    // The position is read from AL rather than summed from frame times, so it follows pitch
    // changes and loops.
    alGetSourcef(v.source, AL_SEC_OFFSET, &offset);
    SetPlayState(*source, true, offset);
  }
}

// The length in seconds at pitch 1. The first question about a clip also makes and uploads it; an
// unknown name gives the length of one silent sample, not 0.
float OpenAlAudioDevice::ClipLength(const std::string& clip) const {
  if (clip.empty()) return 0;
  return impl_->ClipFor(clip).seconds;
}

bool OpenAlAudioDevice::hasEcho() const { return impl_->echo; }

}  // namespace motovia
