// Stretches a picture the renderer drew at fewer pixels (the world at a lower quality's
// render scale) over the bound framebuffer, as one textured triangle that covers it. A
// framebuffer blit would be simpler, but GL refuses to blit into a multisampled
// framebuffer, and a browser's canvas is one. Drawn, every sample of a pixel takes the
// pixel's colour, so the picture is the same either way. Create, use and destroy it with
// the same GL context current.
#pragma once

#include <memory>
#include <string>

#include "platform/render/GlDialect.h"

namespace motovia {

class GlPresent {
 public:
  // Null, with the reason, when its shaders do not build.
  static std::unique_ptr<GlPresent> Create(GlDialect dialect, std::string* error);
  ~GlPresent();
  GlPresent(const GlPresent&) = delete;
  GlPresent& operator=(const GlPresent&) = delete;

  // Draws the whole of a 2D colour texture over width x height pixels from the bound
  // framebuffer's bottom left, filtered as the texture's own parameters say (set them to
  // linear for a smooth stretch). Leaves the depth test, blending, face culling and the
  // scissor test off, all colours writable, the viewport at that size, texture unit 0
  // active, and no program or vertex array bound.
  void Draw(unsigned texture, int width, int height) const;

 private:
  GlPresent() = default;
  unsigned program_ = 0, vertexArray_ = 0;
};

}  // namespace motovia
