// The race's scoring and class-wide bookkeeping, and the label effects, on bare objects:
// points and money from a race's figures, the rewarded-advertisement top-up, the clearing
// of a race's results, and the grow, shrink and flash effects.
#include <gtest/gtest.h>

#include "Scripts/Bike.h"
#include "Scripts/DataManager.h"
#include "Scripts/Game.h"
#include "Scripts/LevelManager.h"
#include "Scripts/TxtAnimate.h"
#include "tests/EngineFixture.h"

namespace motovia {
namespace {

// The figures are class-wide, so the base class resets them before each test. No scoring test
// steps the engine, and Start comes only with a step, so it does not run here.
class GameScoringTest : public EngineTest {
 protected:
  // A race controller that never starts: only its scoring is used.
  GameScoringTest() {
    GameObject& holder = engine->CreateObject("Game");
    game = holder.AddComponent<Game>();
    GameObject& bikeObject = engine->CreateObject("bike");
    bike = bikeObject.AddComponent<Bike>();
    game->bikeClass = bike;
  }

  // Built after the base class has reset the program, so the directory it names holds for the
  // whole test.
  ScratchDataDir data;
  Game* game = nullptr;
  Bike* bike = nullptr;
};

TEST_F(GameScoringTest, RaceFiguresBecomePointsAndBonuses) {
  struct Case {
    const char* name;
    int mode, level;
    float distance;
    int overtakePoints;
    float wheeling, topSpeed, items;
    bool fell, timesUp;
    float totalPoints;
    // Bonuses are distance / 20, items * 10 and a tenth of the other figures, finish being a tenth
    // of the level points. Overtakes truncate (39 gives 3); distance, wheeling and top speed round
    // halves to even (2.5 and 1.5 both give 2). Wheeling and finish stop at 999, where 12000 / 10
    // and 13800 / 10 would pass it; distance does not, as 2500 shows.
    float distanceBonus, overtakesBonus, wheelingBonus, topSpeedBonus, itemBonus, finishBonus,
        totalBonus;
  };
  // Points add the raw figures to mode * level * 100: the first case makes 1400 + 240 + 320 +
  // 187.4 + 3 + 1000 = 3150.4, kept as 3150. Losing either way takes off the 1000.
  const Case cases[] = {
      {"time mode level 5 won", 2, 5, 1400, 240, 320, 187.4f, 3, false, false,  //
       3150, 70, 24, 32, 19, 30, 100, 275},
      {"the same race lost by a fall", 2, 5, 1400, 240, 320, 187.4f, 3, true, false,  //
       2150, 70, 24, 32, 19, 30, 0, 175},
      {"the same race lost by time", 2, 5, 1400, 240, 320, 187.4f, 3, false, true,  //
       2150, 70, 24, 32, 19, 30, 0, 175},
      {"overtake points truncate, halves go to even", 1, 1, 50, 39, 15, 125, 0, false, false, 329,
       2, 3, 2, 12, 0, 10, 29},
      {"more halves", 1, 3, 30, 0, 25, 135, 0, false, false,  //
       490, 2, 0, 2, 14, 0, 30, 48},
      {"the wheelie bonus stops at 999", 1, 1, 100, 0, 12000, 0, 0, false, false,  //
       12200, 5, 0, 999, 0, 0, 10, 1014},
      {"a long travel race", 3, 46, 50000, 0, 0, 0, 0, false, false,  //
       63800, 2500, 0, 0, 0, 0, 999, 3499},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    LevelManager::gameMode = c.mode;
    LevelManager::level = c.level;
    // Clears the last case's figures but not raceFinish, and SetLevelPoints changes nothing while
    // raceFinish is set. Both lines therefore come before it; a reset after it would wipe the
    // level points.
    Game::ResetFinishData();
    Game::raceFinish = false;
    game->SetLevelPoints();
    Game::distance = c.distance;
    Game::closeOvertakesPoints = c.overtakePoints;
    Game::wheelingPoints = c.wheeling;
    Game::topSpeed = c.topSpeed;
    Game::itemsMoneyGot = c.items;
    // One game and one bike serve all the cases, so both flags are written each time, or one
    // case's fall would lose the next race.
    bike->fell = c.fell;
    game->timesUp = c.timesUp;

    game->CalculateTotalPoints();
    game->CalculateFinishBonus();
    EXPECT_EQ(Game::totalPoints, c.totalPoints);
    EXPECT_EQ(Game::levelPoints, c.fell || c.timesUp ? 0 : c.mode * c.level * 100);
    EXPECT_EQ(Game::distanceBonus, c.distanceBonus);
    EXPECT_EQ(Game::closeOvertakesBonus, c.overtakesBonus);
    EXPECT_EQ(Game::wheelingBonus, c.wheelingBonus);
    EXPECT_EQ(Game::topSpeedBonus, c.topSpeedBonus);
    EXPECT_EQ(Game::itemBonus, c.itemBonus);
    EXPECT_EQ(Game::finishBonus, c.finishBonus);
    EXPECT_EQ(Game::totalBonus, c.totalBonus);
  }
}

TEST_F(GameScoringTest, LevelPointsFreezeOnceTheRaceHasEnded) {
  LevelManager::gameMode = 3;
  LevelManager::level = 12;
  game->SetLevelPoints();
  EXPECT_EQ(Game::levelPoints, 3600);
  Game::raceFinish = true;
  LevelManager::level = 13;
  // The ended race keeps 3 * 12 * 100 = 3600, where level 13 would give 3900.
  game->SetLevelPoints();
  EXPECT_EQ(Game::levelPoints, 3600);
}

TEST_F(GameScoringTest, TheRewardedAdvertisementPaysHalfAsMuchAgain) {
  DataManager::ChangeMoney(1000 - DataManager::m);
  Game::totalBonus = 275;
  // This is the whole new total, 275 + 138; GiveRewardMoney then pays out only the 138.
  EXPECT_EQ(Game::GetBonusReward(), 413);  // round(137.5) = 138
  game->GiveRewardMoney();
  EXPECT_EQ(Game::totalBonus, 413);
  EXPECT_EQ(DataManager::m, 1138);
  EXPECT_TRUE(LogHas("Game Saved."));
  EXPECT_EQ(DataManager::allMoneyEarned, 0);  // the reward is no race of its own
}

TEST_F(GameScoringTest, OvertakesAddUp) {
  Game::AddOvertake();
  Game::AddOvertake();
  Game::UpdateCloseOvertakesPoints(40);
  Game::UpdateCloseOvertakesPoints(25);
  EXPECT_EQ(Game::closeOvertakes, 2);
  EXPECT_EQ(Game::closeOvertakesPoints, 65);
}

TEST(GameResetTest, ResetFinishDataClearsTheResultsAndSetsTheContinues) {
  for (const int mode : {1, 2, 3}) {
    SCOPED_TRACE(mode);
    ResetProgramState();
    LevelManager::gameMode = mode;
    Game::raceStart = Game::raceFinish = Game::pause = true;
    Game::levelTime = 12;
    // From here on each figure starts away from its expected result, so one that the reset skips
    // shows up.
    Game::distance = Game::topSpeed = 5;
    Game::falls = Game::closeOvertakes = Game::raceFinishes = 1;
    Game::continuesLeft = 0;
    Game::cristalsRequired = 3;
    Game::closeOvertakesPoints = Game::levelPoints = 7;
    for (float* f : {&Game::wheelingPoints, &Game::totalPoints, &Game::itemsMoneyGot,
                     &Game::distanceBonus, &Game::closeOvertakesBonus, &Game::wheelingBonus,
                     &Game::topSpeedBonus, &Game::finishBonus, &Game::itemBonus, &Game::totalBonus})
      *f = 9;

    Game::ResetFinishData();
    EXPECT_EQ(Game::continuesLeft, mode == 3 ? 2 : 1);
    EXPECT_EQ(Game::cristalsRequired, 1);
    EXPECT_EQ(Game::distance + Game::topSpeed, 0);
    EXPECT_EQ(Game::falls + Game::closeOvertakes + Game::raceFinishes, 0);
    EXPECT_EQ(Game::closeOvertakesPoints + Game::levelPoints, 0);
    for (float f : {Game::wheelingPoints, Game::totalPoints, Game::itemsMoneyGot,
                    Game::distanceBonus, Game::closeOvertakesBonus, Game::wheelingBonus,
                    Game::topSpeedBonus, Game::finishBonus, Game::itemBonus, Game::totalBonus})
      EXPECT_EQ(f, 0);
    // The race's own set-up sets these.
    EXPECT_TRUE(Game::raceStart && Game::raceFinish && Game::pause);
    EXPECT_EQ(Game::levelTime, 12);
  }
}

class TxtAnimateTest : public EngineTest {
 protected:
  // The fields are set after AddComponent, so after Awake, but before the first frame brings Start
  // and Update.
  TxtAnimate& MakeLabel(bool fadeIn, bool fadeOut, float speed) {
    GameObject& label = engine->CreateObject("txt");
    labelRef = &label;
    TxtAnimate* anim = label.AddComponent<TxtAnimate>();
    anim->fadeIn = fadeIn;
    anim->fadeOut = fadeOut;
    anim->animSpeed = speed;
    return *anim;
  }
  // A handle, because a label that removes itself leaves it empty for the test to see.
  Ref<GameObject> labelRef;
};

TEST_F(TxtAnimateTest, AFloatingTextGrowsForOneSecondThenGoes) {
  MakeLabel(false, true, 1.5f);
  Frames(1);
  EXPECT_FLOAT_EQ(labelRef->transform().localScale().x, 0.1f + 1.5f / 60);
  // These make 56 frames, 0.93 s, just short of the second; ten more make 1.1 s.
  Frames(55);
  EXPECT_TRUE(labelRef);
  Frames(10);
  EXPECT_FALSE(labelRef);
}

TEST_F(TxtAnimateTest, ATitleShrinksFromNineToExactlyOne) {
  TxtAnimate& anim = MakeLabel(true, false, 16);
  Frames(60);
  ASSERT_TRUE(labelRef);
  // Compared exactly, so the last step has to stop at 1 and not pass it.
  EXPECT_EQ(labelRef->transform().localScale(), Vector3(1, 1, 1));
  EXPECT_FALSE(anim.fadeIn);
}

TEST_F(TxtAnimateTest, BothEffectsStartFromTheFadeOutSize) {
  TxtAnimate& anim = MakeLabel(true, true, 0);
  anim.customStartScale = 0;
  Frames(1);
  EXPECT_EQ(anim.startScale, Vector3(0.1f, 0.1f, 0.1f));
}

// Each toggle flips the active state, so ten leave the object shown and nine leave it hidden.
// While inactive it gets no Update and its own routines end, so the flash that brings it back
// cannot depend on those.
TEST_F(TxtAnimateTest, AFlashEndsAsItBeganOnlyWithAnEvenCount) {
  struct Case {
    float toggles;
    bool shownAfter;
  };
  for (const Case c : {Case{10, true}, Case{9, false}, Case{50, true}}) {
    SCOPED_TRACE(c.toggles);
    GameObject& obj = engine->CreateObject("flashed");
    TxtAnimate::FlashText(obj, c.toggles);
    Frames(static_cast<int>(c.toggles) * 6 + 12);
    EXPECT_EQ(obj.activeSelf(), c.shownAfter);
    // After the flash the class-wide countdown holds the count asked for, not what was left of it.
    EXPECT_EQ(TxtAnimate::flashCountdown, c.toggles);
    // At six frames a toggle this is time for five more, an odd number, so a flash still running
    // would show.
    Frames(30);
    EXPECT_EQ(obj.activeSelf(), c.shownAfter) << "the flash has stopped";
    Destroy(obj);
    // Destroy waits for the end of a frame, so this one removes the object before the next case.
    Frames(1);
  }
}

}  // namespace
}  // namespace motovia
