// The pictures the renderer draws, kept by name: surface textures for the materials and the
// pictures of the canvas. The game's content registers a painter per name at start-up;
// a picture is painted on first use. Pure data, like the meshes.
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

using PictureMaker = std::function<Picture()>;

// Gives the library a painter for that name (replacing one registered before).
void RegisterPicture(std::string name, PictureMaker maker);

// Gives the library a painter for every name that starts with prefix and has no painter
// of its own (a family of pictures, such as an instrument panel per bike).
void RegisterPictureFamily(std::string prefix, std::function<Picture(std::string_view name)> maker);

// The picture of that name, painted on first use and kept for the program's life. A
// name the library does not know gives a plain white picture, with one log line per name.
const Picture& BuiltInPicture(std::string_view name);
bool IsBuiltInPictureName(std::string_view name);
// Lets go of a painted picture's pixels, keeping its size, for one that lives on elsewhere
// (a renderer's texture); the next BuiltInPicture of that name paints it again, the same.
void ReleasePicturePixels(std::string_view name);

// Texels [x0, x1) across by [y0, y1) up (rows bottom up, as the picture's).
struct TexelRect {
  int x0 = 0, y0 = 0, x1 = 0, y1 = 0;
  bool empty() const { return x1 <= x0 || y1 <= y0; }
};
// The largest rectangle of the picture's wholly opaque texels, drawn in by `inset` texels on
// each side (what filtering may blend in from outside it), or an empty one.
TexelRect OpaqueCore(const Picture& picture, int inset);
// The smallest rectangle holding every texel that is not wholly clear, grown by `outset`
// texels on each side (what filtering may blend out of it) within the picture; empty for a
// wholly clear picture.
TexelRect VisibleBox(const Picture& picture, int outset);

}  // namespace motovia
