#include "content/Sounds.h"

#include "content/Content.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace motovia {

namespace {

constexpr double kTau = 2 * std::numbers::pi;

uint32_t NameHash(std::string_view name) {
  uint32_t h = 2166136261u;
  for (char c : name) h = (h ^ static_cast<uint8_t>(c)) * 16777619u;
  return h;
}

int16_t ToSample(double v) {
  return static_cast<int16_t>(std::lround(std::clamp(v, -1.0, 1.0) * 32000));
}

// One second of a firing engine: harmonics of the firing rate, each firing a sharp pulse
// that dies away. Whole periods only, so the loop has no seam.
ClipSamples Engine(uint32_t seed, bool limiter) {
  ClipSamples clip;
  clip.loops = true;
  const int n = clip.sampleRate;
  clip.samples.resize(static_cast<size_t>(n));
  const double f0 = kEngineClipHertz;
  double phases[8];
  for (int k = 0; k < 8; ++k) phases[k] = ((seed >> (k * 3)) & 7) * kTau / 8;
  for (int i = 0; i < n; ++i) {
    const double t = static_cast<double>(i) / clip.sampleRate;
    double v = 0;
    for (int k = 1; k <= 8; ++k) v += std::sin(kTau * f0 * k * t + phases[k - 1]) / k;
    v *= 0.8 + 0.2 * std::sin(kTau * f0 * t);
    if (limiter) {
      // The ignition cut: the sound drops out 12 times a second.
      const double cut = std::fmod(t * 12, 1.0);
      v *= cut < 0.6 ? 1.0 : 0.15;
    }
    clip.samples[static_cast<size_t>(i)] = ToSample(v * 0.45);
  }
  return clip;
}

ClipSamples Beep(uint32_t seed) {
  ClipSamples clip;
  const double f = 440 * std::pow(2.0, static_cast<double>(seed % 13) / 12.0);
  const int n = clip.sampleRate / 5;
  clip.samples.resize(static_cast<size_t>(n));
  for (int i = 0; i < n; ++i) {
    const double t = static_cast<double>(i) / clip.sampleRate;
    const double envelope = std::min(1.0, t * 200) * std::exp(-t * 14);
    clip.samples[static_cast<size_t>(i)] = ToSample(0.6 * envelope * std::sin(kTau * f * t));
  }
  return clip;
}

ClipSamples Music(uint32_t seed, bool bright) {
  ClipSamples clip;
  clip.loops = true;
  const int beats = 16;
  const double beat = 0.25;
  const int perBeat = static_cast<int>(clip.sampleRate * beat);
  clip.samples.resize(static_cast<size_t>(beats * perBeat));
  // A major or minor arpeggio over a bass note, one note a beat.
  const int steps[] = {0, 4, 7, 12, 7, 4, 0, bright ? 5 : 3};
  const double root = bright ? 261.63 : 220.0;
  for (int b = 0; b < beats; ++b) {
    const double f = root * std::pow(2.0, steps[(b + static_cast<int>(seed % 3)) % 8] / 12.0);
    for (int i = 0; i < perBeat; ++i) {
      const double t = static_cast<double>(i) / clip.sampleRate;
      const double env = std::min(1.0, t * 100) * std::exp(-t * 6);
      const double bass = 0.25 * std::sin(kTau * root / 2 * (b * beat + t));
      clip.samples[static_cast<size_t>(b * perBeat + i)] =
          ToSample(0.35 * env * std::sin(kTau * f * t) + bass * 0.6);
    }
  }
  return clip;
}

// A fall on the road: a hard thump under a burst of noise that rings off quickly ("crash"),
// or the grinding hiss of metal on asphalt, a loop with no seam ("scrape"). The noise is a
// fixed-seed generator, so the clips are the same on every run.
ClipSamples Noise(uint32_t seed, bool loop) {
  ClipSamples clip;
  clip.loops = loop;
  const int n = loop ? clip.sampleRate : clip.sampleRate * 7 / 10;
  clip.samples.resize(static_cast<size_t>(n));
  uint32_t state = seed | 1u;
  double low = 0;
  for (int i = 0; i < n; ++i) {
    state ^= state << 13;
    state ^= state >> 17;
    state ^= state << 5;
    const double white = static_cast<double>(state) / 4294967295.0 * 2 - 1;
    const double t = static_cast<double>(i) / clip.sampleRate;
    double v;
    if (loop) {
      // Grinding: noise that swells and fades 9 times a second, whole cycles only.
      low += (white - low) * 0.35;
      v = (0.55 * white + 0.45 * low) * (0.7 + 0.3 * std::sin(kTau * 9 * t));
    } else {
      low += (white - low) * 0.08;
      const double thump = std::sin(kTau * 55 * t) * std::exp(-t * 18);
      v = (0.6 * white * std::exp(-t * 7) + 0.9 * low * std::exp(-t * 4)) * std::min(1.0, t * 400) +
          0.8 * thump;
    }
    clip.samples[static_cast<size_t>(i)] = ToSample(v * 0.8);
  }
  return clip;
}

}  // namespace

ClipSamples SynthesizeClip(std::string_view name) {
  const uint32_t seed = NameHash(name);
  auto has = [&](std::string_view part) { return name.find(part) != name.npos; };
  // "corte", the ignition cut, is the rev limiter's name in the bike's sound set.
  if (has("limit") || has("Limit") || has("corte")) return Engine(seed, true);
  if (has("engine") || has("Engine")) return Engine(seed, false);
  if (name == "crash") return Noise(seed, false);
  if (name == "scrape") return Noise(seed, true);
  if (has("music") || has("Music") || has("menu") || has("victory"))
    return Music(seed, has("victory"));
  return Beep(seed);
}

void RegisterSounds() {
  AddClipMaker([](std::string_view name) -> std::optional<ClipSamples> {
    return SynthesizeClip(name);
  });
}

}  // namespace motovia
