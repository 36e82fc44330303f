// The rendering test scene as a benchmark: the whole frame (engine step, drawing offscreen at
// 1280 x 720, waiting for the frame to finish) with 100 to 20,000 copies of each test object
// in each test material, so the growth of the cost with the work can be read off. The median
// of the frames is the figure; meshes, triangles and draw calls go beside it. Beside it, the
// engine's step alone with the same copies (no drawing, no GL), the logic's share of the frame,
// and the frame's setting out alone (the plan, no GL), the renderer's own work on the CPU.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <thread>
#include <vector>

#include "Scripts/TestScene.h"
#include "bench/PlannerAlone.h"
#include "platform/core/Engine.h"
#include "platform/core/TypeRegistry.h"
#include "platform/desktop/OffscreenContext.h"
#include "platform/render/FramePlan.h"
#include "platform/render/GlApi.h"
#include "platform/render/GlRenderer.h"
#include "platform/render/MaterialLibrary.h"

namespace motovia {
namespace {

namespace fs = std::filesystem;

constexpr int kWidth = 1280, kHeight = 720;
const char* const kObjects[] = {"box", "car", "bike"};
const char* const kMaterials[] = {"flat", "lit", "textured", "fog"};

// The test scene loaded and `count` copies of an object in a material made; null, the
// benchmark marked skipped, when the scene has no TestScene.
TestScene* MakeCopies(Engine& engine, benchmark::State& state, int object, int material,
                      int count) {
  engine.LoadSceneNow("test");
  engine.Step(1.0f / 60);
  TestScene* scene = engine.FindComponent<TestScene>();
  if (!scene) {
    state.SkipWithError("the test scene has no TestScene");
    return nullptr;
  }
  scene->SelectObject(object);
  scene->SelectMaterial(material);
  scene->SetCount(count);
  scene->Create();
  return scene;
}

// The time of an iteration divided among the copies, and which copies they were.
void ReportPerCopy(benchmark::State& state, int object, int count) {
  state.counters["perCopy_ns"] =
      benchmark::Counter(static_cast<double>(state.iterations()) * count,
                         benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
  state.SetLabel(std::string(kObjects[object]) + " " + std::to_string(count));
}

void BM_TestScene(benchmark::State& state) {
  const int object = static_cast<int>(state.range(0));
  const int material = static_cast<int>(state.range(1));
  const int count = static_cast<int>(state.range(2));
  ResetProgramState();
  Engine engine({fs::path(MOTOVIA_SCENES_DIR), false, kWidth, kHeight});
  std::string why;
  auto context = OffscreenContext::Open(&why);
  auto target = context ? GlOffscreenTarget::Create(kWidth, kHeight) : nullptr;
  auto renderer =
      target ? GlRenderer::Create(fs::path(MOTOVIA_SCENES_DIR) / "resources" / "materials.json")
             : nullptr;
  if (!renderer) {
    state.SkipWithError(("no offscreen GL: " + why).c_str());
    return;
  }
  target->Bind();
  if (!MakeCopies(engine, state, object, material, count)) return;
  // Two frames: the first finishes the scene's own changes and uploads what is new.
  for (int i = 0; i < 2; ++i) {
    engine.Step(1.0f / 60);
    renderer->Draw(engine, kWidth, kHeight);
    glFinish();
  }
  std::vector<double> frames;
  for (auto _ : state) {
    const auto start = std::chrono::steady_clock::now();
    engine.Step(1.0f / 60);
    renderer->Draw(engine, kWidth, kHeight);
    glFinish();
    frames.push_back(
        std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start)
            .count());
  }
  std::nth_element(frames.begin(), frames.begin() + static_cast<std::ptrdiff_t>(frames.size() / 2),
                   frames.end());
  state.counters["median_ms"] = frames[frames.size() / 2];
  state.counters["meshes"] = renderer->lastFrame().meshesDrawn;
  state.counters["drawCalls"] = renderer->lastFrame().drawCalls;
  state.counters["triangles"] = renderer->lastFrame().triangles;
  state.SetLabel(std::string(kObjects[object]) + " " + kMaterials[material] + " " +
                 std::to_string(count) + ", " + context->rendererName() + ", " +
                 std::to_string(std::thread::hardware_concurrency()) + " cores");
}
BENCHMARK(BM_TestScene)
    ->ArgsProduct({{0, 1, 2}, {0, 1, 2, 3}, {100, 1000, 5000, 20000}})
    ->Iterations(12)
    ->Unit(benchmark::kMillisecond);

// The game's side of the same frame: the engine step with the copies made as above, nothing
// drawn. What it costs per copy is the engine's per-object cost, whoever draws.
void BM_TestSceneStep(benchmark::State& state) {
  const int object = static_cast<int>(state.range(0));
  const int count = static_cast<int>(state.range(1));
  ResetProgramState();
  Engine engine({fs::path(MOTOVIA_SCENES_DIR), false, kWidth, kHeight});
  if (!MakeCopies(engine, state, object, 0, count)) return;
  for (int i = 0; i < 2; ++i) engine.Step(1.0f / 60);
  for (auto _ : state) engine.Step(1.0f / 60);
  state.counters["objects"] = static_cast<double>(engine.liveObjectCount());
  ReportPerCopy(state, object, count);
}
BENCHMARK(BM_TestSceneStep)
    ->ArgsProduct({{0, 1, 2}, {100, 1000, 5000, 20000}})
    ->Unit(benchmark::kMicrosecond);

// The frame plan alone with the copies made as above, at 1280 x 720 with nothing else
// drawing: what setting out a frame costs the renderer per copy, before any GL.
void BM_TestScenePlan(benchmark::State& state) {
  const int object = static_cast<int>(state.range(0));
  const int count = static_cast<int>(state.range(1));
  ResetProgramState();
  Engine engine({fs::path(MOTOVIA_SCENES_DIR), false, kWidth, kHeight});
  if (!MakeCopies(engine, state, object, 0, count)) return;
  for (int i = 0; i < 2; ++i) engine.Step(1.0f / 60);
  PlannerAlone alone;
  alone.Build(engine, kWidth, kHeight);
  for (auto _ : state) alone.Build(engine, kWidth, kHeight);
  const FramePlan& plan = alone.plan;
  state.counters["batches"] = static_cast<double>(plan.batches.size());
  state.counters["quads"] = static_cast<double>(plan.quadOwners.size());
  state.counters["groups"] = static_cast<double>(plan.groups.size());
  ReportPerCopy(state, object, count);
}
BENCHMARK(BM_TestScenePlan)
    ->ArgsProduct({{0, 1, 2}, {100, 1000, 5000, 20000}})
    ->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace motovia
