// The game's sounds until recorded ones exist, made in code: a loop per engine, a
// rev-limiter loop, short effect beeps and simple music loops. Deterministic: the same
// name gives the same samples on every run.
#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

namespace motovia {

struct ClipSamples {
  int sampleRate = 44100;
  std::vector<int16_t> samples;  // mono
  bool loops = false;            // made to loop without a click
  float seconds() const {
    return static_cast<float>(samples.size()) / static_cast<float>(sampleRate);
  }
};

// Clip names containing "limit" or "corte" give the rev limiter, "engine" an engine loop, "music",
// "menu" or "victory" a music loop; anything else a short beep whose pitch follows the name.
ClipSamples SynthesizeClip(std::string_view name);

// The engine's fundamental at pitch 1, in hertz: what a test listens for.
constexpr float kEngineClipHertz = 60;

}  // namespace motovia
