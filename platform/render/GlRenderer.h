// The OpenGL renderer (3.3 core, or OpenGL ES 3 and WebGL 2): draws the engine's present
// scene into the bound framebuffer. First the 3D world: every enabled mesh renderer lit by
// the one directional light, the ambient light and linear fog, culled against the camera's
// view and drawn in instanced groups of one mesh and look, nearest group first; then the
// sky round the eye; then unlit pictures and 3D text (the cockpit); then every canvas on
// top. Each frame is planned as plain data (FramePlan.h), then drawn by the GL back end
// (GlBackend.h).
//
// Everything it draws is read from the scene each frame; meshes, pictures and the glyph
// atlas are uploaded on first use and kept until the renderer goes. Create, use and destroy
// it with the same GL context current.
#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <vector>

namespace motovia {

class Engine;
struct FramePlan;

struct RenderStats {
  int drawCalls = 0;
  int meshesDrawn = 0;
  int meshesCulled = 0;
  int meshesHidden = 0;   // left out wholly behind a nearer solid
  int pictureCovers = 0;  // opaque middles of pictures laid in the depth buffer before the world
  int glyphs = 0;         // glyph quads drawn, the copies that make outlines included
  int triangles = 0;      // of the meshes; pictures and text are two a quad
};

class GlRenderer {
 public:
  // Needs a current GL 3.3 core or OpenGL ES 3 context, whose dialect the shaders are built
  // in. Null, with a log line, when they do not build. materialsFile is
  // scenes/resources/materials.json.
  static std::unique_ptr<GlRenderer> Create(const std::filesystem::path& materialsFile);
  ~GlRenderer();
  GlRenderer(const GlRenderer&) = delete;
  GlRenderer& operator=(const GlRenderer&) = delete;

  // Draws the engine's scene into the bound framebuffer of that size in pixels.
  void Draw(Engine& engine, int width, int height);
  // The bound framebuffer's pixels, RGBA, rows bottom up.
  std::vector<uint8_t> ReadPixels(int width, int height) const;
  const RenderStats& lastFrame() const { return stats_; }
  // What the last frame drew, as the plan the back end drew it from.
  const FramePlan& lastPlan() const;

 private:
  GlRenderer();
  struct Impl;
  std::unique_ptr<Impl> impl_;
  RenderStats stats_;
};

// Renders into an offscreen framebuffer of a fixed size, for screenshots, tests and
// benchmarks; bind it before drawing. Same context rules as the renderer.
class GlOffscreenTarget {
 public:
  static std::unique_ptr<GlOffscreenTarget> Create(int width, int height);
  ~GlOffscreenTarget();
  void Bind() const;
  int width() const { return width_; }
  int height() const { return height_; }

 private:
  GlOffscreenTarget() = default;
  unsigned framebuffer_ = 0, colour_ = 0, depth_ = 0;
  int width_ = 0, height_ = 0;
};

}  // namespace motovia
