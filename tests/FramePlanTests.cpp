// What the renderer decides to draw, read from the frame plan of real scenes, headless and
// without a GL context: what hides and what is culled, the quality's size cut-off, the
// mirrors' view behind, the canvas's layers and the cockpit's pictures in their order.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <fstream>
#include <functional>
#include <map>
#include <random>
#include <string>
#include <vector>

#include "Scripts/Car.h"
#include "Scripts/CarsManager.h"
#include "Scripts/PopupManager.h"
#include "Scripts/RoadManager.h"
#include "platform/ads/HouseAdProvider.h"
#include "platform/core/LaunchOptions.h"
#include "platform/render/FramePlan.h"
#include "platform/render/MaterialLibrary.h"
#include "platform/render/PictureBatches.h"
#include "platform/render/Quality.h"
#include "platform/render/RenderTypes.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Image.h"
#include "platform/ui/Label.h"
#include "platform/ui/Rect.h"
#include "platform/ui/UiSystem.h"
#include "tests/SceneFixture.h"

namespace motovia {
namespace {

constexpr int kWidth = 1280, kHeight = 720;

// A back end that can draw into anything asked for.
class AnyTarget : public PlanTargets {
 public:
  bool ReducedWorld(int, int) override { return true; }
  bool RearPicture() override { return true; }
};

class FramePlanTest : public SceneTest {
 protected:
  FramePlanTest()
      : materials_(
            MaterialLibrary::Load(std::string(MOTOVIA_SCENES_DIR) + "/resources/materials.json")),
        planner_(std::make_unique<FramePlanner>(materials_)) {}

  // A planner that has planned no frame yet (the mirrors' view is due in its first).
  void FreshPlanner() { planner_ = std::make_unique<FramePlanner>(materials_); }
  // The frame as a planner that has kept nothing of earlier frames plans it.
  FramePlan PlanAfresh() {
    FramePlanner fresh(materials_);
    FramePlan plan;
    fresh.Build(*engine, kWidth, kHeight, targets_, plan);
    return plan;
  }
  const FramePlan& Plan() {
    planner_->Build(*engine, kWidth, kHeight, targets_, plan_);
    return plan_;
  }

  // The race of level 20, under way at once (debug mode: a short countdown, no falls),
  // with no traffic but what a case parks.
  void StartRace() {
    ASSERT_TRUE(LoadRaceScene(*engine, {.level = 20, .debug = true}));
    engine->FindObject("CarsManager")->GetComponent<CarsManager>()->enabled = false;
    Frames(1);
    Seconds(1.2);
    ASSERT_TRUE(Game::raceStart);
  }
  GameObject* Park(const std::string& kind, float x, float z) {
    GameObject* car = RoadManager::PlaceTemplate({kind}, x, z);
    EXPECT_NE(car, nullptr) << kind;
    if (car) car->GetComponent<Car>()->enabled = false;
    return car;
  }
  Vector3 BikeAt() { return engine->FindObject("bike")->transform().position(); }

  // Whether any copy in a pass of the view draws the object or one of its children.
  bool Draws(ViewKind kind, PassKind passKind, const GameObject& object) {
    const View* view = plan_.FindView(kind);
    const Pass* pass = view ? plan_.FindPass(*view, passKind) : nullptr;
    if (!pass) return false;
    for (uint32_t g = pass->firstGroup; g < pass->firstGroup + pass->groupCount; ++g) {
      const MeshGroup& group = plan_.groups[g];
      for (uint32_t i = group.firstInstance; i < group.firstInstance + group.instanceCount; ++i)
        if (IsOrIsUnder(plan_.instanceOwners[i], object)) return true;
    }
    return false;
  }
  static bool IsOrIsUnder(ObjectId id, const GameObject& object) {
    if (object.id() == id) return true;
    for (const Transform* child : object.transform().children())
      if (IsOrIsUnder(id, child->gameObject())) return true;
    return false;
  }
  // The objects a view's pass draws, each at the place of its first copy.
  std::vector<const GameObject*> Objects(ViewKind kind, PassKind passKind) {
    std::map<uint32_t, const GameObject*> byIndex;
    std::function<void(const GameObject&)> walk = [&](const GameObject& o) {
      byIndex[o.id().index] = &o;
      for (const Transform* c : o.transform().children()) walk(c->gameObject());
    };
    for (const GameObject* root : engine->roots()) walk(*root);
    std::vector<const GameObject*> out;
    const View* view = plan_.FindView(kind);
    const Pass* pass = view ? plan_.FindPass(*view, passKind) : nullptr;
    if (!pass) return out;
    for (uint32_t g = pass->firstGroup; g < pass->firstGroup + pass->groupCount; ++g) {
      const MeshGroup& group = plan_.groups[g];
      for (uint32_t i = group.firstInstance; i < group.firstInstance + group.instanceCount; ++i)
        if (auto it = byIndex.find(plan_.instanceOwners[i].index); it != byIndex.end())
          out.push_back(it->second);
    }
    return out;
  }
  // The flat vertices of a pass of the main view, in the order they are drawn.
  static std::vector<FlatVertex> PassVertices(const FramePlan& plan, PassKind passKind) {
    std::vector<FlatVertex> out;
    const View* view = plan.FindView(ViewKind::Main);
    const Pass* pass = view ? plan.FindPass(*view, passKind) : nullptr;
    if (!pass) return out;
    for (uint32_t b = pass->firstBatch; b < pass->firstBatch + pass->batchCount; ++b) {
      const FlatBatch& batch = plan.batches[b];
      out.insert(out.end(), plan.flatVertices.begin() + batch.firstVertex,
                 plan.flatVertices.begin() + batch.firstVertex + batch.vertexCount);
    }
    return out;
  }
  // The owners of a pass's flat quads, in the order they are drawn.
  std::vector<ObjectId> QuadOwners(PassKind passKind) {
    std::vector<ObjectId> out;
    const View* view = plan_.FindView(ViewKind::Main);
    const Pass* pass = view ? plan_.FindPass(*view, passKind) : nullptr;
    if (!pass) return out;
    for (uint32_t b = pass->firstBatch; b < pass->firstBatch + pass->batchCount; ++b) {
      const FlatBatch& batch = plan_.batches[b];
      for (uint32_t v = batch.firstVertex; v < batch.firstVertex + batch.vertexCount; v += 6)
        out.push_back(plan_.quadOwners[v / 6]);
    }
    return out;
  }

  FramePlan plan_;
  const RenderAssets& assets() const { return planner_->assets(); }

 private:
  MaterialLibrary materials_;
  std::unique_ptr<FramePlanner> planner_;
  AnyTarget targets_;
};

// A car right behind a bus is left out of the picture; in the next lane, or with hiding
// switched off, it is drawn; the bus always is.
TEST_F(FramePlanTest, ACarWhollyBehindABusIsNotDrawn) {
  StartRace();
  const Vector3 at = BikeAt();
  GameObject* bus = Park("car_bus", at.x, at.z + 80);
  GameObject* car = Park("car_sedan", at.x, at.z + 160);
  ASSERT_TRUE(bus && car);
  struct Case {
    const char* what;
    float carX;
    bool occlusion;
    bool carDrawn;
  };
  const float otherLane = CarsManager::LaneCentre(at.x > 0 ? 1 : 4);
  const Case cases[] = {{"right behind the bus", at.x, true, false},
                        {"in another lane", otherLane, true, true},
                        {"behind the bus with hiding off", at.x, false, true}};
  for (const Case& c : cases) {
    const Vector3 p = car->transform().localPosition();
    car->transform().SetLocalPosition({c.carX, p.y, p.z});
    RenderSettings::occlusion = c.occlusion;
    Plan();
    EXPECT_TRUE(Draws(ViewKind::Main, PassKind::Opaque, *bus)) << c.what;
    EXPECT_EQ(Draws(ViewKind::Main, PassKind::Opaque, *car), c.carDrawn) << c.what;
    if (!c.occlusion) {
      EXPECT_EQ(plan_.counts.meshesHidden, 0) << c.what;
    }
  }
  RenderSettings::occlusion = true;
}

// Out of the view volume, a car is not drawn in the main view: behind the rider, or far
// off to the side; ahead of it, it is.
TEST_F(FramePlanTest, AMeshOutsideTheViewIsNotDrawn) {
  StartRace();
  const Vector3 at = BikeAt();
  struct Case {
    const char* what;
    float dx, dz;
    bool drawn;
  };
  const Case cases[] = {{"ahead", 0, 60, true},
                        {"behind the rider", 0, -40, false},
                        {"far off to the side", 400, 30, false}};
  for (const Case& c : cases) {
    GameObject* car = Park("car_sedan", at.x + c.dx, at.z + c.dz);
    ASSERT_TRUE(car);
    Frames(1);
    Plan();
    EXPECT_EQ(Draws(ViewKind::Main, PassKind::Opaque, *car), c.drawn) << c.what;
    EXPECT_GT(plan_.counts.meshesCulled, 0) << c.what;
    engine->Destroy(*car);
    Frames(1);
  }
}

// At the low preset the world is drawn at half the screen's size, 360 pixels high, and
// what would cover fewer than 3 of them across is left out; at high everything is drawn.
// A cube of side 0.1 m has a bounding radius of 0.15 m: with a 60-degree view it covers
// 0.3 * 311.8 / d pixels of the low picture at d metres: 4.7 at 20 m, 1.9 at 50 m.
TEST_F(FramePlanTest, LowQualityLeavesOutWhatIsUnderThreePixels) {
  const std::string dir = PrepareScenes("plan", {});
  Json objects = Json::array();
  objects.push_back({{"name", "camera"},
                     {"components", Json::array({{{"type", "Camera"}, {"fieldOfView", 60}}})}});
  for (float d : {20.0f, 50.0f})
    objects.push_back(
        {{"name", "cube" + std::to_string(static_cast<int>(d))},
         {"position", {0, 0, d}},
         {"scale", {0.1, 0.1, 0.1}},
         {"components", Json::array({{{"type", "MeshRenderer"}, {"mesh", "cube"}}})}});
  std::ofstream(dir + "/cubes.json") << Json{{"name", "cubes"}, {"objects", objects}}.dump();
  engine.reset();
  engine = std::make_unique<Engine>(EngineOptions{dir});
  ASSERT_TRUE(engine->LoadSceneNow("cubes"));
  Frames(1);
  struct Case {
    QualityPreset quality;
    bool nearDrawn, farDrawn;
  };
  for (const Case c :
       {Case{QualityPreset::High, true, true}, Case{QualityPreset::Low, true, false}}) {
    Quality::Apply(c.quality);
    Plan();
    EXPECT_EQ(plan_.reduced, c.quality == QualityPreset::Low);
    EXPECT_EQ(Draws(ViewKind::Main, PassKind::Opaque, *engine->FindObject("cube20")), c.nearDrawn)
        << Quality::Name(c.quality);
    EXPECT_EQ(Draws(ViewKind::Main, PassKind::Opaque, *engine->FindObject("cube50")), c.farDrawn)
        << Quality::Name(c.quality);
  }
  Quality::Apply(QualityPreset::High);
}

// Even at high, what would cover under a pixel across is left out. A cube of side 0.1 m
// (bounding radius 0.15 m) covers 0.3 * 623.5 / d pixels of the 720-pixel picture with a
// 60-degree view at d metres: 1.10 at 170 m, 0.89 at 210 m; turned on its side it is no
// larger.
TEST_F(FramePlanTest, EvenAtHighNothingUnderAPixelAcrossIsDrawn) {
  engine->CreateObject("camera").AddComponent<Camera>()->fieldOfView = 60;
  for (const char* name : {"near", "far"}) {
    GameObject& cube = engine->CreateObject(name);
    cube.transform().SetLocalPosition({0, 0, name[0] == 'n' ? 170.0f : 210.0f});
    cube.transform().SetLocalEulerAngles({0, 45, 30});
    cube.transform().SetLocalScale({0.1f, 0.1f, 0.1f});
    cube.AddComponent<MeshRenderer>()->mesh = "cube";
  }
  Quality::Apply(QualityPreset::High);
  Plan();
  EXPECT_TRUE(Draws(ViewKind::Main, PassKind::Opaque, *engine->FindObject("near")));
  EXPECT_FALSE(Draws(ViewKind::Main, PassKind::Opaque, *engine->FindObject("far")));
  EXPECT_EQ(plan_.counts.meshesCulled, 1);
}

// With live mirrors the plan holds a view behind, first, drawing the road the bike has
// come over and a car parked behind it, which the main view leaves out; a car far ahead
// is in the main view only. Painted mirrors need no view behind.
TEST_F(FramePlanTest, TheMirrorsViewsDrawTheRoadBehind) {
  StartRace();
  const Vector3 at = BikeAt();
  GameObject* behind = Park("car_sedan", at.x, at.z - 30);
  GameObject* ahead = Park("car_sedan", at.x, at.z + 60);
  ASSERT_TRUE(behind && ahead);
  Frames(1);
  Plan();
  ASSERT_FALSE(plan_.views.empty());
  ASSERT_EQ(plan_.views.front().kind, ViewKind::Rear);
  EXPECT_TRUE(Draws(ViewKind::Rear, PassKind::Opaque, *behind));
  EXPECT_FALSE(Draws(ViewKind::Main, PassKind::Opaque, *behind));
  EXPECT_TRUE(Draws(ViewKind::Main, PassKind::Opaque, *ahead));
  EXPECT_FALSE(Draws(ViewKind::Rear, PassKind::Opaque, *ahead));
  // The road the bike has come over: the first tile lies behind the start, the bike at
  // its far end.
  bool roadBehind = false;
  for (const GameObject* o : Objects(ViewKind::Rear, PassKind::Opaque))
    if (o->name() == "track" && o->transform().position().z <= BikeAt().z) roadBehind = true;
  EXPECT_TRUE(roadBehind);

  RenderSettings::liveMirrors = false;
  Plan();
  EXPECT_EQ(plan_.FindView(ViewKind::Rear), nullptr);
  EXPECT_FALSE(plan_.liveMirrors);
  RenderSettings::liveMirrors = true;
}

// After the first frame the view behind comes a mirror's half a frame, the halves in turn,
// so that no frame carries the whole of it: each half is its own part of the picture and
// draws what lies in it, a car off to one side in one half only. Due every frame, the
// whole view is drawn each time.
TEST_F(FramePlanTest, TheViewBehindComesAHalfAFrameInTurn) {
  StartRace();
  const Vector3 at = BikeAt();
  GameObject* one = Park("car_sedan", at.x - 20, at.z - 40);
  GameObject* other = Park("car_sedan", at.x + 20, at.z - 40);
  ASSERT_TRUE(one && other);
  Frames(1);
  FreshPlanner();
  struct Seen {
    int x, width;
    bool one, other;
  };
  auto plan = [&]() -> Seen {
    Plan();
    const View* rear = plan_.FindView(ViewKind::Rear);
    if (!rear) return {-1, 0, false, false};
    return {rear->x, rear->width, Draws(ViewKind::Rear, PassKind::Opaque, *one),
            Draws(ViewKind::Rear, PassKind::Opaque, *other)};
  };
  constexpr int kHalf = FramePlanner::kRearWidth / 2;
  const Seen whole = plan();
  EXPECT_EQ(whole.x, 0);
  EXPECT_EQ(whole.width, FramePlanner::kRearWidth);
  EXPECT_TRUE(whole.one && whole.other);
  const Seen first = plan(), second = plan(), third = plan();
  EXPECT_EQ(first.width, kHalf);
  EXPECT_EQ(second.width, kHalf);
  EXPECT_EQ(first.x + second.x, kHalf) << "the two halves, one of each";
  EXPECT_EQ(third.x, first.x);
  EXPECT_NE(first.one, first.other) << "a car off to one side is in one half only";
  EXPECT_NE(second.one, second.other);
  EXPECT_NE(first.one, second.one);

  const int every = RenderSettings::rearViewEvery;
  RenderSettings::rearViewEvery = 1;
  for (int i = 0; i < 2; ++i) {
    const Seen s = plan();
    EXPECT_EQ(s.x, 0);
    EXPECT_EQ(s.width, FramePlanner::kRearWidth);
  }
  RenderSettings::rearViewEvery = every;
}

// The garage with the house banner, then a popup over it: the canvas is drawn after the
// scene's own layer, the banner before the popup's darkening and the popup over both.
TEST_F(FramePlanTest, TheCanvasDrawsPopupsAboveTheSceneAndTheBannerBelowPopups) {
  HouseAdProvider ads;
  DataManager::SetBikes();
  DataManager::gameLoaded = true;
  LaunchOptions::date = LocalDate{2024, 5, 10};
  DataManager::lastDailyReward = 20240510;
  ASSERT_TRUE(engine->LoadSceneNow("bikes"));
  const AdHandle banner = ads.Create(AdKind::Banner, "b", {});
  ads.Load(banner);
  for (int i = 0; i < 60; ++i) {
    engine->Step(1.0f / 60.0f);
    ads.Advance(1.0f / 60.0f);
  }
  engine->FindObject("PopupManager")->GetComponent<PopupManager>()->CreatePopupDailyReward();
  Frames(1);
  Plan();
  const std::vector<ObjectId> owners = QuadOwners(PassKind::Canvas);
  // The first and last quad drawn of an object and its children.
  auto span = [&](const std::string& name) {
    const GameObject* o = engine->FindObject(name);
    EXPECT_TRUE(o) << name;
    int first = -1, last = -1;
    for (int i = 0; o && i < static_cast<int>(owners.size()); ++i)
      if (IsOrIsUnder(owners[static_cast<size_t>(i)], *o)) {
        if (first < 0) first = i;
        last = i;
      }
    EXPECT_GE(first, 0) << name << " draws nothing";
    return std::pair{first, last};
  };
  const auto back = span("btBack"), bar = span("adBanner");
  const auto popup = span("Canvas/popupDailyReward/frame");
  EXPECT_LT(back.second, popup.first) << "the garage under the popup";
  EXPECT_LT(bar.second, popup.first) << "the banner under the popup";
  // One darkening of the whole window, between the banner and the popup.
  int dims = 0;
  for (size_t i = 0; i < owners.size(); ++i) {
    const FlatVertex& v = plan_.flatVertices[i * 6];
    const FlatVertex& far = plan_.flatVertices[i * 6 + 2];
    if (v.position == glm::vec3(0) && far.position == glm::vec3(kWidth, kHeight, 0) &&
        v.color.r == 0 && v.color.a > 0) {
      ++dims;
      EXPECT_GT(static_cast<int>(i), bar.second);
      EXPECT_LT(static_cast<int>(i), popup.first);
    }
  }
  EXPECT_EQ(dims, 1);
}

// The cockpit's pictures are drawn far to near along the view, so a needle lies over its
// dial and the panel under both; each live mirror's glass right over its own frame; the
// same scene gives the same plan.
TEST_F(FramePlanTest, TheCockpitsPicturesKeepTheirOrder) {
  StartRace();
  Plan();
  const std::vector<ObjectId> owners = QuadOwners(PassKind::Pictures);
  std::map<uint32_t, const GameObject*> byIndex;
  std::function<void(const GameObject&)> walk = [&](const GameObject& o) {
    byIndex[o.id().index] = &o;
    for (const Transform* c : o.transform().children()) walk(c->gameObject());
  };
  for (const GameObject* root : engine->roots()) walk(*root);
  const Transform& camera = engine->FindComponent<Camera>()->transform();
  auto depth = [&](ObjectId id) {
    return glm::dot(byIndex.at(id.index)->transform().position() - camera.position(),
                    camera.forward());
  };
  // The pictures, each a mirror's glass after its frame, then the 3D text (the speed).
  int sprites = 0, glasses = 0, texts = 0;
  for (size_t i = 0; i < owners.size(); ++i) {
    const GameObject& o = *byIndex.at(owners[i].index);
    if (o.GetComponent<SpriteRenderer>() == nullptr) {
      EXPECT_NE(o.GetComponent<Label>(), nullptr) << o.name();
      ++texts;
      continue;
    }
    EXPECT_EQ(texts, 0) << o.name() << " after the text";
    const bool glass = i > 0 && owners[i] == owners[i - 1];
    if (glass) {
      EXPECT_NE(o.GetComponent<RearView>(), nullptr) << o.name();
      ++glasses;
      continue;
    }
    ++sprites;
    if (i > 0) {
      EXPECT_GE(depth(owners[i - 1]), depth(owners[i])) << o.name();
    }
  }
  EXPECT_GE(sprites, 5);  // panel, hands, mirrors
  EXPECT_EQ(glasses, 2);

  const std::vector<FlatVertex> first = plan_.flatVertices;
  const std::vector<MeshInstance> instances = plan_.instances;
  FreshPlanner();
  Plan();
  ASSERT_EQ(plan_.flatVertices.size(), first.size());
  EXPECT_EQ(std::memcmp(plan_.flatVertices.data(), first.data(), first.size() * sizeof(FlatVertex)),
            0);
  ASSERT_EQ(plan_.instances.size(), instances.size());
  EXPECT_EQ(std::memcmp(plan_.instances.data(), instances.data(),
                        instances.size() * sizeof(MeshInstance)),
            0);
}

// Planning the frames of a scene that does not change takes no more room after the first
// few: the plan's lists are kept and filled again.
TEST_F(FramePlanTest, ASettledScenesPlansReuseTheirRoom) {
  StartRace();
  for (int i = 0; i < 4; ++i) Plan();  // both rhythms of the mirrors' view
  auto room = [&] {
    return std::vector<size_t>{plan_.passes.capacity(),         plan_.groups.capacity(),
                               plan_.instances.capacity(),      plan_.runs.capacity(),
                               plan_.batches.capacity(),        plan_.flatVertices.capacity(),
                               plan_.instanceOwners.capacity(), plan_.quadOwners.capacity()};
  };
  const std::vector<size_t> settled = room();
  for (int i = 0; i < 20; ++i) Plan();
  EXPECT_EQ(room(), settled);
  EXPECT_GT(plan_.groups.size(), 0u);
}

// Dials with a needle over each, at their own depths, side by side on the screen: however
// many, their pictures come in two batches, every needle right over its own dial. A dial
// laid nearer over one of them comes after that one's needle, in a batch of its own.
TEST_F(FramePlanTest, SideBySidePicturesShareBatchesAndAnOverlapKeepsItsOrder) {
  const std::string dir = PrepareScenes("plan", {});
  Json objects = Json::array();
  objects.push_back({{"name", "camera"},
                     {"components", Json::array({{{"type", "Camera"}, {"fieldOfView", 60}}})}});
  // 623 pixels a metre at 1 m (360 / tan 30 degrees): a unit dial at 10 m is 62 pixels
  // across, and its neighbours' middles lie 140 and 150 pixels off.
  constexpr int kColumns = 8, kRows = 4;
  auto dial = [](const std::string& name, float px, float py, float z) {
    const float metres = z / 623.5f;
    Json needle = {
        {"name", name + "needle"},
        {"position", {0, 0, -0.01}},
        {"scale", {0.2, 0.8, 1}},
        {"components", Json::array({{{"type", "SpriteRenderer"}, {"picture", "cockpitNeedle"}}})}};
    return Json{
        {"name", name},
        {"position", {(px - kWidth / 2) * metres, (py - kHeight / 2) * metres, z}},
        {"components", Json::array({{{"type", "SpriteRenderer"}, {"picture", "cockpitPanel"}}})},
        {"children", Json::array({needle})}};
  };
  for (int i = 0; i < kColumns * kRows; ++i)
    objects.push_back(dial("dial" + std::to_string(i), 150.0f + 140.0f * (i % kColumns),
                           135.0f + 150.0f * (i / kColumns), 10 + 0.25f * i));
  // Nearer than every other, over the farthest one's needle.
  const Json over = dial("over", 150 + 140.0f * 7, 135 + 150.0f * 3, 9);
  std::ofstream(dir + "/dials.json") << Json{{"name", "dials"}, {"objects", objects}}.dump();
  objects.push_back(over);
  std::ofstream(dir + "/over.json") << Json{{"name", "over"}, {"objects", objects}}.dump();
  engine.reset();
  engine = std::make_unique<Engine>(EngineOptions{dir});

  ASSERT_TRUE(engine->LoadSceneNow("dials"));
  Frames(1);
  Plan();
  const View* main = plan_.FindView(ViewKind::Main);
  ASSERT_NE(main, nullptr);
  const Pass* pictures = plan_.FindPass(*main, PassKind::Pictures);
  ASSERT_NE(pictures, nullptr);
  EXPECT_EQ(pictures->batchCount, 2u);
  std::vector<ObjectId> owners = QuadOwners(PassKind::Pictures);
  ASSERT_EQ(owners.size(), 2u * kColumns * kRows);
  // The dials first, each needle in the same place of the second batch as its dial in the
  // first.
  std::map<uint32_t, const GameObject*> byIndex;
  for (const GameObject* root : engine->roots()) {
    byIndex[root->id().index] = root;
    for (const Transform* child : root->transform().children())
      byIndex[child->gameObject().id().index] = &child->gameObject();
  }
  for (int i = 0; i < kColumns * kRows; ++i) {
    const GameObject* d = byIndex.at(owners[i].index);
    const GameObject* n = byIndex.at(owners[kColumns * kRows + i].index);
    EXPECT_EQ(d->name().find("needle"), std::string::npos) << d->name();
    EXPECT_EQ(n->name(), d->name() + "needle");
  }

  ASSERT_TRUE(engine->LoadSceneNow("over"));
  Frames(1);
  Plan();
  pictures = plan_.FindPass(*plan_.FindView(ViewKind::Main), PassKind::Pictures);
  EXPECT_EQ(pictures->batchCount, 4u);  // and its own needle over it, after it
  owners = QuadOwners(PassKind::Pictures);
  const ObjectId covered = engine->FindObject("dial31needle")->id();
  const ObjectId cover = engine->FindObject("over")->id();
  const auto at = [&](ObjectId id) { return std::find(owners.begin(), owners.end(), id); };
  ASSERT_NE(at(covered), owners.end());
  ASSERT_NE(at(cover), owners.end());
  EXPECT_LT(at(covered), at(cover));
}

// Quads laid straight on a screen of kWidth x kHeight pixels, for the batcher alone: each a
// rectangle of pixels in a texture, its owner's index its place in the order drawn.
class PictureBatchTest : public testing::Test {
 protected:
  struct Quad {
    TextureId texture;
    float x0, y0, x1, y1;
  };
  void Lay(const std::vector<Quad>& quads) {
    plan_.Clear();
    plan_.views.push_back({});
    Pass& pass = plan_.passes.emplace_back();
    pass.kind = PassKind::Pictures;
    pass.transform = glm::ortho(0.0f, float(kWidth), 0.0f, float(kHeight), -1.0f, 1.0f);
    for (size_t i = 0; i < quads.size(); ++i) {
      const Quad& q = quads[i];
      if (plan_.batches.empty() || plan_.batches.back().texture != q.texture) {
        FlatBatch& b = plan_.batches.emplace_back();
        b.texture = q.texture;
        b.firstVertex = static_cast<uint32_t>(plan_.flatVertices.size());
      }
      const glm::vec3 a{q.x0, q.y0, 0}, b{q.x1, q.y0, 0}, c{q.x1, q.y1, 0}, d{q.x0, q.y1, 0};
      for (const glm::vec3& p : {a, b, c, a, c, d})
        plan_.flatVertices.push_back({p, {0, 0}, glm::vec4(1)});
      plan_.batches.back().vertexCount += 6;
      plan_.quadOwners.push_back({static_cast<uint32_t>(i), 1});
    }
    pass.batchCount = static_cast<uint32_t>(plan_.batches.size());
    runs_ = plan_.batches.size();
    batcher_.Regroup(plan_, {kWidth, kHeight});
  }
  // The quads' indices in the order they are now drawn, and each one's texture as drawn.
  std::vector<uint32_t> Order() const {
    std::vector<uint32_t> out;
    for (const FlatBatch& b : plan_.batches)
      for (uint32_t v = b.firstVertex; v < b.firstVertex + b.vertexCount; v += 6)
        out.push_back(plan_.quadOwners[v / 6].index);
    return out;
  }
  // Every quad on the screen drawn once, in its own texture and at its own place, none
  // wholly off it (a pixel's rounding aside) drawn, and every pair that shares a pixel in
  // its first order.
  void ExpectTheSamePicture(const std::vector<Quad>& quads) const {
    // What lies off the screen draws nothing, whatever its order.
    auto onScreen = [](Quad q) {
      return Quad{q.texture, std::max(q.x0, 0.0f), std::max(q.y0, 0.0f),
                  std::min(q.x1, float(kWidth)), std::min(q.y1, float(kHeight))};
    };
    auto shows = [](const Quad& q) { return q.x0 < q.x1 && q.y0 < q.y1; };
    std::vector<int> place(quads.size(), -1);
    int at = 0;
    for (const FlatBatch& b : plan_.batches)
      for (uint32_t v = b.firstVertex; v < b.firstVertex + b.vertexCount; v += 6, ++at) {
        const uint32_t i = plan_.quadOwners[v / 6].index;
        ASSERT_LT(i, quads.size());
        EXPECT_EQ(place[i], -1) << "quad " << i << " twice";
        place[i] = at;
        EXPECT_EQ(b.texture, quads[i].texture) << "quad " << i;
        EXPECT_EQ(plan_.flatVertices[v].position, glm::vec3(quads[i].x0, quads[i].y0, 0));
        EXPECT_EQ(plan_.flatVertices[v + 2].position, glm::vec3(quads[i].x1, quads[i].y1, 0));
      }
    EXPECT_EQ(plan_.flatVertices.size(), static_cast<size_t>(at) * 6);
    EXPECT_EQ(plan_.quadOwners.size(), static_cast<size_t>(at));
    for (size_t i = 0; i < quads.size(); ++i) {
      const Quad& q = quads[i];
      if (shows(onScreen(q))) {
        EXPECT_NE(place[i], -1) << "quad " << i << " on the screen is left out";
      }
      if (!shows(onScreen({q.texture, q.x0 - 2, q.y0 - 2, q.x1 + 2, q.y1 + 2}))) {
        EXPECT_EQ(place[i], -1) << "quad " << i << " off the screen is drawn";
      }
    }
    for (size_t i = 0; i < quads.size(); ++i)
      for (size_t j = i + 1; j < quads.size(); ++j) {
        const Quad a = onScreen(quads[i]), b = onScreen(quads[j]);
        const bool share = a.x0 < b.x1 && b.x0 < a.x1 && a.y0 < b.y1 && b.y0 < a.y1;
        if (share && shows(a) && shows(b)) {
          EXPECT_LT(place[i], place[j]) << "quads " << i << " and " << j << " overlap";
        }
      }
  }

  FramePlan plan_;
  PictureBatcher batcher_;
  size_t runs_ = 0;  // the batches drawing them in their order takes: one a run of a texture
};

// However many copies of a two-picture instrument lie side by side, they come in two
// batches, every needle after its dial; a dial laid over a needle of another copy still
// comes after it, in a batch of its own; a run of one texture over itself stays one batch.
TEST_F(PictureBatchTest, CopiesSideBySideShareBatchesAndOverlapsKeepTheirOrder) {
  constexpr TextureId kDial = 5, kNeedle = 6;
  std::vector<Quad> copies;
  for (int row = 0; row < 18; ++row)
    for (int column = 0; column < 32; ++column) {
      const float x = 40.0f * column + 5, y = 40.0f * row + 5;
      copies.push_back({kDial, x, y, x + 20, y + 20});
      copies.push_back({kNeedle, x + 8, y + 2, x + 12, y + 18});
    }
  Lay(copies);
  EXPECT_EQ(plan_.passes.back().batchCount, 2u);
  EXPECT_EQ(plan_.batches.size(), 2u);
  ExpectTheSamePicture(copies);

  const std::vector<Quad> stacked = {{kDial, 100, 100, 200, 200},
                                     {kNeedle, 140, 100, 160, 200},
                                     {kDial, 150, 150, 250, 250},
                                     {kDial, 600, 100, 700, 200}};
  Lay(stacked);
  EXPECT_EQ(Order(), (std::vector<uint32_t>{0, 3, 1, 2}));
  EXPECT_EQ(plan_.batches.size(), 3u);
  ExpectTheSamePicture(stacked);

  // Letters and their outlines, one over the other in one texture: one batch, in order.
  std::vector<Quad> text;
  for (int i = 0; i < 12; ++i) text.push_back({kNeedle, 300.0f + 7 * i, 300, 312.0f + 7 * i, 320});
  Lay(text);
  EXPECT_EQ(plan_.batches.size(), 1u);
  EXPECT_EQ(Order(), (std::vector<uint32_t>{0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11}));
}

// A crowd of pictures of a few textures at random places and sizes, some larger than the
// screen or beyond its edges: every pair that shares a pixel keeps its order.
TEST_F(PictureBatchTest, ACrowdKeepsTheOrderOfEveryOverlappingPair) {
  std::mt19937 random(7);
  std::uniform_real_distribution<float> x(-200, kWidth + 200), y(-200, kHeight + 200), size(1, 90);
  std::uniform_int_distribution<TextureId> texture(2, 5);
  for (int layout = 0; layout < 8; ++layout) {
    std::vector<Quad> crowd;
    for (int i = 0; i < 400; ++i) {
      const float x0 = x(random), y0 = y(random);
      const float grow = i % 97 == 0 ? 20 : 1;  // now and then one over most of the screen
      crowd.push_back(
          {texture(random), x0, y0, x0 + size(random) * grow, y0 + size(random) * grow});
    }
    Lay(crowd);
    ExpectTheSamePicture(crowd);
    EXPECT_LT(plan_.batches.size(), crowd.size() / 2) << "layout " << layout;
    EXPECT_LE(plan_.batches.size(), runs_) << "layout " << layout;
  }
}

// A quad with a corner behind the eye may cover any pixel: what comes after it and shares
// its texture does not move ahead of what lies between them. One wholly behind the eye, or
// wholly past the far plane, draws nothing and is left out.
TEST_F(PictureBatchTest, AQuadReachingBehindTheEyeKeepsEverythingInOrder) {
  plan_.Clear();
  plan_.views.push_back({});
  Pass& pass = plan_.passes.emplace_back();
  pass.kind = PassKind::Pictures;
  pass.transform = glm::perspective(glm::radians(60.0f), float(kWidth) / kHeight, 0.1f, 100.0f);
  // Looking down -z: a far quad, one that reaches past the eye, a second far one of the
  // first one's texture off to the side, one behind the eye and one past the far plane.
  const glm::vec3 quads[5][2] = {{{-1, -1, -10}, {1, 1, -10}},
                                 {{-3, -3, 5}, {3, 3, -20}},
                                 {{4, -1, -10}, {6, 1, -10}},
                                 {{-1, -1, 5}, {1, 1, 5}},
                                 {{-1, -1, -150}, {1, 1, -150}}};
  const TextureId textures[5] = {2, 3, 2, 2, 3};
  for (int i = 0; i < 5; ++i) {
    FlatBatch& b = plan_.batches.emplace_back();
    b.texture = textures[i];
    b.firstVertex = static_cast<uint32_t>(plan_.flatVertices.size());
    const glm::vec3 lo = quads[i][0], hi = quads[i][1];
    const glm::vec3 a{lo.x, lo.y, lo.z}, bb{hi.x, lo.y, lo.z}, c{hi.x, hi.y, hi.z},
        d{lo.x, hi.y, hi.z};
    for (const glm::vec3& p : {a, bb, c, a, c, d})
      plan_.flatVertices.push_back({p, {0, 0}, glm::vec4(1)});
    b.vertexCount = 6;
    plan_.quadOwners.push_back({static_cast<uint32_t>(i), 1});
  }
  pass.batchCount = 5;
  batcher_.Regroup(plan_, {kWidth, kHeight});
  EXPECT_EQ(Order(), (std::vector<uint32_t>{0, 1, 2}));
  EXPECT_EQ(plan_.batches.size(), 3u);
  EXPECT_EQ(plan_.flatVertices.size(), 3u * 6);
}

}  // namespace
}  // namespace motovia

namespace motovia {
namespace {

// A label's text is laid out once and kept from frame to frame: whatever changes what it
// shows (its text, tags, style, rectangle, scale, the player's text size), a planner that
// has drawn it before draws exactly what a fresh one does.
TEST_F(FramePlanTest, KeptLabelsShowWhatAFreshPlanShows) {
  StartRace();
  GameObject* object = engine->FindObject("txtDistance");
  ASSERT_NE(object, nullptr);
  Label& label = *object->GetComponent<Label>();
  Rect& rect = *object->GetComponent<Rect>();
  Transform& parent = *object->transform().parent();
  UiSystem& ui = engine->service<UiSystem>();
  const struct {
    const char* what;
    std::function<void()> change;
  } cases[] = {
      {"as it is", [] {}},
      {"a longer text", [&] { label.text = "12:34 and a long tail that wraps past the edge"; }},
      {"a shorter one", [&] { label.text = "9"; }},
      {"tags", [&] { label.text = "<b>1</b><color=red>2</color><size=40>3</size><i>4</i>"; }},
      {"tags read as text", [&] { label.richText = false; }},
      {"plain text again",
       [&] {
         label.richText = true;
         label.text = "plain";
       }},
      {"its colour",
       [&] {
         label.color = Color{0.1f, 0.9f, 0.3f, 1};
       }},
      {"its size", [&] { label.fontSize += 7; }},
      {"its alignment", [&] { label.alignment = TextAlignment::LowerRight; }},
      {"its rectangle", [&] { rect.sizeDelta += Vector2(-60, 25); }},
      {"its parent's scale", [&] { parent.SetLocalScale(Vector3(1.3f, 0.8f, 1)); }},
      {"the player's text size",
       [&] {
         label.text = "text that grows";
         ui.textScale = 1.5f;
       }},
      {"the text size back", [&] { ui.textScale = 1; }},
  };
  for (const auto& c : cases) {
    c.change();
    Plan();
    const std::vector<FlatVertex> kept = PassVertices(plan_, PassKind::Canvas);
    const std::vector<FlatVertex> fresh = PassVertices(PlanAfresh(), PassKind::Canvas);
    ASSERT_EQ(kept.size(), fresh.size()) << c.what;
    EXPECT_EQ(std::memcmp(kept.data(), fresh.data(), kept.size() * sizeof(FlatVertex)), 0)
        << c.what;
  }
}

// Every picture of the canvas is drawn on the rectangle its element's Rect gives, however
// deep it lies (grids, scroll views, scaled parents, popups): the garage with the daily
// reward over it, and the race's buttons and labels.
TEST_F(FramePlanTest, CanvasPicturesLieWhereTheirRectsSay) {
  const struct {
    const char* scene;
    bool popup;
  } cases[] = {{"bikes", true}, {"race", false}};
  for (const auto& c : cases) {
    FreshRun();
    if (std::string(c.scene) == "race") {
      StartRace();
    } else {
      DataManager::SetBikes();
      DataManager::gameLoaded = true;
      ASSERT_TRUE(engine->LoadSceneNow(c.scene));
      Frames(30);
      engine->FindObject("PopupManager")->GetComponent<PopupManager>()->CreatePopupDailyReward();
      Frames(30);
    }
    FreshPlanner();
    Plan();
    std::map<uint32_t, const GameObject*> byIndex;
    std::function<void(const GameObject&)> walk = [&](const GameObject& o) {
      byIndex[o.id().index] = &o;
      for (const Transform* child : o.transform().children()) walk(child->gameObject());
    };
    for (const GameObject* root : engine->roots()) walk(*root);
    const View* view = plan_.FindView(ViewKind::Main);
    const Pass* pass = view ? plan_.FindPass(*view, PassKind::Canvas) : nullptr;
    ASSERT_NE(pass, nullptr) << c.scene;
    int checked = 0;
    for (uint32_t b = pass->firstBatch; b < pass->firstBatch + pass->batchCount; ++b) {
      const FlatBatch& batch = plan_.batches[b];
      if (batch.coverage) continue;  // text
      for (uint32_t v = batch.firstVertex; v < batch.firstVertex + batch.vertexCount; v += 6) {
        const GameObject& o = *byIndex.at(plan_.quadOwners[v / 6].index);
        const Image* image = o.GetComponent<Image>();
        const Rect* rect = o.GetComponent<Rect>();
        // The darkening under a popup and the keys' ring are no element's own picture.
        if (!image || !rect || Canvas::LayerOn(o)) continue;
        const ScreenRect r = rect->screenRect();
        const float fill = std::clamp(image->fillAmount, 0.0f, 1.0f);
        const FlatVertex& low = plan_.flatVertices[v];
        const FlatVertex& high = plan_.flatVertices[v + 2];
        EXPECT_EQ(low.position, glm::vec3(r.min, 0)) << c.scene << ": " << o.name();
        EXPECT_EQ(high.position, glm::vec3(r.min.x + (r.max.x - r.min.x) * fill, r.max.y, 0))
            << c.scene << ": " << o.name();
        ++checked;
      }
    }
    EXPECT_GT(checked, 10) << c.scene;
  }
}

// A lit group's copies that lie wholly short of the fog, where the fog's share is nothing,
// are drawn without it, just before the group's other copies, which keep it: in the
// mirrors' view and the main one, at each quality (each brings the fog nearer), with the
// same triangles as when every copy is drawn with fog. With the scene's fog off, none is.
TEST_F(FramePlanTest, WhatLiesShortOfTheFogIsDrawnWithoutItJustBeforeTheRest) {
  StartRace();
  const Vector3 at = BikeAt();
  for (int lane = 1; lane <= 4; ++lane)
    for (float ahead : {-40.0f, 30.0f, 160.0f, 300.0f, 450.0f})
      Park("car_sedan", CarsManager::LaneCentre(lane), at.z + ahead);
  // How far each copy's bounding sphere reaches from the eye.
  auto farSide = [&](const MeshGroup& g, uint32_t i, Vector3 eye) {
    const MeshInfo& m = assets().mesh(g.mesh);
    const glm::mat4& model = plan_.instances[i].model;
    const glm::vec3 half = (m.boundsMax - m.boundsMin) * 0.5f;
    const glm::vec3 centre = glm::vec3(model * glm::vec4((m.boundsMin + m.boundsMax) * 0.5f, 1));
    return glm::distance(centre, eye) + glm::length(glm::vec3(model[0]) * half.x) +
           glm::length(glm::vec3(model[1]) * half.y) + glm::length(glm::vec3(model[2]) * half.z);
  };
  for (QualityPreset q : {QualityPreset::High, QualityPreset::Medium, QualityPreset::Low}) {
    SCOPED_TRACE(Quality::Name(q));
    Quality::Apply(q);
    RenderSettings::fogOnlyWhereItReaches = false;
    FreshPlanner();
    const int allFogged = Plan().counts.triangles;
    RenderSettings::fogOnlyWhereItReaches = true;
    FreshPlanner();
    Plan();
    EXPECT_EQ(plan_.counts.triangles, allFogged);
    ASSERT_EQ(plan_.views.size(), 2u);
    int spared = 0, fogged = 0, twins = 0;
    for (const View& view : plan_.views) {
      // Short of this no pixel has any fog; a little short of it, the plan leaves fog in.
      const float clear = view.light.fogEnd - 1 / view.light.fogScale;
      const float margin = 0.02f / view.light.fogScale;
      const Pass& pass = *plan_.FindPass(view, PassKind::Opaque);
      for (uint32_t gi = pass.firstGroup; gi < pass.firstGroup + pass.groupCount; ++gi) {
        const MeshGroup& g = plan_.groups[gi];
        if (!(g.variant & kLit)) continue;
        float farthest = 0;
        for (uint32_t i = g.firstInstance; i < g.firstInstance + g.instanceCount; ++i)
          farthest = std::max(farthest, farSide(g, i, view.light.eye));
        if (g.variant & kFog) {
          ++fogged;
          EXPECT_GT(farthest, clear - margin) << assets().mesh(g.mesh).name << " needs no fog";
          continue;
        }
        ++spared;
        EXPECT_LT(farthest, clear) << assets().mesh(g.mesh).name;
        // Its twin with fog, if any, comes next: the same mesh and look, its next copies.
        if (gi + 1 < pass.firstGroup + pass.groupCount) {
          const MeshGroup& next = plan_.groups[gi + 1];
          if (next.mesh == g.mesh && next.texture == g.texture && next.cull == g.cull &&
              next.variant == (g.variant | kFog)) {
            ++twins;
            EXPECT_EQ(next.firstInstance, g.firstInstance + g.instanceCount);
            EXPECT_EQ(next.firstRun, g.firstRun);
          }
        }
      }
    }
    EXPECT_GE(spared, 10);
    EXPECT_GE(fogged, 5);
    EXPECT_GE(twins, 3);
  }
  RenderSettings::fog = false;
  Plan();
  for (const MeshGroup& g : plan_.groups) EXPECT_FALSE(g.variant & kFog);
  RenderSettings::fog = true;
  Quality::Apply(QualityPreset::High);
}

}  // namespace
}  // namespace motovia
