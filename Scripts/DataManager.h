// The game's lasting state, class-wide: money, cristals, dictionaries of bikes, levels and
// achievements, used gift codes, lifetime statistics and the race buttons' positions.
// Every part of the game reads and writes these fields directly.
#pragma once

#include <map>
#include <string>
#include <vector>

#include "platform/core/Math.h"

namespace motovia {

class TypeRegistry;

class DataManager {
 public:
  static inline std::map<std::string, std::string> dicBikes;
  static inline std::map<std::string, std::string> dicLevels;
  static inline std::map<std::string, int> dicAchiev;
  static inline std::map<std::string, Vector2> dicBtsPos;
  static inline std::vector<std::string> listCodes;
  static inline bool gameLoaded = false;
  static inline bool dontLoad = false;
  static inline float m = 2500;
  static inline float mCheck = 0;
  static inline int cristal = 0;
  static inline int lastDailyReward = 20210221;
  static inline int allFalls = 0;
  static inline int allRaceFinishes = 0;
  static inline int allBikesUnlocked = 0;
  static inline int allCloseOvertakes = 0;
  static inline float allMoneyEarned = 0;
  static inline float allMoneySpent = 0;
  static inline float allDistance = 0;
  static inline float allTimeRacing = 0;
  static inline float allWheelingPoints = 0;
  static inline float allTopSpeed = 0;
  static inline std::string scene;
  static inline std::string aspect;

  static inline float defaultBtWheelieX = -70, defaultBtWheelieY = 65;
  static inline float defaultBtAccelerateX = -70, defaultBtAccelerateY = -95;
  static inline float defaultBtBrakeX = -230, defaultBtBrakeY = -202;
  static inline float defaultBtLeftX = 145, defaultBtLeftY = -202;
  static inline float defaultBtRightX = 307, defaultBtRightY = -202;
  static inline float defaultBtGearUpX = 75, defaultBtGearUpY = 125;
  static inline float defaultBtGearDownX = 75, defaultBtGearDownY = -35;
  static inline float btWheelieX = 0, btWheelieY = 0, btAccelerateX = 0, btAccelerateY = 0,
                      btBrakeX = 0, btBrakeY = 0, btLeftX = 0, btLeftY = 0, btRightX = 0,
                      btRightY = 0, btGearUpX = 0, btGearUpY = 0, btGearDownX = 0,
                      btGearDownY = 0;

  // Loads the save file and the preferences, once per run.
  static void LoadGame();
  // Credits the race (unless saveReward) and writes the save file.
  static void SaveGame(bool saveReward);
  // Adds value to an achievement's progress.
  static void UpdateAchievement(const std::string& id, float value);

  static void Register(TypeRegistry& registry);
};

}  // namespace motovia
