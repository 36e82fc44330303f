// What the GL back end uploads once and keeps, by the ids the frame plan gives: each mesh's
// vertex and index buffers with its vertex array, and each picture's texture with its
// mipmaps (the glyph atlas's coverage among them).
#pragma once

#include <vector>

#include "platform/render/GlApi.h"
#include "platform/render/RenderAssets.h"

namespace motovia {

struct GpuMesh {
  GLuint vao = 0, vbo = 0, ibo = 0;
};

class GlMeshCache {
 public:
  GlMeshCache() = default;
  ~GlMeshCache();
  GlMeshCache(const GlMeshCache&) = delete;
  GlMeshCache& operator=(const GlMeshCache&) = delete;
  // Uploads the mesh when it is new; its vertex array reads each copy's attributes from
  // instanceBuffer. Leaves no vertex array bound when it made one (true).
  bool Ensure(MeshId id, const MeshInfo& mesh, GLuint instanceBuffer);
  GLuint vao(MeshId id) const { return meshes_[id].vao; }

 private:
  std::vector<GpuMesh> meshes_;
};

class GlTextureCache {
 public:
  GlTextureCache() = default;
  ~GlTextureCache();
  GlTextureCache(const GlTextureCache&) = delete;
  GlTextureCache& operator=(const GlTextureCache&) = delete;
  // Uploads the picture (or the glyph atlas) when it is new; the mirrors' picture is the
  // one given. True when it bound a texture to upload one.
  bool Ensure(TextureId id, const RenderAssets& assets);
  void SetRear(GLuint texture);
  GLuint texture(TextureId id) const { return id < textures_.size() ? textures_[id] : 0; }

 private:
  std::vector<GLuint> textures_;
  std::vector<bool> owned_;
};

}  // namespace motovia
