// One named entry of the audio manager: a recording with its volume and loop flag, and the
// sound source made for it when the manager is created.
#pragma once

#include <string>

#include "platform/audio/AudioDevice.h"
#include "platform/core/FieldCodec.h"

namespace motovia {

struct Sound {
  std::string name;
  std::string clip;
  float volume = 1;
  bool loop = false;
  Ref<AudioSource> source;
};

// { "name": "hit", "clip": "hit", "volume": 0.8, "loop": false } in scene data; the source
// is made at run time and only shown in reports.
template <>
struct FieldCodec<Sound> {
  static bool Read(Sound& v, const Json& j, LoadContext& ctx);
  static Json Write(const Sound& v);
};

}  // namespace motovia
