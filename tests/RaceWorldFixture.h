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
#include "tests/SceneFixture.h"

namespace motovia {

class RaceWorldTest : public SceneTest {
 protected:
  // With plainRoad, the plain road for a race loaded otherwise than by LoadRace; otherwise
  // the road keeps the tiles the race scene lists.
  void LayRoad() {
    if (plainRoad) LayPlainRoad(road());
  }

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
};

}  // namespace motovia
