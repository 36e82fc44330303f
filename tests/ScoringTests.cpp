// Points and bonuses at every end of a race on the real race scene: a first win, a
// replayed level, a loss, and wins after a continue, with the rewarded top-up.
#include <gtest/gtest.h>

#include "tests/RaceWorldFixture.h"

namespace motovia {
namespace {

class ScoringTest : public RaceWorldTest {
 protected:
  // Time mode level 5, the race under way, with the figures of the worked example but
  // the distance: 6 close overtakes of 40, 320 wheelie points, 187.4 km/h, 3 money items.
  void StartExampleRace() {
    LoadRace(5, 2);
    cars().carTemplates.clear();
    LevelManager::levelDistance = 1400;
    Seconds(3.1f);
    ASSERT_TRUE(Game::raceStart);
    Game::closeOvertakes = 6;
    Game::closeOvertakesPoints = 240;
    Game::wheelingPoints = 320;
    Game::topSpeed = 187.4f;
    Game::itemsMoneyGot = 3;
  }
  int Saves() const {
    int n = 0;
    for (const std::string& line : engine->logLines()) n += line.starts_with("Game Saved.");
    return n;
  }
  ScratchDataDir data;
};

TEST_F(ScoringTest, AFirstWinScoresTheWorkedExampleAndTheAdvertisementAddsHalf) {
  StartExampleRace();
  DataManager::ChangeMoney(1000 - DataManager::m);
  PlaceBikeAtMetres(1400);
  Frames(1);
  ASSERT_TRUE(Game::raceFinish);
  EXPECT_EQ(Game::raceFinishes, 1);
  EXPECT_EQ(Game::levelPoints, 1000);
  EXPECT_EQ(Game::totalPoints, 3150);
  EXPECT_EQ(Game::distanceBonus, 70);
  EXPECT_EQ(Game::closeOvertakesBonus, 24);
  EXPECT_EQ(Game::wheelingBonus, 32);
  EXPECT_EQ(Game::topSpeedBonus, 19);
  EXPECT_EQ(Game::itemBonus, 30);
  EXPECT_EQ(Game::finishBonus, 100);
  EXPECT_EQ(Game::totalBonus, 275);
  EXPECT_EQ(LevelManager::GetSavedScore(5, 2), 3150);
  EXPECT_EQ(Saves(), 1);

  // The offer names the bonus to come; watching pays round(137.5) = 138 more.
  EXPECT_EQ(Game::GetBonusReward(), 413);
  game().GiveRewardMoney();
  EXPECT_EQ(Game::totalBonus, 413);
  EXPECT_EQ(DataManager::m, 1000 + 275 + 138);  // the race's bonus, then the reward
  EXPECT_EQ(Saves(), 2);  // the reward is saved at once
  // The figures stay put after the finish.
  Seconds(1);
  EXPECT_EQ(Game::levelPoints, 1000);
  EXPECT_EQ(Game::distance, 1400);
}

TEST_F(ScoringTest, AReplayedLevelPaysATenthOfTheFinishBonus) {
  DataManager::dicLevels[LevelManager::ScoreKey(5, 2)] = "2000";
  StartExampleRace();
  PlaceBikeAtMetres(1400);
  Frames(1);
  ASSERT_TRUE(Game::raceFinish);
  EXPECT_EQ(Game::totalPoints, 3150);
  EXPECT_EQ(Game::finishBonus, 10);
  EXPECT_EQ(Game::totalBonus, 185);
  EXPECT_EQ(LevelManager::GetSavedScore(5, 2), 3150);  // better than 2000
}

TEST_F(ScoringTest, EveryEndOfTheRaceIsScoredIncludingThoseAfterAContinue) {
  struct Case {
    const char* name;
    bool byTime;  // the first end is a time-up, else a fall
    float lostAt;
  };
  for (const Case c :
       {Case{"fall, continue, win", false, 700}, Case{"time-up, continue, win", true, 700}}) {
    SCOPED_TRACE(c.name);
    FreshRun();
    data.Renew();
    DataManager::cristal = 1;
    StartExampleRace();
    PlaceBikeAtMetres(c.lostAt);
    Frames(1);
    if (c.byTime)
      Game::levelTime = 0;
    else
      bike().Fall();
    Frames(1);
    ASSERT_TRUE(Game::raceFinish);
    // Lost: everything but the level points and the finish bonus.
    EXPECT_EQ(Game::levelPoints, 0);
    EXPECT_EQ(Game::totalPoints, 700 + 240 + 320 + 187 + 3);
    EXPECT_EQ(Game::finishBonus, 0);
    EXPECT_EQ(Game::totalBonus, 35 + 24 + 32 + 19 + 30);
    EXPECT_EQ(Game::falls, c.byTime ? 0 : 1);
    EXPECT_EQ(Saves(), 1);
    Seconds(1);
    EXPECT_TRUE(PopupShown(c.byTime ? "popup small TimesUp" : "popup small Fell"));

    game().Continue();
    EXPECT_FALSE(Game::raceFinish);
    EXPECT_EQ(DataManager::cristal, 0);
    Seconds(0.2f);
    EXPECT_EQ(Game::levelPoints, 1000);
    PlaceBikeAtMetres(1400);
    Frames(1);
    ASSERT_TRUE(Game::raceFinish);
    // The win counts the whole race.
    EXPECT_EQ(Game::totalPoints, 3150);
    EXPECT_EQ(Game::finishBonus, 100);
    EXPECT_EQ(Game::totalBonus, 275);
    EXPECT_EQ(Saves(), 2);
  }
}

TEST_F(ScoringTest, WithoutCristalsALostRaceEndsThereWithItsPartialScore) {
  StartExampleRace();
  PlaceBikeAtMetres(1000);
  Frames(1);
  bike().Fall();
  Frames(1);
  EXPECT_EQ(Game::totalPoints, 1000 + 240 + 320 + 187 + 3);
  EXPECT_EQ(Game::totalBonus, 50 + 24 + 32 + 19 + 30);
  Seconds(1);
  EXPECT_TRUE(PopupShown("popup Lose"));
  EXPECT_EQ(LevelManager::GetSavedScore(5, 2), 0);
}

}  // namespace
}  // namespace motovia
