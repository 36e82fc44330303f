/*
 * Uploads meshes and pictures to GL the first time each is asked for and keeps the GL names in
 * vectors indexed by id, where 0 means not uploaded yet. Both Ensure methods return early on a
 * filled slot; otherwise they grow the vector, upload, and return true because they have changed
 * GL bindings that a caller may be tracking. The mirrors' texture differs: it arrives through
 * SetRear and is not deleted here. The destructors delete GL objects, so the context must still be
 * current then.
 */
#include "platform/render/GlCaches.h"

#include <algorithm>
#include <cstddef>

#include "platform/render/FramePlan.h"
#include "platform/render/TextLayout.h"

namespace motovia {

namespace {

// The offset is passed as a pointer because GL reads it as a byte position in the buffer bound to
// GL_ARRAY_BUFFER at this call. That buffer is recorded in the bound vertex array, so both must be
// bound first.
void Attribute(GLuint index, GLint size, GLsizei stride, size_t offset) {
  glEnableVertexAttribArray(index);
  glVertexAttribPointer(index, size, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(offset));
}

// A divisor of 1 moves the attribute on once per instance instead of once per vertex.
void InstanceAttribute(GLuint index, GLint size, size_t offset) {
  Attribute(index, size, static_cast<GLsizei>(sizeof(MeshInstance)), offset);
  glVertexAttribDivisor(index, 1);
}

// Uploads a picture and its smaller levels, each the box-filtered half of the one before.
// Made here rather than by glGenerateMipmap, which costs llvmpipe a shader build and a
// render pass per texture: most of the first frame's time.
// Level 0 goes up from the picture itself, without a copy of it.
void UploadWithMipmaps(const Picture& p) {
  int w = p.width, h = p.height, level = 0;
  std::vector<uint8_t> pixels;  // the level made last
  const uint8_t* current = p.rgba.data();
  for (;;) {
    glTexImage2D(GL_TEXTURE_2D, level, GL_RGBA8, w, h, 0, GL_RGBA, GL_UNSIGNED_BYTE, current);
    if (w == 1 && h == 1) break;
    // GL needs each level to be half the last, rounded down but at least 1, until 1x1, or the
    // texture is incomplete: 5x3 gives 2x1, then 1x1.
    const int nw = std::max(1, w / 2), nh = std::max(1, h / 2);
    std::vector<uint8_t> next(static_cast<size_t>(nw) * static_cast<size_t>(nh) * 4);
    auto at = [](int x, int y, int width, int c) {
      return (static_cast<size_t>(y) * static_cast<size_t>(width) + static_cast<size_t>(x)) * 4 +
             static_cast<size_t>(c);
    };
    for (int y = 0; y < nh; ++y)
      for (int x = 0; x < nw; ++x)
        for (int c = 0; c < 4; ++c) {
          int sum = 0;
          for (int dy = 0; dy < 2; ++dy)
            for (int dx = 0; dx < 2; ++dx)
              sum += current[at(std::min(w - 1, x * 2 + dx), std::min(h - 1, y * 2 + dy), w, c)];
          // Adding 2 rounds to nearest: a sum of 43 gives 11, where plain division gives 10. The
          // largest sum, 1020, still gives 255.
          next[at(x, y, nw, c)] = static_cast<uint8_t>((sum + 2) / 4);
        }
    // Only now may the previous level go, since current pointed into it during the loop; current
    // is then taken again from the new storage.
    pixels = std::move(next);
    current = pixels.data();
    w = nw;
    h = nh;
    ++level;
  }
}

void Filter(GLint min, GLint wrap) {
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, min);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, wrap);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, wrap);
}

}  // namespace

GlMeshCache::~GlMeshCache() {
  for (GpuMesh& m : meshes_) {
    if (!m.vao) continue;
    glDeleteVertexArrays(1, &m.vao);
    glDeleteBuffers(1, &m.vbo);
    glDeleteBuffers(1, &m.ibo);
  }
}

bool GlMeshCache::Ensure(MeshId id, const MeshInfo& mesh, GLuint instanceBuffer) {
  if (id < meshes_.size() && meshes_[id].vao) return false;
  if (id >= meshes_.size()) meshes_.resize(id + 1);
  GpuMesh& m = meshes_[id];
  glGenVertexArrays(1, &m.vao);
  glBindVertexArray(m.vao);
  glGenBuffers(1, &m.vbo);
  glBindBuffer(GL_ARRAY_BUFFER, m.vbo);
  const std::vector<MeshVertex>& vertices = mesh.data->vertices;
  glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(vertices.size() * sizeof(MeshVertex)),
               vertices.data(), GL_STATIC_DRAW);
  glGenBuffers(1, &m.ibo);
  // The vertex array itself records the index buffer, so this bind has to happen while m.vao is
  // bound.
  glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, m.ibo);
  glBufferData(GL_ELEMENT_ARRAY_BUFFER,
               static_cast<GLsizeiptr>(mesh.indices.size() * sizeof(uint32_t)), mesh.indices.data(),
               GL_STATIC_DRAW);
  const auto stride = static_cast<GLsizei>(sizeof(MeshVertex));
  Attribute(0, 3, stride, offsetof(MeshVertex, position));
  Attribute(1, 3, stride, offsetof(MeshVertex, normal));
  Attribute(2, 2, stride, offsetof(MeshVertex, uv));
  Attribute(3, 4, stride, offsetof(MeshVertex, color));
  // The attributes set above keep reading m.vbo; those set from here on read the shared instance
  // buffer.
  glBindBuffer(GL_ARRAY_BUFFER, instanceBuffer);
  // A matrix attribute takes one location per column: the model fills 4 to 7, with column 2
  // starting 32 bytes in, and the normal matrix fills 9 to 11.
  for (GLuint column = 0; column < 4; ++column)
    InstanceAttribute(4 + column, 4, offsetof(MeshInstance, model) + column * sizeof(glm::vec4));
  InstanceAttribute(8, 4, offsetof(MeshInstance, color));
  for (GLuint column = 0; column < 3; ++column)
    InstanceAttribute(9 + column, 3, offsetof(MeshInstance, normal) + column * sizeof(glm::vec3));
  glBindVertexArray(0);
  return true;
}

GlTextureCache::~GlTextureCache() {
  for (size_t i = 0; i < textures_.size(); ++i)
    if (textures_[i] && owned_[i]) glDeleteTextures(1, &textures_[i]);
}

// The slot's owned_ flag stays false, so whoever made the texture must delete it. A later call
// simply replaces the name.
void GlTextureCache::SetRear(GLuint texture) {
  if (textures_.size() <= RenderAssets::kRearTexture) {
    textures_.resize(RenderAssets::kRearTexture + 1, 0);
    owned_.resize(RenderAssets::kRearTexture + 1, false);
  }
  textures_[RenderAssets::kRearTexture] = texture;
}

bool GlTextureCache::Ensure(TextureId id, const RenderAssets& assets) {
  if (id < textures_.size() && textures_[id]) return false;
  if (id == RenderAssets::kRearTexture) return false;  // the mirrors' target makes its own
  const FontAtlas* font = assets.font();
  // Nothing is stored without a font, so a later call tries again.
  if (id == RenderAssets::kFontTexture && !font) return false;
  if (id >= textures_.size()) {
    textures_.resize(id + 1, 0);
    owned_.resize(id + 1, false);
  }
  GLuint t = 0;
  glGenTextures(1, &t);
  glBindTexture(GL_TEXTURE_2D, t);
  // Glyph rows are one byte a pixel with no padding. At GL's default alignment of 4, a width of 5
  // would be read as 8 bytes a row.
  glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
  if (id == RenderAssets::kFontTexture) {
    glTexImage2D(GL_TEXTURE_2D, 0, GL_R8, font->width(), font->height(), 0, GL_RED,
                 GL_UNSIGNED_BYTE, font->coverage().data());
    Filter(GL_LINEAR, GL_CLAMP_TO_EDGE);
  } else {
    // The pixels and the repeat flag are both read before ReleasePicture is called.
    const Picture& p = assets.picture(id);
    UploadWithMipmaps(p);
    // Trilinear, no anisotropy: llvmpipe crawls with it.
    Filter(GL_LINEAR_MIPMAP_LINEAR, p.repeat ? GL_REPEAT : GL_CLAMP_TO_EDGE);
    // Nothing reads a picture's pixels back once they are a texture.
    assets.ReleasePicture(id);
  }
  textures_[id] = t;
  owned_[id] = true;
  return true;
}

}  // namespace motovia
