// The real race scene, headless, for tests of the traffic, the road's items and the
// race's scoring: a chosen level and mode, the road laid, and helpers to put the bike and
// traffic cars where a case needs them.
#pragma once

#include <cmath>
#include <string>
#include <vector>

#include "Scripts/Bike.h"
#include "Scripts/Car.h"
#include "Scripts/CarsManager.h"
#include "Scripts/DataManager.h"
#include "Scripts/Game.h"
#include "Scripts/LevelManager.h"
#include "Scripts/RoadManager.h"
#include "Scripts/Settings.h"
#include "tests/EngineFixture.h"

namespace motovia {

class RaceWorldTest : public EngineTest {
 protected:
  RaceWorldTest() : EngineTest(MOTOVIA_SCENES_DIR) {}

  // Loads the race of a level as the level screen would, with a settings record kept from
  // an earlier scene. Unless firstRide, level 1 of easy mode has been won before, so the
  // countdown starts at once. Runs the first frame.
  void LoadRace(int level, int mode, bool debug = false, bool firstRide = false) {
    LevelManager::level = level;
    LevelManager::gameMode = mode;
    if (!firstRide) DataManager::dicLevels[LevelManager::ScoreKey(1, 1)] = "100";
    GameObject& holder = engine->CreateObject("Settings");
    settings = holder.AddComponent<Settings>();
    settings->debug = debug;
    engine->KeepAcrossScenes(holder);
    ASSERT_TRUE(engine->LoadSceneNow("race"));
    LayRoad();
    Frames(1);
  }

  // With plainRoad every theme lays only its first tile, which has no tunnel; otherwise the
  // road keeps the tiles the race scene lists.
  void LayRoad() {
    if (!plainRoad) return;
    RoadManager& r = road();
    for (auto [list, base] : {std::pair{&r.roadsLake, "road_lake"},
                              {&r.roadsExpress, "road_express"},
                              {&r.roadsDesert, "road_desert"},
                              {&r.roadsMontain, "road_mountains"},
                              {&r.roadsFavela, "road_town"},
                              {&r.roadsSertao, "road_backlands"},
                              {&r.roadsBridge, "road_bridge"}})
      *list = {{std::string(base) + "_1"}};
  }

  // A fresh program and engine inside one test, for tables of whole races.
  void FreshRun() {
    engine.reset();
    ResetProgramState();
    engine = std::make_unique<Engine>(EngineOptions{MOTOVIA_SCENES_DIR});
  }

  void Seconds(float s) { Frames(static_cast<int>(std::lround(s * 60))); }

  template <class T>
  T& Get(const std::string& objectName) {
    GameObject* found = engine->FindObject(objectName);
    T* t = found ? found->GetComponent<T>() : nullptr;
    if (!t) ADD_FAILURE() << "no " << objectName << " with the component asked for";
    return *t;
  }
  Bike& bike() { return Get<Bike>("bike"); }
  Game& game() { return Get<Game>("Game"); }
  RoadManager& road() { return Get<RoadManager>("RoadManager"); }
  CarsManager& cars() { return Get<CarsManager>("CarsManager"); }

  // The bike's z where the race reads exactly `metres`, as 32-bit floats divide.
  static float ZAtMetres(float metres) {
    float z = metres * 3.6f;
    while (z / 3.6f < metres) z = std::nextafter(z, 1e9f);
    while (z / 3.6f > metres) z = std::nextafter(z, -1e9f);
    return z;
  }
  void PlaceBike(float x, float z) { bike().transform().SetPosition({x, 0, z}); }
  void PlaceBikeAtMetres(float metres) { PlaceBike(0, ZAtMetres(metres)); }

  // A traffic car of a template in a lane and direction, at a z, known to the manager;
  // its start (the speed draw, the neighbour timer) runs in the next frame.
  Car& AddCar(const std::string& templ, int lane, const std::string& goingTo, float z,
              float xOffset = 0) {
    GameObject* object =
        RoadManager::PlaceTemplate({templ}, CarsManager::LaneCentre(lane) + xOffset, z);
    EXPECT_NE(object, nullptr) << templ;
    Car* car = object->GetComponent<Car>();
    car->lane = lane;
    car->goingTo = goingTo;
    if (goingTo == "down") object->transform().SetLocalEulerAngles({0, 180, 0});
    cars().activeCars.push_back(car);
    return *car;
  }
  // Fixes a car's cruising and present speed (after its start has drawn them).
  static void SetSpeeds(Car& car, float original, float now) {
    car.originalSpeed = original;
    car.speed = now;
  }
  static float Z(const Component& c) { return c.transform().position().z; }
  static float X(const Component& c) { return c.transform().position().x; }

  Settings* settings = nullptr;
  bool plainRoad = false;
};

}  // namespace motovia
