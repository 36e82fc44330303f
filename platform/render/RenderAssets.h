// The meshes, pictures and glyph atlas a frame plan refers to, each by a small number that
// the GL back end keeps its uploaded copy under. Made on first use from the mesh and
// picture libraries and kept for the renderer's life; nothing here touches GL, so the plan
// and its tests work without a GPU.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "platform/core/Math.h"
#include "platform/render/MeshLibrary.h"
#include "platform/render/PictureLibrary.h"

namespace motovia {

class FontAtlas;

using MeshId = uint32_t;
using TextureId = uint32_t;

// What the plan knows of a mesh: its bounds, stand-ins, facing sets and hiding box, and
// its triangles in facing-set order, ready to upload.
struct MeshInfo {
  std::string name;
  const MeshData* data = nullptr;  // the library's, kept for the program's life
  std::vector<uint32_t> indices;   // data's, put in facing-set order (see SortByFacing)
  Vector3 boundsMin, boundsMax;
  MeshId far = 0;  // the plainer stand-in drawn when small on the screen
  bool hasFar = false;
  float farPixels = 0;
  int solid = 0;         // a solid's winding (see SolidWinding): its back faces need no drawing
  float worldUv = 0;     // see WorldUvMetres
  float partRadius = 0;  // see MeshData::partRadius
  bool hides = false;    // see MeshData::occluderMin
  Vector3 occluderMin, occluderMax;
  // Its triangles by the way they face, and how far past a set's plane the eye must be
  // before the set is left out: graze it and the faces may still show.
  std::vector<FacingSet> facing;
  float facingMargin = 0;
};

// A picture's opaque middle (see OpaqueCore), drawn in far enough that no mip level up to
// kCoreLevels blends anything clear into it, and the part of it that is not clear (see
// VisibleBox), grown as far, with the picture's size. Seen no smaller than a quarter of
// its size, a picture is drawn from those levels.
struct PictureCore {
  static constexpr int kCoreLevels = 2;
  TexelRect texels, visible;
  int width = 0, height = 0;
};

class RenderAssets {
 public:
  RenderAssets();
  ~RenderAssets();

  // Textures that are not pictures of the library.
  static constexpr TextureId kFontTexture = 0;  // the glyph atlas, coverage in one channel
  static constexpr TextureId kRearTexture = 1;  // the mirrors' view behind
  static constexpr TextureId kFirstPicture = 2;

  MeshId Mesh(std::string_view name);
  const MeshInfo& mesh(MeshId id) const { return meshes_[id]; }

  // The picture of that name; the empty name is the plain white one.
  TextureId Texture(std::string_view name);
  // Painted again if its pixels were let go of (see ReleasePicture).
  const Picture& picture(TextureId id) const {
    return BuiltInPicture(pictures_[id - kFirstPicture].name);
  }
  // For a renderer that keeps the picture as a texture: the library's pixels are let go.
  void ReleasePicture(TextureId id) const {
    ReleasePicturePixels(pictures_[id - kFirstPicture].name);
  }
  const PictureCore& core(TextureId id) const { return pictures_[id - kFirstPicture].core; }

  // The glyph atlas, baked on first use; null when the fonts cannot be read.
  const FontAtlas* Font();
  const FontAtlas* font() const { return font_.get(); }

 private:
  struct PictureEntry {
    std::string name;  // asked of the library each time: its pixels may be let go of
    PictureCore core;
  };
  // Every renderer's names are looked up every frame: hashed, rather than compared along a
  // tree's path (many of them share their first letters, "cockpit...").
  struct NameHash {
    using is_transparent = void;
    size_t operator()(std::string_view name) const { return std::hash<std::string_view>{}(name); }
  };
  template <class Id>
  using ByName = std::unordered_map<std::string, Id, NameHash, std::equal_to<>>;
  std::vector<MeshInfo> meshes_;
  ByName<MeshId> meshIds_;
  std::vector<PictureEntry> pictures_;
  ByName<TextureId> textureIds_;
  std::unique_ptr<FontAtlas> font_;
  bool fontTried_ = false;
};

}  // namespace motovia
