/*
 * Builds shader programs and owns them until destruction. Build must come first, because it sets
 * the dialect that Mesh uses for later variants.
 */
#include "platform/render/GlPrograms.h"

#include "platform/core/Engine.h"
#include "platform/render/FramePlan.h"
#include "platform/render/Shaders.h"

namespace motovia {

GLint GlProgram::Uniform(const char* name) {
  auto it = uniforms.find(name);
  // A name the program lacks is stored as -1, which glUniform calls ignore, so it is not looked up
  // again either.
  if (it == uniforms.end()) it = uniforms.emplace(name, glGetUniformLocation(id, name)).first;
  return it->second;
}

GlPrograms::~GlPrograms() {
  for (auto& [variant, program] : mesh_)
    if (program.id) glDeleteProgram(program.id);
  if (flat_.id) glDeleteProgram(flat_.id);
}

bool GlPrograms::Build(GlDialect dialect, std::string& error) {
  dialect_ = dialect;
  const unsigned fullest = kLit | kFog | kTextured | kWorldUv;
  const GLuint mesh =
      BuildProgram(dialect_, MeshVariantDefines(fullest), kMeshVertex, kMeshFragment, &error);
  if (!mesh) return false;
  mesh_[fullest].id = mesh;
  flat_.id = BuildProgram(dialect_, "", kFlatVertex, kFlatFragment, &error);
  return flat_.id != 0;
}

GlProgram* GlPrograms::Mesh(unsigned variant) {
  // A failed variant keeps its entry with id 0, so later requests return null without building or
  // logging again. Map entries do not move, so pointers returned earlier stay valid as variants
  // are added.
  auto [it, isNew] = mesh_.try_emplace(variant);
  if (isNew) {
    std::string error;
    it->second.id =
        BuildProgram(dialect_, MeshVariantDefines(variant), kMeshVertex, kMeshFragment, &error);
    if (!it->second.id && Engine::HasCurrent())
      Engine::Current().Log("Renderer: a mesh shader did not build: " + error);
  }
  return it->second.id ? &it->second : nullptr;
}

}  // namespace motovia
