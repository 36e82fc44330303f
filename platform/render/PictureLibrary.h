// The game's pictures, painted in code and kept by name: surface textures for the
// materials (asphalt with lane markings, grass, sand, sky gradients, ...) and the cockpit's
// pictures (panel, needles, rev stripes, hands, mirrors). Pure data, like the meshes.
//
// Surface textures are mostly light grey detail that the material's colour tints; the
// road and the cockpit carry their own colours and are meant to be tinted white.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace motovia {

struct Picture {
  int width = 0;
  int height = 0;
  std::vector<uint8_t> rgba;  // rows bottom up, as GL reads them
  bool repeat = true;         // surface textures tile; pictures are clamped at their edges
};

// The picture of that name, painted on first use and kept for the program's life. A
// name the library does not know gives a plain white picture, with one log line per name.
const Picture& BuiltInPicture(std::string_view name);
bool IsBuiltInPictureName(std::string_view name);
// Adds a picture painted outside this library (the game's content), painted on first use
// like the others; a name the library already knows keeps its own. Call before drawing.
void AddPictureMaker(std::string name, std::function<Picture()> paint);

}  // namespace motovia
