// The race as the rider sees it, in real frames of the race scene drawn offscreen: the view
// after a fall, the road's surface at speed, the cockpit's speed readout and rev bar,
// the landscapes' palettes and the mirrors.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <string>
#include <vector>

#include "Scripts/Bike.h"
#include "Scripts/BikesManager.h"
#include "Scripts/Car.h"
#include "Scripts/CarsManager.h"
#include "Scripts/DataManager.h"
#include "Scripts/Game.h"
#include "Scripts/LevelManager.h"
#include "Scripts/RoadManager.h"
#include "Scripts/Settings.h"
#include "platform/input/Input.h"
#include "platform/render/FramePlan.h"
#include "platform/render/Quality.h"
#include "platform/render/RenderTypes.h"
#include "platform/ui/Label.h"
#include "tests/OffscreenFixture.h"
#include "tests/SceneFixture.h"

namespace motovia {
namespace {

class RaceLookTest : public OffscreenRenderTest {
 protected:
  RaceLookTest() : OffscreenRenderTest(MOTOVIA_SCENES_DIR, kWidth, kHeight) {}

  // The race of a level on a bike, started at once (level 1 won before, so no steering
  // question), without traffic unless a case adds it. Debug mode: contacts never make the
  // rider fall, and the debug model is put away.
  void StartRace(int level, int bikeNumber = 12, bool waitForStart = true) {
    FreshRun();
    engine->SetScreenSize(kWidth, kHeight);
    BikesManager::curBike = bikeNumber;
    ASSERT_TRUE(LoadRaceScene(*engine, {.level = level, .debug = true, .plainRoad = plainRoad}));
    engine->FindObject("CarsManager")->GetComponent<CarsManager>()->enabled = false;
    Frames(1);
    if (waitForStart) {
      Seconds(1.2);  // the debug countdown
      ASSERT_TRUE(Game::raceStart);
    }
    if (GameObject* moto = engine->FindObject("bike/moto")) moto->SetActive(false);
  }
  Bike& bike() { return *engine->FindObject("bike")->GetComponent<Bike>(); }
  // Throttle held until the bike is at least this fast.
  void RideUpTo(float speed) {
    engine->service<InputState>().SetKey(Key::W, true);
    for (int i = 0; i < 60 * 40 && bike().speed < speed; ++i) Frames(1);
    ASSERT_GE(bike().speed, speed);
  }
  // The 3D view alone: no canvas on top.
  Frame DrawWorld() {
    GameObject* canvas = engine->FindObject("Canvas");
    if (canvas) canvas->SetActive(false);
    Frame f = Draw();
    if (canvas) canvas->SetActive(true);
    return f;
  }
  // The pixels that change when an object is switched off: where it is drawn.
  struct Box {
    int x0 = 1 << 20, y0 = 1 << 20, x1 = -1, y1 = -1;
    int count = 0;
    bool empty() const { return count == 0; }
  };
  Box WhereDrawn(const std::string& path, int width, int height) {
    GameObject* object = engine->FindObject(path);
    EXPECT_NE(object, nullptr) << path;
    Box b;
    if (!object) return b;
    const Frame with = Draw(width, height);
    object->SetActive(false);
    const Frame without = Draw(width, height);
    object->SetActive(true);
    for (int y = 0; y < height; ++y)
      for (int x = 0; x < width; ++x)
        if (ColourDistance(with.At(x, y), without.At(x, y)) > 40) {
          b.x0 = std::min(b.x0, x), b.x1 = std::max(b.x1, x);
          b.y0 = std::min(b.y0, y), b.y1 = std::max(b.y1, y);
          ++b.count;
        }
    return b;
  }

  // A car of that template parked on the road (or null, with a failure).
  GameObject* Park(const std::string& kind, float x, float z) {
    GameObject* car = RoadManager::PlaceTemplate({kind}, x, z);
    EXPECT_NE(car, nullptr) << kind;
    if (car) car->GetComponent<Car>()->enabled = false;
    return car;
  }
  // The same frame drawn with one of the renderer's savings switched off, then on; the view
  // behind is redrawn for each, so both pictures hold both views.
  struct WithAndWithout {
    Frame all, saved;
    RenderStats allStats, savedStats;
  };
  WithAndWithout DrawWithAndWithout(bool& saving, bool worldOnly = true) {
    const int rearEvery = RenderSettings::rearViewEvery;
    RenderSettings::rearViewEvery = 1;
    WithAndWithout out;
    saving = false;
    out.all = worldOnly ? DrawWorld() : Draw();
    out.allStats = stats();
    saving = true;
    out.saved = worldOnly ? DrawWorld() : Draw();
    out.savedStats = stats();
    RenderSettings::rearViewEvery = rearEvery;
    return out;
  }

  bool plainRoad = false;
  static constexpr int kWidth = 1280, kHeight = 720;
};
MOTOVIA_IN_EVERY_GL_DIALECT(RaceLookTest);

double Luma(glm::ivec3 c) { return 0.299 * c.r + 0.587 * c.g + 0.114 * c.b; }

TEST_P(RaceLookTest, OneSecondAfterAFallTheViewShowsTheRoadTippedNotFlatSky) {
  StartRace(20);
  RideUpTo(80);
  engine->service<InputState>().SetKey(Key::W, false);
  bike().Fall();
  Seconds(1);
  const Frame f = DrawWorld();
  Keep(f, "race_fallen_level20");
  EXPECT_GT(f.DistinctColours(), 40u) << "one flat colour";
  // Below the eye the road: grey asphalt in the middle of the lower half.
  const glm::ivec3 road = f.At(kWidth / 2 - 200, kHeight / 4);
  EXPECT_LT(std::abs(road.r - road.b), 30);
  EXPECT_LT(Luma(road), 150);
  double upper = 0, lower = 0;
  for (int y = 0; y < kHeight; y += 2)
    for (int x = 0; x < kWidth; x += 2) (y < kHeight / 2 ? lower : upper) += Luma(f.At(x, y));
  EXPECT_GT(std::abs(upper - lower) / (kWidth * kHeight / 8.0), 3.0)
      << "the upper half looks like the lower half";
}

// The sky fills whatever the world leaves open: riding, in the mirrors and tipped over in a
// fall, no pixel of the camera's clear colour (made magenta here) shows, by the lake, on
// the express road and in the desert.
TEST_P(RaceLookTest, TheSkyLeavesNoGapForTheBackgroundToShowThrough) {
  for (int level : {1, 20, 21}) {
    StartRace(level);
    Camera* camera = engine->FindComponent<Camera>();
    ASSERT_NE(camera, nullptr);
    auto gaps = [&] {
      camera->backgroundColor = Color{1, 0, 1, 1};
      const Frame f = DrawWorld();
      return f.Count([](int r, int g, int b) { return r > 240 && g < 16 && b > 240; });
    };
    RideUpTo(80);
    EXPECT_EQ(gaps(), 0u) << "riding, level " << level;
    engine->service<InputState>().SetKey(Key::W, false);
    bike().Fall();
    for (float after : {0.3f, 0.7f}) {
      Seconds(after);
      EXPECT_EQ(gaps(), 0u) << "fallen, level " << level;
    }
  }
}

// At speed the blurred surface shows; across its tile joins and between the two
// surfaces no row of the road in the lower third may jump in brightness.
TEST_P(RaceLookTest, AtSpeedTheRoadHasNoBrightnessStepsAcrossIt) {
  plainRoad = true;  // a tunnel's dark mouth is a real step in the picture
  for (const int level : {10, 20, 61, 70}) {
    SCOPED_TRACE(level);
    StartRace(level);
    RideUpTo(150);
    bike().HideBike();
    double worst = 0;
    for (int shot = 0; shot < 4; ++shot) {
      Frames(7);  // about 20 units on: the joins pass under the view
      const Frame f = DrawWorld();
      if (shot == 0) Keep(f, "race_speed_level" + std::to_string(level));
      // A band left of the centre line and right of the lane line, over the rows of the
      // lower third: the lane's own asphalt.
      std::vector<double> rows;
      for (int y = 0; y < kHeight / 3; ++y) {
        double sum = 0;
        for (int x = 300; x < 480; ++x) sum += Luma(f.At(x, y));
        rows.push_back(sum / 180);
      }
      for (size_t y = 1; y < rows.size(); ++y) worst = std::max(worst, std::abs(rows[y] - rows[y - 1]));
    }
    EXPECT_LT(worst, 3.0);
  }
}

// The lower presets draw the same race in fewer pixels, nearer fog and fewer small things:
// the picture stays the road, the cockpit and the sky in their places, not a stretched
// corner or an empty screen.
TEST_P(RaceLookTest, LowerQualitiesShowTheSamePictureInFewerPixels) {
  StartRace(20);
  RideUpTo(60);
  const Frame high = Draw();
  for (const QualityPreset preset : {QualityPreset::Medium, QualityPreset::Low}) {
    SCOPED_TRACE(Quality::Name(preset));
    Quality::Apply(preset);
    const Frame f = Draw();
    EXPECT_GT(f.DistinctColours(), 40u);
    double distance = 0;
    int samples = 0;
    for (int y = 0; y < kHeight; y += 4)
      for (int x = 0; x < kWidth; x += 4, ++samples)
        distance += ColourDistance(f.At(x, y), high.At(x, y));
    EXPECT_LT(distance / samples, 20.0);
  }
  Quality::Apply(QualityPreset::High);
}

TEST_P(RaceLookTest, TheSpeedReadoutLiesInsideThePanelAtBothScreenSizes) {
  StartRace(20);
  engine->FindObject("bike/txtSpeed")->GetComponent<Label>()->text = "888";
  for (const auto& [w, h] : {std::pair{1280, 720}, std::pair{800, 600}}) {
    SCOPED_TRACE(std::to_string(w) + "x" + std::to_string(h));
    engine->SetScreenSize(w, h);
    GameObject* canvas = engine->FindObject("Canvas");
    canvas->SetActive(false);
    const Box digits = WhereDrawn("bike/txtSpeed", w, h);
    const Box panel = WhereDrawn("bike/panel", w, h);
    canvas->SetActive(true);
    ASSERT_GT(digits.count, 50);
    ASSERT_GT(panel.count, 1000);
    EXPECT_GT(digits.x0, panel.x0);
    EXPECT_LT(digits.x1, panel.x1);
    EXPECT_GT(digits.y0, panel.y0 + 4) << "cut by the panel's lower edge";
    EXPECT_LT(digits.y1, panel.y1);
    EXPECT_GT(panel.y0, 0) << "the panel's lower edge is on the screen";
  }
}

// A window narrower than 16:9 keeps the 16:9 view across and sees more above and below:
// the mirrors stay wholly in the picture, as wide for the window's width as at 16:9, and
// the gloves at the lower corners show at least as much of themselves.
TEST_P(RaceLookTest, MirrorsAndGlovesStayInViewOnANarrowWindow) {
  StartRace(20);
  GameObject* canvas = engine->FindObject("Canvas");
  canvas->SetActive(false);
  struct Seen {
    Box box;
    int width;
  };
  auto seen = [&](const std::string& path, int w, int h) {
    engine->SetScreenSize(w, h);
    const Seen s{WhereDrawn(path, w, h), w};
    EXPECT_GT(s.box.count, 1000) << path << " at " << w << "x" << h;
    return s;
  };
  auto share = [](const Seen& s, int x) { return static_cast<float>(x) / s.width; };
  const Seen wide = seen("bike/mirrors", kWidth, kHeight);
  const Seen narrow = seen("bike/mirrors", 960, 720);  // 4:3
  EXPECT_GT(narrow.box.x0, 0) << "the left mirror is cut";
  EXPECT_LT(narrow.box.x1, narrow.width - 1) << "the right mirror is cut";
  EXPECT_NEAR(share(narrow, narrow.box.x0), share(wide, wide.box.x0), 0.01f);
  EXPECT_NEAR(share(narrow, narrow.box.x1), share(wide, wide.box.x1), 0.01f);
  for (const char* hand : {"bike/leftHand", "bike/rightHand"}) {
    SCOPED_TRACE(hand);
    const Seen at16x9 = seen(hand, kWidth, kHeight);
    const Seen at4x3 = seen(hand, 960, 720);
    EXPECT_GE(at4x3.box.y1, at16x9.box.y1) << "the glove shows as high up";
    EXPECT_GE(at4x3.box.count, at16x9.box.count * 960 / kWidth) << "and as much of it";
  }
  canvas->SetActive(true);
}

// Before the start signal the throttle revs the engine up, so the bar is seen at rising revs.
TEST_P(RaceLookTest, TheRevBarFillsFromTheLeftAsTheRevsRise) {
  StartRace(20, 12, /*waitForStart=*/false);
  engine->service<InputState>().SetKey(Key::W, true);
  Frames(2);
  GameObject* canvas = engine->FindObject("Canvas");
  canvas->SetActive(false);
  std::vector<std::pair<float, Box>> seen;
  for (int step = 0; step < 3; ++step) {
    Frames(5);
    seen.emplace_back(bike().rpmPercent, WhereDrawn("bike/rpmStripes/mask", kWidth, kHeight));
  }
  canvas->SetActive(true);
  for (size_t i = 1; i < seen.size(); ++i) {
    const auto& [rpm0, bar0] = seen[i - 1];
    const auto& [rpm1, bar1] = seen[i];
    ASSERT_GT(rpm1, rpm0 + 5);
    ASSERT_FALSE(bar0.empty());
    EXPECT_NEAR(bar1.x0, bar0.x0, 3) << "the bar starts at the left";
    EXPECT_GT(bar1.x1, bar0.x1 + 5) << "and grows to the right";
    EXPECT_GT(bar1.y1 - bar1.y0, 5) << "a bar, not a line";
  }
}

// Colour histograms (four levels a channel) of the 3D view.
std::array<double, 64> Histogram(const Frame& f) {
  std::array<double, 64> h{};
  for (size_t i = 0; i + 3 < f.rgba.size(); i += 4)
    h[static_cast<size_t>((f.rgba[i] >> 6) << 4 | (f.rgba[i + 1] >> 6) << 2 | f.rgba[i + 2] >> 6)] +=
        1;
  for (double& v : h) v /= static_cast<double>(f.rgba.size() / 4);
  return h;
}

TEST_P(RaceLookTest, TheBacklandsAndTheDesertLookClearlyDifferent) {
  StartRace(51);
  RideUpTo(60);
  bike().HideBike();
  const Frame backlands = DrawWorld();
  Keep(backlands, "race_backlands_level51");
  StartRace(21);
  RideUpTo(60);
  bike().HideBike();
  const Frame desert = DrawWorld();
  Keep(desert, "race_desert_level21");
  const auto a = Histogram(backlands), b = Histogram(desert);
  double distance = 0;
  for (size_t i = 0; i < a.size(); ++i) distance += std::abs(a[i] - b[i]);
  EXPECT_GT(distance, 0.3);
}

TEST_P(RaceLookTest, TheLeftMirrorShowsACarTheBikeHasJustPassed) {
  StartRace(20);
  RideUpTo(100);
  // A slow car in the lane to the left, just ahead; the bike rides past it.
  const float z = bike().transform().position().z + 30;
  GameObject* car = RoadManager::PlaceTemplate({"car_sedan"}, CarsManager::LaneCentre(2), z);
  ASSERT_NE(car, nullptr);
  car->GetComponent<Car>()->enabled = false;  // parked
  for (int i = 0; i < 600 && bike().transform().position().z < z + 40; ++i) Frames(1);
  ASSERT_GT(bike().transform().position().z, z + 40);
  // Seen only where the car is drawn: in the left mirror (the left third of the screen,
  // above the panel), and not in the view ahead.
  GameObject* canvas = engine->FindObject("Canvas");
  canvas->SetActive(false);
  // The mirrors' view is drawn every other frame: the second of two draws is up to date.
  Draw();
  const Frame with = Draw();
  car->SetActive(false);
  Draw();
  const Frame without = Draw();
  canvas->SetActive(true);
  Keep(with, "race_mirror_car");
  int inLeftMirror = 0, elsewhere = 0;
  for (int y = 0; y < kHeight; ++y)
    for (int x = 0; x < kWidth; ++x)
      if (ColourDistance(with.At(x, y), without.At(x, y)) > 40)
        (x < kWidth / 3 && y > kHeight / 3 ? inLeftMirror : elsewhere) += 1;
  EXPECT_GT(inLeftMirror, 30);
  EXPECT_LT(elsewhere, inLeftMirror / 4);

  // The cheaper choice: painted glass, the same with the car there or not.
  RenderSettings::liveMirrors = false;
  canvas->SetActive(false);
  const Frame paintedWithout = Draw();
  car->SetActive(true);
  const Frame paintedWith = Draw();
  canvas->SetActive(true);
  RenderSettings::liveMirrors = true;
  EXPECT_LT(paintedWith.MeanDifference(paintedWithout), 0.01);
  EXPECT_GT(paintedWith.MeanDifference(with), 0.01) << "the painted glass, not the live view";
}

// The view behind is shown shrunk in the mirrors' glass, so it takes its stand-ins by the
// glass's size on the screen: the smaller the glass, the plainer the scenery behind.
TEST_P(RaceLookTest, TheMirrorsViewIsAsDetailedAsTheGlassIsLarge) {
  StartRace(20);
  RideUpTo(100);
  // A car parked a little behind, in the lane to the left: what the mirrors show.
  GameObject* car = RoadManager::PlaceTemplate(
      {"car_sedan"}, CarsManager::LaneCentre(2), bike().transform().position().z - 25);
  ASSERT_NE(car, nullptr);
  car->GetComponent<Car>()->enabled = false;
  Frames(1);
  // The view behind is drawn every other frame: two draws differ by its triangles.
  auto trianglesBehind = [&] {
    Draw();
    const int first = stats().triangles;
    Draw();
    return std::abs(stats().triangles - first);
  };
  const int full = trianglesBehind();
  GameObject* mirrors = engine->FindObject("mirrors");
  ASSERT_NE(mirrors, nullptr);
  mirrors->transform().SetLocalScale({0.2f, 0.2f, 0.2f});
  const int small = trianglesBehind();
  // Glass three times as large is taller on the screen than the picture: the picture's own
  // height is what counts then.
  mirrors->transform().SetLocalScale({3, 3, 3});
  const int large = trianglesBehind();
  EXPECT_GT(small, 0);
  EXPECT_LT(small, full);
  EXPECT_LT(full, large);
}

// What a bus hides is left out, and the picture is the same as with everything drawn: a
// car right behind it is hidden, one in the next lane is not, and with the eye inside the
// bus (debug mode rides through) nothing is.
TEST_P(RaceLookTest, WhatABusHidesIsLeftOutAndThePictureStaysTheSame) {
  StartRace(20);
  const float x = bike().transform().position().x, z = bike().transform().position().z;
  GameObject* bus = Park("car_bus", x, z + 80);
  GameObject* car = Park("car_sedan", x, z + 160);
  ASSERT_TRUE(bus && car);
  struct Seen {
    int hidden, triangles;
  };
  // The frame with hidden meshes left out and with everything drawn: the same pixels.
  auto look = [&](const char* what) {
    Frames(1);
    const WithAndWithout f = DrawWithAndWithout(RenderSettings::occlusion);
    Keep(f.saved, std::string("race_hidden_") + what);
    EXPECT_EQ(f.saved.MeanDifference(f.all), 0.0) << what;
    EXPECT_EQ(f.allStats.triangles > f.savedStats.triangles, f.savedStats.meshesHidden > 0) << what;
    return Seen{f.savedStats.meshesHidden, f.savedStats.triangles};
  };
  const Seen behind = look("a car behind the bus");
  EXPECT_GT(behind.hidden, 0);
  // Two lanes over, on the far side of the road from the bike.
  const auto moveTo = [](GameObject* o, float toX, float toZ) {
    const Vector3 at = o->transform().localPosition();
    o->transform().SetLocalPosition({toX, at.y, toZ});
  };
  moveTo(car, CarsManager::LaneCentre(x > 0 ? 1 : 4), z + 160);
  const Seen aside = look("a car in another lane");
  EXPECT_LT(aside.hidden, behind.hidden);
  EXPECT_GT(aside.triangles, behind.triangles);
  moveTo(bus, x, z + 2);
  EXPECT_EQ(look("the eye inside the bus").hidden, 0);
}

// Of the solids, only the sides that can face the eye are sent to be drawn: with cars all
// round, ahead and in the mirrors, fewer triangles make the same picture (but for a
// pixel or two where the faces of one solid meet at the same depth, drawn in another order).
TEST_P(RaceLookTest, SolidsSendOnlyTheSidesThatCanFaceTheEye) {
  StartRace(20);
  const float z = bike().transform().position().z;
  const char* kinds[] = {"car_sedan", "car_bus", "car_pickup", "car_lorry", "car_van"};
  int n = 0;
  for (int lane = 1; lane <= 4; ++lane)
    for (float ahead : {-30.0f, 40.0f, 120.0f})
      Park(kinds[n++ % 5], CarsManager::LaneCentre(lane), z + ahead);
  Frames(1);
  const WithAndWithout f = DrawWithAndWithout(RenderSettings::facingSets);
  Keep(f.saved, "race_facing_sets");
  int differ = 0;
  for (int y = 0; y < kHeight; ++y)
    for (int x = 0; x < kWidth; ++x) differ += f.all.At(x, y) != f.saved.At(x, y);
  EXPECT_LE(differ, 20);
  EXPECT_LT(f.savedStats.triangles, f.allStats.triangles * 17 / 20);
}

// The world is not shaded behind the cockpit's panel, hands and mirrors, which cover it:
// the same picture at each quality, with the cockpit's middles laid in first.
TEST_P(RaceLookTest, TheWorldBehindTheCockpitIsLeftUnshadedForTheSamePicture) {
  StartRace(20);
  RideUpTo(60);
  const float z = bike().transform().position().z;
  for (int lane = 1; lane <= 4; ++lane)
    Park("car_bus", CarsManager::LaneCentre(lane), z + 25.0f * static_cast<float>(lane));
  Frames(1);
  for (QualityPreset q : {QualityPreset::High, QualityPreset::Low}) {
    Quality::Apply(q);
    const WithAndWithout f = DrawWithAndWithout(RenderSettings::coverBehindPictures, false);
    EXPECT_EQ(f.allStats.pictureCovers, 0);
    EXPECT_GE(f.savedStats.pictureCovers, 5) << Quality::Name(q);  // panel, hands, mirrors
    EXPECT_EQ(f.saved.MeanDifference(f.all), 0.0) << Quality::Name(q);
  }
  Quality::Apply(QualityPreset::High);
}

// What lies wholly short of the fog is drawn by a shader that works out no fog: the same
// picture, the mirrors' view and the cockpit included, at each quality (each brings the fog
// nearer), with cars in every lane from near to far.
TEST_P(RaceLookTest, WhatLiesShortOfTheFogIsDrawnWithoutItForTheSamePicture) {
  StartRace(20);
  RideUpTo(60);
  const float z = bike().transform().position().z;
  for (int lane = 1; lane <= 4; ++lane)
    for (float ahead : {-30.0f, 40.0f, 150.0f, 280.0f, 420.0f})
      Park(lane % 2 ? "car_sedan" : "car_van", CarsManager::LaneCentre(lane),
           z + ahead + 7.0f * static_cast<float>(lane));
  Frames(1);
  for (QualityPreset q : {QualityPreset::High, QualityPreset::Medium, QualityPreset::Low}) {
    Quality::Apply(q);
    const WithAndWithout f = DrawWithAndWithout(RenderSettings::fogOnlyWhereItReaches, false);
    int spared = 0, fogged = 0;
    for (const MeshGroup& g : renderer_->lastPlan().groups) {
      spared += (g.variant & kLit) && !(g.variant & kFog);
      fogged += (g.variant & kFog) != 0;
    }
    EXPECT_GE(spared, 10) << Quality::Name(q);
    EXPECT_GE(fogged, 5) << Quality::Name(q);
    EXPECT_EQ(f.saved.MeanDifference(f.all), 0.0) << Quality::Name(q);
    Keep(f.saved, std::string("race_fog_spared_") + Quality::Name(q));
  }
  Quality::Apply(QualityPreset::High);
}

// Inside a tunnel nothing shows down the middle of the picture: the column at the centre
// of the screen, under the vault's crown, is as dark as its neighbours; neither the sky nor
// the hill laid on the tunnel shows through there.
TEST_P(RaceLookTest, InsideATunnelNoLineShowsDownTheMiddle) {
  for (const int level : {1, 11, 21, 31, 41}) {
    SCOPED_TRACE(level);
    StartRace(level);
    bike().HideBike();
    engine->service<InputState>().SetKey(Key::W, true);
    // Out of the start's tunnel, if any, then well into the next one.
    int inside = 0;
    bool outside = false;
    for (int i = 0; i < 60 * 90 && inside < 25; ++i) {
      Frames(1);
      outside = outside || !bike().inTunnel;
      inside = outside && bike().inTunnel ? inside + 1 : 0;
    }
    ASSERT_GE(inside, 25) << "no tunnel reached";
    Camera* camera = engine->FindComponent<Camera>();
    ASSERT_NE(camera, nullptr);
    camera->backgroundColor = Color{1, 0, 1, 1};
    const Frame f = DrawWorld();
    Keep(f, "tunnel_level" + std::to_string(level));
    EXPECT_EQ(f.Count([](int r, int g, int b) { return r > 240 && g < 16 && b > 240; }), 0u);
    // Above the horizon only: on the road the centre line is meant to be there.
    int odd = 0;
    for (const int cx : {kWidth / 2 - 1, kWidth / 2})
      for (int y = kHeight * 6 / 10; y < kHeight; ++y) {
        const glm::ivec3 c = f.At(cx, y), l = f.At(cx - 2, y), r = f.At(cx + 2, y);
        if (ColourDistance(c, l) > 40 && ColourDistance(c, r) > 40 &&
            ColourDistance(l, r) < 20)
          ++odd;
      }
    EXPECT_LT(odd, 3) << "pixels of the centre column unlike both neighbours";
  }
}

}  // namespace
}  // namespace motovia
