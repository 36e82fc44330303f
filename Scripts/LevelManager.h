// The level catalogue, class-wide: the current mode and level, the per-level tables every
// race reads, the length of the current race, best scores and the unlocking rules. The same
// class drives the level selection screen (its instance side).
#pragma once

#include <string>
#include <vector>

#include "platform/core/Behaviour.h"

namespace motovia {

template <class T>
class TypeBuilder;

class LevelManager : public Behaviour {
 public:
  static void Describe(TypeBuilder<LevelManager>& b);

  // Kept for the whole run; scene changes leave them alone.
  static inline int gameMode = 1;  // 1 easy, 2 time, 3 travel
  static inline int level = 1;
  static inline int levelPage = 1;
  static inline int allLevels = 70;
  static inline int itemsPerPage = 10;
  static inline bool levelsSet = false;
  static inline std::vector<float> levelsDistance;
  static inline std::vector<float> levelsTime;
  static inline std::vector<int> levelsItemMoney;
  static inline std::vector<int> levelsWays;     // 1 one-way, 2 two-way
  static inline std::vector<int> levelsTraffic;  // class 1 to 4
  static inline float levelDistance = 0;
  static inline float pctCompleted = 0;
  static inline bool debug = false;

  static void SetLevels();
  static void SetLevelsDistance();
  static void SetLevelsTime();
  static void SetLevelsWays();
  static void SetLevelsTraffic();
  static void SetLevelsItems();
  static void SetLevelDistance();
  static int GetSavedScore(int level, int mode);
  static void SaveLevel(int level);
  static bool IsModeUnlocked(int mode);
  static bool IsLevelUnlocked(int level, int mode);
  static void UpdateCurrentPage(int lvl);
  static void GoToLevel(int lvl);
  static std::string ScoreKey(int level, int mode);
  // The share of the current mode's levels already finished, in whole per cent, into
  // pctCompleted; the level screen asks for it when it opens.
  static void SetPctCompleted();

  // Members of the level screen's object that read only class-wide state.
  float GetLevelsUnlocked(int mode) const;
  int GetLastLevelUnlocked(int mode) const;

 private:
  static int CountFinishedLevels(int mode);
  // What a level button bound in scene data calls.
  void GoToLevelFromButton(int lvl) { GoToLevel(lvl); }
};

}  // namespace motovia
