// What of a bike lies beside its front on the road after a fall: the two wheels, the frame,
// the engine, the seat and the exhaust, upright in the bike's own axes (y up, z forward),
// about 6 units long, so that the bike's front mesh scaled onto it makes one machine.
#include <cmath>
#include <numbers>
#include <vector>

#include "content/Content.h"
#include "platform/core/Math.h"
#include "platform/render/MeshLibrary.h"

namespace motovia {

namespace {

// A wheel across x at (0, y, z): a tyre of 16 flats and a grey hub.
void Wheel(MeshBuilder& b, float y, float z, float radius, float halfWidth) {
  auto ring = [&](float r) {
    std::vector<Vector2> outline;
    for (int i = 0; i < 16; ++i) {
      const float a = static_cast<float>(i) * 2 * std::numbers::pi_v<float> / 16;
      outline.push_back({z + r * std::cos(a), y + r * std::sin(a)});
    }
    return outline;
  };
  b.color = Color{0.07f, 0.07f, 0.08f, 1};
  b.Extrude(ring(radius), -halfWidth, halfWidth);
  b.color = Color{0.62f, 0.63f, 0.66f, 1};
  b.Extrude(ring(radius * 0.45f), -halfWidth * 1.15f, halfWidth * 1.15f);
}

MeshData BikeChassis() {
  MeshBuilder b;
  const float r = 0.95f;
  Wheel(b, r, 2.1f, r, 0.32f);   // front
  Wheel(b, r, -2.1f, r, 0.38f);  // rear
  // Frame and fork, dark.
  b.color = Color{0.16f, 0.16f, 0.18f, 1};
  b.Extrude(
      {{-2.1f, 0.85f}, {-0.4f, 1.2f}, {1.3f, 2.3f}, {0.9f, 2.45f}, {-0.8f, 1.75f}, {-2.1f, 1.15f}},
      -0.16f, 0.16f);
  b.Box({-0.12f, 1.0f, 1.5f}, {0.12f, 2.5f, 2.2f});
  // Engine block and cylinders.
  b.color = Color{0.38f, 0.39f, 0.42f, 1};
  b.Box({-0.55f, 0.55f, -0.6f}, {0.55f, 1.5f, 0.8f});
  b.color = Color{0.55f, 0.56f, 0.6f, 1};
  b.Box({-0.45f, 1.5f, 0.0f}, {0.45f, 1.85f, 0.7f});
  // Seat.
  b.color = Color{0.09f, 0.08f, 0.08f, 1};
  b.Box({-0.42f, 2.0f, -2.0f}, {0.42f, 2.3f, -0.2f});
  // Exhaust along the right side, chrome.
  b.color = Color{0.75f, 0.76f, 0.8f, 1};
  b.Box({0.5f, 0.7f, -2.6f}, {0.78f, 0.98f, -0.2f});
  // Tail light.
  b.color = Color{0.8f, 0.08f, 0.06f, 1};
  b.Box({-0.25f, 2.05f, -2.25f}, {0.25f, 2.25f, -2.0f});
  return b.Finish();
}

}  // namespace

void RegisterBikeChassis() { RegisterMesh("bikeChassis", BikeChassis); }

}  // namespace motovia
