// The world's meshes of a view: what the view volume, the draw distance and the size
// cut-offs leave in, what near solids hide, and the instanced groups the rest is drawn in.
#include <algorithm>
#include <array>
#include <cmath>

#include "platform/core/Engine.h"
#include "platform/render/FramePlan.h"
#include "platform/render/MaterialLibrary.h"
#include "platform/render/Occlusion.h"
#include "platform/render/Quality.h"
#include "platform/render/RenderTypes.h"

namespace motovia {

namespace {

// Planes of the view volume, for culling by bounding sphere.
std::array<glm::vec4, 6> FrustumPlanes(const glm::mat4& m) {
  std::array<glm::vec4, 6> p;
  const glm::mat4 t = glm::transpose(m);
  p[0] = t[3] + t[0];
  p[1] = t[3] - t[0];
  p[2] = t[3] + t[1];
  p[3] = t[3] - t[1];
  p[4] = t[3] + t[2];
  p[5] = t[3] - t[2];
  for (glm::vec4& plane : p) plane /= glm::length(glm::vec3(plane));
  return p;
}

bool SphereVisible(const std::array<glm::vec4, 6>& planes, glm::vec3 centre, float radius) {
  for (const glm::vec4& p : planes)
    if (glm::dot(glm::vec3(p), centre) + p.w < -radius) return false;
  return true;
}

glm::vec4 Vec(Color c) { return {c.r, c.g, c.b, c.a}; }
Color Times(Color a, Color b) { return {a.r * b.r, a.g * b.g, a.b * b.b, a.a * b.a}; }

constexpr uint32_t kHidden = ~0u;

// The sphere round a mesh's box as a placement moves, turns and scales it.
struct Sphere {
  glm::vec3 centre;
  float radius;
};
Sphere SphereOf(const MeshInfo& mesh, const glm::mat4& model) {
  const glm::vec3 localCentre = (mesh.boundsMin + mesh.boundsMax) * 0.5f;
  const glm::vec3 half = (mesh.boundsMax - mesh.boundsMin) * 0.5f;
  return {glm::vec3(model * glm::vec4(localCentre, 1)),
          glm::length(glm::vec3(model[0]) * half.x) + glm::length(glm::vec3(model[1]) * half.y) +
              glm::length(glm::vec3(model[2]) * half.z)};
}

// How far from the eye a view's fog leaves every pixel as it is. The shader's fog factor
// for a pixel d from the eye is clamp((fogEnd - d) * fogScale, 0, 1): 1, no fog at all,
// from d = fogEnd - 1 / fogScale in. A hundredth of the ramp short of that (and a little
// more for a far fog's rounding), no rounding of the sums leaves it a hair under 1. A pixel
// lies on a triangle, so no farther than the triangle's farthest corner, which lies inside
// the mesh's bounding sphere.
float FogFreeWithin(const ViewLight& light) {
  if (!(light.fogScale > 0)) return -1;
  const float ramp = 1.0f / light.fogScale;
  return light.fogEnd - ramp * 1.01f - std::abs(light.fogEnd) * 1e-5f;
}

// The runs of a mesh's indices to draw for the facing sets chosen (a bit each): one run for
// sets next to each other, and one across a few left-out triangles rather than two draws.
void AddRuns(const std::vector<FacingSet>& sets, uint32_t count, unsigned chosen,
             std::vector<IndexRun>& out) {
  constexpr uint32_t kWorthADraw = 96 * 3;  // indices a draw call costs as much as
  if (sets.size() <= 1) {
    if (count > 0 && (sets.empty() || (chosen & 1u))) out.push_back({0, count});
    return;
  }
  uint32_t from = 0, to = 0;  // the run so far
  bool open = false;
  for (size_t i = 0; i < sets.size(); ++i) {
    if (!(chosen & (1u << i))) continue;
    const FacingSet& set = sets[i];
    if (open && set.first - to < kWorthADraw) {
      to = set.first + set.count;
      continue;
    }
    if (open) out.push_back({from, to - from});
    from = set.first;
    to = set.first + set.count;
    open = true;
  }
  if (open) out.push_back({from, to - from});
}

}  // namespace

void FramePlanner::PlanWorld(FramePlan& plan, const WorldView& view) {
  const glm::mat4 viewProjection =
      view.crop *
      ViewProjection(view.eye, view.rotation, view.fieldOfView, view.aspect, view.farClip);
  plan.views.back().light = LightOf(viewProjection, view.eye);
  // Nearest first, so the depth test spares the shading of what is hidden (which is most
  // of the cost on a software renderer); the sky last, round the eye, only where nothing
  // else was drawn.
  // Ties keep the order the meshes had (a sort that keeps it would take a buffer a view).
  uint32_t order = 0;
  for (MeshDraw& d : meshes_) {
    d.distance = glm::distance(glm::vec3(d.model[3]), view.eye);
    d.order = order++;
  }
  std::sort(meshes_.begin(), meshes_.end(), [](const MeshDraw& a, const MeshDraw& b) {
    if (a.look->sky != b.look->sky) return b.look->sky;
    const float da = SortableDistance(a.distance), db = SortableDistance(b.distance);
    if (da != db) return da < db;
    return a.order < b.order;
  });
  KeepVisible(view, viewProjection, plan.counts);
  HideCovered(view, viewProjection);
  GroupKept(plan, view);
  BeginPass(plan, PassKind::Opaque, viewProjection);
  EmitGroups(plan, false);
  EndPass(plan);
  BeginPass(plan, PassKind::Sky, viewProjection);
  EmitGroups(plan, true);
  EndPass(plan);
}

// What the view volume, the draw distance and the size cut-offs leave in, each with the
// mesh or stand-in it is drawn with.
void FramePlanner::KeepVisible(const WorldView& view, const glm::mat4& viewProjection,
                               PlanCounts& counts) {
  const auto planes = FrustumPlanes(viewProjection);
  // On-screen pixels across per unit of size at unit distance.
  const float pixelsPerUnit =
      static_cast<float>(view.pixelsHigh) * 0.5f /
      std::tan(glm::radians(std::clamp(view.fieldOfView, 1.0f, 179.0f)) * 0.5f);
  const float reach = Quality::sceneryDistance;
  // Whatever the quality, nothing is drawn that covers under a pixel across: it could
  // light one pixel at most, now here, now not, as it moves.
  const float smallest = std::max(Quality::smallestPixels, 1.0f);
  const float detail = std::max(Quality::detailScale, 1.0f);
  kept_.clear();
  for (const MeshDraw& d : meshes_) {
    const MeshInfo& mesh = assets_.mesh(d.mesh);
    MeshId drawn = d.mesh;
    glm::mat4 model = d.model;
    const bool sky = d.look->sky;
    float farSide = 0;
    if (sky) {
      // Centred on the eye, scaled inside the far plane: it never comes closer or clips.
      const float farthest = std::max(view.farClip, camera_->nearClip + 1e-2f) * 0.9f;
      glm::vec3 scale{glm::length(glm::vec3(model[0])), glm::length(glm::vec3(model[1])),
                      glm::length(glm::vec3(model[2]))};
      const float largest = std::max({scale.x, scale.y, scale.z, 1e-6f});
      model[3] = glm::vec4(view.eye, 1);
      if (largest > farthest) {
        const float k = farthest / largest;
        model[0] *= k;
        model[1] *= k;
        model[2] *= k;
      }
    } else {
      const auto [centre, radius] = SphereOf(mesh, model);
      if (!SphereVisible(planes, centre, radius)) {
        ++counts.meshesCulled;
        continue;
      }
      const float away = glm::distance(centre, view.eye);
      // A merged row of copies goes by its nearest copy: as large as its largest copy, as
      // near as the row's sphere comes.
      float size = radius, nearest = away;
      if (mesh.partRadius > 0) {
        size = mesh.partRadius *
               std::max({glm::length(glm::vec3(model[0])), glm::length(glm::vec3(model[1])),
                         glm::length(glm::vec3(model[2]))});
        nearest = std::max(away - radius + size, 0.0f);
      }
      // Pixels across the screen the object's sphere covers, against so many each.
      auto under = [&](float pixels) {
        return nearest > size && 2 * size * pixelsPerUnit < pixels * nearest;
      };
      if ((reach > 0 && away - radius > reach) || under(smallest)) {
        ++counts.meshesCulled;
        continue;
      }
      // Stand-ins come in steps, each plainer than the last, for ever smaller sizes.
      while (assets_.mesh(drawn).hasFar && under(assets_.mesh(drawn).farPixels * detail))
        drawn = assets_.mesh(drawn).far;
      // Where the fog reaches is a matter of what is drawn: a stand-in's box may stick out
      // of its original's.
      farSide = away + radius;
      if (drawn != d.mesh) {
        const Sphere s = SphereOf(assets_.mesh(drawn), model);
        farSide = std::max(farSide, glm::distance(s.centre, view.eye) + s.radius);
      }
    }
    kept_.push_back({&d, drawn, mesh.worldUv, model, sky, 0, glm::mat3(1), farSide, false});
  }
}

// Near solids hide what is wholly behind them (a car behind a bus).
void FramePlanner::HideCovered(const WorldView& view, const glm::mat4& viewProjection) {
  if (!RenderSettings::occlusion) return;
  Occluders& occluders = occluders_;
  occluders.Begin(viewProjection, view.eye, view.target);
  for (const Kept& k : kept_) {
    const MeshInfo& m = assets_.mesh(k.mesh);
    if (m.hides)
      occluders.Add(&k, k.model, {m.boundsMin, m.boundsMax}, {m.occluderMin, m.occluderMax});
  }
  occluders.Ready();
  for (Kept& k : kept_) {
    const MeshInfo& m = assets_.mesh(k.mesh);
    if (!k.sky && occluders.Hide(&k, k.model, {m.boundsMin, m.boundsMax})) k.group = kHidden;
  }
}

// Objects that share a mesh and a look go in one instanced draw; the draws come in the
// order of their nearest object, so the depth test still does most of its work. The
// copies of a lit group in fog that lie wholly short of the fog are drawn first, without
// it, in a draw of their own just before the rest: most of the screen's pixels are near
// the eye, each spared the fog's sums, and the draws keep the order they had.
void FramePlanner::GroupKept(FramePlan& plan, const WorldView& view) {
  ++groupView_;
  groupScratch_.clear();
  const float fogFree =
      RenderSettings::fogOnlyWhereItReaches ? FogFreeWithin(plan.views.back().light) : -1;
  for (Kept& k : kept_) {
    if (k.group == kHidden) {
      ++plan.counts.meshesHidden;
      continue;
    }
    const MaterialLook& look = *k.draw->look;
    const MeshInfo& drawn = assets_.mesh(k.mesh);
    const bool textured = !look.texture.empty() && look.texture != "white";
    const float worldUv = textured ? k.worldUv : 0.0f;
    unsigned variant = look.unlit ? 0u : RenderSettings::fog ? kLit | kFog : kLit;
    k.fogFree = (variant & kFog) && k.farthest < fogFree;
    if (textured) variant |= worldUv > 0 ? kTextured | kWorldUv : kTextured;
    // A mirroring scale turns a solid's faces inside out; those keep both sides.
    const glm::mat3 inverse = glm::inverse(glm::mat3(k.model));
    const int cull = k.sky || glm::determinant(glm::mat3(k.model)) <= 0 ? 0 : drawn.solid;
    // Where a solid's back faces are left out, whole sets of them are, unsent.
    unsigned facing = ~0u;
    if (cull != 0 && drawn.facing.size() > 1 && RenderSettings::facingSets) {
      const glm::vec3 local = inverse * (view.eye - glm::vec3(k.model[3]));
      facing = 0;
      for (size_t i = 0; i < drawn.facing.size(); ++i) {
        const FacingSet& f = drawn.facing[i];
        if (f.axis < 0 || f.side * local[f.axis] > f.plane - drawn.facingMargin) facing |= 1u << i;
      }
    }
    // Copies seen from different sides share a draw, of the sets any of them sees.
    const GroupKey key{k.mesh, k.draw->texture, worldUv, k.sky, variant, cull};
    GroupSlot& slot = groupOf_.try_emplace(key, GroupSlot{0, 0}).first->second;
    if (slot.view != groupView_) {
      slot = {static_cast<uint32_t>(groupScratch_.size()), groupView_};
      groupScratch_.push_back({key, 0u, 0u, 0u, 0u});
    }
    GroupScratch& group = groupScratch_[slot.group];
    group.facing |= facing;
    ++group.count;
    group.fogFree += k.fogFree;
    k.group = slot.group;
    k.normal = glm::transpose(inverse);
    ++plan.counts.meshesDrawn;
  }
  // Each group's copies side by side, in the order they were met.
  auto first = static_cast<uint32_t>(plan.instances.size());
  for (GroupScratch& g : groupScratch_) {
    g.offset = first;
    first += g.count;
  }
  plan.instances.resize(first);
  plan.instanceOwners.resize(first);
  groupFill_.assign(groupScratch_.size() * 2, 0);
  for (const Kept& k : kept_) {
    if (k.group == kHidden) continue;
    const GroupScratch& g = groupScratch_[k.group];
    const uint32_t at = k.fogFree ? g.offset + groupFill_[k.group * 2]++
                                  : g.offset + g.fogFree + groupFill_[k.group * 2 + 1]++;
    plan.instances[at] = {k.model, Vec(Times(k.draw->look->color, k.draw->renderer->color)),
                          k.normal};
    plan.instanceOwners[at] = k.draw->owner;
  }
}

// The groups of the sky or of the rest, with the runs of indices each draws; a group's
// copies without fog and those with it are two draws of the same runs.
void FramePlanner::EmitGroups(FramePlan& plan, bool sky) {
  for (const GroupScratch& g : groupScratch_) {
    if (g.key.sky != sky) continue;
    const MeshInfo& mesh = assets_.mesh(g.key.mesh);
    const auto firstRun = static_cast<uint32_t>(plan.runs.size());
    AddRuns(mesh.facing, static_cast<uint32_t>(mesh.indices.size()), g.facing, plan.runs);
    const auto runCount = static_cast<uint32_t>(plan.runs.size()) - firstRun;
    uint32_t indices = 0;
    for (uint32_t r = firstRun; r < firstRun + runCount; ++r) indices += plan.runs[r].count;
    plan.counts.triangles += static_cast<int>(indices / 3 * g.count);
    auto emit = [&](unsigned variant, uint32_t first, uint32_t count) {
      if (count == 0) return;
      MeshGroup& out = plan.groups.emplace_back();
      out.mesh = g.key.mesh;
      out.texture = g.key.texture;
      out.worldUv = g.key.worldUv;
      out.variant = variant;
      out.cull = g.key.cull;
      out.sky = sky;
      out.firstInstance = first;
      out.instanceCount = count;
      out.firstRun = firstRun;
      out.runCount = runCount;
    };
    emit(g.key.variant & ~static_cast<unsigned>(kFog), g.offset, g.fogFree);
    emit(g.key.variant, g.offset + g.fogFree, g.count - g.fogFree);
  }
}

}  // namespace motovia
