/*
 * Reads a sound entry from scene data and writes it back for reports, noting bad fields as
 * problems in the LoadContext while keeping the rest of the entry.
 */
#include "Scripts/Sound.h"

namespace motovia {

bool FieldCodec<Sound>::Read(Sound& v, const Json& j, LoadContext& ctx) {
  if (!j.is_object()) return false;
  // Starting from a fresh Sound gives absent keys their defaults, volume 1 and no loop, and drops
  // any source held before.
  v = Sound{};
  for (const auto& [key, value] : j.items()) {
    bool ok = false;
    if (key == "name") {
      ok = FieldCodec<std::string>::Read(v.name, value, ctx);
    } else if (key == "clip") {
      ok = FieldCodec<std::string>::Read(v.clip, value, ctx);
    } else if (key == "volume") {
      ok = FieldCodec<float>::Read(v.volume, value, ctx);
    } else if (key == "loop") {
      ok = FieldCodec<bool>::Read(v.loop, value, ctx);
    } else {
      ctx.Problem("object " + ctx.objectPath + ": sound entry has no field \"" + key + "\"");
      // Skips the check below, where ok is still false and would add a second, misleading problem
      // for the same key.
      continue;
    }
    if (!ok)
      ctx.Problem("object " + ctx.objectPath + ": sound entry field \"" + key +
                  "\" has the wrong kind of value");
  }
  if (v.name.empty()) ctx.Problem("object " + ctx.objectPath + ": sound entry without a name");
  return true;
}

Json FieldCodec<Sound>::Write(const Sound& v) {
  Json out = Json::object();
  out["name"] = v.name;
  out["clip"] = v.clip;
  out["volume"] = v.volume;
  out["loop"] = v.loop;
  // Taken from the live source, false without one. Read does not know this key and would report it
  // as a problem.
  out["playing"] = v.source ? v.source->isPlaying() : false;
  return out;
}

}  // namespace motovia
