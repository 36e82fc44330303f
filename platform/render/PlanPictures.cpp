// The scene's pictures (the cockpit's panel, hands and mirrors), the cover laid behind
// them, and 3D text, as flat batches.
#include <algorithm>
#include <array>
#include <cmath>

#include "platform/render/FramePlan.h"
#include "platform/render/Occlusion.h"
#include "platform/render/RenderTypes.h"
#include "platform/render/TextLayout.h"
#include "platform/ui/Label.h"

namespace motovia {

namespace {

glm::vec4 Vec(Color c) { return {c.r, c.g, c.b, c.a}; }
Color Times(Color a, Color b) { return {a.r * b.r, a.g * b.g, a.b * b.b, a.a * b.a}; }

// A rectangle of a picture's texels as the corners of the unit square it spans.
std::array<float, 4> TexelsToUnit(const TexelRect& t, const PictureCore& core) {
  const auto w = static_cast<float>(core.width), h = static_cast<float>(core.height);
  return {static_cast<float>(t.x0) / w, static_cast<float>(t.y0) / h, static_cast<float>(t.x1) / w,
          static_cast<float>(t.y1) / h};
}

// A label's outline is its glyphs drawn again in the outline colour, a width away on the
// four diagonals, under the glyphs themselves: a few more quads in the same batch, no
// second pass and no distance field in the atlas. Four copies rather than eight: the
// blended pixels are what a software rasteriser pays for, and at a width of a few pixels
// the diagonals alone already close the ring.
constexpr Vector2 kOutlineSteps[] = {{0.8f, 0.8f}, {-0.8f, 0.8f}, {-0.8f, -0.8f}, {0.8f, -0.8f}};

}  // namespace

// Far to near along the view, so nearer pictures blend over farther ones: by depth rather
// than distance, so a needle off to the side of its panel's middle is still in front of the
// panel. Pictures at the same depth keep the order they were met in. Each depth is worked
// out once and the pictures moved once: a crowd of copies has tens of thousands.
void FramePlanner::SortFarToNear(Vector3 eye, Vector3 forward) {
  spriteOrder_.resize(sprites_.size());
  for (size_t i = 0; i < sprites_.size(); ++i) {
    const float depth = glm::dot(glm::vec3(sprites_[i].model[3]) - eye, forward);
    // A place that is not a number goes nearest, where it cannot upset the sort.
    spriteOrder_[i] = {std::isnan(depth) ? -INFINITY : depth, static_cast<uint32_t>(i)};
  }
  std::sort(spriteOrder_.begin(), spriteOrder_.end(),
            [](const std::pair<float, uint32_t>& a, const std::pair<float, uint32_t>& b) {
              return a.first > b.first || (a.first == b.first && a.second < b.second);
            });
  sortedSprites_.clear();
  for (const auto& [depth, i] : spriteOrder_) sortedSprites_.push_back(sprites_[i]);
  sprites_.swap(sortedSprites_);
}

// Whether a picture is seen no smaller than a quarter of its size, so that it is drawn
// from the mip levels its core and visible part allow for (not when it lies behind the
// eye or edge on).
bool FramePlanner::SeenLarge(const SpriteDraw& d, const glm::mat4& viewProjection,
                             glm::vec2 target) {
  const PictureCore& core = assets_.core(d.texture);
  const glm::vec2 halfView = target * 0.5f;
  auto corner = [&](float u, float v) {
    return Vector3(d.model * glm::vec4(u - 0.5f, v - 0.5f, 0, 1));
  };
  const ScreenPoint o = ToScreen(viewProjection, corner(0, 0), halfView),
                    across = ToScreen(viewProjection, corner(1, 0), halfView),
                    up = ToScreen(viewProjection, corner(0, 1), halfView);
  if (o.w <= 1e-3f || across.w <= 1e-3f || up.w <= 1e-3f) return false;
  const float shrink = std::max(
      static_cast<float>(core.width) / std::max(glm::length(across.pixels - o.pixels), 1e-3f),
      static_cast<float>(core.height) / std::max(glm::length(up.pixels - o.pixels), 1e-3f));
  return shrink <= static_cast<float>(1 << PictureCore::kCoreLevels);
}

// The opaque middles of the pictures in the scene (the cockpit's panel, hands and mirrors)
// go into the depth buffer before the world, a hair farther off along each ray from the
// eye than the pictures themselves: the world behind them is covered by them, so its
// pixels there go unshaded, while the pictures still pass in front of it. Only pictures
// seen large enough that the mip levels they are drawn from keep their middles opaque.
void FramePlanner::PlanCover(FramePlan& plan, const glm::mat4& viewProjection, Vector3 eye) {
  BeginPass(plan, PassKind::Cover, viewProjection);
  if (RenderSettings::coverBehindPictures) {
    constexpr float kBehind = 1.01f;
    for (const SpriteDraw& d : sprites_) {
      const PictureCore& core = assets_.core(d.texture);
      if (d.sprite->color.a < 1 || core.texels.empty() || !d.large) continue;
      auto corner = [&](float u, float v) {
        return Vector3(d.model * glm::vec4(u - 0.5f, v - 0.5f, 0, 1));
      };
      FlatBatchOf(plan, assets_.Texture("white"), false);
      const auto [u0, v0, u1, v1] = TexelsToUnit(core.texels, core);
      auto behind = [&](float u, float v) { return eye + (corner(u, v) - eye) * kBehind; };
      FlatQuad(plan, behind(u0, v0), behind(u1, v0), behind(u1, v1), behind(u0, v1), {0, 0}, {1, 1},
               glm::vec4(1), d.owner);
      ++plan.counts.pictureCovers;
    }
  }
  EndPass(plan);
}

// Pictures in the scene: unlit, blended, in the quad mesh facing the eye. They are hidden
// by the world but not by each other: far to near, each over the last, so a needle a hair
// in front of its dial always shows. Flat batches rather than the lit program, whose work is
// wasted on them while the cockpit covers much of the screen; once the pass is planned,
// PictureBatcher gathers the pictures that share no pixels into as few batches as their
// overlaps allow.
void FramePlanner::PlanPictures(FramePlan& plan) {
  for (const SpriteDraw& d : sprites_) {
    // The picture spans the unit square round the object's origin, facing -z.
    auto corner = [&](float x, float y, float z) {
      return Vector3(d.model * glm::vec4(x, y, z, 1));
    };
    FlatBatchOf(plan, d.texture, false);
    // Seen large, only the part that is not clear: blending the rest changes no pixel,
    // and a needle's square is almost all clear.
    const PictureCore& core = assets_.core(d.texture);
    const bool trim = !core.visible.empty() && d.large;
    const auto [u0, v0, u1, v1] =
        trim ? TexelsToUnit(core.visible, core) : std::array<float, 4>{0, 0, 1, 1};
    FlatQuad(plan, corner(u0 - 0.5f, v0 - 0.5f, 0), corner(u1 - 0.5f, v0 - 0.5f, 0),
             corner(u1 - 0.5f, v1 - 0.5f, 0), corner(u0 - 0.5f, v1 - 0.5f, 0), {u0, v0}, {u1, v1},
             Vec(d.sprite->color), d.owner);
    if (!d.rear || !plan.liveMirrors) continue;
    // The live glass: its half of the view behind, mirrored (the outer edge of the mirror
    // shows what is farthest out), a hair in front of the painted frame.
    const RearView& r = *d.rear;
    auto at = [&](float u, float v) { return corner(u - 0.5f, v - 0.5f, -0.002f); };
    const bool left = r.side < 0;
    const Vector2 uvMin{left ? 1.0f : 0.5f, 0}, uvMax{left ? 0.5f : 0.0f, 1};
    FlatBatchOf(plan, RenderAssets::kRearTexture, false);
    FlatQuad(plan, at(r.glassMin.x, r.glassMin.y), at(r.glassMax.x, r.glassMin.y),
             at(r.glassMax.x, r.glassMax.y), at(r.glassMin.x, r.glassMax.y), uvMin, uvMax,
             Vec(d.sprite->color), d.owner);
  }
}

// 3D text: laid out in the label's own units, characterSize metres each.
void FramePlanner::PlanWorldText(FramePlan& plan) {
  const FontAtlas* font = texts_.empty() ? nullptr : assets_.Font();
  if (!font) return;
  for (const TextDraw& d : texts_) {
    const Label& l = *d.label;
    const std::vector<GlyphQuad>& glyphs = labelText_.Glyphs(*font, l, {});
    const glm::mat4 m = d.model * glm::scale(glm::mat4(1), Vector3(l.characterSize));
    FlatBatchOf(plan, RenderAssets::kFontTexture, true);
    EmitGlyphs(plan, glyphs, l, l.outlineWidth, Color{1, 1, 1, 1}, &m, d.owner);
  }
}

// The glyphs laid out as quads, on the screen or (with a model matrix) in the
// scene: with an outline (width in the glyphs' units) first every glyph in each of the
// outline's directions, so that no copy covers a neighbouring glyph, then the glyphs in
// their own colours.
void FramePlanner::EmitGlyphs(FramePlan& plan, const std::vector<GlyphQuad>& glyphs,
                              const Label& label, float outlineWidth, Color tint,
                              const glm::mat4* model, ObjectId owner) {
  auto quad = [&](const GlyphQuad& g, Vector2 o, Color color) {
    if (model) {
      auto at = [&](float x, float y) {
        return Vector3(*model * glm::vec4(x + o.x, y + o.y, 0, 1));
      };
      const float lean = g.slant * (g.box.max.y - g.box.min.y);
      FlatQuad(plan, at(g.box.min.x, g.box.min.y), at(g.box.max.x, g.box.min.y),
               at(g.box.max.x + lean, g.box.max.y), at(g.box.min.x + lean, g.box.max.y), g.uvMin,
               g.uvMax, Vec(color), owner);
    } else {
      const RectArea b{g.box.min + o, g.box.max + o};
      const float lean = g.slant * (b.max.y - b.min.y);
      FlatQuad(plan, {b.min.x, b.min.y, 0}, {b.max.x, b.min.y, 0}, {b.max.x + lean, b.max.y, 0},
               {b.min.x + lean, b.max.y, 0}, g.uvMin, g.uvMax, Vec(color), owner);
    }
    ++plan.counts.glyphs;
  };
  if (RenderSettings::labelOutlines && outlineWidth > 0 && label.outlineColor.a > 0)
    for (const Vector2 step : kOutlineSteps)
      for (const GlyphQuad& g : glyphs) {
        Color edge = Times(label.outlineColor, tint);
        edge.a *= g.color.a;
        quad(g, step * outlineWidth, edge);
      }
  for (const GlyphQuad& g : glyphs) quad(g, Vector2(0, 0), Times(g.color, tint));
}

}  // namespace motovia
