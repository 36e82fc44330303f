// Saving the player's button layout in a paused race, as the layout popup's save button
// does it: the buttons' positions taken, the save file and the preferences written (with a
// long-played game in them), the race resumed.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "Scripts/ButtonsManager.h"
#include "Scripts/DataManager.h"
#include "Scripts/Game.h"
#include "Scripts/LevelManager.h"
#include "platform/core/Engine.h"
#include "platform/core/GameObject.h"
#include "platform/core/LaunchOptions.h"
#include "platform/core/TypeRegistry.h"

namespace motovia {
namespace {

void BM_SaveButtonLayout(benchmark::State& state) {
  ResetProgramState();
  std::string pattern =
      (std::filesystem::temp_directory_path() / "motovia-layout-bench-XXXXXX").string();
  const std::filesystem::path dir = mkdtemp(pattern.data());
  LaunchOptions::dataDir = dir;
  Engine engine({MOTOVIA_SCENES_DIR});
  for (int n = 1; n <= 70; ++n)
    for (int mode = 1; mode <= 3; ++mode)
      DataManager::dicLevels[LevelManager::ScoreKey(n, mode)] = std::to_string(1000 + n);
  for (int n = 1; n <= 26; ++n)
    DataManager::dicBikes["bike" + std::to_string(n) + "_unlocked"] = "1";
  LevelManager::level = 1;
  if (!engine.LoadSceneNow("race")) std::abort();
  for (int frame = 0; frame < 5; ++frame) engine.Step(1.0f / 60);
  ButtonsManager* buttons = engine.FindObject("Game")->GetComponent<ButtonsManager>();
  for (auto _ : state) {
    // The pause and the editor the save button is pressed in.
    Game::pause = true;
    Game::settingBts = true;
    buttons->SetConfigBts();
  }
  std::filesystem::remove_all(dir);
}
BENCHMARK(BM_SaveButtonLayout)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace motovia
