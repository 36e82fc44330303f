// The advertisements in the real scenes, with the house provider and the runner's frame
// order (a frame, then the provider's events): banners in the menus only, interstitials on
// scene changes once 240 s of unpaused game time have been counted, their card over the
// game with its clock held until the player closes it.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <memory>
#include <string>

#include "Scripts/AdmobManager.h"
#include "Scripts/ButtonsManager.h"
#include "Scripts/DataManager.h"
#include "Scripts/Game.h"
#include "Scripts/LevelManager.h"
#include "Scripts/SceneControl.h"
#include "platform/ads/HouseAdProvider.h"
#include "platform/ads/ScriptedAdProvider.h"
#include "platform/core/LaunchOptions.h"
#include "platform/ui/UiSystem.h"
#include "tests/EngineFixture.h"

namespace motovia {
namespace {

namespace fs = std::filesystem;

class AdsRunTest : public EngineTest {
 protected:
  AdsRunTest() : EngineTest(MOTOVIA_SCENES_DIR) {
    SetAdProvider(std::make_unique<HouseAdProvider>());
    // Frames as the runner runs them, each followed by the provider's events; a long frame
    // keeps minutes of game time quick.
    afterFrame = [](float dt) { Ads().Advance(dt); };
    secondsFrameTime = 0.1f;
  }
  ~AdsRunTest() override {
    engine.reset();  // the cards and the manager go while the provider still lives
    SetAdProvider(nullptr);
  }

  // A change of scene as the game's buttons make it, up to the new scene's first frame.
  void GoTo(const std::string& scene) {
    SceneControl::GoToScene(scene);
    Seconds(3.0 / 60, 1.0f / 60);
    ASSERT_EQ(engine->activeSceneName(), scene);
  }
  bool Has(const std::string& name) const { return engine->FindObject(name) != nullptr; }
  AdmobManager& Manager() const { return *AdmobManager::instance; }

  ScratchDataDir data;
};

TEST_F(AdsRunTest, BannersInTheMenusAndAnInterstitialOnceEvery240CountedSeconds) {
  ASSERT_TRUE(engine->LoadSceneNow("intro"));
  Seconds(100);
  EXPECT_NEAR(Manager().interstitialTimeElapsed, 100, 1);
  ASSERT_TRUE(Manager().interstitialLoaded) << "loaded in the intro";

  GoTo("bikes");
  EXPECT_FALSE(Manager().interstitialOn) << "100 s are not enough";
  EXPECT_TRUE(Manager().bannerOn);
  Seconds(HouseAdProvider::kLoadSeconds + 0.1);
  EXPECT_FALSE(Has("adInterstitial"));
  EXPECT_TRUE(Has("imgAdBanner")) << "the strip at the bottom of the garage";

  GoTo("levels");
  EXPECT_TRUE(Has("imgAdBanner")) << "the banner stays from one menu to the next";
  LevelManager::GoToLevel(1);
  Seconds(3.0 / 60, 1.0f / 60);
  ASSERT_EQ(engine->activeSceneName(), "race");
  EXPECT_FALSE(Manager().bannerOn);
  Seconds(1.0 / 60, 1.0f / 60);
  EXPECT_FALSE(Has("adBanner")) << "no banner over the race";

  // Five minutes of pause count nothing.
  const float counted = Manager().interstitialTimeElapsed;
  Game::pause = true;
  Time::timeScale = 0;
  Seconds(300, 0.5f);
  EXPECT_EQ(Manager().interstitialTimeElapsed, counted);
  engine->FindObject("Game")->GetComponent<ButtonsManager>()->ResumeGame();
  ASSERT_EQ(Time::timeScale, 1);

  Seconds(240 - counted + 1);
  ASSERT_GE(Manager().interstitialTimeElapsed, 240);
  GoTo("levels");
  EXPECT_TRUE(Manager().interstitialOn);
  EXPECT_EQ(Manager().interstitialTimeElapsed, 0) << "the count starts again";
  ASSERT_TRUE(Has("adInterstitial"));
  EXPECT_TRUE(Has("imgLoading")) << "the loading overlay under the card";
  EXPECT_FALSE(Manager().bannerOn) << "no banner under a full-screen card";
  // The card is over everything, its clock is the real one and the game's stands still.
  GameObject* top = engine->service<UiSystem>().TopmostAt({640, 360});
  ASSERT_TRUE(top);
  EXPECT_TRUE(top->transform().IsChildOf(engine->FindObject("adInterstitial")->transform()));
  EXPECT_EQ(Time::timeScale, 0);
  const double gameTime = Time::time;
  EXPECT_FALSE(Has("btAdClose"));
  Seconds(HouseAdProvider::kCloseButtonSeconds, 1.0f / 60);
  EXPECT_EQ(Time::time, gameTime);
  EXPECT_EQ(Manager().interstitialTimeElapsed, 0);
  Tap("btAdClose");
  EXPECT_FALSE(Manager().interstitialOn);
  EXPECT_EQ(Time::timeScale, 1);
  EXPECT_TRUE(Manager().bannerOn) << "the level screen gets its banner back";
  Seconds(HouseAdProvider::kLoadSeconds + 0.1);
  EXPECT_FALSE(Has("adInterstitial"));
  EXPECT_TRUE(Has("imgAdBanner"));

  // The next one waits another 240 s.
  Seconds(60);
  GoTo("bikes");
  EXPECT_FALSE(Manager().interstitialOn);
  EXPECT_FALSE(Has("adInterstitial"));
}

// An interstitial that the service fails to show ("--ads fail") counts as closed: the
// menus get their banner back and the next interstitial loads.
TEST_F(AdsRunTest, AnInterstitialThatFailsToShowLeavesTheMenusAsIfItHadClosed) {
  SetAdProvider(std::make_unique<ScriptedAdProvider>(AdOutcome::Fail));
  ASSERT_TRUE(engine->LoadSceneNow("intro"));
  Seconds(241);
  ASSERT_TRUE(Manager().interstitialLoaded);
  const AdHandle first = Manager().interstitial;
  GoTo("levels");
  EXPECT_FALSE(Manager().interstitialOn);
  EXPECT_EQ(Time::timeScale, 1);
  EXPECT_TRUE(Manager().bannerOn);
  EXPECT_NE(Manager().interstitial, first) << "a fresh one is loading";
  EXPECT_TRUE(LogHas("InterstitialFailedToShow event received with message: " +
                     std::string(ScriptedAdProvider::kShowFailedMessage)));
}

}  // namespace
}  // namespace motovia
