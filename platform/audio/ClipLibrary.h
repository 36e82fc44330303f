// The sounds the audio device plays, asked for by clip name. The engine makes no sound of
// its own: the game's content adds makers at start-up, each answering the names it knows
// (a family of names, such as every engine loop, may share one maker). Makers are asked
// in the order they were added; a name none answers is silence.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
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

using ClipMaker = std::function<std::optional<ClipSamples>(std::string_view name)>;

void AddClipMaker(ClipMaker maker);

// The samples of that clip from the first maker that knows the name; none, an empty clip.
ClipSamples MakeClip(std::string_view name);

}  // namespace motovia
