/*
 * Builds meshes in code and keeps them by name. Makers are registered first; BuiltInMesh runs one
 * when its mesh is not yet made and hands out the kept result after that. The shape calls append
 * vertices and indices to one builder until Finish merges equal vertices, measures the bounds and
 * empties it. MergeCopies bakes many placements of one part into a single mesh. SolidWinding tells
 * whether a mesh is a closed solid and which way its triangles run, and SortByFacing needs that
 * answer to group them by the way they face.
 */
#include "platform/render/MeshLibrary.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <map>
#include <mutex>
#include <numbers>
#include <set>
#include <utility>

#include "platform/core/Engine.h"
#include "platform/core/Math.h"

namespace motovia {

namespace {

constexpr float kPi = std::numbers::pi_v<float>;


// The registry behind the free functions, used under its mutex. Map nodes do not move, so a
// reference from BuiltInMesh stays valid while other names are added.
struct MeshShelf {
  std::mutex mutex;
  std::map<std::string, MeshMaker, std::less<>> makers;
  std::map<std::string, MeshData, std::less<>> made;
  // Names already reported as missing, so that a mesh asked for again and again is logged once.
  std::set<std::string, std::less<>> unknown;
  std::map<std::string, FarMesh, std::less<>> far;
};

MeshShelf& Shelf() {
  static MeshShelf shelf;
  return shelf;
}

// What an unknown name draws: a unit cube, so a missing mesh shows where it should be.
const MeshData& Fallback() {
  static const MeshData cube = [] {
    MeshBuilder b;
    b.Box({-0.5f, -0.5f, -0.5f}, {0.5f, 0.5f, 0.5f});
    return b.Finish();
  }();
  return cube;
}

}  // namespace

void RegisterMesh(std::string name, MeshMaker maker) {
  MeshShelf& shelf = Shelf();
  std::lock_guard lock(shelf.mutex);
  // Drops the mesh the old maker made, so the next request runs the new one. This ends the life of
  // that mesh: a reference to it must not be kept across the call.
  shelf.made.erase(name);
  shelf.makers.insert_or_assign(std::move(name), std::move(maker));
}

void RegisterFarMesh(std::string name, FarMesh far) {
  MeshShelf& shelf = Shelf();
  std::lock_guard lock(shelf.mutex);
  shelf.far.insert_or_assign(std::move(name), std::move(far));
}

FarMesh FarMeshOf(std::string_view name) {
  MeshShelf& shelf = Shelf();
  std::lock_guard lock(shelf.mutex);
  auto it = shelf.far.find(name);
  return it == shelf.far.end() ? FarMesh{} : it->second;
}

bool IsBuiltInMeshName(std::string_view name) {
  MeshShelf& shelf = Shelf();
  std::lock_guard lock(shelf.mutex);
  return shelf.makers.contains(name);
}

// Looks for a finished mesh, then for a maker. A name with neither draws the registered "cube",
// made here if need be, or the built-in cube when no "cube" is registered.
const MeshData& BuiltInMesh(std::string_view name) {
  MeshShelf& shelf = Shelf();
  std::unique_lock lock(shelf.mutex);
  if (auto it = shelf.made.find(name); it != shelf.made.end()) return it->second;
  auto maker = shelf.makers.find(name);
  if (maker == shelf.makers.end()) {
    if (shelf.unknown.emplace(name).second && Engine::HasCurrent())
      Engine::Current().Log("No mesh called \"" + std::string(name) + "\"; drawing a cube");
    if (auto cube = shelf.made.find("cube"); cube != shelf.made.end()) return cube->second;
    if (auto cube = shelf.makers.find("cube"); cube != shelf.makers.end())
      return shelf.made.emplace("cube", cube->second()).first->second;
    return Fallback();
  }
  // Made without the lock held: a maker may build on other meshes (a merged row of posts
  // on the post).
  const MeshMaker make = maker->second;
  // make is a copy, so another thread may replace the registered maker during the call without
  // disturbing it.
  lock.unlock();
  MeshData data = make();
  lock.lock();
  // Two threads can make the same mesh at once while the lock is off. try_emplace keeps the first
  // to arrive and drops the other, so both callers get the same object.
  return shelf.made.try_emplace(std::string(name), std::move(data)).first->second;
}

// Matches the whole name; 0 means the mesh is not in the table.
float WorldUvMetres(std::string_view mesh) {
  static const std::map<std::string, float, std::less<>> metres = {
      {"ground", 8}, {"water", 12},    {"shoulder", 4},  {"hill", 16},     {"dune", 16},
      {"mesa", 16},  {"mountain", 24}, {"snowPeak", 24}, {"rockWall", 10}, {"embankment", 8}};
  auto it = metres.find(mesh);
  return it == metres.end() ? 0.0f : it->second;
}

// An upper bound, not the exact radius: it adds the lengths of the three placed half axes, and no
// corner can lie further from the centre than that sum. An unturned unit cube gives 0.5 + 0.5 +
// 0.5 = 1.5, though its corners are about 0.87 away. The placement's translation plays no part.
float BoundingRadius(const MeshData& mesh, const glm::mat4& placement) {
  const Vector3 half = (mesh.boundsMax - mesh.boundsMin) * 0.5f;
  return glm::length(Vector3(placement[0]) * half.x) + glm::length(Vector3(placement[1]) * half.y) +
         glm::length(Vector3(placement[2]) * half.z);
}

MeshData MergeCopies(const MeshData& part, const std::vector<glm::mat4>& placements) {
  MeshData out;
  out.vertices.reserve(part.vertices.size() * placements.size());
  out.indices.reserve(part.indices.size() * placements.size());
  for (const glm::mat4& m : placements) {
    // The inverse transpose keeps normals square to their faces under uneven scaling, where the
    // plain matrix would tilt them.
    const glm::mat3 turn = glm::transpose(glm::inverse(glm::mat3(m)));
    // Indices of the part count from 0, so each copy shifts its own by the vertices already there:
    // with a 24-vertex part the second copy starts at 24.
    const auto base = static_cast<uint32_t>(out.vertices.size());
    for (MeshVertex v : part.vertices) {
      v.position = Vector3(m * glm::vec4(v.position, 1));
      const Vector3 n = turn * v.normal;
      // A zero normal is left as it is, since normalizing it would divide by zero.
      v.normal = glm::length(n) > 0 ? glm::normalize(n) : n;
      out.vertices.push_back(v);
    }
    // A mirrored copy would turn its faces inside out; wound the other way round they
    // face out again.
    const bool mirrored = glm::determinant(glm::mat3(m)) < 0;
    for (size_t i = 0; i + 2 < part.indices.size(); i += 3) {
      out.indices.push_back(base + part.indices[i]);
      out.indices.push_back(base + part.indices[mirrored ? i + 2 : i + 1]);
      out.indices.push_back(base + part.indices[mirrored ? i + 1 : i + 2]);
    }
    // The radius of the largest single copy, not of the whole merged mesh.
    out.partRadius = std::max(out.partRadius, BoundingRadius(part, m));
  }
  if (out.vertices.empty()) return out;
  out.boundsMin = out.boundsMax = out.vertices.front().position;
  for (const MeshVertex& v : out.vertices) {
    out.boundsMin = glm::min(out.boundsMin, v.position);
    out.boundsMax = glm::max(out.boundsMax, v.position);
  }
  return out;
}

// ---------------------------------------------------------------- the builder

uint32_t MeshBuilder::Vertex(Vector3 p, Vector3 n, Vector2 uv) {
  // Stamps the builder's current colour on the vertex, so color has to be set before a shape is
  // added.
  mesh.vertices.push_back({p, n, uv, color});
  return static_cast<uint32_t>(mesh.vertices.size() - 1);
}

// The corners go round the face in order, split along the diagonal from a to c. The normal is
// taken as given, so the caller must keep it in step with the corner order; Box lists its corners
// clockwise as seen from outside.
void MeshBuilder::Quad(Vector3 a, Vector3 b, Vector3 c, Vector3 d, Vector3 n, Vector2 uvMax) {
  const uint32_t i0 = Vertex(a, n, {0, 0});
  const uint32_t i1 = Vertex(b, n, {uvMax.x, 0});
  const uint32_t i2 = Vertex(c, n, {uvMax.x, uvMax.y});
  const uint32_t i3 = Vertex(d, n, {0, uvMax.y});
  for (uint32_t i : {i0, i1, i2, i0, i2, i3}) mesh.indices.push_back(i);
}

// Texture coordinates run to each face's own size, so a picture keeps one scale on all sides: a
// box 2 wide, 3 high and 1 deep spans 2 by 3 at the front and 1 by 3 at the side.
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

// The second component of lo and hi is z, not height.
void MeshBuilder::Plane(Vector2 lo, Vector2 hi, float y, float uRepeat, float vRepeat) {
  Quad({lo.x, y, lo.y}, {hi.x, y, lo.y}, {hi.x, y, hi.y}, {lo.x, y, hi.y}, {0, 1, 0},
       {uRepeat, vRepeat});
}

void MeshBuilder::Cylinder(Vector3 base, float height, float r0, float r1, int sides, bool caps) {
  // How far the side normals lean up as the shape narrows. With r0 = 1, r1 = 0 and height 1 the
  // slope is 1, and the normals tilt up by 45 degrees. The lower limit on height avoids dividing
  // by zero.
  const float slope = (r0 - r1) / std::max(height, 1e-6f);
  for (int i = 0; i < sides; ++i) {
    // The last side ends exactly where the first begins, so the surface is closed.
    const float a0 = 2 * kPi * i / sides, a1 = 2 * kPi * ((i + 1) % sides) / sides;
    const Vector3 d0{std::cos(a0), 0, std::sin(a0)}, d1{std::cos(a1), 0, std::sin(a1)};
    const Vector3 n0 = glm::normalize(d0 + Vector3(0, slope, 0));
    const Vector3 n1 = glm::normalize(d1 + Vector3(0, slope, 0));
    // Unlike the angle, u does not wrap: the last side ends at 1, not 0, or the whole picture
    // would be squeezed backwards into it.
    const float u0 = static_cast<float>(i) / sides, u1 = static_cast<float>(i + 1) / sides;
    const uint32_t a = Vertex(base + d0 * r0, n0, {u0, 0});
    const uint32_t b = Vertex(base + d1 * r0, n1, {u1, 0});
    const uint32_t c = Vertex(base + d1 * r1 + Vector3(0, height, 0), n1, {u1, 1});
    const uint32_t d = Vertex(base + d0 * r1 + Vector3(0, height, 0), n0, {u0, 1});
    for (uint32_t k : {a, b, c, a, c, d}) mesh.indices.push_back(k);
    if (!caps) continue;
    // A cone's tip has no top to cap.
    if (r1 > 0) {
      const uint32_t t0 = Vertex(base + Vector3(0, height, 0), {0, 1, 0}, {0.5f, 0.5f});
      const uint32_t t1 = Vertex(base + d0 * r1 + Vector3(0, height, 0), {0, 1, 0}, {u0, 1});
      const uint32_t t2 = Vertex(base + d1 * r1 + Vector3(0, height, 0), {0, 1, 0}, {u1, 1});
      for (uint32_t k : {t0, t1, t2}) mesh.indices.push_back(k);
    }
    const uint32_t b0 = Vertex(base, {0, -1, 0}, {0.5f, 0.5f});
    const uint32_t b1 = Vertex(base + d0 * r0, {0, -1, 0}, {u0, 0});
    const uint32_t b2 = Vertex(base + d1 * r0, {0, -1, 0}, {u1, 0});
    // The last two corners are swapped against the top cap, so that this one faces down.
    for (uint32_t k : {b0, b2, b1}) mesh.indices.push_back(k);
  }
}

// Lays out rings + 1 rows from the bottom pole to the top, each with segments + 1 vertices: the
// first and last share a place but need u = 0 and u = 1. inside turns only the normals; the
// triangles are wound the same either way.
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
      // The bump moves a point along its line from the centre. The normal below is that of the
      // smooth ellipsoid and does not follow the bumps.
      const Vector3 p = centre + d * radii * bump;
      // Dividing by the radii gives the true ellipsoid normal: with radii (2, 1, 1) it leans away
      // from the long x axis. The lower limit covers a radius of zero.
      Vector3 n = glm::normalize(d / glm::max(radii, Vector3(1e-6f)));
      if (inside) n = -n;
      Vertex(p, n, {u, v});
    }
  }
  const uint32_t row = static_cast<uint32_t>(segments + 1);
  for (int r = 0; r < rings; ++r)
    for (int s = 0; s < segments; ++s) {
      // a + 1 is the next vertex on the same ring and a + row the one above it. first lets the
      // sphere join a mesh that already has vertices.
      const uint32_t a = first + static_cast<uint32_t>(r) * row + static_cast<uint32_t>(s);
      for (uint32_t k : {a, a + row, a + 1, a + 1, a + row, a + row + 1}) mesh.indices.push_back(k);
    }
}

// Two slopes meeting in a ridge along z, halfway across x, with a triangle at each end. There is
// no underside, so SolidWinding gives 0 for it.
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
    // The normal of an ellipse with half axes radius and 1, negated to point into the vault, which
    // is meant to be seen from within.
    const Vector3 n0 = -glm::normalize(Vector3(std::cos(a0), std::sin(a0) * radius, 0));
    const Vector3 n1 = -glm::normalize(Vector3(std::cos(a1), std::sin(a1) * radius, 0));
    const float len = zMax - zMin;
    // u runs from 0 to 4 over the whole arch and v grows by 8 per unit of length, before any
    // scaling by a placement.
    const uint32_t a = Vertex({p0.x, p0.y, zMin}, n0, {static_cast<float>(i) / sides * 4, 0});
    const uint32_t b = Vertex({p1.x, p1.y, zMin}, n1, {static_cast<float>(i + 1) / sides * 4, 0});
    const uint32_t c =
        Vertex({p1.x, p1.y, zMax}, n1, {static_cast<float>(i + 1) / sides * 4, len * 8});
    const uint32_t d = Vertex({p0.x, p0.y, zMax}, n0, {static_cast<float>(i) / sides * 4, len * 8});
    for (uint32_t k : {a, b, c, a, c, d}) mesh.indices.push_back(k);
  }
}

void MeshBuilder::Triangle(Vector3 a, Vector3 b, Vector3 c) {
  // The corner order decides the facing by the right-hand rule: (0,0,0), (1,0,0), (0,1,0) faces
  // +z. A triangle with next to no area gets an upward normal in place of a division by zero.
  Vector3 n = glm::cross(b - a, c - a);
  const float length = glm::length(n);
  n = length > 1e-12f ? n / length : Vector3(0, 1, 0);
  const uint32_t i0 = Vertex(a, n, {0, 0});
  const uint32_t i1 = Vertex(b, n, {1, 0});
  const uint32_t i2 = Vertex(c, n, {0.5f, 1});
  for (uint32_t i : {i0, i1, i2}) mesh.indices.push_back(i);
}

// Sweeps an outline along x from x0 to x1, which must be the larger. Outline points are (z, y) and
// must run counterclockwise with z to the right and y up; then an edge from (0,0) to (1,0) gets a
// normal pointing down, out of the solid. The caps are fans from the first point, so it must see
// the whole outline, as in any convex one.
void MeshBuilder::Extrude(const std::vector<Vector2>& outline, float x0, float x1,
                          const std::vector<Color>& edgeColors) {
  const size_t count = outline.size();
  if (count < 3) return;
  const Color capColor = color;
  // The two side caps, fanned from the first point. Every face winds the way a box's do
  // (clockwise seen from outside), so the whole is a closed solid whose back faces need
  // no drawing.
  for (size_t i = 1; i + 1 < count; ++i) {
    for (float x : {x0, x1}) {
      const Vector3 n{x == x0 ? -1.0f : 1.0f, 0, 0};
      const uint32_t a = Vertex({x, outline[0].y, outline[0].x}, n, {0, 0});
      const uint32_t b = Vertex({x, outline[i].y, outline[i].x}, n, {1, 0});
      const uint32_t c = Vertex({x, outline[i + 1].y, outline[i + 1].x}, n, {1, 1});
      const uint32_t second = x == x0 ? c : b, third = x == x0 ? b : c;
      for (uint32_t k : {a, second, third}) mesh.indices.push_back(k);
    }
  }
  // The faces round the outline, each facing out of it.
  for (size_t i = 0; i < count; ++i) {
    const Vector2 p = outline[i], q = outline[(i + 1) % count];
    const Vector2 d = q - p;
    const float length = glm::length(d);
    // A repeated point, such as a closing copy of the first, has no direction and gets no face.
    // Colours go by edge number, so the later ones stay in step.
    if (length < 1e-6f) continue;
    const Vector3 n{0, -d.x / length, d.y / length};
    color = i < edgeColors.size() ? edgeColors[i] : capColor;
    Quad({x0, p.y, p.x}, {x0, q.y, q.x}, {x1, q.y, q.x}, {x1, p.y, p.x}, n);
  }
  // Quad paints with the current colour, which the loop has changed; putting it back keeps later
  // shapes in the caller's colour.
  color = capColor;
}

// Gives 1 when the triangles' cross products agree with their normals, -1 when they oppose them
// (as in Box), and 0 when the mesh is not closed, is wound inconsistently or has a bad index.
int SolidWinding(const MeshData& m) {
  if (m.indices.empty() || m.indices.size() % 3 != 0) return 0;
  using Point = std::array<float, 3>;
  // Edges are keyed by position, not index, because faces that meet at a sharp edge have separate
  // vertices there. Positions must match exactly to count as one.
  std::map<std::pair<Point, Point>, int> edges;
  auto point = [&](uint32_t i) {
    const Vector3 p = m.vertices[i].position;
    return Point{p.x, p.y, p.z};
  };
  int winding = 0;
  for (size_t t = 0; t + 2 < m.indices.size(); t += 3) {
    const uint32_t i[3] = {m.indices[t], m.indices[t + 1], m.indices[t + 2]};
    if (i[0] >= m.vertices.size() || i[1] >= m.vertices.size() || i[2] >= m.vertices.size())
      return 0;
    const glm::dvec3 a(m.vertices[i[0]].position), b(m.vertices[i[1]].position),
        c(m.vertices[i[2]].position);
    const glm::dvec3 normal = glm::dvec3(m.vertices[i[0]].normal) +
                              glm::dvec3(m.vertices[i[1]].normal) +
                              glm::dvec3(m.vertices[i[2]].normal);
    const double agreement = glm::dot(glm::cross(b - a, c - a), normal);
    // A triangle without area has no say in the winding, but its edges still count below.
    if (agreement != 0) {
      const int sign = agreement > 0 ? 1 : -1;
      if (winding != 0 && sign != winding) return 0;
      winding = sign;
    }
    for (int k = 0; k < 3; ++k) {
      const Point from = point(i[k]), to = point(i[(k + 1) % 3]);
      if (from == to) continue;
      // Each edge is stored under its smaller end, adding 1 one way and taking 1 off the other.
      // Neighbours in a consistently wound closed surface walk their shared edge in opposite
      // directions, so the sum comes to 0; an open rim leaves 1 or -1.
      if (from < to)
        ++edges[{from, to}];
      else
        --edges[{to, from}];
    }
  }
  for (const auto& [edge, count] : edges)
    if (count != 0) return 0;
  return winding;
}

// Reorders the mesh's indices into runs of triangles facing the same way and returns where each
// run lies. winding should come from SolidWinding; with 0 every whole triangle lands in the rest.
// A plain box yields six sets of 6 indices, starting at 0, 6, 12, 18, 24 and 30, and no set for
// the rest.
std::vector<FacingSet> SortByFacing(MeshData& m, int winding) {
  // Undersides, far sides, those looking left, tops, the rest, near sides, those looking right.
  struct Way {
    int axis;
    float side;
  };
  constexpr Way kOrder[] = {{1, -1}, {2, 1}, {0, -1}, {1, 1}, {-1, 0}, {2, -1}, {0, 1}};
  constexpr size_t kWays = std::size(kOrder);
  const size_t triangles = m.indices.size() / 3;
  std::vector<size_t> wayOf(triangles, 4);  // the rest
  if (winding != 0 && m.indices.size() % 3 == 0) {
    for (size_t t = 0; t < triangles; ++t) {
      const uint32_t* i = &m.indices[t * 3];
      if (i[0] >= m.vertices.size() || i[1] >= m.vertices.size() || i[2] >= m.vertices.size())
        continue;
      const Vector3 a = m.vertices[i[0]].position, b = m.vertices[i[1]].position,
                    c = m.vertices[i[2]].position;
      // A face across an axis has its three corners at exactly the same place along it.
      for (int axis = 0; axis < 3; ++axis) {
        if (a[axis] != b[axis] || a[axis] != c[axis]) continue;
        // Multiplying by the winding makes the sign point outward for either winding: a box's top
        // has a cross product towards -y, and times -1 that gives +y.
        const float out = glm::cross(b - a, c - a)[axis] * static_cast<float>(winding);
        if (out == 0) break;  // no area
        const float side = out > 0 ? 1.0f : -1.0f;
        for (size_t w = 0; w < kWays; ++w)
          if (kOrder[w].axis == axis && kOrder[w].side == side) wayOf[t] = w;
        break;
      }
    }
  }
  std::vector<FacingSet> sets;
  std::vector<uint32_t> sorted;
  sorted.reserve(m.indices.size());
  for (size_t w = 0; w < kWays; ++w) {
    FacingSet set{kOrder[w].axis, kOrder[w].side, 1e30f, static_cast<uint32_t>(sorted.size()), 0};
    for (size_t t = 0; t < triangles; ++t) {
      if (wayOf[t] != w) continue;
      for (int k = 0; k < 3; ++k) sorted.push_back(m.indices[t * 3 + k]);
      // The lowest side * position in the set. An eye whose own side * position is no greater sees
      // none of its fronts: for tops at heights 2 and 5 the plane is 2, and from height 1.5 both
      // are seen from behind. The rest keeps 1e30, having no axis.
      if (set.axis >= 0)
        set.plane = std::min(set.plane, set.side * m.vertices[m.indices[t * 3]].position[set.axis]);
    }
    set.count = static_cast<uint32_t>(sorted.size()) - set.first;
    if (set.count > 0) sets.push_back(set);
  }
  // Indices past the last whole triangle stay at the end, in no set.
  sorted.insert(sorted.end(), m.indices.begin() + static_cast<std::ptrdiff_t>(triangles * 3),
                m.indices.end());
  m.indices = std::move(sorted);
  return sets;
}

MeshData MeshBuilder::Finish() {
  MeshData out = std::move(mesh);
  // A moved-from mesh has no promised contents; the reset lets the builder start another. Its
  // colour stays.
  mesh = {};
  if (out.vertices.empty()) return out;
  // Faces built one at a time repeat the vertices they share (round a cylinder, across a
  // fan); one copy of each lets the renderer shade it once.
  {
    using Key = std::array<float, 12>;
    // All twelve numbers must match, so corners with different normals or colours stay apart and a
    // box keeps its 24 vertices. A cylinder of 8 sides without caps goes from 32 to 18: nine
    // columns of two, the seam being double because its u differs.
    auto key = [](const MeshVertex& v) {
      return Key{v.position.x, v.position.y, v.position.z, v.normal.x, v.normal.y, v.normal.z,
                 v.uv.x,       v.uv.y,       v.color.r,    v.color.g,  v.color.b,  v.color.a};
    };
    std::map<Key, uint32_t> seen;
    std::vector<MeshVertex> kept;
    std::vector<uint32_t> to(out.vertices.size());
    for (size_t i = 0; i < out.vertices.size(); ++i) {
      auto [it, isNew] = seen.try_emplace(key(out.vertices[i]), static_cast<uint32_t>(kept.size()));
      if (isNew) kept.push_back(out.vertices[i]);
      to[i] = it->second;
    }
    // An index past the end is left alone, as the table has no entry for it.
    for (uint32_t& index : out.indices)
      if (index < to.size()) index = to[index];
    out.vertices = std::move(kept);
  }
  out.boundsMin = out.boundsMax = out.vertices.front().position;
  for (const MeshVertex& v : out.vertices) {
    out.boundsMin = glm::min(out.boundsMin, v.position);
    out.boundsMax = glm::max(out.boundsMax, v.position);
  }
  return out;
}

}  // namespace motovia
