#include "content/Content.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <map>
#include <mutex>
#include <numbers>
#include <set>

#include "platform/core/Math.h"
#include "platform/render/MeshLibrary.h"

namespace motovia {

namespace {

constexpr float kPi = std::numbers::pi_v<float>;


Color Shade(float r, float g, float b) { return Color{r, g, b, 1}; }

// Leaves out the triangles that lie wholly below height y.
void KeepAbove(MeshData& mesh, float y) {
  std::vector<uint32_t> kept;
  for (size_t i = 0; i + 2 < mesh.indices.size(); i += 3) {
    const uint32_t* t = &mesh.indices[i];
    if (std::max({mesh.vertices[t[0]].position.y, mesh.vertices[t[1]].position.y,
                  mesh.vertices[t[2]].position.y}) < y)
      continue;
    kept.insert(kept.end(), t, t + 3);
  }
  mesh.indices = std::move(kept);
}

// The road tile: one flat surface, the texture across its width once and along its
// length every 20 units, so lane dashes keep their length on any tile. Each tile reaches
// a hair into the next (the texture runs on across the overlap), so no crack opens at
// the joins far ahead where the ground or a pale bridge deck would show through.
MeshData RoadTile() {
  constexpr float kOverlap = 0.05f;
  MeshBuilder b;
  b.Plane({-28, -60 - kOverlap}, {28, 60 + kOverlap}, 0, 1, (120 + 2 * kOverlap) / 20);
  return b.Finish();
}

MeshData Tree(bool dry) {
  MeshBuilder b;
  b.color = dry ? Shade(1, 1, 1) : Shade(0.55f, 0.42f, 0.35f);
  b.Cylinder({0, 0, 0}, 0.4f, 0.06f, 0.05f, 8);
  b.color = Shade(1, 1, 1);
  if (dry) {
    // Bare branches: a few thin cones leaning out.
    for (int i = 0; i < 4; ++i) {
      const float a = i * kPi / 2 + 0.4f;
      b.Cylinder({std::cos(a) * 0.12f, 0.35f, std::sin(a) * 0.12f}, 0.45f, 0.04f, 0.0f, 5);
    }
    b.Sphere({0, 0.75f, 0}, {0.35f, 0.18f, 0.35f}, 5, 8, false, 0.25f, 3);
  } else {
    b.Sphere({0, 0.62f, 0}, {0.5f, 0.38f, 0.5f}, 6, 10, false, 0.12f, 7);
  }
  return b.Finish();
}

MeshData Pine() {
  MeshBuilder b;
  b.color = Shade(0.55f, 0.42f, 0.35f);
  b.Cylinder({0, 0, 0}, 0.2f, 0.06f, 0.05f, 6);
  b.color = Shade(1, 1, 1);
  b.Cylinder({0, 0.15f, 0}, 0.4f, 0.5f, 0.15f, 9);
  b.Cylinder({0, 0.45f, 0}, 0.35f, 0.38f, 0.1f, 9);
  b.Cylinder({0, 0.7f, 0}, 0.3f, 0.26f, 0.0f, 9);
  return b.Finish();
}

MeshData Cactus(bool tall) {
  MeshBuilder b;
  b.Cylinder({0, 0, 0}, 1.0f, 0.12f, 0.1f, 8);
  const float armY = tall ? 0.55f : 0.4f;
  b.Box({0.08f, armY, -0.05f}, {0.3f, armY + 0.08f, 0.05f});
  b.Cylinder({0.27f, armY, 0}, tall ? 0.3f : 0.22f, 0.06f, 0.05f, 6);
  if (tall) {
    b.Box({-0.3f, armY - 0.15f, -0.05f}, {-0.08f, armY - 0.07f, 0.05f});
    b.Cylinder({-0.27f, armY - 0.15f, 0}, 0.25f, 0.06f, 0.05f, 6);
  }
  return b.Finish();
}

MeshData House() {
  MeshBuilder b;
  b.Box({-0.5f, 0, -0.5f}, {0.5f, 0.7f, 0.5f});
  // Windows and a door, drawn as dark panels just off the walls.
  b.color = Shade(0.25f, 0.3f, 0.38f);
  for (float x : {-0.3f, 0.3f}) b.Box({x - 0.1f, 0.35f, -0.51f}, {x + 0.1f, 0.55f, -0.5f});
  b.Box({-0.08f, 0, -0.51f}, {0.08f, 0.3f, -0.5f});
  for (float z : {-0.25f, 0.25f}) {
    b.Box({-0.51f, 0.35f, z - 0.1f}, {-0.5f, 0.55f, z + 0.1f});
    b.Box({0.5f, 0.35f, z - 0.1f}, {0.51f, 0.55f, z + 0.1f});
  }
  b.color = Shade(0.62f, 0.3f, 0.24f);
  b.Prism({-0.55f, 0.7f, -0.55f}, {0.55f, 1.0f, 0.55f});
  return b.Finish();
}

MeshData Hut() {
  MeshBuilder b;
  b.Box({-0.5f, 0, -0.5f}, {0.5f, 0.8f, 0.5f});
  b.color = Shade(0.3f, 0.25f, 0.2f);
  b.Box({-0.12f, 0, -0.51f}, {0.12f, 0.5f, -0.5f});
  b.color = Shade(0.8f, 0.75f, 0.6f);
  b.Box({-0.55f, 0.8f, -0.55f}, {0.55f, 0.9f, 0.55f});
  return b.Finish();
}

// Landforms: a squashed bumpy dome over the unit footprint.
MeshData Mound(float bumpiness, uint32_t seed, bool flatTop) {
  MeshBuilder b;
  if (flatTop) {
    b.Cylinder({0, 0, 0}, 0.85f, 0.5f, 0.42f, 14);
    b.color = Shade(0.85f, 0.8f, 0.75f);
    b.Cylinder({0, 0.85f, 0}, 0.15f, 0.42f, 0.36f, 14);
  } else {
    b.Sphere({0, 0, 0}, {0.5f, 1.0f, 0.5f}, 8, 14, false, bumpiness, seed);
  }
  MeshData m = b.Finish();
  // Nothing below the ground: the lower half of the sphere is folded flat.
  for (MeshVertex& v : m.vertices) v.position.y = std::max(v.position.y, 0.0f);
  m.boundsMin.y = 0;
  return m;
}

MeshData Mountain(bool snow) {
  MeshBuilder b;
  b.Cylinder({0, 0, 0}, 1.0f, 0.5f, 0.0f, 12);
  MeshData m = b.Finish();
  // Rough faces: shift each vertex a little, the same way on every run.
  for (size_t i = 0; i < m.vertices.size(); ++i) {
    MeshVertex& v = m.vertices[i];
    if (v.position.y <= 0 || v.position.y >= 1) continue;
    const uint32_t key = static_cast<uint32_t>((v.position.x + 2) * 997 + (v.position.z + 2) * 131);
    v.position.x *= 0.85f + 0.3f * Hash01(key);
    v.position.z *= 0.85f + 0.3f * Hash01(key + 1);
  }
  if (snow)
    for (MeshVertex& v : m.vertices) v.color = Shade(1, 1, 1);
  return m;
}

MeshData Rock() {
  MeshBuilder b;
  b.Sphere({0, 0.45f, 0}, {0.5f, 0.55f, 0.5f}, 5, 7, false, 0.3f, 11);
  return b.Finish();
}

MeshData Guardrail(bool bridge) {
  MeshBuilder b;
  // A rail band along z with posts every 4 m of a 120 m run (scale z 120).
  b.Box({-0.1f, 0.55f, -0.5f}, {0.1f, 0.8f, 0.5f});
  b.color = Shade(0.7f, 0.7f, 0.72f);
  const int posts = bridge ? 40 : 30;
  for (int i = 0; i <= posts; ++i) {
    const float z = -0.5f + static_cast<float>(i) / static_cast<float>(posts);
    b.Box({-0.08f, 0, z - 0.0015f}, {0.08f, 0.6f, z + 0.0015f});
  }
  if (bridge) {
    b.color = Shade(1, 1, 1);
    b.Box({-0.1f, 0.95f, -0.5f}, {0.1f, 1.0f, 0.5f});
  }
  return b.Finish();
}

// A guardrail far off: the band and a post every 15 m, which is all a few pixels show.
MeshData GuardrailFar(bool bridge) {
  MeshBuilder b;
  b.Box({-0.1f, 0.55f, -0.5f}, {0.1f, 0.8f, 0.5f});
  b.color = Shade(0.7f, 0.7f, 0.72f);
  for (int i = 0; i <= 8; ++i) {
    const float z = -0.5f + static_cast<float>(i) / 8.0f;
    b.Box({-0.08f, 0, z - 0.0015f}, {0.08f, 0.6f, z + 0.0015f});
  }
  if (bridge) {
    b.color = Shade(1, 1, 1);
    b.Box({-0.1f, 0.95f, -0.5f}, {0.1f, 1.0f, 0.5f});
  }
  return b.Finish();
}

// A noise barrier: a wall with a rib every so many parts of its run (fewer far off).
MeshData SoundWall(int ribs) {
  MeshBuilder b;
  b.Box({-0.15f, 0, -0.5f}, {0.15f, 1, 0.5f});
  b.color = Shade(0.6f, 0.6f, 0.62f);
  for (int i = 0; i <= ribs; ++i) {
    const float z = -0.5f + static_cast<float>(i) / static_cast<float>(ribs);
    b.Box({-0.25f, 0, z - 0.002f}, {0.25f, 1.02f, z + 0.002f});
  }
  return b.Finish();
}

MeshData Fence() {
  MeshBuilder b;
  for (float y : {0.4f, 0.8f}) b.Box({-0.2f, y, -0.5f}, {0.2f, y + 0.08f, 0.5f});
  for (int i = 0; i <= 40; ++i) {
    const float z = -0.5f + i / 40.0f;
    b.Box({-0.4f, 0, z - 0.001f}, {0.4f, 1.0f, z + 0.001f});
  }
  return b.Finish();
}

// A roadside post: white, a black band near the top with an amber reflector in it on the
// faces towards and away from the traffic, which catches the light at any hour. Spaced
// along the verge, its rhythm is what shows the rider the speed.
MeshData RoadPost() {
  MeshBuilder b;
  b.Box({-0.5f, 0, -0.5f}, {0.5f, 1, 0.5f});
  b.color = Shade(0.08f, 0.08f, 0.09f);
  b.Box({-0.52f, 0.74f, -0.52f}, {0.52f, 0.9f, 0.52f});
  b.color = Shade(1.9f, 1.25f, 0.35f);
  b.Box({-0.3f, 0.77f, -0.56f}, {0.3f, 0.87f, 0.56f});
  return b.Finish();
}

// A roadside post a few pixels high: its white box with the black band, no reflector; under
// 4 pixels, the band too small to show, only the box.
MeshData RoadPostFar(bool band) {
  MeshBuilder b;
  b.Box({-0.5f, 0, -0.5f}, {0.5f, 1, 0.5f});
  if (!band) return b.Finish();
  b.color = Shade(0.08f, 0.08f, 0.09f);
  b.Box({-0.52f, 0.74f, -0.52f}, {0.52f, 0.9f, 0.52f});
  return b.Finish();
}

MeshData LampPost() {
  MeshBuilder b;
  b.Cylinder({0, 0, 0}, 1.0f, 0.08f, 0.06f, 8);
  b.Box({0, 0.96f, -0.05f}, {0.9f, 1.0f, 0.05f});
  b.color = Shade(1.6f, 1.5f, 1.2f);  // the lamp glows a little over its material
  b.Box({0.7f, 0.92f, -0.12f}, {1.0f, 0.96f, 0.12f});
  return b.Finish();
}

MeshData Billboard() {
  MeshBuilder b;
  b.color = Shade(0.5f, 0.5f, 0.52f);
  b.Box({-0.35f, 0, -0.03f}, {-0.3f, 0.6f, 0.03f});
  b.Box({0.3f, 0, -0.03f}, {0.35f, 0.6f, 0.03f});
  b.color = Shade(1, 1, 1);
  b.Box({-0.5f, 0.55f, -0.02f}, {0.5f, 1.0f, 0.02f});
  return b.Finish();
}

MeshData Tunnel() {
  // Inside a bore the daylight does not reach: its stone is shaded dark, so the roof's
  // lamps and the mouth ahead stand out.
  MeshBuilder b;
  b.color = Shade(0.42f, 0.42f, 0.44f);
  b.Vault(0.5f, -0.5f, 0.5f, 16);
  return b.Finish();
}

MeshData Embankment() {
  // A wedge: high at the outer edge (x = -0.5), meeting the ground at x = 0.5.
  MeshBuilder b;
  MeshData& m = b.mesh;
  const Vector3 n = glm::normalize(Vector3(1, 1, 0));
  const uint32_t base = static_cast<uint32_t>(m.vertices.size());
  m.vertices.push_back({{-0.5f, 1, -0.5f}, n, {0, 0}, b.color});
  m.vertices.push_back({{0.5f, 0, -0.5f}, n, {1, 0}, b.color});
  m.vertices.push_back({{0.5f, 0, 0.5f}, n, {1, 8}, b.color});
  m.vertices.push_back({{-0.5f, 1, 0.5f}, n, {0, 8}, b.color});
  for (uint32_t i : {0u, 1u, 2u, 0u, 2u, 3u}) m.indices.push_back(base + i);
  b.Box({-0.55f, 0, -0.5f}, {-0.5f, 1, 0.5f});
  return b.Finish();
}

MeshData BridgeCable() {
  // Stay cables from the tower top (z = 0) down to the deck edge in a fan.
  MeshBuilder b;
  for (int i = 1; i <= 6; ++i) {
    const float z = i / 12.0f;
    for (float s : {-1.0f, 1.0f}) {
      const Vector3 top{0, 0.95f, 0};
      const Vector3 foot{0, 0.02f, s * z * 0.95f};
      const Vector3 along = foot - top;
      const int steps = 10;
      for (int k = 0; k < steps; ++k) {
        const Vector3 p = top + along * (static_cast<float>(k) / steps);
        const Vector3 q = top + along * (static_cast<float>(k + 1) / steps);
        b.Box(glm::min(p, q) - Vector3(0.05f, 0.002f, 0.0015f),
              glm::max(p, q) + Vector3(0.05f, 0.002f, 0.0015f));
      }
    }
  }
  return b.Finish();
}

MeshData Bike() {
  // The part of the bike the rider sees: tank, fork tops, handlebar and the dash hood.
  MeshBuilder b;
  b.Box({-0.16f, 0.62f, -0.1f}, {0.16f, 0.82f, 0.32f});
  b.color = Shade(0.2f, 0.2f, 0.22f);
  b.Box({-0.42f, 0.86f, 0.34f}, {0.42f, 0.9f, 0.38f});
  for (float x : {-0.15f, 0.15f}) b.Cylinder({x, 0.3f, 0.6f}, 0.6f, 0.03f, 0.03f, 8);
  b.color = Shade(1, 1, 1);
  b.Box({-0.2f, 0.86f, 0.38f}, {0.2f, 0.98f, 0.5f});
  return b.Finish();
}

// ---------------------------------------------------------------- traffic

Color Hex(uint32_t rgb) {
  return Color{static_cast<float>((rgb >> 16) & 0xff) / 255.0f,
               static_cast<float>((rgb >> 8) & 0xff) / 255.0f,
               static_cast<float>(rgb & 0xff) / 255.0f, 1};
}

Color Scaled(Color c, float k) { return Color{c.r * k, c.g * k, c.b * k, c.a}; }

// The colours every car shares. Lamps are brighter than white so they read as lit.
const Color kGlass = Shade(0.16f, 0.2f, 0.27f);
const Color kTrim = Shade(0.13f, 0.13f, 0.14f);
const Color kChrome = Shade(0.72f, 0.74f, 0.78f);
const Color kHeadlamp = Shade(1.7f, 1.65f, 1.45f);
const Color kLampOff = Shade(0.45f, 0.06f, 0.06f);

// Car parts are drawn in the car's own units and then fitted into the box of the child
// they belong to (its position and scale in the template), so the templates keep their
// unit-cube children and their sizes.
// `inside` is a box wholly within the part's solid, in the car's units, that hides what is
// seen through it (see MeshData::occluderMin); the lower bodies and glass houses of cars
// and the boxes of vans, buses and lorries have one.
struct Box3 {
  Vector3 lo{1, 1, 1}, hi{-1, -1, -1};
};
MeshData FitInto(MeshBuilder& b, Vector3 position, Vector3 scale, Box3 inside = {}) {
  MeshData m = b.Finish();
  for (MeshVertex& v : m.vertices) {
    v.position = (v.position - position) / scale;
    v.normal = glm::normalize(v.normal * scale);
  }
  m.boundsMin = (m.boundsMin - position) / scale;
  m.boundsMax = (m.boundsMax - position) / scale;
  if (inside.lo.x < inside.hi.x) {
    m.occluderMin = (inside.lo - position) / scale;
    m.occluderMax = (inside.hi - position) / scale;
  }
  return m;
}

// What a car's outline is drawn from: the lower body's box (the template's "body" child)
// and how its ends are shaped.
struct CarBody {
  Vector3 position, scale;  // of the body child
  Color paint;
  float bonnet;    // from the nose to the windscreen, as a share of the length
  float noseDrop;  // how far the nose falls below the top, as a share of the height
  float tailDrop;  // the same at the back
};

// The lower body: a side outline with a sloping nose and tail, bumpers, lamps, grille,
// number plate and door lines.
void LowerBody(MeshBuilder& b, const CarBody& c, bool seams) {
  const Vector3 lo = c.position - c.scale * 0.5f, hi = c.position + c.scale * 0.5f;
  const float len = hi.z - lo.z, h = hi.y - lo.y, w = hi.x;
  const float bumper = std::min(0.6f, len * 0.04f);
  b.color = c.paint;
  b.Extrude({{lo.z + bumper, lo.y + h * 0.12f},
             {hi.z - bumper, lo.y + h * 0.12f},
             {hi.z - 0.02f, lo.y + h * 0.55f},
             {hi.z - len * 0.04f, hi.y - h * c.noseDrop},
             {hi.z - len * c.bonnet, hi.y},
             {lo.z + len * 0.05f, hi.y},
             {lo.z + 0.02f, hi.y - h * c.tailDrop},
             {lo.z + 0.02f, lo.y + h * 0.4f}},
            -w, w);
  // Sills and bumpers: dark, full width, at both ends.
  b.color = kTrim;
  b.Box({-w, lo.y, lo.z + bumper}, {w, lo.y + h * 0.14f, hi.z - bumper});
  b.Box({-w * 0.98f, lo.y + h * 0.05f, hi.z - bumper}, {w * 0.98f, lo.y + h * 0.4f, hi.z});
  b.Box({-w * 0.98f, lo.y + h * 0.05f, lo.z}, {w * 0.98f, lo.y + h * 0.4f, lo.z + bumper});
  // Grille and headlamps on the nose, lamp housings on the tail (the lit lamps are the
  // "tailLights" child, just behind them).
  const float noseZ = hi.z - 0.02f, lampY = lo.y + h * 0.5f;
  b.Box({-w * 0.35f, lo.y + h * 0.4f, noseZ - 0.05f}, {w * 0.35f, lampY, noseZ + 0.02f});
  b.color = kHeadlamp;
  for (float s : {-1.0f, 1.0f})
    b.Box({s > 0 ? w * 0.55f : -w * 0.9f, lampY - h * 0.06f, noseZ - 0.05f},
          {s > 0 ? w * 0.9f : -w * 0.55f, lampY + h * 0.1f, noseZ + 0.03f});
  b.color = kLampOff;
  const float tailZ = lo.z + 0.02f, tailY = lo.y + h * 0.52f;
  b.Box({-w * 0.92f, tailY - 0.3f, tailZ - 0.03f}, {w * 0.92f, tailY + 0.3f, tailZ + 0.05f});
  b.color = Shade(0.92f, 0.92f, 0.88f);
  b.Box({-w * 0.2f, lo.y + h * 0.2f, lo.z - 0.02f}, {w * 0.2f, lo.y + h * 0.34f, lo.z + 0.01f});
  // Door seams and a handle on each side.
  if (!seams) return;
  b.color = Scaled(c.paint, 0.55f);
  const float doorZ = lo.z + len * 0.55f;
  for (float s : {-1.0f, 1.0f}) {
    const float x0 = s * w, x1 = s * (w + 0.03f);
    b.Box({std::min(x0, x1), lo.y + h * 0.15f, doorZ - 0.04f},
          {std::max(x0, x1), hi.y - 0.05f, doorZ + 0.04f});
    b.Box({std::min(x0, x1), lo.y + h * 0.7f, doorZ - 0.9f},
          {std::max(x0, x1), lo.y + h * 0.77f, doorZ - 0.4f});
  }
}

// The glass house over the lower body (the template's "cabin" child): glass all round,
// a painted roof and pillars.
MeshData Cabin(Vector3 position, Vector3 scale, Color paint, float rake) {
  MeshBuilder b;
  const Vector3 lo = position - scale * 0.5f, hi = position + scale * 0.5f;
  const float len = hi.z - lo.z, w = hi.x;
  const float front = len * rake, back = len * rake * 0.6f;
  b.color = kGlass;
  b.Extrude({{lo.z, lo.y}, {hi.z, lo.y}, {hi.z - front, hi.y}, {lo.z + back, hi.y}}, -w * 0.92f,
            w * 0.92f);
  b.color = paint;
  // The roof, and pillars at the corners and the middle.
  b.Box({-w * 0.88f, hi.y - 0.12f, lo.z + back - 0.1f}, {w * 0.88f, hi.y, hi.z - front + 0.1f});
  for (float s : {-1.0f, 1.0f}) {
    const float x0 = s * w * 0.9f, x1 = s * w * 0.95f;
    const float midZ = (lo.z + back + hi.z - front) / 2;
    b.Box({std::min(x0, x1), lo.y, midZ - 0.2f}, {std::max(x0, x1), hi.y - 0.05f, midZ + 0.2f});
  }
  b.color = kTrim;
  for (float s : {-1.0f, 1.0f})  // mirrors
    b.Box({s > 0 ? w * 0.92f : -w * 1.12f, lo.y + 0.1f, hi.z - 0.5f},
          {s > 0 ? w * 1.12f : -w * 0.92f, lo.y + 0.6f, hi.z - 0.1f});
  const float h = hi.y - lo.y;
  return FitInto(b, position, scale,
                 {{-w * 0.9f, lo.y + h * 0.01f, lo.z + back + len * 0.01f},
                  {w * 0.9f, hi.y - h * 0.01f, hi.z - front - len * 0.01f}});
}

// The box the lower body surely fills: the sills below and the outline above, between
// the tail's slope and the bonnet's.
Box3 LowerBodyInside(const CarBody& c) {
  const Vector3 lo = c.position - c.scale * 0.5f, hi = c.position + c.scale * 0.5f;
  const float len = hi.z - lo.z, h = hi.y - lo.y, w = hi.x;
  return {{-w * 0.97f, lo.y + h * 0.01f, lo.z + len * 0.06f},
          {w * 0.97f, hi.y - h * 0.01f, hi.z - len * (c.bonnet + 0.01f)}};
}

MeshData Body(const CarBody& c, bool seams) {
  MeshBuilder b;
  LowerBody(b, c, seams);
  return FitInto(b, c.position, c.scale, LowerBodyInside(c));
}

// The pickup's lower body with an open load bed behind the cab.
MeshData PickupBody(const CarBody& c, float cabRearZ, bool seams) {
  MeshBuilder b;
  LowerBody(b, c, seams);
  const Vector3 lo = c.position - c.scale * 0.5f, hi = c.position + c.scale * 0.5f;
  const float w = hi.x;
  b.color = kTrim;
  b.Box({-w + 0.35f, hi.y - 0.02f, lo.z + 0.6f}, {w - 0.35f, hi.y + 0.02f, cabRearZ});
  b.color = c.paint;
  for (float s : {-1.0f, 1.0f})
    b.Box({s > 0 ? w - 0.35f : -w, hi.y, lo.z + 0.3f},
          {s > 0 ? w : -w + 0.35f, hi.y + 0.6f, cabRearZ});
  b.Box({-w, hi.y, lo.z + 0.3f}, {w, hi.y + 0.6f, lo.z + 0.65f});
  return FitInto(b, c.position, c.scale, LowerBodyInside(c));
}

// The lower bodies of the cars, each its template's "body" child.
const CarBody kHatchback{{0, 2.73f, 0}, {6.8f, 3.3f, 15.6f}, Hex(0xc8302c), 0.25f, 0.25f, 0.15f};
const CarBody kSedan{{0, 2.639f, 0}, {7.2f, 3.19f, 18.8f}, Hex(0x2f5fa8), 0.3f, 0.25f, 0.2f};
const CarBody kSports{{0, 2.184f, 0}, {7.6f, 2.64f, 18.0f}, Hex(0xf0c419), 0.35f, 0.35f, 0.3f};
const CarBody kPickup{{0, 3.276f, 0}, {7.6f, 3.96f, 21.2f}, Hex(0xe8e6e0), 0.22f, 0.15f, 0.05f};
constexpr float kPickupCabRear = 2.544f - 6.36f / 2;
const Color kVanPaint = Hex(0x7a8a99);
const Color kBusPaint = Hex(0xd9752b);
const Color kLorryCabPaint = Hex(0x3f6f3a);

// Tall vehicles: one body with windows painted on (the van, the bus, the lorry's cab).
void WindowBand(MeshBuilder& b, float w, float y0, float y1, float z0, float z1, float pillarEvery,
                Color paint) {
  for (float s : {-1.0f, 1.0f}) {
    const float x0 = s * w, x1 = s * (w + 0.04f);
    b.color = kGlass;
    b.Box({std::min(x0, x1), y0, z0}, {std::max(x0, x1), y1, z1});
    if (pillarEvery <= 0) continue;
    b.color = paint;
    const float x2 = s * (w + 0.06f);
    for (float z = z0 + pillarEvery; z < z1 - 0.5f; z += pillarEvery)
      b.Box({std::min(x0, x2), y0, z - 0.18f}, {std::max(x0, x2), y1, z + 0.18f});
  }
}

MeshData Van() {
  const Vector3 position{0, 5.9f, 0}, scale{8, 8.2f, 22};
  const Color paint = kVanPaint;
  MeshBuilder b;
  const float w = 4;
  b.color = paint;
  b.Extrude({{-10.7f, 2.2f},
             {10.7f, 2.2f},
             {11, 4.8f},
             {9.9f, 6.0f},
             {7.6f, 9.7f},
             {7.0f, 10.0f},
             {-10.8f, 10.0f},
             {-11, 9.6f}},
            -w, w, {paint, paint, paint, kGlass, paint, paint, paint, paint});
  b.color = kTrim;
  b.Box({-w, 1.8f, -10.7f}, {w, 2.6f, 10.7f});
  b.Box({-w * 0.98f, 2.0f, 10.6f}, {w * 0.98f, 3.6f, 11});
  b.Box({-w * 0.98f, 2.0f, -11}, {w * 0.98f, 3.6f, -10.6f});
  b.Box({-w * 0.4f, 3.8f, 10.75f}, {w * 0.4f, 4.9f, 11.02f});
  b.color = kHeadlamp;
  b.Box({w * 0.55f, 4.0f, 10.8f}, {w * 0.92f, 4.8f, 11.03f});
  b.Box({-w * 0.92f, 4.0f, 10.8f}, {-w * 0.55f, 4.8f, 11.03f});
  b.color = kLampOff;
  b.Box({-w * 0.92f, 6.4f, -11.03f}, {w * 0.92f, 7.0f, -10.98f});
  // Cab windows, a sliding door line and the rear doors' seam.
  WindowBand(b, w, 6.3f, 9.4f, 3.5f, 7.6f, 0, paint);
  b.color = Scaled(paint, 0.55f);
  for (float s : {-1.0f, 1.0f})
    b.Box({s > 0 ? w : -w - 0.03f, 2.8f, 0.4f}, {s > 0 ? w + 0.03f : -w, 9.6f, 0.5f});
  b.Box({-0.05f, 2.8f, -11.04f}, {0.05f, 9.6f, -10.99f});
  return FitInto(b, position, scale, {{-w * 0.97f, 2.3f, -10.6f}, {w * 0.97f, 9.9f, 6.9f}});
}

// The bus; far off (pillars, a third of its triangles, under a pixel wide), its windows run
// as one band.
MeshData Bus(bool pillars) {
  const Vector3 position{0, 7.3f, 0}, scale{10.2f, 11, 48};
  const Color paint = kBusPaint;
  MeshBuilder b;
  const float w = 5.1f;
  b.color = paint;
  b.Extrude({{-24, 2.4f},
             {24, 2.4f},
             {24, 5.2f},
             {24, 11.9f},
             {23.3f, 12.8f},
             {-23.5f, 12.8f},
             {-24, 12.2f}},
            -w, w, {paint, paint, kGlass, paint, paint, paint, paint});
  b.color = kTrim;
  b.Box({-w, 1.8f, -23.8f}, {w, 2.8f, 23.8f});
  b.Box({-w * 0.98f, 2.0f, 23.7f}, {w * 0.98f, 3.6f, 24.1f});
  b.Box({-w * 0.98f, 2.0f, -24.1f}, {w * 0.98f, 3.6f, -23.7f});
  b.color = kHeadlamp;
  b.Box({w * 0.6f, 3.9f, 23.9f}, {w * 0.92f, 4.7f, 24.05f});
  b.Box({-w * 0.92f, 3.9f, 23.9f}, {-w * 0.6f, 4.7f, 24.05f});
  b.color = kLampOff;
  b.Box({-w * 0.92f, 8.0f, -24.04f}, {w * 0.92f, 8.8f, -23.98f});
  // A long row of windows, a white stripe under them and the door at the front.
  WindowBand(b, w, 7.2f, 11.6f, -22.5f, 22.5f, pillars ? 3.6f : 0, paint);
  b.color = Shade(0.95f, 0.95f, 0.92f);
  for (float s : {-1.0f, 1.0f})
    b.Box({s > 0 ? w : -w - 0.05f, 5.8f, -23.9f}, {s > 0 ? w + 0.05f : -w, 6.5f, 23.9f});
  b.color = kGlass;
  b.Box({w, 2.9f, 18.5f}, {w + 0.06f, 11.6f, 21.5f});
  b.color = kGlass;
  b.Box({-w * 0.9f, 8.2f, -24.05f}, {w * 0.9f, 11.8f, -23.99f});
  return FitInto(b, position, scale, {{-w * 0.97f, 2.5f, -23.8f}, {w * 0.97f, 11.8f, 23.8f}});
}

MeshData LorryTrailer() {
  const Vector3 position{0, 8.5f, -4.8f}, scale{10, 13.4f, 38.4f};
  MeshBuilder b;
  const Vector3 lo = position - scale * 0.5f, hi = position + scale * 0.5f;
  b.color = Shade(1, 1, 1);
  b.Box({lo.x, lo.y + 2.2f, lo.z}, {hi.x, hi.y, hi.z});
  b.color = kTrim;  // the chassis under the box, up to the cab
  b.Box({lo.x * 0.7f, lo.y + 0.6f, lo.z + 0.5f}, {hi.x * 0.7f, lo.y + 2.2f, hi.z});
  b.Box({lo.x, lo.y + 1.0f, lo.z}, {hi.x, lo.y + 2.2f, lo.z + 0.6f});
  b.color = Hex(0x3f6f3a);  // the company's stripe
  for (float s : {-1.0f, 1.0f})
    b.Box({s > 0 ? hi.x : lo.x - 0.04f, lo.y + 4.6f, lo.z + 1},
          {s > 0 ? hi.x + 0.04f : lo.x, lo.y + 6.0f, hi.z - 1});
  b.color = Shade(0.55f, 0.55f, 0.55f);  // rear doors' seams and bars
  b.Box({-0.06f, lo.y + 2.3f, lo.z - 0.05f}, {0.06f, hi.y - 0.1f, lo.z});
  for (float x : {-3.2f, 3.2f})
    b.Box({x - 0.08f, lo.y + 2.3f, lo.z - 0.08f}, {x + 0.08f, hi.y - 0.1f, lo.z});
  b.color = kLampOff;
  b.Box({lo.x + 0.2f, 9.5f, lo.z - 0.05f}, {hi.x - 0.2f, 10.2f, lo.z - 0.01f});
  return FitInto(b, position, scale,
                 {{lo.x + 0.1f, lo.y + 2.3f, lo.z + 0.1f}, {hi.x - 0.1f, hi.y - 0.1f, hi.z - 0.1f}});
}

MeshData LorryCab() {
  const Vector3 position{0, 7.12f, 19.2f}, scale{9.6f, 9.424f, 8.64f};
  const Color paint = kLorryCabPaint;
  const Vector3 lo = position - scale * 0.5f, hi = position + scale * 0.5f;
  MeshBuilder b;
  const float w = hi.x;
  b.color = paint;
  b.Extrude({{lo.z, lo.y + 0.6f},
             {hi.z, lo.y + 0.6f},
             {hi.z, lo.y + 4.2f},
             {hi.z - 0.5f, hi.y - 0.4f},
             {hi.z - 0.9f, hi.y},
             {lo.z, hi.y}},
            -w, w, {paint, paint, kGlass, paint, paint, paint});
  b.color = kTrim;
  b.Box({-w, lo.y, hi.z - 0.4f}, {w, lo.y + 1.4f, hi.z + 0.05f});
  b.Box({-w * 0.6f, lo.y + 1.6f, hi.z - 0.1f}, {w * 0.6f, lo.y + 3.8f, hi.z + 0.03f});
  b.color = kChrome;
  for (float y = lo.y + 1.9f; y < lo.y + 3.6f; y += 0.45f)
    b.Box({-w * 0.58f, y, hi.z - 0.1f}, {w * 0.58f, y + 0.15f, hi.z + 0.06f});
  b.color = kHeadlamp;
  b.Box({w * 0.65f, lo.y + 1.6f, hi.z - 0.1f}, {w * 0.92f, lo.y + 2.4f, hi.z + 0.06f});
  b.Box({-w * 0.92f, lo.y + 1.6f, hi.z - 0.1f}, {-w * 0.65f, lo.y + 2.4f, hi.z + 0.06f});
  WindowBand(b, w, lo.y + 4.6f, hi.y - 0.8f, hi.z - 3.6f, hi.z - 0.8f, 0, paint);
  return FitInto(b, position, scale,
                 {{-w * 0.97f, lo.y + 0.7f, lo.z + 0.1f}, {w * 0.97f, hi.y - 0.1f, hi.z - 1.0f}});
}

// A solid of revolution about z (a coin, a clock), made along y and turned.
MeshData TurnYToZ(MeshData m) {
  for (MeshVertex& v : m.vertices) {
    v.position = {v.position.x, -v.position.z, v.position.y};
    v.normal = {v.normal.x, -v.normal.z, v.normal.y};
  }
  const Vector3 lo = m.boundsMin, hi = m.boundsMax;
  m.boundsMin = {lo.x, -hi.z, lo.y};
  m.boundsMax = {hi.x, -lo.z, hi.y};
  return m;
}

// A pair of wheels on one axle. The axle runs along z, which the template turns across
// the car, so the wheels roll when the car spins them about their own z.
MeshData CarWheels() {
  MeshBuilder b;
  for (float s : {-1.0f, 1.0f}) {
    b.color = kTrim;
    b.Cylinder({0, s > 0 ? 0.36f : -0.5f, 0}, 0.14f, 0.5f, 0.5f, 16);
    b.color = kChrome;
    const float face = s > 0 ? 0.5f : -0.52f;
    b.Cylinder({0, face, 0}, 0.02f, 0.3f, 0.3f, 12);
    b.color = Shade(0.35f, 0.36f, 0.38f);
    b.Box({-0.26f, face - 0.005f, -0.04f}, {0.26f, face + 0.025f, 0.04f});
    b.Box({-0.04f, face - 0.005f, -0.26f}, {0.04f, face + 0.025f, 0.26f});
  }
  b.color = kTrim;
  b.Cylinder({0, -0.36f, 0}, 0.72f, 0.06f, 0.06f, 6);
  // Built along y; turned a quarter about x so the axle runs along z.
  return TurnYToZ(b.Finish());
}

// A disc of the given sides at height y round the y axis, facing up (up > 0) or down.
void Disc(MeshBuilder& b, float y, float radius, int sides, float up) {
  for (int i = 0; i < sides; ++i) {
    const float a0 = 2 * kPi * static_cast<float>(i) / static_cast<float>(sides);
    const float a1 = 2 * kPi * static_cast<float>((i + 1) % sides) / static_cast<float>(sides);
    const Vector3 centre{0, y, 0}, p0{radius * std::cos(a0), y, radius * std::sin(a0)},
        p1{radius * std::cos(a1), y, radius * std::sin(a1)};
    if (up > 0)
      b.Triangle(centre, p1, p0);
    else
      b.Triangle(centre, p0, p1);
  }
}

// The wheels of a car some way off, a wheel under some 70 pixels high: the tyres' tread and
// outer faces, the hubs as discs and the spokes as flat bars on them; nothing that only
// shows from close by (the tyres' inner faces, the depth of the hub). Under some 25 pixels
// high the tyres have ten sides and the hubs six.
MeshData CarWheelsMid(int sides, int hubSides) {
  MeshBuilder b;
  for (float s : {-1.0f, 1.0f}) {
    const float outer = s > 0 ? 0.5f : -0.5f;
    b.color = kTrim;
    b.Cylinder({0, s > 0 ? 0.36f : -0.5f, 0}, 0.14f, 0.5f, 0.5f, sides, false);
    Disc(b, outer, 0.5f, sides, s);
    b.color = kChrome;
    const float face = outer + s * 0.02f;
    Disc(b, face, 0.3f, hubSides, s);
    b.color = Shade(0.35f, 0.36f, 0.38f);
    const float y = face + s * 0.025f;
    auto bar = [&](float halfX, float halfZ) {
      const Vector3 p0{-halfX, y, -halfZ}, p1{halfX, y, -halfZ}, p2{halfX, y, halfZ},
          p3{-halfX, y, halfZ};
      if (s > 0) {
        b.Triangle(p0, p2, p1);
        b.Triangle(p0, p3, p2);
      } else {
        b.Triangle(p0, p1, p2);
        b.Triangle(p0, p2, p3);
      }
    };
    bar(0.26f, 0.04f);
    bar(0.04f, 0.26f);
  }
  b.color = kTrim;
  b.Cylinder({0, -0.36f, 0}, 0.72f, 0.06f, 0.06f, 4, false);
  return TurnYToZ(b.Finish());
}

// The wheels of a car far off, under some 10 pixels high: two plain six-sided tyres (the
// axle between them is hidden under the car).
MeshData CarWheelsFar() {
  MeshBuilder b;
  b.color = kTrim;
  for (float s : {-1.0f, 1.0f}) b.Cylinder({0, s > 0 ? 0.36f : -0.5f, 0}, 0.14f, 0.5f, 0.5f, 6);
  return TurnYToZ(b.Finish());
}

// A car part a few pixels across: a box over what the part fills, in its main colour, up to
// `top` of its height, on a dark sill of `sill` of its height, with the bumpers' dark band
// over the lower `bumper` of each end; the shape is all such a size shows.
MeshMaker Speck(const char* of, Color colour, float sill = 0, float top = 1, float bumper = 0) {
  return [of, colour, sill, top, bumper] {
    const MeshData& part = BuiltInMesh(of);
    const Vector3 lo = part.boundsMin, hi = part.boundsMax;
    const float h = hi.y - lo.y, footY = lo.y + h * sill;
    MeshBuilder b;
    b.color = colour;
    b.Box({lo.x, footY, lo.z}, {hi.x, lo.y + h * top, hi.z});
    b.color = kTrim;
    if (sill > 0) b.Box(lo, {hi.x, footY, hi.z});
    if (bumper > 0) {
      const float proud = (hi.z - lo.z) * 0.003f, inset = (hi.x - lo.x) * 0.01f;
      b.Box({lo.x + inset, lo.y + h * 0.05f, lo.z - proud},
            {hi.x - inset, lo.y + h * bumper, hi.z + proud});
    }
    MeshData m = b.Finish();
    // The sill and the box over it are one solid block.
    const Vector3 in = (hi - lo) * 0.01f;
    m.occluderMin = lo + in;
    m.occluderMax = Vector3(hi.x, lo.y + h * top, hi.z) - in;
    return m;
  };
}

MeshMaker BodySpeck(const char* of, const CarBody& c) {
  return Speck(of, c.paint, 0.14f, 1 - c.tailDrop, 0.4f);
}

// The lit tail lamps: a lamp at each end of the bar and a thin strip between them.
MeshData TailLights() {
  MeshBuilder b;
  b.color = Shade(1.9f, 1.5f, 1.5f);
  b.Box({-0.5f, -0.5f, -0.5f}, {-0.3f, 0.5f, 0.5f});
  b.Box({0.3f, -0.5f, -0.5f}, {0.5f, 0.5f, 0.5f});
  b.color = Shade(1.3f, 1.1f, 1.1f);
  b.Box({-0.3f, -0.15f, -0.4f}, {0.3f, 0.15f, 0.4f});
  return b.Finish();
}

MeshData SignalLamp() {
  MeshBuilder b;
  // Brighter than white, but no more in green than keeps amber from turning yellow.
  b.color = Shade(1.7f, 1.1f, 1.0f);
  b.Box({-0.5f, -0.5f, -0.5f}, {0.5f, 0.5f, 0.5f});
  return b.Finish();
}

// ---------------------------------------------------------------- items and signs

// The coin faces the rider along z: a gold disc with a raised rim; the symbol on the
// front is the item's "sign" child, the one on the back is part of the coin.
MeshData Coin() {
  MeshBuilder b;
  b.color = Shade(0.93f, 0.68f, 0.16f);
  b.Cylinder({0, -0.16f, 0}, 0.32f, 1.5f, 1.5f, 28);
  b.color = Shade(1.0f, 0.8f, 0.25f);
  b.Cylinder({0, -0.2f, 0}, 0.4f, 1.22f, 1.22f, 28);
  MeshData m = TurnYToZ(b.Finish());
  // The back's dollar mark, in darker gold.
  MeshBuilder mark;
  mark.color = Shade(0.66f, 0.45f, 0.06f);
  for (float y : {-0.5f, 0.0f, 0.5f}) mark.Box({-0.5f, y - 0.1f, -0.3f}, {0.5f, y + 0.1f, -0.2f});
  mark.Box({-0.5f, 0, -0.3f}, {-0.3f, 0.5f, -0.2f});
  mark.Box({0.3f, -0.5f, -0.3f}, {0.5f, 0, -0.2f});
  mark.Box({-0.07f, -0.8f, -0.3f}, {0.07f, 0.8f, -0.2f});
  MeshData back = mark.Finish();
  const uint32_t base = static_cast<uint32_t>(m.vertices.size());
  m.vertices.insert(m.vertices.end(), back.vertices.begin(), back.vertices.end());
  for (uint32_t i : back.indices) m.indices.push_back(base + i);
  m.boundsMin = glm::min(m.boundsMin, back.boundsMin);
  m.boundsMax = glm::max(m.boundsMax, back.boundsMax);
  return m;
}

// The dollar mark in a unit box: an S of three bars and two half uprights, and a stem.
// The item turns its +z face to the rider, who sees +x on the left, so the S is drawn
// mirrored here to read the right way round.
MeshData CoinSymbol() {
  MeshBuilder b;
  for (float y : {-0.4f, 0.0f, 0.4f}) b.Box({-0.42f, y - 0.08f, -0.5f}, {0.42f, y + 0.08f, 0.5f});
  b.Box({0.26f, 0, -0.5f}, {0.42f, 0.4f, 0.5f});
  b.Box({-0.42f, -0.4f, -0.5f}, {-0.26f, 0, 0.5f});
  b.Box({-0.06f, -0.5f, -0.5f}, {0.06f, 0.5f, 0.5f});
  return b.Finish();
}

// An alarm clock facing the rider: blue case, white face with hour marks and an hour
// hand, two bells and feet; the long hand is the item's "hands" child.
MeshData Clock() {
  MeshBuilder b;
  b.color = Shade(0.18f, 0.52f, 0.9f);
  b.Cylinder({0, -0.3f, 0}, 0.6f, 1.5f, 1.5f, 24);
  b.color = Shade(1, 1, 1);
  b.Cylinder({0, 0.3f, 0}, 0.04f, 1.25f, 1.25f, 24);
  MeshData m = TurnYToZ(b.Finish());
  MeshBuilder d;
  d.color = Shade(0.12f, 0.14f, 0.18f);
  for (int i = 0; i < 12; ++i) {
    const float a = 2 * kPi * static_cast<float>(i) / 12;
    const Vector2 c{std::cos(a) * 1.05f, std::sin(a) * 1.05f};
    const float r = i % 3 == 0 ? 0.1f : 0.05f;
    d.Box({c.x - r, c.y - r, 0.33f}, {c.x + r, c.y + r, 0.38f});
  }
  d.Box({-0.7f, -0.07f, 0.33f}, {0, 0.07f, 0.39f});  // the hour hand at three, seen from +z
  d.Box({-0.12f, -0.12f, 0.33f}, {0.12f, 0.12f, 0.42f});
  d.color = Shade(0.85f, 0.2f, 0.2f);
  for (float s : {-1.0f, 1.0f}) d.Sphere({s * 0.9f, 1.35f, 0}, {0.42f, 0.3f, 0.3f}, 4, 8);
  d.color = Shade(0.2f, 0.4f, 0.75f);
  d.Box({-0.12f, 1.45f, -0.1f}, {0.12f, 1.75f, 0.1f});
  for (float s : {-1.0f, 1.0f})
    d.Box({s * 1.0f - 0.15f, -1.75f, -0.15f}, {s * 1.0f + 0.15f, -1.3f, 0.15f});
  MeshData extra = d.Finish();
  const uint32_t base = static_cast<uint32_t>(m.vertices.size());
  m.vertices.insert(m.vertices.end(), extra.vertices.begin(), extra.vertices.end());
  for (uint32_t i : extra.indices) m.indices.push_back(base + i);
  m.boundsMin = glm::min(m.boundsMin, extra.boundsMin);
  m.boundsMax = glm::max(m.boundsMax, extra.boundsMax);
  return m;
}

// The long hand in a unit box, pointed at the top.
MeshData ClockHand() {
  MeshBuilder b;
  b.Box({-0.3f, -0.5f, -0.5f}, {0.3f, 0.3f, 0.5f});
  b.Triangle({-0.5f, 0.3f, 0.5f}, {0.5f, 0.3f, 0.5f}, {0, 0.5f, 0.5f});
  b.Triangle({-0.5f, 0.3f, -0.5f}, {0, 0.5f, -0.5f}, {0.5f, 0.3f, -0.5f});
  return b.Finish();
}

// A cut gem: a six-sided crown over a long pointed base, each facet a slightly different
// shade so it glints as it turns to the rider.
MeshData Crystal() {
  MeshBuilder b;
  const int sides = 6;
  const Vector3 top{0, 1.9f, 0}, bottom{0, -1.8f, 0};
  auto ring = [&](int i, float r, float y) {
    const float a = 2 * kPi * static_cast<float>(i) / sides;
    return Vector3{std::cos(a) * r, y, std::sin(a) * r};
  };
  for (int i = 0; i < sides; ++i) {
    const float shade = 0.8f + 0.4f * Hash01(static_cast<uint32_t>(i) + 71);
    b.color = Shade(shade, shade, shade);
    const Vector3 g0 = ring(i, 1.2f, 0.4f), g1 = ring(i + 1, 1.2f, 0.4f);
    const Vector3 c0 = ring(i, 0.6f, 1.2f), c1 = ring(i + 1, 0.6f, 1.2f);
    b.Triangle(g0, c0, g1);
    b.Triangle(g1, c0, c1);
    b.color = Shade(shade * 1.15f, shade * 1.15f, shade * 1.15f);
    b.Triangle(c0, top, c1);
    b.color = Shade(shade * 0.75f, shade * 0.75f, shade * 0.75f);
    b.Triangle(g0, g1, bottom);
  }
  MeshData m = b.Finish();
  // Facets face away from the gem's middle.
  for (size_t t = 0; t + 2 < m.indices.size(); t += 3) {
    MeshVertex& a = m.vertices[m.indices[t]];
    const Vector3 centre = (a.position + m.vertices[m.indices[t + 1]].position +
                            m.vertices[m.indices[t + 2]].position) /
                           3.0f;
    if (glm::dot(a.normal, centre - Vector3(0, 0.2f, 0)) < 0)
      for (size_t k = 0; k < 3; ++k) m.vertices[m.indices[t + k]].normal *= -1.0f;
  }
  return m;
}

// The sign's pole in a unit box along z (the sign stands on z; the road tips it upright).
MeshData SignPole() {
  MeshBuilder b;
  b.Cylinder({0, -0.5f, 0}, 1, 0.5f, 0.5f, 10);
  return TurnYToZ(b.Finish());
}

// The red rim of the round sign, open in the middle where the face with the number sits.
MeshData SignRim() {
  MeshBuilder b;
  const int sides = 32;
  const float inner = 0.39f;
  for (int i = 0; i < sides; ++i) {
    const float a0 = 2 * kPi * static_cast<float>(i) / sides;
    const float a1 = 2 * kPi * static_cast<float>(i + 1) / sides;
    const Vector3 d0{std::cos(a0), 0, std::sin(a0)}, d1{std::cos(a1), 0, std::sin(a1)};
    for (float y : {-0.5f, 0.5f}) {
      const Vector3 up{0, y, 0};
      b.Triangle(d0 * inner + up, d1 * inner + up, d1 * 0.5f + up);
      b.Triangle(d0 * inner + up, d1 * 0.5f + up, d0 * 0.5f + up);
    }
    for (float r : {inner, 0.5f}) {
      b.Triangle(d0 * r + Vector3(0, -0.5f, 0), d1 * r + Vector3(0, -0.5f, 0),
                 d1 * r + Vector3(0, 0.5f, 0));
      b.Triangle(d0 * r + Vector3(0, -0.5f, 0), d1 * r + Vector3(0, 0.5f, 0),
                 d0 * r + Vector3(0, 0.5f, 0));
    }
  }
  MeshData m = b.Finish();
  for (size_t t = 0; t + 2 < m.indices.size(); t += 3) {
    const Vector3 p = m.vertices[m.indices[t]].position;
    Vector3& n = m.vertices[m.indices[t]].normal;
    // Caps face up or down, the outer band outwards, the hole's wall inwards.
    const bool cap = std::abs(n.y) > 0.5f;
    const float r = std::hypot(p.x, p.z);
    const Vector3 want =
        cap ? Vector3(0, p.y, 0) : Vector3(p.x, 0, p.z) * (r > 0.45f ? 1.0f : -1.0f);
    if (glm::dot(n, want) < 0)
      for (size_t k = 0; k < 3; ++k) m.vertices[m.indices[t + k]].normal *= -1.0f;
  }
  return m;
}

// The sign's face: a thin disc with the number's picture on both sides, each the right
// way round for someone looking at that side with the pole (+z) up.
MeshData SignFace() {
  MeshBuilder b;
  MeshData& m = b.mesh;
  const int sides = 32;
  for (float y : {-0.5f, 0.5f}) {
    const Vector3 n{0, y > 0 ? 1.0f : -1.0f, 0};
    const float flip = y > 0 ? 1.0f : -1.0f;
    const uint32_t centre = static_cast<uint32_t>(m.vertices.size());
    m.vertices.push_back({{0, y, 0}, n, {0.5f, 0.5f}, b.color});
    for (int i = 0; i <= sides; ++i) {
      const float a = 2 * kPi * static_cast<float>(i) / sides;
      const Vector3 p{std::cos(a) * 0.5f, y, std::sin(a) * 0.5f};
      m.vertices.push_back({p, n, {0.5f + flip * p.x, 0.5f + p.z}, b.color});
    }
    for (int i = 0; i < sides; ++i)
      for (uint32_t k :
           {centre, centre + 1 + static_cast<uint32_t>(i), centre + 2 + static_cast<uint32_t>(i)})
        m.indices.push_back(k);
  }
  return b.Finish();
}

// ---------------------------------------------------------------- the finish

// The line across the road: two rows of black and white squares on a white strip.
MeshData FinishLine() {
  MeshBuilder b;
  b.Box({-0.5f, -0.5f, -0.5f}, {0.5f, 0.5f, 0.5f});
  b.color = Shade(0.08f, 0.08f, 0.08f);
  const int columns = 36, rows = 2;
  for (int c = 0; c < columns; ++c)
    for (int r = 0; r < rows; ++r) {
      if ((c + r) % 2) continue;
      const float x0 = -0.5f + static_cast<float>(c) / columns;
      const float z0 = -0.5f + static_cast<float>(r) / rows;
      b.Plane({x0, z0}, {x0 + 1.0f / columns, z0 + 1.0f / rows}, 0.52f);
    }
  return b.Finish();
}

// The banner over the road: a chequered band between red edges, the same on both faces.
MeshData FinishBanner() {
  MeshBuilder b;
  b.color = Shade(0.85f, 0.15f, 0.11f);
  b.Box({-0.5f, 0.3f, -0.5f}, {0.5f, 0.5f, 0.5f});
  b.Box({-0.5f, -0.5f, -0.5f}, {0.5f, -0.3f, 0.5f});
  const int columns = 44, rows = 2;
  for (int c = 0; c < columns; ++c)
    for (int r = 0; r < rows; ++r) {
      b.color = (c + r) % 2 ? Shade(0.95f, 0.95f, 0.95f) : Shade(0.08f, 0.08f, 0.08f);
      const float x0 = -0.5f + static_cast<float>(c) / columns;
      const float y0 = -0.3f + 0.6f * static_cast<float>(r) / rows;
      b.Box({x0, y0, -0.45f}, {x0 + 1.0f / columns, y0 + 0.6f / rows, 0.45f});
    }
  return b.Finish();
}

// A gantry post: a column with a wider foot and cap and a light stripe up each face.
MeshData GantryPost() {
  MeshBuilder b;
  b.Box({-0.4f, -0.5f, -0.4f}, {0.4f, 0.5f, 0.4f});
  b.color = Shade(1.3f, 1.3f, 1.3f);
  b.Box({-0.5f, -0.5f, -0.5f}, {0.5f, -0.45f, 0.5f});
  b.Box({-0.45f, 0.47f, -0.45f}, {0.45f, 0.5f, 0.45f});
  b.color = Shade(2.2f, 2.2f, 2.2f);
  b.Box({-0.1f, -0.45f, -0.42f}, {0.1f, 0.47f, 0.42f});
  b.Box({-0.42f, -0.45f, -0.1f}, {0.42f, 0.47f, 0.1f});
  return b.Finish();
}

const std::map<std::string, MeshMaker, std::less<>>& Makers() {
  static const std::map<std::string, MeshMaker, std::less<>> makers = {
      {"cube",
       [] {
         MeshBuilder b;
         b.Box({-0.5f, -0.5f, -0.5f}, {0.5f, 0.5f, 0.5f});
         return b.Finish();
       }},
      {"plane",
       [] {
         MeshBuilder b;
         b.Plane({-0.5f, -0.5f}, {0.5f, 0.5f}, 0);
         return b.Finish();
       }},
      {"quad",
       [] {
         // Upright, facing -z (towards a camera that looks along +z).
         MeshBuilder b;
         MeshData& m = b.mesh;
         const Vector3 n{0, 0, -1};
         m.vertices = {{{-0.5f, -0.5f, 0}, n, {0, 0}, b.color},
                       {{0.5f, -0.5f, 0}, n, {1, 0}, b.color},
                       {{0.5f, 0.5f, 0}, n, {1, 1}, b.color},
                       {{-0.5f, 0.5f, 0}, n, {0, 1}, b.color}};
         m.indices = {0, 1, 2, 0, 2, 3};
         return b.Finish();
       }},
      {"sphere",
       [] {
         MeshBuilder b;
         b.Sphere({0, 0, 0}, {0.5f, 0.5f, 0.5f}, 10, 16);
         return b.Finish();
       }},
      {"cylinder",
       [] {
         MeshBuilder b;
         b.Cylinder({0, -0.5f, 0}, 1, 0.5f, 0.5f, 16);
         return b.Finish();
       }},
      {"wheel",
       [] {
         // A wheel on its axle along x.
         MeshBuilder b;
         b.Cylinder({0, -0.5f, 0}, 1, 0.5f, 0.5f, 20);
         MeshData m = b.Finish();
         for (MeshVertex& v : m.vertices) {
           v.position = {v.position.y * 0.4f, v.position.x, v.position.z};
           v.normal = {v.normal.y, v.normal.x, v.normal.z};
         }
         m.boundsMin = {-0.2f, -0.5f, -0.5f};
         m.boundsMax = {0.2f, 0.5f, 0.5f};
         return m;
       }},
      {"ground",
       [] {
         MeshBuilder b;
         b.Plane({-0.5f, -0.5f}, {0.5f, 0.5f}, 0);
         return b.Finish();
       }},
      {"water",
       [] {
         MeshBuilder b;
         b.Plane({-0.5f, -0.5f}, {0.5f, 0.5f}, 0);
         return b.Finish();
       }},
      {"shoulder",
       [] {
         MeshBuilder b;
         b.Plane({-0.5f, -0.5f}, {0.5f, 0.5f}, 0.01f);
         return b.Finish();
       }},
      {"roadTile", RoadTile},
      {"tree", [] { return Tree(false); }},
      {"dryTree", [] { return Tree(true); }},
      {"bush",
       [] {
         MeshBuilder b;
         b.Sphere({0, 0.35f, 0}, {0.5f, 0.45f, 0.5f}, 5, 9, false, 0.15f, 5);
         return b.Finish();
       }},
      {"dryBush",
       [] {
         MeshBuilder b;
         b.Sphere({0, 0.3f, 0}, {0.5f, 0.35f, 0.5f}, 4, 7, false, 0.35f, 9);
         return b.Finish();
       }},
      {"pine", Pine},
      {"cactus", [] { return Cactus(false); }},
      {"cactusTall", [] { return Cactus(true); }},
      {"house", House},
      {"hut", Hut},
      {"hill", [] { return Mound(0.05f, 21, false); }},
      {"dune", [] { return Mound(0.02f, 23, false); }},
      {"mesa", [] { return Mound(0, 0, true); }},
      {"mountain", [] { return Mountain(false); }},
      {"snowPeak", [] { return Mountain(true); }},
      {"rock", Rock},
      {"guardrail", [] { return Guardrail(false); }},
      {"guardrailFar", [] { return GuardrailFar(false); }},
      {"bridgeRail", [] { return Guardrail(true); }},
      {"bridgeRailFar", [] { return GuardrailFar(true); }},
      {"fence", Fence},
      {"wall",
       [] {
         MeshBuilder b;
         b.Box({-0.5f, 0, -0.5f}, {0.5f, 1, 0.5f});
         return b.Finish();
       }},
      {"soundWall", [] { return SoundWall(24); }},
      {"soundWallFar", [] { return SoundWall(6); }},
      {"rockWall",
       [] {
         MeshBuilder b;
         b.Sphere({0, 0, 0}, {0.5f, 1.0f, 0.5f}, 8, 12, false, 0.15f, 31);
         MeshData m = b.Finish();
         for (MeshVertex& v : m.vertices) v.position.y = std::max(v.position.y, 0.0f);
         m.boundsMin.y = 0;
         return m;
       }},
      {"embankment", Embankment},
      {"lampPost", LampPost},
      {"roadPost", RoadPost},
      {"roadPostFar", [] { return RoadPostFar(true); }},
      {"roadPostSpeck", [] { return RoadPostFar(false); }},
      {"pole",
       [] {
         MeshBuilder b;
         b.Cylinder({0, 0, 0}, 1, 0.5f, 0.5f, 8);
         return b.Finish();
       }},
      {"billboard", Billboard},
      {"tunnel", Tunnel},
      {"tunnelLamp",
       [] {
         MeshBuilder b;
         b.color = Shade(1.8f, 1.7f, 1.4f);
         b.Box({-0.5f, 0, -0.5f}, {0.5f, 0.4f, 0.5f});
         return b.Finish();
       }},
      // A lamp far along the vault: its underside, the face the rider sees.
      {"tunnelLampFar",
       [] {
         MeshBuilder b;
         b.color = Shade(1.8f, 1.7f, 1.4f);
         b.Triangle({-0.5f, 0, -0.5f}, {0.5f, 0, -0.5f}, {0.5f, 0, 0.5f});
         b.Triangle({-0.5f, 0, -0.5f}, {0.5f, 0, 0.5f}, {-0.5f, 0, 0.5f});
         return b.Finish();
       }},
      {"jetty",
       [] {
         MeshBuilder b;
         b.Box({-0.5f, 0.3f, -0.5f}, {0.5f, 0.45f, 0.5f});
         b.color = Shade(0.7f, 0.7f, 0.7f);
         for (float z : {-0.45f, 0.0f, 0.45f})
           for (float x : {-0.4f, 0.4f}) b.Cylinder({x, -0.5f, z}, 0.8f, 0.05f, 0.05f, 6);
         return b.Finish();
       }},
      {"bridgeDeck",
       [] {
         MeshBuilder b;
         b.Box({-0.5f, -1, -0.5f}, {0.5f, 0, 0.5f});
         return b.Finish();
       }},
      {"bridgePillar",
       [] {
         MeshBuilder b;
         b.Box({-0.5f, -1, -0.5f}, {0.5f, 0, 0.5f});
         b.Box({-0.4f, -6, -0.35f}, {-0.25f, -1, 0.35f});
         b.Box({0.25f, -6, -0.35f}, {0.4f, -1, 0.35f});
         return b.Finish();
       }},
      {"bridgeTower",
       [] {
         MeshBuilder b;
         b.Box({-0.5f, -0.3f, -0.5f}, {0.5f, 1, 0.5f});
         return b.Finish();
       }},
      {"bridgeCable", BridgeCable},
      {"skyDome",
       [] {
         constexpr int kRings = 12;
         MeshBuilder b;
         b.Sphere({0, 0, 0}, {1, 1, 1}, kRings, 24, true);
         // The dome is drawn round the eye, last, wherever nothing else was: more than one
         // ring under the horizon the road and the ground within a few eye heights always
         // are, so the rings down there would only be depth tested and thrown away, over a
         // third of the screen every frame. The ring just under the horizon stays, for what
         // shows past the end of the ground.
         MeshData dome = b.Finish();
         KeepAbove(dome, -std::sin(kPi / kRings) + 1e-4f);
         return dome;
       }},
      // Traffic: each car's lower body and glass house, fitted to its template's boxes.
      {"car_hatchback_body", [] { return Body(kHatchback, true); }},
      {"car_hatchback_bodyFar", [] { return Body(kHatchback, false); }},
      {"car_hatchback_cabin",
       [] {
         return Cabin({0, 5.19f, -1.248f}, {5.984f, 1.62f, 7.02f}, Hex(0xc8302c), 0.3f);
       }},
      {"car_sedan_body", [] { return Body(kSedan, true); }},
      {"car_sedan_bodyFar", [] { return Body(kSedan, false); }},
      {"car_sedan_cabin",
       [] {
         return Cabin({0, 5.017f, -1.504f}, {6.336f, 1.566f, 8.46f}, Hex(0x2f5fa8), 0.28f);
       }},
      {"car_sports_body", [] { return Body(kSports, true); }},
      {"car_sports_bodyFar", [] { return Body(kSports, false); }},
      {"car_sports_cabin",
       [] {
         return Cabin({0, 4.152f, -1.44f}, {6.688f, 1.296f, 8.1f}, Hex(0xf0c419), 0.4f);
       }},
      {"car_pickup_body", [] { return PickupBody(kPickup, kPickupCabRear, true); }},
      {"car_pickup_bodyFar", [] { return PickupBody(kPickup, kPickupCabRear, false); }},
      {"car_pickup_cabin",
       [] {
         return Cabin({0, 6.228f, 2.544f}, {6.688f, 1.944f, 6.36f}, Hex(0xe8e6e0), 0.2f);
       }},
      {"car_van_body", Van},
      {"car_bus_body", [] { return Bus(true); }},
      {"car_bus_bodyFar", [] { return Bus(false); }},
      {"car_lorry_body", LorryTrailer},
      {"car_lorry_cab", LorryCab},
      {"carWheels", CarWheels},
      {"carWheelsMid", [] { return CarWheelsMid(16, 12); }},
      {"carWheelsLow", [] { return CarWheelsMid(10, 6); }},
      {"carWheelsFar", CarWheelsFar},
      {"carWheelsSpeck", Speck("carWheelsFar", kTrim)},
      {"car_hatchback_bodySpeck", BodySpeck("car_hatchback_body", kHatchback)},
      {"car_sedan_bodySpeck", BodySpeck("car_sedan_body", kSedan)},
      {"car_sports_bodySpeck", BodySpeck("car_sports_body", kSports)},
      {"car_pickup_bodySpeck", BodySpeck("car_pickup_body", kPickup)},
      {"car_van_bodySpeck", Speck("car_van_body", kVanPaint, 0.1f)},
      {"car_bus_bodySpeck", Speck("car_bus_body", kBusPaint, 0.1f)},
      {"car_lorry_bodySpeck", Speck("car_lorry_body", Shade(1, 1, 1), 0.16f)},
      {"car_lorry_cabSpeck", Speck("car_lorry_cab", kLorryCabPaint, 0.1f)},
      {"car_hatchback_cabinSpeck", Speck("car_hatchback_cabin", kGlass)},
      {"car_sedan_cabinSpeck", Speck("car_sedan_cabin", kGlass)},
      {"car_sports_cabinSpeck", Speck("car_sports_cabin", kGlass)},
      {"car_pickup_cabinSpeck", Speck("car_pickup_cabin", kGlass)},
      {"carTailLights", TailLights},
      {"carSignal", SignalLamp},
      // Items, signs and the finish.
      {"coin", Coin},
      {"coinSymbol", CoinSymbol},
      {"clock", Clock},
      {"clockHand", ClockHand},
      {"crystal", Crystal},
      {"signPole", SignPole},
      {"signRim", SignRim},
      {"signFace", SignFace},
      {"finishLine", FinishLine},
      {"finishBanner", FinishBanner},
      {"gantryPost", GantryPost},
      // The debug model of each bike class; one shape serves them all for now.
      {"bike4Model", Bike},
      {"bike_scooter", Bike},
      {"bike_street", Bike},
      {"bike_trail", Bike},
      {"bike_naked", Bike},
      {"bike_sport", Bike},
      {"bike_supersport", Bike},
      {"bike_cruiser", Bike},
      {"bike_retro", Bike},
  };
  return makers;
}

}  // namespace

void RegisterMeshes() {
  for (const auto& [name, maker] : Makers()) RegisterMesh(name, maker);
  // Under 300 pixels across a wheel stands some 45 to 70 pixels high; under 120, some 18 to
  // 28; under 40, under 10.
  RegisterFarMesh("carWheels", {"carWheelsMid", 300});
  RegisterFarMesh("carWheelsMid", {"carWheelsLow", 120});
  RegisterFarMesh("carWheelsLow", {"carWheelsFar", 40});
  // Farther still, some 450 units off, a car is a painted box some eight pixels wide with
  // its glass house and its wheels as boxes too: each part steps down at about that
  // distance. Vans, buses and lorries show their rear windows from farther off.
  RegisterFarMesh("carWheelsFar", {"carWheelsSpeck", 16});
  for (const char* car : {"car_hatchback", "car_sedan", "car_sports", "car_pickup"}) {
    RegisterFarMesh(std::string(car) + "_bodyFar", {std::string(car) + "_bodySpeck", 40});
    RegisterFarMesh(std::string(car) + "_cabin", {std::string(car) + "_cabinSpeck", 22});
  }
  RegisterFarMesh("car_van_body", {"car_van_bodySpeck", 40});
  RegisterFarMesh("car_bus_bodyFar", {"car_bus_bodySpeck", 60});
  RegisterFarMesh("car_lorry_body", {"car_lorry_bodySpeck", 60});
  RegisterFarMesh("car_lorry_cab", {"car_lorry_cabSpeck", 30});
  // A car under 300 pixels across is some 60 units off or more, its door seams under a pixel.
  for (const char* body : {"car_hatchback_body", "car_sedan_body", "car_sports_body",
                           "car_pickup_body"})
    RegisterFarMesh(body, {std::string(body) + "Far", 300});
  // A 120-unit run of rail under some 150 pixels across is a thin line with a few posts;
  // a post under 10 pixels shows no reflector.
  RegisterFarMesh("guardrail", {"guardrailFar", 150});
  RegisterFarMesh("bridgeRail", {"bridgeRailFar", 150});
  RegisterFarMesh("roadPost", {"roadPostFar", 10});
  RegisterFarMesh("roadPostFar", {"roadPostSpeck", 4});
  // A bus under 200 pixels across is some 190 units off, its window pillars under a pixel.
  RegisterFarMesh("car_bus_body", {"car_bus_bodyFar", 200});
  // A noise barrier's run like a guardrail's; a tunnel lamp under 12 pixels across shows
  // only its underside.
  RegisterFarMesh("soundWall", {"soundWallFar", 150});
  RegisterFarMesh("tunnelLamp", {"tunnelLampFar", 12});
}

}  // namespace motovia
