// The game's sounds until recorded ones exist, made in code: a loop per engine, a
// rev-limiter loop, short effect beeps and simple music loops. Deterministic: the same
// name gives the same samples on every run.
#pragma once

#include <string_view>

#include "platform/audio/ClipLibrary.h"

namespace motovia {

// Clip names containing "limit" or "corte" give the rev limiter, "engine" an engine loop, "music",
// "menu" or "victory" a music loop; "crash" and "scrape" the noise of a fall; anything else a short beep whose pitch follows the name.
ClipSamples SynthesizeClip(std::string_view name);

// The engine's fundamental at pitch 1, in hertz: what a test listens for.
constexpr float kEngineClipHertz = 60;

}  // namespace motovia
