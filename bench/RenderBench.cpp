// Frame cost of the GL renderer drawing offscreen at 1280 x 720 (Mesa's llvmpipe where
// there is no GPU): an empty frame, the demo's canvas, a race road of twelve lake tiles
// with forty car-sized boxes on its lanes standing in for traffic, and the real race of
// level 20 with its full traffic, ridden flat out. Each iteration waits for the frame to
// be finished, so the time is the whole frame's.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <thread>
#include <vector>

#include "Scripts/CarsManager.h"
#include "Scripts/DataManager.h"
#include "Scripts/Game.h"
#include "Scripts/LevelManager.h"
#include "Scripts/RoadManager.h"
#include "Scripts/Settings.h"
#include "bench/PlannerAlone.h"
#include "platform/core/Engine.h"
#include "platform/core/LaunchOptions.h"
#include "platform/core/TypeRegistry.h"
#include "platform/desktop/OffscreenContext.h"
#include "platform/input/Input.h"
#include "platform/render/FramePlan.h"
#include "platform/render/GlApi.h"
#include "platform/render/GlRenderer.h"
#include "platform/render/MaterialLibrary.h"
#include "platform/render/Quality.h"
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
    state.counters["triangles"] = renderer->lastFrame().triangles;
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

// The race of level 20 in mode 2, as the level screen starts it, in debug mode so the bike
// rides through the traffic instead of falling; the throttle is held from the start until
// the road ahead is full of cars. Null when the scene has no traffic manager.
// A frame of the race. Flat out, the bike leaves cars behind faster than the level's rate
// makes new ones; a car more ahead of it, now and then, keeps the road at 35.
void RaceFrame(Engine& engine, CarsManager& cars) {
  static int extra = 0;
  Game::levelTime = 60;  // the clock never runs out here
  if (cars.activeCars.size() < 35 && !cars.carTemplates.empty()) {
    ++extra;
    cars.SpawnCar(extra % static_cast<int>(cars.carTemplates.size()), -static_cast<float>(extra));
  }
  engine.Step(1.0f / 60);
}

CarsManager* RideIntoFullTraffic(Engine& engine) {
  LevelManager::level = 20;
  LevelManager::gameMode = 2;
  DataManager::dicLevels[LevelManager::ScoreKey(1, 1)] = "100";  // no first-ride choice
  GameObject& holder = engine.CreateObject("Settings");
  holder.AddComponent<Settings>()->debug = true;
  engine.KeepAcrossScenes(holder);
  if (!engine.LoadSceneNow("race")) return nullptr;
  for (int i = 0; i < 600 && !Game::raceStart; ++i) engine.Step(1.0f / 60);
  engine.service<InputState>().SetKey(Key::W, true);
  GameObject* o = engine.FindObject("CarsManager");
  CarsManager* cars = o ? o->GetComponent<CarsManager>() : nullptr;
  if (!cars) return nullptr;
  // Up to speed, with the traffic topped up to 35 cars as it thins out behind the bike.
  for (int i = 0; i < 20 * 60; ++i) RaceFrame(engine, *cars);
  return cars;
}

// The race above at a quality preset, drawn offscreen; null, with the state skipped, when
// this machine cannot draw offscreen or the race has no traffic.
CarsManager* OpenRace(Engine& engine, Gl& gl, benchmark::State& state, QualityPreset quality) {
  if (!gl.Open(state)) return nullptr;
  LaunchOptions::quality = static_cast<int>(quality);
  CarsManager* cars = RideIntoFullTraffic(engine);
  LaunchOptions::quality.reset();
  if (!cars) state.SkipWithError("the race scene has no traffic");
  return cars;
}

using Clock = std::chrono::steady_clock;
double Ms(Clock::time_point from, Clock::time_point to) {
  return std::chrono::duration<double, std::milli>(to - from).count();
}

// Milliseconds on a CPU clock (see the race benchmark for which).
double CpuMs(clockid_t clock) {
  timespec t{};
  clock_gettime(clock, &t);
  return static_cast<double>(t.tv_sec) * 1e3 + static_cast<double>(t.tv_nsec) / 1e6;
}

// The typical frame, unmoved by the odd slow one (a road tile laid, a car made).
double Median(std::vector<double> v) {
  if (v.empty()) return 0.0;
  std::nth_element(v.begin(), v.begin() + static_cast<std::ptrdiff_t>(v.size() / 2), v.end());
  return v[v.size() / 2];
}

// One frame of the race under way with full traffic: the game's step and the picture, with
// live mirrors (first argument 1) or their painted glass (0), at a quality preset (second
// argument: 0 low, 1 medium, 2 high).
void BM_RaceFrameWithFullTraffic(benchmark::State& state) {
  ResetProgramState();
  RenderSettings::liveMirrors = state.range(0) != 0;
  const auto quality = static_cast<QualityPreset>(state.range(1));
  state.SetLabel(std::string(RenderSettings::liveMirrors ? "live mirrors" : "painted mirrors") +
                 ", " + Quality::Name(quality));
  Engine engine({fs::path(MOTOVIA_SCENES_DIR)});
  Gl gl;
  CarsManager* cars = OpenRace(engine, gl, state, quality);
  if (!cars) return;
  double carsSeen = 0;
  std::vector<double> frameMs, drawMs;
  // CPU time on a clock: the process's (all the renderer's threads, which a loaded machine
  // cannot hide) or the main thread's own (the race's step and the setting out of the
  // frame, which the renderer's drawing threads wait on).
  auto processMs = [] { return CpuMs(CLOCK_PROCESS_CPUTIME_ID); };
  auto threadMs = [] { return CpuMs(CLOCK_THREAD_CPUTIME_ID); };
  const double cpuStart = processMs();
  double triangles = 0, drawCalls = 0;
  std::vector<double> mainMs, tailMs;
  for (auto _ : state) {
    const auto start = Clock::now();
    const double threadStart = threadMs();
    RaceFrame(engine, *cars);
    const auto stepped = Clock::now();
    // The frame set out, then the wait for the drawing threads to finish it.
    gl.renderer->Draw(engine, kWidth, kHeight);
    const auto setOut = Clock::now();
    glFinish();
    const auto drawn = Clock::now();
    tailMs.push_back(Ms(setOut, drawn));
    mainMs.push_back(threadMs() - threadStart);
    frameMs.push_back(Ms(start, drawn));
    drawMs.push_back(Ms(stepped, drawn));
    carsSeen += static_cast<double>(cars->activeCars.size());
    triangles += gl.renderer->lastFrame().triangles;
    drawCalls += gl.renderer->lastFrame().drawCalls;
  }
  const double frames = static_cast<double>(std::max<int64_t>(1, state.iterations()));
  state.counters["cpuMs"] = (processMs() - cpuStart) / frames;
  state.counters["triangles"] = triangles / frames;
  const double frame = Median(frameMs);
  std::vector<double> sorted = frameMs;
  std::sort(sorted.begin(), sorted.end());
  auto percentile = [&](size_t p) {
    return sorted.empty() ? 0.0 : sorted[std::min(sorted.size() - 1, sorted.size() * p / 100)];
  };
  state.counters["p95Ms"] = percentile(95);
  // How uneven the frames are: the slow tenth against the typical frame.
  state.counters["p90OverMedian"] = frame > 0 ? percentile(90) / frame : 0;
  state.counters["medianMs"] = frame;
  state.counters["drawMedianMs"] = Median(drawMs);
  state.counters["mainCpuMs"] = Median(mainMs);
  state.counters["tailMs"] = Median(tailMs);
  state.counters["fps"] = frame > 0 ? 1000 / frame : 0;
  state.counters["cars"] = carsSeen / static_cast<double>(state.iterations());
  // Per frame, the frames with the mirrors' view and those without alike.
  state.counters["drawCalls"] = drawCalls / frames;
  state.counters["meshes"] = gl.renderer->lastFrame().meshesDrawn;
  state.counters["culled"] = gl.renderer->lastFrame().meshesCulled;
  state.counters["hidden"] = gl.renderer->lastFrame().meshesHidden;
}
BENCHMARK(BM_RaceFrameWithFullTraffic)
    ->Args({1, 2})
    ->Args({0, 2})
    ->Args({1, 1})
    ->Args({1, 0})
    ->Unit(benchmark::kMillisecond)
    ->MinTime(2)
    ->Repetitions(5)
    ->ReportAggregatesOnly(true);

// The setting out of the race's frame above alone, at high with live mirrors: the frame
// plan built from the scene, without GL (the race's step between plans is not timed).
void BM_PlanRaceFrameWithFullTraffic(benchmark::State& state) {
  ResetProgramState();
  Engine engine({fs::path(MOTOVIA_SCENES_DIR)});
  CarsManager* cars = RideIntoFullTraffic(engine);
  if (!cars) {
    state.SkipWithError("the race scene has no traffic");
    return;
  }
  PlannerAlone alone;
  for (auto _ : state) {
    state.PauseTiming();
    RaceFrame(engine, *cars);
    state.ResumeTiming();
    alone.Build(engine, kWidth, kHeight);
  }
  const FramePlan& plan = alone.plan;
  state.counters["groups"] = static_cast<double>(plan.groups.size());
  state.counters["batches"] = static_cast<double>(plan.batches.size());
  state.counters["meshes"] = plan.counts.meshesDrawn;
}
BENCHMARK(BM_PlanRaceFrameWithFullTraffic)->Unit(benchmark::kMillisecond)->MinTime(2);

// Draws the bike under the rider's gloves, or leaves it out.
void ShowCockpitBike(Engine& engine, bool shown) {
  GameObject* bike = engine.FindObject("bike");
  if (!bike) return;
  for (const char* part : {"cockpitFront", "cockpitFrame", "cockpitPaint"})
    if (Transform* t = bike->transform().Find(part))
      if (auto* r = t->gameObject().GetComponent<MeshRenderer>()) r->enabled = shown;
}

// What one of the renderer's measures is worth in the race above, at high: frames with it
// and without it in turns of four (two views of the mirrors each), so that a host whose
// speed changes from minute to minute slows both alike. The argument picks the measure:
// 0 hiding what is behind near solids, 1 sending only the sides of solids that can face
// the eye, 2 leaving the world behind the cockpit unshaded, 3 the outlines of the HUD's
// labels (a cost, not a saving), 4 the bike under the rider's gloves (its front, frame and
// paint; a cost), 5 drawing what lies short of the fog without it. withoutOverWith above 1
// is the part of the frame the measure saves; below 1, the part it costs.
void BM_RaceFrameWithAndWithout(benchmark::State& state) {
  static bool cockpitBike = true;
  struct Measure {
    const char* name;
    bool* on;
  };
  const Measure measures[] = {{"occlusion", &RenderSettings::occlusion},
                              {"facing sets", &RenderSettings::facingSets},
                              {"cover behind pictures", &RenderSettings::coverBehindPictures},
                              {"label outlines", &RenderSettings::labelOutlines},
                              {"cockpit bike", &cockpitBike},
                              {"fog where it reaches", &RenderSettings::fogOnlyWhereItReaches}};
  const Measure& measure = measures[state.range(0)];
  ResetProgramState();
  Engine engine({fs::path(MOTOVIA_SCENES_DIR)});
  Gl gl;
  CarsManager* cars = OpenRace(engine, gl, state, QualityPreset::High);
  if (!cars) return;
  state.SetLabel(measure.name);
  const bool wasOn = *measure.on;
  std::vector<double> frameMs[2], cpuMs[2];  // without, with
  long frame = 0;
  for (auto _ : state) {
    const bool on = (frame++ / 4) % 2 == 0;
    *measure.on = on;
    if (measure.on == &cockpitBike) ShowCockpitBike(engine, on);
    const auto start = Clock::now();
    const double cpuStart = CpuMs(CLOCK_PROCESS_CPUTIME_ID);
    RaceFrame(engine, *cars);
    gl.Frame(engine, state);
    frameMs[on ? 1 : 0].push_back(Ms(start, Clock::now()));
    cpuMs[on ? 1 : 0].push_back(CpuMs(CLOCK_PROCESS_CPUTIME_ID) - cpuStart);
  }
  *measure.on = wasOn;
  if (measure.on == &cockpitBike) ShowCockpitBike(engine, wasOn);
  const double with = Median(frameMs[1]), without = Median(frameMs[0]);
  state.counters["withMs"] = with;
  state.counters["withoutMs"] = without;
  state.counters["withoutOverWith"] = with > 0 ? without / with : 0;
  // The work of all the renderer's threads, which a busier machine could not hide.
  state.counters["withCpuMs"] = Median(cpuMs[1]);
  state.counters["withoutCpuMs"] = Median(cpuMs[0]);
}
BENCHMARK(BM_RaceFrameWithAndWithout)
    ->DenseRange(0, 5)
    ->Unit(benchmark::kMillisecond)
    ->MinTime(2)
    ->Repetitions(3)
    ->ReportAggregatesOnly(true);

// A menu screen from its scene change to its first drawn frame: the scene is built, its
// objects start (the garage makes its 26 pages, the level screen its 70 buttons) and the
// frame is drawn. The first iteration also paints the screen's pictures.
void BM_OpenMenuScreen(benchmark::State& state, const char* scene) {
  ResetProgramState();
  Engine engine({fs::path(MOTOVIA_SCENES_DIR)});
  Gl gl;
  if (!gl.Open(state)) return;
  for (auto _ : state) {
    engine.LoadSceneNow(scene);
    engine.Step(1.0f / 60);  // the controller and the screen start and make their pages
    engine.Step(1.0f / 60);  // the entries and buttons start
    gl.Frame(engine, state);
  }
  state.counters["objects"] = static_cast<double>(engine.liveObjectCount());
}
BENCHMARK_CAPTURE(BM_OpenMenuScreen, garage, "bikes")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_OpenMenuScreen, levels, "levels")->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace motovia
