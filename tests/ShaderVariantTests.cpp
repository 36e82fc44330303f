// The world's shader variants, drawn for real: each group of a frame drawn with the variant
// the plan chose for it, and again with the fullest variant given neutral inputs for what
// the chosen one leaves out (a plain white picture, a light of ambient 1 and colour 0, fog
// that ends far away), must come out as the same pixels, in each GL dialect. A lit group
// the plan drew without fog because it lies short of the fog keeps the scene's own fog for
// the comparison: the fog it was spared must have been no fog at all.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "platform/render/FramePlan.h"
#include "platform/render/GlBackend.h"
#include "platform/render/MaterialLibrary.h"
#include "platform/render/RenderTypes.h"
#include "tests/OffscreenFixture.h"

namespace motovia {
namespace {

class ShaderVariantTest : public OffscreenRenderTest {
 protected:
  ShaderVariantTest() : OffscreenRenderTest(MOTOVIA_SCENES_DIR, kWidth, kHeight) {}

  GameObject& Place(const char* name, const char* mesh, const char* material, Vector3 at,
                    Vector3 scale) {
    GameObject& o = engine->CreateObject(name);
    o.transform().SetLocalPosition(at);
    o.transform().SetLocalScale(scale);
    o.transform().SetLocalEulerAngles({20, 35, 0});
    auto* r = o.AddComponent<MeshRenderer>();
    r->mesh = mesh;
    r->material.name = material;
    r->color = {0.9f, 0.8f, 0.7f, 1};
    return o;
  }

  // The plan's main view with every pass emptied but one group of one pass.
  static FramePlan OnlyGroup(const FramePlan& full, uint32_t pass, uint32_t group) {
    FramePlan one = full;
    one.views.clear();
    View main = *full.FindView(ViewKind::Main);
    one.views.push_back(main);
    for (uint32_t p = main.firstPass; p < main.firstPass + main.passCount; ++p) {
      Pass& each = one.passes[p];
      each.batchCount = 0;
      each.groupCount = p == pass ? 1 : 0;
      each.firstGroup = group;
    }
    return one;
  }

  Frame Execute(GlBackend& backend, const FramePlan& plan, const RenderAssets& assets) {
    target_->Bind();
    backend.Execute(plan, assets);
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
    return Frame{kWidth, kHeight, renderer_->ReadPixels(kWidth, kHeight)};
  }

  static constexpr int kWidth = 320, kHeight = 180;
};
MOTOVIA_IN_EVERY_GL_DIALECT(ShaderVariantTest);

TEST_P(ShaderVariantTest, EachVariantDrawsWhatTheFullestDrawsWithNeutralInputs) {
  GameObject& camera = engine->CreateObject("camera");
  camera.AddComponent<Camera>()->backgroundColor = {0.1f, 0.1f, 0.2f, 1};
  GameObject& light = engine->CreateObject("light");
  light.transform().SetLocalEulerAngles({50, 330, 0});
  light.AddComponent<Light>()->color = {1, 0.95f, 0.9f, 1};
  // Near things lie short of the fog, which starts 30 m off; the far cube reaches into it.
  Place("flat", "cube", "testFlat", {-3, 0, 8}, {2, 2, 2});
  Place("lit", "cube", "testLit", {0, 1.5f, 10}, {2, 2, 2});
  Place("textured", "cube", "testTextured", {3, 0, 8}, {2, 2, 2});
  Place("ground", "ground", "grass", {0, -3, 12}, {12, 1, 12});
  Place("far", "cube", "testTextured", {4, 4, 45}, {6, 6, 6});
  Place("sky", "skyDome", "sky1", {0, 0, 0}, {1500, 1500, 1500});
  RenderSettings::fogColor = {1, 0.2f, 0.1f, 1};
  RenderSettings::fogStartDistance = 30;
  RenderSettings::fogEndDistance = 80;
  RenderSettings::ambientLight = {0.4f, 0.45f, 0.5f, 1};

  std::string error;
  std::unique_ptr<GlBackend> backend = GlBackend::Create(error);
  ASSERT_TRUE(backend) << error;
  const MaterialLibrary materials =
      MaterialLibrary::Load(std::string(MOTOVIA_SCENES_DIR) + "/resources/materials.json");
  struct Case {
    const char* what;
    bool fog;
  };
  for (const Case c : {Case{"fog", true}, Case{"no fog", false}}) {
    SCOPED_TRACE(c.what);
    RenderSettings::fog = c.fog;
    FramePlanner planner(materials);
    FramePlan plan;
    planner.Build(*engine, kWidth, kHeight, *backend, plan);
    const TextureId white = planner.assets().Texture("");
    const View& main = *plan.FindView(ViewKind::Main);
    const Frame bare = Execute(*backend, OnlyGroup(plan, ~0u, 0), planner.assets());
    std::vector<unsigned> variants;
    for (uint32_t p = main.firstPass; p < main.firstPass + main.passCount; ++p) {
      const Pass& pass = plan.passes[p];
      for (uint32_t g = pass.firstGroup; g < pass.firstGroup + pass.groupCount; ++g) {
        FramePlan chosen = OnlyGroup(plan, p, g);
        const Frame own = Execute(*backend, chosen, planner.assets());
        FramePlan fullest = chosen;
        MeshGroup& group = fullest.groups[g];
        const unsigned variant = group.variant;
        variants.push_back(variant);
        ViewLight& l = fullest.views[0].light;
        if (!(variant & kLit)) {
          l.ambient = {1, 1, 1};
          l.lightColour = {0, 0, 0};
        }
        // Unlit, or with the scene's fog off: fog that never begins. Lit in a foggy
        // scene but drawn without: the scene's fog as it is.
        if (!(variant & kLit) || !c.fog) {
          l.fogEnd = 1e9f;
          l.fogScale = 1;
        }
        // A picture laid in world units is another picture, not a neutral one: a textured
        // group keeps its own way of laying it, a plain one takes white either way.
        group.variant =
            kLit | kFog | kTextured | (variant & kTextured ? variant & kWorldUv : kWorldUv);
        if (!(variant & kTextured)) {
          group.texture = white;
          group.worldUv = 1;
        }
        const Frame full = Execute(*backend, fullest, planner.assets());
        Keep(own, std::string("variant_") + std::to_string(variant) + "_" + c.what);
        EXPECT_GT(PixelsApart(own, bare, 0), 0u) << "variant " << variant << " draws nothing";
        EXPECT_EQ(PixelsApart(own, full, 0), 0u) << "variant " << variant;
      }
    }
    // Every kind the scene holds was drawn: unlit, lit, textured, laid in world units, and
    // with fog only where the scene has it and the far cube reaches it.
    auto drawn = [&](unsigned v) { return std::count(variants.begin(), variants.end(), v) > 0; };
    EXPECT_TRUE(drawn(0)) << "unlit";
    EXPECT_TRUE(drawn(kTextured)) << "the sky";
    EXPECT_TRUE(drawn(kLit));
    EXPECT_TRUE(drawn(kLit | kTextured));
    EXPECT_TRUE(drawn(kLit | kTextured | kWorldUv));
    EXPECT_EQ(drawn(kLit | kFog | kTextured), c.fog) << "the far cube";
    EXPECT_FALSE(drawn(kLit | kFog)) << "near cubes";
  }
  RenderSettings::fog = true;
}

}  // namespace
}  // namespace motovia
