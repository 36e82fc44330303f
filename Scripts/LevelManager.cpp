// The level catalogue: how long each level is, how much traffic and money it has, and
// which levels and modes a player has opened by winning races. Best scores live in
// DataManager::dicLevels as whole-number texts under keys like "level12_score3".
#include "Scripts/LevelManager.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <limits>

#include "Scripts/DataManager.h"
#include "Scripts/Game.h"
#include "Scripts/SceneControl.h"
#include "platform/core/Debug.h"
#include "platform/core/Numbers.h"
#include "platform/core/TypeRegistry.h"

namespace motovia {

namespace {
// A race's points as a whole number, cut towards zero; absurd values saturate rather
// than overflow.
int TruncatePoints(float points) {
  if (std::isnan(points)) return 0;
  if (points >= 2147483647.0f) return std::numeric_limits<int>::max();
  if (points <= -2147483648.0f) return std::numeric_limits<int>::min();
  return static_cast<int>(points);
}
}  // namespace

void LevelManager::Describe(TypeBuilder<LevelManager>& b) {
  b.Static("gameMode", &gameMode)
      .Static("level", &level)
      .Static("levelPage", &levelPage)
      .Static("allLevels", &allLevels)
      .Static("itemsPerPage", &itemsPerPage)
      .Static("levelsSet", &levelsSet)
      .Static("levelsDistance", &levelsDistance)
      .Static("levelsTime", &levelsTime)
      .Static("levelsItemMoney", &levelsItemMoney)
      .Static("levelsWays", &levelsWays)
      .Static("levelsTraffic", &levelsTraffic)
      .Static("levelDistance", &levelDistance)
      .Static("pctCompleted", &pctCompleted)
      .Static("debug", &debug);
  b.Method("GoToLevel", &LevelManager::GoToLevelFromButton);
}

// ---------------------------------------------------------------- the tables

void LevelManager::SetLevels() {
  // Every scene start asks; the tables are built by the first one only.
  if (levelsSet) return;
  SetLevelsDistance();
  SetLevelsTime();
  SetLevelsWays();
  SetLevelsTraffic();
  SetLevelsItems();
  levelsSet = true;
  Debug::Log("Levels Set");
}

void LevelManager::SetLevelsDistance() {
  levelsDistance.assign(std::max(allLevels, 0), 0.0f);
  for (int n = 1; n <= allLevels; ++n)
    levelsDistance[n - 1] =
        std::clamp(500.0f + 100.0f * static_cast<float>(n - 1), 500.0f, 5000.0f);
}

void LevelManager::SetLevelsTime() { levelsTime.assign(std::max(allLevels, 0), 60.0f); }

void LevelManager::SetLevelsWays() {
  levelsWays.assign(std::max(allLevels, 0), 1);
  for (int n = 1; n <= allLevels; ++n) levelsWays[n - 1] = n % 2 == 1 ? 1 : 2;
}

void LevelManager::SetLevelsTraffic() {
  levelsTraffic.assign(std::max(allLevels, 0), 1);
  for (int n = 1; n <= allLevels; ++n) {
    // The last level of each page of the selection screen is the heavy one.
    const bool lastOfPage = n > 1 && itemsPerPage > 0 && n % itemsPerPage == 0;
    if (lastOfPage)
      levelsTraffic[n - 1] = n < 20 ? 3 : 4;
    else
      levelsTraffic[n - 1] = n % 10 <= 4 ? 1 : 2;
  }
}

void LevelManager::SetLevelsItems() { levelsItemMoney.assign(std::max(allLevels, 0), 5); }

void LevelManager::SetLevelDistance() {
  SetLevels();
  if (levelsDistance.empty()) {
    Debug::Log("SetLevelDistance: there are no levels");
    levelDistance = 0;
    return;
  }
  const int last = static_cast<int>(levelsDistance.size());
  int index = level;
  if (index < 1 || index > last) {
    index = std::clamp(index, 1, last);
    Debug::Log("SetLevelDistance: level " + std::to_string(level) + " is out of range; using " +
               std::to_string(index));
  }
  levelDistance = levelsDistance[index - 1];
  if (gameMode == 3) levelDistance *= 10;  // travel mode: ten times as long
}

// ---------------------------------------------------------------- scores

std::string LevelManager::ScoreKey(int lvl, int mode) {
  return "level" + std::to_string(lvl) + "_score" + std::to_string(mode);
}

int LevelManager::GetSavedScore(int lvl, int mode) {
  const std::string key = ScoreKey(lvl, mode);
  auto it = DataManager::dicLevels.find(key);
  if (it == DataManager::dicLevels.end()) return 0;
  const std::string& text = it->second;
  int score = 0;
  const char* end = text.data() + text.size();
  auto [ptr, ec] = std::from_chars(text.data(), end, score);
  if (ec != std::errc() || ptr != end || text.empty()) {
    // Only our own saves write these; a text that is not a whole number is damage.
    Debug::Log("Damaged score \"" + text + "\" of " + key + " reads as 0");
    return 0;
  }
  return score;
}

void LevelManager::SaveLevel(int lvl) {
  const int points = TruncatePoints(Game::totalPoints);
  if (points <= GetSavedScore(lvl, gameMode)) return;
  // Written to disk by the race's following save.
  DataManager::dicLevels[ScoreKey(lvl, gameMode)] = std::to_string(points);
}

// ---------------------------------------------------------------- unlocking

bool LevelManager::IsModeUnlocked(int mode) {
  if (debug) return true;
  switch (mode) {
    case 1:
      return true;
    case 2:
      return GetSavedScore(10, 1) != 0;
    case 3:
      return GetSavedScore(10, 2) != 0;
    default:
      return false;
  }
}

bool LevelManager::IsLevelUnlocked(int lvl, int mode) {
  // Only the level just before counts: a won level opens the next one.
  const bool reachable = lvl == 1 || GetSavedScore(lvl - 1, mode) != 0 || debug;
  const bool modeOpen = mode == 1 || ((mode == 2 || mode == 3) && IsModeUnlocked(mode));
  return reachable && modeOpen;
}

int LevelManager::CountFinishedLevels(int mode) {
  int count = 0;
  for (int n = 1; n <= allLevels; ++n)
    if (GetSavedScore(n, mode) != 0) ++count;
  return count;
}

float LevelManager::GetLevelsUnlocked(int mode) const {
  return static_cast<float>(CountFinishedLevels(mode));
}

void LevelManager::SetPctCompleted() {
  if (allLevels <= 0) {
    pctCompleted = 0;
    return;
  }
  const float share =
      static_cast<float>(CountFinishedLevels(gameMode)) / static_cast<float>(allLevels) * 100.0f;
  pctCompleted = static_cast<float>(RoundToEven(share));
}

int LevelManager::GetLastLevelUnlocked(int mode) const {
  if (!IsModeUnlocked(mode)) return 1;
  int last = 1;
  const int entries = static_cast<int>(DataManager::dicLevels.size());
  for (int n = 1; n <= entries; ++n)
    if (DataManager::dicLevels.contains(ScoreKey(n, mode)) && IsLevelUnlocked(n, mode)) last = n;
  return last;
}

// ---------------------------------------------------------------- choosing

void LevelManager::UpdateCurrentPage(int lvl) {
  if (itemsPerPage <= 0) {
    levelPage = 1;
    return;
  }
  levelPage = lvl / itemsPerPage + 1 - (lvl % itemsPerPage == 0 ? 1 : 0);
  // The page swiper of the level screen follows this page once it exists.
}

void LevelManager::GoToLevel(int lvl) {
  UpdateCurrentPage(lvl);
  level = lvl;
  SceneControl::GoToScene("race");
}

}  // namespace motovia
