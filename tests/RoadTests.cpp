// The streaming road run headless through the frame loop: a small race scene (light,
// camera, bike) with the road object the race scene uses, over the game's real tile and sky
// templates plus a few test tiles for tunnels and road widths.
#include <gmock/gmock.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <set>

#include "Scripts/Bike.h"
#include "Scripts/LevelManager.h"
#include "Scripts/RoadManager.h"
#include "platform/core/Collider.h"
#include "platform/render/RenderTypes.h"
#include "tests/SceneFixture.h"

namespace motovia {
namespace {

namespace fs = std::filesystem;

const fs::path kRoadData = fs::path(MOTOVIA_TEST_DATA_DIR) / "road";

Json ReadJson(const fs::path& path) {
  std::ifstream in(path);
  return Json::parse(in);
}

// The road object exactly as the race scene has it.
Json RaceRoadObject() {
  const Json race = ReadJson(fs::path(MOTOVIA_SCENES_DIR) / "race.json");
  for (const Json& object : race["objects"])
    if (object.value("name", "") == "RoadManager") return object;
  ADD_FAILURE() << "the race scene has no RoadManager";
  return Json::object();
}

Color Rgb(int r, int g, int b) { return Color{r / 255.0f, g / 255.0f, b / 255.0f, 1}; }

// A scenes folder of its own per test: the game's templates and the test tiles, and a scene
// "road" written by each test from scene.json and the road object of the race scene.
class RoadTest : public EngineTest {
 protected:
  RoadTest() : EngineTest(PrepareScenes("road", {kRoadData / "templates"})) {
    dir_ = engine->options().scenesDir;
  }
  ~RoadTest() override {
    engine.reset();
    std::error_code ec;
    fs::remove_all(dir_, ec);
  }

  // Odd levels one-way, even levels two-way, as the level tables have them.
  static void SetWays() {
    LevelManager::levelsWays.clear();
    for (int n = 1; n <= 70; ++n) LevelManager::levelsWays.push_back(n % 2 == 1 ? 1 : 2);
  }

  // Loads the scene at `level` with `overrides` over the road's fields and runs the first
  // frame, in which the road starts.
  void StartRace(int level, const Json& overrides = Json::object(), bool withBike = true) {
    LevelManager::level = level;
    SetWays();
    Json scene = ReadJson(kRoadData / "scene.json");
    if (!withBike) scene["objects"].erase(2);
    Json roadObject = RaceRoadObject();
    roadObject["components"][0].merge_patch(overrides);
    scene["objects"].push_back(roadObject);
    std::ofstream(dir_ / "road.json") << scene.dump(2);
    engine->LoadSceneNow("road");
    if (GameObject* b = engine->FindObject("bike")) {
      bikeObject = b;
      bike = b->GetComponent<Bike>();
      // The road only reads the bike; the tests move it and set its speed themselves.
      bike->SetEnabled(false);
    }
    road = engine->FindObject("RoadManager")->GetComponent<RoadManager>();
    Frames(1);
  }

  void MoveBike(float z) { bikeObject->transform().SetPosition({0, 0, z}); }

  std::string TrackLook(const Ref<GameObject>& tile) const {
    return tile->transform()
        .Find("track")
        ->gameObject()
        .GetComponent<MeshRenderer>()
        ->material.name;
  }
  void SetTrackLook(const Ref<GameObject>& tile, const std::string& name) {
    tile->transform().Find("track")->gameObject().GetComponent<MeshRenderer>()->material.name =
        name;
  }
  std::vector<std::string> Looks() const {
    std::vector<std::string> looks;
    for (const Ref<GameObject>& tile : road->activeTiles) looks.push_back(TrackLook(tile));
    return looks;
  }
  std::vector<float> TileZs() const {
    std::vector<float> zs;
    for (const Ref<GameObject>& tile : road->activeTiles)
      zs.push_back(tile->transform().position().z);
    return zs;
  }
  // Steps frames until the surface of the newest tile changes; the tick is 0.1 s, six frames.
  bool StepUntilLookChanges() {
    const std::string before = TrackLook(road->activeTiles.back());
    for (int i = 0; i < 7; ++i) {
      Frames(1);
      if (TrackLook(road->activeTiles.back()) != before) return true;
    }
    return false;
  }

  fs::path dir_;
  GameObject* bikeObject = nullptr;
  Bike* bike = nullptr;
  RoadManager* road = nullptr;
};

// The road object of the race scene, read back as the list of templates per theme.
std::vector<std::vector<std::string>> ThemeArrays() {
  const Json data = RaceRoadObject();
  const Json& c = data["components"][0];
  std::vector<std::vector<std::string>> arrays;
  for (const char* key : {"roadsLake", "roadsExpress", "roadsDesert", "roadsMontain", "roadsFavela",
                          "roadsSertao", "roadsBridge"})
    arrays.push_back(c[key].get<std::vector<std::string>>());
  return arrays;
}

TEST_F(RoadTest, LevelPicksThemeTilesSkyLightFogAndBackground) {
  const Vector3 sceneRotation(50, 330, 0);
  const float sceneIntensity = 1.3f;
  const Color sceneFog = RenderSettings::fogColor;
  const Color sceneAmbient = RenderSettings::ambientLight;
  const Color sceneBackground = Rgb(0x40, 0x80, 0xc0);
  const Vector3 dryRotation(30, 140, 0);
  const Color dryFog = Rgb(255, 230, 220);
  struct Row {
    int level;
    int theme;
    int tiles;  // index into the theme arrays
    int sky;
    float intensity;
    Vector3 rotation;
    Color fog, ambient, background;
  };
  const Row rows[] = {
      {1, 1, 0, 1, sceneIntensity, sceneRotation, sceneFog, sceneAmbient, sceneBackground},
      {10, 1, 0, 1, sceneIntensity, sceneRotation, sceneFog, sceneAmbient, sceneBackground},
      {11, 2, 1, 2, sceneIntensity, sceneRotation, sceneFog, sceneAmbient, sceneBackground},
      {21, 3, 2, 3, 1, dryRotation, dryFog, Rgb(160, 160, 160), sceneBackground},
      {35, 4, 3, 4, 0.8f, sceneRotation, sceneFog, Rgb(130, 130, 140), Rgb(207, 208, 216)},
      {41, 5, 4, 5, 1, sceneRotation, sceneFog, Rgb(170, 170, 170), sceneBackground},
      {60, 6, 5, 6, 1, dryRotation, dryFog, Rgb(160, 160, 160), sceneBackground},
      {61, 7, 6, 2, 1, sceneRotation, sceneFog, Rgb(170, 170, 170), sceneBackground},
      {70, 7, 6, 2, 1, sceneRotation, sceneFog, Rgb(170, 170, 170), sceneBackground},
      // Outside the catalogue: no theme, the lake road and sky, the scene's own light.
      {0, 0, 0, 1, sceneIntensity, sceneRotation, sceneFog, sceneAmbient, sceneBackground},
      {71, 0, 0, 1, sceneIntensity, sceneRotation, sceneFog, sceneAmbient, sceneBackground},
  };
  const auto arrays = ThemeArrays();
  for (const Row& row : rows) {
    SCOPED_TRACE("level " + std::to_string(row.level));
    FreshRun();
    StartRace(row.level);
    EXPECT_EQ(road->theme, row.theme);
    const std::vector<std::string>& expected = arrays[static_cast<size_t>(row.tiles)];
    std::vector<std::string> templates;
    for (const TemplateRef& t : road->tileTemplates) templates.push_back(t.name);
    EXPECT_EQ(templates, expected);
    ASSERT_EQ(road->activeTiles.size(), 12u);
    EXPECT_EQ(road->activeTiles.front()->name(), expected.front());  // the start is index 0
    for (const Ref<GameObject>& tile : road->activeTiles)
      EXPECT_THAT(expected, testing::Contains(tile->name()));

    ASSERT_TRUE(road->skyInstance);
    for (int n = 1; n <= 6; ++n)
      EXPECT_EQ(
          road->skyInstance->transform().Find("sky" + std::to_string(n))->gameObject().activeSelf(),
          n == row.sky)
          << "sky" << n;

    Light* light = engine->FindObject("light")->GetComponent<Light>();
    EXPECT_FLOAT_EQ(light->intensity, row.intensity);
    EXPECT_EQ(light->transform().localEulerAngles(), row.rotation);
    EXPECT_EQ(RenderSettings::fogColor, row.fog);
    EXPECT_EQ(RenderSettings::ambientLight, row.ambient);
    EXPECT_EQ(engine->FindObject("camera")->GetComponent<Camera>()->backgroundColor,
              row.background);
    EXPECT_EQ(LogHas("has no theme"), row.theme == 0);
  }
}

TEST_F(RoadTest, OneWayLevelsLayTheOneWaySurfaceOnEveryTile) {
  const struct {
    int level;
    const char* look;
  } rows[] = {{1, "roadB"}, {2, "road"}, {33, "roadB"}, {70, "road"}};
  for (const auto& row : rows) {
    SCOPED_TRACE("level " + std::to_string(row.level));
    FreshRun();
    StartRace(row.level);
    EXPECT_THAT(Looks(), testing::Each(std::string(row.look)));
    // Tiles laid later get it too.
    MoveBike(700);
    Frames(8);
    EXPECT_GT(road->activeTiles.front()->transform().position().z, 0);
    EXPECT_THAT(Looks(), testing::Each(std::string(row.look)));
  }
}

TEST_F(RoadTest, OldestTileGoesOnceTheBikeIsHalfATilePastItOnePerFrame) {
  StartRace(2);
  ASSERT_EQ(road->activeTiles.size(), 12u);
  EXPECT_EQ(TileZs().front(), 0);
  EXPECT_EQ(TileZs().back(), 1320);
  EXPECT_EQ(road->zSpawn, 1440);

  // Exactly half a tile past the oldest tile's origin: it stays.
  MoveBike(60);
  Frames(3);
  EXPECT_EQ(TileZs().front(), 0);
  EXPECT_EQ(road->zSpawn, 1440);

  Ref<GameObject> oldest = road->activeTiles.front();
  MoveBike(60.01f);
  Frames(1);
  EXPECT_FALSE(oldest);  // destroyed, not just dropped from the list
  EXPECT_EQ(road->activeTiles.size(), 12u);
  EXPECT_EQ(TileZs().front(), 120);
  EXPECT_EQ(TileZs().back(), 1440);
  EXPECT_EQ(road->zSpawn, 1560);

  // Far ahead: one tile a frame until the oldest is the one under the bike.
  MoveBike(1000);
  std::vector<float> fronts;
  for (int i = 0; i < 10; ++i) {
    Frames(1);
    EXPECT_EQ(road->activeTiles.size(), 12u);
    fronts.push_back(TileZs().front());
  }
  EXPECT_THAT(fronts, testing::ElementsAre(240, 360, 480, 600, 720, 840, 960, 960, 960, 960));
  EXPECT_EQ(road->zSpawn, 960 + 12 * 120);
  const std::vector<float> zs = TileZs();
  for (size_t i = 1; i < zs.size(); ++i) EXPECT_EQ(zs[i] - zs[i - 1], 120);
}

TEST_F(RoadTest, SurfaceBlursAtFiftyAndClearsBelowOnTheTicks) {
  StartRace(1);  // one-way: roadB
  // Looks that are not one of the four road surfaces are left alone; per-object copies of
  // a surface count as the surface.
  SetTrackLook(road->activeTiles[3], "gravel");
  SetTrackLook(road->activeTiles[4], "road (Instance)");

  bike->speed = 50;
  ASSERT_TRUE(StepUntilLookChanges());
  std::vector<std::string> looks = Looks();
  EXPECT_EQ(looks[3], "gravel");
  EXPECT_EQ(looks[4], "roadBlur");
  looks.erase(looks.begin() + 3, looks.begin() + 5);
  EXPECT_THAT(looks, testing::Each(std::string("roadBBlur")));

  // A tile laid between two ticks shows its plain look until the next one.
  MoveBike(61);
  Frames(1);
  EXPECT_EQ(TrackLook(road->activeTiles.back()), "roadB");
  EXPECT_EQ(TrackLook(road->activeTiles.front()), "roadBBlur");
  ASSERT_TRUE(StepUntilLookChanges());
  EXPECT_EQ(TrackLook(road->activeTiles.back()), "roadBBlur");

  bike->speed = 49.9f;
  ASSERT_TRUE(StepUntilLookChanges());
  looks = Looks();
  EXPECT_EQ(looks[2], "gravel");  // one tile has gone since
  EXPECT_EQ(looks[3], "road");
  looks.erase(looks.begin() + 2, looks.begin() + 4);
  EXPECT_THAT(looks, testing::Each(std::string("roadB")));
}

TEST_F(RoadTest, TunnelsSpanTheirEndsInclusiveInEitherOrder) {
  StartRace(1, Json::parse(R"({"roadsLake": ["test_plain"]})"));
  road->tileTemplates = {{"test_tunnel"}, {"test_tunnel_reversed"}, {"test_tunnel_open"}};
  road->SpawnTile(0);  // at 1440: start 1410, end 1470
  road->SpawnTile(1);  // at 1560: start 1590, end 1530
  road->SpawnTile(2);  // at 1680: a start without an end counts for nothing
  const struct {
    float z;
    bool inside;
  } rows[] = {{1410, true},  {1470, true},  {1440, true}, {1409.99f, false}, {1470.01f, false},
              {1530, true},  {1590, true},  {1560, true}, {1529.99f, false}, {1590.01f, false},
              {1500, false}, {1680, false}, {0, false},   {-30, false}};
  for (const auto& row : rows) EXPECT_EQ(road->IsInTunnel(row.z), row.inside) << "z " << row.z;
}

TEST_F(RoadTest, RoadEdgesComeFromTheTrackUnderTheBike) {
  // No road in the scene at all.
  EXPECT_EQ(RoadManager::GetTrackBoundX("right"), 0);

  StartRace(2, Json::parse(R"({"roadsLake": ["test_plain"]})"));
  const struct {
    const char* direction;
    float bound;
  } wide[] = {{"right", 25.5f}, {"left", -25.5f}, {"other", 0}, {"", 0}, {"Right", 0}};
  for (const auto& row : wide)
    EXPECT_EQ(RoadManager::GetTrackBoundX(row.direction), row.bound) << row.direction;

  // A narrower tile under the bike narrows the road.
  road->activeTiles.front() = engine->Instantiate("test_narrow");
  EXPECT_EQ(RoadManager::GetTrackBoundX("right"), 17.5f);
  EXPECT_EQ(RoadManager::GetTrackBoundX("left"), -17.5f);
}

TEST_F(RoadTest, SkyRidesAheadOfTheBike) {
  StartRace(15);
  EXPECT_EQ(road->skyInstance->transform().position(), Vector3(0, 0, 400));
  for (float z : {500.0f, 1234.5f}) {
    bikeObject->transform().SetPosition({12, 3, z});
    Frames(1);
    EXPECT_EQ(road->skyInstance->transform().position(), Vector3(0, 0, z + 400));
  }
}

TEST_F(RoadTest, BadRoadDataIsReportedAndTheRaceGoesOn) {
  const struct {
    const char* overrides;
    const char* line;
    size_t tiles;
  } rows[] = {
      {R"({"roadsLake": []})", "theme 1 has no tile templates", 0},
      {R"({"numberOfTiles": 0})", "numberOfTiles 0 is not positive; using 12", 12},
      {R"({"tileLength": -5})", "tileLength is not a positive length; using 120", 12},
      {R"({"skyTransform": null})", "no sky template", 12},
      {R"({"roadsLake": ["nosuch", "road_lake_2"]})",
       "tile template \"nosuch\", which does not exist; it is left out", 12},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.overrides);
    FreshRun();
    StartRace(5, Json::parse(row.overrides));
    EXPECT_TRUE(LogHas(row.line));
    MoveBike(5000);
    bike->speed = 120;
    Frames(60);
    EXPECT_EQ(road->activeTiles.size(), row.tiles);
    // Whatever was left of the data, the tiles still line up without holes.
    const std::vector<float> zs = TileZs();
    for (size_t i = 1; i < zs.size(); ++i) EXPECT_EQ(zs[i] - zs[i - 1], 120);
  }

  FreshRun();
  StartRace(5, Json::object(), /*withBike=*/false);
  EXPECT_TRUE(LogHas("RoadManager: no scene object \"bike\""));
  Frames(10);
  EXPECT_EQ(road->activeTiles.size(), 12u);
  EXPECT_EQ(road->activeTiles.front()->transform().position().z, 0);
}

// The game's own tiles, sky and materials keep the promises the road relies on.
TEST_F(RoadTest, GameTilesSkyAndMaterialsFitTheRoad) {
  std::set<std::string> materialsNamed;
  auto collect = [&](GameObject& root) {
    std::vector<MeshRenderer*> renderers;
    root.GetComponentsInChildren(renderers, true);
    for (MeshRenderer* r : renderers) materialsNamed.insert(r->material.name);
  };
  int tunnels = 0;
  for (const auto& theme : ThemeArrays()) {
    EXPECT_GE(theme.size(), 2u);
    for (const std::string& name : theme) {
      SCOPED_TRACE(name);
      GameObject* tile = engine->Instantiate(name, {0, 0, 600});
      ASSERT_NE(tile, nullptr);
      collect(*tile);
      Transform* track = tile->transform().Find("track");
      ASSERT_NE(track, nullptr);
      MeshRenderer* surface = track->gameObject().GetComponent<MeshRenderer>();
      ASSERT_NE(surface, nullptr);
      EXPECT_EQ(surface->mesh, "roadTile");
      EXPECT_EQ(surface->material.name, "road");
      BoxCollider* collider = track->gameObject().GetComponent<BoxCollider>();
      ASSERT_NE(collider, nullptr);
      EXPECT_FALSE(collider->contacts);
      const Bounds bounds = collider->bounds();
      EXPECT_EQ(bounds.size().x, 56);
      EXPECT_EQ(bounds.size().z, 120);
      EXPECT_EQ(bounds.center().x, 0);
      EXPECT_EQ(bounds.center().z, 600);
      EXPECT_GT(tile->transform().childCount(), 3u) << "scenery beside the road";

      Transform* start = tile->transform().Find("tunnelStart");
      Transform* end = tile->transform().Find("tunnelEnd");
      EXPECT_EQ(start == nullptr, end == nullptr);
      if (!start || !end) continue;
      ++tunnels;
      for (Transform* gate : {start, end}) {
        BoxCollider* trigger = gate->gameObject().GetComponent<BoxCollider>();
        ASSERT_NE(trigger, nullptr);
        EXPECT_TRUE(trigger->isTrigger);
        EXPECT_LE(trigger->bounds().min.x, -28 - 10);
        EXPECT_GE(trigger->bounds().max.x, 28 + 10);
        EXPECT_GT(gate->position().z, 540);
        EXPECT_LT(gate->position().z, 660);
      }
      EXPECT_LT(start->position().z, end->position().z);
    }
  }
  EXPECT_GE(tunnels, 3);

  GameObject* sky = engine->Instantiate("sky");
  ASSERT_NE(sky, nullptr);
  collect(*sky);
  for (int n = 1; n <= 6; ++n) EXPECT_NE(sky->transform().Find("sky" + std::to_string(n)), nullptr);

  std::set<std::string> materialsListed;
  for (const Json& m : ReadJson(fs::path(MOTOVIA_SCENES_DIR) / "resources" / "materials.json")) {
    EXPECT_TRUE(m["name"].is_string() && m["color"].is_string() && m.contains("texture"))
        << m.dump();
    EXPECT_TRUE(materialsListed.insert(m["name"].get<std::string>()).second)
        << "twice: " << m.dump();
  }
  for (const char* look : {"road", "roadB", "roadBlur", "roadBBlur"}) materialsNamed.insert(look);
  for (const std::string& name : materialsNamed) EXPECT_TRUE(materialsListed.count(name)) << name;
  // The road's template files load without complaint.
  EXPECT_FALSE(LogHas("templates/road_"));
  EXPECT_FALSE(LogHas("templates/sky"));
}

}  // namespace
}  // namespace motovia
