// Filling the translation dictionary, as every language change and the first scene start
// do: all 142 texts of one language, the five composite ones built from the rest.
#include <benchmark/benchmark.h>

#include "Scripts/Translate.h"
#include "platform/core/GameConfig.h"

namespace motovia {
namespace {

void BM_FillDictionary(benchmark::State& state) {
  // The games-site address is read once per run; the fill after that is what repeats.
  GameConfig::Get("gamesSiteEn");
  for (auto _ : state) {
    Translate::ResetDic();
    Translate::SetDic();
    benchmark::DoNotOptimize(Translate::dic.size());
  }
  Translate::ResetDic();
}
BENCHMARK(BM_FillDictionary)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace motovia
