// The renderer's public face: a frame is planned from the scene (FramePlan.h), then the
// GL back end draws the plan.
#include "platform/render/GlRenderer.h"

#include <cstdio>
#include <string>

#include "platform/core/Engine.h"
#include "platform/render/FramePlan.h"
#include "platform/render/GlApi.h"
#include "platform/render/GlBackend.h"
#include "platform/render/GlDialect.h"
#include "platform/render/MaterialLibrary.h"

namespace motovia {

// Members are destroyed in reverse order, so the planner goes before the materials it reads.
struct GlRenderer::Impl {
  MaterialLibrary materials;
  std::unique_ptr<GlBackend> backend;
  std::unique_ptr<FramePlanner> planner;  // reads materials
  FramePlan plan;
  bool checkedErrors = false;
};

GlRenderer::GlRenderer() : impl_(std::make_unique<Impl>()) {}
GlRenderer::~GlRenderer() = default;

std::unique_ptr<GlRenderer> GlRenderer::Create(const std::filesystem::path& materialsFile) {
  std::unique_ptr<GlRenderer> r(new GlRenderer());
  Impl& s = *r->impl_;
  std::string error;
  s.backend = GlBackend::Create(error);
  // Returning here destroys r and its Impl, before the materials file is loaded or a planner made.
  if (!s.backend) {
    if (Engine::HasCurrent())
      Engine::Current().Log("Renderer: the shaders did not build: " + error);
    return nullptr;
  }
  s.materials = MaterialLibrary::Load(materialsFile);
  s.planner = std::make_unique<FramePlanner>(s.materials);
  return r;
}

void GlRenderer::Draw(Engine& engine, int width, int height) {
  Impl& s = *impl_;
  // The plan lives in Impl rather than in this call, so lastPlan can still return it after the
  // frame.
  s.planner->Build(engine, width, height, *s.backend, s.plan);
  const int drawCalls = s.backend->Execute(s.plan, s.planner->assets());
  // Comes after Execute so that programs built while drawing are covered too.
  ReleaseShaderCompilerAfterBuilds();
  const PlanCounts& c = s.plan.counts;
  // The values follow the order of RenderStats's members. All are ints, so a swapped pair would
  // compile unnoticed.
  stats_ = {drawCalls,       c.meshesDrawn, c.meshesCulled, c.meshesHidden,
            c.pictureCovers, c.glyphs,      c.triangles};
  // One look after the first frame: a driver that refuses something says so in the log
  // (asking every frame would stall the pipeline).
  if (!s.checkedErrors) {
    s.checkedErrors = true;
    // GL keeps an error until it is asked for, so this one may also come from a call made before
    // the first frame. An invalid operation is logged as 0x0502.
    if (const GLenum error = glGetError(); error != GL_NO_ERROR) {
      char code[16];
      std::snprintf(code, sizeof code, "0x%04x", error);
      engine.Log(std::string("Renderer: the GL driver reported error ") + code +
                 " in the first frame");
    }
  }
}

const FramePlan& GlRenderer::lastPlan() const { return impl_->plan; }

std::vector<uint8_t> GlRenderer::ReadPixels(int width, int height) const {
  // Widened before multiplying, so large sizes do not overflow int.
  std::vector<uint8_t> pixels(static_cast<size_t>(width) * static_cast<size_t>(height) * 4);
  // Keeps rows tightly packed whatever was set before: at an alignment of 8, a row 3 pixels wide
  // would take 16 bytes instead of 12 and overrun the vector.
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
  // One renderbuffer holds both depth and stencil, hence the combined attachment point below.
  glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH24_STENCIL8, width, height);
  glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_STENCIL_ATTACHMENT, GL_RENDERBUFFER,
                            t->depth_);
  // The check applies to the bound framebuffer, so it comes before the unbinding. Framebuffer 0 is
  // left bound on success and failure alike, so callers must Bind before drawing.
  const bool complete = glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
  glBindFramebuffer(GL_FRAMEBUFFER, 0);
  // The destructor of t frees the three GL objects already made.
  if (!complete) return nullptr;
  return t;
}

// GL ignores the name 0 in these calls, so members that were never filled need no check.
GlOffscreenTarget::~GlOffscreenTarget() {
  glDeleteFramebuffers(1, &framebuffer_);
  glDeleteRenderbuffers(1, &colour_);
  glDeleteRenderbuffers(1, &depth_);
}

// Leaves the viewport as it is; width() and height() give the size to draw at.
void GlOffscreenTarget::Bind() const { glBindFramebuffer(GL_FRAMEBUFFER, framebuffer_); }

}  // namespace motovia
