#include "platform/render/Shaders.h"

#include "platform/render/FramePlan.h"

namespace motovia {

// The world's meshes, one instanced draw a group. The source is built in variants by the
// defines before it (see MeshVariant): a software renderer runs every instruction of a
// fragment shader for every pixel, so each variant does only what its group needs. The
// light is worked out per vertex: the content's faces are flat, so that is the same
// picture as per pixel for much less work.
const char* const kMeshVertex = R"(
layout(location = 0) in vec3 aPosition;
layout(location = 1) in vec3 aNormal;
layout(location = 2) in vec2 aUv;
layout(location = 3) in vec4 aColor;
layout(location = 4) in mat4 aInstanceModel;   // 4 to 7
layout(location = 8) in vec4 aInstanceColor;
layout(location = 9) in mat3 aInstanceNormal;  // 9 to 11
uniform mat4 uViewProjection;
uniform vec3 uToLight;
uniform vec3 uLightColor;
uniform vec3 uAmbient;
uniform vec3 uCamera;
uniform float uWorldUv;  // world units a repeat of a texture laid in world x/z
out vec4 vColor;
#ifdef TEXTURED
out vec2 vUv;
#endif
#ifdef FOG
out vec3 vFromEye;
#endif
void main() {
  vec4 world = aInstanceModel * vec4(aPosition, 1.0);
  vec4 color = aColor * aInstanceColor;
#ifdef LIT
  vec3 n = normalize(aInstanceNormal * aNormal);
  color.rgb *= uAmbient + max(dot(n, uToLight), 0.0) * uLightColor;
#endif
  vColor = color;
#ifdef WORLD_UV
  vUv = world.xz / uWorldUv;
#elif defined(TEXTURED)
  vUv = aUv;
#endif
#ifdef FOG
  vFromEye = world.xyz - uCamera;
#endif
  gl_Position = uViewProjection * world;
}
)";

const char* const kMeshFragment = R"(
in vec4 vColor;
#ifdef TEXTURED
in vec2 vUv;
uniform sampler2D uTexture;
#endif
#ifdef FOG
in vec3 vFromEye;
uniform vec3 uFogColor;
uniform float uFogEnd;
uniform float uFogScale;  // 1 / the length of the fog's ramp
#endif
out vec4 fragColor;
void main() {
#ifdef TEXTURED
  vec4 base = texture(uTexture, vUv) * vColor;
#else
  vec4 base = vColor;
#endif
#ifdef FOG
  // How much of the surface shows through: all of it short of the fog, where the fog's
  // share is exactly 0 and the colour exactly as it is (as a variant without fog draws it).
  float f = clamp((uFogEnd - length(vFromEye)) * uFogScale, 0.0, 1.0);
  base.rgb = mix(base.rgb, uFogColor, 1.0 - f);
#endif
  fragColor = base;
}
)";

// Canvas pictures, glyphs and 3D text: coloured, textured triangles.
const char* const kFlatVertex = R"(
layout(location = 0) in vec3 aPosition;
layout(location = 1) in vec2 aUv;
layout(location = 2) in vec4 aColor;
uniform mat4 uTransform;
out vec2 vUv;
out vec4 vColor;
void main() {
  vUv = aUv;
  vColor = aColor;
  gl_Position = uTransform * vec4(aPosition, 1.0);
}
)";

const char* const kFlatFragment = R"(
in vec2 vUv;
in vec4 vColor;
uniform sampler2D uTexture;
uniform int uCoverage;   // the texture is glyph coverage in its red channel
out vec4 fragColor;
void main() {
  vec4 t = texture(uTexture, vUv);
  fragColor = uCoverage != 0 ? vec4(vColor.rgb, vColor.a * t.r) : t * vColor;
}
)";

std::string MeshVariantDefines(unsigned variant) {
  std::string defines;
  if (variant & kLit) defines += "#define LIT\n";
  if (variant & kFog) defines += "#define FOG\n";
  if (variant & (kTextured | kWorldUv)) defines += "#define TEXTURED\n";
  if (variant & kWorldUv) defines += "#define WORLD_UV\n";
  return defines;
}

}  // namespace motovia
