/*
 * Makes two offscreen targets on demand, each a framebuffer with an RGBA8 colour texture and a
 * 24-bit depth renderbuffer. The rear one is tried a single time and keeps its first size, while
 * the scene one follows the size asked for until a failure rules it out. Either Ensure call comes
 * before the matching getters are used, and its result says whether there is something to draw
 * into. Both put back the draw framebuffer they found but leave the texture and renderbuffer
 * bindings on their own objects. A GL context has to be current for that work.
 */
#include "platform/render/GlTargets.h"

#include "platform/core/Engine.h"

namespace motovia {

namespace {

GLuint BoundFramebuffer() {
  GLint previous = 0;
  glGetIntegerv(GL_DRAW_FRAMEBUFFER_BINDING, &previous);
  return static_cast<GLuint>(previous);
}

void Log(const char* line) {
  if (Engine::HasCurrent()) Engine::Current().Log(line);
}

}  // namespace

// A zero name was never made or is already deleted, so a GlTargets that made nothing makes no GL
// call here.
GlTargets::~GlTargets() {
  if (rearFbo_) glDeleteFramebuffers(1, &rearFbo_);
  if (rearColour_) glDeleteTextures(1, &rearColour_);
  if (rearDepth_) glDeleteRenderbuffers(1, &rearDepth_);
  if (sceneFbo_) glDeleteFramebuffers(1, &sceneFbo_);
  if (sceneColour_) glDeleteTextures(1, &sceneColour_);
  if (sceneDepth_) glDeleteRenderbuffers(1, &sceneDepth_);
}

bool GlTargets::EnsureRear(int width, int height) {
  // The first call settles the answer and the size: after 512 by 256, a call for 1024 by 512 still
  // reports the 512 by 256 target.
  if (rearTried_) return rearFbo_ != 0;
  rearTried_ = true;
  const GLuint previous = BoundFramebuffer();
  glGenTextures(1, &rearColour_);
  glBindTexture(GL_TEXTURE_2D, rearColour_);
  glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, width, height, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
  // There is only mip level 0, and GL's default minifying filter wants a full chain; without this
  // the texture would be incomplete and could not be sampled.
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
  glGenRenderbuffers(1, &rearDepth_);
  glBindRenderbuffer(GL_RENDERBUFFER, rearDepth_);
  glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH_COMPONENT24, width, height);
  glGenFramebuffers(1, &rearFbo_);
  glBindFramebuffer(GL_FRAMEBUFFER, rearFbo_);
  glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, rearColour_, 0);
  glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, rearDepth_);
  const bool complete = glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
  glBindFramebuffer(GL_FRAMEBUFFER, previous);
  if (!complete) {
    Log("Renderer: no framebuffer for the mirrors; they show their glass");
    glDeleteFramebuffers(1, &rearFbo_);
    // The zero is what makes this and every later call return false; the colour and depth objects
    // stay until the destructor.
    rearFbo_ = 0;
  }
  return rearFbo_ != 0;
}

bool GlTargets::EnsureScene(int width, int height) {
  if (sceneFailed_) return false;
  if (sceneFbo_ && sceneWidth_ == width && sceneHeight_ == height) return true;
  const GLuint previous = BoundFramebuffer();
  // The names are generated once and only their storage is replaced below, so a texture name
  // fetched earlier stays valid across a change of size.
  if (!sceneFbo_) {
    glGenFramebuffers(1, &sceneFbo_);
    glGenTextures(1, &sceneColour_);
    glGenRenderbuffers(1, &sceneDepth_);
  }
  // A texture, which the stretch to the screen draws from (see GlPresent).
  glBindTexture(GL_TEXTURE_2D, sceneColour_);
  glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, width, height, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
  glBindRenderbuffer(GL_RENDERBUFFER, sceneDepth_);
  glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH_COMPONENT24, width, height);
  glBindFramebuffer(GL_FRAMEBUFFER, sceneFbo_);
  glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, sceneColour_, 0);
  glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, sceneDepth_);
  const bool complete = glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
  glBindFramebuffer(GL_FRAMEBUFFER, previous);
  if (!complete) {
    Log("Renderer: no framebuffer for a lower resolution; drawing at full");
    // This holds for every size from now on, so the log line appears once rather than each frame.
    sceneFailed_ = true;
    return false;
  }
  sceneWidth_ = width;
  sceneHeight_ = height;
  return true;
}

}  // namespace motovia
