// Engine overhead: one frame of a scene of 1,000 objects, each with a behaviour and a box
// collider, and the load of that scene from its JSON file.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <fstream>

#include "app/RegisterGame.h"
#include "platform/core/Behaviour.h"
#include "platform/core/Collider.h"
#include "platform/core/Engine.h"
#include "platform/core/Time.h"
#include "platform/core/TypeRegistry.h"

namespace motovia {
namespace {

// Drifts along the road and wraps round, as traffic does.
class Drifter : public Behaviour {
 public:
  // The key "speed" here is the one WriteCrowdScene puts in each Drifter's JSON, so the two must
  // change together.
  static void Describe(TypeBuilder<Drifter>& b) { b.Field("speed", &Drifter::speed); }
  float speed = 10;
  void Update() override {
    Vector3 p = transform().localPosition();
    p.z += speed * Time::deltaTime;
    // Subtracting keeps the overshoot: 5002 becomes 2, not 0. One subtraction is enough while a
    // step moves less than 5000 units.
    if (p.z > 5000) p.z -= 5000;
    transform().SetLocalPosition(p);
  }
};

void RegisterBenchTypes(TypeRegistry& r) { r.Add<Drifter>("Drifter"); }

// Writes `count` objects in four lanes (x = -21, -7, 7, 21), 5 units apart along z, and returns
// the folder for the engine to load "crowd" from. Object 13, for example, gets x = -7, z = 65 and
// speed 53; every tenth box is a trigger. An earlier crowd.json is overwritten.
std::filesystem::path WriteCrowdScene(int count) {
  const auto dir = std::filesystem::temp_directory_path() / "motovia-bench-scenes";
  std::filesystem::create_directories(dir);
  Json objects = Json::array();
  for (int i = 0; i < count; ++i) {
    const float lane = static_cast<float>(i % 4) * 14 - 21;
    objects.push_back(
        {{"name", "car" + std::to_string(i)},
         {"position", {lane, 0, i * 5.0f}},
         {"components",
          {{{"type", "Drifter"}, {"speed", 40 + i % 30}},
           {{"type", "BoxCollider"}, {"size", {4, 3, 9}}, {"isTrigger", i % 10 == 0}}}}});
  }
  // The temporary stream closes at the end of this statement, so the file is complete before the
  // folder is returned.
  std::ofstream(dir / "crowd.json") << Json{{"name", "crowd"}, {"objects", objects}}.dump();
  return dir;
}

void BM_FrameOf1000Objects(benchmark::State& state) {
  ResetProgramState();
  Engine engine({WriteCrowdScene(1000)});
  engine.LoadSceneNow("crowd");
  // The first step after the load stays outside the timing.
  engine.Step(1.0f / 60);
  for (auto _ : state) engine.Step(1.0f / 60);
  state.counters["objects"] = static_cast<double>(engine.liveObjectCount());
  // Inverted rate: CPU seconds divided by iterations times 1000, so a 50 µs frame gives 50 ns. The
  // 1000 must match the crowd's size.
  state.counters["perBehaviour_ns"] = benchmark::Counter(
      static_cast<double>(state.iterations()) * 1000, benchmark::Counter::kIsRate |
                                                           benchmark::Counter::kInvert);
}
BENCHMARK(BM_FrameOf1000Objects)->Unit(benchmark::kMicrosecond);

void BM_LoadSceneOf1000Objects(benchmark::State& state) {
  ResetProgramState();
  // Written once, before the loop, so the timing leaves out making the file.
  const auto dir = WriteCrowdScene(1000);
  Engine engine({dir});
  for (auto _ : state) {
    engine.LoadSceneNow("crowd");
    benchmark::DoNotOptimize(engine.liveObjectCount());
  }
}
BENCHMARK(BM_LoadSceneOf1000Objects)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace motovia

int main(int argc, char** argv) {
  // Both registrations come before any benchmark runs, since the benchmarks load scenes that name
  // these types.
  motovia::RegisterGame();
  motovia::TypeRegistry::AddRegistrar(&motovia::RegisterBenchTypes);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
