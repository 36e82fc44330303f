// Turns a frame plan into GL calls, and is the one place that does: the programs, the
// uploaded meshes and textures (kept by the plan's ids), the mirrors' and the reduced
// world's pictures, and the GL state, changed only where the next draw needs it otherwise.
// Create, use and destroy it with the same GL context current.
#pragma once

#include <memory>
#include <string>

#include "platform/render/FramePlan.h"
#include "platform/render/GlApi.h"
#include "platform/render/GlCaches.h"
#include "platform/render/GlPresent.h"
#include "platform/render/GlPrograms.h"
#include "platform/render/GlTargets.h"

namespace motovia {

class GlBackend : public PlanTargets {
 public:
  // Speaks the dialect of the current context. Null, with the compiler's words in error,
  // when the shaders do not build.
  static std::unique_ptr<GlBackend> Create(std::string& error);
  ~GlBackend() override;
  GlBackend(const GlBackend&) = delete;
  GlBackend& operator=(const GlBackend&) = delete;

  bool ReducedWorld(int width, int height) override;
  bool RearPicture() override;

  // Draws the plan into the bound framebuffer; the draw calls it took.
  int Execute(const FramePlan& plan, const RenderAssets& assets);

 private:
  GlBackend() = default;
  void Prepare(const FramePlan& plan, const RenderAssets& assets);
  void DrawRearView(const FramePlan& plan, const View& view, GLuint screen);
  void DrawPass(const FramePlan& plan, const View& view, const Pass& pass, GLuint screen);
  void DrawGroups(const FramePlan& plan, const View& view, const Pass& pass);
  void DrawBatches(const FramePlan& plan, const Pass& pass);
  GlProgram* UseMeshProgram(unsigned variant, const ViewLight& light);
  void UseFlatProgram(const glm::mat4& transform);
  void Present(const FramePlan& plan, GLuint screen);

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
  void HandOver(int triangles);
  void HandOver();

  // What the draws below last set, so that a draw that needs the same sets nothing.
  void BindVao(GLuint vao);
  void BindTexture(GLuint texture);
  void DepthMask(bool on);

  GlPrograms programs_;
  GlMeshCache meshes_;
  GlTextureCache textures_;
  GlTargets targets_;
  GlDialect dialect_ = GlDialect::kCore33;
  std::unique_ptr<GlPresent> present_;  // made with the reduced world's picture
  bool presentFailed_ = false;
  GLuint flatVao_ = 0, flatVbo_ = 0;
  GLuint instanceVbo_ = 0;  // every mesh's per-instance attributes read from here
  int sinceFlush_ = 0;
  bool handedOver_ = false;  // this frame has handed a batch over
  unsigned view_ = 0;        // counts the views drawn, so each program gets a view's uniforms once
  int drawCalls_ = 0;
  static constexpr GLuint kUnknown = ~0u;
  GLuint boundVao_ = kUnknown, boundTexture_ = kUnknown, program_ = kUnknown;
  int depthMask_ = -1, coverage_ = -1, cull_ = 0;
  Scissor scissor_;
};

}  // namespace motovia
