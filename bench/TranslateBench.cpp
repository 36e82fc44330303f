// Filling the translation dictionary: as every language change does, from the texts read
// once a run (all of one language, the five composite ones built from the rest), and as the
// first scene start of a run does, reading the language files first.
#include <benchmark/benchmark.h>

#include "Scripts/Translate.h"
#include "platform/core/GameConfig.h"
#include "platform/core/TypeRegistry.h"

namespace motovia {
namespace {

void BM_FillDictionary(benchmark::State& state) {
  Translate::folder = MOTOVIA_SCENES_DIR "/lang";
  // The files and the games-site address are read once per run; the fill after that repeats.
  Translate::ResetDic();
  Translate::SetDic();
  for (auto _ : state) {
    Translate::ResetDic();
    Translate::SetDic();
    benchmark::DoNotOptimize(Translate::dic.size());
  }
  state.counters["texts"] = static_cast<double>(Translate::dic.size());
  Translate::ResetDic();
}
BENCHMARK(BM_FillDictionary)->Unit(benchmark::kMicrosecond);

void BM_ReadLanguageFilesAndFill(benchmark::State& state) {
  Translate::folder = MOTOVIA_SCENES_DIR "/lang";
  for (auto _ : state) {
    // A new run: nothing read yet.
    ResetProgramState();
    Translate::SetDic();
    benchmark::DoNotOptimize(Translate::dic.size());
  }
  Translate::ResetDic();
}
BENCHMARK(BM_ReadLanguageFilesAndFill)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace motovia
