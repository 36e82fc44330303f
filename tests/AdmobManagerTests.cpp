// The ad manager against an advertising service the test drives: when interstitials and
// banners come and go, a replaced interstitial request, game time held while a
// full-screen advertisement is open, and rewards that arrive with no race to pay.
#include <gtest/gtest.h>

#include <memory>

#include "Scripts/AdmobManager.h"
#include "Scripts/DataManager.h"
#include "Scripts/Game.h"
#include "Scripts/SceneControl.h"
#include "platform/core/Time.h"
#include "tests/EngineFixture.h"
#include "tests/FakeAdProvider.h"

namespace motovia {
namespace {

class AdmobManagerTest : public EngineTest {
 protected:
  AdmobManagerTest() {
    auto provider = std::make_unique<FakeAdProvider>();
    ads = provider.get();
    SetAdProvider(std::move(provider));
    AdmobManager::CreateSelfInstance();
    manager = AdmobManager::instance.Get();
    Frames(1);
  }
  ~AdmobManagerTest() override {
    engine.reset();  // the manager lets go of its advertisements while the service lives
    SetAdProvider(nullptr);
  }

  // What a scene's start-up asks of the manager, as the scene controller does it.
  void EnterScene(const std::string& name) {
    SceneControl::sameScene = DataManager::scene == name;
    DataManager::scene = name;
    manager->CheckLoadInterstitial();
    manager->CheckLoadRewarded();
    manager->CheckShowBanner();
    manager->CheckDestroyBanner();
    if (!SceneControl::sameScene || name == "race") manager->CheckShowInterstitial();
  }
  void GameSeconds(float s) { Frames(static_cast<int>(s * 4), 0.25f); }
  void Deliver() { ads->Advance(0); }

  FakeAdProvider* ads = nullptr;
  AdmobManager* manager = nullptr;
};

TEST_F(AdmobManagerTest, InterstitialsComeOnSceneChangesAtMostEvery240CountedSeconds) {
  EXPECT_EQ(ads->initialised, 1);
  EnterScene("intro");
  const AdHandle first = ads->Last(AdKind::Interstitial);
  ASSERT_NE(first, 0u);
  EXPECT_EQ(ads->Count(AdKind::Rewarded), 1);
  EXPECT_FALSE(manager->bannerOn);
  ads->FinishLoad(first, true);
  Deliver();
  EXPECT_TRUE(manager->interstitialLoaded);

  GameSeconds(100);
  EnterScene("bikes");
  EXPECT_FALSE(ads->ads[first - 1].shown) << "100 s are not enough";
  EXPECT_TRUE(manager->bannerOn);
  const AdHandle banner = ads->Last(AdKind::Banner);
  EnterScene("race");
  EXPECT_FALSE(manager->bannerOn);
  EXPECT_FALSE(ads->Live(banner));

  // Paused time is not counted.
  const float counted = manager->interstitialTimeElapsed;
  Time::timeScale = 0;
  GameSeconds(300);
  EXPECT_EQ(manager->interstitialTimeElapsed, counted);
  Time::timeScale = 1;

  GameSeconds(240 - counted);
  ASSERT_GE(manager->interstitialTimeElapsed, 240);
  EnterScene("levels");
  EXPECT_TRUE(ads->ads[first - 1].shown);
  EXPECT_TRUE(manager->interstitialOn);
  EXPECT_EQ(manager->interstitialTimeElapsed, 0);
  EXPECT_FALSE(manager->bannerOn) << "no banner under a full-screen advertisement";
  Deliver();  // opened
  EXPECT_EQ(Time::timeScale, 0);
  ads->Close(first);
  Deliver();
  EXPECT_EQ(Time::timeScale, 1);
  EXPECT_FALSE(manager->interstitialOn);
  EXPECT_FALSE(ads->Live(first));
  EXPECT_EQ(ads->Count(AdKind::Interstitial), 2) << "the next one is requested at once";
  EXPECT_TRUE(manager->bannerOn) << "the level screen gets its banner back";

  // The count starts again: a loaded interstitial waits another 240 s.
  ads->FinishLoad(ads->Last(AdKind::Interstitial), true);
  Deliver();
  GameSeconds(60);
  EnterScene("bikes");
  EXPECT_FALSE(ads->ads[ads->Last(AdKind::Interstitial) - 1].shown);
}

TEST_F(AdmobManagerTest, AReplacedInterstitialRequestCannotMarkTheNewOneLoaded) {
  ads->deliverAfterDestroy = true;  // even a careless service
  EnterScene("intro");
  const AdHandle stale = ads->Last(AdKind::Interstitial);
  EnterScene("bikes");  // still loading: requested again
  AdHandle fresh = ads->Last(AdKind::Interstitial);
  ASSERT_NE(stale, fresh);
  EXPECT_FALSE(ads->Live(stale)) << "the old request is let go first";
  ads->FinishLoad(stale, true);
  Deliver();
  EXPECT_FALSE(manager->interstitialLoaded);
  // With 240 s counted nothing is shown, and the count is kept for a real one.
  manager->interstitialTimeElapsed = 250;
  EnterScene("levels");
  EXPECT_EQ(manager->interstitialTimeElapsed, 250);
  fresh = ads->Last(AdKind::Interstitial);  // that start asked once more
  ads->FinishLoad(fresh, true);
  Deliver();
  EXPECT_TRUE(manager->interstitialLoaded);
}

TEST_F(AdmobManagerTest, GameTimeStandsStillWhileAFullScreenAdvertisementIsOpen) {
  const struct {
    const char* name;
    bool rewarded;
    bool pausedMeanwhile;
    float after;
  } rows[] = {{"interstitial", false, false, 1},
              {"rewarded", true, false, 1},
              {"paused under the advertisement", true, true, 0}};
  EnterScene("intro");
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    Game::pause = false;
    Time::timeScale = 1;
    const AdHandle ad = ads->Last(row.rewarded ? AdKind::Rewarded : AdKind::Interstitial);
    ads->FinishLoad(ad, true);
    Deliver();
    if (row.rewarded)
      manager->ShowRewardedAd();
    else
      manager->ShowInterstitialAd();
    Deliver();
    EXPECT_EQ(Time::timeScale, 0);
    const float counted = manager->interstitialTimeElapsed;
    GameSeconds(5);
    EXPECT_EQ(manager->interstitialTimeElapsed, counted);
    if (row.pausedMeanwhile) Game::pause = true;
    ads->Close(ad);
    Deliver();
    EXPECT_EQ(Time::timeScale, row.after);
    EnterScene("intro");  // a fresh rewarded advertisement for the next row
  }
  Game::pause = false;
  Time::timeScale = 1;
}

TEST_F(AdmobManagerTest, ARewardWithNoRaceRunningPaysNothing) {
  EnterScene("bikes");
  const AdHandle ad = ads->Last(AdKind::Rewarded);
  ads->FinishLoad(ad, true);
  Deliver();
  EXPECT_TRUE(AdmobManager::rewardedLoaded);
  const float money = DataManager::m;
  manager->ShowRewardedAd();
  ads->Reward(ad);
  ads->Close(ad);
  Deliver();
  EXPECT_EQ(DataManager::m, money);
  EXPECT_TRUE(LogHas("nothing paid"));
  EXPECT_FALSE(AdmobManager::rewardedLoaded);
  EXPECT_FALSE(manager->rewardedRequested);
  // A failed load is asked for again at the next scene start.
  EnterScene("levels");
  const AdHandle next = ads->Last(AdKind::Rewarded);
  ASSERT_NE(next, ad);
  ads->FinishLoad(next, false);
  Deliver();
  EXPECT_FALSE(manager->rewardedRequested);
  EXPECT_TRUE(LogHas("HandleRewardedAdFailedToLoad event received with message: no fill"));
  EnterScene("bikes");
  EXPECT_EQ(ads->Count(AdKind::Rewarded), 3);
}

}  // namespace
}  // namespace motovia
