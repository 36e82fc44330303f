// Frame cost of the GL renderer drawing offscreen at 1280 x 720 (Mesa's llvmpipe where
// there is no GPU): an empty frame, the demo's canvas, and a race road of twelve lake
// tiles with forty car-sized boxes on its lanes standing in for traffic. Each iteration
// waits for the frame to be finished, so the time is the whole frame's.
#include <benchmark/benchmark.h>
#include <epoxy/gl.h>

#include <filesystem>
#include <fstream>
#include <thread>

#include "Scripts/LevelManager.h"
#include "platform/core/Engine.h"
#include "platform/core/TypeRegistry.h"
#include "platform/desktop/OffscreenContext.h"
#include "platform/render/GlRenderer.h"
#include "platform/render/RenderTypes.h"

namespace motovia {
namespace {

namespace fs = std::filesystem;

constexpr int kWidth = 1280, kHeight = 720;

// A scenes folder with the game's templates and a road scene laid by the road manager.
fs::path WriteRoadScenes() {
  const fs::path dir = fs::temp_directory_path() / "motovia-bench-render";
  fs::remove_all(dir);
  fs::create_directories(dir);
  fs::copy(fs::path(MOTOVIA_SCENES_DIR) / "templates", dir / "templates",
           fs::copy_options::recursive);
  Json objects = Json::array();
  objects.push_back({{"name", "light"},
                     {"rotation", {50, 330, 0}},
                     {"components", Json::array({{{"type", "Light"}, {"intensity", 1.1}}})}});
  objects.push_back({{"name", "camera"},
                     {"position", {0, 2, 4}},
                     {"rotation", {6, 0, 0}},
                     {"components", Json::array({{{"type", "Camera"}}})}});
  objects.push_back(
      {{"name", "RoadManager"},
       {"components", Json::array({{{"type", "RoadManager"},
                                    {"roadsLake", {"road_lake_1", "road_lake_2", "road_lake_3"}},
                                    {"road", "road"},
                                    {"roadB", "roadB"},
                                    {"roadBlur", "roadBlur"},
                                    {"roadBBlur", "roadBBlur"},
                                    {"numberOfTiles", 12},
                                    {"tileLength", 120},
                                    {"zSpawn", 0},
                                    {"skyTransform", "sky"},
                                    {"myLight", "@light"}}})}});
  for (int i = 0; i < 40; ++i) {
    const float lane = static_cast<float>(i % 4) * 14 - 21;
    objects.push_back(
        {{"name", "car" + std::to_string(i)},
         {"position", {lane, 0.8, 20 + i * 25.0f}},
         {"scale", {2, 1.6, 4.5}},
         {"components", Json::array({{{"type", "MeshRenderer"},
                                      {"mesh", "cube"},
                                      {"color", {0.7, 0.1 + 0.02 * (i % 10), 0.2, 1}}}})}});
  }
  std::ofstream(dir / "road.json") << Json{{"name", "road"}, {"objects", objects}}.dump();
  return dir;
}

// The GL side of a benchmark; the state skips when this machine cannot draw offscreen.
struct Gl {
  std::unique_ptr<OffscreenContext> context;
  std::unique_ptr<GlOffscreenTarget> target;
  std::unique_ptr<GlRenderer> renderer;
  bool Open(benchmark::State& state) {
    std::string why;
    context = OffscreenContext::Open(&why);
    if (context) target = GlOffscreenTarget::Create(kWidth, kHeight);
    if (target)
      renderer = GlRenderer::Create(fs::path(MOTOVIA_SCENES_DIR) / "resources" / "materials.json");
    if (!renderer) {
      state.SkipWithError(("no offscreen GL: " + why).c_str());
      return false;
    }
    state.SetLabel(context->rendererName() + ", " +
                   std::to_string(std::thread::hardware_concurrency()) + " cores");
    target->Bind();
    return true;
  }
  void Frame(Engine& engine, benchmark::State& state) {
    renderer->Draw(engine, kWidth, kHeight);
    glFinish();
    state.counters["drawCalls"] = renderer->lastFrame().drawCalls;
  }
};

void BM_DrawEmptyFrame(benchmark::State& state) {
  ResetProgramState();
  Engine engine({fs::path(MOTOVIA_SCENES_DIR)});
  Gl gl;
  if (!gl.Open(state)) return;
  for (auto _ : state) gl.Frame(engine, state);
}
BENCHMARK(BM_DrawEmptyFrame)->Unit(benchmark::kMillisecond);

void BM_DrawDemoCanvas(benchmark::State& state) {
  ResetProgramState();
  Engine engine({fs::path(MOTOVIA_SCENES_DIR)});
  engine.LoadSceneNow("demo");
  engine.Step(1.0f / 60);
  Gl gl;
  if (!gl.Open(state)) return;
  for (auto _ : state) gl.Frame(engine, state);
}
BENCHMARK(BM_DrawDemoCanvas)->Unit(benchmark::kMillisecond);

void BM_DrawRaceRoadWithTraffic(benchmark::State& state) {
  ResetProgramState();
  LevelManager::level = 1;
  for (int n = 1; n <= 70; ++n) LevelManager::levelsWays.push_back(n % 2 == 1 ? 1 : 2);
  Engine engine({WriteRoadScenes()});
  engine.LoadSceneNow("road");
  engine.Step(1.0f / 60);
  engine.Step(1.0f / 60);
  Gl gl;
  if (!gl.Open(state)) return;
  for (auto _ : state) gl.Frame(engine, state);
  state.counters["meshes"] = gl.renderer->lastFrame().meshesDrawn;
  state.counters["culled"] = gl.renderer->lastFrame().meshesCulled;
}
BENCHMARK(BM_DrawRaceRoadWithTraffic)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace motovia
