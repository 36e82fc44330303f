// Materials by name, as scenes/resources/materials.json describes them: a colour and an
// optional picture from the picture library. Read once per renderer; a damaged file or a
// bad entry is logged and leaves the plain white material in its place.
#pragma once

#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <string_view>

#include "platform/core/Math.h"

namespace motovia {

struct MaterialLook {
  Color color;
  std::string texture;  // a picture name; empty: flat colour
  // Sky materials glow with their own colours (no light, no fog), drawn round the eye behind
  // everything else.
  bool sky = false;
  // No light and no fog: the sky, and materials that say "lit": false.
  bool unlit = false;
};

// "#rrggbb" or "#rrggbbaa"; empty for anything else.
std::optional<Color> ParseHexColor(std::string_view text);

class MaterialLibrary {
 public:
  // Reads the file; what cannot be read is logged through the current engine, if any.
  static MaterialLibrary Load(const std::filesystem::path& file);
  // The material of that name (a copy's name, "X (Instance)", finds X), or the plain
  // white one.
  const MaterialLook& Find(std::string_view name) const;
  size_t size() const { return looks_.size(); }

 private:
  std::map<std::string, MaterialLook, std::less<>> looks_;
  MaterialLook plain_;
};

}  // namespace motovia
