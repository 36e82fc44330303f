/*
 * Collects screen-space quads from boxes inside solids and tests whether other boxes fall wholly
 * behind one of them. For each view the order is Begin, Add for every solid, Ready, then Hide as
 * often as needed; Hide relies on the sorting that Ready does. Add and Hide project through the
 * same matrix and half view size, so their pixels and w values can be compared directly. Doubtful
 * cases lean towards drawing: a face is dropped or a box reported as not hidden.
 */
#include "platform/render/Occlusion.h"

#include <algorithm>
#include <cmath>

namespace motovia {

// The clamp only keeps the division finite; the unclamped w is returned so callers can reject
// points at or behind the eye. In an 800 by 600 view, x halfway to the right edge comes out as
// 200.
ScreenPoint ToScreen(const glm::mat4& toClip, glm::vec3 p, glm::vec2 halfView) {
  const glm::vec4 c = toClip * glm::vec4(p, 1);
  return {glm::vec2(c.x, c.y) / std::max(c.w, 1e-6f) * halfView, c.w};
}

Occluders::Occluders(const glm::mat4& viewProjection, glm::vec3 eye, glm::vec2 viewPixels)
    : viewProjection_(viewProjection), eye_(eye), halfView_(viewPixels * 0.5f) {}

void Occluders::Begin(const glm::mat4& viewProjection, glm::vec3 eye, glm::vec2 viewPixels) {
  viewProjection_ = viewProjection;
  eye_ = eye;
  halfView_ = viewPixels * 0.5f;
  faces_.clear();
}

void Occluders::Add(const void* owner, const glm::mat4& model, MeshBox bounds, MeshBox inside) {
  constexpr float kEdgeMargin = 1.5f;  // pixels: rasterised edges may differ by one
  constexpr float kSmallest = 12;      // pixels across: smaller faces hide next to nothing
  const Vector3 lo = inside.min, hi = inside.max;
  // The default occluder box of MeshData has its min above its max and ends here.
  if (!(lo.x < hi.x && lo.y < hi.y && lo.z < hi.z)) return;
  // The eye is taken into the mesh's own units, where the box is axis-aligned and plain
  // comparisons will do; the model matrix must be invertible.
  const glm::vec3 local = glm::vec3(glm::inverse(model) * glm::vec4(eye_, 1));
  if (glm::all(glm::greaterThan(local, bounds.min - 1e-3f)) &&
      glm::all(glm::lessThan(local, bounds.max + 1e-3f)))
    return;
  const glm::mat4 toClip = viewProjection_ * model;
  for (int axis = 0; axis < 3; ++axis) {
    // The face on the eye's side of the box along this axis, if the eye is off that side.
    float at;
    if (local[axis] < lo[axis])
      at = lo[axis];
    else if (local[axis] > hi[axis])
      at = hi[axis];
    else
      continue;
    // The other two axes span the face, and the four pairs below walk round its rim, so neighbours
    // in q share an edge.
    const int u = (axis + 1) % 3, v = (axis + 2) % 3;
    ScreenPoint q[4];
    const float us[4] = {lo[u], hi[u], hi[u], lo[u]}, vs[4] = {lo[v], lo[v], hi[v], hi[v]};
    Face face{owner, {}, 0, 0};
    bool ahead = true;
    glm::vec2 least{1e30f}, most{-1e30f};
    for (int i = 0; i < 4; ++i) {
      glm::vec3 p;
      p[axis] = at;
      p[u] = us[i];
      p[v] = vs[i];
      q[i] = ToScreen(toClip, p, halfView_);
      ahead = ahead && q[i].w > 1e-3f;
      face.farthest = std::max(face.farthest, q[i].w);
      least = glm::min(least, q[i].pixels);
      most = glm::max(most, q[i].pixels);
    }
    // The size must hold in both directions: a face 200 pixels wide and 8 high is dropped.
    if (!ahead || glm::any(glm::lessThan(most - least, glm::vec2(kSmallest)))) continue;
    // Turning the same way round the quad, the inside is on the left or on the right.
    float area = 0;
    for (int i = 0; i < 4; ++i) {
      const glm::vec2 a = q[i].pixels, b = q[(i + 1) % 4].pixels;
      // The shoelace sum gives twice the signed area, its sign telling which way the corners turn.
      area += a.x * b.y - b.x * a.y;
    }
    if (std::abs(area) < 1) continue;
    face.pixels = std::abs(area) * 0.5f;
    const float turn = area > 0 ? 1.0f : -1.0f;
    for (int i = 0; i < 4; ++i) {
      const glm::vec2 a = q[i].pixels, b = q[(i + 1) % 4].pixels;
      glm::vec2 n = glm::vec2(a.y - b.y, b.x - a.x) * turn;  // to the inside
      const float length = glm::length(n);
      if (length <= 0) {
        face.edges[i] = {0, 0, 1};  // two corners in one place: the other edges bound it
        continue;
      }
      n /= length;
      // The margin moves the line inwards. For a square from (0, 0) to (20, 20), the bottom edge
      // becomes (0, 1, -1.5): a point at y = 1 gives -0.5 and is out, one at y = 2 gives 0.5 and
      // is in.
      face.edges[i] = {n.x, n.y, -glm::dot(n, a) - kEdgeMargin};
    }
    faces_.push_back(face);
  }
}

void Occluders::Ready() {
  if (faces_.size() > kMostFaces) {
    // This only gathers the largest faces at the front, in no order; the sort below then orders
    // them by distance.
    std::nth_element(faces_.begin(), faces_.begin() + kMostFaces, faces_.end(),
                     [](const Face& a, const Face& b) { return a.pixels > b.pixels; });
    faces_.resize(kMostFaces);
  }
  std::sort(faces_.begin(), faces_.end(),
            [](const Face& a, const Face& b) { return a.farthest < b.farthest; });
}

bool Occluders::Hide(const void* owner, const glm::mat4& model, MeshBox bounds) const {
  if (faces_.empty()) return false;
  const glm::mat4 toClip = viewProjection_ * model;
  const Vector3 lo = bounds.min, hi = bounds.max;
  ScreenPoint corners[8];
  float nearest = 1e30f;
  for (int i = 0; i < 8; ++i) {
    corners[i] = ToScreen(toClip, {i & 1 ? hi.x : lo.x, i & 2 ? hi.y : lo.y, i & 4 ? hi.z : lo.z},
                          halfView_);
    // One such corner makes the projected outline meaningless, so the box counts as visible.
    if (corners[i].w <= 1e-3f) return false;  // reaching behind the eye
    nearest = std::min(nearest, corners[i].w);
  }
  for (const Face& f : faces_) {
    // With faces at 4, 8 and 12 and the box's nearest corner at 10, the first two are tested and
    // the third ends the loop.
    if (f.farthest >= nearest) break;  // nearest first: the rest are no nearer
    if (f.owner == owner) continue;
    // The quad is convex, so eight corners inside it put the whole box inside. Two faces that
    // cover a box only between them do not hide it.
    const bool inside =
        std::all_of(std::begin(corners), std::end(corners), [&](const ScreenPoint& p) {
          return std::all_of(std::begin(f.edges), std::end(f.edges), [&](const glm::vec3& e) {
            return e.x * p.pixels.x + e.y * p.pixels.y + e.z >= 0;
          });
        });
    if (inside) return true;
  }
  return false;
}

}  // namespace motovia
