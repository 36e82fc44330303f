// What the house advertisements cost while the garage shows its banner and a rewarded
// card is up: the objects the cards add, the heap they hold (glibc's count of bytes in
// use, with and without them), and the pictures they keep once drawn (CPU copies, kept
// for the program's life; the GPU holds them again with their smaller levels). One
// iteration: the first showing, with whatever the engine grows for it.
#include <benchmark/benchmark.h>
#include <malloc.h>

#include "platform/ads/HouseAdProvider.h"
#include "platform/core/Engine.h"
#include "platform/core/TypeRegistry.h"
#include "platform/render/PictureLibrary.h"

namespace motovia {
namespace {

void Frames(Engine& engine, AdProvider& ads, int count) {
  for (int i = 0; i < count; ++i) {
    engine.Step(1.0f / 60.0f);
    ads.Advance(1.0f / 60.0f);
  }
}

void BM_HouseAdsWithBannerAndRewardedCard(benchmark::State& state) {
  ResetProgramState();
  Engine engine(EngineOptions{MOTOVIA_SCENES_DIR});
  engine.LoadSceneNow("bikes");
  engine.Step(1.0f / 60.0f);
  size_t objects = 0, heap = 0;
  for (auto _ : state) {
    const size_t objectsBefore = engine.liveObjectCount();
    const size_t heapBefore = mallinfo2().uordblks;
    {
      HouseAdProvider ads;
      const AdHandle banner = ads.Create(AdKind::Banner, "banner", {});
      const AdHandle card = ads.Create(AdKind::Rewarded, "rewarded", {});
      ads.Load(banner);
      ads.Load(card);
      Frames(engine, ads, 60);
      ads.Show(card);
      Frames(engine, ads, 30);
      objects = engine.liveObjectCount() - objectsBefore;
      heap = mallinfo2().uordblks - heapBefore;
      ads.Destroy(card);
      ads.Destroy(banner);
      Frames(engine, ads, 1);
    }
  }
  size_t pictures = 0;
  for (const char* name : {HouseAdProvider::kBannerPicture, HouseAdProvider::kInterstitialPicture,
                           HouseAdProvider::kRewardedPicture})
    pictures += BuiltInPicture(name).rgba.size();
  state.counters["cardObjects"] = static_cast<double>(objects);
  state.counters["heapBytesWhileUp"] = static_cast<double>(heap);
  state.counters["pictureBytes"] = static_cast<double>(pictures);
}
BENCHMARK(BM_HouseAdsWithBannerAndRewardedCard)->Unit(benchmark::kMicrosecond)->Iterations(1);

}  // namespace
}  // namespace motovia
