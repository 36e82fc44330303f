// The game's lasting state, class-wide: money, cristals, dictionaries of bikes, levels and
// achievements, used gift codes, lifetime statistics and the race buttons' positions.
// Every part of the game reads and writes these fields directly, except the money: every
// change the game makes to it goes through ChangeMoney, which keeps its check in step.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "Scripts/SaveData.h"
#include "platform/core/BitCast.h"
#include "platform/core/Math.h"

namespace motovia {

class PreferenceStore;
class TypeRegistry;
enum class WriteFailure;

class DataManager {
 public:
  // The money's companion: a scrambled 24-bit digest of the balance's bits, held as a whole
  // float so that it travels exactly through the save file. A balance changed by anything
  // but ChangeMoney (a memory editor, an edited save file) no longer matches it.
  static constexpr float MoneyCheck(float money) {
    std::uint32_t h = BitCast<std::uint32_t>(money) ^ 0x6D6F746Fu;
    h ^= h >> 16;
    h *= 0x85EBCA6Bu;
    h ^= h >> 13;
    h *= 0xC2B2AE35u;
    h ^= h >> 16;
    return static_cast<float>(h & 0xFFFFFFu);
  }

  static inline std::map<std::string, std::string> dicBikes;
  static inline std::map<std::string, std::string> dicLevels;
  static inline std::map<std::string, int> dicAchiev;
  static inline std::map<std::string, Vector2> dicBtsPos;
  static inline std::vector<std::string> listCodes;
  static inline bool gameLoaded = false;
  static inline bool dontLoad = false;
  static inline float m = 2500;
  static inline float mCheck = MoneyCheck(2500);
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
                      btRightY = 0, btGearUpX = 0, btGearUpY = 0, btGearDownX = 0, btGearDownY = 0;

  // Loads the save file and the preferences; only the first call of a run does anything.
  static void LoadGame();
  // Credits the race (unless saveReward), then writes the save file and the preferences;
  // writes nothing when the money does not match its check.
  static void SaveGame(bool saveReward);
  // A new record filled from the global state; used by SaveGame.
  static SaveData CreateSaveData();
  // Fill dicBikes / dicLevels with the initial value of every entry they do not hold yet.
  static void SetBikes();
  static void SetLevels();
  // Folds the race's counters into money and lifetime statistics.
  static void UpdateStats();
  static void UpdateStatsAchievements();
  // Adds value to an achievement's progress.
  static void UpdateAchievement(const std::string& id, int value);

  // Preference store transfer: SavePrefs by SaveGame, the other two by LoadGame.
  static void SavePrefs();
  static void LoadPrefs();
  static void SetIsCustomBts();
  // The run's preference store; null when the run has no data directory.
  static PreferenceStore* Prefs();

  // The one way the game changes the money: by amount (negative to spend), keeping the check
  // in step. A balance that no longer matched before the change stays detected.
  static void ChangeMoney(float amount);
  static bool MoneyIsIntact() {
    return BitCast<std::uint32_t>(mCheck) == BitCast<std::uint32_t>(MoneyCheck(m));
  }

  static void Register(TypeRegistry& registry);

 private:
  static void CopyFromSave(const SaveRecord& save);
  // SavePrefs' write: false, with the reason and its kind, when the store was not written.
  static bool WritePrefs(std::string* error, WriteFailure* failure);
};

}  // namespace motovia
