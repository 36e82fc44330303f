// The race without traffic (the scene's traffic manager switched off): the cost of one frame
// of a race under way (the race, the bike, the road, the HUD), and a whole 5,000 m level
// ridden headless from the scene's load to the finish, as the runner plays it. The traffic's
// own figures are in TrafficBench.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <string>

#include "Scripts/DataManager.h"
#include "Scripts/Game.h"
#include "Scripts/LevelManager.h"
#include "platform/core/Engine.h"
#include "platform/core/GameObject.h"
#include "platform/core/Time.h"
#include "platform/core/TypeRegistry.h"
#include "platform/input/Input.h"

namespace motovia {
namespace {

constexpr float kFrame = 1.0f / 60;
constexpr int kLongLevel = 46;  // the first of the 5,000 m levels

// A player who has ridden before (no steering choice) on `level` of easy mode, who holds
// the throttle from the start signal on. Returns the frames stepped.
int StartRace(Engine& engine, int level) {
  LevelManager::level = level;
  LevelManager::gameMode = 1;
  DataManager::dicLevels[LevelManager::ScoreKey(1, 1)] = std::to_string(1);
  engine.service<InputState>().SetKey(Key::W, false);
  if (!engine.LoadSceneNow("race")) std::abort();
  if (GameObject* traffic = engine.FindObject("CarsManager")) traffic->SetActive(false);
  int frames = 0;
  for (; !Game::raceStart; ++frames) {
    if (frames > 600) std::abort();  // the countdown is 3 s
    engine.Step(kFrame);
  }
  engine.service<InputState>().SetKey(Key::W, true);
  return frames;
}

// Rides on until the race reads `metres`.
void RideTo(Engine& engine, float metres) {
  for (int frames = 0; Game::distance < metres; ++frames) {
    if (frames > 60 * 60) std::abort();
    engine.Step(kFrame);
  }
}

void BM_RaceFrame(benchmark::State& state) {
  ResetProgramState();
  Engine engine({MOTOVIA_SCENES_DIR});
  // Under way at speed, where the road recycles a tile every second or so.
  StartRace(engine, kLongLevel);
  RideTo(engine, 200);
  for (auto _ : state) {
    engine.Step(kFrame);
    if (Game::raceFinish) {
      state.PauseTiming();
      StartRace(engine, kLongLevel);
      RideTo(engine, 200);
      state.ResumeTiming();
    }
  }
  state.counters["objects"] = static_cast<double>(engine.liveObjectCount());
}
BENCHMARK(BM_RaceFrame)->Unit(benchmark::kMicrosecond)->Repetitions(9)->ReportAggregatesOnly(true);

void BM_WholeLevelHeadless(benchmark::State& state) {
  int frames = 0;
  for (auto _ : state) {
    ResetProgramState();
    Engine engine({MOTOVIA_SCENES_DIR});
    frames = StartRace(engine, kLongLevel);
    for (; !Game::raceFinish; ++frames) {
      if (frames > 60 * 600) std::abort();
      engine.Step(kFrame);
    }
    if (Game::raceFinishes != 1) {
      state.SkipWithError("the ride ended before the finish");
      return;
    }
    benchmark::DoNotOptimize(Game::distance);
  }
  state.counters["frames"] = frames;
  state.counters["raceSeconds"] = frames * kFrame;
  state.counters["metres"] = Game::distance;
}
BENCHMARK(BM_WholeLevelHeadless)->Unit(benchmark::kMillisecond)->Iterations(5);

}  // namespace
}  // namespace motovia
