// From a won race's last frame to the result popup on screen: how many frames pass between
// the frame whose finish ends the race and the first frame with the popup, and what the
// frame that shows it costs (its manual time; the race frame before it for comparison).
// Level 1 of easy mode, no traffic, ridden flat out.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdlib>
#include <string>

#include "Scripts/DataManager.h"
#include "Scripts/Game.h"
#include "Scripts/LevelManager.h"
#include "platform/core/Engine.h"
#include "platform/core/GameObject.h"
#include "platform/core/TypeRegistry.h"
#include "platform/input/Input.h"

namespace motovia {
namespace {

constexpr float kFrame = 1.0f / 60;

void BM_WinToResultPopup(benchmark::State& state) {
  int framesBetween = 0;
  double ordinary = 0;
  for (auto _ : state) {
    ResetProgramState();
    Engine engine({MOTOVIA_SCENES_DIR});
    LevelManager::level = 1;
    LevelManager::gameMode = 1;
    DataManager::dicLevels[LevelManager::ScoreKey(1, 1)] = "1";  // no steering choice
    if (!engine.LoadSceneNow("race")) std::abort();
    if (GameObject* traffic = engine.FindObject("CarsManager")) traffic->SetActive(false);
    for (int frames = 0; !Game::raceStart; ++frames) {
      if (frames > 600) std::abort();  // the countdown is 3 s
      engine.Step(kFrame);
    }
    engine.service<InputState>().SetKey(Key::W, true);  // the throttle from the start signal on
    double frameSeconds = 0, before = 0;
    const auto timedStep = [&] {
      const auto start = std::chrono::steady_clock::now();
      engine.Step(kFrame);
      before = frameSeconds;
      frameSeconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    };
    for (int frames = 0; !Game::raceFinish; ++frames) {
      if (frames > 60 * 120) std::abort();
      timedStep();
    }
    // The frame that ended the race; the popup may come in it or later.
    double seconds = frameSeconds;
    framesBetween = 0;
    while (!engine.FindObject("popup")) {
      if (++framesBetween > 600) std::abort();
      timedStep();
      seconds = frameSeconds;
    }
    ordinary = before;
    state.SetIterationTime(seconds);
  }
  state.counters["framesAfterLastRaceFrame"] = framesBetween;
  state.counters["gameSeconds"] = framesBetween * kFrame;
  state.counters["frameBeforeUs"] = ordinary * 1e6;
}
BENCHMARK(BM_WinToResultPopup)->UseManualTime()->Unit(benchmark::kMicrosecond)->Iterations(3);

}  // namespace
}  // namespace motovia
