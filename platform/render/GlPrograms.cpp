#include "platform/render/GlPrograms.h"

#include "platform/core/Engine.h"
#include "platform/render/FramePlan.h"
#include "platform/render/Shaders.h"

namespace motovia {

namespace {

// A shader from its header (the version and any defines) and its body.
GLuint Compile(GLenum kind, const std::string& header, const char* body, std::string& error) {
  const GLuint shader = glCreateShader(kind);
  const char* parts[] = {header.c_str(), body};
  glShaderSource(shader, 2, parts, nullptr);
  glCompileShader(shader);
  GLint ok = 0;
  glGetShaderiv(shader, GL_COMPILE_STATUS, &ok);
  if (!ok) {
    char log[1024] = {};
    glGetShaderInfoLog(shader, sizeof log, nullptr, log);
    error = log;
    glDeleteShader(shader);
    return 0;
  }
  return shader;
}

}  // namespace

GLint GlProgram::Uniform(const char* name) {
  auto it = uniforms.find(name);
  if (it == uniforms.end()) it = uniforms.emplace(name, glGetUniformLocation(id, name)).first;
  return it->second;
}

GlPrograms::~GlPrograms() {
  for (auto& [variant, program] : mesh_)
    if (program.id) glDeleteProgram(program.id);
  if (flat_.id) glDeleteProgram(flat_.id);
}

GLuint GlPrograms::Link(const std::string& defines, const char* vertex, const char* fragment,
                        std::string& error) const {
  const std::string header = version_ + defines;
  const GLuint vs = Compile(GL_VERTEX_SHADER, header, vertex, error);
  if (!vs) return 0;
  const GLuint fs = Compile(GL_FRAGMENT_SHADER, header, fragment, error);
  if (!fs) {
    glDeleteShader(vs);
    return 0;
  }
  const GLuint program = glCreateProgram();
  glAttachShader(program, vs);
  glAttachShader(program, fs);
  glLinkProgram(program);
  glDeleteShader(vs);
  glDeleteShader(fs);
  GLint ok = 0;
  glGetProgramiv(program, GL_LINK_STATUS, &ok);
  if (!ok) {
    char log[1024] = {};
    glGetProgramInfoLog(program, sizeof log, nullptr, log);
    error = log;
    glDeleteProgram(program);
    return 0;
  }
  return program;
}

bool GlPrograms::Build(std::string& error) {
  const unsigned fullest = kLit | kFog | kTextured | kWorldUv;
  const GLuint mesh = Link(MeshVariantDefines(fullest), kMeshVertex, kMeshFragment, error);
  if (!mesh) return false;
  mesh_[fullest].id = mesh;
  flat_.id = Link("", kFlatVertex, kFlatFragment, error);
  return flat_.id != 0;
}

GlProgram* GlPrograms::Mesh(unsigned variant) {
  auto [it, isNew] = mesh_.try_emplace(variant);
  if (isNew) {
    std::string error;
    it->second.id = Link(MeshVariantDefines(variant), kMeshVertex, kMeshFragment, error);
    if (!it->second.id && Engine::HasCurrent())
      Engine::Current().Log("Renderer: a mesh shader did not build: " + error);
  }
  return it->second.id ? &it->second : nullptr;
}

}  // namespace motovia
