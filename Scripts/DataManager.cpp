// Loading and saving the lasting state: the save file through SaveFile (MS-NRBF, with its
// backup), the settings and button positions through the preference store.
#include "Scripts/DataManager.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <memory>

#include "Scripts/AchievementManager.h"
#include "Scripts/BikesManager.h"
#include "Scripts/Game.h"
#include "Scripts/LevelManager.h"
#include "Scripts/PopupManager.h"
#include "Scripts/SaveNotice.h"
#include "Scripts/Settings.h"
#include "platform/core/Debug.h"
#include "platform/core/Engine.h"
#include "platform/core/LaunchOptions.h"
#include "platform/core/Numbers.h"
#include "platform/core/RunFailures.h"
#include "platform/core/TypeRegistry.h"
#include "platform/render/Quality.h"
#include "platform/storage/PreferenceStore.h"
#include "platform/storage/SaveFile.h"

namespace motovia {

namespace {

// The store of the run's data directory, opened on first use; reopened when a new run (or
// test) names another directory.
std::unique_ptr<PreferenceStore> store;

// Ties a preference key to the static field it fills and to that field's default. The pointers let
// loading and saving run over one table, so a new button needs its rows there and no further code
// in either loop.
struct ButtonPosition {
  const char* key;
  float* current;
  const float* fallback;
};

// The 14 position keys, each with its current field and its default.
const ButtonPosition kPositions[] = {
    {"btWheelieX", &DataManager::btWheelieX, &DataManager::defaultBtWheelieX},
    {"btWheelieY", &DataManager::btWheelieY, &DataManager::defaultBtWheelieY},
    {"btAccelerateX", &DataManager::btAccelerateX, &DataManager::defaultBtAccelerateX},
    {"btAccelerateY", &DataManager::btAccelerateY, &DataManager::defaultBtAccelerateY},
    {"btBrakeX", &DataManager::btBrakeX, &DataManager::defaultBtBrakeX},
    {"btBrakeY", &DataManager::btBrakeY, &DataManager::defaultBtBrakeY},
    {"btLeftX", &DataManager::btLeftX, &DataManager::defaultBtLeftX},
    {"btLeftY", &DataManager::btLeftY, &DataManager::defaultBtLeftY},
    {"btRightX", &DataManager::btRightX, &DataManager::defaultBtRightX},
    {"btRightY", &DataManager::btRightY, &DataManager::defaultBtRightY},
    {"btGearUpX", &DataManager::btGearUpX, &DataManager::defaultBtGearUpX},
    {"btGearUpY", &DataManager::btGearUpY, &DataManager::defaultBtGearUpY},
    {"btGearDownX", &DataManager::btGearDownX, &DataManager::defaultBtGearDownX},
    {"btGearDownY", &DataManager::btGearDownY, &DataManager::defaultBtGearDownY},
};

// Where each member of the save record is kept while the game runs: copied there from a
// loaded save, and from there into the record of a save. A collection the record does not
// hold leaves the game's own (empty) one as it is.
struct SavedField {
  void (*save)(SaveRecord& record);
  void (*load)(const SaveRecord& record);
};

template <class T>
void Put(T& member, const T& state) {
  member = state;
}
template <class T>
void Put(std::optional<T>& member, const T& state) {
  member = state;
}
template <class T>
void Take(const T& member, T& state) {
  state = member;
}
template <class T>
void Take(const std::optional<T>& member, T& state) {
  if (member) state = *member;
}

template <auto member, auto* state>
constexpr SavedField Saved() {
  return {[](SaveRecord& r) { Put(r.*member, *state); },
          [](const SaveRecord& r) { Take(r.*member, *state); }};
}

constexpr SavedField kSavedFields[] = {
    Saved<&SaveRecord::curBike, &BikesManager::curBike>(),
    Saved<&SaveRecord::m, &DataManager::m>(),
    Saved<&SaveRecord::mCheck, &DataManager::mCheck>(),
    Saved<&SaveRecord::cristal, &DataManager::cristal>(),
    Saved<&SaveRecord::lastDailyReward, &DataManager::lastDailyReward>(),
    Saved<&SaveRecord::level, &LevelManager::level>(),
    Saved<&SaveRecord::dicBikes, &DataManager::dicBikes>(),
    Saved<&SaveRecord::dicLevels, &DataManager::dicLevels>(),
    Saved<&SaveRecord::dicAchiev, &DataManager::dicAchiev>(),
    Saved<&SaveRecord::dicBtsPos, &DataManager::dicBtsPos>(),
    Saved<&SaveRecord::listCodes, &DataManager::listCodes>(),
    Saved<&SaveRecord::allFalls, &DataManager::allFalls>(),
    Saved<&SaveRecord::allRaceFinishes, &DataManager::allRaceFinishes>(),
    Saved<&SaveRecord::allBikesUnlocked, &DataManager::allBikesUnlocked>(),
    Saved<&SaveRecord::allCloseOvertakes, &DataManager::allCloseOvertakes>(),
    Saved<&SaveRecord::allMoneyEarned, &DataManager::allMoneyEarned>(),
    Saved<&SaveRecord::allMoneySpent, &DataManager::allMoneySpent>(),
    Saved<&SaveRecord::allDistance, &DataManager::allDistance>(),
    Saved<&SaveRecord::allTimeRacing, &DataManager::allTimeRacing>(),
    Saved<&SaveRecord::allWheelingPoints, &DataManager::allWheelingPoints>(),
    Saved<&SaveRecord::allTopSpeed, &DataManager::allTopSpeed>(),
};
static_assert(std::size(kSavedFields) == std::size(kSaveMembers),
              "every member of the save record is kept somewhere in the game");

// Read-only when another copy of the game holds the directory.
DataDirectory::Access RunAccess() {
  return LaunchOptions::dataDirInUse ? DataDirectory::Access::kReadOnly
                                     : DataDirectory::Access::kReadWrite;
}

std::optional<SaveFile> TheSaveFile() {
  if (LaunchOptions::dataDir.empty()) return std::nullopt;
  return SaveFile(DataDirectory::Open(LaunchOptions::dataDir, RunAccess()));
}

// A float truncated toward zero, held to the integer range (NaN gives 0).
int Truncated(float value) {
  if (std::isnan(value)) return 0;
  // As a float, 2147483647 rounds up to 2147483648, the first value an int cannot hold. The test
  // therefore has to be >=, since casting a value outside the range is undefined behaviour.
  if (value >= 2147483647.0f) return std::numeric_limits<int>::max();
  if (value <= -2147483648.0f) return std::numeric_limits<int>::min();
  return static_cast<int>(value);
}

// The player's settings folder, else (a run that named only its data folder) the data folder.
const std::filesystem::path& PrefsDir() {
  return LaunchOptions::configDir.empty() ? LaunchOptions::dataDir : LaunchOptions::configDir;
}

}  // namespace

PreferenceStore* DataManager::Prefs() {
  const std::filesystem::path& dir = PrefsDir();
  if (dir.empty()) {
    store.reset();
    return nullptr;
  }
  if (!store || store->directory().path() != dir || store->directory().access() != RunAccess()) {
    store = std::make_unique<PreferenceStore>(DataDirectory::Open(dir, RunAccess()));
    // Earlier versions kept the store beside the saves: read from there until the settings
    // folder has its own, which the next save writes, so no setting is lost on the move.
    const std::filesystem::path& former = LaunchOptions::dataDir;
    std::error_code ec;
    if (!former.empty() && former != dir &&
        !std::filesystem::exists(dir / PreferenceStore::kDefaultFileName, ec)) {
      const DataDirectory old = DataDirectory::Open(former, DataDirectory::Access::kReadOnly);
      if (auto text = old.ReadFile(PreferenceStore::kDefaultFileName, PreferenceStore::kMaxBytes)) {
        store->LoadText(*text);
        Debug::Log("Preferences read from " + former.string() + "; they are kept in " +
                   dir.string() + " from the next save on");
      }
    }
  }
  return store.get();
}

// The check is tested before the change and renewed only if it matched. Sealing without that test
// would make a balance altered elsewhere look valid, and SaveGame would then write it. Code that
// changes m directly leaves the old check behind, so changes should come through here.
void DataManager::ChangeMoney(float amount) {
  const bool intact = MoneyIsIntact();
  m += amount;
  if (intact) mCheck = MoneyCheck(m);
}

// ---------------------------------------------------------------- loading

void DataManager::CopyFromSave(const SaveRecord& save) {
  for (const SavedField& field : kSavedFields) field.load(save);
}

void DataManager::LoadGame() {
  if (gameLoaded || dontLoad) return;
  std::optional<SaveFile> file = TheSaveFile();
  SaveFile::Loaded loaded;
  if (file) loaded = file->Load();
  if (loaded.record) {
    CopyFromSave(*loaded.record);
    if (!MoneyIsIntact()) {
      // The check guards the balance while the game runs. A file whose check another writer
      // made (an earlier version of the game, the C# tools, a change of the digest) is a
      // file, not a change in memory: its balance is taken and sealed, so later saves land.
      Debug::Log("The save's money check was not made by this game; its balance of " +
                 FloatToText(m) + " is taken as it stands");
      mCheck = MoneyCheck(m);
    }
    gameLoaded = true;
    Debug::Log("Game Loaded.");
  } else {
    Debug::Log("No game saved!");
    dontLoad = true;
  }
  // The command line's level, mode and bike win over the loaded save.
  if (LaunchOptions::level) LevelManager::level = *LaunchOptions::level;
  if (LaunchOptions::mode) LevelManager::gameMode = *LaunchOptions::mode;
  if (LaunchOptions::bike) BikesManager::curBike = *LaunchOptions::bike;
  LoadPrefs();
  SetIsCustomBts();
  // Told before anything is played that cannot be kept.
  if (LaunchOptions::dataDirInUse) SaveNotice::Show(WriteFailure::kInUse);
}

void DataManager::LoadPrefs() {
  const PreferenceStore* prefs = Prefs();
  auto readInt = [prefs](const char* key, int absent) {
    return prefs && prefs->HasKey(key) ? prefs->GetInt(key, absent) : absent;
  };
  if (Settings* settings = Settings::Live()) {
    settings->sound = readInt("sound", 1) == 1;
    settings->music = readInt("music", 1) == 1;
    settings->controls = readInt("controls", 1);
    settings->manualTransmission = readInt("manualTransmission", 0) == 1;
    if (prefs) settings->LoadTiltPrefs(*prefs);
    // Picture quality and frame cap: a stored value the game does not offer (another
    // number, or a float) is passed over for the full picture and no cap.
    auto readChoice = [prefs](const char* key, int absent, bool (*offered)(int),
                              const char* choices) {
      if (!prefs || !prefs->HasKey(key)) return absent;
      constexpr int kNotAnInt = std::numeric_limits<int>::min();
      const int value = prefs->GetInt(key, kNotAnInt);
      if (value != kNotAnInt && offered(value)) return value;
      Debug::Log(std::string("Preferences: the stored ") + key + " is not " + choices + "; using " +
                 std::to_string(absent));
      return absent;
    };
    settings->quality = readChoice(
        "quality", 2, [](int v) { return Quality::FromStored(v).has_value(); },
        "0, 1 or 2 (low, medium, high)");
    settings->fpsCap = readChoice("fpsCap", 0, Quality::IsFrameCap, "30, 60 or 0");
    settings->ApplyQuality();
    if (prefs) settings->LoadLevelPrefs(*prefs);
    settings->ApplyVolumes();
    settings->ApplyTextSize();
  } else {
    Settings().ApplyQuality();
  }
  for (const ButtonPosition& p : kPositions)
    *p.current = prefs && prefs->HasKey(p.key) ? prefs->GetFloat(p.key, *p.fallback) : *p.fallback;
}

// One stored position key is enough to count the layout as the player's own. This works because
// SavePrefs deletes all the keys when the layout is not custom. It has to run before the next
// SavePrefs, which would otherwise remove the stored positions. The flag is only ever set here,
// not cleared.
void DataManager::SetIsCustomBts() {
  const PreferenceStore* prefs = Prefs();
  Settings* settings = Settings::Live();
  if (!prefs || !settings) return;
  for (const ButtonPosition& p : kPositions)
    if (prefs->HasKey(p.key)) settings->customBts = true;
}

// ---------------------------------------------------------------- saving

void DataManager::SaveGame(bool saveReward) {
  if (!saveReward) UpdateStats();
  if (!MoneyIsIntact()) {
    Debug::Log("Money check failed: the balance was changed outside the game; nothing saved");
    if (Engine::HasCurrent())
      if (GameObject* holder = FindObject("PopupManager"))
        if (PopupManager* popups = holder->GetComponent<PopupManager>())
          popups->CreatePopupHacked();
    return;
  }
  const SaveData data = CreateSaveData();
  std::optional<SaveFile> file = TheSaveFile();
  std::string error = "there is no data directory to save in; the game is kept in memory only";
  WriteFailure failure = WriteFailure::kNone;
  const bool written = file && file->Save(data, &error, &failure);
  std::string prefsError;
  WriteFailure prefsFailure = WriteFailure::kNone;
  const bool prefsWritten = WritePrefs(&prefsError, &prefsFailure);
  Debug::Log(written ? std::string("Game Saved.") : "Game not saved: " + error);
  if (!prefsWritten) Debug::Log("Preferences not saved: " + prefsError);
  // A run without a data directory keeps nothing by choice; with one, the player hears of
  // what was not kept, and so does whoever runs the game.
  if (file && !written) {
    SaveNotice::Show(failure);
    RunFailures::Report("game not saved: " + error);
  } else if (!prefsWritten) {
    SaveNotice::Show(prefsFailure);
    RunFailures::Report("preferences not saved: " + prefsError);
  }
}

SaveData DataManager::CreateSaveData() {
  SaveData data;
  for (const SavedField& field : kSavedFields) field.save(data);
  return data;
}

void DataManager::SavePrefs() {
  std::string error;
  if (!WritePrefs(&error, nullptr)) Debug::Log("Preferences not saved: " + error);
}

bool DataManager::WritePrefs(std::string* error, WriteFailure* failure) {
  PreferenceStore* prefs = Prefs();
  if (!prefs) return true;
  const Settings fallback;
  const Settings* live = Settings::Live();
  const Settings& settings = live ? *live : fallback;
  prefs->SetInt("sound", settings.sound ? 1 : 0);
  prefs->SetInt("music", settings.music ? 1 : 0);
  prefs->SetInt("controls", settings.controls);
  prefs->SetInt("manualTransmission", settings.manualTransmission ? 1 : 0);
  settings.SaveTiltPrefs(*prefs);
  prefs->SetInt("quality", settings.quality);
  prefs->SetInt("fpsCap", settings.fpsCap);
  settings.SaveLevelPrefs(*prefs);
  for (const ButtonPosition& p : kPositions) {
    if (settings.customBts) {
      prefs->SetFloat(p.key, *p.current);
    } else {
      prefs->DeleteKey(p.key);
    }
  }
  return prefs->Save(error, failure);
}

// ---------------------------------------------------------------- the fold of a race

void DataManager::UpdateStats() {
  // The bonus goes through ChangeMoney so that the money check is renewed with it. A bonus of 250
  // raises both the balance and allMoneyEarned by 250; spending later lowers only the first.
  ChangeMoney(Game::totalBonus);
  allMoneyEarned += Game::totalBonus;
  allFalls += Game::falls;
  allRaceFinishes += Game::raceFinishes;
  allDistance += Game::distance;
  allCloseOvertakes += Game::closeOvertakes;
  UpdateStatsAchievements();
}

void DataManager::UpdateStatsAchievements() {
  // The record is raised before it is reported, so the achievement gets the best speed of all
  // races, not just this one's. Progress is in whole numbers: 212.9 counts as 212.
  if (Game::topSpeed > allTopSpeed) allTopSpeed = Game::topSpeed;
  UpdateAchievement("SPEED", Truncated(allTopSpeed));
  // Only this race's bonus is passed, because UpdateAchievement adds it to the progress already
  // made. Passing allMoneyEarned would count earlier races again.
  UpdateAchievement("MONEY_EARNED", Truncated(Game::totalBonus));
}

// Sends one event to each member of a family, so a single "CLOSE" step moves CLOSE2, CLOSE50 and
// CLOSE500 alike. For "SPEED" the value is a level reached; for the other families it is an amount
// to add.
void DataManager::UpdateAchievement(const std::string& id, int value) {
  // Each family's members, in the order they count.
  static const std::map<std::string, std::vector<std::string>, std::less<>> kFamilies = {
      {"TIME", {"TIME120", "TIME3600", "TIME36000", "TIME86400", "TIME864000"}},
      {"WHEELIE", {"WHEELIE10", "WHEELIE1000", "WHEELIE10000", "WHEELIE20000", "WHEELIE50000"}},
      {"MONEY_EARNED",
       {"MONEY_EARNED5000", "MONEY_EARNED10000", "MONEY_EARNED50000", "MONEY_EARNED100000"}},
      {"LEVEL", {"LEVEL_PASSED10", "LEVEL_PASSED20", "LEVEL_PASSED50", "LEVEL_PASSED100"}},
      {"BIKE_BOUGHT", {"BIKE_BOUGHT5", "BIKE_BOUGHT10", "BIKE_BOUGHT15"}},
      {"CLOSE", {"CLOSE2", "CLOSE50", "CLOSE500"}},
      {"SPEED", {"SPEED100", "SPEED200", "SPEED300", "SPEED400"}},
  };
  const auto family = kFamilies.find(id);
  // An id without a family is ignored, and so is any progress reported while no achievement
  // manager exists.
  if (family == kFamilies.end()) return;
  AchievementManager* manager = AchievementManager::achievementManagerInstance.Get();
  if (!manager) return;
  for (const std::string& member : family->second) {
    if (id == "SPEED") {
      // Speed tracks the highest speed reached instead of summing it.
      const int64_t gap =
          int64_t{value} - AchievementManager::GetAchievementData("current", member);
      // With 150 stored, a speed of 212 adds 62 and brings the member to 212, while 140 gives -10
      // and adds nothing. The gap is taken in 64 bits because the difference of two ints may not
      // fit in one.
      if (gap > 0)
        manager->AddAchievementProgress(
            member, static_cast<int>(std::min<int64_t>(gap, std::numeric_limits<int>::max())));
    } else {
      manager->AddAchievementProgress(member, value);
    }
  }
}

// ---------------------------------------------------------------- initial dictionaries

// Saves hold only what the player has done (the levels won, the bikes bought), so every
// missing entry gets its initial value and the stored ones stay as they are.
void DataManager::SetBikes() {
  // try_emplace leaves a key that exists untouched, so this can run again without harm. A loaded
  // save replaces the whole map, so the filling has to follow the load for the gaps to be closed.
  for (int n = 1; n <= BikesManager::allBikes; ++n)
    dicBikes.try_emplace("bike" + std::to_string(n) + "_unlocked", "0");
}

// Each level gets one score entry per game mode: level 12 has level12_score1, level12_score2 and
// level12_score3. The keys have to keep this form, or stored scores would no longer be matched and
// new zero entries would appear beside them.
void DataManager::SetLevels() {
  for (int n = 1; n <= LevelManager::allLevels; ++n)
    for (int mode = 1; mode <= 3; ++mode)
      dicLevels.try_emplace("level" + std::to_string(n) + "_score" + std::to_string(mode), "0");
}

// Makes the static state known to the type registry by name. The preference store is not one of
// those fields, so the reset hook at the end drops it; the next Prefs call then opens a new one in
// the directory set at that time.
void DataManager::Register(TypeRegistry& r) {
  r.AddClass("DataManager")
      .Static("dicBikes", &dicBikes)
      .Static("dicLevels", &dicLevels)
      .Static("dicAchiev", &dicAchiev)
      .Static("dicBtsPos", &dicBtsPos)
      .Static("listCodes", &listCodes)
      .Static("gameLoaded", &gameLoaded)
      .Static("dontLoad", &dontLoad)
      .Static("m", &m)
      .Static("mCheck", &mCheck)
      .Static("cristal", &cristal)
      .Static("lastDailyReward", &lastDailyReward)
      .Static("allFalls", &allFalls)
      .Static("allRaceFinishes", &allRaceFinishes)
      .Static("allBikesUnlocked", &allBikesUnlocked)
      .Static("allCloseOvertakes", &allCloseOvertakes)
      .Static("allMoneyEarned", &allMoneyEarned)
      .Static("allMoneySpent", &allMoneySpent)
      .Static("allDistance", &allDistance)
      .Static("allTimeRacing", &allTimeRacing)
      .Static("allWheelingPoints", &allWheelingPoints)
      .Static("allTopSpeed", &allTopSpeed)
      .Static("scene", &scene)
      .Static("aspect", &aspect)
      .Static("defaultBtWheelieX", &defaultBtWheelieX)
      .Static("defaultBtWheelieY", &defaultBtWheelieY)
      .Static("defaultBtAccelerateX", &defaultBtAccelerateX)
      .Static("defaultBtAccelerateY", &defaultBtAccelerateY)
      .Static("defaultBtBrakeX", &defaultBtBrakeX)
      .Static("defaultBtBrakeY", &defaultBtBrakeY)
      .Static("defaultBtLeftX", &defaultBtLeftX)
      .Static("defaultBtLeftY", &defaultBtLeftY)
      .Static("defaultBtRightX", &defaultBtRightX)
      .Static("defaultBtRightY", &defaultBtRightY)
      .Static("defaultBtGearUpX", &defaultBtGearUpX)
      .Static("defaultBtGearUpY", &defaultBtGearUpY)
      .Static("defaultBtGearDownX", &defaultBtGearDownX)
      .Static("defaultBtGearDownY", &defaultBtGearDownY)
      .Static("btWheelieX", &btWheelieX)
      .Static("btWheelieY", &btWheelieY)
      .Static("btAccelerateX", &btAccelerateX)
      .Static("btAccelerateY", &btAccelerateY)
      .Static("btBrakeX", &btBrakeX)
      .Static("btBrakeY", &btBrakeY)
      .Static("btLeftX", &btLeftX)
      .Static("btLeftY", &btLeftY)
      .Static("btRightX", &btRightX)
      .Static("btRightY", &btRightY)
      .Static("btGearUpX", &btGearUpX)
      .Static("btGearUpY", &btGearUpY)
      .Static("btGearDownX", &btGearDownX)
      .Static("btGearDownY", &btGearDownY)
      .OnReset([] { store.reset(); });
}

}  // namespace motovia
