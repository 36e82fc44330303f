// Where the screens' elements sit against one another on the 1280 x 720 layout, from the
// real scenes headless through the frame loop: the debug button beside the race's and the
// garage's buttons, the lost result's buttons, the gift-code popup, the garage's page
// arrows beside the bike's picture and bars, and the achievement notice above the race's
// wheelie points.
#include <gtest/gtest.h>

#include <cmath>
#include <optional>
#include <string>
#include <vector>

#include "Scripts/AchievementManager.h"
#include "Scripts/ButtonsManager.h"
#include "Scripts/DataManager.h"
#include "Scripts/Game.h"
#include "Scripts/LevelManager.h"
#include "Scripts/PopupManager.h"
#include "Scripts/Translate.h"
#include "platform/core/LaunchOptions.h"
#include "platform/ui/Button.h"
#include "platform/ui/Image.h"
#include "platform/ui/Label.h"
#include "platform/ui/Slider.h"
#include "platform/ui/UiSystem.h"
#include "tests/SceneFixture.h"

namespace motovia {
namespace {

struct Placed {
  std::string path;
  ScreenRect rect;
};

// Rectangles that share more than an edge.
bool Overlap(const ScreenRect& a, const ScreenRect& b) {
  return a.min.x < b.max.x && b.min.x < a.max.x && a.min.y < b.max.y && b.min.y < a.max.y;
}

std::string Describe(const ScreenRect& r) {
  return "[" + std::to_string(r.min.x) + ", " + std::to_string(r.min.y) + " .. " +
         std::to_string(r.max.x) + ", " + std::to_string(r.max.y) + "]";
}

class ScreenOverlapTest : public SceneTest {
 protected:
  ScreenOverlapTest() { LaunchOptions::language = 0; }

  ScreenRect RectOf(const std::string& path) {
    GameObject* object = At(path);
    if (!object) {
      ADD_FAILURE() << "no active " << path;
      return {};
    }
    const std::optional<ScreenRect> rect = engine->service<UiSystem>().ScreenRectOf(*object);
    EXPECT_TRUE(rect) << path << " is not on a canvas";
    return rect.value_or(ScreenRect{});
  }
  // Every active element under `root` (itself left out) that `wanted` picks, with its
  // rectangle and its path from root.
  template <class Pick>
  std::vector<Placed> Under(GameObject& root, Pick wanted, const std::string& prefix = "") {
    std::vector<Placed> found;
    for (Transform* child : root.transform().children()) {
      GameObject& object = child->gameObject();
      if (!object.activeSelf() || object.destroying()) continue;
      const std::string path = prefix + object.name();
      if (wanted(object))
        if (auto rect = engine->service<UiSystem>().ScreenRectOf(object))
          found.push_back({path, *rect});
      for (Placed& p : Under(object, wanted, path + "/")) found.push_back(std::move(p));
    }
    return found;
  }
  // What a finger presses: buttons and the race's touch buttons.
  static bool IsButton(const GameObject& object) {
    return object.GetComponent<Button>() || object.GetComponent<ButtonsManager>();
  }
  // What shows: pictures, texts and bars.
  static bool Shows(const GameObject& object) {
    return object.GetComponent<Image>() || object.GetComponent<Label>() ||
           object.GetComponent<Slider>();
  }
  // Apart, with at least `gap` pixels between them.
  void ExpectApart(const Placed& a, const Placed& b, float gap = 0) {
    const ScreenRect grown{a.rect.min - Vector2(gap), a.rect.max + Vector2(gap)};
    EXPECT_FALSE(Overlap(grown, b.rect)) << a.path << " " << Describe(a.rect) << " covers "
                                         << b.path << " " << Describe(b.rect) << " or comes "
                                         << "within " << gap << " pixels of it";
  }
};

TEST_F(ScreenOverlapTest, TheDebugButtonCoversNoOtherButtonInTheRaceOrTheGarage) {
  for (const std::string scene : {"race", "bikes"}) {
    SCOPED_TRACE(scene);
    FreshRun();
    LaunchOptions::language = 0;
    if (scene == "race") {
      LoadRace(1, 1, /*debug=*/true);
    } else {
      LaunchOptions::debug = true;
      ASSERT_TRUE(engine->LoadSceneNow(scene));
      Frames(2);
    }
    Frames(2);
    GameObject* test = engine->FindObject("btTest");
    ASSERT_TRUE(test) << "debug mode brings the test button";
    const Placed button{"btTest", RectOf("btTest")};
    int others = 0;
    for (GameObject* root : engine->roots())
      for (const Placed& other : Under(*root, IsButton)) {
        if (other.path.find("btTest") != std::string::npos) continue;
        ++others;
        ExpectApart(button, other);
      }
    EXPECT_GT(others, 5) << "the screen's buttons were looked at";
    if (scene == "race") ExpectApart(button, {"btPause", RectOf("btPause")});
  }
}

TEST_F(ScreenOverlapTest, AResultWithoutANextLevelCentresItsTwoButtons) {
  const struct {
    const char* name;
    const char* subject;
    int level;
    bool next;
  } rows[] = {{"lost", "Lose", 1, false},
              {"won, the last level", "LevelFinished", 70, false},
              {"won, a next level", "LevelFinished", 1, true}};
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    FreshRun();
    LaunchOptions::language = 0;
    StartRace(1, 1);
    LevelManager::level = row.level;
    engine->FindObject("PopupManager")->GetComponent<PopupManager>()->CreatePopup(row.subject);
    Seconds(0.6);  // the content shows half a second after the popup
    const ScreenRect content = RectOf("popup/content");
    const ScreenRect levels = RectOf("popup/content/btLevels");
    const ScreenRect restart = RectOf("popup/content/btRestart");
    EXPECT_EQ(levels.center().y, restart.center().y) << "one row";
    EXPECT_LT(levels.max.x, restart.min.x);
    const float middle = content.center().x;
    if (row.next) {
      const ScreenRect next = RectOf("popup/content/btNext");
      EXPECT_NEAR(restart.center().x, middle, 1.0f);
      EXPECT_NEAR((levels.min.x + next.max.x) / 2, middle, 1.0f);
    } else {
      EXPECT_EQ(At("popup/content/btNext"), nullptr);
      EXPECT_NEAR((levels.min.x + restart.max.x) / 2, middle, 1.0f)
          << Describe(levels) << " and " << Describe(restart) << " in " << Describe(content);
    }
  }
}

TEST_F(ScreenOverlapTest, TheGiftCodePopupsPartsLieWellApartInsideItsFrame) {
  LaunchOptions::language = 1;
  ASSERT_TRUE(engine->LoadSceneNow("bikes"));
  Frames(2);
  engine->FindObject("PopupManager")->GetComponent<PopupManager>()->CreatePopupSecret("gift");
  Frames(2);
  ASSERT_TRUE(At("popupSecret/btYoutube")) << "the gift popup shows the channel's button";
  const ScreenRect frame = RectOf("popupSecret/frame");
  std::vector<Placed> parts;
  for (const char* name : {"txtTitle", "inputCode", "txtMsg", "btOk", "btCancel", "btYoutube"})
    parts.push_back({name, RectOf(std::string("popupSecret/") + name)});
  for (size_t i = 0; i < parts.size(); ++i) {
    EXPECT_TRUE(frame.Contains(parts[i].rect.min) && frame.Contains(parts[i].rect.max))
        << parts[i].path << " " << Describe(parts[i].rect) << " leaves the frame "
        << Describe(frame);
    // Buttons that touch read as one; a finger needs room between them.
    for (size_t j = i + 1; j < parts.size(); ++j) ExpectApart(parts[i], parts[j], 8);
  }
}

TEST_F(ScreenOverlapTest, TheGaragesPageArrowsLeaveTheBikesPictureAndBarsClear) {
  ASSERT_TRUE(engine->LoadSceneNow("bikes"));
  Frames(2);
  GameObject* entry = At("btBike1");
  ASSERT_TRUE(entry) << "the garage opens on the first bike";
  const std::vector<Placed> shown = Under(*entry, Shows);
  ASSERT_GT(shown.size(), 10u);
  for (const char* arrow : {"btPrev", "btNext"}) {
    const Placed placed{arrow, RectOf(arrow)};
    for (const Placed& part : shown) ExpectApart(placed, part);
  }
}

// The garage's bottom row reads alike in both languages: all in capitals, though two of its
// texts are stored in mixed case (and read so in the credits popup's title).
TEST_F(ScreenOverlapTest, TheGaragesBottomRowIsAllInCapitalsInBothLanguages) {
  const struct {
    int language;
    std::vector<std::string> texts;
  } cases[] = {
      {0, {"STATS", "ACHIEVEMENTS", "CREDITS AND MORE", "YOUTUBE", "MORE FREE GAMES"}},
      {1, {"ESTATÍSTICAS", "REALIZAÇÕES", "CRÉDITOS E MAIS", "YOUTUBE", "MAIS JOGOS GRÁTIS"}},
  };
  for (const auto& c : cases) {
    FreshRun();
    LaunchOptions::language = c.language;
    ASSERT_TRUE(engine->LoadSceneNow("bikes"));
    Frames(2);
    std::vector<std::string> shown;
    for (const char* button :
         {"btStatsMenu", "btAchievMenu", "btCreditsMenu", "btYoutubeMenu", "btSiteMenu"}) {
      const GameObject* at = At(button);
      ASSERT_TRUE(at) << button;
      std::vector<Label*> labels;
      const_cast<GameObject*>(at)->GetComponentsInChildren<Label>(labels);
      ASSERT_FALSE(labels.empty()) << button;
      shown.push_back(labels.front()->text);
    }
    EXPECT_EQ(shown, c.texts) << "language " << c.language;
  }
  EXPECT_EQ(Translate::UpperCase("àé ãõ ç ÷ ÿ abc 9"), "ÀÉ ÃÕ Ç ÷ ÿ ABC 9");
}

TEST_F(ScreenOverlapTest, TheAchievementNoticeSitsBetweenTheRaceClockAndTheWheeliePoints) {
  // Both hang from the top of the screen, so a wide window (a canvas of less height) and a
  // tall one keep them apart as the reference shape does.
  for (const auto& [width, height] : {std::pair{1280, 720}, {2560, 1080}, {1024, 768}}) {
    SCOPED_TRACE(std::to_string(width) + " x " + std::to_string(height));
    FreshRun();
    LaunchOptions::language = 0;
    engine->SetScreenSize(width, height);
    StartRace(1, 2);  // time mode, which shows the clock
    DataManager::UpdateAchievement("WHEELIE", 10);
    Seconds(1);  // shown the next frame, then slid into its place
    AchievementManager* manager = AchievementManager::achievementManagerInstance.Get();
    ASSERT_TRUE(manager);
    GameObject* notice = manager->achievementUnlockedNotif.Get();
    ASSERT_TRUE(notice) << "the wheelie achievement's notice is on screen";
    Transform* ui = notice->transform().Find("UI");
    ASSERT_TRUE(ui);
    UiSystem& screen = engine->service<UiSystem>();
    const Placed box{"notice", *screen.ScreenRectOf(ui->gameObject())};
    // The race's labels where they show when they show (the clock only in time mode, the
    // wheelie points only in a wheelie).
    Game& game = *engine->FindObject("Game")->GetComponent<Game>();
    for (const auto& [name, label] : {std::pair{"txtWheeliePts", game.txtWheeliePts.Get()},
                                      {"txtTime", game.txtTime.Get()},
                                      {"txtDistance", game.txtDistance.Get()},
                                      {"txtCristal", game.txtCristal.Get()}}) {
      ASSERT_TRUE(label) << name;
      ExpectApart(box, {name, *screen.ScreenRectOf(label->gameObject())});
    }
    for (const char* name : {"sliderDistance", "btPause"}) ExpectApart(box, {name, RectOf(name)});
  }
}

}  // namespace
}  // namespace motovia
