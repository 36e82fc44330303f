// The race with traffic: the cost of one frame of the race scene with 35 live cars (and of
// the same frame with the traffic switched off), of
// making a car among them (with the look for room it takes), and the time of a whole
// headless travel race of level 46 (50,000 m).
#include <benchmark/benchmark.h>

#include <algorithm>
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
#include "platform/core/Collider.h"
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

// The race of level 20 (the heaviest traffic) with 35 cars spread over 2,000 units of
// road ahead of the standing bike, every one started and looking around. Level 20 is
// two-way, and oncoming cars would pass the bike and go: here every car drives with it.
// Null, the benchmark marked skipped, when the scene cannot give that.
CarsManager* SetUp35Cars(Engine& engine, benchmark::State& state) {
  LoadRace(engine, 20, 2, false);
  CarsManager* cars = Find<CarsManager>(engine, "CarsManager");
  GameObject* bike = engine.FindObject("bike");
  if (!cars || !bike || cars->carTemplates.empty()) {
    state.SkipWithError("no race with traffic");
    return nullptr;
  }
  LevelManager::levelsWays[19] = 1;
  // Cars appear 700 ahead of the bike: it is moved up the road for each and put back.
  const Vector3 stand = bike->transform().position();
  for (int i = 1; static_cast<int>(cars->activeCars.size()) < 35 && i < 1000; ++i) {
    bike->transform().SetPosition(stand + Vector3(0, 0, 60.0f * static_cast<float>(i % 35)));
    cars->SpawnCar(i % static_cast<int>(cars->carTemplates.size()), static_cast<float>(i));
    bike->transform().SetPosition(stand);
    engine.Step(kFrame);
  }
  for (int i = 0; i < 60; ++i) engine.Step(kFrame);
  if (cars->activeCars.size() == 35) return cars;
  state.SkipWithError("fewer than 35 cars on the road");
  return nullptr;
}

void BM_RaceFrameWith35Cars(benchmark::State& state) {
  ResetProgramState();
  Engine engine({MOTOVIA_SCENES_DIR});
  CarsManager* cars = SetUp35Cars(engine, state);
  if (!cars) return;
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

// The same race and the same standing bike with the traffic manager switched off and no
// car on the road: what the frame above costs without its traffic.
void BM_RaceFrameWithTrafficOff(benchmark::State& state) {
  ResetProgramState();
  Engine engine({MOTOVIA_SCENES_DIR});
  LoadRace(engine, 20, 2, false);
  GameObject* traffic = engine.FindObject("CarsManager");
  if (!traffic) {
    state.SkipWithError("no traffic manager to switch off");
    return;
  }
  traffic->SetActive(false);
  for (int i = 0; i < 60; ++i) engine.Step(kFrame);
  for (auto _ : state) {
    Game::levelTime = 60;
    engine.Step(kFrame);
  }
  state.counters["objects"] = static_cast<double>(engine.liveObjectCount());
}
BENCHMARK(BM_RaceFrameWithTrafficOff)
    ->Unit(benchmark::kMicrosecond)
    ->Repetitions(5)
    ->ReportAggregatesOnly(true);

// One car made among 35 at the place where cars appear, timed with what it takes to look
// for room there. Range 0: the road there is free. Range 1: all four lanes are taken, so
// every lane is looked at and the car is not made after all. Each car made is taken away
// again, and the frame that removes it runs, untimed, so the road keeps its 35.
void BM_SpawnCarAmong35(benchmark::State& state) {
  ResetProgramState();
  Engine engine({MOTOVIA_SCENES_DIR});
  CarsManager* cars = SetUp35Cars(engine, state);
  if (!cars) return;
  const GameObject* bike = engine.FindObject("bike");
  const bool taken = state.range(0) == 1;
  float farthest = -1e9f;
  for (const Ref<Car>& car : cars->activeCars)
    farthest = std::max(farthest, car->transform().position().z);
  // Where cars appear: among the traffic, or well beyond it.
  const float spawnZ = taken ? farthest : farthest + 500;
  cars->zTopSpawn = spawnZ - bike->transform().position().z;
  if (taken)
    for (int lane = 1; lane <= 4; ++lane) {
      Car& car = *cars->activeCars[static_cast<size_t>(lane - 1)];
      car.lane = lane;
      car.transform().SetPosition({CarsManager::LaneCentre(lane), 0, spawnZ});
    }
  long made = 0;
  float distance = 1e6f;
  for (auto _ : state) {
    cars->SpawnCar(0, distance += 1);
    state.PauseTiming();
    if (cars->activeCars.size() > 35) {
      ++made;
      cars->DeleteCar(static_cast<int>(cars->activeCars.size()) - 1);
    }
    engine.Step(0);  // the removal done; nothing moves
    state.ResumeTiming();
  }
  state.counters["made"] = static_cast<double>(made) / static_cast<double>(state.iterations());
  state.counters["cars"] = static_cast<double>(cars->activeCars.size());
}
BENCHMARK(BM_SpawnCarAmong35)
    ->Arg(0)
    ->Arg(1)
    ->Unit(benchmark::kMicrosecond)
    ->Repetitions(5)
    ->ReportAggregatesOnly(true);

// The look for room alone, in all four lanes, as much as a car among 35 can need of it.
void BM_SpawnRoomCheckAmong35(benchmark::State& state) {
  ResetProgramState();
  Engine engine({MOTOVIA_SCENES_DIR});
  CarsManager* cars = SetUp35Cars(engine, state);
  if (!cars) return;
  const Car& probe = *cars->activeCars[17];
  const Bounds box = probe.collider()->bounds();
  for (auto _ : state) {
    bool free = false;
    for (int lane = 1; lane <= 4; ++lane) {
      Bounds area = box;
      const float shift = CarsManager::LaneCentre(lane) - probe.transform().position().x;
      area.min.x += shift;
      area.max.x += shift;
      area.min.z -= 20;
      area.max.z += 20;
      free |= cars->LaneStretchFree(lane, area.min.z, area.max.z, &probe) &&
              cars->AreaFree(area, &probe);
    }
    benchmark::DoNotOptimize(free);
  }
}
BENCHMARK(BM_SpawnRoomCheckAmong35)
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
