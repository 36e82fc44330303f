#include "platform/core/Math.h"

#include <cmath>

namespace motovia {

float WrapAngle(float degrees) {
  // Most angles out of range are a turn short of it (a wheel turned back), and fmod would
  // give them back unchanged.
  float a = degrees > -360.0f && degrees < 360.0f ? degrees : std::fmod(degrees, 360.0f);
  if (a < 0) a += 360.0f;
  // fmod of a tiny negative value plus 360 rounds up to exactly 360.
  if (a >= 360.0f) a = 0.0f;
  return a;
}

Quaternion QuaternionFromEuler(Vector3 degrees) {
  const Vector3 r = glm::radians(degrees);
  const Quaternion qx = glm::angleAxis(r.x, Vector3(1, 0, 0));
  const Quaternion qy = glm::angleAxis(r.y, Vector3(0, 1, 0));
  const Quaternion qz = glm::angleAxis(r.z, Vector3(0, 0, 1));
  return qy * qx * qz;
}

Vector3 EulerFromQuaternion(Quaternion q) {
  // With R = Ry * Rx * Rz, row 1 of R is (cx sz, cx cz, -sx); glm indexes m[column][row].
  const glm::mat3 m = glm::mat3_cast(glm::normalize(q));
  const float sx = glm::clamp(-m[2][1], -1.0f, 1.0f);
  float x = std::asin(sx);
  float y, z;
  if (std::abs(sx) < 0.99999f) {
    y = std::atan2(m[2][0], m[2][2]);
    z = std::atan2(m[0][1], m[1][1]);
  } else {
    // Looking straight up or down: the roll folds into the heading.
    y = std::atan2(-m[0][2], m[0][0]);
    z = 0;
  }
  return NormalizeAngles(glm::degrees(Vector3(x, y, z)));
}

}  // namespace motovia
