/*
 * Turns names of meshes and pictures into small ids, working out what a plan needs of each on the
 * first request and answering from a map after that. Ids follow an entry's place in a vector that
 * only grows, so they stay valid, but a reference into it may not survive the next new name. The
 * glyph atlas is loaded on demand.
 */
#include "platform/render/RenderAssets.h"

#include "platform/render/TextLayout.h"

namespace motovia {

RenderAssets::RenderAssets() = default;
RenderAssets::~RenderAssets() = default;

MeshId RenderAssets::Mesh(std::string_view name) {
  if (auto it = meshIds_.find(name); it != meshIds_.end()) return it->second;
  const MeshData& data = BuiltInMesh(name);
  MeshInfo m;
  m.name = std::string(name);
  m.data = &data;
  m.solid = SolidWinding(data);
  MeshData sorted = data;
  m.facing = SortByFacing(sorted, m.solid);
  m.indices = std::move(sorted.indices);
  m.facingMargin = 1e-4f * glm::length(data.boundsMax - data.boundsMin);
  m.boundsMin = data.boundsMin;
  m.boundsMax = data.boundsMax;
  m.worldUv = WorldUvMetres(name);
  m.partRadius = data.partRadius;
  m.hides = data.HasOccluder();
  m.occluderMin = data.occluderMin;
  m.occluderMax = data.occluderMax;
  const auto id = static_cast<MeshId>(meshes_.size());
  meshes_.push_back(std::move(m));
  meshIds_.emplace(std::string(name), id);
  if (const FarMesh far = FarMeshOf(name); !far.name.empty() && far.name != name) {
    const MeshId farId = Mesh(far.name);
    meshes_[id].far = farId;
    meshes_[id].hasFar = true;
    meshes_[id].farPixels = far.pixels;
  }
  return id;
}

TextureId RenderAssets::Texture(std::string_view name) {
  const std::string_view key = name.empty() ? std::string_view("white") : name;
  if (auto it = textureIds_.find(key); it != textureIds_.end()) return it->second;
  const Picture& p = BuiltInPicture(key);
  // A texel of level k spans 2^k of the picture's, and filtering reads one more each side.
  constexpr int kReach = (2 << PictureCore::kCoreLevels) + 1;
  // With kCoreLevels at 2, kReach is (2 << 2) + 1 = 9 of the picture's texels.
  const PictureCore core{OpaqueCore(p, kReach), VisibleBox(p, kReach), p.width, p.height};
  const auto id = static_cast<TextureId>(kFirstPicture + pictures_.size());
  pictures_.push_back({std::string(key), core});
  textureIds_.emplace(std::string(key), id);
  return id;
}

const FontAtlas* RenderAssets::Font() {
  if (!fontTried_) {
    // Set before loading, so fonts that cannot be read are tried once, not at every call.
    fontTried_ = true;
    font_ = FontAtlas::Load();
  }
  return font_.get();
}

}  // namespace motovia
