// The renderer's shaders, written once: the GL back end puts the version line of the
// context's dialect (and a variant's defines) in front of each.
#pragma once

#include <string>

namespace motovia {

extern const char* const kMeshVertex;
extern const char* const kMeshFragment;
extern const char* const kFlatVertex;
extern const char* const kFlatFragment;

// The defines that make a mesh variant (MeshVariant bits) of the mesh shaders.
std::string MeshVariantDefines(unsigned variant);

}  // namespace motovia
