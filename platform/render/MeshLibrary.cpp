#include "platform/render/MeshLibrary.h"

#include <cmath>
#include <functional>
#include <map>
#include <mutex>
#include <numbers>
#include <set>

#include "platform/core/Engine.h"

namespace motovia {

namespace {

constexpr float kPi = std::numbers::pi_v<float>;

// A small deterministic hash, so bumpy rocks look the same on every run and machine.
float Hash01(uint32_t x) {
  x ^= x >> 16;
  x *= 0x7feb352dU;
  x ^= x >> 15;
  x *= 0x846ca68bU;
  x ^= x >> 16;
  return static_cast<float>(x & 0xffffff) / static_cast<float>(0xffffff);
}

Color Shade(float r, float g, float b) { return Color{r, g, b, 1}; }

// The road tile: one flat surface, the texture across its width once and along its
// length every 20 m, so lane dashes keep their length on any tile.
MeshData RoadTile() {
  MeshBuilder b;
  b.Plane({-28, -60}, {28, 60}, 0, 1, 6);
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

MeshData Fence() {
  MeshBuilder b;
  for (float y : {0.4f, 0.8f}) b.Box({-0.2f, y, -0.5f}, {0.2f, y + 0.08f, 0.5f});
  for (int i = 0; i <= 40; ++i) {
    const float z = -0.5f + i / 40.0f;
    b.Box({-0.4f, 0, z - 0.001f}, {0.4f, 1.0f, z + 0.001f});
  }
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
  MeshBuilder b;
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

using MeshMaker = std::function<MeshData()>;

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
      {"bridgeRail", [] { return Guardrail(true); }},
      {"fence", Fence},
      {"wall",
       [] {
         MeshBuilder b;
         b.Box({-0.5f, 0, -0.5f}, {0.5f, 1, 0.5f});
         return b.Finish();
       }},
      {"soundWall",
       [] {
         MeshBuilder b;
         b.Box({-0.15f, 0, -0.5f}, {0.15f, 1, 0.5f});
         b.color = Shade(0.6f, 0.6f, 0.62f);
         for (int i = 0; i <= 24; ++i) {
           const float z = -0.5f + i / 24.0f;
           b.Box({-0.25f, 0, z - 0.002f}, {0.25f, 1.02f, z + 0.002f});
         }
         return b.Finish();
       }},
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
         MeshBuilder b;
         b.Sphere({0, 0, 0}, {1, 1, 1}, 12, 24, true);
         return b.Finish();
       }},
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

// ---------------------------------------------------------------- the builder

uint32_t MeshBuilder::Vertex(Vector3 p, Vector3 n, Vector2 uv) {
  mesh.vertices.push_back({p, n, uv, color});
  return static_cast<uint32_t>(mesh.vertices.size() - 1);
}

void MeshBuilder::Quad(Vector3 a, Vector3 b, Vector3 c, Vector3 d, Vector3 n, Vector2 uvMax) {
  const uint32_t i0 = Vertex(a, n, {0, 0});
  const uint32_t i1 = Vertex(b, n, {uvMax.x, 0});
  const uint32_t i2 = Vertex(c, n, {uvMax.x, uvMax.y});
  const uint32_t i3 = Vertex(d, n, {0, uvMax.y});
  for (uint32_t i : {i0, i1, i2, i0, i2, i3}) mesh.indices.push_back(i);
}

void MeshBuilder::Box(Vector3 lo, Vector3 hi) {
  const Vector3 s = hi - lo;
  Quad({lo.x, lo.y, lo.z}, {hi.x, lo.y, lo.z}, {hi.x, hi.y, lo.z}, {lo.x, hi.y, lo.z}, {0, 0, -1},
       {s.x, s.y});
  Quad({hi.x, lo.y, hi.z}, {lo.x, lo.y, hi.z}, {lo.x, hi.y, hi.z}, {hi.x, hi.y, hi.z}, {0, 0, 1},
       {s.x, s.y});
  Quad({lo.x, lo.y, hi.z}, {lo.x, lo.y, lo.z}, {lo.x, hi.y, lo.z}, {lo.x, hi.y, hi.z}, {-1, 0, 0},
       {s.z, s.y});
  Quad({hi.x, lo.y, lo.z}, {hi.x, lo.y, hi.z}, {hi.x, hi.y, hi.z}, {hi.x, hi.y, lo.z}, {1, 0, 0},
       {s.z, s.y});
  Quad({lo.x, hi.y, lo.z}, {hi.x, hi.y, lo.z}, {hi.x, hi.y, hi.z}, {lo.x, hi.y, hi.z}, {0, 1, 0},
       {s.x, s.z});
  Quad({lo.x, lo.y, hi.z}, {hi.x, lo.y, hi.z}, {hi.x, lo.y, lo.z}, {lo.x, lo.y, lo.z}, {0, -1, 0},
       {s.x, s.z});
}

void MeshBuilder::Plane(Vector2 lo, Vector2 hi, float y, float uRepeat, float vRepeat) {
  Quad({lo.x, y, lo.y}, {hi.x, y, lo.y}, {hi.x, y, hi.y}, {lo.x, y, hi.y}, {0, 1, 0},
       {uRepeat, vRepeat});
}

void MeshBuilder::Cylinder(Vector3 base, float height, float r0, float r1, int sides, bool caps) {
  const float slope = (r0 - r1) / std::max(height, 1e-6f);
  for (int i = 0; i < sides; ++i) {
    const float a0 = 2 * kPi * i / sides, a1 = 2 * kPi * (i + 1) / sides;
    const Vector3 d0{std::cos(a0), 0, std::sin(a0)}, d1{std::cos(a1), 0, std::sin(a1)};
    const Vector3 n0 = glm::normalize(d0 + Vector3(0, slope, 0));
    const Vector3 n1 = glm::normalize(d1 + Vector3(0, slope, 0));
    const float u0 = static_cast<float>(i) / sides, u1 = static_cast<float>(i + 1) / sides;
    const uint32_t a = Vertex(base + d0 * r0, n0, {u0, 0});
    const uint32_t b = Vertex(base + d1 * r0, n1, {u1, 0});
    const uint32_t c = Vertex(base + d1 * r1 + Vector3(0, height, 0), n1, {u1, 1});
    const uint32_t d = Vertex(base + d0 * r1 + Vector3(0, height, 0), n0, {u0, 1});
    for (uint32_t k : {a, b, c, a, c, d}) mesh.indices.push_back(k);
    if (!caps) continue;
    if (r1 > 0) {
      const uint32_t t0 = Vertex(base + Vector3(0, height, 0), {0, 1, 0}, {0.5f, 0.5f});
      const uint32_t t1 = Vertex(base + d0 * r1 + Vector3(0, height, 0), {0, 1, 0}, {u0, 1});
      const uint32_t t2 = Vertex(base + d1 * r1 + Vector3(0, height, 0), {0, 1, 0}, {u1, 1});
      for (uint32_t k : {t0, t2, t1}) mesh.indices.push_back(k);
    }
    const uint32_t b0 = Vertex(base, {0, -1, 0}, {0.5f, 0.5f});
    const uint32_t b1 = Vertex(base + d0 * r0, {0, -1, 0}, {u0, 0});
    const uint32_t b2 = Vertex(base + d1 * r0, {0, -1, 0}, {u1, 0});
    for (uint32_t k : {b0, b1, b2}) mesh.indices.push_back(k);
  }
}

void MeshBuilder::Sphere(Vector3 centre, Vector3 radii, int rings, int segments, bool inside,
                         float bumpiness, uint32_t seed) {
  const uint32_t first = static_cast<uint32_t>(mesh.vertices.size());
  for (int r = 0; r <= rings; ++r) {
    const float v = static_cast<float>(r) / rings;
    const float phi = kPi * (v - 0.5f);  // -pi/2 at the bottom
    for (int s = 0; s <= segments; ++s) {
      const float u = static_cast<float>(s) / segments;
      const float theta = 2 * kPi * u;
      Vector3 d{std::cos(phi) * std::cos(theta), std::sin(phi), std::cos(phi) * std::sin(theta)};
      float bump = 1;
      // The seam and the poles share one bump so the surface stays closed.
      if (bumpiness > 0 && r > 0 && r < rings)
        bump += bumpiness *
                (Hash01(seed * 7919u + static_cast<uint32_t>(r * 131 + s % segments)) - 0.5f);
      const Vector3 p = centre + d * radii * bump;
      Vector3 n = glm::normalize(d / glm::max(radii, Vector3(1e-6f)));
      if (inside) n = -n;
      Vertex(p, n, {u, v});
    }
  }
  const uint32_t row = static_cast<uint32_t>(segments + 1);
  for (int r = 0; r < rings; ++r)
    for (int s = 0; s < segments; ++s) {
      const uint32_t a = first + static_cast<uint32_t>(r) * row + static_cast<uint32_t>(s);
      for (uint32_t k : {a, a + row, a + 1, a + 1, a + row, a + row + 1}) mesh.indices.push_back(k);
    }
}

void MeshBuilder::Prism(Vector3 lo, Vector3 hi) {
  const float mx = (lo.x + hi.x) / 2;
  const Vector3 nl = glm::normalize(Vector3(-(hi.y - lo.y), (mx - lo.x), 0));
  const Vector3 nr = glm::normalize(Vector3((hi.y - lo.y), (hi.x - mx), 0));
  Quad({lo.x, lo.y, lo.z}, {lo.x, lo.y, hi.z}, {mx, hi.y, hi.z}, {mx, hi.y, lo.z}, nl);
  Quad({hi.x, lo.y, hi.z}, {hi.x, lo.y, lo.z}, {mx, hi.y, lo.z}, {mx, hi.y, hi.z}, nr);
  for (float z : {lo.z, hi.z}) {
    const Vector3 n{0, 0, z == lo.z ? -1.0f : 1.0f};
    const uint32_t a = Vertex({lo.x, lo.y, z}, n, {0, 0});
    const uint32_t b = Vertex({hi.x, lo.y, z}, n, {1, 0});
    const uint32_t c = Vertex({mx, hi.y, z}, n, {0.5f, 1});
    for (uint32_t k : {a, b, c}) mesh.indices.push_back(k);
  }
}

void MeshBuilder::Vault(float radius, float zMin, float zMax, int sides) {
  // Width 2 * radius, height 1 at the crown: an ellipse scaled by the template.
  for (int i = 0; i < sides; ++i) {
    const float a0 = kPi * i / sides, a1 = kPi * (i + 1) / sides;
    const Vector3 p0{std::cos(a0) * radius, std::sin(a0), 0};
    const Vector3 p1{std::cos(a1) * radius, std::sin(a1), 0};
    const Vector3 n0 = -glm::normalize(Vector3(std::cos(a0), std::sin(a0) * radius, 0));
    const Vector3 n1 = -glm::normalize(Vector3(std::cos(a1), std::sin(a1) * radius, 0));
    const float len = zMax - zMin;
    const uint32_t a = Vertex({p0.x, p0.y, zMin}, n0, {static_cast<float>(i) / sides * 4, 0});
    const uint32_t b = Vertex({p1.x, p1.y, zMin}, n1, {static_cast<float>(i + 1) / sides * 4, 0});
    const uint32_t c =
        Vertex({p1.x, p1.y, zMax}, n1, {static_cast<float>(i + 1) / sides * 4, len * 8});
    const uint32_t d = Vertex({p0.x, p0.y, zMax}, n0, {static_cast<float>(i) / sides * 4, len * 8});
    for (uint32_t k : {a, b, c, a, c, d}) mesh.indices.push_back(k);
  }
}

MeshData MeshBuilder::Finish() {
  MeshData out = std::move(mesh);
  mesh = {};
  if (out.vertices.empty()) return out;
  out.boundsMin = out.boundsMax = out.vertices.front().position;
  for (const MeshVertex& v : out.vertices) {
    out.boundsMin = glm::min(out.boundsMin, v.position);
    out.boundsMax = glm::max(out.boundsMax, v.position);
  }
  return out;
}

// ---------------------------------------------------------------- the library

bool IsBuiltInMeshName(std::string_view name) { return Makers().contains(name); }

const MeshData& BuiltInMesh(std::string_view name) {
  static std::mutex mutex;
  static std::map<std::string, MeshData, std::less<>> made;
  static std::set<std::string, std::less<>> unknown;
  auto maker = Makers().find(name);
  if (maker == Makers().end()) {
    {
      std::lock_guard lock(mutex);
      if (unknown.emplace(name).second && Engine::HasCurrent())
        Engine::Current().Log("No mesh called \"" + std::string(name) + "\"; drawing a cube");
    }
    return BuiltInMesh("cube");
  }
  std::lock_guard lock(mutex);
  if (auto it = made.find(name); it != made.end()) return it->second;
  return made.emplace(std::string(name), maker->second()).first->second;
}

}  // namespace motovia
