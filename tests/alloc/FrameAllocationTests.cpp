// Once a scene has settled, its frames allocate nothing: the runner's frame (the script,
// the engine's step, the advertising and web polls) and the setting out of its picture,
// in a race under way through full traffic and in the garage. Frames that make objects
// (a car spawned, a road tile laid) are left out, as making an object allocates, and so is
// the odd frame that meets something for the first time.
//
// Set MOTOVIA_ALLOC_TRACE=1 to have the stack of every allocation in the counted frames
// printed, to find the one that came back.
#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "Scripts/Translate.h"
#include "app/RegisterGame.h"
#include "platform/app/Runner.h"
#include "platform/core/Engine.h"
#include "platform/core/TypeRegistry.h"
#include "platform/render/FramePlan.h"
#include "platform/render/MaterialLibrary.h"
#include "tests/alloc/CountingNew.h"

namespace motovia {
namespace {

namespace fs = std::filesystem;

// The planner draws into whatever it asks for, as a window's back end does.
struct AnyTarget : PlanTargets {
  bool ReducedWorld(int, int) override { return true; }
  bool RearPicture() override { return true; }
};

// The newest object's generation: generations come from one counter, so it grows exactly
// when a frame makes an object that lives on.
uint32_t NewestGeneration(const GameObject& object) {
  uint32_t newest = object.id().generation;
  for (const Transform* child : object.transform().children())
    newest = std::max(newest, NewestGeneration(child->gameObject()));
  return newest;
}
uint32_t NewestGeneration(const Engine& engine) {
  uint32_t newest = 0;
  for (const GameObject* root : engine.roots()) newest = std::max(newest, NewestGeneration(*root));
  return newest;
}

struct Ride {
  const char* what;
  std::string args;
  std::string script;
  int settleFrames;  // before the counting starts: the scene loaded, the race started
  int countedFrames;
};

class FrameAllocationTest : public testing::TestWithParam<Ride> {
 protected:
  void SetUp() override {
    dir_ = fs::path(testing::TempDir()) / ("motovia_alloc_" + std::to_string(getpid()));
    fs::remove_all(dir_);
    fs::create_directories(dir_ / "data");
    setenv("MOTOVIA_SCENES", MOTOVIA_SCENES_DIR, 1);
  }
  void TearDown() override {
    unsetenv("MOTOVIA_SCENES");
    std::error_code ec;
    fs::remove_all(dir_, ec);
  }
  fs::path dir_;
};

// Shown by name when a case fails.
void PrintTo(const Ride& ride, std::ostream* out) { *out << ride.what; }

std::vector<std::string> Words(const std::string& line) {
  std::istringstream in(line);
  std::vector<std::string> out;
  for (std::string w; in >> w;) out.push_back(w);
  return out;
}

TEST_P(FrameAllocationTest, SettledFramesAllocateNothing) {
  const Ride& ride = GetParam();
  const fs::path script = dir_ / "script.txt";
  std::ofstream(script) << ride.script;
  std::vector<std::string> args = Words(ride.args);
  const int frames = ride.settleFrames + ride.countedFrames;
  args.insert(args.end(), {"--headless", "--data-dir", (dir_ / "data").string(), "--script",
                           script.string(), "--seconds", std::to_string(frames / 60.0 + 1)});
  Runner run;
  ASSERT_FALSE(run.Start(args).has_value()) << ride.args;
  Engine& engine = Engine::Current();
  const MaterialLibrary materials =
      MaterialLibrary::Load(fs::path(MOTOVIA_SCENES_DIR) / "resources" / "materials.json");
  FramePlanner planner(materials);
  AnyTarget targets;
  FramePlan plan;
  auto frame = [&] {
    run.Frame();
    planner.Build(engine, 1280, 720, targets, plan);
  };
  for (int i = 0; i < ride.settleFrames && !run.finished(); ++i) frame();
  const bool printStacks = std::getenv("MOTOVIA_ALLOC_TRACE") != nullptr;
  int quiet = 0, allocatingFrames = 0;
  uint64_t allocations = 0;
  std::vector<std::string> allocating;
  for (int i = 0; i < ride.countedFrames && !run.finished(); ++i) {
    const uint32_t newestBefore = NewestGeneration(engine);
    alloccount::PrintStacks(printStacks);
    const uint64_t before = alloccount::Count();
    frame();
    const uint64_t made = alloccount::Count() - before;
    alloccount::PrintStacks(false);
    const bool madeObjects = NewestGeneration(engine) != newestBefore;
    if (printStacks) std::fprintf(stderr, "--- frame end%s\n", madeObjects ? ", objects made" : "");
    if (madeObjects) continue;
    ++quiet;
    allocations += made;
    if (made == 0) continue;
    ++allocatingFrames;
    if (allocating.size() < 8)
      allocating.push_back("frame " + std::to_string(engine.frames()) + ": " +
                           std::to_string(made));
  }
  // Now and then a frame may: a mesh, a picture or a label drawn for the first time, a list
  // grown to a new high, a contact, the statistics' once-a-second count. What is done every
  // frame (or every other, as the mirrors' halves are) shows in far more than a quarter.
  std::printf("%s: %d of %d frames that made nothing allocated, %llu times in all\n", ride.what,
              allocatingFrames, quiet, static_cast<unsigned long long>(allocations));
  EXPECT_LE(allocatingFrames * 4, quiet)
      << ride.what << ": " << allocatingFrames << " of " << quiet
      << " frames that made nothing allocated, " << allocations << " times in all; the first:\n"
      << testing::PrintToString(allocating);
  // Most frames make nothing: the check above must have had frames to look at.
  EXPECT_GT(quiet, ride.countedFrames / 2) << ride.what;
  run.Finish();
}

INSTANTIATE_TEST_SUITE_P(
    Scenes, FrameAllocationTest,
    testing::Values(
        // Level 20 with its traffic, flat out; debug mode, so contacts do not end the ride.
        Ride{"race", "--scene race --level 20 --mode 2 --debug --seed 3",
             "0.6 tap btButtons\n0.7 press btAccelerate\n", 20 * 60, 5 * 60},
        Ride{"garage", "--scene bikes --seed 3", "", 2 * 60, 2 * 60}),
    [](const testing::TestParamInfo<Ride>& ride) { return std::string(ride.param.what); });

}  // namespace
}  // namespace motovia

int main(int argc, char** argv) {
  motovia::RegisterGame();
  motovia::Translate::folder = MOTOVIA_SCENES_DIR "/lang";
  motovia::TypeRegistry::Global();
  testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
