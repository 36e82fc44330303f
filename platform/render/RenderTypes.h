// What the renderer draws, as scene data: meshes with materials, the camera, the light,
// and the scene-wide fog and ambient light. Headless runs keep all of it without drawing;
// the GL backend reads the same components.
#pragma once

#include <string>

#include "platform/core/Behaviour.h"
#include "platform/core/FieldCodec.h"

namespace motovia {

template <class T>
class TypeBuilder;
class TypeRegistry;

// A material by name ("road", "roadBlur"); its look lives in scenes/resources/materials.json.
struct MaterialRef {
  std::string name;
  bool operator==(const MaterialRef&) const = default;
};

template <>
struct FieldCodec<MaterialRef> {
  static bool Read(MaterialRef& v, const Json& j, LoadContext&) {
    if (!j.is_string()) return false;
    v.name = j.get<std::string>();
    return true;
  }
  static Json Write(const MaterialRef& v) { return Json(v.name); }
};

// Draws a named mesh (made by the content code) with a material. Switch `enabled` off to
// hide it without touching the object.
class MeshRenderer : public Component {
 public:
  static void Describe(TypeBuilder<MeshRenderer>& b);
  std::string mesh;
  MaterialRef material;
  Color color;  // tint over the material
};

// An unlit picture placed in the scene (cockpit dials, hands, mirrors), tinted by color.
class SpriteRenderer : public Component {
 public:
  static void Describe(TypeBuilder<SpriteRenderer>& b);
  std::string picture;
  Color color;
};

// A mirror that shows the road behind as it is: the renderer draws the world from the
// scene camera's place looking back (level, along the road) into a small picture, and lays
// one half of it, mirrored, over this object's sprite between glassMin and glassMax (0..1
// of the sprite). side -1 is the left mirror (what is behind on the left), +1 the right.
// With RenderSettings::liveMirrors off the sprite's own painted glass shows instead.
class RearView : public Component {
 public:
  static void Describe(TypeBuilder<RearView>& b);
  Vector2 glassMin{0.1f, 0.14f};
  Vector2 glassMax{0.9f, 0.86f};
  float side = -1;
};

// The one directional light; its direction is its object's rotation.
class Light : public Component {
 public:
  static void Describe(TypeBuilder<Light>& b);
  float intensity = 1;
  Color color;
};

class Camera : public Component {
 public:
  static void Describe(TypeBuilder<Camera>& b);
  Color backgroundColor{0.5f, 0.7f, 0.9f, 1};
  float fieldOfView = 60;  // vertical, in degrees
  // When above 0, a view narrower than this width over height keeps the horizontal field
  // it has at this shape and gains the rest in height, so what sits at the sides of the
  // picture (a cockpit's mirrors) stays in it; wider views use fieldOfView as it is.
  float fitAspect = 0;
  float nearClip = 0.3f;
  float farClip = 2000;
  // Added to the eye, in the camera's own axes, where the world is drawn only: a jolt of the
  // picture that leaves the camera's placement as it is. Not saved with scenes.
  Vector3 viewOffset{0, 0, 0};
  // Width over height of what the camera shows; follows the screen.
  float aspect() const;
  // The vertical field of view, in degrees, that a view of this shape is drawn with.
  float VerticalFieldOfView(float viewAspect) const;
};

// Scene-wide light and fog. Class-wide: every scene load puts the fog and the ambient light
// back to these defaults, and the scene's start sets what it needs (a landscape's light).
// The rest are the program's choices and stay.
struct RenderSettings {
  static inline bool fog = true;
  static inline Color fogColor{0.75f, 0.8f, 0.85f, 1};
  static inline float fogStartDistance = 300;
  static inline float fogEndDistance = 1200;
  static inline Color ambientLight{0.5f, 0.5f, 0.5f, 1};
  // Mirrors: live views of the road behind, or (the cheaper choice) their painted glass.
  static inline bool liveMirrors = true;
  // Each mirror's half of the view behind is drawn once every this many frames, the
  // halves in turn, and shown between; at 1 the whole view is drawn every frame.
  static inline int rearViewEvery = 2;
  // Meshes wholly hidden behind a near solid (a car behind a bus) are left out. Off only to
  // compare pictures with and without.
  static inline bool occlusion = true;
  // A solid's faces that all face away from the eye, a side of its boxes at a time, are not
  // sent to be drawn (the back faces the GPU would leave out). Off only to compare.
  static inline bool facingSets = true;
  // Lit meshes that lie wholly nearer than the fog begins are drawn by a shader that works
  // out no fog: each of their pixels would come out as it does without fog. Off only to
  // compare.
  static inline bool fogOnlyWhereItReaches = true;
  // The world is not shaded behind the opaque middles of pictures near the eye (the
  // cockpit), which cover it. Off only to compare.
  static inline bool coverBehindPictures = true;
  // Labels that ask for an outline get it. Off only to compare.
  static inline bool labelOutlines = true;
};

void RegisterRenderTypes(TypeRegistry& registry);

}  // namespace motovia
