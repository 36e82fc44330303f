// Popups own the screen, in the real scenes headless: while one is open, taps on what lies
// under it (the garage's arrows and upgrade icons, the race's pause button) reach nothing
// and the game's keys act only as the popup on top allows (R restarts a paused race,
// Escape resumes it; nothing pauses from under a continue offer or a result); the popup's
// own buttons work, and a notice that comes and goes by itself lies above without
// taking anything.
#include <gtest/gtest.h>

#include <string>

#include "Scripts/Bike.h"
#include "Scripts/BikesManager.h"
#include "Scripts/DataManager.h"
#include "Scripts/Game.h"
#include "Scripts/LevelManager.h"
#include "Scripts/PageSwiper.h"
#include "Scripts/PopupManager.h"
#include "platform/core/LaunchOptions.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/UiSystem.h"
#include "tests/EngineFixture.h"

namespace motovia {
namespace {

class PopupScreenTest : public EngineTest {
 protected:
  PopupScreenTest() : EngineTest(MOTOVIA_SCENES_DIR) { LaunchOptions::language = 0; }

  UiSystem& Ui() const { return engine->service<UiSystem>(); }
  // The live popup of that name under the scene's canvas, or null.
  GameObject* Popup(const std::string& name) const {
    GameObject* canvas = engine->FindObject("Canvas");
    Transform* found = canvas ? canvas->transform().Find(name) : nullptr;
    return found && !found->gameObject().destroying() ? &found->gameObject() : nullptr;
  }
  // Whether what a finger on the element's centre touches belongs to the popup.
  bool CoveredBy(const std::string& element, const GameObject& popup) {
    const GameObject* hit = Ui().TopmostAt(CentreOf(element));
    for (const Transform* t = hit ? &hit->transform() : nullptr; t; t = t->parent())
      if (&t->gameObject() == &popup) return true;
    return false;
  }
  const Canvas* TopModal() const { return Ui().TopModal(); }
  const Canvas* LayerOf(const GameObject* popup) const {
    return popup ? popup->GetComponent<Canvas>() : nullptr;
  }
  PopupManager& Popups() const {
    return *engine->FindObject("PopupManager")->GetComponent<PopupManager>();
  }
  Bike& TheBike() const { return *engine->FindObject("bike")->GetComponent<Bike>(); }

  ScratchDataDir data;
};

TEST_F(PopupScreenTest, TheDailyRewardTakesEveryTapAndKeyFromTheGarageUntilClosed) {
  // A player who owns a bike, rewarded the day before.
  DataManager::SetBikes();
  DataManager::dicBikes["bike4_unlocked"] = "1";
  DataManager::lastDailyReward = 20240509;
  DataManager::gameLoaded = true;
  LaunchOptions::date = LocalDate{2024, 5, 10};
  Open("bikes");
  Frames(60);
  GameObject* reward = Popup("popupDailyReward");
  ASSERT_TRUE(reward);
  ASSERT_EQ(TopModal(), LayerOf(reward));
  const int page = PageSwiper::currentPage;
  const float money = DataManager::m;

  // The arrows, the menu row, the upgrade icons and the go button all lie under it, those
  // beside its frame as much as those behind it.
  for (const char* element : {"btNext", "btPrev", "btBack", "btStatsMenu", "btConfig",
                              "btBike1/btSpeedUp", "btBike1/btHandUp", "btBike1/btGo"}) {
    SCOPED_TRACE(element);
    if (!At(element)) continue;
    EXPECT_TRUE(CoveredBy(element, *reward));
    EXPECT_TRUE(Ui().IsUnderModal(*At(element)));
    Tap(element);
    Frames(2);
    EXPECT_EQ(engine->activeSceneName(), "bikes");
    EXPECT_EQ(PageSwiper::currentPage, page);
    EXPECT_FALSE(PopupManager::popupUpgradeInstance);
    EXPECT_FALSE(Popup("scrollPopup"));
    EXPECT_FALSE(Popup("popupConfig"));
    EXPECT_EQ(Popup("popupDailyReward"), reward);
  }
  // The page keys and R (the race) do nothing under it either.
  for (enum Key key : {Key::Right, Key::Left, Key::R}) PressKey(key);
  Frames(3);
  EXPECT_EQ(engine->activeSceneName(), "bikes");
  EXPECT_EQ(PageSwiper::currentPage, page);
  EXPECT_EQ(DataManager::m, money);

  // Its own button closes it, and the garage answers again.
  Tap("popupDailyReward/btClose");
  Frames(1);
  EXPECT_FALSE(Popup("popupDailyReward"));
  EXPECT_EQ(TopModal(), nullptr);
  Tap("btBike1/btSpeedUp");
  EXPECT_TRUE(PopupManager::popupUpgradeInstance) << "the upgrade popup, itself modal";
  EXPECT_EQ(TopModal(), LayerOf(PopupManager::popupUpgradeInstance.Get()));
  Tap("popupUpgrade/btCancel");
  Frames(1);
  Tap("btStatsMenu");
  ASSERT_TRUE(Popup("scrollPopup"));
  // The statistics' close button, then the achievements from the same menu row.
  Tap("scrollPopup/btClose");
  Frames(1);
  EXPECT_FALSE(Popup("scrollPopup"));
}

TEST_F(PopupScreenTest, TheRacesPopupsTakeThePointersAndKeysAsEachAllows) {
  LaunchOptions::level = 1;
  LaunchOptions::mode = 1;
  Open("race");
  Frames(2);
  // The first ride's steering choice: the throttle key and the pause keys wait for it.
  GameObject* choice = Popup("popupConfigControls");
  ASSERT_TRUE(choice);
  ASSERT_EQ(TopModal(), LayerOf(choice));
  engine->service<InputState>().SetKey(Key::W, true);
  Frames(1);
  EXPECT_FALSE(TheBike().accelerating) << "no revving from behind the choice";
  engine->service<InputState>().SetKey(Key::W, false);
  PressKey(Key::Escape);
  PressKey(Key::P);
  EXPECT_FALSE(Game::pause);
  Frames(30);  // its buttons show
  Tap("btButtons");
  Frames(1);
  EXPECT_FALSE(Popup("popupConfigControls"));
  EXPECT_EQ(TopModal(), nullptr);
  Frames(200);  // past the start signal
  ASSERT_TRUE(Game::raceStart);

  // Paused: the settings, opened from the pause popup, show the pause button again, but it
  // lies under them.
  Tap("btPause");
  ASSERT_TRUE(Popup("popupPause"));
  Tap("popupPause/content/btConfig");
  Frames(1);
  GameObject* settings = Popup("popupConfig");
  ASSERT_TRUE(settings);
  ASSERT_TRUE(At("btPause"));
  EXPECT_TRUE(CoveredBy("btPause", *settings));
  Tap("btPause");
  EXPECT_FALSE(Popup("popupPause")) << "no pause popup over the settings";
  EXPECT_EQ(Popup("popupConfig"), settings);
  EXPECT_TRUE(Game::pause);
  // Escape resumes the paused race, which closes the settings as their cancel would.
  PressKey(Key::Escape);
  EXPECT_FALSE(Game::pause);
  EXPECT_FALSE(Popup("popupConfig"));
  EXPECT_EQ(TopModal(), nullptr);
  // And the pause popup itself: P closes it by resuming; R under it restarts, below.
  PressKey(Key::P);
  ASSERT_TRUE(Popup("popupPause"));
  PressKey(Key::P);
  EXPECT_FALSE(Popup("popupPause"));
  EXPECT_FALSE(Game::pause);

  // A continue offer: nothing pauses or restarts from under it, and the pause button is out
  // of reach; its own cancel leads to the lost result.
  Popups().CreatePopupSmall("Fell");
  Frames(1);
  GameObject* offer = Popup("popupSmall");
  ASSERT_TRUE(offer);
  const GameObject* bike = engine->FindObject("bike");
  for (enum Key key : {Key::Escape, Key::P, Key::R}) PressKey(key);
  EXPECT_FALSE(Game::pause);
  EXPECT_FALSE(Popup("popupPause"));
  EXPECT_EQ(engine->FindObject("bike"), bike) << "not restarted";
  EXPECT_TRUE(CoveredBy("btPause", *offer));
  Tap("btPause");
  EXPECT_FALSE(Game::pause);
  Frames(30);
  Tap("popupSmall/content/btCancel");
  Frames(1);
  GameObject* result = Popup("popup");
  ASSERT_TRUE(result);
  EXPECT_EQ(TopModal(), LayerOf(result));
  Frames(30);
  for (enum Key key : {Key::Escape, Key::R}) PressKey(key);
  Tap("btPause");
  EXPECT_FALSE(Game::pause);
  EXPECT_EQ(engine->FindObject("bike"), bike) << "R under the result restarts nothing";
  framesAfterTap = 3;
  Tap("popup/content/btRestart");
  EXPECT_NE(engine->FindObject("bike"), bike) << "its own restart does";
}

TEST_F(PopupScreenTest, RUnderThePausePopupRestartsAndAnUnlockedNoticeBlocksNothing) {
  LaunchOptions::level = 1;
  LaunchOptions::mode = 1;
  // Won before: no steering choice, the countdown runs at once.
  DataManager::dicLevels[LevelManager::ScoreKey(1, 1)] = "100";
  DataManager::gameLoaded = true;
  Open("race");
  Frames(200);
  ASSERT_TRUE(Game::raceStart);
  ASSERT_EQ(TopModal(), nullptr);

  // An achievement's notice: above every popup, dimming and taking nothing.
  DataManager::UpdateAchievement("CLOSE", 2);
  Frames(2);
  GameObject* notice = Popup("achievPopup");
  ASSERT_TRUE(notice);
  EXPECT_EQ(TopModal(), nullptr);
  Tap("btPause");
  GameObject* pause = Popup("popupPause");
  ASSERT_TRUE(pause) << "the notice does not cover the pause button";
  EXPECT_EQ(TopModal(), LayerOf(pause));
  EXPECT_GT(LayerOf(notice)->sortOrder, LayerOf(pause)->sortOrder);
  EXPECT_FALSE(LayerOf(notice)->modal);

  const GameObject* bike = engine->FindObject("bike");
  framesAfterTap = 3;
  PressKey(Key::R);
  Frames(2);
  EXPECT_NE(engine->FindObject("bike"), bike) << "R is the paused race's restart";
  EXPECT_FALSE(Game::pause);
}

}  // namespace
}  // namespace motovia
