// What a frame draws, worked out from the engine's scene as plain data before anything is
// drawn: the views, their passes in order, and in each pass its draw items. Every choice
// of what to leave out or how to draw it is made here (culling, hiding behind near
// solids, the facing sets, the cover behind the cockpit's pictures, the quality preset's
// reach and size cut-offs, the stand-ins, the text's layout); the GL back end only turns
// the plan into calls. The same scene, quality and settings give the same plan.
//
// Frame order (FramePlanner::Build):
//   1 the mirrors' view, when a live mirror is in the scene and its view is due: from the
//     rider's head looking back, level, along the road, into the mirrors' own picture;
//     first, so that a software renderer fills it while the rest of the frame is set out.
//     One mirror's half of it a frame, the halves in turn (each every
//     RenderSettings::rearViewEvery frames), so that every frame carries the same share;
//     the whole of it in the first frame and when it is due every frame. Passes: opaque
//     world, sky
//   2 the main view, into the world's reduced-size picture when the quality preset draws
//     fewer pixels than the screen's, else into the screen; cleared to the camera's colour
//     a cover: the opaque middles of the scene's pictures near the eye, depth only, so
//       the world behind them goes unshaded
//     b opaque world: every mesh that survives the culling, nearest group first, in
//       instanced groups of one mesh and look, a group's copies short of the fog drawn
//       without it just before the rest
//     c sky: round the eye, behind everything, only where nothing else was drawn
//     d transparent world: the world draws nothing blended of its own (what is see-through
//       in the scene is a picture), so this pass stays empty
//     e cockpit pictures: the scene's pictures, far to near, blended, the live mirrors'
//       glass over their frames; then the 3D text; batched by texture wherever that
//       changes the order of no two that overlap on the screen (see PictureBatcher)
//   3 the reduced-size world stretched over the screen
//   4 canvas: the user interface's layers bottom first, in screen pixels, the dimming
//     under the top popup before it, the keys' focus ring over everything
#pragma once

#include <cmath>
#include <cstdint>
#include <memory>
#include <limits>
#include <optional>
#include <unordered_map>
#include <vector>

#include "platform/core/Math.h"
#include "platform/core/Ref.h"
#include "platform/render/LabelText.h"
#include "platform/render/Occlusion.h"
#include "platform/render/RenderAssets.h"
#include "platform/ui/UiGeometry.h"

namespace motovia {

class Engine;
class GameObject;
class Camera;
class Canvas;
class Label;
class MeshRenderer;
class SpriteRenderer;
class RearView;
class Rect;
struct MaterialLook;
class MaterialLibrary;
struct GlyphQuad;
class PictureBatcher;
struct Placement;

// What a group of meshes needs of its shader, as bits of a variant's key.
enum MeshVariant : unsigned {
  kLit = 1,       // the light, per vertex
  kFog = 2,       // linear fog by distance from the eye (lit surfaces that reach into it)
  kTextured = 4,  // a picture over the vertex colours (not the plain white one)
  kWorldUv = 8,   // the picture laid in world x/z rather than by the mesh's coordinates
};

// One object of an instanced draw, as the mesh shader reads it. The normal matrix comes
// made: inverting a matrix for every vertex is dear on a software renderer.
struct MeshInstance {
  glm::mat4 model;
  glm::vec4 color;
  glm::mat3 normal;
};

// A run of a mesh's indices, drawn in one call.
struct IndexRun {
  uint32_t first = 0, count = 0;
};

// Copies of one mesh in one look, drawn at once.
struct MeshGroup {
  MeshId mesh = 0;  // the mesh or the stand-in drawn for it
  TextureId texture = 0;
  float worldUv = 0;     // metres a repeat of the texture spans in world x/z (kWorldUv)
  unsigned variant = 0;  // MeshVariant bits
  int cull = 0;          // a solid's winding, whose back faces are left out; 0: both sides
  bool sky = false;      // drawn without writing depth
  uint32_t firstInstance = 0, instanceCount = 0;  // in FramePlan::instances
  uint32_t firstRun = 0, runCount = 0;            // in FramePlan::runs
};

struct FlatVertex {
  glm::vec3 position;
  glm::vec2 uv;
  glm::vec4 color;
};

// A scissor box in whole pixels of the screen, origin bottom left.
struct Scissor {
  bool on = false;
  int x = 0, y = 0, width = 0, height = 0;
  bool operator==(const Scissor&) const = default;
};

// Textured, coloured triangles drawn at once: pictures, glyphs, the cover, the canvas.
struct FlatBatch {
  TextureId texture = 0;
  bool coverage = false;  // the texture is glyph coverage in its red channel
  Scissor scissor;
  uint32_t firstVertex = 0, vertexCount = 0;  // in FramePlan::flatVertices
};

enum class PassKind { Cover, Opaque, Sky, Transparent, Pictures, Canvas };

struct Pass {
  PassKind kind = PassKind::Opaque;
  glm::mat4 transform{1};                   // the flat batches' (view-projection or screen)
  uint32_t firstGroup = 0, groupCount = 0;  // in FramePlan::groups
  uint32_t firstBatch = 0, batchCount = 0;  // in FramePlan::batches
};

enum class ViewKind { Rear, Main };

// The light, fog and eye a view's lit meshes are drawn with.
struct ViewLight {
  glm::mat4 viewProjection{1};
  Vector3 eye{0, 0, 0};
  Vector3 toLight{0, 1, 0};
  Vector3 lightColour{0, 0, 0};
  Vector3 ambient{0, 0, 0};
  Vector3 fogColour{0, 0, 0};
  float fogEnd = 0;
  float fogScale = 0;  // 1 / the length of the fog's ramp
};

struct View {
  ViewKind kind = ViewKind::Main;
  int x = 0;                  // pixels from the left of what it is drawn into
  int width = 0, height = 0;  // of the part of it drawn
  ViewLight light;
  uint32_t firstPass = 0, passCount = 0;  // in FramePlan::passes
};

// The counts of a frame the plan decides (the back end adds its draw calls).
struct PlanCounts {
  int meshesDrawn = 0;
  int meshesCulled = 0;
  int meshesHidden = 0;
  int pictureCovers = 0;
  int glyphs = 0;
  int triangles = 0;
};

struct FramePlan {
  int width = 0, height = 0;  // the screen's
  Color background{0, 0, 0, 1};
  bool reduced = false;  // the main view is drawn into a smaller picture, then stretched
  int worldWidth = 0, worldHeight = 0;
  bool liveMirrors = false;  // the mirrors' picture is in use (drawn now or kept from before)
  std::vector<View> views;   // the mirrors' view, when due, then the main view
  std::vector<Pass> passes;
  std::vector<MeshGroup> groups;
  std::vector<MeshInstance> instances;
  std::vector<ObjectId> instanceOwners;  // the object each instance draws
  std::vector<IndexRun> runs;
  std::vector<FlatBatch> batches;
  std::vector<FlatVertex> flatVertices;
  std::vector<ObjectId> quadOwners;  // the object each six flat vertices draw, if any
  PlanCounts counts;

  void Clear();
  const View* FindView(ViewKind kind) const;
  const Pass* FindPass(const View& view, PassKind kind) const;
};

// What the back end can draw into; the plan leaves out what it cannot.
class PlanTargets {
 public:
  virtual ~PlanTargets() = default;
  // A picture of that size for the world drawn at a lower resolution.
  virtual bool ReducedWorld(int width, int height) = 0;
  // The mirrors' picture of the view behind.
  virtual bool RearPicture() = 0;
};

// Builds plans, keeping what the next frame can use again: the assets, the materials,
// its lists (so a frame's building allocates nothing new once the scene has settled) and
// the mirrors' rhythm.
class FramePlanner {
 public:
  // The mirrors' picture: both mirrors' halves side by side.
  static constexpr int kRearWidth = 512, kRearHeight = 128;
  static constexpr float kRearFieldOfView = 20;  // vertical; some 70 degrees across
  static constexpr float kRearPitch = 2;         // a little down, at the road behind
  static constexpr float kRearFarClip = 600;     // a small mirror shows nothing farther

  explicit FramePlanner(const MaterialLibrary& materials);
  ~FramePlanner();

  // The frame of the engine's scene on a screen of that size.
  void Build(Engine& engine, int width, int height, PlanTargets& targets, FramePlan& plan);

  RenderAssets& assets() { return assets_; }
  const RenderAssets& assets() const { return assets_; }

 private:
  struct MeshDraw {
    const MeshRenderer* renderer;
    ObjectId owner;
    glm::mat4 model;
    const MaterialLook* look;
    MeshId mesh;
    TextureId texture;
    float distance;  // from the eye of the view being planned
    uint32_t order;  // its place before the sort by distance, which keeps ties in it
  };
  struct SpriteDraw {
    const SpriteRenderer* sprite;
    ObjectId owner;
    glm::mat4 model;
    const RearView* rear;  // a live mirror's glass over the sprite, or null
    TextureId texture;
    bool large;      // seen no smaller than a quarter of its size (see SeenLarge)
    uint32_t order;  // its place in the scene, which keeps ties of depth in it
  };
  struct TextDraw {
    const Label* label;
    ObjectId owner;
    glm::mat4 model;
  };
  // What passes the culling, with the mesh or stand-in it is drawn with.
  struct Kept {
    const MeshDraw* draw;
    MeshId mesh;
    float worldUv;  // the mesh's own, which its stand-ins keep
    glm::mat4 model;
    bool sky;
    uint32_t group;  // in groupScratch_, or hidden
    glm::mat3 normal;
    float farthest;  // from the eye to the far side of its bounding sphere (0 for the sky)
    bool fogFree;    // lit in fog but wholly short of it
  };
  struct GroupKey {
    MeshId mesh;
    TextureId texture;
    float worldUv;
    bool sky;
    unsigned variant;
    int cull;
    bool operator==(const GroupKey&) const = default;
  };
  struct GroupKeyHash {
    size_t operator()(const GroupKey& k) const;
  };
  // A key's group in the view being grouped; a key met in an earlier view keeps its entry
  // (and the map its room) and is given a group afresh.
  struct GroupSlot {
    uint32_t group;
    uint32_t view;
  };
  struct GroupScratch {
    GroupKey key;
    unsigned facing;         // a bit for each of the mesh's facing sets that any copy shows
    uint32_t count, offset;  // its copies, and where they start in FramePlan::instances
    uint32_t fogFree;        // of them, those drawn without fog, which come first
  };
  // A view of the world being planned.
  struct WorldView {
    ViewKind kind;
    Vector3 eye;
    glm::quat rotation;
    float fieldOfView, aspect, farClip;
    int pixelsHigh;    // screen pixels the view's height is shown over (for stand-ins)
    glm::vec2 target;  // pixels of what it is drawn into
    // After the projection: the part of the picture drawn, stretched over the clip square.
    glm::mat4 crop{1};
  };

  // A distance or depth to sort by: an undefined one (from a broken transform) sorts last,
  // so that the order stays a strict one.
  static float SortableDistance(float v) {
    return std::isnan(v) ? std::numeric_limits<float>::infinity() : v;
  }

  // FramePlan.cpp: the scene's lists and the views.
  void Collect(const GameObject& object, const glm::mat4& parentWorld);
  glm::mat4 ViewProjection(Vector3 eye, glm::quat rotation, float fieldOfView, float aspect,
                           float farClip) const;
  // part: 0 the whole picture, 1 its left half, 2 its right half.
  void PlanRearView(FramePlan& plan, int part);
  void PlanMainView(FramePlan& plan);
  ViewLight LightOf(const glm::mat4& viewProjection, Vector3 eye) const;
  Pass& BeginPass(FramePlan& plan, PassKind kind, const glm::mat4& transform);
  void EndPass(FramePlan& plan);

  // PlanScene.cpp: the world's meshes.
  void PlanWorld(FramePlan& plan, const WorldView& view);
  void KeepVisible(const WorldView& view, const glm::mat4& viewProjection, PlanCounts& counts);
  void HideCovered(const WorldView& view, const glm::mat4& viewProjection);
  void GroupKept(FramePlan& plan, const WorldView& view);
  void EmitGroups(FramePlan& plan, bool sky);

  // PlanPictures.cpp: the scene's pictures and 3D text.
  void SortFarToNear(Vector3 eye, Vector3 forward);
  bool SeenLarge(const SpriteDraw& d, const glm::mat4& viewProjection, glm::vec2 target);
  void PlanCover(FramePlan& plan, const glm::mat4& viewProjection, Vector3 eye);
  void PlanPictures(FramePlan& plan);
  void PlanWorldText(FramePlan& plan);

  // PlanCanvas.cpp: the user interface.
  void PlanCanvas(FramePlan& plan);
  void PlanElement(FramePlan& plan, const GameObject& object, const Placement& place,
                   float canvasScale, const std::optional<ScreenRect>& clipArea);
  // rectPlace: the element's placement when it has a Rect, else null.
  void PlanLabel(FramePlan& plan, const GameObject& object, const Label& label,
                 const Placement* rectPlace, ScreenRect area, float canvasScale, Color tint);
  void PlanFocusRing(FramePlan& plan);

  // Flat batches: a new one whenever the texture, the coverage or the scissor changes.
  void FlatBatchOf(FramePlan& plan, TextureId texture, bool coverage);
  void FlatQuad(FramePlan& plan, Vector3 a, Vector3 b, Vector3 c, Vector3 d, Vector2 uvMin,
                Vector2 uvMax, glm::vec4 color, ObjectId owner);
  void EmitGlyphs(FramePlan& plan, const std::vector<GlyphQuad>& glyphs, const Label& label,
                  float outlineWidth, Color tint, const glm::mat4* model, ObjectId owner);

  const MaterialLibrary& materials_;
  RenderAssets assets_;
  Engine* engine_ = nullptr;
  const Camera* camera_ = nullptr;
  int width_ = 0, height_ = 0, viewHeight_ = 0;
  float aspect_ = 1, viewFieldOfView_ = 60;
  Scissor scissor_;  // the one the next flat quads are drawn under
  std::vector<MeshDraw> meshes_;
  std::vector<SpriteDraw> sprites_;
  std::vector<std::pair<float, uint32_t>> spriteOrder_;  // depth along the view, place met
  std::vector<SpriteDraw> sortedSprites_;
  std::vector<TextDraw> texts_;
  std::vector<Kept> kept_;
  std::vector<GroupScratch> groupScratch_;
  std::vector<uint32_t> groupFill_;  // copies placed so far: two a group, without fog and with
  std::unordered_map<GroupKey, GroupSlot, GroupKeyHash> groupOf_;
  uint32_t groupView_ = 0;  // views grouped so far
  Occluders occluders_;
  LabelTextCache labelText_;
  std::vector<Canvas*> layers_;
  std::unique_ptr<PictureBatcher> pictureBatcher_;
  int rearViews_ = 0;
  bool rearDrawn_ = false;  // the mirrors' picture holds a view
  unsigned rearFrames_ = 0;
  int rearHalf_ = 0;  // the half of the mirrors' picture drawn last
};

}  // namespace motovia
