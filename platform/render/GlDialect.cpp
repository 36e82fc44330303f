/*
 * Works out which GLSL header a context needs and builds programs with it. BuildProgram compiles
 * the two stages through CompileStage, links them and frees whatever it made when a step fails.
 * Each compile sets gCompiled, which ReleaseShaderCompilerAfterBuilds clears, so calling that
 * every frame costs almost nothing when no shader was built.
 */
#include "platform/render/GlDialect.h"

#include <atomic>

#include "platform/render/GlApi.h"

namespace motovia {

namespace {

// Whether a shader was compiled since the compiler was last let go of.
std::atomic<bool> gCompiled{false};

GLuint CompileStage(GLenum kind, std::string_view header, std::string_view defines,
                    const char* body, std::string* error) {
  // Set before compiling, so a failed build also counts as use of the compiler.
  gCompiled = true;
  const GLuint shader = glCreateShader(kind);
  const char* parts[] = {header.data(), defines.data(), body};
  // The header and defines are string views that need not end in a zero, so their lengths are
  // given; -1 tells GL the body is zero-terminated.
  const GLint lengths[] = {static_cast<GLint>(header.size()), static_cast<GLint>(defines.size()),
                           -1};
  glShaderSource(shader, 3, parts, lengths);
  glCompileShader(shader);
  GLint ok = 0;
  glGetShaderiv(shader, GL_COMPILE_STATUS, &ok);
  if (ok) return shader;
  char log[1024] = {};
  glGetShaderInfoLog(shader, sizeof log, nullptr, log);
  if (error) *error = log;
  glDeleteShader(shader);
  return 0;
}

}  // namespace

GlDialect DialectOfVersion(std::string_view version) {
  while (!version.empty() && (version.front() == ' ' || version.front() == '\t'))
    version.remove_prefix(1);
  if (version.starts_with("OpenGL ES") || version.starts_with("WebGL")) return GlDialect::kEs3;
  return GlDialect::kCore33;
}

GlDialect CurrentGlDialect() {
  const auto* version = reinterpret_cast<const char*>(glGetString(GL_VERSION));
  // glGetString can return null, which a string_view must not be made from; the empty string then
  // selects kCore33.
  return DialectOfVersion(version ? version : "");
}

std::string_view ShaderHeader(GlDialect dialect) {
  switch (dialect) {
    case GlDialect::kEs3:
      return "#version 300 es\nprecision highp float;\nprecision highp int;\n";
    case GlDialect::kCore33:
      break;
  }
  return "#version 330 core\n";
}

unsigned BuildProgram(GlDialect dialect, std::string_view defines, const char* vertex,
                      const char* fragment, std::string* error) {
  const std::string_view header = ShaderHeader(dialect);
  const GLuint vs = CompileStage(GL_VERTEX_SHADER, header, defines, vertex, error);
  if (!vs) return 0;
  const GLuint fs = CompileStage(GL_FRAGMENT_SHADER, header, defines, fragment, error);
  if (!fs) {
    glDeleteShader(vs);
    return 0;
  }
  const GLuint program = glCreateProgram();
  glAttachShader(program, vs);
  glAttachShader(program, fs);
  glLinkProgram(program);
  // Attached shaders are only marked for deletion here and go when the program does, so deleting
  // the program is enough below.
  glDeleteShader(vs);
  glDeleteShader(fs);
  GLint ok = 0;
  glGetProgramiv(program, GL_LINK_STATUS, &ok);
  if (ok) return program;
  char log[1024] = {};
  glGetProgramInfoLog(program, sizeof log, nullptr, log);
  if (error) *error = log;
  glDeleteProgram(program);
  return 0;
}

bool ReleaseShaderCompilerAfterBuilds() {
  // Reading and clearing in one step keeps a compile flagged by another thread from being lost
  // between the two.
  if (!gCompiled.exchange(false)) return false;
  glReleaseShaderCompiler();
  return true;
}

std::string_view DialectName(GlDialect dialect) {
  return dialect == GlDialect::kEs3 ? "gles3" : "gl33";
}

}  // namespace motovia
