// The game's own content: the garage, upgrade and level pictures the menus name, the
// traffic cars' parts and the road's items, signs and finish, all made in code, each a
// real picture or shape rather than a plain fill; and car wheels that roll in place.
#include <dlfcn.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <set>
#include <string>
#include <vector>

#include "EngineFixture.h"
#include "OffscreenFixture.h"
#include "Scripts/BikesManager.h"
#include "content/BikePortraits.h"
#include "Scripts/Car.h"
#include "platform/core/Engine.h"
#include "platform/core/Math.h"
#include "platform/desktop/OffscreenContext.h"
#include "platform/render/GlRenderer.h"
#include "platform/render/MeshLibrary.h"
#include "platform/render/PictureLibrary.h"
#include "platform/render/PngFile.h"

namespace motovia {
namespace {

namespace fs = std::filesystem;
using Json = nlohmann::json;

const fs::path kTemplates = fs::path(MOTOVIA_SCENES_DIR) / "templates";

std::vector<std::string> MenuPictureNames() {
  std::vector<std::string> names;
  for (const BikeEntry& bike : BikesManager::kCatalogue) names.emplace_back(bike.image);
  for (const char* upgrade : BikesManager::kUpgrades)
    names.push_back(std::string("upgrade") + upgrade);
  for (const char* level : {"levelLake", "levelExpress", "levelDesert", "levelMountains",
                            "levelTown", "levelBacklands", "levelBridge"})
    names.emplace_back(level);
  return names;
}

size_t DistinctColours(const Picture& p) {
  std::set<uint32_t> colours;
  for (size_t i = 0; i + 3 < p.rgba.size(); i += 4)
    colours.insert(static_cast<uint32_t>(p.rgba[i]) << 24 |
                   static_cast<uint32_t>(p.rgba[i + 1]) << 16 |
                   static_cast<uint32_t>(p.rgba[i + 2]) << 8 | p.rgba[i + 3]);
  return colours.size();
}

TEST(ContentPictures, EveryMenuAndRoadPictureIsPaintedAndNotAPlainFill) {
  std::vector<std::string> names = MenuPictureNames();
  names.insert(names.end(), {"speedLimit", "hitFlash"});
  ASSERT_EQ(names.size(), 26u + 4u + 7u + 2u);
  for (const std::string& name : names) {
    SCOPED_TRACE(name);
    ASSERT_TRUE(IsBuiltInPictureName(name));
    const Picture& p = BuiltInPicture(name);
    ASSERT_GT(p.width, 16);
    ASSERT_EQ(p.rgba.size(), static_cast<size_t>(p.width * p.height * 4));
    EXPECT_GT(DistinctColours(p), 8u);
  }
}

TEST(ContentPictures, EachBikeHasItsOwnPictureAndSameNamesPaintTheSame) {
  std::set<std::vector<uint8_t>> seen;
  for (const BikeEntry& bike : BikesManager::kCatalogue)
    EXPECT_TRUE(seen.insert(BuiltInPicture(bike.image).rgba).second) << bike.image;
  // Garage pictures are cut out: the corners show what lies behind them.
  const Picture& scooter = BuiltInPicture("scooter150");
  EXPECT_EQ(scooter.rgba[3], 0);
  EXPECT_EQ(scooter.rgba[scooter.rgba.size() - 1], 0);
  // Level pictures differ from one landscape to the next.
  std::set<std::vector<uint8_t>> levels;
  for (const std::string& name : MenuPictureNames())
    if (name.starts_with("level")) {
      EXPECT_TRUE(levels.insert(BuiltInPicture(name).rgba).second) << name;
    }
}

// The garage's portraits: one per bike, drawn for the bike the showroom lists under that
// name (its cylinders), each its own shape and not only its own paint, the same pixels on
// every build. With MOTOVIA_RENDER_SHOTS set, a contact sheet of all of them is kept.
TEST(ContentPictures, BikePortraitsAreTheirOwnBikesDrawnTheSameEveryTime) {
  ASSERT_EQ(std::size(kBikePortraitNames), BikesManager::kCatalogue.size());
  std::set<std::vector<uint8_t>> shapes;
  for (std::size_t i = 0; i < BikesManager::kCatalogue.size(); ++i) {
    const BikeEntry& bike = BikesManager::kCatalogue[i];
    SCOPED_TRACE(bike.image);
    EXPECT_STREQ(kBikePortraitNames[i], bike.image);
    EXPECT_EQ(std::to_string(PortraitCylinders(bike.image)), bike.cylinders);
    const Picture& library = BuiltInPicture(bike.image);
    const Picture again = BikePortrait(bike.image);
    EXPECT_EQ(again.rgba, library.rgba) << "a portrait is painted the same every time";
    EXPECT_EQ(again.width, library.width);
    // The silhouette alone (which pixels are covered) tells every bike from every other.
    std::vector<uint8_t> shape;
    for (std::size_t k = 3; k < library.rgba.size(); k += 4) shape.push_back(library.rgba[k] > 127);
    EXPECT_TRUE(shapes.insert(shape).second) << "the same outline as another bike";
  }
  EXPECT_EQ(PortraitCylinders("no such bike"), 0);
  const Picture unknown = BikePortrait("no such bike");
  EXPECT_EQ(unknown.rgba.size(), BuiltInPicture("street250").rgba.size());

  const char* dir = std::getenv("MOTOVIA_RENDER_SHOTS");
  if (!dir || !*dir) return;
  const Picture& first = BuiltInPicture(kBikePortraitNames[0]);
  const int columns = 7, rows = 4, w = first.width, h = first.height;
  RgbaImage sheet{columns * w, rows * h, {}};
  sheet.rgba.assign(static_cast<std::size_t>(sheet.width) * sheet.height * 4, 255);
  for (int n = 0; n < columns * rows; ++n) {
    const bool empty = n >= static_cast<int>(std::size(kBikePortraitNames));
    const Picture& p = BuiltInPicture(empty ? "no such picture" : kBikePortraitNames[n]);
    const int ox = (n % columns) * w, oy = (rows - 1 - n / columns) * h;
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x) {
        const std::size_t from = (static_cast<std::size_t>(y) * w + x) * 4;
        const std::size_t to = (static_cast<std::size_t>(oy + y) * sheet.width + ox + x) * 4;
        const float a = empty ? 0 : p.rgba[from + 3] / 255.0f;
        const float back = ((x / 16 + y / 16) % 2 ? 52.0f : 40.0f) + (n % 2) * 10;
        for (int c = 0; c < 3; ++c)
          sheet.rgba[to + c] = static_cast<uint8_t>(
              std::lround((empty ? 0 : p.rgba[from + c]) * a + back * (1 - a)));
      }
  }
  std::string error;
  EXPECT_TRUE(WritePng(fs::path(dir) / "bikePortraits.png", sheet, &error)) << error;
}

// The level buttons' thumbnails, one per landscape, are told apart by more than a few
// pixels: each one's average colour of sky (top quarter) and ground (bottom quarter) lies
// well away from every other's.
TEST(ContentPictures, EachLandscapeHasItsOwnLevelThumbnail) {
  struct Look {
    std::string name;
    float sky[3], ground[3];
  };
  std::vector<Look> looks;
  std::set<std::vector<uint8_t>> hashes;
  for (int theme = 1; theme <= 7; ++theme) {
    Look look{theme == 1 ? "btLevel" : "btLevel" + std::to_string(theme), {}, {}};
    SCOPED_TRACE(look.name);
    const Picture& p = BuiltInPicture(look.name);
    ASSERT_EQ(p.rgba.size(), static_cast<size_t>(p.width * p.height * 4));
    EXPECT_GT(DistinctColours(p), 64u);
    EXPECT_TRUE(hashes.insert(p.rgba).second);
    const int band = p.height / 4;
    for (int y = 0; y < band; ++y)
      for (int x = 0; x < p.width; ++x)
        for (int c = 0; c < 3; ++c) {
          // Rows run from the foot of the picture up.
          look.ground[c] += p.rgba[(static_cast<size_t>(y) * p.width + x) * 4 + c] / 255.0f;
          look.sky[c] +=
              p.rgba[(static_cast<size_t>(p.height - 1 - y) * p.width + x) * 4 + c] / 255.0f;
        }
    for (int c = 0; c < 3; ++c) {
      look.sky[c] /= static_cast<float>(band * p.width);
      look.ground[c] /= static_cast<float>(band * p.width);
    }
    looks.push_back(look);
  }
  for (size_t a = 0; a < looks.size(); ++a)
    for (size_t b = a + 1; b < looks.size(); ++b) {
      float d = 0;
      for (int c = 0; c < 3; ++c)
        d += std::abs(looks[a].sky[c] - looks[b].sky[c]) +
             std::abs(looks[a].ground[c] - looks[b].ground[c]);
      EXPECT_GT(d, 0.05f) << looks[a].name << " and " << looks[b].name << " look alike";
    }
  // The garage's landscape pictures stay as they were, apart from the buttons'.
  EXPECT_NE(BuiltInPicture("btLevel").rgba, BuiltInPicture("levelLake").rgba);
}

// The road's surfaces tile without a seam along the road and the blurred ones, shown at
// speed, are as bright as the sharp ones they replace: the picture's last row runs on
// into its first as smoothly as any two rows inside it.
TEST(ContentPictures, RoadSurfacesTileSeamlesslyAndMatchTheirBlurredTwins) {
  auto luma = [](const Picture& p, int x, int y) {
    const size_t i = (static_cast<size_t>(y) * p.width + x) * 4;
    return 0.299 * p.rgba[i] + 0.587 * p.rgba[i + 1] + 0.114 * p.rgba[i + 2];
  };
  auto mean = [&](const Picture& p) {
    double sum = 0;
    for (int y = 0; y < p.height; ++y)
      for (int x = 0; x < p.width; ++x) sum += luma(p, x, y);
    return sum / (p.width * p.height);
  };
  // Mean difference between two rows, over the asphalt between the edge and lane lines.
  auto rowStep = [&](const Picture& p, int a, int b) {
    double sum = 0;
    const int x0 = p.width * 3 / 56, x1 = p.width * 12 / 56;
    for (int x = x0; x < x1; ++x) sum += std::abs(luma(p, x, a) - luma(p, x, b));
    return sum / (x1 - x0);
  };
  for (const char* name : {"roadTwoWay", "roadOneWay", "roadTwoWayBlur", "roadOneWayBlur"}) {
    SCOPED_TRACE(name);
    const Picture& p = BuiltInPicture(name);
    double inside = 0;
    for (int y = 1; y < p.height; ++y) inside = std::max(inside, rowStep(p, y - 1, y));
    EXPECT_LE(rowStep(p, p.height - 1, 0), inside + 0.5) << "a seam where the picture repeats";
  }
  for (const auto& [sharp, blurred] :
       {std::pair{"roadTwoWay", "roadTwoWayBlur"}, std::pair{"roadOneWay", "roadOneWayBlur"}})
    EXPECT_NEAR(mean(BuiltInPicture(blurred)), mean(BuiltInPicture(sharp)), 2.0) << blurred;
}

// Real frames of a small showroom: a car seen from behind, and the two signs of a pair,
// turned the way the road turns them, seen from the road.
class ShowroomTest : public OffscreenRenderTest {
 protected:
  ShowroomTest() : OffscreenRenderTest(Build(), kWidth, kHeight) {}
  ~ShowroomTest() override {
    engine.reset();
    std::error_code ignored;
    fs::remove_all(Dir(), ignored);
  }
  static fs::path Dir() {
    return fs::path(testing::TempDir()) / ("showroom_" + std::to_string(getpid()));
  }
  static std::string Build() {
    const fs::path dir = Dir();
    fs::create_directories(dir);
    fs::copy(kTemplates, dir / "templates",
             fs::copy_options::recursive | fs::copy_options::overwrite_existing);
    const Json light = {{"name", "light"},
                        {"rotation", {50, 330, 0}},
                        {"components", Json::array({{{"type", "Light"}, {"intensity", 1.1}}})}};
    const Json camera = {
        {"name", "camera"},
        {"position", {0, 4, -32}},
        {"components", Json::array({{{"type", "Camera"}, {"backgroundColor", "#8cc4efff"}}})}};
    Json car = {
        {"name", "car"},
        {"objects", Json::array({light, camera, {{"template", "car_sedan"}, {"name", "sedan"}}})}};
    std::ofstream(dir / "car.json") << car.dump();
    Json near = camera;  // the signs stand high: look at them from close to their face
    near["position"] = {0, 9, -12};
    for (int yaw : {0, 180}) {
      Json sign = {{"name", "sign"},
                   {"objects", Json::array({light,
                                            near,
                                            {{"template", "speedLimitSign"},
                                             {"name", "speedLimitSign"},
                                             {"position", {0, 0, 0}},
                                             {"rotation", {-90, yaw, 0}}}})}};
      std::ofstream(dir / ("sign" + std::to_string(yaw) + ".json")) << sign.dump();
    }
    return dir.string();
  }
  static constexpr int kWidth = 320, kHeight = 180;
};
MOTOVIA_IN_EVERY_GL_DIALECT(ShowroomTest);

TEST_P(ShowroomTest, ABrakingCarLightsUpRedBehindAndItsSignalShowsAmber) {
  ASSERT_TRUE(engine->LoadSceneNow("car"));
  GameObject* sedan = engine->FindObject("sedan");
  ASSERT_NE(sedan, nullptr);
  sedan->GetComponent<Car>()->enabled = false;  // parked
  auto lit = [](int r, int g, int b) { return r > 200 && g < 90 && b < 90; };
  auto amber = [](int r, int g, int b) { return r > 200 && g > 100 && g < 235 && b < 90; };
  const Frame dark = Draw();
  sedan->transform().Find("tailLights")->gameObject().SetActive(true);
  const Frame braking = Draw();
  sedan->transform().Find("turnSignals")->gameObject().SetActive(true);
  const Frame signalling = Draw();
  EXPECT_GT(braking.Count(lit), dark.Count(lit) + 100);
  EXPECT_GT(signalling.Count(amber), braking.Count(amber) + 10);
}

TEST_P(ShowroomTest, BothSignsOfAPairShowTheLimitToTheRoad) {
  for (const char* scene : {"sign0", "sign180"}) {
    SCOPED_TRACE(scene);
    ASSERT_TRUE(engine->LoadSceneNow(scene));
    Frames(1);
    const Frame frame = Draw();
    const size_t white = frame.Count([](int r, int g, int b) {
      return std::min({r, g, b}) > 200;
    });
    const size_t black = frame.Count([](int r, int g, int b) { return std::max({r, g, b}) < 50; });
    const size_t red =
        frame.Count([](int r, int g, int b) { return r > 120 && g < 60 && b < 60; });
    EXPECT_GT(white, 100u);
    EXPECT_GT(black, 30u);
    EXPECT_GT(red, 50u);
  }
}

// Every mesh a car, item, sign or finish template names, with the colours its renderer
// and mesh give it.
struct NamedMesh {
  std::string templ, child, mesh;
};

std::vector<NamedMesh> TemplateMeshes() {
  std::vector<NamedMesh> out;
  for (const char* templ :
       {"car_hatchback", "car_sedan", "car_sports", "car_pickup", "car_van", "car_lorry", "car_bus",
        "itemMoney", "itemTime", "itemCristal", "speedLimitSign", "finish"}) {
    std::ifstream in(kTemplates / (std::string(templ) + ".json"));
    const Json root = Json::parse(in, nullptr, false);
    std::function<void(const Json&)> walk = [&](const Json& j) {
      for (const Json& c : j.value("components", Json::array()))
        if (c.value("type", "") == "MeshRenderer")
          out.push_back({templ, j.value("name", ""), c.value("mesh", "")});
      for (const Json& child : j.value("children", Json::array())) walk(child);
    };
    walk(root);
  }
  return out;
}

TEST(ContentMeshes, CarsItemsSignsAndTheFinishAreShapedNotBoxes) {
  const std::vector<NamedMesh> meshes = TemplateMeshes();
  ASSERT_GT(meshes.size(), 40u);
  const MeshData& cube = BuiltInMesh("cube");
  for (const NamedMesh& m : meshes) {
    SCOPED_TRACE(m.templ + "/" + m.child + ": " + m.mesh);
    ASSERT_TRUE(IsBuiltInMeshName(m.mesh));
    const MeshData& mesh = BuiltInMesh(m.mesh);
    if (m.child == "signalFront" || m.child == "signalRear") continue;  // lamps are boxes
    EXPECT_GT(mesh.vertices.size(), cube.vertices.size());
  }
  // Bodies carry their paint, glass and lamps as colours of their own.
  for (const NamedMesh& m : meshes) {
    if (m.child != "body" && m.child != "cabin" && m.child != "cab") continue;
    std::set<std::tuple<float, float, float>> colours;
    for (const MeshVertex& v : BuiltInMesh(m.mesh).vertices)
      colours.insert({v.color.r, v.color.g, v.color.b});
    EXPECT_GE(colours.size(), 3u) << m.mesh;
  }
  // Lit lamps are brighter than any paint.
  for (const char* lamp : {"carTailLights", "carSignal"})
    for (const MeshVertex& v : BuiltInMesh(lamp).vertices) EXPECT_GT(v.color.r, 1.0f) << lamp;
}

// Closed solids have their back faces left undrawn, which halves a software renderer's
// work on them; a seam left open or a face wound the wrong way round quietly loses that.
TEST(ContentMeshes, TheTrafficAndTheRoadsideFurnitureAreClosedSolids) {
  MeshBuilder b;
  b.Box({0, 0, 0}, {1, 2, 3});
  EXPECT_EQ(SolidWinding(b.Finish()), -1) << "a box";
  b.Cylinder({0, 0, 0}, 1, 0.5f, 0.4f, 7);
  EXPECT_EQ(SolidWinding(b.Finish()), -1) << "a capped cylinder";
  b.Cylinder({0, 0, 0}, 1, 0.5f, 0, 5);
  EXPECT_EQ(SolidWinding(b.Finish()), -1) << "a cone";
  b.Extrude({{0, 0}, {4, 0}, {4, 1}, {3, 2}, {0, 2}}, -1, 1);
  EXPECT_EQ(SolidWinding(b.Finish()), -1) << "an extruded outline";
  b.Cylinder({0, 0, 0}, 1, 0.5f, 0.5f, 8, false);
  EXPECT_EQ(SolidWinding(b.Finish()), 0) << "an open tube";
  // Two closed shapes wound opposite ways: neither side can be left out.
  b.Box({0, 0, 0}, {1, 1, 1});
  b.Triangle({5, 0, 0}, {6, 0, 0}, {5, 1, 0});
  b.Triangle({5, 0, 0}, {5, 1, 0}, {6, 0, 0});
  EXPECT_EQ(SolidWinding(b.Finish()), 0) << "mixed windings";

  for (const NamedMesh& m : TemplateMeshes()) {
    if (m.templ.rfind("car_", 0) != 0) continue;
    EXPECT_NE(SolidWinding(BuiltInMesh(m.mesh)), 0) << m.templ << "/" << m.child << ": " << m.mesh;
  }
  for (const char* mesh : {"carWheelsFar", "carWheelsSpeck", "car_sedan_bodySpeck",
                           "car_sedan_cabinSpeck", "car_bus_bodySpeck", "lampPost", "roadPost",
                           "roadPostFar", "guardrail", "tunnelLamp", "signPole"})
    EXPECT_NE(SolidWinding(BuiltInMesh(mesh)), 0) << mesh;
}

TEST(ContentMeshes, CarWheelsRollInPlaceAsTheCarSpinsThem) {
  // The car spins each wheel about its own z; the wheels must stay inside their place
  // beside the car however far they have turned.
  for (const char* templ : {"car_hatchback", "car_sedan", "car_sports", "car_pickup", "car_van",
                            "car_lorry", "car_bus"}) {
    std::ifstream in(kTemplates / (std::string(templ) + ".json"));
    const Json root = Json::parse(in, nullptr, false);
    for (const Json& child : root["children"]) {
      const std::string name = child.value("name", "");
      if (name != "wFront" && name != "wRear") continue;
      SCOPED_TRACE(std::string(templ) + "/" + name);
      const Vector3 scale{child["scale"][0], child["scale"][1], child["scale"][2]};
      const Vector3 euler{child["rotation"][0], child["rotation"][1], child["rotation"][2]};
      const MeshData& mesh = BuiltInMesh(child["components"][0]["mesh"].get<std::string>());
      Vector3 lo{1e9f}, hi{-1e9f};
      for (float turn : {0.0f, 33.0f, 90.0f, 145.0f}) {
        const Quaternion q = QuaternionFromEuler(euler + Vector3(0, 0, turn));
        for (const MeshVertex& v : mesh.vertices) {
          const Vector3 p = q * (v.position * scale);
          lo = glm::min(lo, p);
          hi = glm::max(hi, p);
        }
      }
      // Across the car: the axle's width; up and along: the wheel's diameter.
      const float width = std::max(scale.x, scale.z), diameter = std::min(scale.x, scale.z);
      EXPECT_LE(hi.x - lo.x, width * 1.06f);
      EXPECT_LE(hi.y - lo.y, diameter * 1.01f);
      EXPECT_LE(hi.z - lo.z, diameter * 1.01f);
      EXPECT_GE(hi.x - lo.x, width * 0.9f);
    }
  }
}

}  // namespace
}  // namespace motovia
