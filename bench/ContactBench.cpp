// The contact step on its own: the colliders of a race with 35 live cars (road tiles with
// their tunnel markers, items, signs, the bike), with the bike riding on at 300 km/h.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <vector>

#include "Scripts/Car.h"
#include "Scripts/CarsManager.h"
#include "Scripts/DataManager.h"
#include "Scripts/Game.h"
#include "Scripts/LevelManager.h"
#include "Scripts/Settings.h"
#include "platform/core/Collider.h"
#include "platform/core/Engine.h"
#include "platform/core/Time.h"
#include "platform/core/TypeRegistry.h"

namespace motovia {
namespace {

constexpr float kFrame = 1.0f / 60;

void BM_ContactStepWith35Cars(benchmark::State& state) {
  ResetProgramState();
  Engine engine({MOTOVIA_SCENES_DIR});
  LevelManager::level = 20;  // the heaviest traffic: 35 cars
  LevelManager::gameMode = 2;
  DataManager::dicLevels[LevelManager::ScoreKey(1, 1)] = "100";  // no first-ride choice
  GameObject& holder = engine.CreateObject("Settings");
  holder.AddComponent<Settings>()->debug = true;  // the bike rides through the cars
  engine.KeepAcrossScenes(holder);
  engine.LoadSceneNow("race");
  for (int i = 0; i < 200 && !Game::raceStart; ++i) engine.Step(kFrame);
  GameObject* bike = engine.FindObject("bike");
  GameObject* manager = engine.FindObject("CarsManager");
  CarsManager* cars = manager ? manager->GetComponent<CarsManager>() : nullptr;
  if (!bike || !cars) {
    state.SkipWithError("no bike or CarsManager in the race scene");
    return;
  }
  LevelManager::levelsWays[19] = 1;  // every car drives with the bike and stays alive
  for (int i = 1; static_cast<int>(cars->activeCars.size()) < 35; ++i) {
    cars->SpawnCar(i % static_cast<int>(cars->carTemplates.size()), static_cast<float>(i));
    engine.Step(kFrame);
  }
  for (int i = 0; i < 60; ++i) engine.Step(kFrame);

  // The same colliders in a contact system of our own, so only its step is timed.
  ContactSystem contacts;
  std::vector<BoxCollider*> colliders;
  for (GameObject* root : engine.roots())
    root->GetComponentsInChildren<BoxCollider>(colliders, true);
  for (BoxCollider* c : colliders) contacts.Add(*c);

  // The bike rides from 50 units behind the first car to 50 past the last one, then is
  // put back, through lanes 2 and 3 in turn.
  float firstZ = 1e9f, lastZ = -1e9f;
  for (const auto& car : cars->activeCars)
    if (const Car* c = car.Get()) {
      firstZ = std::min(firstZ, c->transform().position().z);
      lastZ = std::max(lastZ, c->transform().position().z);
    }
  const float step = 300 * kFrame;
  float z = firstZ - 50;
  float x = -7;
  Time::deltaTime = kFrame;
  for (auto _ : state) {
    z += step;
    if (z > lastZ + 50) {
      z = firstZ - 50;
      x = -x;
    }
    bike->transform().SetPosition({x, 0, z});
    contacts.Run(kFrame);
  }
  state.counters["colliders"] = static_cast<double>(contacts.colliderCount());
  state.counters["cars"] = static_cast<double>(cars->activeCars.size());
}
BENCHMARK(BM_ContactStepWith35Cars)
    ->Unit(benchmark::kMicrosecond)
    ->Repetitions(5)
    ->ReportAggregatesOnly(true);

}  // namespace
}  // namespace motovia
