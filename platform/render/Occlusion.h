// Hiding what lies wholly behind near solids, worked out on the CPU before anything is
// drawn: a car behind a bus, the scenery behind a lorry. A solid may carry a box that lies
// wholly inside it (see MeshData::occluderMin); every ray from the eye through one of that
// box's faces passes inside the solid, so it meets the solid's own faces first. Whatever
// falls, on the screen, wholly inside such a face, and all of it farther off than the face,
// cannot be seen.
#pragma once

#include <vector>

#include "platform/core/Math.h"

namespace motovia {

// A point in clip space, as pixels from the view's centre, with its w (its distance along
// the view).
struct ScreenPoint {
  glm::vec2 pixels;
  float w;
};
ScreenPoint ToScreen(const glm::mat4& toClip, glm::vec3 point, glm::vec2 halfView);

// A box in a mesh's own units.
struct MeshBox {
  Vector3 min, max;
};

class Occluders {
 public:
  // The view: its view-projection matrix, its eye, and its size in pixels.
  Occluders(const glm::mat4& viewProjection, glm::vec3 eye, glm::vec2 viewPixels);
  // None yet: Begin a view before adding to it.
  Occluders() = default;
  // Starts over for another view, keeping the room the last one's faces took.
  void Begin(const glm::mat4& viewProjection, glm::vec3 eye, glm::vec2 viewPixels);

  // A solid drawn with that model matrix, its bounds and the box inside it. Only the faces
  // of the box that face the eye and are a dozen pixels across or more are kept; none while
  // the eye is inside the bounds (a bike riding through a car in debug mode).
  void Add(const void* owner, const glm::mat4& model, MeshBox bounds, MeshBox inside);
  // Done adding: the largest faces on the screen are kept, at most kMostFaces of them (a
  // crowd of copies would otherwise test each against all the others), nearest first.
  void Ready();
  static constexpr size_t kMostFaces = 24;
  // Whether a mesh of those bounds, drawn with that model matrix, lies wholly behind one of
  // the faces (never one of its own owner's).
  bool Hide(const void* owner, const glm::mat4& model, MeshBox bounds) const;

  size_t faces() const { return faces_.size(); }

 private:
  // A face as the view sees it: a convex quad in pixels, and the farthest of its corners.
  struct Face {
    const void* owner;
    glm::vec3 edges[4];  // inward edge lines a*x + b*y + c, a pixel and a half in
    float farthest;      // the largest clip w of its corners
    float pixels;        // its area on the screen
  };
  glm::mat4 viewProjection_{1};
  glm::vec3 eye_{0};
  glm::vec2 halfView_{0};
  std::vector<Face> faces_;
};

}  // namespace motovia
