#include "platform/render/GlPresent.h"

#include "platform/render/GlApi.h"

namespace motovia {

namespace {

// One triangle twice the screen's size each way, its corners made from the vertex's
// number, so no buffer is needed: the screen is the part of it inside the clip square.
constexpr const char* kVertex = R"(
out vec2 vUv;
void main() {
  vec2 corner = vec2(gl_VertexID == 1 ? 3.0 : -1.0, gl_VertexID == 2 ? 3.0 : -1.0);
  vUv = corner * 0.5 + 0.5;
  gl_Position = vec4(corner, 0.0, 1.0);
}
)";

constexpr const char* kFragment = R"(
in vec2 vUv;
uniform sampler2D uPicture;
out vec4 fragColor;
void main() {
  fragColor = texture(uPicture, vUv);
}
)";

}  // namespace

std::unique_ptr<GlPresent> GlPresent::Create(GlDialect dialect, std::string* error) {
  const GLuint program = BuildProgram(dialect, "", kVertex, kFragment, error);
  if (!program) return nullptr;
  std::unique_ptr<GlPresent> p(new GlPresent());
  p->program_ = program;
  glUseProgram(program);
  glUniform1i(glGetUniformLocation(program, "uPicture"), 0);
  glUseProgram(0);
  // A core context draws nothing without a vertex array bound, even one with no arrays.
  glGenVertexArrays(1, &p->vertexArray_);
  return p;
}

GlPresent::~GlPresent() {
  if (vertexArray_) glDeleteVertexArrays(1, &vertexArray_);
  if (program_) glDeleteProgram(program_);
}

void GlPresent::Draw(unsigned texture, int width, int height) const {
  glViewport(0, 0, width, height);
  glDisable(GL_DEPTH_TEST);
  glDisable(GL_BLEND);
  glDisable(GL_CULL_FACE);
  glDisable(GL_SCISSOR_TEST);
  glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
  glUseProgram(program_);
  glActiveTexture(GL_TEXTURE0);
  glBindTexture(GL_TEXTURE_2D, texture);
  glBindVertexArray(vertexArray_);
  glDrawArrays(GL_TRIANGLES, 0, 3);
  glBindVertexArray(0);
  glUseProgram(0);
}

}  // namespace motovia
