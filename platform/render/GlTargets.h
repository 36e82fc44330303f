// The pictures the renderer draws into besides the screen: the mirrors' view behind, and
// the world at a lower resolution than the screen, stretched to it afterwards. Each is
// made when first wanted; one the driver refuses is logged once and left out.
#pragma once

#include "platform/render/GlApi.h"

namespace motovia {

class GlTargets {
 public:
  GlTargets() = default;
  ~GlTargets();
  GlTargets(const GlTargets&) = delete;
  GlTargets& operator=(const GlTargets&) = delete;

  bool EnsureRear(int width, int height);
  bool EnsureScene(int width, int height);

  GLuint rearFramebuffer() const { return rearFbo_; }
  GLuint rearColour() const { return rearColour_; }
  GLuint sceneFramebuffer() const { return sceneFbo_; }
  GLuint sceneColour() const { return sceneColour_; }

 private:
  GLuint rearFbo_ = 0, rearColour_ = 0, rearDepth_ = 0;
  bool rearTried_ = false;
  GLuint sceneFbo_ = 0, sceneColour_ = 0, sceneDepth_ = 0;
  int sceneWidth_ = 0, sceneHeight_ = 0;
  bool sceneFailed_ = false;
};

}  // namespace motovia
