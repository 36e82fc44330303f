// The frame's views and passes, in the order written at the top of FramePlan.h.
#include "platform/render/FramePlan.h"

#include <algorithm>
#include <cmath>
#include <glm/gtc/matrix_transform.hpp>

#include "platform/core/Engine.h"
#include "platform/render/MaterialLibrary.h"
#include "platform/render/PictureBatches.h"
#include "platform/render/Quality.h"
#include "platform/render/RenderTypes.h"
#include "platform/render/TextLayout.h"
#include "platform/ui/Label.h"

namespace motovia {

void FramePlan::Clear() {
  views.clear();
  passes.clear();
  groups.clear();
  instances.clear();
  instanceOwners.clear();
  runs.clear();
  batches.clear();
  flatVertices.clear();
  quadOwners.clear();
  counts = {};
  reduced = false;
  liveMirrors = false;
}

const View* FramePlan::FindView(ViewKind kind) const {
  for (const View& v : views)
    if (v.kind == kind) return &v;
  return nullptr;
}

const Pass* FramePlan::FindPass(const View& view, PassKind kind) const {
  for (uint32_t i = view.firstPass; i < view.firstPass + view.passCount; ++i)
    if (passes[i].kind == kind) return &passes[i];
  return nullptr;
}

size_t FramePlanner::GroupKeyHash::operator()(const GroupKey& k) const {
  size_t h = k.mesh;
  h = h * 1000003u ^ k.texture;
  h = h * 1000003u ^ std::hash<float>{}(k.worldUv);
  h = h * 1000003u ^ (k.variant << 2 | (k.sky ? 2u : 0u) | (k.cull > 0 ? 1u : 0u));
  return h * 1000003u ^ static_cast<size_t>(k.cull + 1);
}

FramePlanner::FramePlanner(const MaterialLibrary& materials)
    : materials_(materials), pictureBatcher_(std::make_unique<PictureBatcher>()) {}
FramePlanner::~FramePlanner() = default;

void FramePlanner::Build(Engine& engine, int width, int height, PlanTargets& targets,
                         FramePlan& plan) {
  plan.Clear();
  plan.width = width;
  plan.height = height;
  engine_ = &engine;
  width_ = width;
  height_ = height;
  meshes_.clear();
  sprites_.clear();
  texts_.clear();
  rearViews_ = 0;
  for (const GameObject* root : engine.roots()) Collect(*root, glm::mat4(1));

  camera_ = engine.FindComponent<Camera>();
  plan.background = camera_ ? camera_->backgroundColor : Color{0, 0, 0, 1};
  const bool live = camera_ && camera_->isActiveAndEnabled();
  // A lower quality draws the world into fewer pixels and stretches it over the screen.
  const float renderScale = std::clamp(Quality::renderScale, 0.25f, 1.0f);
  const int sceneWidth = std::max(1, static_cast<int>(std::lround(width * renderScale)));
  const int sceneHeight = std::max(1, static_cast<int>(std::lround(height * renderScale)));
  plan.reduced = live && (sceneWidth < width || sceneHeight < height) &&
                 targets.ReducedWorld(sceneWidth, sceneHeight);
  plan.worldWidth = plan.reduced ? sceneWidth : width;
  plan.worldHeight = plan.reduced ? sceneHeight : height;
  viewHeight_ = plan.worldHeight;
  aspect_ = height > 0 ? static_cast<float>(width) / static_cast<float>(height) : 1;
  viewFieldOfView_ = camera_ ? camera_->VerticalFieldOfView(aspect_) : 60.0f;
  for (MeshDraw& d : meshes_) {
    d.look = &materials_.Find(d.renderer->material.name);
    d.mesh = assets_.Mesh(d.renderer->mesh);
    d.texture = assets_.Texture(d.look->texture);
  }
  for (SpriteDraw& d : sprites_) d.texture = assets_.Texture(d.sprite->picture);

  plan.liveMirrors = live && RenderSettings::liveMirrors && rearViews_ > 0 && targets.RearPicture();
  if (plan.liveMirrors) {
    // A half of the view behind a frame rather than the whole of it every other frame:
    // on a software renderer the frames that drew it took several times as long as the
    // rest.
    const auto every = static_cast<unsigned>(std::max(1, RenderSettings::rearViewEvery));
    const unsigned phase = rearFrames_ % every;
    if (!rearDrawn_ || every == 1)
      PlanRearView(plan, 0);
    else if (phase == 0 || phase == every / 2)
      PlanRearView(plan, rearHalf_ = rearHalf_ == 1 ? 2 : 1);
    ++rearFrames_;
  }
  PlanMainView(plan);
  labelText_.EndFrame();
  // Nothing of the scene is kept to the next frame, which may come after it has changed;
  // the lists keep their room.
  meshes_.clear();
  sprites_.clear();
  texts_.clear();
  kept_.clear();
  engine_ = nullptr;
  camera_ = nullptr;
}

// One walk down the active tree, carrying each object's world matrix.
void FramePlanner::Collect(const GameObject& object, const glm::mat4& parentWorld) {
  if (!object.activeSelf()) return;
  const Transform& t = object.transform();
  const glm::mat4 world = parentWorld * glm::translate(glm::mat4(1), t.localPosition()) *
                          glm::mat4_cast(t.localRotation()) *
                          glm::scale(glm::mat4(1), t.localScale());
  const RearView* rear = nullptr;
  for (const auto& c : object.components())
    if (auto* r = dynamic_cast<const RearView*>(c.get()); r && r->enabled) rear = r;
  for (const auto& c : object.components()) {
    if (!c->enabled) continue;
    if (auto* m = dynamic_cast<const MeshRenderer*>(c.get())) {
      meshes_.push_back({m, object.id(), world, nullptr, 0, 0, 0, 0});
    } else if (auto* s = dynamic_cast<const SpriteRenderer*>(c.get())) {
      sprites_.push_back(
          {s, object.id(), world, rear, 0, false, static_cast<uint32_t>(sprites_.size())});
      rearViews_ += rear ? 1 : 0;
    } else if (auto* l = dynamic_cast<const Label*>(c.get()); l && l->world)
      texts_.push_back({l, object.id(), world});
  }
  for (const Transform* child : t.children()) Collect(child->gameObject(), world);
}

// The world seen from eye, turned by rotation, with that vertical field of view.
glm::mat4 FramePlanner::ViewProjection(Vector3 eye, glm::quat rotation, float fieldOfView,
                                       float aspect, float farClip) const {
  const glm::mat4 cameraWorld = glm::translate(glm::mat4(1), eye) * glm::mat4_cast(rotation);
  const glm::mat4 view = glm::scale(glm::mat4(1), Vector3(1, 1, -1)) * glm::inverse(cameraWorld);
  const glm::mat4 projection = glm::perspective(glm::radians(std::clamp(fieldOfView, 1.0f, 179.0f)),
                                                aspect, std::max(camera_->nearClip, 1e-3f),
                                                std::max(farClip, camera_->nearClip + 1e-2f));
  return projection * view;
}

ViewLight FramePlanner::LightOf(const glm::mat4& viewProjection, Vector3 eye) const {
  ViewLight v;
  v.viewProjection = viewProjection;
  v.eye = eye;
  const Light* light = engine_->FindComponent<Light>();
  if (light && light->isActiveAndEnabled()) {
    v.toLight = -glm::normalize(light->transform().forward());
    v.lightColour = Vector3(light->color.r, light->color.g, light->color.b) * light->intensity;
  }
  const Color ambient = RenderSettings::ambientLight, fog = RenderSettings::fogColor;
  v.ambient = {ambient.r, ambient.g, ambient.b};
  v.fogColour = {fog.r, fog.g, fog.b};
  // A shorter draw distance brings the fog in with it, so the scenery fades out before
  // it stops.
  const float reach = Quality::sceneryDistance;
  float fogStart = RenderSettings::fogStartDistance, fogEnd = RenderSettings::fogEndDistance;
  if (reach > 0 && fogEnd > reach) {
    fogStart *= reach / fogEnd;
    fogEnd = reach;
  }
  v.fogEnd = fogEnd;
  v.fogScale = 1.0f / std::max(fogEnd - fogStart, 0.001f);
  return v;
}

Pass& FramePlanner::BeginPass(FramePlan& plan, PassKind kind, const glm::mat4& transform) {
  Pass& pass = plan.passes.emplace_back();
  pass.kind = kind;
  pass.transform = transform;
  pass.firstGroup = static_cast<uint32_t>(plan.groups.size());
  pass.firstBatch = static_cast<uint32_t>(plan.batches.size());
  ++plan.views.back().passCount;
  scissor_ = {};
  return pass;
}

void FramePlanner::EndPass(FramePlan& plan) {
  Pass& pass = plan.passes.back();
  pass.groupCount = static_cast<uint32_t>(plan.groups.size()) - pass.firstGroup;
  pass.batchCount = static_cast<uint32_t>(plan.batches.size()) - pass.firstBatch;
}

// From the rider's head, looking back level along the road. A half is the same view with
// its half of the picture stretched over the clip square, so it draws the same pixels
// there and culls to its own half.
void FramePlanner::PlanRearView(FramePlan& plan, int part) {
  const Transform& ct = camera_->transform();
  Vector3 ahead = ct.forward();
  ahead.y = 0;
  const float yaw = glm::length(ahead) > 1e-4f ? std::atan2(ahead.x, ahead.z) : 0.0f;
  const glm::quat back = glm::angleAxis(yaw + glm::pi<float>(), Vector3(0, 1, 0)) *
                         glm::angleAxis(glm::radians(kRearPitch), Vector3(1, 0, 0));
  // The picture is shown shrunk in the glass: its stand-ins go by the glass's height on
  // the screen, not the picture's; never more than the picture's own height, and no
  // plainer than for a 16-pixel glass (mirrors turned off the screen or behind the eye).
  const glm::mat4 screen =
      ViewProjection(ct.position(), ct.rotation(), viewFieldOfView_, aspect_, camera_->farClip);
  float glassPixels = 0;
  for (const SpriteDraw& d : sprites_) {
    if (!d.rear) continue;
    auto screenY = [&](float v) {
      const glm::vec4 p = screen * d.model * glm::vec4(0, v - 0.5f, 0, 1);
      return p.w > 0 ? p.y / p.w * 0.5f * static_cast<float>(viewHeight_) : 0.0f;
    };
    glassPixels =
        std::max(glassPixels, std::abs(screenY(d.rear->glassMax.y) - screenY(d.rear->glassMin.y)));
  }
  const int lodPixels = std::clamp(static_cast<int>(std::lround(glassPixels)), 16, kRearHeight);
  View& view = plan.views.emplace_back();
  view.kind = ViewKind::Rear;
  view.x = part == 2 ? kRearWidth / 2 : 0;
  view.width = part == 0 ? kRearWidth : kRearWidth / 2;
  view.height = kRearHeight;
  view.firstPass = static_cast<uint32_t>(plan.passes.size());
  glm::mat4 crop(1);
  if (part != 0) {
    // Clip x of the half (-1..0 or 0..1) onto -1..1: x' = 2x + w or 2x - w.
    crop[0][0] = 2;
    crop[3][0] = part == 1 ? 1.0f : -1.0f;
  }
  PlanWorld(plan, WorldView{ViewKind::Rear, ct.position(), back, kRearFieldOfView,
                            static_cast<float>(kRearWidth) / kRearHeight,
                            std::min(camera_->farClip, kRearFarClip), lodPixels,
                            glm::vec2(view.width, view.height), crop});
  rearDrawn_ = true;
}

void FramePlanner::PlanMainView(FramePlan& plan) {
  View& view = plan.views.emplace_back();
  view.kind = ViewKind::Main;
  view.width = plan.worldWidth;
  view.height = plan.worldHeight;
  view.firstPass = static_cast<uint32_t>(plan.passes.size());
  if (camera_ && camera_->isActiveAndEnabled()) {
    const Transform& ct = camera_->transform();
    const Vector3 eye = ct.position() + ct.rotation() * camera_->viewOffset;
    const glm::vec2 target(plan.worldWidth, viewHeight_);
    SortFarToNear(eye, ct.forward());
    const glm::mat4 viewProjection =
        ViewProjection(eye, ct.rotation(), viewFieldOfView_, aspect_, camera_->farClip);
    for (SpriteDraw& d : sprites_) d.large = SeenLarge(d, viewProjection, target);
    PlanCover(plan, viewProjection, eye);
    PlanWorld(plan, WorldView{ViewKind::Main, eye, ct.rotation(), viewFieldOfView_, aspect_,
                              camera_->farClip, viewHeight_, target});
    BeginPass(plan, PassKind::Transparent, viewProjection);
    EndPass(plan);
    BeginPass(plan, PassKind::Pictures, viewProjection);
    PlanPictures(plan);
    PlanWorldText(plan);
    EndPass(plan);
    pictureBatcher_->Regroup(plan, target);
  }
  const glm::mat4 screen =
      glm::ortho(0.0f, static_cast<float>(width_), 0.0f, static_cast<float>(height_), -1.0f, 1.0f);
  BeginPass(plan, PassKind::Canvas, screen);
  PlanCanvas(plan);
  EndPass(plan);
}

// --- flat batches ---

void FramePlanner::FlatBatchOf(FramePlan& plan, TextureId texture, bool coverage) {
  const Pass& pass = plan.passes.back();
  if (plan.batches.size() > pass.firstBatch) {
    FlatBatch& last = plan.batches.back();
    if (last.texture == texture && last.coverage == coverage && last.scissor == scissor_) return;
    if (last.vertexCount == 0) {  // nothing drawn under it: take it over
      last.texture = texture;
      last.coverage = coverage;
      last.scissor = scissor_;
      return;
    }
  }
  FlatBatch& b = plan.batches.emplace_back();
  b.texture = texture;
  b.coverage = coverage;
  b.scissor = scissor_;
  b.firstVertex = static_cast<uint32_t>(plan.flatVertices.size());
}

void FramePlanner::FlatQuad(FramePlan& plan, Vector3 a, Vector3 b, Vector3 c, Vector3 d,
                            Vector2 uvMin, Vector2 uvMax, glm::vec4 color, ObjectId owner) {
  // The scissor may have changed since the batch began: a batch is drawn under one.
  if (FlatBatch& last = plan.batches.back(); !(last.scissor == scissor_))
    FlatBatchOf(plan, last.texture, last.coverage);
  const FlatVertex va{a, {uvMin.x, uvMin.y}, color}, vb{b, {uvMax.x, uvMin.y}, color};
  const FlatVertex vc{c, {uvMax.x, uvMax.y}, color}, vd{d, {uvMin.x, uvMax.y}, color};
  for (const FlatVertex& v : {va, vb, vc, va, vc, vd}) plan.flatVertices.push_back(v);
  plan.batches.back().vertexCount += 6;
  plan.quadOwners.push_back(owner);
}

}  // namespace motovia
