#include "platform/render/GlRenderer.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtc/type_ptr.hpp>
#include <map>
#include <string>
#include <tuple>

#include "platform/core/Engine.h"
#include "platform/render/GlApi.h"
#include "platform/render/GlDialect.h"
#include "platform/render/GlPresent.h"
#include "platform/render/MaterialLibrary.h"
#include "platform/render/MeshLibrary.h"
#include "platform/render/Occlusion.h"
#include "platform/render/PictureLibrary.h"
#include "platform/render/Quality.h"
#include "platform/render/RenderTypes.h"
#include "platform/render/TextLayout.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Image.h"
#include "platform/ui/Label.h"
#include "platform/ui/Rect.h"
#include "platform/ui/RectLayout.h"
#include "platform/ui/ScrollView.h"
#include "platform/ui/Selectable.h"
#include "platform/ui/UiDrawOrder.h"
#include "platform/ui/UiSystem.h"

namespace motovia {

namespace {

// ---------------------------------------------------------------- shaders

// The world's meshes, one instanced draw a group. The source is built in variants by the
// defines before it (see MeshVariant): a software renderer runs every instruction of a
// fragment shader for every pixel, so each variant does only what its group needs. The
// light is worked out per vertex: the content's faces are flat, so that is the same
// picture as per pixel for much less work.
constexpr const char* kMeshVertex = R"(
layout(location = 0) in vec3 aPosition;
layout(location = 1) in vec3 aNormal;
layout(location = 2) in vec2 aUv;
layout(location = 3) in vec4 aColor;
layout(location = 4) in mat4 aInstanceModel;   // 4 to 7
layout(location = 8) in vec4 aInstanceColor;
layout(location = 9) in mat3 aInstanceNormal;  // 9 to 11
uniform mat4 uViewProjection;
uniform vec3 uToLight;
uniform vec3 uLightColor;
uniform vec3 uAmbient;
uniform vec3 uCamera;
uniform float uWorldUv;  // world units a repeat of a texture laid in world x/z
out vec4 vColor;
#ifdef TEXTURED
out vec2 vUv;
#endif
#ifdef FOG
out vec3 vFromEye;
#endif
void main() {
  vec4 world = aInstanceModel * vec4(aPosition, 1.0);
  vec4 color = aColor * aInstanceColor;
#ifdef LIT
  vec3 n = normalize(aInstanceNormal * aNormal);
  color.rgb *= uAmbient + max(dot(n, uToLight), 0.0) * uLightColor;
#endif
  vColor = color;
#ifdef WORLD_UV
  vUv = world.xz / uWorldUv;
#elif defined(TEXTURED)
  vUv = aUv;
#endif
#ifdef FOG
  vFromEye = world.xyz - uCamera;
#endif
  gl_Position = uViewProjection * world;
}
)";

constexpr const char* kMeshFragment = R"(
in vec4 vColor;
#ifdef TEXTURED
in vec2 vUv;
uniform sampler2D uTexture;
#endif
#ifdef FOG
in vec3 vFromEye;
uniform vec3 uFogColor;
uniform float uFogEnd;
uniform float uFogScale;  // 1 / the length of the fog's ramp
#endif
out vec4 fragColor;
void main() {
#ifdef TEXTURED
  vec4 base = texture(uTexture, vUv) * vColor;
#else
  vec4 base = vColor;
#endif
#ifdef FOG
  float f = clamp((uFogEnd - length(vFromEye)) * uFogScale, 0.0, 1.0);
  base.rgb = mix(uFogColor, base.rgb, f);
#endif
  fragColor = base;
}
)";

// Canvas pictures, glyphs and 3D text: coloured, textured triangles.
constexpr const char* kFlatVertex = R"(
layout(location = 0) in vec3 aPosition;
layout(location = 1) in vec2 aUv;
layout(location = 2) in vec4 aColor;
uniform mat4 uTransform;
out vec2 vUv;
out vec4 vColor;
void main() {
  vUv = aUv;
  vColor = aColor;
  gl_Position = uTransform * vec4(aPosition, 1.0);
}
)";

constexpr const char* kFlatFragment = R"(
in vec2 vUv;
in vec4 vColor;
uniform sampler2D uTexture;
uniform int uCoverage;   // the texture is glyph coverage in its red channel
out vec4 fragColor;
void main() {
  vec4 t = texture(uTexture, vUv);
  fragColor = uCoverage != 0 ? vec4(vColor.rgb, vColor.a * t.r) : t * vColor;
}
)";

// What a group of meshes needs of its shader, as bits of a variant's key.
enum MeshVariant : unsigned {
  kLit = 1,       // the light, per vertex
  kFog = 2,       // linear fog by distance from the eye (lit surfaces only)
  kTextured = 4,  // a picture over the vertex colours (not the plain white one)
  kWorldUv = 8,   // the picture laid in world x/z rather than by the mesh's coordinates
};

std::string VariantDefines(unsigned variant) {
  std::string defines;
  if (variant & kLit) defines += "#define LIT\n";
  if (variant & kFog) defines += "#define FOG\n";
  if (variant & (kTextured | kWorldUv)) defines += "#define TEXTURED\n";
  if (variant & kWorldUv) defines += "#define WORLD_UV\n";
  return defines;
}

glm::vec4 Vec(Color c) { return {c.r, c.g, c.b, c.a}; }
Color Times(Color a, Color b) { return {a.r * b.r, a.g * b.g, a.b * b.b, a.a * b.a}; }

// A label's outline is its glyphs drawn again in the outline colour, a width away on the
// four diagonals, under the glyphs themselves: a few more quads in the same batch, no
// second pass and no distance field in the atlas. Four copies rather than eight: the
// blended pixels are what a software rasteriser pays for, and at a width of a few pixels
// the diagonals alone already close the ring.
constexpr Vector2 kOutlineSteps[] = {{0.8f, 0.8f}, {-0.8f, 0.8f}, {-0.8f, -0.8f}, {0.8f, -0.8f}};

// The glyphs of one label as quads through `quad(glyph, offset, colour)`: with an outline
// (width in the glyphs' units) first every glyph in each of the outline's directions, so
// that no copy covers a neighbouring glyph, then the glyphs in their own colours.
template <class Quad>
void EmitGlyphs(const std::vector<GlyphQuad>& glyphs, const Label& label, float outlineWidth,
                Color tint, Quad quad) {
  if (RenderSettings::labelOutlines && outlineWidth > 0 && label.outlineColor.a > 0)
    for (const Vector2 step : kOutlineSteps)
      for (const GlyphQuad& g : glyphs) {
        Color edge = Times(label.outlineColor, tint);
        edge.a *= g.color.a;
        quad(g, step * outlineWidth, edge);
      }
  for (const GlyphQuad& g : glyphs) quad(g, Vector2(0, 0), Times(g.color, tint));
}

// Uploads a picture and its smaller levels, each the box-filtered half of the one before.
// Made here rather than by glGenerateMipmap, which costs llvmpipe a shader build and a
// render pass per texture: most of the first frame's time.
void UploadWithMipmaps(const Picture& p) {
  int w = p.width, h = p.height, level = 0;
  std::vector<uint8_t> pixels = p.rgba;
  for (;;) {
    glTexImage2D(GL_TEXTURE_2D, level, GL_RGBA8, w, h, 0, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
    if (w == 1 && h == 1) break;
    const int nw = std::max(1, w / 2), nh = std::max(1, h / 2);
    std::vector<uint8_t> next(static_cast<size_t>(nw) * static_cast<size_t>(nh) * 4);
    for (int y = 0; y < nh; ++y)
      for (int x = 0; x < nw; ++x)
        for (int c = 0; c < 4; ++c) {
          int sum = 0;
          for (int dy = 0; dy < 2; ++dy)
            for (int dx = 0; dx < 2; ++dx) {
              const int sx = std::min(w - 1, x * 2 + dx), sy = std::min(h - 1, y * 2 + dy);
              sum += pixels[(static_cast<size_t>(sy) * static_cast<size_t>(w) +
                             static_cast<size_t>(sx)) *
                                4 +
                            static_cast<size_t>(c)];
            }
          next[(static_cast<size_t>(y) * static_cast<size_t>(nw) + static_cast<size_t>(x)) * 4 +
               static_cast<size_t>(c)] = static_cast<uint8_t>((sum + 2) / 4);
        }
    pixels = std::move(next);
    w = nw;
    h = nh;
    ++level;
  }
}

// A screen coordinate as a whole pixel, kept in a range GL takes (a collapsed layout can
// give huge or undefined numbers).
int Pixel(float v) {
  if (!std::isfinite(v)) return 0;
  return static_cast<int>(std::clamp(v, -65536.0f, 65536.0f));
}

// One object of an instanced draw. The normal matrix comes made: inverting a matrix for
// every vertex is dear on a software renderer.
struct Instance {
  glm::mat4 model;
  glm::vec4 color;
  glm::mat3 normal;
};

struct FlatVertex {
  glm::vec3 position;
  glm::vec2 uv;
  glm::vec4 color;
};

}  // namespace

// ---------------------------------------------------------------- state

struct GlRenderer::Impl {
  struct GpuMesh {
    GLuint vao = 0, vbo = 0, ibo = 0;
    GLsizei count = 0;
    Vector3 boundsMin, boundsMax;
    const GpuMesh* far = nullptr;  // the plainer stand-in drawn when small on the screen
    float farPixels = 0;
    int solid = 0;         // a solid's winding (see SolidWinding): its back faces need no drawing
    float worldUv = 0;     // see WorldUvMetres
    float partRadius = 0;  // see MeshData::partRadius
    bool hides = false;    // see MeshData::occluderMin
    Vector3 occluderMin, occluderMax;
    // Its triangles by the way they face (see SortByFacing), and how far past a set's plane
    // the eye must be before the set is left out: graze it and the faces may still show.
    std::vector<FacingSet> facing;
    float facingMargin = 0;
  };

  // A built shader program and the places of its uniforms, looked up once.
  struct Program {
    GLuint id = 0;
    std::map<std::string, GLint, std::less<>> uniforms;
    unsigned pass = 0;  // the view whose uniforms it holds (see Draw's drawWorld)
    GLint Uniform(const char* name) {
      auto it = uniforms.find(name);
      if (it == uniforms.end()) it = uniforms.emplace(name, glGetUniformLocation(id, name)).first;
      return it->second;
    }
  };

  GlDialect dialect = GlDialect::kCore33;
  MaterialLibrary materials;
  std::map<unsigned, Program> meshPrograms;  // by MeshVariant bits, built when first wanted
  Program flatProgram;
  unsigned pass = 0;
  std::map<std::string, GpuMesh, std::less<>> meshes;
  std::map<std::string, GLuint, std::less<>> textures;
  GLuint flatVao = 0, flatVbo = 0;
  GLuint instanceVbo = 0;  // every mesh's per-instance attributes read from here
  GLuint fontTexture = 0;
  std::unique_ptr<FontAtlas> font;
  bool fontTried = false;
  bool checkedErrors = false;
  GLuint boundVao = 0;  // what the draws below last bound; making a mesh unbinds it

  // The mirrors' view of the road behind: both mirrors' halves side by side.
  static constexpr int kRearWidth = 512, kRearHeight = 128;
  static constexpr float kRearFieldOfView = 20;  // vertical; some 70 degrees across
  static constexpr float kRearPitch = 2;         // a little down, at the road behind
  static constexpr float kRearFarClip = 600;     // a small mirror shows nothing farther
  GLuint rearFbo = 0, rearColour = 0, rearDepth = 0;
  bool rearTried = false;
  bool rearDrawn = false;  // the picture holds a view
  unsigned rearFrames = 0;
  bool EnsureRear() {
    if (rearTried) return rearFbo != 0;
    rearTried = true;
    GLint previous = 0;
    glGetIntegerv(GL_DRAW_FRAMEBUFFER_BINDING, &previous);
    glGenTextures(1, &rearColour);
    glBindTexture(GL_TEXTURE_2D, rearColour);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, kRearWidth, kRearHeight, 0, GL_RGBA, GL_UNSIGNED_BYTE,
                 nullptr);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    glGenRenderbuffers(1, &rearDepth);
    glBindRenderbuffer(GL_RENDERBUFFER, rearDepth);
    glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH_COMPONENT24, kRearWidth, kRearHeight);
    glGenFramebuffers(1, &rearFbo);
    glBindFramebuffer(GL_FRAMEBUFFER, rearFbo);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, rearColour, 0);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, rearDepth);
    const bool complete = glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
    glBindFramebuffer(GL_FRAMEBUFFER, static_cast<GLuint>(previous));
    if (!complete) {
      if (Engine::HasCurrent())
        Engine::Current().Log("Renderer: no framebuffer for the mirrors; they show their glass");
      glDeleteFramebuffers(1, &rearFbo);
      rearFbo = 0;
    }
    return rearFbo != 0;
  }

  // The world at a lower resolution than the screen, stretched to it afterwards by a drawn
  // quad (see GlPresent), which works into a multisampled screen too.
  std::unique_ptr<GlPresent> present;
  GLuint sceneFbo = 0, sceneColour = 0, sceneDepth = 0;
  int sceneWidth = 0, sceneHeight = 0;
  bool sceneFailed = false;
  bool EnsureScene(int w, int h) {
    if (sceneFailed) return false;
    if (sceneFbo && sceneWidth == w && sceneHeight == h) return true;
    if (!present) {
      std::string error;
      present = GlPresent::Create(dialect, &error);
      if (!present) {
        if (Engine::HasCurrent())
          Engine::Current().Log("Renderer: no shader to stretch a lower resolution (" + error +
                                "); drawing at full");
        sceneFailed = true;
        return false;
      }
    }
    GLint previous = 0;
    glGetIntegerv(GL_DRAW_FRAMEBUFFER_BINDING, &previous);
    if (!sceneFbo) {
      glGenFramebuffers(1, &sceneFbo);
      glGenTextures(1, &sceneColour);
      glGenRenderbuffers(1, &sceneDepth);
    }
    glBindTexture(GL_TEXTURE_2D, sceneColour);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, w, h, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    glBindRenderbuffer(GL_RENDERBUFFER, sceneDepth);
    glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH_COMPONENT24, w, h);
    glBindFramebuffer(GL_FRAMEBUFFER, sceneFbo);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, sceneColour, 0);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, sceneDepth);
    const bool complete = glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
    glBindFramebuffer(GL_FRAMEBUFFER, static_cast<GLuint>(previous));
    if (!complete) {
      if (Engine::HasCurrent())
        Engine::Current().Log("Renderer: no framebuffer for a lower resolution; drawing at full");
      sceneFailed = true;
      return false;
    }
    sceneWidth = w;
    sceneHeight = h;
    return true;
  }

  // A software renderer only starts filling pixels when it is handed a batch of work (a
  // flush), and lays out the triangles of the next batch meanwhile: handed over every so
  // many triangles, the drawing of the world overlaps its setting out, rather than all of
  // it waiting for the end of the frame. Each hand-over wakes every drawing thread and
  // makes them all wait for the slowest before the next batch, so not too often: with 15
  // threads, batches of 6,000 triangles made the race's frames some 9 % quicker than
  // batches of 3,000 (and 1,500 some 17 % slower), and with 2 no slower. The first batch
  // of a frame goes sooner, at half that, so the drawing threads start early and less is
  // left for the last: 2 to 3 % quicker again with 15 threads, 1 % with 2. The last batch
  // of the world goes with the pictures and the canvases at the end of the frame.
  static constexpr int kFlushTriangles = 6000, kFirstFlushTriangles = kFlushTriangles / 2;
  int sinceFlush = 0;
  bool handedOver = false;  // this frame has handed a batch over
  void StartFrame() {
    sinceFlush = 0;  // the end of the last frame handed over all it had
    handedOver = false;
  }
  void HandOver(int triangles) {
    sinceFlush += triangles;
    if (sinceFlush >= (handedOver ? kFlushTriangles : kFirstFlushTriangles)) HandOver();
  }
  void HandOver() {
    if (sinceFlush > 0) {
      glFlush();
      handedOver = true;
    }
    sinceFlush = 0;
  }

  void BindVao(GLuint vao) {
    if (vao != boundVao) glBindVertexArray(vao);
    boundVao = vao;
  }
  std::vector<FlatVertex> flat;  // the batch being built
  GLuint flatTexture = 0;
  bool flatCoverage = false;

  ~Impl() {
    for (auto& [name, m] : meshes) {
      glDeleteVertexArrays(1, &m.vao);
      glDeleteBuffers(1, &m.vbo);
      glDeleteBuffers(1, &m.ibo);
    }
    for (auto& [name, t] : textures) glDeleteTextures(1, &t);
    if (fontTexture) glDeleteTextures(1, &fontTexture);
    if (flatVao) glDeleteVertexArrays(1, &flatVao);
    if (flatVbo) glDeleteBuffers(1, &flatVbo);
    if (instanceVbo) glDeleteBuffers(1, &instanceVbo);
    for (auto& [variant, program] : meshPrograms)
      if (program.id) glDeleteProgram(program.id);
    if (flatProgram.id) glDeleteProgram(flatProgram.id);
    if (rearFbo) glDeleteFramebuffers(1, &rearFbo);
    if (rearColour) glDeleteTextures(1, &rearColour);
    if (rearDepth) glDeleteRenderbuffers(1, &rearDepth);
    if (sceneFbo) glDeleteFramebuffers(1, &sceneFbo);
    if (sceneColour) glDeleteTextures(1, &sceneColour);
    if (sceneDepth) glDeleteRenderbuffers(1, &sceneDepth);
  }

  GLint FlatUniform(const char* name) { return flatProgram.Uniform(name); }

  // The mesh program of a variant; null, logged once, when it does not build.
  Program* MeshProgram(unsigned variant) {
    auto [it, isNew] = meshPrograms.try_emplace(variant);
    if (isNew) {
      std::string error;
      it->second.id =
          BuildProgram(dialect, VariantDefines(variant), kMeshVertex, kMeshFragment, &error);
      if (!it->second.id && Engine::HasCurrent())
        Engine::Current().Log("Renderer: a mesh shader did not build: " + error);
    }
    return it->second.id ? &it->second : nullptr;
  }

  const GpuMesh& Mesh(const std::string& name) {
    if (auto it = meshes.find(name); it != meshes.end()) return it->second;
    const MeshData& data = BuiltInMesh(name);
    GpuMesh m;
    glGenVertexArrays(1, &m.vao);
    glBindVertexArray(m.vao);
    glGenBuffers(1, &m.vbo);
    glBindBuffer(GL_ARRAY_BUFFER, m.vbo);
    glBufferData(GL_ARRAY_BUFFER,
                 static_cast<GLsizeiptr>(data.vertices.size() * sizeof(MeshVertex)),
                 data.vertices.data(), GL_STATIC_DRAW);
    m.solid = SolidWinding(data);
    MeshData sorted = data;
    m.facing = SortByFacing(sorted, m.solid);
    m.facingMargin = 1e-4f * glm::length(data.boundsMax - data.boundsMin);
    glGenBuffers(1, &m.ibo);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, m.ibo);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER,
                 static_cast<GLsizeiptr>(sorted.indices.size() * sizeof(uint32_t)),
                 sorted.indices.data(), GL_STATIC_DRAW);
    const auto stride = static_cast<GLsizei>(sizeof(MeshVertex));
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, stride,
                          reinterpret_cast<void*>(offsetof(MeshVertex, position)));
    glEnableVertexAttribArray(1);
    glVertexAttribPointer(1, 3, GL_FLOAT, GL_FALSE, stride,
                          reinterpret_cast<void*>(offsetof(MeshVertex, normal)));
    glEnableVertexAttribArray(2);
    glVertexAttribPointer(2, 2, GL_FLOAT, GL_FALSE, stride,
                          reinterpret_cast<void*>(offsetof(MeshVertex, uv)));
    glEnableVertexAttribArray(3);
    glVertexAttribPointer(3, 4, GL_FLOAT, GL_FALSE, stride,
                          reinterpret_cast<void*>(offsetof(MeshVertex, color)));
    glBindBuffer(GL_ARRAY_BUFFER, instanceVbo);
    const auto instanceStride = static_cast<GLsizei>(sizeof(Instance));
    for (GLuint column = 0; column < 4; ++column) {
      glEnableVertexAttribArray(4 + column);
      glVertexAttribPointer(
          4 + column, 4, GL_FLOAT, GL_FALSE, instanceStride,
          reinterpret_cast<void*>(offsetof(Instance, model) + column * sizeof(glm::vec4)));
      glVertexAttribDivisor(4 + column, 1);
    }
    glEnableVertexAttribArray(8);
    glVertexAttribPointer(8, 4, GL_FLOAT, GL_FALSE, instanceStride,
                          reinterpret_cast<void*>(offsetof(Instance, color)));
    glVertexAttribDivisor(8, 1);
    for (GLuint column = 0; column < 3; ++column) {
      glEnableVertexAttribArray(9 + column);
      glVertexAttribPointer(
          9 + column, 3, GL_FLOAT, GL_FALSE, instanceStride,
          reinterpret_cast<void*>(offsetof(Instance, normal) + column * sizeof(glm::vec3)));
      glVertexAttribDivisor(9 + column, 1);
    }
    glBindVertexArray(0);
    boundVao = 0;
    m.count = static_cast<GLsizei>(data.indices.size());
    m.boundsMin = data.boundsMin;
    m.boundsMax = data.boundsMax;
    m.worldUv = WorldUvMetres(name);
    m.partRadius = data.partRadius;
    m.hides = data.HasOccluder();
    m.occluderMin = data.occluderMin;
    m.occluderMax = data.occluderMax;
    GpuMesh& made = meshes.emplace(name, m).first->second;
    if (const FarMesh far = FarMeshOf(name); !far.name.empty() && far.name != name) {
      made.far = &Mesh(far.name);
      made.farPixels = far.pixels;
    }
    return made;
  }

  // A picture's opaque middle (see OpaqueCore), drawn in far enough that no mip level up to
  // kCoreLevels blends anything clear into it, and the part of it that is not clear (see
  // VisibleBox), grown as far, with the picture's size. Seen no smaller than a quarter of
  // its size, a picture is drawn from those levels.
  static constexpr int kCoreLevels = 2;
  struct Core {
    TexelRect texels, visible;
    int width = 0, height = 0;
  };
  std::map<std::string, Core, std::less<>> cores;
  const Core& CoreOf(std::string_view name) {
    if (auto it = cores.find(name); it != cores.end()) return it->second;
    const Picture& p = BuiltInPicture(name);
    // A texel of level k spans 2^k of the picture's, and filtering reads one more each side.
    constexpr int kReach = (2 << kCoreLevels) + 1;
    const Core core{OpaqueCore(p, kReach), VisibleBox(p, kReach), p.width, p.height};
    return cores.emplace(std::string(name), core).first->second;
  }

  GLuint Texture(std::string_view name) {
    const std::string_view key = name.empty() ? std::string_view("white") : name;
    if (auto it = textures.find(key); it != textures.end()) return it->second;
    const Picture& p = BuiltInPicture(key);
    GLuint t = 0;
    glGenTextures(1, &t);
    glBindTexture(GL_TEXTURE_2D, t);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    UploadWithMipmaps(p);
    // Trilinear, no anisotropy: llvmpipe crawls with it.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR_MIPMAP_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    const GLint wrap = p.repeat ? GL_REPEAT : GL_CLAMP_TO_EDGE;
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, wrap);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, wrap);
    textures.emplace(std::string(key), t);
    return t;
  }

  FontAtlas* Font() {
    if (!fontTried) {
      fontTried = true;
      font = FontAtlas::Load();
      if (font) {
        glGenTextures(1, &fontTexture);
        glBindTexture(GL_TEXTURE_2D, fontTexture);
        glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
        glTexImage2D(GL_TEXTURE_2D, 0, GL_R8, font->width(), font->height(), 0, GL_RED,
                     GL_UNSIGNED_BYTE, font->coverage().data());
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
      }
    }
    return font.get();
  }

  // --- flat batches ---
  void FlatBatch(GLuint texture, bool coverage, RenderStats& stats) {
    if (texture != flatTexture || coverage != flatCoverage) FlushFlat(stats);
    flatTexture = texture;
    flatCoverage = coverage;
  }
  void FlatQuad(Vector3 a, Vector3 b, Vector3 c, Vector3 d, Vector2 uvMin, Vector2 uvMax,
                glm::vec4 color) {
    const FlatVertex va{a, {uvMin.x, uvMin.y}, color}, vb{b, {uvMax.x, uvMin.y}, color};
    const FlatVertex vc{c, {uvMax.x, uvMax.y}, color}, vd{d, {uvMin.x, uvMax.y}, color};
    for (const FlatVertex& v : {va, vb, vc, va, vc, vd}) flat.push_back(v);
  }
  void FlushFlat(RenderStats& stats) {
    if (flat.empty()) return;
    BindVao(flatVao);
    glBindBuffer(GL_ARRAY_BUFFER, flatVbo);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(flat.size() * sizeof(FlatVertex)),
                 flat.data(), GL_STREAM_DRAW);
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, flatTexture);
    glUniform1i(FlatUniform("uCoverage"), flatCoverage ? 1 : 0);
    glDrawArrays(GL_TRIANGLES, 0, static_cast<GLsizei>(flat.size()));
    ++stats.drawCalls;
    flat.clear();
  }
};

GlRenderer::GlRenderer() : impl_(std::make_unique<Impl>()) {}
GlRenderer::~GlRenderer() = default;

std::unique_ptr<GlRenderer> GlRenderer::Create(const std::filesystem::path& materialsFile) {
  std::unique_ptr<GlRenderer> r(new GlRenderer());
  Impl& s = *r->impl_;
  std::string error;
  // The fullest mesh variant first: if it builds, so do the others.
  const unsigned fullest = kLit | kFog | kTextured | kWorldUv;
  s.dialect = CurrentGlDialect();
  GLuint mesh =
      BuildProgram(s.dialect, VariantDefines(fullest), kMeshVertex, kMeshFragment, &error);
  if (mesh) s.meshPrograms[fullest].id = mesh;
  if (mesh) s.flatProgram.id = BuildProgram(s.dialect, "", kFlatVertex, kFlatFragment, &error);
  if (!mesh || !s.flatProgram.id) {
    if (Engine::HasCurrent())
      Engine::Current().Log("Renderer: the shaders did not build: " + error);
    return nullptr;
  }
  s.materials = MaterialLibrary::Load(materialsFile);
  glGenBuffers(1, &s.instanceVbo);
  // Never empty: a single draw (the pictures) still reads its unused instance attributes.
  const Instance one{glm::mat4(1), glm::vec4(1), glm::mat3(1)};
  glBindBuffer(GL_ARRAY_BUFFER, s.instanceVbo);
  glBufferData(GL_ARRAY_BUFFER, sizeof one, &one, GL_STREAM_DRAW);
  glGenVertexArrays(1, &s.flatVao);
  glBindVertexArray(s.flatVao);
  glGenBuffers(1, &s.flatVbo);
  glBindBuffer(GL_ARRAY_BUFFER, s.flatVbo);
  const auto stride = static_cast<GLsizei>(sizeof(FlatVertex));
  glEnableVertexAttribArray(0);
  glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, stride,
                        reinterpret_cast<void*>(offsetof(FlatVertex, position)));
  glEnableVertexAttribArray(1);
  glVertexAttribPointer(1, 2, GL_FLOAT, GL_FALSE, stride,
                        reinterpret_cast<void*>(offsetof(FlatVertex, uv)));
  glEnableVertexAttribArray(2);
  glVertexAttribPointer(2, 4, GL_FLOAT, GL_FALSE, stride,
                        reinterpret_cast<void*>(offsetof(FlatVertex, color)));
  glBindVertexArray(0);
  return r;
}

// ---------------------------------------------------------------- the frame

namespace {

struct MeshDraw {
  const MeshRenderer* renderer;
  glm::mat4 model;
  const MaterialLook* look;
  GLuint texture;
  float distance;  // from the eye of the view being drawn
};
struct SpriteDraw {
  const SpriteRenderer* sprite;
  glm::mat4 model;
  const RearView* rear;  // a live mirror's glass over the sprite, or null
};
struct TextDraw {
  const Label* label;
  glm::mat4 model;
};
struct SceneLists {
  std::vector<MeshDraw> meshes;
  std::vector<SpriteDraw> sprites;
  std::vector<TextDraw> texts;
  int rearViews = 0;
};

// One walk down the active tree, carrying each object's world matrix.
void Collect(const GameObject& object, const glm::mat4& parentWorld, SceneLists& out) {
  if (!object.activeSelf()) return;
  const Transform& t = object.transform();
  const glm::mat4 world = parentWorld * glm::translate(glm::mat4(1), t.localPosition()) *
                          glm::mat4_cast(t.localRotation()) *
                          glm::scale(glm::mat4(1), t.localScale());
  const RearView* rear = nullptr;
  for (const auto& c : object.components())
    if (auto* r = dynamic_cast<const RearView*>(c.get()); r && r->enabled) rear = r;
  for (const auto& c : object.components()) {
    if (!c->enabled) continue;
    if (auto* m = dynamic_cast<const MeshRenderer*>(c.get())) {
      out.meshes.push_back({m, world, nullptr, 0, 0});
    } else if (auto* s = dynamic_cast<const SpriteRenderer*>(c.get())) {
      out.sprites.push_back({s, world, rear});
      out.rearViews += rear ? 1 : 0;
    } else if (auto* l = dynamic_cast<const Label*>(c.get()); l && l->world)
      out.texts.push_back({l, world});
  }
  for (const Transform* child : t.children()) Collect(child->gameObject(), world, out);
}

// Planes of the view volume, for culling by bounding sphere.
std::array<glm::vec4, 6> FrustumPlanes(const glm::mat4& m) {
  std::array<glm::vec4, 6> p;
  const glm::mat4 t = glm::transpose(m);
  p[0] = t[3] + t[0];
  p[1] = t[3] - t[0];
  p[2] = t[3] + t[1];
  p[3] = t[3] - t[1];
  p[4] = t[3] + t[2];
  p[5] = t[3] - t[2];
  for (glm::vec4& plane : p) plane /= glm::length(glm::vec3(plane));
  return p;
}

bool SphereVisible(const std::array<glm::vec4, 6>& planes, glm::vec3 centre, float radius) {
  for (const glm::vec4& p : planes)
    if (glm::dot(glm::vec3(p), centre) + p.w < -radius) return false;
  return true;
}

// What a view clears. The stencil is unused but cleared with the depth: where the two share
// a buffer, llvmpipe fills both in one sweep, but keeps each pixel's stencil by reading it
// back when only the depth is cleared (its drawing threads' hottest loop in the race).
constexpr GLbitfield kClearAll = GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT;

// The runs of a mesh's indices to draw for the facing sets chosen (a bit each): one run for
// sets next to each other, and one across a few left-out triangles rather than two draws.
template <typename DrawRun>
void ForEachRun(const std::vector<FacingSet>& sets, GLsizei count, unsigned chosen, DrawRun draw) {
  constexpr uint32_t kWorthADraw = 96 * 3;  // indices a draw call costs as much as
  if (sets.size() <= 1) {
    if (count > 0 && (sets.empty() || (chosen & 1u))) draw(0, count);
    return;
  }
  uint32_t from = 0, to = 0;  // the run so far
  bool open = false;
  for (size_t i = 0; i < sets.size(); ++i) {
    if (!(chosen & (1u << i))) continue;
    const FacingSet& set = sets[i];
    if (open && set.first - to < kWorthADraw) {
      to = set.first + set.count;
      continue;
    }
    if (open) draw(static_cast<GLsizei>(from), static_cast<GLsizei>(to - from));
    from = set.first;
    to = set.first + set.count;
    open = true;
  }
  if (open) draw(static_cast<GLsizei>(from), static_cast<GLsizei>(to - from));
}

}  // namespace

void GlRenderer::Draw(Engine& engine, int width, int height) {
  Impl& s = *impl_;
  stats_ = {};
  s.StartFrame();
  SceneLists lists;
  for (const GameObject* root : engine.roots()) Collect(*root, glm::mat4(1), lists);

  const Camera* camera = engine.FindComponent<Camera>();
  glViewport(0, 0, width, height);
  glDisable(GL_SCISSOR_TEST);
  glDepthMask(GL_TRUE);
  const Color background = camera ? camera->backgroundColor : Color{0, 0, 0, 1};
  glClearColor(background.r, background.g, background.b, 1);
  // A lower quality draws the world into fewer pixels and stretches it over the screen.
  GLint screenFbo = 0;
  glGetIntegerv(GL_DRAW_FRAMEBUFFER_BINDING, &screenFbo);
  const float renderScale = std::clamp(Quality::renderScale, 0.25f, 1.0f);
  const int sceneWidth = std::max(1, static_cast<int>(std::lround(width * renderScale)));
  const int sceneHeight = std::max(1, static_cast<int>(std::lround(height * renderScale)));
  const bool scaled = camera && camera->isActiveAndEnabled() &&
                      (sceneWidth < width || sceneHeight < height) &&
                      s.EnsureScene(sceneWidth, sceneHeight);
  const int viewHeight = scaled ? sceneHeight : height;
  glDisable(GL_CULL_FACE);

  const float aspect = height > 0 ? static_cast<float>(width) / static_cast<float>(height) : 1;
  const float viewFieldOfView = camera ? camera->VerticalFieldOfView(aspect) : 60.0f;
  for (MeshDraw& d : lists.meshes) {
    d.look = &s.materials.Find(d.renderer->material.name);
    d.texture = s.Texture(d.look->texture);
  }
  // The lit world seen from eye, turned by rotation, with that vertical field of view.
  auto viewProjectionOf = [&](Vector3 eye, glm::quat rotation, float fieldOfView, float viewAspect,
                              float farClip) {
    const glm::mat4 cameraWorld = glm::translate(glm::mat4(1), eye) * glm::mat4_cast(rotation);
    const glm::mat4 view = glm::scale(glm::mat4(1), Vector3(1, 1, -1)) * glm::inverse(cameraWorld);
    const glm::mat4 projection = glm::perspective(
        glm::radians(std::clamp(fieldOfView, 1.0f, 179.0f)), viewAspect,
        std::max(camera->nearClip, 1e-3f), std::max(farClip, camera->nearClip + 1e-2f));
    return projection * view;
  };
  // pixelsHigh: how many screen pixels the view's height is shown over, which is what the
  // stand-ins go by.
  // target: the size in pixels of what the view is drawn into.
  auto drawWorld = [&](Vector3 eye, glm::quat rotation, float fieldOfView, float viewAspect,
                       float farClip, int pixelsHigh, glm::vec2 target) {
    const glm::mat4 viewProjection =
        viewProjectionOf(eye, rotation, fieldOfView, viewAspect, farClip);
    const auto planes = FrustumPlanes(viewProjection);

    const Light* light = engine.FindComponent<Light>();
    Vector3 toLight{0, 1, 0};
    Vector3 lightColour{0, 0, 0};
    if (light && light->isActiveAndEnabled()) {
      toLight = -glm::normalize(light->transform().forward());
      lightColour = Vector3(light->color.r, light->color.g, light->color.b) * light->intensity;
    }

    const Color ambient = RenderSettings::ambientLight;
    const Color fog = RenderSettings::fogColor;
    // A shorter draw distance brings the fog in with it, so the scenery fades out before
    // it stops.
    const float reach = Quality::sceneryDistance;
    float fogStart = RenderSettings::fogStartDistance, fogEnd = RenderSettings::fogEndDistance;
    if (reach > 0 && fogEnd > reach) {
      fogStart *= reach / fogEnd;
      fogEnd = reach;
    }
    // The view's uniforms go to each program the first time this view uses it.
    const unsigned pass = ++s.pass;
    Impl::Program* current = nullptr;
    auto use = [&](unsigned variant) {
      Impl::Program* p = s.MeshProgram(variant);
      if (!p) return false;
      if (p != current) glUseProgram(p->id);
      current = p;
      if (p->pass == pass) return true;
      p->pass = pass;
      glUniformMatrix4fv(p->Uniform("uViewProjection"), 1, GL_FALSE,
                         glm::value_ptr(viewProjection));
      glUniform3fv(p->Uniform("uToLight"), 1, glm::value_ptr(toLight));
      glUniform3fv(p->Uniform("uLightColor"), 1, glm::value_ptr(lightColour));
      glUniform3f(p->Uniform("uAmbient"), ambient.r, ambient.g, ambient.b);
      glUniform3fv(p->Uniform("uCamera"), 1, glm::value_ptr(eye));
      glUniform3f(p->Uniform("uFogColor"), fog.r, fog.g, fog.b);
      glUniform1f(p->Uniform("uFogEnd"), fogEnd);
      glUniform1f(p->Uniform("uFogScale"), 1.0f / std::max(fogEnd - fogStart, 0.001f));
      glUniform1i(p->Uniform("uTexture"), 0);
      return true;
    };
    // On-screen pixels across per unit of size at unit distance.
    const float pixelsPerUnit =
        static_cast<float>(pixelsHigh) * 0.5f /
        std::tan(glm::radians(std::clamp(fieldOfView, 1.0f, 179.0f)) * 0.5f);
    const float smallest = std::max(Quality::smallestPixels, 0.0f);
    const float detail = std::max(Quality::detailScale, 1.0f);
    glActiveTexture(GL_TEXTURE0);

    // Nearest first, so the depth test spares the shading of what is hidden (which is most
    // of the cost on a software renderer); the sky last, round the eye, only where nothing
    // else was drawn.
    for (MeshDraw& d : lists.meshes) d.distance = glm::distance(glm::vec3(d.model[3]), eye);
    std::stable_sort(lists.meshes.begin(), lists.meshes.end(),
                     [&](const MeshDraw& a, const MeshDraw& b) {
                       if (a.look->sky != b.look->sky) return b.look->sky;
                       return a.distance < b.distance;
                     });
    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LEQUAL);
    glDisable(GL_BLEND);
    // Objects that share a mesh and a look go in one instanced draw; the draws come in the
    // order of their nearest object, so the depth test still does most of its work.
    struct Group {
      const Impl::GpuMesh* mesh;
      GLuint texture;
      float worldUv;
      bool sky;
      unsigned variant;  // MeshVariant bits
      int cull;          // a solid's winding, or 0 to draw both sides
      unsigned facing;   // a bit for each of the mesh's facing sets that any copy shows
      std::vector<Instance> instances;
    };
    // What passes the culling, with the mesh or stand-in it is drawn with.
    struct Kept {
      const MeshDraw* draw;
      const Impl::GpuMesh* mesh;  // what is drawn: the mesh or a stand-in
      float worldUv;              // the mesh's own, which its stand-ins keep
      glm::mat4 model;
      bool sky;
    };
    std::vector<Kept> kept;
    kept.reserve(lists.meshes.size());
    for (const MeshDraw& d : lists.meshes) {
      const Impl::GpuMesh& mesh = s.Mesh(d.renderer->mesh);
      const Impl::GpuMesh* drawn = &mesh;
      glm::mat4 model = d.model;
      const bool sky = d.look->sky;
      if (sky) {
        // Centred on the eye, scaled inside the far plane: it never comes closer or clips.
        const float farthest = std::max(farClip, camera->nearClip + 1e-2f) * 0.9f;
        glm::vec3 scale{glm::length(glm::vec3(model[0])), glm::length(glm::vec3(model[1])),
                        glm::length(glm::vec3(model[2]))};
        const float largest = std::max({scale.x, scale.y, scale.z, 1e-6f});
        model[3] = glm::vec4(eye, 1);
        if (largest > farthest) {
          const float k = farthest / largest;
          model[0] *= k;
          model[1] *= k;
          model[2] *= k;
        }
      } else {
        const glm::vec3 localCentre = (mesh.boundsMin + mesh.boundsMax) * 0.5f;
        const glm::vec3 half = (mesh.boundsMax - mesh.boundsMin) * 0.5f;
        const glm::vec3 centre = glm::vec3(model * glm::vec4(localCentre, 1));
        const float radius = glm::length(glm::vec3(model[0]) * half.x) +
                             glm::length(glm::vec3(model[1]) * half.y) +
                             glm::length(glm::vec3(model[2]) * half.z);
        if (!SphereVisible(planes, centre, radius)) {
          ++stats_.meshesCulled;
          continue;
        }
        const float away = glm::distance(centre, eye);
        // A merged row of copies goes by its nearest copy: as large as its largest copy, as
        // near as the row's sphere comes.
        float size = radius, nearest = away;
        if (mesh.partRadius > 0) {
          size = mesh.partRadius *
                 std::max({glm::length(glm::vec3(model[0])), glm::length(glm::vec3(model[1])),
                           glm::length(glm::vec3(model[2]))});
          nearest = std::max(away - radius + size, 0.0f);
        }
        // Pixels across the screen the object's sphere covers, against so many each.
        auto under = [&](float pixels) {
          return nearest > size && 2 * size * pixelsPerUnit < pixels * nearest;
        };
        if ((reach > 0 && away - radius > reach) || (smallest > 0 && under(smallest))) {
          ++stats_.meshesCulled;
          continue;
        }
        // Stand-ins come in steps, each plainer than the last, for ever smaller sizes.
        while (drawn->far && under(drawn->farPixels * detail)) drawn = drawn->far;
      }
      kept.push_back({&d, drawn, mesh.worldUv, model, sky});
    }

    // Near solids hide what is wholly behind them (a car behind a bus).
    Occluders occluders(viewProjection, eye, target);
    if (RenderSettings::occlusion) {
      for (const Kept& k : kept)
        if (k.mesh->hides)
          occluders.Add(&k, k.model, {k.mesh->boundsMin, k.mesh->boundsMax},
                        {k.mesh->occluderMin, k.mesh->occluderMax});
      occluders.Ready();
    }
    auto hidden = [&](const Kept& k) {
      return !k.sky && occluders.Hide(&k, k.model, {k.mesh->boundsMin, k.mesh->boundsMax});
    };

    std::vector<Group> groups;
    std::map<std::tuple<const Impl::GpuMesh*, GLuint, float, bool, unsigned, int>, size_t> groupOf;
    for (const Kept& k : kept) {
      if (hidden(k)) {
        ++stats_.meshesHidden;
        continue;
      }
      const MeshDraw& d = *k.draw;
      const Impl::GpuMesh* drawn = k.mesh;
      const glm::mat4& model = k.model;
      const bool sky = k.sky;
      const bool textured = !d.look->texture.empty() && d.look->texture != "white";
      const float worldUv = textured ? k.worldUv : 0.0f;
      unsigned variant = d.look->unlit ? 0u : RenderSettings::fog ? kLit | kFog : kLit;
      if (textured) variant |= worldUv > 0 ? kTextured | kWorldUv : kTextured;
      // A mirroring scale turns a solid's faces inside out; those keep both sides.
      const glm::mat3 inverse = glm::inverse(glm::mat3(model));
      const int cull = sky || glm::determinant(glm::mat3(model)) <= 0 ? 0 : drawn->solid;
      // Where a solid's back faces are left out, whole sets of them are, unsent.
      unsigned facing = ~0u;
      if (cull != 0 && drawn->facing.size() > 1 && RenderSettings::facingSets) {
        const glm::vec3 local = inverse * (eye - glm::vec3(model[3]));
        facing = 0;
        for (size_t i = 0; i < drawn->facing.size(); ++i) {
          const FacingSet& f = drawn->facing[i];
          if (f.axis < 0 || f.side * local[f.axis] > f.plane - drawn->facingMargin)
            facing |= 1u << i;
        }
      }
      // Copies seen from different sides share a draw, of the sets any of them sees.
      const auto key = std::make_tuple(drawn, d.texture, worldUv, sky, variant, cull);
      auto [it, isNew] = groupOf.try_emplace(key, groups.size());
      if (isNew) groups.push_back({drawn, d.texture, worldUv, sky, variant, cull, 0u, {}});
      groups[it->second].facing |= facing;
      groups[it->second].instances.push_back(
          {model, Vec(Times(d.look->color, d.renderer->color)), glm::transpose(inverse)});
      ++stats_.meshesDrawn;
    }
    glBindBuffer(GL_ARRAY_BUFFER, s.instanceVbo);
    // The view mirrors z, so a solid's outer faces turn the other way round on the screen.
    glCullFace(GL_BACK);
    int culling = 0;
    for (const Group& g : groups) {
      if (!use(g.variant)) continue;
      if (g.cull != culling) {
        if (g.cull == 0)
          glDisable(GL_CULL_FACE);
        else if (culling == 0)
          glEnable(GL_CULL_FACE);
        if (g.cull != 0) glFrontFace(g.cull > 0 ? GL_CW : GL_CCW);
        culling = g.cull;
      }
      glDepthMask(g.sky ? GL_FALSE : GL_TRUE);
      if (g.variant & kWorldUv) glUniform1f(current->Uniform("uWorldUv"), g.worldUv);
      if (g.variant & kTextured) glBindTexture(GL_TEXTURE_2D, g.texture);
      glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(g.instances.size() * sizeof(Instance)),
                   g.instances.data(), GL_STREAM_DRAW);
      s.BindVao(g.mesh->vao);
      const auto copies = static_cast<GLsizei>(g.instances.size());
      int indices = 0;
      ForEachRun(g.mesh->facing, g.mesh->count, g.facing, [&](GLsizei first, GLsizei count) {
        glDrawElementsInstanced(GL_TRIANGLES, count, GL_UNSIGNED_INT,
                                reinterpret_cast<void*>(first * sizeof(uint32_t)), copies);
        ++stats_.drawCalls;
        indices += count;
      });
      const int triangles = indices / 3 * copies;
      stats_.triangles += triangles;
      s.HandOver(triangles);
    }
    glDepthMask(GL_TRUE);
    glDisable(GL_CULL_FACE);
  };

  // Whether a picture is seen no smaller than a quarter of its size, so that it is drawn
  // from the mip levels its core and visible part allow for (not when it lies behind the
  // eye or edge on).
  auto seenLarge = [&](const SpriteDraw& d, const Impl::Core& core, const glm::mat4& viewProjection,
                       glm::vec2 target) {
    const glm::vec2 halfView = target * 0.5f;
    auto corner = [&](float u, float v) {
      return Vector3(d.model * glm::vec4(u - 0.5f, v - 0.5f, 0, 1));
    };
    const ScreenPoint o = ToScreen(viewProjection, corner(0, 0), halfView),
                      across = ToScreen(viewProjection, corner(1, 0), halfView),
                      up = ToScreen(viewProjection, corner(0, 1), halfView);
    if (o.w <= 1e-3f || across.w <= 1e-3f || up.w <= 1e-3f) return false;
    const float shrink = std::max(
        static_cast<float>(core.width) / std::max(glm::length(across.pixels - o.pixels), 1e-3f),
        static_cast<float>(core.height) / std::max(glm::length(up.pixels - o.pixels), 1e-3f));
    return shrink <= static_cast<float>(1 << Impl::kCoreLevels);
  };
  // What the pictures' passes share of each picture, worked out once a frame.
  struct PictureSeen {
    const Impl::Core* core;
    bool large;  // see seenLarge
  };
  // A rectangle of a picture's texels as the corners of the unit square it spans.
  auto texelsToUnit = [](const TexelRect& t, const Impl::Core& core) {
    const auto w = static_cast<float>(core.width), h = static_cast<float>(core.height);
    return std::array<float, 4>{static_cast<float>(t.x0) / w, static_cast<float>(t.y0) / h,
                                static_cast<float>(t.x1) / w, static_cast<float>(t.y1) / h};
  };

  // The opaque middles of the pictures in the scene (the cockpit's panel, hands and mirrors)
  // go into the depth buffer before the world, a hair farther off along each ray from the
  // eye than the pictures themselves: the world behind them is covered by them, so its
  // pixels there go unshaded, while the pictures still pass in front of it. Only pictures
  // seen large enough that the mip levels they are drawn from keep their middles opaque.
  auto coverBehindSprites = [&](const glm::mat4& viewProjection, Vector3 eye,
                                const std::vector<PictureSeen>& seen) {
    if (!RenderSettings::coverBehindPictures) return;
    constexpr float kBehind = 1.01f;
    bool covering = false;
    for (size_t i = 0; i < lists.sprites.size(); ++i) {
      const SpriteDraw& d = lists.sprites[i];
      const Impl::Core& core = *seen[i].core;
      if (d.sprite->color.a < 1 || core.texels.empty() || !seen[i].large) continue;
      auto corner = [&](float u, float v) {
        return Vector3(d.model * glm::vec4(u - 0.5f, v - 0.5f, 0, 1));
      };
      if (!covering) {
        covering = true;
        glEnable(GL_DEPTH_TEST);
        glDepthFunc(GL_LEQUAL);
        glDepthMask(GL_TRUE);
        glDisable(GL_BLEND);
        glColorMask(GL_FALSE, GL_FALSE, GL_FALSE, GL_FALSE);
        glUseProgram(s.flatProgram.id);
        glUniform1i(s.FlatUniform("uTexture"), 0);
        glUniformMatrix4fv(s.FlatUniform("uTransform"), 1, GL_FALSE,
                           glm::value_ptr(viewProjection));
        s.FlatBatch(s.Texture("white"), false, stats_);
      }
      const auto [u0, v0, u1, v1] = texelsToUnit(core.texels, core);
      auto behind = [&](float u, float v) { return eye + (corner(u, v) - eye) * kBehind; };
      s.FlatQuad(behind(u0, v0), behind(u1, v0), behind(u1, v1), behind(u0, v1), {0, 0}, {1, 1},
                 glm::vec4(1));
      ++stats_.pictureCovers;
    }
    if (!covering) return;
    s.FlushFlat(stats_);
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
  };

  // The mirrors' view behind, into its own picture: from the rider's head, looking back
  // level along the road, every few frames. It is drawn first, so a software renderer
  // fills it while the world is set out, and it is done by the time the mirrors' glass
  // is drawn from it (drawn just before, the glass would wait for it).
  const bool liveMirrors = camera && camera->isActiveAndEnabled() && RenderSettings::liveMirrors &&
                           lists.rearViews > 0 && s.EnsureRear();
  auto drawRearView = [&] {
    GLint previous = 0, viewport[4] = {};
    glGetIntegerv(GL_DRAW_FRAMEBUFFER_BINDING, &previous);
    glGetIntegerv(GL_VIEWPORT, viewport);
    glBindFramebuffer(GL_FRAMEBUFFER, s.rearFbo);
    glViewport(0, 0, Impl::kRearWidth, Impl::kRearHeight);
    glDisable(GL_SCISSOR_TEST);
    glDepthMask(GL_TRUE);
    glClear(kClearAll);
    const Transform& ct = camera->transform();
    Vector3 ahead = ct.forward();
    ahead.y = 0;
    const float yaw = glm::length(ahead) > 1e-4f ? std::atan2(ahead.x, ahead.z) : 0.0f;
    const glm::quat back = glm::angleAxis(yaw + glm::pi<float>(), Vector3(0, 1, 0)) *
                           glm::angleAxis(glm::radians(Impl::kRearPitch), Vector3(1, 0, 0));
    // The picture is shown shrunk in the glass: its stand-ins go by the glass's height on
    // the screen, not the picture's; never more than the picture's own height, and no
    // plainer than for a 16-pixel glass (mirrors turned off the screen or behind the eye).
    const glm::mat4 screen =
        viewProjectionOf(ct.position(), ct.rotation(), viewFieldOfView, aspect, camera->farClip);
    float glassPixels = 0;
    for (const SpriteDraw& d : lists.sprites) {
      if (!d.rear) continue;
      auto screenY = [&](float v) {
        const glm::vec4 p = screen * d.model * glm::vec4(0, v - 0.5f, 0, 1);
        return p.w > 0 ? p.y / p.w * 0.5f * static_cast<float>(viewHeight) : 0.0f;
      };
      glassPixels = std::max(glassPixels,
                             std::abs(screenY(d.rear->glassMax.y) - screenY(d.rear->glassMin.y)));
    }
    const int lodPixels =
        std::clamp(static_cast<int>(std::lround(glassPixels)), 16, Impl::kRearHeight);
    drawWorld(ct.position(), back, Impl::kRearFieldOfView,
              static_cast<float>(Impl::kRearWidth) / Impl::kRearHeight,
              std::min(camera->farClip, Impl::kRearFarClip), lodPixels,
              glm::vec2(Impl::kRearWidth, Impl::kRearHeight));
    s.HandOver();  // all of it, so it is filled while the world is set out
    glBindFramebuffer(GL_FRAMEBUFFER, static_cast<GLuint>(previous));
    glViewport(viewport[0], viewport[1], viewport[2], viewport[3]);
    s.rearDrawn = true;
  };
  if (liveMirrors &&
      (!s.rearDrawn || s.rearFrames % std::max(1, RenderSettings::rearViewEvery) == 0))
    drawRearView();
  if (liveMirrors) ++s.rearFrames;
  // The screen and the world's own target are cleared after the mirrors' view is drawn: a
  // software renderer hands over all it has whenever the target changes, and a clear on
  // its own is a hand-over for nothing.
  glClear(kClearAll);
  if (scaled) {
    glBindFramebuffer(GL_FRAMEBUFFER, s.sceneFbo);
    glViewport(0, 0, sceneWidth, sceneHeight);
    glClear(kClearAll);
  }

  if (camera && camera->isActiveAndEnabled()) {
    const Transform& ct = camera->transform();
    const Vector3 eye = ct.position() + ct.rotation() * camera->viewOffset;
    const glm::vec2 target(scaled ? sceneWidth : width, viewHeight);
    // Far to near along the view, so nearer pictures blend over farther ones: by depth
    // rather than distance, so a needle off to the side of its panel's middle is still
    // in front of the panel.
    const Vector3 viewForward = ct.forward();
    std::stable_sort(lists.sprites.begin(), lists.sprites.end(),
                     [&](const SpriteDraw& a, const SpriteDraw& b) {
                       return glm::dot(glm::vec3(a.model[3]) - eye, viewForward) >
                              glm::dot(glm::vec3(b.model[3]) - eye, viewForward);
                     });
    const glm::mat4 viewProjection =
        viewProjectionOf(eye, ct.rotation(), viewFieldOfView, aspect, camera->farClip);
    std::vector<PictureSeen> seen;
    seen.reserve(lists.sprites.size());
    for (const SpriteDraw& d : lists.sprites) {
      const Impl::Core& core = s.CoreOf(d.sprite->picture);
      seen.push_back({&core, seenLarge(d, core, viewProjection, target)});
    }
    coverBehindSprites(viewProjection, eye, seen);
    drawWorld(eye, ct.rotation(), viewFieldOfView, aspect, camera->farClip, viewHeight, target);

    // Pictures in the scene: unlit, blended, in the quad mesh facing the eye. They are
    // hidden by the world but not by each other: far to near, each over the last, so a
    // needle a hair in front of its dial always shows.
    // They go in the flat program's batches, one draw for each run of the same picture:
    // the lit program's work is wasted on them, and the cockpit covers much of the screen.
    glDepthMask(GL_FALSE);
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    glUseProgram(s.flatProgram.id);
    glUniform1i(s.FlatUniform("uTexture"), 0);
    glUniformMatrix4fv(s.FlatUniform("uTransform"), 1, GL_FALSE, glm::value_ptr(viewProjection));
    for (size_t i = 0; i < lists.sprites.size(); ++i) {
      const SpriteDraw& d = lists.sprites[i];
      // The picture spans the unit square round the object's origin, facing -z.
      auto corner = [&](float x, float y, float z) {
        return Vector3(d.model * glm::vec4(x, y, z, 1));
      };
      s.FlatBatch(s.Texture(d.sprite->picture), false, stats_);
      // Seen large, only the part that is not clear: blending the rest changes no pixel,
      // and a needle's square is almost all clear.
      const Impl::Core& core = *seen[i].core;
      const bool trim = !core.visible.empty() && seen[i].large;
      const auto [u0, v0, u1, v1] =
          trim ? texelsToUnit(core.visible, core) : std::array<float, 4>{0, 0, 1, 1};
      s.FlatQuad(corner(u0 - 0.5f, v0 - 0.5f, 0), corner(u1 - 0.5f, v0 - 0.5f, 0),
                 corner(u1 - 0.5f, v1 - 0.5f, 0), corner(u0 - 0.5f, v1 - 0.5f, 0), {u0, v0},
                 {u1, v1}, Vec(d.sprite->color));
      if (!d.rear || !liveMirrors) continue;
      // The live glass: its half of the view behind, mirrored (the outer edge of the
      // mirror shows what is farthest out), a hair in front of the painted frame.
      const RearView& r = *d.rear;
      auto at = [&](float u, float v) { return corner(u - 0.5f, v - 0.5f, -0.002f); };
      const bool left = r.side < 0;
      const Vector2 uvMin{left ? 1.0f : 0.5f, 0}, uvMax{left ? 0.5f : 0.0f, 1};
      s.FlatBatch(s.rearColour, false, stats_);
      s.FlatQuad(at(r.glassMin.x, r.glassMin.y), at(r.glassMax.x, r.glassMin.y),
                 at(r.glassMax.x, r.glassMax.y), at(r.glassMin.x, r.glassMax.y), uvMin, uvMax,
                 Vec(d.sprite->color));
    }
    s.FlushFlat(stats_);

    // 3D text: laid out in the label's own units, characterSize metres each.
    if (FontAtlas* font = lists.texts.empty() ? nullptr : s.Font()) {
      glUseProgram(s.flatProgram.id);
      glUniform1i(s.FlatUniform("uTexture"), 0);
      glUniformMatrix4fv(s.FlatUniform("uTransform"), 1, GL_FALSE, glm::value_ptr(viewProjection));
      std::vector<GlyphQuad> glyphs;
      for (const TextDraw& d : lists.texts) {
        glyphs.clear();
        const Label& l = *d.label;
        font->Layout(ParseRichText(l.text, l.richText, l.color, static_cast<float>(l.fontSize)),
                     RectArea{{0, 0}, {0, 0}}, l.alignment, false, glyphs);
        const glm::mat4 m = d.model * glm::scale(glm::mat4(1), Vector3(l.characterSize));
        s.FlatBatch(s.fontTexture, true, stats_);
        EmitGlyphs(glyphs, l, l.outlineWidth, Color{1, 1, 1, 1},
                   [&](const GlyphQuad& g, Vector2 o, Color color) {
                     auto at = [&](float x, float y) {
                       return Vector3(m * glm::vec4(x + o.x, y + o.y, 0, 1));
                     };
                     const float lean = g.slant * (g.box.max.y - g.box.min.y);
                     s.FlatQuad(at(g.box.min.x, g.box.min.y), at(g.box.max.x, g.box.min.y),
                                at(g.box.max.x + lean, g.box.max.y),
                                at(g.box.min.x + lean, g.box.max.y), g.uvMin, g.uvMax, Vec(color));
                     ++stats_.glyphs;
                   });
      }
      s.FlushFlat(stats_);
    }
    glDepthMask(GL_TRUE);
  }

  if (scaled) {
    glBindFramebuffer(GL_FRAMEBUFFER, static_cast<GLuint>(screenFbo));
    s.BindVao(0);
    s.present->Draw(s.sceneColour, width, height);
  }

  // ---- the canvases, in screen pixels, origin bottom left ----
  glDisable(GL_DEPTH_TEST);
  glEnable(GL_BLEND);
  glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
  glUseProgram(s.flatProgram.id);
  glUniform1i(s.FlatUniform("uTexture"), 0);
  const glm::mat4 ortho =
      glm::ortho(0.0f, static_cast<float>(width), 0.0f, static_cast<float>(height), -1.0f, 1.0f);
  glUniformMatrix4fv(s.FlatUniform("uTransform"), 1, GL_FALSE, glm::value_ptr(ortho));
  // The user interface's layers in the order the pointers see them, so what is drawn on
  // top is what a tap reaches.
  const bool hasUi = engine.hasService<UiSystem>();
  const std::vector<Canvas*> layers =
      hasUi ? engine.service<UiSystem>().LayersBottomFirst() : std::vector<Canvas*>{};
  const Canvas* topModal = hasUi ? engine.service<UiSystem>().TopModal() : nullptr;
  FontAtlas* font = s.Font();
  std::vector<GlyphQuad> glyphs;

  struct Clip {
    bool on = false;
    RectArea area;
  };
  auto applyClip = [&](const Clip& clip) {
    s.FlushFlat(stats_);
    if (!clip.on) {
      glDisable(GL_SCISSOR_TEST);
      return;
    }
    glEnable(GL_SCISSOR_TEST);
    const int x0 = Pixel(std::floor(clip.area.min.x)), y0 = Pixel(std::floor(clip.area.min.y));
    glScissor(x0, y0, std::max(0, Pixel(std::ceil(clip.area.max.x)) - x0),
              std::max(0, Pixel(std::ceil(clip.area.max.y)) - y0));
  };

  std::function<void(const GameObject&, float, Clip)> drawElement =
      [&](const GameObject& object, float canvasScale, Clip clip) {
        if (!object.activeSelf()) return;
        const Rect* rect = object.GetComponent<Rect>();
        const ScreenRect area = rect ? rect->screenRect() : ScreenRect{};
        // An element wholly off the screen (the other pages of a swiped strip) or outside its
        // scroll view's viewport draws nothing of its own; its children may still reach the
        // screen, so they are still visited.
        const std::optional<ScreenRect> clipArea =
            clip.on ? std::optional<ScreenRect>(clip.area) : std::nullopt;
        const bool offScreen = rect && !OnScreen(area, width, height, clipArea);
        Color tint{1, 1, 1, 1};
        if (const Selectable* sel = object.GetComponent<Selectable>()) tint = sel->tint();
        for (const auto& c : object.components()) {
          if (!c->enabled || offScreen) continue;
          if (auto* image = dynamic_cast<const Image*>(c.get())) {
            if (!rect) continue;
            const float fill = std::clamp(image->fillAmount, 0.0f, 1.0f);
            const Color color = Times(image->color, tint);
            // A clear picture (a backdrop that only catches touches) has nothing to show, and
            // blending it over the whole screen costs a software renderer a millisecond.
            if (fill <= 0 || color.a <= 0) continue;
            s.FlatBatch(s.Texture(image->picture), false, stats_);
            const float x1 = area.min.x + (area.max.x - area.min.x) * fill;
            s.FlatQuad({area.min.x, area.min.y, 0}, {x1, area.min.y, 0}, {x1, area.max.y, 0},
                       {area.min.x, area.max.y, 0}, {0, 0}, {fill, 1}, Vec(color));
          } else if (auto* label = dynamic_cast<const Label*>(c.get())) {
            if (label->world || !font || label->text.empty()) continue;
            // Text scales with the element, so a label that grows or shrinks takes its
            // text with it.
            float unitsToPixels = canvasScale;
            RectArea layoutArea = area;
            if (rect) {
              const Vector2 size = rect->size();
              if (size.x > 0)
                unitsToPixels = (area.max.x - area.min.x) / size.x;
              else if (size.y > 0)
                unitsToPixels = (area.max.y - area.min.y) / size.y;
            }
            if (unitsToPixels <= 0) continue;
            glyphs.clear();
            // <size=N> is in the label's units too, so sizes scale after the tags are read.
            std::vector<TextRun> runs = ParseRichText(label->text, label->richText, label->color,
                                                      static_cast<float>(label->fontSize));
            for (TextRun& run : runs) run.size *= unitsToPixels;
            font->Layout(runs, layoutArea, label->alignment, true, glyphs);
            s.FlatBatch(s.fontTexture, true, stats_);
            EmitGlyphs(glyphs, *label, label->outlineWidth * unitsToPixels, tint,
                       [&](const GlyphQuad& g, Vector2 o, Color color) {
                         const RectArea b{g.box.min + o, g.box.max + o};
                         const float lean = g.slant * (b.max.y - b.min.y);
                         s.FlatQuad({b.min.x, b.min.y, 0}, {b.max.x, b.min.y, 0},
                                    {b.max.x + lean, b.max.y, 0}, {b.min.x + lean, b.max.y, 0},
                                    g.uvMin, g.uvMax, Vec(color));
                         ++stats_.glyphs;
                       });
          }
        }
        Clip inner = clip;
        if (const std::optional<ScreenRect> innerArea = ClipForChildren(object, clipArea);
            innerArea != clipArea) {
          inner.area = *innerArea;
          inner.on = true;
          applyClip(inner);
        }
        for (const Transform* child : object.transform().children())
          // An inner layer is drawn in its own turn.
          if (!Canvas::LayerOn(child->gameObject()))
            drawElement(child->gameObject(), canvasScale, inner);
        if (inner.on != clip.on || !(inner.area == clip.area)) applyClip(clip);
      };

  for (const Canvas* layer : layers) {
    const Canvas* root = RootCanvasOf(layer->gameObject());
    if (!root) continue;
    if (layer == topModal && layer->dim > 0) {
      // One darkening of the whole window under the popup on top, however many are open.
      s.FlatBatch(s.Texture(""), false, stats_);
      const float w = static_cast<float>(width), h = static_cast<float>(height);
      s.FlatQuad({0, 0, 0}, {w, 0, 0}, {w, h, 0}, {0, h, 0}, {0, 0}, {1, 1},
                 Vec(Color{0, 0, 0, std::min(layer->dim, 1.0f)}));
    }
    const float scale = root->scaleFactor();
    if (root != layer) {
      drawElement(layer->gameObject(), scale, Clip{});
      continue;
    }
    for (const Transform* child : layer->transform().children())
      if (!Canvas::LayerOn(child->gameObject())) drawElement(child->gameObject(), scale, Clip{});
  }
  // The keys' focus ring goes over everything, so no neighbour hides where the focus is.
  if (engine.hasService<UiSystem>()) {
    const UiSystem& ui = engine.service<UiSystem>();
    const Selectable* focus = ui.keyFocus();
    if (const std::optional<ScreenRect> r =
            focus && ui.keyFocusShown() ? ui.ScreenRectOf(focus->gameObject()) : std::nullopt) {
      // Light inside dark, so it reads on a yellow button as on a dark backdrop.
      const float line = std::max(3.0f, static_cast<float>(height) / 180.0f);
      s.FlatBatch(s.Texture(""), false, stats_);
      auto ring = [&](float out, float thick, glm::vec4 colour) {
        const Vector2 a = r->min - Vector2(out), b = r->max + Vector2(out);
        auto bar = [&](Vector2 p0, Vector2 p1) {
          s.FlatQuad({p0.x, p0.y, 0}, {p1.x, p0.y, 0}, {p1.x, p1.y, 0}, {p0.x, p1.y, 0}, {0, 0},
                     {1, 1}, colour);
        };
        bar({a.x, a.y}, {b.x, a.y + thick});
        bar({a.x, b.y - thick}, {b.x, b.y});
        bar({a.x, a.y + thick}, {a.x + thick, b.y - thick});
        bar({b.x - thick, a.y + thick}, {b.x, b.y - thick});
      };
      ring(2 * line, line, glm::vec4(0.05f, 0.05f, 0.1f, 0.9f));
      ring(line, line, glm::vec4(1.0f, 1.0f, 1.0f, 1.0f));
    }
  }
  s.FlushFlat(stats_);
  glDisable(GL_SCISSOR_TEST);
  s.BindVao(0);
  // One look after the first frame: a driver that refuses something says so in the log
  // (asking every frame would stall the pipeline).
  if (!s.checkedErrors) {
    s.checkedErrors = true;
    if (const GLenum error = glGetError(); error != GL_NO_ERROR) {
      char code[16];
      std::snprintf(code, sizeof code, "0x%04x", error);
      engine.Log(std::string("Renderer: the GL driver reported error ") + code +
                 " in the first frame");
    }
  }
}

std::vector<uint8_t> GlRenderer::ReadPixels(int width, int height) const {
  std::vector<uint8_t> pixels(static_cast<size_t>(width) * static_cast<size_t>(height) * 4);
  glPixelStorei(GL_PACK_ALIGNMENT, 1);
  glReadPixels(0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
  return pixels;
}

// ---------------------------------------------------------------- offscreen

std::unique_ptr<GlOffscreenTarget> GlOffscreenTarget::Create(int width, int height) {
  std::unique_ptr<GlOffscreenTarget> t(new GlOffscreenTarget());
  t->width_ = width;
  t->height_ = height;
  glGenFramebuffers(1, &t->framebuffer_);
  glBindFramebuffer(GL_FRAMEBUFFER, t->framebuffer_);
  glGenRenderbuffers(1, &t->colour_);
  glBindRenderbuffer(GL_RENDERBUFFER, t->colour_);
  glRenderbufferStorage(GL_RENDERBUFFER, GL_RGBA8, width, height);
  glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, t->colour_);
  glGenRenderbuffers(1, &t->depth_);
  glBindRenderbuffer(GL_RENDERBUFFER, t->depth_);
  glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH24_STENCIL8, width, height);
  glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_STENCIL_ATTACHMENT, GL_RENDERBUFFER,
                            t->depth_);
  const bool complete = glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
  glBindFramebuffer(GL_FRAMEBUFFER, 0);
  if (!complete) return nullptr;
  return t;
}

GlOffscreenTarget::~GlOffscreenTarget() {
  glDeleteFramebuffers(1, &framebuffer_);
  glDeleteRenderbuffers(1, &colour_);
  glDeleteRenderbuffers(1, &depth_);
}

void GlOffscreenTarget::Bind() const { glBindFramebuffer(GL_FRAMEBUFFER, framebuffer_); }

}  // namespace motovia
