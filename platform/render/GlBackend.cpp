#include "platform/render/GlBackend.h"

#include <cstddef>
#include <glm/gtc/type_ptr.hpp>

#include "platform/core/Engine.h"

namespace motovia {

namespace {

// What a view clears. The stencil is unused but cleared with the depth: where the two share
// a buffer, llvmpipe fills both in one sweep, but keeps each pixel's stencil by reading it
// back when only the depth is cleared (its drawing threads' hottest loop in the race).
constexpr GLbitfield kClearAll = GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT;

GLuint BoundFramebuffer() {
  GLint bound = 0;
  glGetIntegerv(GL_DRAW_FRAMEBUFFER_BINDING, &bound);
  return static_cast<GLuint>(bound);
}

}  // namespace

std::unique_ptr<GlBackend> GlBackend::Create(std::string& error) {
  std::unique_ptr<GlBackend> b(new GlBackend());
  b->dialect_ = CurrentGlDialect();
  if (!b->programs_.Build(b->dialect_, error)) return nullptr;
  glGenBuffers(1, &b->instanceVbo_);
  // Never empty: a single draw (the pictures) still reads its unused instance attributes.
  const MeshInstance one{glm::mat4(1), glm::vec4(1), glm::mat3(1)};
  glBindBuffer(GL_ARRAY_BUFFER, b->instanceVbo_);
  glBufferData(GL_ARRAY_BUFFER, sizeof one, &one, GL_STREAM_DRAW);
  glGenVertexArrays(1, &b->flatVao_);
  glBindVertexArray(b->flatVao_);
  glGenBuffers(1, &b->flatVbo_);
  glBindBuffer(GL_ARRAY_BUFFER, b->flatVbo_);
  const auto stride = static_cast<GLsizei>(sizeof(FlatVertex));
  auto attribute = [&](GLuint index, GLint size, size_t offset) {
    glEnableVertexAttribArray(index);
    glVertexAttribPointer(index, size, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(offset));
  };
  attribute(0, 3, offsetof(FlatVertex, position));
  attribute(1, 2, offsetof(FlatVertex, uv));
  attribute(2, 4, offsetof(FlatVertex, color));
  glBindVertexArray(0);
  return b;
}

GlBackend::~GlBackend() {
  if (flatVao_) glDeleteVertexArrays(1, &flatVao_);
  if (flatVbo_) glDeleteBuffers(1, &flatVbo_);
  if (instanceVbo_) glDeleteBuffers(1, &instanceVbo_);
}

bool GlBackend::ReducedWorld(int width, int height) {
  if (!present_ && !presentFailed_) {
    std::string error;
    present_ = GlPresent::Create(dialect_, &error);
    presentFailed_ = !present_;
    if (!present_ && Engine::HasCurrent())
      Engine::Current().Log("Renderer: no shader to stretch a lower resolution (" + error +
                            "); drawing at full");
  }
  return present_ && targets_.EnsureScene(width, height);
}

bool GlBackend::RearPicture() {
  if (!targets_.EnsureRear(FramePlanner::kRearWidth, FramePlanner::kRearHeight)) return false;
  textures_.SetRear(targets_.rearColour());
  return true;
}

void GlBackend::HandOver(int triangles) {
  sinceFlush_ += triangles;
  if (sinceFlush_ >= (handedOver_ ? kFlushTriangles : kFirstFlushTriangles)) HandOver();
}

void GlBackend::HandOver() {
  if (sinceFlush_ > 0) {
    glFlush();
    handedOver_ = true;
  }
  sinceFlush_ = 0;
}

void GlBackend::BindVao(GLuint vao) {
  if (vao != boundVao_) glBindVertexArray(vao);
  boundVao_ = vao;
}

void GlBackend::BindTexture(GLuint texture) {
  if (texture != boundTexture_) glBindTexture(GL_TEXTURE_2D, texture);
  boundTexture_ = texture;
}

void GlBackend::DepthMask(bool on) {
  if (depthMask_ != static_cast<int>(on)) glDepthMask(on ? GL_TRUE : GL_FALSE);
  depthMask_ = on;
}

// Everything the plan draws from is uploaded before the first draw, so no upload binds
// anything in the middle of a pass.
void GlBackend::Prepare(const FramePlan& plan, const RenderAssets& assets) {
  for (const MeshGroup& g : plan.groups) {
    meshes_.Ensure(g.mesh, assets.mesh(g.mesh), instanceVbo_);
    if (g.variant & kTextured) textures_.Ensure(g.texture, assets);
  }
  for (const FlatBatch& b : plan.batches) textures_.Ensure(b.texture, assets);
  if (!plan.flatVertices.empty()) {
    glBindBuffer(GL_ARRAY_BUFFER, flatVbo_);
    glBufferData(GL_ARRAY_BUFFER,
                 static_cast<GLsizeiptr>(plan.flatVertices.size() * sizeof(FlatVertex)),
                 plan.flatVertices.data(), GL_STREAM_DRAW);
  }
  boundVao_ = boundTexture_ = program_ = kUnknown;
  depthMask_ = coverage_ = -1;
}

int GlBackend::Execute(const FramePlan& plan, const RenderAssets& assets) {
  drawCalls_ = 0;
  sinceFlush_ = 0;  // the end of the last frame handed over all it had
  handedOver_ = false;
  glActiveTexture(GL_TEXTURE0);
  Prepare(plan, assets);
  glViewport(0, 0, plan.width, plan.height);
  glDisable(GL_SCISSOR_TEST);
  scissor_ = {};
  DepthMask(true);
  glClearColor(plan.background.r, plan.background.g, plan.background.b, 1);
  const GLuint screen = BoundFramebuffer();
  glDisable(GL_CULL_FACE);
  cull_ = 0;
  if (const View* rear = plan.FindView(ViewKind::Rear)) DrawRearView(plan, *rear, screen);
  // The screen and the world's own target are cleared after the mirrors' view is drawn: a
  // software renderer hands over all it has whenever the target changes, and a clear on
  // its own is a hand-over for nothing.
  glClear(kClearAll);
  if (plan.reduced) {
    glBindFramebuffer(GL_FRAMEBUFFER, targets_.sceneFramebuffer());
    glViewport(0, 0, plan.worldWidth, plan.worldHeight);
    glClear(kClearAll);
  }
  if (const View* main = plan.FindView(ViewKind::Main)) {
    ++view_;
    for (uint32_t i = main->firstPass; i < main->firstPass + main->passCount; ++i)
      DrawPass(plan, *main, plan.passes[i], screen);
  }
  glDisable(GL_SCISSOR_TEST);
  BindVao(0);
  return drawCalls_;
}

// Drawn first, so a software renderer fills it while the world is set out, and it is done
// by the time the mirrors' glass is drawn from it (drawn just before, the glass would
// wait for it).
void GlBackend::DrawRearView(const FramePlan& plan, const View& view, GLuint screen) {
  glBindFramebuffer(GL_FRAMEBUFFER, targets_.rearFramebuffer());
  glViewport(view.x, 0, view.width, view.height);
  // Only its part is cleared: the other half keeps its view until its turn.
  glEnable(GL_SCISSOR_TEST);
  glScissor(view.x, 0, view.width, view.height);
  glClear(kClearAll);
  ++view_;
  for (uint32_t i = view.firstPass; i < view.firstPass + view.passCount; ++i)
    DrawPass(plan, view, plan.passes[i], screen);
  glDisable(GL_SCISSOR_TEST);
  scissor_ = {};
  HandOver();  // all of it, so it is filled while the world is set out
  glBindFramebuffer(GL_FRAMEBUFFER, screen);
  glViewport(0, 0, plan.width, plan.height);
}

void GlBackend::DrawPass(const FramePlan& plan, const View& view, const Pass& pass, GLuint screen) {
  switch (pass.kind) {
    case PassKind::Opaque:
    case PassKind::Sky:
      if (pass.groupCount > 0) DrawGroups(plan, view, pass);
      return;
    case PassKind::Cover:
      if (pass.batchCount == 0) return;
      // Depth only: the world behind goes unshaded, the pictures still pass in front.
      glEnable(GL_DEPTH_TEST);
      glDepthFunc(GL_LEQUAL);
      DepthMask(true);
      glDisable(GL_BLEND);
      glColorMask(GL_FALSE, GL_FALSE, GL_FALSE, GL_FALSE);
      UseFlatProgram(pass.transform);
      DrawBatches(plan, pass);
      glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
      return;
    case PassKind::Transparent:
    case PassKind::Pictures:
      if (pass.batchCount == 0) return;
      // Hidden by the world but not by each other.
      glEnable(GL_DEPTH_TEST);
      glDepthFunc(GL_LEQUAL);
      DepthMask(false);
      glEnable(GL_BLEND);
      glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
      UseFlatProgram(pass.transform);
      DrawBatches(plan, pass);
      DepthMask(true);
      return;
    case PassKind::Canvas:
      if (plan.reduced) Present(plan, screen);
      glDisable(GL_DEPTH_TEST);
      glEnable(GL_BLEND);
      glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
      UseFlatProgram(pass.transform);
      DrawBatches(plan, pass);
      return;
  }
}

// The view's uniforms go to each program the first time this view uses it.
GlProgram* GlBackend::UseMeshProgram(unsigned variant, const ViewLight& light) {
  GlProgram* p = programs_.Mesh(variant);
  if (!p) return nullptr;
  if (p->id != program_) glUseProgram(p->id);
  program_ = p->id;
  if (p->view == view_) return p;
  p->view = view_;
  glUniformMatrix4fv(p->Uniform("uViewProjection"), 1, GL_FALSE,
                     glm::value_ptr(light.viewProjection));
  glUniform3fv(p->Uniform("uToLight"), 1, glm::value_ptr(light.toLight));
  glUniform3fv(p->Uniform("uLightColor"), 1, glm::value_ptr(light.lightColour));
  glUniform3fv(p->Uniform("uAmbient"), 1, glm::value_ptr(light.ambient));
  glUniform3fv(p->Uniform("uCamera"), 1, glm::value_ptr(light.eye));
  glUniform3fv(p->Uniform("uFogColor"), 1, glm::value_ptr(light.fogColour));
  glUniform1f(p->Uniform("uFogEnd"), light.fogEnd);
  glUniform1f(p->Uniform("uFogScale"), light.fogScale);
  glUniform1i(p->Uniform("uTexture"), 0);
  return p;
}

void GlBackend::UseFlatProgram(const glm::mat4& transform) {
  GlProgram& p = programs_.flat();
  if (p.id != program_) glUseProgram(p.id);
  program_ = p.id;
  glUniform1i(p.Uniform("uTexture"), 0);
  glUniformMatrix4fv(p.Uniform("uTransform"), 1, GL_FALSE, glm::value_ptr(transform));
}

// Nearest group first, so the depth test spares the shading of what is hidden (which is
// most of the cost on a software renderer).
void GlBackend::DrawGroups(const FramePlan& plan, const View& view, const Pass& pass) {
  glEnable(GL_DEPTH_TEST);
  glDepthFunc(GL_LEQUAL);
  glDisable(GL_BLEND);
  glBindBuffer(GL_ARRAY_BUFFER, instanceVbo_);
  // The view mirrors z, so a solid's outer faces turn the other way round on the screen.
  glCullFace(GL_BACK);
  for (uint32_t i = pass.firstGroup; i < pass.firstGroup + pass.groupCount; ++i) {
    const MeshGroup& g = plan.groups[i];
    GlProgram* program = UseMeshProgram(g.variant, view.light);
    if (!program) continue;
    if (g.cull != cull_) {
      if (g.cull == 0)
        glDisable(GL_CULL_FACE);
      else if (cull_ == 0)
        glEnable(GL_CULL_FACE);
      if (g.cull != 0) glFrontFace(g.cull > 0 ? GL_CW : GL_CCW);
      cull_ = g.cull;
    }
    DepthMask(!g.sky);
    if (g.variant & kWorldUv) glUniform1f(program->Uniform("uWorldUv"), g.worldUv);
    if (g.variant & kTextured) BindTexture(textures_.texture(g.texture));
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(g.instanceCount * sizeof(MeshInstance)),
                 plan.instances.data() + g.firstInstance, GL_STREAM_DRAW);
    BindVao(meshes_.vao(g.mesh));
    const auto copies = static_cast<GLsizei>(g.instanceCount);
    uint32_t indices = 0;
    for (uint32_t r = g.firstRun; r < g.firstRun + g.runCount; ++r) {
      const IndexRun& run = plan.runs[r];
      glDrawElementsInstanced(GL_TRIANGLES, static_cast<GLsizei>(run.count), GL_UNSIGNED_INT,
                              reinterpret_cast<void*>(run.first * sizeof(uint32_t)), copies);
      ++drawCalls_;
      indices += run.count;
    }
    HandOver(static_cast<int>(indices / 3) * copies);
  }
  DepthMask(true);
  if (cull_ != 0) glDisable(GL_CULL_FACE);
  cull_ = 0;
}

void GlBackend::DrawBatches(const FramePlan& plan, const Pass& pass) {
  GlProgram& flat = programs_.flat();
  BindVao(flatVao_);
  for (uint32_t i = pass.firstBatch; i < pass.firstBatch + pass.batchCount; ++i) {
    const FlatBatch& b = plan.batches[i];
    const GLuint texture = textures_.texture(b.texture);
    if (b.vertexCount == 0 || !texture) continue;
    if (!(b.scissor == scissor_)) {
      if (b.scissor.on != scissor_.on) {
        if (b.scissor.on)
          glEnable(GL_SCISSOR_TEST);
        else
          glDisable(GL_SCISSOR_TEST);
      }
      if (b.scissor.on) glScissor(b.scissor.x, b.scissor.y, b.scissor.width, b.scissor.height);
      scissor_ = b.scissor;
    }
    BindTexture(texture);
    if (coverage_ != static_cast<int>(b.coverage))
      glUniform1i(flat.Uniform("uCoverage"), b.coverage);
    coverage_ = b.coverage;
    glDrawArrays(GL_TRIANGLES, static_cast<GLint>(b.firstVertex),
                 static_cast<GLsizei>(b.vertexCount));
    ++drawCalls_;
  }
}

// The reduced-size world stretched over the screen, as a drawn quad, which a multisampled
// screen takes where it refuses a blit.
void GlBackend::Present(const FramePlan& plan, GLuint screen) {
  glBindFramebuffer(GL_FRAMEBUFFER, screen);
  BindVao(0);
  present_->Draw(targets_.sceneColour(), plan.width, plan.height);
  // What the stretch leaves set (see GlPresent::Draw).
  boundVao_ = 0;
  program_ = 0;
  boundTexture_ = targets_.sceneColour();
  scissor_ = {};
}

}  // namespace motovia
