// The race with traffic: the cost of one frame of the race scene with 35 live cars, and
// the time of a whole headless travel race of level 46 (50,000 m).
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "Scripts/Bike.h"
#include "Scripts/CarsManager.h"
#include "Scripts/DataManager.h"
#include "Scripts/Game.h"
#include "Scripts/LevelManager.h"
#include "Scripts/RoadManager.h"
#include "Scripts/Settings.h"
#include "platform/core/Engine.h"
#include "platform/core/TypeRegistry.h"

namespace motovia {
namespace {

constexpr float kFrame = 1.0f / 60;

template <class T>
T* Find(Engine& engine, const char* name) {
  GameObject* object = engine.FindObject(name);
  return object ? object->GetComponent<T>() : nullptr;
}

// Loads the race of a level as the level screen would, the countdown waited out.
void LoadRace(Engine& engine, int level, int mode, bool debug) {
  LevelManager::level = level;
  LevelManager::gameMode = mode;
  DataManager::dicLevels[LevelManager::ScoreKey(1, 1)] = "100";  // no first-ride choice
  GameObject& holder = engine.CreateObject("Settings");
  holder.AddComponent<Settings>()->debug = debug;
  engine.KeepAcrossScenes(holder);
  engine.LoadSceneNow("race");
  for (int i = 0; i < 200 && !Game::raceStart; ++i) engine.Step(kFrame);
}

void BM_RaceFrameWith35Cars(benchmark::State& state) {
  ResetProgramState();
  Engine engine({MOTOVIA_SCENES_DIR});
  LoadRace(engine, 20, 2, false);  // the heaviest traffic: 35 cars
  CarsManager* cars = Find<CarsManager>(engine, "CarsManager");
  if (!cars) {
    state.SkipWithError("no CarsManager in the race scene");
    return;
  }
  // The bike stands; the cars drive on ahead of it and stay alive. Level 20 is two-way,
  // and oncoming cars would pass the bike and go: here every car drives with the bike.
  LevelManager::levelsWays[19] = 1;
  for (int i = 1; static_cast<int>(cars->activeCars.size()) < 35; ++i) {
    cars->SpawnCar(i % static_cast<int>(cars->carTemplates.size()), static_cast<float>(i));
    engine.Step(kFrame);
  }
  for (int i = 0; i < 60; ++i) engine.Step(kFrame);  // every car started and looking around
  for (auto _ : state) {
    Game::levelTime = 60;  // the clock never runs out here
    engine.Step(kFrame);
  }
  state.counters["cars"] = static_cast<double>(cars->activeCars.size());
  state.counters["objects"] = static_cast<double>(engine.liveObjectCount());
}
BENCHMARK(BM_RaceFrameWith35Cars)
    ->Unit(benchmark::kMicrosecond)
    ->Repetitions(5)
    ->ReportAggregatesOnly(true);

// A whole travel race of level 46 with the throttle held. Debug mode lets the bike pass
// through the traffic, and the clock is kept from running out, so the race is won at
// 50,000 m as a rider who collects every time item might.
void BM_TravelRaceLevel46(benchmark::State& state) {
  for (auto _ : state) {
    ResetProgramState();
    Engine engine({MOTOVIA_SCENES_DIR});
    LoadRace(engine, 46, 3, true);
    Bike* bike = Find<Bike>(engine, "bike");
    if (!bike) {
      state.SkipWithError("no bike in the race scene");
      return;
    }
    bike->AccelerateDown();
    long frames = 0;
    while (!Game::raceFinish && frames < 200000) {
      Game::levelTime = 60;
      engine.Step(kFrame);
      ++frames;
    }
    state.counters["frames"] = static_cast<double>(frames);
    state.counters["metres"] = Game::distance;
    state.counters["won"] = Game::raceFinishes;
  }
}
BENCHMARK(BM_TravelRaceLevel46)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace
}  // namespace motovia
