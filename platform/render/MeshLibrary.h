// The meshes the renderer draws, kept by name. The engine holds no shapes of its own: the
// game's content registers a maker per name at start-up, and a mesh is made on first use.
// Pure data: the GL renderer uploads them, tests and tools read them without a GPU.
//
// Conventions: metres, y up, z forward. Things that stand on the ground (trees, houses,
// posts) have their base at y = 0 and a footprint of one unit centred on the origin, so a
// template's scale is their size; flat things (ground, water, shoulders) are one unit
// square at y = 0; the cube is one unit centred on the origin. The road tile is a whole
// tile, 56 m wide and 120 m long.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/Math.h"

namespace motovia {

struct MeshVertex {
  Vector3 position;
  Vector3 normal;
  Vector2 uv;
  // Multiplies the material's colour: how a one-material mesh gets a darker trunk or a
  // lit window.
  Color color;
};

struct MeshData {
  std::vector<MeshVertex> vertices;
  std::vector<uint32_t> indices;  // triangles
  Vector3 boundsMin{0, 0, 0};
  Vector3 boundsMax{0, 0, 0};
  // For copies of one part merged into one mesh (see MergeCopies): the bounding radius of
  // the largest copy, so stand-ins go by how large the nearest copy looks rather than the
  // whole row. 0 for a mesh of its own.
  float partRadius = 0;
  // A box wholly inside the mesh's solid, or none (its min above its max): whatever the eye
  // sees through it lies behind the solid's faces, so the renderer may leave it out.
  Vector3 occluderMin{1, 1, 1};
  Vector3 occluderMax{-1, -1, -1};
  bool HasOccluder() const {
    return occluderMin.x < occluderMax.x && occluderMin.y < occluderMax.y &&
           occluderMin.z < occluderMax.z;
  }
};

using MeshMaker = std::function<MeshData()>;

// Gives the library a maker for that name (replacing one registered before).
void RegisterMesh(std::string name, MeshMaker maker);

// The mesh of that name, made on first use and kept for the program's life. A name the
// library does not know gives the "cube" (a unit cube when none is registered), with one
// log line per name.
const MeshData& BuiltInMesh(std::string_view name);
bool IsBuiltInMeshName(std::string_view name);

// A plainer stand-in for a mesh, drawn instead of it where the object covers fewer than
// `pixels` pixels across the screen (its bounding sphere's width): far off, the wheels of
// a car need no hubs and sixteen sides.
struct FarMesh {
  std::string name;
  float pixels = 0;
};
void RegisterFarMesh(std::string name, FarMesh far);
// The stand-in registered for that name, or an empty name.
FarMesh FarMeshOf(std::string_view name);

// Flat surfaces that run for hundreds of metres take their texture in world units, so
// grass and sand keep their grain on any scale: the metres one repeat of the texture
// spans, or 0 for a mesh whose texture follows its own uv.
float WorldUvMetres(std::string_view mesh);

// The radius of a sphere round the mesh's box as that placement turns and scales it: the
// size the renderer culls by and chooses stand-ins by.
float BoundingRadius(const MeshData& mesh, const glm::mat4& placement);

// Copies of one part, each moved, turned and scaled by its placement, as one mesh: what a
// row of posts or lamps becomes to be drawn at once. A mirroring placement's faces are
// wound the other way round so they still face out.
MeshData MergeCopies(const MeshData& part, const std::vector<glm::mat4>& placements);

// Whether a mesh is a closed solid, every edge met once each way round by the triangles on
// its two sides, with every face wound the same way against the outward normal it carries:
// only then can its back faces be left out unseen; open shapes (a tunnel's arch, the
// ground, a car's open load bed) are seen from either side. 1 when the faces wind
// anticlockwise seen from outside, -1 clockwise, 0 when it is open or mixed. Vertices are
// matched by their exact positions, as the content's solids are built from faces of their
// own.
int SolidWinding(const MeshData& mesh);

// A solid's faces that lie across one axis and look the same way along it (the tops of its
// boxes, say), or the rest. From an eye on the far side of the nearest of them all of them
// face away, so none can be seen: a renderer may leave the whole set out where it would
// leave each of its faces out anyway.
struct FacingSet {
  int axis = -1;    // 0, 1 or 2; -1 for the rest
  float side = 0;   // +1 or -1: the way the faces look along the axis
  float plane = 0;  // the least side * coordinate of its faces: seen only from beyond it
  uint32_t first = 0, count = 0;  // its run of indices
};
// The sets that have faces, in a fixed order, and the mesh's triangles put in that order
// (each set's as they were). The order keeps together the sets an eye misses in most views
// of things ahead of it along +z: the undersides and the far sides first, then the sides
// looking left (-x), and those looking right last, so one run of indices draws the rest.
// The faces of a shape that is not a solid (winding 0) are all one set, the rest.
std::vector<FacingSet> SortByFacing(MeshData& mesh, int winding);

// --- the solids meshes are made from, appended to a mesh being built ---
struct MeshBuilder {
  MeshData mesh;
  Color color{1, 1, 1, 1};  // vertex colour of what is added next

  // An axis-aligned box between two corners; uv spans each face once.
  void Box(Vector3 min, Vector3 max);
  // A flat rectangle at height y, facing up; uv 0..uRepeat across x, 0..vRepeat along z.
  void Plane(Vector2 min, Vector2 max, float y, float uRepeat = 1, float vRepeat = 1);
  // A frustum of a cone along y (a cylinder when the radii match, a cone when top is 0).
  void Cylinder(Vector3 base, float height, float bottomRadius, float topRadius, int sides,
                bool caps = true);
  // A sphere of rings and segments; inward facing normals when inside is set.
  void Sphere(Vector3 centre, Vector3 radii, int rings, int segments, bool inside = false,
              float bumpiness = 0, uint32_t seed = 0);
  // A roof ridge along z: a triangular prism over the box min..max.
  void Prism(Vector3 min, Vector3 max);
  // A half tube along z (a tunnel's vault), normals facing in.
  void Vault(float radius, float zMin, float zMax, int sides);
  // One flat-shaded triangle, its face towards the side a, b, c turn anticlockwise on.
  void Triangle(Vector3 a, Vector3 b, Vector3 c);
  // A convex side outline (points (z, y) going round anticlockwise seen from +x) pushed
  // across x from x0 to x1, flat shaded: how car bodies are made. edgeColors, when given,
  // colours the face after each outline point (a windscreen, a grille).
  void Extrude(const std::vector<Vector2>& outline, float x0, float x1,
               const std::vector<Color>& edgeColors = {});
  // The finished mesh with its bounds.
  MeshData Finish();

 private:
  uint32_t Vertex(Vector3 p, Vector3 n, Vector2 uv);
  void Quad(Vector3 a, Vector3 b, Vector3 c, Vector3 d, Vector3 n, Vector2 uvMax = {1, 1});
};

}  // namespace motovia
