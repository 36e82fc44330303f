// The game's own scenes headless through the frame loop, for tests that play them as a
// player would: a race loaded as the level screen loads it, the first ride's start, what
// the race's popups show, and a scenes folder of a test's own beside the game's templates.
#pragma once

#include <cmath>
#include <filesystem>
#include <initializer_list>
#include <string>

#include "Scripts/DataManager.h"
#include "Scripts/Game.h"
#include "Scripts/LevelManager.h"
#include "Scripts/RoadManager.h"
#include "Scripts/Settings.h"
#include "tests/EngineFixture.h"
#include "tests/PopupProbe.h"

namespace motovia {

// A scenes folder of the test's own, named after it: the game's templates and texts, and those of
// `templateFolders`, for a test that writes or copies its scenes there.
inline std::string PrepareScenes(const std::string& kind,
                                 std::initializer_list<std::filesystem::path> templateFolders) {
  namespace fs = std::filesystem;
  const auto* test = testing::UnitTest::GetInstance()->current_test_info();
  std::string name = std::string(test->test_suite_name()) + "_" + test->name();
  for (char& c : name)
    if (c == '/') c = '_';
  const fs::path dir = fs::path(testing::TempDir()) /
                       ("motovia_" + kind + "_" + std::to_string(getpid()) + "_" + name);
  fs::remove_all(dir);
  fs::create_directories(dir / "templates");
  fs::copy(fs::path(MOTOVIA_SCENES_DIR) / "templates", dir / "templates");
  fs::copy(fs::path(MOTOVIA_SCENES_DIR) / "lang", dir / "lang");
  for (const fs::path& from : templateFolders) fs::copy(from, dir / "templates");
  return dir.string();
}

// The bike's z where the race reads exactly `metres`, as 32-bit floats divide.
inline float ZAtMetres(float metres) {
  float z = metres * 3.6f;
  while (z / 3.6f < metres) z = std::nextafter(z, 1e9f);
  while (z / 3.6f > metres) z = std::nextafter(z, -1e9f);
  return z;
}

// Every theme of the road lays only its first tile, which has no tunnel: open road all along.
inline void LayPlainRoad(RoadManager& r) {
  for (auto [list, base] : {std::pair{&r.roadsLake, "road_lake"},
                            {&r.roadsExpress, "road_express"},
                            {&r.roadsDesert, "road_desert"},
                            {&r.roadsMontain, "road_mountains"},
                            {&r.roadsFavela, "road_town"},
                            {&r.roadsSertao, "road_backlands"},
                            {&r.roadsBridge, "road_bridge"}})
    *list = {{std::string(base) + "_1"}};
}

// How a test's race is loaded.
struct RaceStart {
  int level = 1;
  int mode = 1;
  bool debug = false;      // the settings' debug flag: a 1 s countdown, no falls from contacts
  bool firstRide = false;  // a new player's: the steering question holds the countdown
  bool plainRoad = false;  // LayPlainRoad
};

// Loads the race as the level screen would, with a settings record an earlier scene made
// and kept. Unless it is a first ride, level 1 of easy mode has been won before, so the
// countdown starts at once. Stops short of the first frame, so that a test can change the
// scene before its objects start. The settings record; null when the race does not load.
inline Settings* LoadRaceScene(Engine& engine, const RaceStart& race) {
  LevelManager::level = race.level;
  LevelManager::gameMode = race.mode;
  if (!race.firstRide) DataManager::dicLevels[LevelManager::ScoreKey(1, 1)] = "100";
  GameObject& holder = engine.CreateObject("Settings");
  Settings* settings = holder.AddComponent<Settings>();
  settings->debug = race.debug;
  engine.KeepAcrossScenes(holder);
  if (!engine.LoadSceneNow("race")) return nullptr;
  if (race.plainRoad) {
    GameObject* road = engine.FindObject("RoadManager");
    RoadManager* manager = road ? road->GetComponent<RoadManager>() : nullptr;
    if (manager)
      LayPlainRoad(*manager);
    else
      ADD_FAILURE() << "the race has no RoadManager to lay";
  }
  return settings;
}

class SceneTest : public EngineTest {
 protected:
  explicit SceneTest(std::string scenesDir = MOTOVIA_SCENES_DIR)
      : EngineTest(std::move(scenesDir)) {}

  // The race's popups now show these words ("popup LevelFinished", "popup small Fell").
  bool PopupShown(const std::string& words) const {
    return ShownPopups(*engine).find(words) != std::string::npos;
  }

  // The race loaded (LoadRaceScene, with plainRoad) and its first frame run.
  void LoadRace(int level, int mode, bool debug = false, bool firstRide = false) {
    settings = LoadRaceScene(*engine, {level, mode, debug, firstRide, plainRoad});
    ASSERT_TRUE(settings) << "the race did not load";
    Frames(1);
  }
  // The race of a new player: button steering chosen once the choice shows, then the
  // countdown waited out.
  void StartRace(int level, int mode) {
    LoadRace(level, mode, false, true);
    Seconds(0.6);  // the choice's buttons appear after half a second
    Tap("btButtons");
    Seconds(3.1);
    ASSERT_TRUE(Game::raceStart);
  }

  Settings* settings = nullptr;
  bool plainRoad = false;
};

}  // namespace motovia
