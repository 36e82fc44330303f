// The level catalogue: the tables every race reads, best scores, and which levels and
// modes a player's results have opened.
#include <gtest/gtest.h>

#include <string>

#include "Scripts/DataManager.h"
#include "Scripts/Game.h"
#include "Scripts/LevelManager.h"
#include "tests/EngineFixture.h"

namespace motovia {
namespace {

// Drives the level catalogue through its static members and compares its tables, unlock rules,
// saved scores, pages and completion figures with worked values. Results live as text in
// DataManager::dicLevels under one key per level and mode, where "0" means not finished. The
// fixture fills all 210 entries before each test, and a test then writes results straight into
// that dictionary, or goes through SaveLevel, and asks what has opened. Selections such as level,
// gameMode and totalPoints are shared static state, so a test sets them before the call that reads
// them.
class LevelManagerTest : public EngineTest {
 protected:
  // A fresh save: every level of every mode present and never finished.
  LevelManagerTest() {
    for (int mode = 1; mode <= 3; ++mode)
      for (int n = 1; n <= LevelManager::allLevels; ++n)
        DataManager::dicLevels[LevelManager::ScoreKey(n, mode)] = "0";
  }
  static void Finish(int level, int mode, int score = 1000) {
    // Writes past SaveLevel, so it ignores gameMode and can also lower a score that is already
    // there.
    DataManager::dicLevels[LevelManager::ScoreKey(level, mode)] = std::to_string(score);
  }
  // Both ends are included; a last level of 0 writes nothing, which the completion test uses for
  // its empty case.
  static void FinishLevels(int first, int last, int mode) {
    for (int n = first; n <= last; ++n) Finish(n, mode);
  }
  int CountLog(const std::string& line) const {
    int count = 0;
    // The comparison is with the whole line and adds 1 for a match, so a longer line containing
    // the text is not counted.
    for (const std::string& l : engine->logLines()) count += l == line;
    return count;
  }

  LevelManager screen;  // the level screen's object, for its two class-wide readers
};

TEST_F(LevelManagerTest, TablesAreBuiltOnceWithTheLevelsLengthsTrafficAndRoads) {
  LevelManager::SetLevels();
  LevelManager::levelsTime[0] = 1;  // a second build would put it back
  LevelManager::SetLevels();
  EXPECT_EQ(CountLog("Levels Set"), 1);
  EXPECT_EQ(LevelManager::levelsTime[0], 1);
  ASSERT_EQ(LevelManager::levelsDistance.size(), 70u);

  // Distance starts at 500 and grows by 100 a level until it stops at 5000: level 45 gives 500 +
  // 44 * 100 = 4900, level 46 reaches 5000, and level 70 stays there.
  const struct {
    int level;
    float distance;
    int traffic;
    int ways;
  } cases[] = {{1, 500, 1, 1},   {2, 600, 1, 2},   {5, 900, 2, 1},   {10, 1400, 3, 2},
               {14, 1800, 1, 2}, {19, 2300, 2, 1}, {20, 2400, 4, 2}, {45, 4900, 2, 1},
               {46, 5000, 2, 2}, {60, 5000, 4, 2}, {69, 5000, 2, 1}, {70, 5000, 4, 2}};
  for (const auto& c : cases) {
    SCOPED_TRACE("level " + std::to_string(c.level));
    // Levels count from 1 but the tables from 0, hence the minus one.
    EXPECT_EQ(LevelManager::levelsDistance[c.level - 1], c.distance);
    EXPECT_EQ(LevelManager::levelsTraffic[c.level - 1], c.traffic);
    EXPECT_EQ(LevelManager::levelsWays[c.level - 1], c.ways);
  }
  // Starts at level 2 because the entry of level 1 still holds the marker written above.
  for (int n = 2; n <= 70; ++n) {
    EXPECT_EQ(LevelManager::levelsTime[n - 1], 60) << n;
    EXPECT_EQ(LevelManager::levelsItemMoney[n - 1], 5) << n;
  }
}

TEST_F(LevelManagerTest, RaceLengthIsTenTimesLongerInTravelMode) {
  const struct {
    int level, mode;
    float distance;
  } cases[] = {{1, 1, 500},    {46, 2, 5000},  {1, 3, 5000},
               {45, 3, 49000}, {46, 3, 50000}, {70, 3, 50000}};
  for (const auto& c : cases) {
    LevelManager::level = c.level;
    LevelManager::gameMode = c.mode;
    LevelManager::SetLevelDistance();
    EXPECT_EQ(LevelManager::levelDistance, c.distance) << c.level << " in mode " << c.mode;
  }
}

TEST_F(LevelManagerTest, RaceLengthOfALevelOutOfRangeFallsBackToTheNearestLevel) {
  // Level 71 takes the 5000 of level 70 and level 0 the 500 of level 1. These are the lengths
  // without the travel-mode factor, so the test needs gameMode to be something other than 3.
  LevelManager::level = 71;
  LevelManager::SetLevelDistance();
  EXPECT_EQ(LevelManager::levelDistance, 5000);
  LevelManager::level = 0;
  LevelManager::SetLevelDistance();
  EXPECT_EQ(LevelManager::levelDistance, 500);
  EXPECT_TRUE(LogHas("level 0 is out of range"));
}

TEST_F(LevelManagerTest, AFreshGameOpensOnlyTheFirstLevelOfEasyMode) {
  EXPECT_TRUE(LevelManager::IsLevelUnlocked(1, 1));
  EXPECT_FALSE(LevelManager::IsLevelUnlocked(2, 1));
  // Level 1 has no predecessor to wait for, so in these modes it is the locked mode itself that
  // keeps it shut.
  for (int mode : {2, 3}) {
    EXPECT_FALSE(LevelManager::IsModeUnlocked(mode));
    EXPECT_FALSE(LevelManager::IsLevelUnlocked(1, mode));
  }
  Finish(1, 1);
  EXPECT_TRUE(LevelManager::IsLevelUnlocked(2, 1));
  EXPECT_FALSE(LevelManager::IsLevelUnlocked(3, 1));
}

TEST_F(LevelManagerTest, TenthLevelOfEachModeOpensTheNextMode) {
  // Travel-mode results of their own do not open travel mode.
  FinishLevels(1, 20, 3);
  // Nine wins are one short: level 10 is the one that counts, in mode 1 for mode 2 and in mode 2
  // for mode 3.
  FinishLevels(1, 9, 1);
  EXPECT_FALSE(LevelManager::IsLevelUnlocked(1, 2));
  Finish(10, 1);
  EXPECT_TRUE(LevelManager::IsModeUnlocked(2));
  EXPECT_TRUE(LevelManager::IsLevelUnlocked(1, 2));
  EXPECT_FALSE(LevelManager::IsLevelUnlocked(1, 3));
  Finish(10, 2);
  EXPECT_TRUE(LevelManager::IsLevelUnlocked(1, 3));
  // Level 20 of travel mode was finished at the start, so level 21 opens as soon as its mode does.
  EXPECT_TRUE(LevelManager::IsLevelUnlocked(21, 3));
  EXPECT_FALSE(LevelManager::IsModeUnlocked(0));
  EXPECT_FALSE(LevelManager::IsModeUnlocked(4));
}

TEST_F(LevelManagerTest, OnlyTheLevelJustBeforeDecides) {
  // Level 6 stays unfinished, so level 7 is locked despite its own score while level 8 is open.
  Finish(7, 1);
  EXPECT_TRUE(LevelManager::IsLevelUnlocked(8, 1));
  EXPECT_FALSE(LevelManager::IsLevelUnlocked(7, 1));  // its own score plays no part
  EXPECT_FALSE(LevelManager::IsLevelUnlocked(9, 1));
}

TEST_F(LevelManagerTest, DebugOpensEveryLevelOfTheThreeModesButNoOtherMode) {
  LevelManager::debug = true;
  for (int mode = 1; mode <= 3; ++mode) {
    for (int n = 1; n <= 70; ++n) EXPECT_TRUE(LevelManager::IsLevelUnlocked(n, mode)) << n;
    EXPECT_EQ(screen.GetLastLevelUnlocked(mode), 70) << mode;
  }
  EXPECT_FALSE(LevelManager::IsLevelUnlocked(1, 4));
  EXPECT_FALSE(LevelManager::IsLevelUnlocked(1, 0));
}

TEST_F(LevelManagerTest, LastUnlockedLevelIsTheFirstUnfinishedOne) {
  EXPECT_EQ(screen.GetLastLevelUnlocked(1), 1);
  // A result of 1 covers both a locked mode and an open one with no wins; only IsModeUnlocked
  // tells them apart.
  EXPECT_EQ(screen.GetLastLevelUnlocked(2), 1);  // locked mode
  FinishLevels(1, 12, 1);
  EXPECT_EQ(screen.GetLastLevelUnlocked(1), 13);
  EXPECT_EQ(screen.GetLastLevelUnlocked(2), 1);  // open now, nothing finished in it
  FinishLevels(1, 70, 1);
  // With every level finished there is no unfinished one to return, so the answer stops at 70, not
  // 71.
  EXPECT_EQ(screen.GetLastLevelUnlocked(1), 70);
  // Without a save's dictionary there is nothing to walk.
  DataManager::dicLevels.clear();
  EXPECT_EQ(screen.GetLastLevelUnlocked(1), 1);
}

TEST_F(LevelManagerTest, ABetterRaceReplacesTheScoreAndAnEqualOneDoesNot) {
  LevelManager::gameMode = 2;
  Finish(4, 2, 1234);
  const struct {
    float totalPoints;
    const char* stored;
  } steps[] = {
      {1234, "1234"}, {1000, "1234"}, {1235, "1235"}, {1235.9f, "1235"}, {1236.9f, "1236"}};
  // The steps build on each other, each starting from the score the last one left. Fractions are
  // dropped, not rounded: 1236.9 is stored as 1236.
  for (const auto& s : steps) {
    Game::totalPoints = s.totalPoints;
    LevelManager::SaveLevel(4);
    EXPECT_EQ(DataManager::dicLevels[LevelManager::ScoreKey(4, 2)], s.stored) << s.totalPoints;
  }
  EXPECT_EQ(DataManager::dicLevels["level4_score1"], "0");  // other modes untouched

  // With no entry to beat, saving creates one; gameMode is still 2, which gives the key its
  // ending.
  DataManager::dicLevels.clear();
  Game::totalPoints = 980;
  LevelManager::SaveLevel(12);
  EXPECT_EQ(DataManager::dicLevels["level12_score2"], "980");
}

TEST_F(LevelManagerTest, ADamagedScoreReadsAsZeroAndSaysWhichKey) {
  // Text that is not wholly a number counts as 0, not as its leading digits: "12x" is not 12 and
  // "1.5" is not 1. The last value is too large for a 32-bit int.
  for (const char* text : {"12x", "", "abc", "1.5", "99999999999"}) {
    Finish(3, 1);
    DataManager::dicLevels["level3_score1"] = text;
    EXPECT_EQ(LevelManager::GetSavedScore(3, 1), 0) << '"' << text << '"';
    // A score read as 0 means unfinished, so the damage also locks the following level.
    EXPECT_FALSE(LevelManager::IsLevelUnlocked(4, 1));
  }
  EXPECT_TRUE(LogHas("level3_score1"));
  EXPECT_EQ(LevelManager::GetSavedScore(0, 1), 0);  // the predecessor of level 1
  Finish(3, 1, 4321);
  EXPECT_EQ(LevelManager::GetSavedScore(3, 1), 4321);
}

TEST_F(LevelManagerTest, PageOfALevel) {
  // Pages hold ten levels, so the pairs sit on the edges: 10 ends page 1 and 11 begins page 2.
  const int cases[][2] = {{1, 1}, {10, 1}, {11, 2}, {20, 2}, {61, 7}, {70, 7}};
  for (const auto& c : cases) {
    LevelManager::UpdateCurrentPage(c[0]);
    EXPECT_EQ(LevelManager::levelPage, c[1]) << c[0];
  }
}

TEST_F(LevelManagerTest, CompletionCountsFinishedLevelsOfTheCurrentModeInWholePerCent) {
  LevelManager::gameMode = 3;
  FinishLevels(1, 70, 1);  // another mode's results do not count
  // Of 70 levels, 7 make exactly 10 per cent, while 1 makes about 1.43 and is shown as 1. The
  // counts must rise, because earlier wins stay in the dictionary.
  const float cases[][2] = {{0, 0}, {1, 1}, {7, 10}, {70, 100}};
  for (const auto& c : cases) {
    FinishLevels(1, static_cast<int>(c[0]), 3);
    EXPECT_EQ(screen.GetLevelsUnlocked(3), c[0]);
    LevelManager::SetPctCompleted();
    EXPECT_EQ(LevelManager::pctCompleted, c[1]) << c[0] << " finished";
  }
}

}  // namespace
}  // namespace motovia
