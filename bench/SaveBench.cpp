// Saving and loading a long-played game: 210 level scores, 26 bikes with every upgrade, both
// entries of all 28 achievements and a few gift codes. In memory (the format alone) and
// through the save file (with its backup and the flush to the disk).
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "platform/storage/NrbfSaveRecord.h"
#include "platform/storage/SaveFile.h"

namespace motovia {
namespace {

// Times the save format by itself and then the trip through the save file, both on the large
// record that FullGame builds. Each benchmark prepares its record, bytes or directory before its
// state loop, so that this work stays out of the measured time. The two file benchmarks each get a
// TempDir of their own, and the load benchmark has to save once first so that there is a file to
// read.
SaveRecord FullGame() {
  SaveRecord r;
  r.curBike = 20;
  r.m = 123456;
  r.mCheck = 654321;
  r.cristal = 40;
  r.lastDailyReward = 20261223;
  r.level = 70;
  // The dictionary has to be created before the loop writes through it.
  r.dicBikes.emplace();
  for (int n = 1; n <= 26; ++n) {
    (*r.dicBikes)["bike" + std::to_string(n) + "_unlocked"] = "1";
    for (const char* upgrade : {"Speed", "Acceleration", "Brakes", "Handling"})
      (*r.dicBikes)["bike" + std::to_string(n) + "_" + upgrade] = "1";
  }
  // Level 2 in mode 3, for example, gets the key level2_score3 and the value 1000 + 74 + 3 = 1077.
  r.dicLevels.emplace();
  for (int n = 1; n <= 70; ++n)
    for (int mode = 1; mode <= 3; ++mode)
      (*r.dicLevels)["level" + std::to_string(n) + "_score" + std::to_string(mode)] =
          std::to_string(1000 + n * 37 + mode);
  // The 28 achievements under their own names (family and goal), each with its progress and
  // unlocked flag.
  const std::pair<const char*, std::vector<int>> families[] = {
      {"TIME", {120, 3600, 36000, 86400, 864000}},
      {"WHEELIE", {10, 1000, 10000, 20000, 50000}},
      {"MONEY_EARNED", {5000, 10000, 50000, 100000}},
      {"LEVEL_PASSED", {10, 20, 50, 100}},
      {"BIKE_BOUGHT", {5, 10, 15}},
      {"CLOSE", {2, 50, 500}},
      {"SPEED", {100, 200, 300, 400}},
  };
  r.dicAchiev.emplace();
  for (const auto& [family, goals] : families)
    for (const int goal : goals) {
      // TIME with goal 120 gives TIME120, and from it the keys TIME120_CURRENT and
      // TIME120_UNLOCKED, so 28 goals make 56 entries.
      const std::string id = family + std::to_string(goal);
      (*r.dicAchiev)[id + "_CURRENT"] = goal;
      (*r.dicAchiev)[id + "_UNLOCKED"] = 1;
    }
  r.dicBtsPos.emplace();
  r.listCodes = std::vector<std::string>{"391827", "104455", "777001"};
  return r;
}

void BM_WriteSaveRecord(benchmark::State& state) {
  const SaveRecord record = FullGame();
  std::size_t size = 0;
  for (auto _ : state) {
    std::string bytes = WriteSaveRecord(record);
    size = bytes.size();
    // Keeps the compiler from dropping the write as unused work.
    benchmark::DoNotOptimize(bytes);
  }
  state.counters["file_bytes"] = static_cast<double>(size);
}
BENCHMARK(BM_WriteSaveRecord);

void BM_ReadSaveRecord(benchmark::State& state) {
  const std::string bytes = WriteSaveRecord(FullGame());
  for (auto _ : state) benchmark::DoNotOptimize(ReadSaveRecord(bytes, nullptr));
}
BENCHMARK(BM_ReadSaveRecord);

struct TempDir {
  TempDir() {
    // mkdtemp replaces the six X characters in place, so the pattern must be a writable string and
    // not a literal.
    std::string pattern =
        (std::filesystem::temp_directory_path() / "motovia-bench-XXXXXX").string();
    path = mkdtemp(pattern.data());
  }
  ~TempDir() { std::filesystem::remove_all(path); }
  std::filesystem::path path;
};

void BM_SaveFileSave(benchmark::State& state) {
  // Declared before the file so that it is destroyed after it, when the directory is no longer
  // needed.
  TempDir dir;
  const SaveFile file(DataDirectory::Open(dir.path));
  const SaveRecord record = FullGame();
  for (auto _ : state) benchmark::DoNotOptimize(file.Save(record));
  // Read after the loop, because the file exists only once a save has run.
  state.counters["file_bytes"] =
      static_cast<double>(std::filesystem::file_size(dir.path / file.name()));
}
BENCHMARK(BM_SaveFileSave)->Unit(benchmark::kMillisecond);

void BM_SaveFileLoad(benchmark::State& state) {
  TempDir dir;
  const SaveFile file(DataDirectory::Open(dir.path));
  file.Save(FullGame());
  for (auto _ : state) benchmark::DoNotOptimize(file.Load());
}
BENCHMARK(BM_SaveFileLoad)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace motovia
