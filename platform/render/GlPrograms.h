// The renderer's shader programs, built from Shaders.h for the context's dialect: the mesh
// program in the variants the frame's groups ask for (built when first wanted) and the
// flat program of pictures, glyphs and the canvas. Uniform places are looked up once.
#pragma once

#include <map>
#include <string>

#include "platform/render/GlApi.h"
#include "platform/render/GlDialect.h"

namespace motovia {

struct GlProgram {
  GLuint id = 0;
  std::map<std::string, GLint, std::less<>> uniforms;
  unsigned view = 0;  // the view whose uniforms it holds (see GlBackend)
  GLint Uniform(const char* name);
};

class GlPrograms {
 public:
  GlPrograms() = default;
  ~GlPrograms();
  GlPrograms(const GlPrograms&) = delete;
  GlPrograms& operator=(const GlPrograms&) = delete;

  // Builds the flat program and the fullest mesh variant (if it builds, so do the others)
  // in the dialect; false, with the compiler's words in error, when either does not.
  bool Build(GlDialect dialect, std::string& error);
  // The mesh program of a variant; null, logged once, when it does not build.
  GlProgram* Mesh(unsigned variant);
  GlProgram& flat() { return flat_; }

 private:
  GlDialect dialect_ = GlDialect::kCore33;
  std::map<unsigned, GlProgram> mesh_;  // by MeshVariant bits
  GlProgram flat_;
};

}  // namespace motovia
