// Vector, colour and rotation types shared by the engine and the game.
// Rotation angles follow the game's convention: degrees, applied about z, then x, then y,
// and read back in [0, 360).
#pragma once

#include <cstdint>
#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

namespace motovia {

using Vector2 = glm::vec2;
using Vector3 = glm::vec3;
using Quaternion = glm::quat;

struct Color {
  float r = 1, g = 1, b = 1, a = 1;
  bool operator==(const Color&) const = default;
};

// An angle in degrees brought into [0, 360). Most angles are in range already (every car
// turns its wheels a little each frame), so only the others pay for a call.
float WrapAngle(float degrees);
inline float NormalizeAngle(float degrees) {
  return degrees >= 0.0f && degrees < 360.0f ? degrees : WrapAngle(degrees);
}
inline Vector3 NormalizeAngles(Vector3 degrees) {
  return {NormalizeAngle(degrees.x), NormalizeAngle(degrees.y), NormalizeAngle(degrees.z)};
}

// Rotation from angles in degrees (z first, then x, then y) and back again.
Quaternion QuaternionFromEuler(Vector3 degrees);
Vector3 EulerFromQuaternion(Quaternion q);

// A small deterministic bit mixer, so what is made from "random" numbers in code (bumpy
// rocks, textures, scenery) looks the same on every run and machine.
inline uint32_t HashBits(uint32_t x) {
  x ^= x >> 16;
  x *= 0x7feb352dU;
  x ^= x >> 15;
  x *= 0x846ca68bU;
  x ^= x >> 16;
  return x;
}
// The same, as a number in 0..1.
inline float Hash01(uint32_t x) {
  return static_cast<float>(HashBits(x) & 0xffffff) / static_cast<float>(0xffffff);
}

}  // namespace motovia
