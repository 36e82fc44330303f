// The garage and the level selection screen as a player meets them, headless through the
// frame loop: the page each opens on, turning pages by drag, buttons and keys, buying a
// bike and an upgrade, the mode buttons, and the walk from the intro to a race and back.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <set>
#include <string>

#include "Scripts/BikesManager.h"
#include "Scripts/BtBike.h"
#include "Scripts/BtLevel.h"
#include "Scripts/DataManager.h"
#include "Scripts/LevelManager.h"
#include "Scripts/PageSwiper.h"
#include "Scripts/PopupManager.h"
#include "Scripts/Settings.h"
#include "Scripts/TxtAnimate.h"
#include "platform/core/LaunchOptions.h"
#include "platform/storage/AtomicFile.h"
#include "platform/storage/NrbfSaveRecord.h"
#include "platform/ui/Image.h"
#include "platform/ui/Label.h"
#include "platform/ui/Rect.h"
#include "platform/ui/Slider.h"
#include "platform/ui/UiSystem.h"
#include "tests/EngineFixture.h"

namespace motovia {
namespace {

namespace fs = std::filesystem;

class MenuScreensTest : public EngineTest {
 protected:
  MenuScreensTest() : EngineTest(MOTOVIA_SCENES_DIR) { LaunchOptions::language = 0; }

  // A finger drag from the middle of the screen, in steps, then lifted.
  void Drag(float dx) {
    const Vector2 from(640, 360);
    engine->service<InputState>().PushPointer({7, PointerAction::Down, from});
    Frames(1);
    for (int i = 1; i <= 4; ++i) {
      engine->service<InputState>().PushPointer({7, PointerAction::Move, from + Vector2(dx * i / 4.0f, 0)});
      Frames(1);
    }
    engine->service<InputState>().PushPointer({7, PointerAction::Up, from + Vector2(dx, 0)});
    Frames(1);
  }
  template <class T>
  T* On(const std::string& name) const {
    GameObject* object = At(name);
    return object ? object->GetComponent<T>() : nullptr;
  }
  std::string TextOf(const std::string& name) const {
    const Label* label = On<Label>(name);
    return label ? label->text : "<no label " + name + ">";
  }
  float OpacityOf(const std::string& name) const {
    const Image* image = On<Image>(name);
    return image ? image->color.a : -1;
  }
  float HolderX() const {
    const PageSwiper* swiper = On<PageSwiper>("levelHolder");
    return swiper ? swiper->position().x : -1;
  }
  bool Played(const std::string& sound) const {
    for (const std::string& line : engine->logLines())
      if (line == "sound " + sound + " 1") return true;
    return false;
  }
  void WinLevels(int mode, int count) {
    for (int n = 1; n <= count; ++n) DataManager::dicLevels[LevelManager::ScoreKey(n, mode)] = "100";
    DataManager::gameLoaded = true;
  }

  ScratchDataDir data;
};

// ---------------------------------------------------------------- the garage

// Every page of the garage shows its own bike's portrait, and a bike not yet bought wears
// the padlock's dark veil over it; buying it lifts the veil off the same portrait.
TEST_F(MenuScreensTest, EachGaragePageShowsItsOwnBikeDarkenedUntilBought) {
  Open("bikes");
  Frames(2);
  std::set<std::string> shown;
  for (int position = 1; position <= BikesManager::kBikes; ++position) {
    const std::string entry = "btBike" + std::to_string(position);
    SCOPED_TRACE(entry);
    const int bike = BikesManager::kGarageOrder[static_cast<std::size_t>(position - 1)];
    const Image* sprite = On<Image>(entry + "/bikeSprite");
    ASSERT_TRUE(sprite);
    EXPECT_EQ(sprite->picture, BikesManager::Entry(bike).image);
    shown.insert(sprite->picture);
    const Image* lock = On<Image>(entry + "/imgLock");
    ASSERT_TRUE(lock) << "a fresh garage has every bike locked";
    EXPECT_EQ(lock->picture, "lock");
    const auto& siblings = At(entry)->transform().children();
    const auto index = [&](const Image* image) {
      return std::find(siblings.begin(), siblings.end(), &image->transform()) - siblings.begin();
    };
    EXPECT_GT(index(lock), index(sprite)) << "the veil is drawn over the portrait";
  }
  EXPECT_EQ(shown.size(), static_cast<std::size_t>(BikesManager::kBikes));
  Tap("btBike1/btBuy");
  Frames(1);
  EXPECT_FALSE(At("btBike1/imgLock"));
  ASSERT_TRUE(On<Image>("btBike1/bikeSprite"));
  EXPECT_EQ(On<Image>("btBike1/bikeSprite")->picture, "street110");
  EXPECT_TRUE(At("btBike2/imgLock"));
}

TEST_F(MenuScreensTest, AFreshGarageSellsTheFirstAffordableBikeAndItsUpgrades) {
  Open("bikes");
  Frames(20);
  EXPECT_EQ(PageSwiper::currentPage, 1);
  EXPECT_EQ(TextOf("txtMoney"), "$ 2500");
  ASSERT_EQ(DataManager::m, 2500);

  // Position 1 is the Street 110 at 2000: locked, priced, and its "go" out of sight.
  BtBike* entry = On<BtBike>("btBike1");
  ASSERT_TRUE(entry);
  EXPECT_EQ(entry->bike, 4);
  EXPECT_TRUE(At("btBike1/imgLock"));
  EXPECT_EQ(TextOf("btBike1/btBuy/txtBuy"), "UNLOCK\nFOR $ 2000");
  const Rect* go = At("btBike1/btGo")->GetComponent<Rect>();
  EXPECT_EQ(go->anchoredPosition, Vector2(0, 999));
  for (const char* button : {"btSpeedUp", "btAccelUp", "btBrakesUp", "btHandUp"})
    EXPECT_FALSE(At(std::string("btBike1/") + button)) << button;
  // The sliders measure against the strongest bike with room for its upgrade.
  const Slider* speed = On<Slider>("btBike1/sliderTopSpeedRow/sliderTopSpeed");
  ASSERT_TRUE(speed);
  EXPECT_FLOAT_EQ(speed->maxValue, entry->maxTopSpeed);
  EXPECT_FLOAT_EQ(speed->value, entry->topSpeed);

  Tap("btBike1/btBuy");
  Frames(1);
  EXPECT_EQ(DataManager::m, 500);
  EXPECT_TRUE(Played("money"));
  EXPECT_TRUE(BikesManager::IsUnlocked(4));
  EXPECT_FALSE(At("btBike1/btBuy"));
  EXPECT_FALSE(At("btBike1/imgLock"));
  EXPECT_NE(go->anchoredPosition, Vector2(0, 999));
  for (const char* button : {"btSpeedUp", "btAccelUp", "btBrakesUp", "btHandUp"})
    EXPECT_TRUE(At(std::string("btBike1/") + button)) << button;
  EXPECT_EQ(TextOf("txtMoney"), "$ 500");

  // An upgrade at a tenth of the price: its popup, then the purchase.
  Tap("btBike1/btBrakesUp");
  ASSERT_TRUE(PopupManager::popupUpgradeInstance);
  EXPECT_EQ(On<Image>("popupUpgrade/img")->picture, "upgradeBrakes");
  EXPECT_EQ(TextOf("popupUpgrade/btUpgrade/txt"), "BUY FOR $ 200");
  // The garage under it takes no taps: the other upgrade buttons wait for it to close.
  Tap("btBike1/btSpeedUp");
  Frames(1);
  EXPECT_EQ(On<Image>("popupUpgrade/img")->picture, "upgradeBrakes");
  // A second popup, asked for all the same, replaces the first instead of stranding it.
  engine->FindObject("PopupManager")->GetComponent<PopupManager>()->CreatePopupUpgrade(4, "Speed");
  Frames(1);
  int popups = 0;
  for (Transform* child : engine->FindObject("Canvas")->transform().children())
    popups += child->gameObject().name() == "popupUpgrade" && !child->gameObject().destroying();
  EXPECT_EQ(popups, 1);
  EXPECT_EQ(On<Image>("popupUpgrade/img")->picture, "upgradeSpeed");
  Tap("popupUpgrade/btUpgrade");
  Frames(1);
  EXPECT_EQ(DataManager::m, 300);
  EXPECT_TRUE(BikesManager::BikeHasUpgrade(4, "Speed"));
  EXPECT_FALSE(PopupManager::popupUpgradeInstance);
  EXPECT_FALSE(At("btBike1/btSpeedUp"));
  EXPECT_FLOAT_EQ(speed->value, entry->topSpeed);

  // Not enough money for the next one: the price flashes and nothing else changes.
  Tap("btBike1/btAccelUp");
  DataManager::ChangeMoney(-250);
  Tap("popupUpgrade/btUpgrade");
  EXPECT_EQ(DataManager::m, 50);
  EXPECT_FALSE(BikesManager::BikeHasUpgrade(4, "Acceleration"));
  EXPECT_TRUE(TxtAnimate::flashObj);

  Tap("popupUpgrade/btCancel");
  EXPECT_FALSE(PopupManager::popupUpgradeInstance);
  Tap("btBike1/btGo");
  UntilScene("levels");
  EXPECT_EQ(BikesManager::curBike, 4);
}

TEST_F(MenuScreensTest, TheGarageOpensOnTheCurrentBikesPage) {
  DataManager::LoadGame();
  BikesManager::curBike = 20;  // the last of the garage order
  Open("bikes");
  EXPECT_EQ(HolderX(), 0);
  Frames(10);  // 0.2 s, then the slide
  Frames(20);
  EXPECT_EQ(PageSwiper::currentPage, 26);
  EXPECT_FLOAT_EQ(HolderX(), -25 * 1280.0f);
  EXPECT_FLOAT_EQ(OpacityOf("btNext"), 0.5f);
  EXPECT_FLOAT_EQ(OpacityOf("btPrev"), 1);
  PressKey(Key::Right);
  EXPECT_EQ(PageSwiper::currentPage, 26) << "no page past the last";
  PressKey(Key::Left);
  EXPECT_EQ(PageSwiper::currentPage, 25);
  EXPECT_FLOAT_EQ(OpacityOf("btNext"), 1);
}

// ---------------------------------------------------------------- the level screen

TEST_F(MenuScreensTest, TheLevelScreenOpensOnTheCurrentLevelsPage) {
  LevelManager::level = 23;
  Open("levels");
  EXPECT_EQ(PageSwiper::currentPage, 3);
  EXPECT_EQ(HolderX(), 0) << "the slide waits 0.2 s";
  Frames(40);
  EXPECT_FLOAT_EQ(HolderX(), -2 * 1280.0f);
  EXPECT_TRUE(engine->FindObject("btLevel70")) << "seven pages of ten";
  EXPECT_FALSE(engine->FindObject("btLevel71"));
}

TEST_F(MenuScreensTest, PagesTurnByADragOfAFifthOfTheScreenByButtonsAndByKeys) {
  LevelManager::level = 7;
  Open("levels");
  Frames(40);
  EXPECT_EQ(PageSwiper::currentPage, 1);
  EXPECT_EQ(HolderX(), 0);
  EXPECT_FLOAT_EQ(OpacityOf("btPrev"), 0.5f);

  Drag(-0.19f * 1280);  // slides back
  Frames(20);
  EXPECT_EQ(PageSwiper::currentPage, 1);
  EXPECT_FLOAT_EQ(HolderX(), 0);
  Drag(-0.2f * 1280);  // turns the page
  Frames(20);
  EXPECT_EQ(PageSwiper::currentPage, 2);
  EXPECT_FLOAT_EQ(HolderX(), -1280);
  EXPECT_FLOAT_EQ(OpacityOf("btPrev"), 1);
  Drag(0.3f * 1280);  // and back
  Frames(20);
  EXPECT_EQ(PageSwiper::currentPage, 1);
  Drag(0.3f * 1280);  // no page before the first: it slides back
  Frames(20);
  EXPECT_EQ(PageSwiper::currentPage, 1);
  EXPECT_FLOAT_EQ(HolderX(), 0);

  PressKey(Key::Right);
  Frames(20);
  EXPECT_EQ(PageSwiper::currentPage, 2);
  EXPECT_FLOAT_EQ(HolderX(), -1280);
  Tap("btNext");
  Frames(20);
  EXPECT_EQ(PageSwiper::currentPage, 3);
  EXPECT_EQ(LevelManager::levelPage, 2) << "the page buttons count on their own";
  engine->service<InputState>().PushScroll({0, 1});
  Frames(20);
  EXPECT_EQ(PageSwiper::currentPage, 2) << "a wheel notch up turns back";
}

TEST_F(MenuScreensTest, LevelButtonsShowTheirScoreLockLandscapeAndRoad) {
  WinLevels(1, 7);
  DataManager::dicLevels[LevelManager::ScoreKey(3, 1)] = "1234";
  LevelManager::level = 12;
  Open("levels");
  Frames(40);
  EXPECT_EQ(TextOf("txtMode1"), "EASY MODE (10%)");
  EXPECT_EQ(TextOf("btLevel3/txtScore"), "1234");
  EXPECT_FALSE(At("btLevel8/imgLock")) << "the level after a win is open";
  EXPECT_TRUE(At("btLevel9/imgLock"));
  EXPECT_EQ(TextOf("btLevel9/txtScore"), "");
  EXPECT_FLOAT_EQ(On<Label>("btLevel9/txtLevel")->color.a, 100.0f / 255.0f);

  // Level 12: two ways, the second landscape.
  EXPECT_TRUE(At("btLevel12/ico2way"));
  EXPECT_FALSE(At("btLevel12/ico1way"));
  EXPECT_EQ(On<Image>("btLevel12/levelSprite")->picture, "btLevel2");
  EXPECT_TRUE(At("btLevel11/ico1way"));

  // A locked level does nothing; an open one starts its race.
  Tap("btLevel9");
  Frames(2);
  EXPECT_EQ(engine->activeSceneName(), "levels");
  Tap("btLevel8");
  UntilScene("race");
  EXPECT_EQ(LevelManager::level, 8);
}

// Every button shows its own landscape, by the road's tens of levels, and its race's length,
// locked or not; a travel-mode race is ten times as long.
TEST_F(MenuScreensTest, LevelButtonsShowTheirLandscapeAndDistance) {
  WinLevels(1, 3);
  struct Case {
    int level;
    const char* picture;
    const char* distance;
  };
  const Case cases[] = {
      {1, "btLevel", "500 m"},    {2, "btLevel", "600 m"},    {10, "btLevel", "1400 m"},
      {11, "btLevel2", "1500 m"}, {25, "btLevel3", "2900 m"}, {31, "btLevel4", "3500 m"},
      {45, "btLevel5", "4900 m"}, {46, "btLevel5", "5000 m"}, {60, "btLevel6", "5000 m"},
      {61, "btLevel7", "5000 m"}, {70, "btLevel7", "5000 m"}};
  Open("levels");
  Frames(2);
  for (const Case& c : cases) {
    const std::string button = "btLevel" + std::to_string(c.level);
    SCOPED_TRACE(button);
    EXPECT_EQ(On<Image>(button + "/levelSprite")->picture, c.picture);
    EXPECT_EQ(TextOf(button + "/txtDistance"), c.distance);
  }
  // The marks stay: the score of a won level and the lock of a far one.
  EXPECT_NE(TextOf("btLevel1/txtScore"), "0");
  EXPECT_TRUE(At("btLevel70/imgLock"));

  LevelManager::gameMode = 3;
  Open("levels");
  Frames(2);
  EXPECT_EQ(TextOf("btLevel1/txtDistance"), "5000 m");
  EXPECT_EQ(TextOf("btLevel70/txtDistance"), "50000 m");
}

TEST_F(MenuScreensTest, ALockedModeReloadsTheScreenWithEveryLevelLocked) {
  WinLevels(1, 7);
  Open("levels");
  Tap("btMode2");
  UntilScene("levels");
  Frames(2);
  EXPECT_EQ(LevelManager::gameMode, 2);
  EXPECT_EQ(LevelManager::level, 1);
  for (int n : {1, 2, 10})
    EXPECT_TRUE(At("btLevel" + std::to_string(n) + "/imgLock")) << n;
  EXPECT_EQ(TextOf("txtModeDescr").find("{completed}"), std::string::npos);
  ASSERT_TRUE(TxtAnimate::flashObj);
  EXPECT_EQ(TxtAnimate::flashObj->name(), "txtModeDescr") << "the locked description flashes";
}

TEST_F(MenuScreensTest, TheLevelsOfAnOldSaveAreFilledInAroundIt) {
  // A save from before every level had an entry: only the levels won.
  DataManager::dicLevels = {{LevelManager::ScoreKey(1, 1), "300"}};
  DataManager::gameLoaded = true;
  DataManager::SetLevels();
  EXPECT_EQ(DataManager::dicLevels.size(), 210u);
  EXPECT_EQ(DataManager::dicLevels[LevelManager::ScoreKey(1, 1)], "300");
  EXPECT_EQ(LevelManager().GetLastLevelUnlocked(1), 2);
}

// ---------------------------------------------------------------- the whole walk

TEST_F(MenuScreensTest, FromTheIntroToARaceAndBackByTapsAlone) {
  LaunchOptions::debug = true;  // cars let the rider through
  Open("intro");
  Tap("btLangEn");
  UntilScene("bikes");
  Frames(1);
  Tap("btBike1/btBuy");
  Tap("btBike1/btGo");
  UntilScene("levels");
  Frames(1);
  Tap("btLevel1");
  UntilScene("race");
  // The first ride asks how to steer; its buttons come half a second after the popup.
  Frames(40);
  ASSERT_TRUE(At("popupConfigControls/content/btButtons"));
  Tap("popupConfigControls/content/btButtons");
  Frames(1);
  // Hold the throttle to the finish.
  const Vector2 throttle = CentreOf("btAccelerate");
  engine->service<InputState>().PushPointer({3, PointerAction::Down, throttle});
  GameObject* levels = nullptr;
  for (int frame = 0; frame < 60 * 60 && !levels; ++frame) {
    Frames(1);
    levels = At("popup/content/btLevels");
  }
  ASSERT_TRUE(levels) << "the result popup offers the level screen";
  engine->service<InputState>().PushPointer({3, PointerAction::Up, throttle});
  EXPECT_EQ(TextOf("popup/txtAnimated"), "LEVEL 1 FINISHED");
  Tap("popup/content/btLevels");
  UntilScene("levels");
  Tap("btBack");
  UntilScene("bikes");
  Tap("btBack");
  UntilScene("intro");

  const auto bytes = ReadWholeFile(data.path / "gamesave.save");
  ASSERT_TRUE(bytes);
  const auto record = ReadSaveRecord(*bytes, nullptr);
  ASSERT_TRUE(record && record->dicBikes);
  EXPECT_EQ(record->dicBikes->at(BikesManager::UnlockedKey(4)), "1") << "the bought bike is saved";
  EXPECT_NE(record->dicLevels->at(LevelManager::ScoreKey(1, 1)), "0") << "and the won level";
}

}  // namespace
}  // namespace motovia
