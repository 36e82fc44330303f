// The lasting game state on real files: the first run, the once-per-run load, a save and load
// of every field, the preference rules, the fold of a race, the money check, and every way a
// save file can be found damaged. Each test has a data directory of its own.
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <limits>
#include <nlohmann/json.hpp>

#include "Scripts/Bike.h"
#include "Scripts/BikeManager.h"
#include "Scripts/BikesManager.h"
#include "Scripts/BtBike.h"
#include "Scripts/DataManager.h"
#include "Scripts/Game.h"
#include "Scripts/LevelManager.h"
#include "Scripts/SaveNotice.h"
#include "Scripts/Settings.h"
#include "platform/core/LaunchOptions.h"
#include "platform/core/Random.h"
#include "platform/core/RunFailures.h"
#include "platform/input/Input.h"
#include "platform/storage/AtomicFile.h"
#include "platform/storage/PreferenceStore.h"
#include "platform/storage/SaveFile.h"
#include "platform/ui/Button.h"
#include "platform/ui/Label.h"
#include "tests/EngineFixture.h"

namespace motovia {
namespace {

namespace fs = std::filesystem;

class SaveTest : public EngineTest {
 protected:
  SaveTest() : EngineTest(MOTOVIA_SCENES_DIR) {
    std::string pattern = (fs::temp_directory_path() / "motovia-save-XXXXXX").string();
    dir = mkdtemp(pattern.data());
    LaunchOptions::dataDir = dir;
    Settings::CreateSelfInstance();
  }
  ~SaveTest() override {
    engine.reset();
    fs::remove_all(dir);
  }

  // The next run of the game on the same data directory: a fresh program and engine.
  void NextRun() {
    engine.reset();
    ResetProgramState();
    engine = std::make_unique<Engine>(EngineOptions{MOTOVIA_SCENES_DIR});
    LaunchOptions::dataDir = dir;
    Settings::CreateSelfInstance();
  }

  Settings& settings() { return *Settings::Live(); }
  fs::path File(const std::string& name) const { return dir / name; }
  std::string Bytes(const std::string& name) const {
    return ReadWholeFile(File(name)).value_or("");
  }
  void Write(const std::string& name, const std::string& bytes) const {
    std::ofstream(File(name), std::ios::binary) << bytes;
  }
  int LogCount(const std::string& piece) const {
    int count = 0;
    for (const std::string& line : engine->logLines())
      count += line.find(piece) != std::string::npos;
    return count;
  }
  // The file form of the whole lasting state as it is now.
  static std::string StateBytes() { return WriteSaveRecord(DataManager::CreateSaveData()); }

  fs::path dir;
};

TEST_F(SaveTest, AFirstRunStartsFromTheInitialValues) {
  DataManager::LoadGame();
  EXPECT_TRUE(LogHas("No game saved!"));
  EXPECT_TRUE(DataManager::dontLoad);
  EXPECT_FALSE(DataManager::gameLoaded);
  EXPECT_EQ(DataManager::m, 2500);
  EXPECT_EQ(DataManager::cristal, 0);
  EXPECT_EQ(DataManager::lastDailyReward, 20210221);
  EXPECT_EQ(BikesManager::curBike, 4);
  EXPECT_TRUE(DataManager::MoneyIsIntact());
  EXPECT_TRUE(settings().sound);
  EXPECT_TRUE(settings().music);
  EXPECT_EQ(settings().controls, 1);
  EXPECT_FALSE(settings().manualTransmission);
  EXPECT_FALSE(settings().customBts);
  EXPECT_EQ(settings().lang, 1);
  EXPECT_EQ(DataManager::btWheelieX, -70);
  EXPECT_EQ(DataManager::btBrakeY, -202);
  EXPECT_EQ(DataManager::btGearDownY, -35);

  // The garage and the level screen fill in every entry a save does not hold.
  BikesManager::allBikes = 26;
  DataManager::SetBikes();
  DataManager::SetLevels();
  EXPECT_EQ(DataManager::dicBikes.size(), 26u);
  EXPECT_EQ(DataManager::dicBikes["bike26_unlocked"], "0");
  EXPECT_EQ(DataManager::dicLevels.size(), 210u);
  EXPECT_EQ(DataManager::dicLevels["level70_score3"], "0");
  DataManager::dicBikes = {{"bike1_unlocked", "1"}, {"bike1_Speed", "1"}};
  DataManager::SetBikes();
  EXPECT_EQ(DataManager::dicBikes.size(), 27u) << "the missing bikes are filled in";
  EXPECT_EQ(DataManager::dicBikes["bike1_unlocked"], "1") << "what the save holds stays";
  EXPECT_EQ(DataManager::dicBikes["bike1_Speed"], "1");
  EXPECT_FALSE(fs::exists(File("gamesave.save"))) << "loading writes nothing";
}

TEST_F(SaveTest, EveryFieldSurvivesASaveAndTheNextRun) {
  BikesManager::curBike = 17;
  DataManager::ChangeMoney(123456.5f - DataManager::m);
  DataManager::cristal = 12;
  DataManager::lastDailyReward = 20240229;
  LevelManager::level = 42;
  DataManager::dicBikes = {{"bike17_unlocked", "1"}, {"bike17_Speed", "1"}};
  DataManager::dicLevels = {{"level1_score1", "600"}};
  DataManager::dicAchiev = {{"SPEED100_CURRENT", 87}, {"SPEED100_UNLOCKED", 1}};
  DataManager::listCodes = {"391827"};
  DataManager::allFalls = 3;
  DataManager::allRaceFinishes = 4;
  DataManager::allBikesUnlocked = 5;
  DataManager::allCloseOvertakes = 6;
  DataManager::allMoneyEarned = 7.25f;
  DataManager::allMoneySpent = 8.5f;
  DataManager::allDistance = 9.75f;
  DataManager::allTimeRacing = 10;
  DataManager::allWheelingPoints = 11.5f;
  DataManager::allTopSpeed = 287.94f;
  DataManager::SaveGame(true);
  ASSERT_TRUE(LogHas("Game Saved."));
  const std::string saved = StateBytes();

  NextRun();
  DataManager::LoadGame();
  EXPECT_TRUE(LogHas("Game Loaded."));
  EXPECT_TRUE(DataManager::gameLoaded);
  EXPECT_TRUE(StateBytes() == saved);
  EXPECT_EQ(DataManager::m, 123456.5f);
  EXPECT_EQ(LevelManager::level, 42);
  EXPECT_TRUE(DataManager::MoneyIsIntact());
}

TEST_F(SaveTest, TheFileIsReadOncePerRun) {
  DataManager::ChangeMoney(500);
  DataManager::SaveGame(true);
  NextRun();
  DataManager::LoadGame();
  ASSERT_EQ(DataManager::m, 3000);
  fs::remove(File("gamesave.save"));
  DataManager::ChangeMoney(-1000);
  DataManager::LoadGame();  // the next scene's start-up
  EXPECT_EQ(DataManager::m, 2000) << "a file gone during the run is not noticed";
  EXPECT_EQ(LogCount("Game Loaded."), 1);

  // A run that found no file does not look again either.
  NextRun();
  fs::remove_all(dir);
  fs::create_directories(dir);
  DataManager::LoadGame();
  DataManager::ChangeMoney(1);
  DataManager::SaveGame(true);
  DataManager::ChangeMoney(-2501);
  DataManager::LoadGame();
  EXPECT_EQ(DataManager::m, 0);
  EXPECT_EQ(LogCount("No game saved!"), 1);
}

TEST_F(SaveTest, PreferencesReadByTheirRules) {
  struct Case {
    const char* what;
    std::vector<std::pair<const char*, int>> ints;
    std::vector<std::pair<const char*, float>> floats;
    bool sound, music;
    int controls;
    bool manual, custom;
    float wheelieX;
  } cases[] = {
      {"empty", {}, {}, true, true, 1, false, false, -70},
      {"all off",
       {{"sound", 0}, {"music", 0}, {"controls", 0}, {"manualTransmission", 1}},
       {},
       false,
       false,
       0,
       true,
       false,
       -70},
      {"anything but 1 is off",
       {{"sound", 2}, {"music", -1}, {"manualTransmission", 2}},
       {},
       false,
       false,
       1,
       false,
       false,
       -70},
      {"one position makes the layout custom",
       {},
       {{"btGearUpY", 99.5f}},
       true,
       true,
       1,
       false,
       true,
       -70},
      {"positions as stored", {}, {{"btWheelieX", 12.25f}}, true, true, 1, false, true, 12.25f},
  };
  for (const Case& c : cases) {
    NextRun();
    fs::remove(File(std::string(PreferenceStore::kDefaultFileName)));
    {
      PreferenceStore prefs(DataDirectory::Open(dir));
      for (const auto& [key, value] : c.ints) prefs.SetInt(key, value);
      for (const auto& [key, value] : c.floats) prefs.SetFloat(key, value);
      ASSERT_TRUE(prefs.Save());
    }
    DataManager::LoadGame();
    EXPECT_EQ(settings().sound, c.sound) << c.what;
    EXPECT_EQ(settings().music, c.music) << c.what;
    EXPECT_EQ(settings().controls, c.controls) << c.what;
    EXPECT_EQ(settings().manualTransmission, c.manual) << c.what;
    EXPECT_EQ(settings().customBts, c.custom) << c.what;
    EXPECT_EQ(DataManager::btWheelieX, c.wheelieX) << c.what;
  }
}

TEST_F(SaveTest, ASaveWritesThePreferencesAndDropsADefaultLayout) {
  DataManager::LoadGame();
  settings().sound = false;
  settings().controls = 0;
  settings().customBts = true;
  DataManager::btLeftX = 200;
  DataManager::SaveGame(true);
  {
    const PreferenceStore prefs(DataDirectory::Open(dir));
    EXPECT_EQ(prefs.GetInt("sound", -1), 0);
    EXPECT_EQ(prefs.GetInt("music", -1), 1);
    EXPECT_EQ(prefs.GetInt("controls", -1), 0);
    EXPECT_EQ(prefs.GetInt("manualTransmission", -1), 0);
    EXPECT_EQ(prefs.GetFloat("btLeftX"), 200);
    EXPECT_EQ(prefs.GetFloat("btGearDownY"), -35);
  }
  NextRun();
  DataManager::LoadGame();
  EXPECT_TRUE(settings().customBts);
  EXPECT_EQ(DataManager::btLeftX, 200);

  settings().customBts = false;  // the layout reset to the defaults
  DataManager::SaveGame(true);
  const PreferenceStore prefs(DataDirectory::Open(dir));
  for (const char* key : {"btWheelieX", "btAccelerateY", "btBrakeX", "btLeftX", "btRightY",
                          "btGearUpX", "btGearDownY"})
    EXPECT_FALSE(prefs.HasKey(key)) << key;
  NextRun();
  DataManager::LoadGame();
  EXPECT_FALSE(settings().customBts);
  EXPECT_EQ(DataManager::btLeftX, 145);
}

TEST_F(SaveTest, ARaceIsFoldedIntoMoneyAndStatisticsAtEverySave) {
  DataManager::LoadGame();
  Game::totalBonus = 35;
  Game::falls = 1;
  Game::raceFinishes = 1;
  Game::distance = 500;
  Game::closeOvertakes = 4;
  Game::topSpeed = 120.75f;
  DataManager::SaveGame(false);  // the fall of a race that is then continued
  DataManager::SaveGame(false);  // and its end: the whole race again
  EXPECT_EQ(DataManager::m, 2570);
  EXPECT_EQ(DataManager::allMoneyEarned, 70);
  EXPECT_EQ(DataManager::allFalls, 2);
  EXPECT_EQ(DataManager::allRaceFinishes, 2);
  EXPECT_EQ(DataManager::allDistance, 1000);
  EXPECT_EQ(DataManager::allCloseOvertakes, 8);
  EXPECT_EQ(DataManager::allTopSpeed, 120.75f);

  // A reward's save only stores the money its caller added; a slower race keeps the record.
  DataManager::SaveGame(true);
  EXPECT_EQ(DataManager::m, 2570);
  EXPECT_EQ(DataManager::allFalls, 2);
  Game::topSpeed = 90;
  DataManager::SaveGame(false);
  EXPECT_EQ(DataManager::allTopSpeed, 120.75f);
  EXPECT_EQ(LogCount("Game Saved."), 4);
}

TEST_F(SaveTest, AMoneyBalanceChangedFromOutsideIsNeverSaved) {
  DataManager::LoadGame();
  DataManager::ChangeMoney(100);
  DataManager::SaveGame(true);
  const std::string before = Bytes("gamesave.save");

  DataManager::m = 999999;  // a memory editor
  DataManager::SaveGame(true);
  EXPECT_TRUE(LogHas("Money check failed"));
  EXPECT_EQ(Bytes("gamesave.save"), before);
  DataManager::ChangeMoney(-5);  // a later purchase does not make the balance good
  DataManager::SaveGame(false);
  EXPECT_EQ(LogCount("Money check failed"), 2);
  EXPECT_EQ(Bytes("gamesave.save"), before);

  // A file whose check another writer made (or none at all) is a file, not a change made
  // during the run: its balance is taken, sealed with our check, and saved from then on;
  // a change in memory after that is caught again.
  NextRun();
  SaveRecord edited = *ReadSaveRecord(before, nullptr);
  edited.m = 1e6f;
  Write("gamesave.save", WriteSaveRecord(edited));
  DataManager::LoadGame();
  EXPECT_EQ(DataManager::m, 1e6f);
  EXPECT_EQ(LogCount("money check was not made by this game"), 1);
  EXPECT_TRUE(DataManager::MoneyIsIntact());
  DataManager::SaveGame(true);
  EXPECT_FALSE(LogHas("Money check failed"));
  EXPECT_TRUE(LogHas("Game Saved."));
  EXPECT_EQ(ReadSaveRecord(Bytes("gamesave.save"), nullptr)->m, 1e6f);
  DataManager::m += 1;
  DataManager::SaveGame(true);
  EXPECT_TRUE(LogHas("Money check failed"));
  EXPECT_EQ(LogCount("Game Saved."), 1);
}

TEST_F(SaveTest, EachSaveKeepsThePreviousOneAsTheBackup) {
  DataManager::SaveGame(true);
  const std::string first = Bytes("gamesave.save");
  EXPECT_EQ(Bytes("gamesave.save.bak"), first) << "the first save is its own backup";
  DataManager::ChangeMoney(1);
  DataManager::SaveGame(true);
  EXPECT_EQ(Bytes("gamesave.save.bak"), first);
  EXPECT_NE(Bytes("gamesave.save"), first);
  // Nothing else is left in the directory: no temporary files.
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(dir)) names.push_back(entry.path().filename());
  std::sort(names.begin(), names.end());
  EXPECT_EQ(names,
            (std::vector<std::string>{"gamesave.save", "gamesave.save.bak", "preferences.txt"}));
}

TEST_F(SaveTest, ADamagedSaveIsKeptAsideAndTheBackupLoaded) {
  std::string noise(3000, '\0');
  Random::Seed(7);
  for (char& c : noise) c = static_cast<char>(Random::Range(0, 256));
  struct Case {
    const char* what;
    std::function<std::string(const std::string&)> damage;
  } cases[] = {
      {"random bytes", [&noise](const std::string&) { return noise; }},
      {"truncated", [](const std::string& good) { return good.substr(0, good.size() / 2); }},
      {"empty", [](const std::string&) { return std::string(); }},
      {"foreign", [](const std::string&) { return std::string("{\"money\": 2500}\n"); }},
      {"another class",
       [](const std::string& good) {
         std::string other = good;
         other.replace(other.find("SaveData"), 8, "SaveDatb");
         return other;
       }},
  };
  for (const Case& c : cases) {
    NextRun();
    fs::remove_all(dir);
    fs::create_directories(dir);
    DataManager::ChangeMoney(100);
    DataManager::SaveGame(true);  // 2600
    DataManager::ChangeMoney(100);
    DataManager::SaveGame(true);  // 2700; the backup holds 2600
    const std::string backup = Bytes("gamesave.save.bak");
    const std::string damaged = c.damage(Bytes("gamesave.save"));
    Write("gamesave.save", damaged);
    Write("gamesave.save.damaged", "an older damaged file");

    NextRun();
    DataManager::LoadGame();
    EXPECT_TRUE(LogHas("Save file damaged: ")) << c.what;
    EXPECT_TRUE(LogHas("Game Loaded.")) << c.what;
    EXPECT_EQ(DataManager::m, 2600) << c.what;
    EXPECT_EQ(Bytes("gamesave.save.damaged"), "an older damaged file") << c.what;
    EXPECT_TRUE(Bytes("gamesave.save.damaged.2") == damaged) << c.what;
    EXPECT_TRUE(Bytes("gamesave.save") == backup) << c.what << ": the backup takes its place";
  }
}

TEST_F(SaveTest, WithBothFilesDamagedAFreshGameStartsAndNothingIsLost) {
  Write("gamesave.save", "garbage");
  Write("gamesave.save.bak", "more garbage");
  DataManager::LoadGame();
  EXPECT_TRUE(LogHas("No game saved!"));
  EXPECT_EQ(LogCount("Save file damaged: "), 2);
  EXPECT_EQ(DataManager::m, 2500);
  EXPECT_EQ(Bytes("gamesave.save.damaged"), "garbage");
  EXPECT_EQ(Bytes("gamesave.save.bak.damaged"), "more garbage");
  DataManager::SaveGame(true);
  EXPECT_TRUE(LogHas("Game Saved."));
  EXPECT_EQ(Bytes("gamesave.save.damaged"), "garbage");
}

// Damaged files are numbered upwards, so the newest is always the highest number, and only
// the newest five are kept: a save that keeps turning bad cannot fill the disk with copies.
TEST_F(SaveTest, OnlyTheNewestFiveDamagedFilesAreKept) {
  DataManager::SaveGame(true);
  const std::string good = Bytes("gamesave.save");
  Write("gamesave.save.damaged.007", "not one of ours: the number is not the game's");
  Write("gamesave.save.damaged.old", "not one of ours either");
  const auto damagedFiles = [this] {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(dir)) {
      const std::string name = entry.path().filename();
      if (name.starts_with("gamesave.save.damaged")) names.push_back(name);
    }
    std::sort(names.begin(), names.end());
    return names;
  };
  const auto damage = [this](int n) {
    Write("gamesave.save", "garbage " + std::to_string(n));
    NextRun();
    DataManager::LoadGame();
    EXPECT_TRUE(LogHas("Loaded the backup")) << n;
  };
  for (int n = 1; n <= 8; ++n) damage(n);
  EXPECT_EQ(damagedFiles(),
            (std::vector<std::string>{"gamesave.save.damaged.007", "gamesave.save.damaged.4",
                                      "gamesave.save.damaged.5", "gamesave.save.damaged.6",
                                      "gamesave.save.damaged.7", "gamesave.save.damaged.8",
                                      "gamesave.save.damaged.old"}));
  EXPECT_EQ(Bytes("gamesave.save.damaged.4"), "garbage 4");
  EXPECT_EQ(Bytes("gamesave.save.damaged.8"), "garbage 8");
  EXPECT_TRUE(LogHas("Removed 1 older damaged file; the newest 5 are kept"));
  EXPECT_TRUE(Bytes("gamesave.save") == good) << "the backup took the save's place each time";

  // A directory of such a name is passed over, never removed, and numbered past.
  fs::create_directories(File("gamesave.save.damaged.20") / "inside");
  damage(9);
  EXPECT_EQ(Bytes("gamesave.save.damaged.21"), "garbage 9");
  EXPECT_TRUE(fs::is_directory(File("gamesave.save.damaged.20") / "inside"));
  EXPECT_FALSE(fs::exists(File("gamesave.save.damaged.4")));
  EXPECT_TRUE(fs::exists(File("gamesave.save.damaged.5")));
}

// A copy of the game that finds the data directory held by another reads what it finds and
// changes nothing: no damaged file moved aside, no backup put back, no save, no preferences.
TEST_F(SaveTest, InADirectoryInUseElsewhereNothingIsWritten) {
  DataManager::ChangeMoney(100);
  DataManager::SaveGame(true);  // 2600, its own backup
  Write("gamesave.save", "damaged by the other copy's crash");
  Write(".gamesave.save.a1B2c3", "the other copy's save in progress");
  const auto listing = [this] {
    std::map<std::string, std::string> files;
    for (const auto& entry : fs::directory_iterator(dir))
      files[entry.path().filename()] = Bytes(entry.path().filename());
    return files;
  };
  const auto before = listing();

  NextRun();
  LaunchOptions::dataDirInUse = true;
  DataManager::LoadGame();
  EXPECT_EQ(DataManager::m, 2600) << "the backup is read";
  EXPECT_TRUE(DataManager::gameLoaded);
  DataManager::ChangeMoney(50);
  DataManager::SaveGame(true);
  EXPECT_TRUE(LogHas("Game not saved: the data directory " + dir.string() +
                     " is in use by another copy of the game"));
  EXPECT_FALSE(LogHas("Game Saved."));
  EXPECT_EQ(RunFailures::count, 1);
  EXPECT_EQ(listing(), before);
}

// The player hears of a save that did not land, in the game's language, once for each kind
// of failure: a disk that stays full does not bring the notice back at every save.
TEST_F(SaveTest, ASaveThatDoesNotLandIsToldOncePerKind) {
  // As root, too, a file-size limit stops a write: the disk is full as far as the game sees.
  struct FileSizeLimit {
    FileSizeLimit() {
      ::getrlimit(RLIMIT_FSIZE, &old);
      rlimit tight = old;
      tight.rlim_cur = 1000;
      ::setrlimit(RLIMIT_FSIZE, &tight);
      previous = std::signal(SIGXFSZ, SIG_IGN);
    }
    ~FileSizeLimit() {
      ::setrlimit(RLIMIT_FSIZE, &old);
      std::signal(SIGXFSZ, previous);
    }
    rlimit old{};
    void (*previous)(int) = nullptr;
  };
  struct Case {
    const char* what;
    std::function<void()> fail;  // makes the next save fail; undone by the case's end
    std::function<void()> undo;
    const char* kind;
    const char* english;
    const char* portuguese;
  };
  std::unique_ptr<FileSizeLimit> limit;
  const Case cases[] = {
      {"a full disk", [&] { limit = std::make_unique<FileSizeLimit>(); }, [&] { limit.reset(); },
       "noRoom",
       "THE GAME COULD NOT BE SAVED.\nThe device is full: free some space and the next save "
       "will keep your progress.",
       "NÃO FOI POSSÍVEL SALVAR O JOGO.\nO aparelho está cheio: libere espaço e o próximo "
       "salvamento guardará seu progresso."},
      {"a directory in the save's place",
       [this] { fs::create_directories(File("gamesave.save") / "inside"); },
       [this] { fs::remove_all(File("gamesave.save")); }, "failed",
       "THE GAME COULD NOT BE SAVED.\nThe save file could not be written, so your progress is "
       "not kept.",
       "NÃO FOI POSSÍVEL SALVAR O JOGO.\nO arquivo do jogo salvo não pôde ser gravado, então "
       "seu progresso não é guardado."},
      // The system's own folder, where nobody may make a file, root included.
      {"a folder the game may not write to", [] { LaunchOptions::dataDir = "/sys"; },
       [this] { LaunchOptions::dataDir = dir; }, "readOnly",
       "THE GAME COULD NOT BE SAVED.\nThe game may not write to its data folder, so your "
       "progress is not kept.",
       "NÃO FOI POSSÍVEL SALVAR O JOGO.\nO jogo não tem permissão para gravar na sua pasta de "
       "dados, então seu progresso não é guardado."},
      {"another copy of the game", [] { LaunchOptions::dataDirInUse = true; },
       [] { LaunchOptions::dataDirInUse = false; }, "inUse",
       "ANOTHER COPY OF THE GAME IS OPEN.\nProgress made in this copy will not be saved.",
       "OUTRA CÓPIA DO JOGO ESTÁ ABERTA.\nO progresso feito nesta cópia não será salvo."},
  };
  const auto notices = [this] {
    std::vector<std::string> texts;
    std::vector<Label*> labels;
    if (GameObject* canvas = engine->FindObject("Canvas"))
      canvas->GetComponentsInChildren<Label>(labels);
    for (Label* label : labels)
      if (label->gameObject().name() == "txt" &&
          label->gameObject().transform().parent()->gameObject().name() == "popupNotice")
        texts.push_back(label->text);
    return texts;
  };
  for (const int lang : {0, 1}) {
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(c.what) + (lang == 0 ? ", in English" : ", in Portuguese"));
      NextRun();
      fs::remove_all(dir);
      fs::create_directories(dir);
      engine->LoadSceneNow("bikes");
      Frames(1);  // the scene starts: the game is loaded
      settings().lang = lang;
      c.fail();
      DataManager::SaveGame(true);
      DataManager::SaveGame(true);  // the same failure again
      c.undo();
      Frames(1);
      EXPECT_EQ(notices(), std::vector<std::string>{lang == 0 ? c.english : c.portuguese});
      EXPECT_EQ(SaveNotice::told, std::vector<std::string>{c.kind});
      EXPECT_EQ(LogCount("Game not saved: "), 2);
      EXPECT_EQ(RunFailures::count, 2) << "each save that did not land fails the run";
      // Its button closes it; the next failure of another kind has a notice of its own.
      ASSERT_TRUE(engine->FindObject("Canvas/popupNotice/btContinue"));
      engine->FindObject("Canvas/popupNotice/btContinue")->GetComponent<Button>()->onClick.Invoke();
      Frames(1);
      EXPECT_TRUE(notices().empty());
      fs::create_directories(File("gamesave.save") / "inside");
      DataManager::SaveGame(true);
      Frames(1);
      EXPECT_EQ(notices().size(), c.kind == std::string("failed") ? 0u : 1u);
      fs::remove_all(File("gamesave.save"));
      DataManager::SaveGame(true);
      EXPECT_TRUE(LogHas("Game Saved.")) << "the next save lands once the disk is well";
    }
  }
}

// Every state of the data directory that a crash, a full disk, another program or a player
// can leave: the game loads what still reads (the backup when the save is missing or
// damaged), says what it found, and its next save lands and is loaded by the run after.
TEST_F(SaveTest, EveryBadStateOfTheDataDirectoryLoadsWhatReadsAndTheNextSaveLands) {
  const auto withMoney = [](const std::string& save, float money) {
    SaveRecord record = *ReadSaveRecord(save, nullptr);
    record.m = money;
    record.mCheck = DataManager::MoneyCheck(money);  // a forger's matching check
    return WriteSaveRecord(record);
  };
  const auto fifo = [](const fs::path& path) { ASSERT_EQ(::mkfifo(path.c_str(), 0600), 0); };
  const auto Put = [](const fs::path& path, const std::string& bytes) {
    std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
  };
  struct Case {
    const char* what;
    std::function<void(const fs::path& dir, const std::string& save)> make;
    float money;         // what the load finds
    const char* logged;  // a piece of what the load or the save says
  };
  const Case cases[] = {
      {"no save, a good backup",
       [](const fs::path& d, const std::string&) { fs::remove(d / "gamesave.save"); }, 2600,
       "Loaded the backup"},
      {"a save of more than 1 MiB",
       [&](const fs::path& d, const std::string& save) {
         Put(d / "gamesave.save", save + std::string((1 << 20) + 1 - save.size(), 'x'));
       },
       2600, "more than 1048576 bytes"},
      {"money that is not a number, with its check",
       [&](const fs::path& d, const std::string& save) {
         Put(d / "gamesave.save", withMoney(save, std::numeric_limits<float>::quiet_NaN()));
       },
       2600, "the money is not a finite number"},
      {"infinite money, with its check",
       [&](const fs::path& d, const std::string& save) {
         Put(d / "gamesave.save", withMoney(save, std::numeric_limits<float>::infinity()));
       },
       2600, "the money is not a finite number"},
      {"a FIFO for the save",
       [&](const fs::path& d, const std::string&) {
         fs::remove(d / "gamesave.save");
         fifo(d / "gamesave.save");
       },
       2600, "is a FIFO, not a regular file"},
      {"a directory for the save",
       [](const fs::path& d, const std::string&) {
         fs::remove(d / "gamesave.save");
         fs::create_directories(d / "gamesave.save" / "inside");
       },
       2600, "is a directory, not a regular file"},
      {"a directory for the backup",
       [](const fs::path& d, const std::string&) {
         fs::remove(d / "gamesave.save.bak");
         fs::create_directories(d / "gamesave.save.bak");
       },
       2700, "The backup is not updated: cannot replace"},
      {"no save, a FIFO for the backup",
       [&](const fs::path& d, const std::string&) {
         fs::remove(d / "gamesave.save");
         fs::remove(d / "gamesave.save.bak");
         fifo(d / "gamesave.save.bak");
       },
       2500, "gamesave.save.bak is a FIFO"},
      {"a FIFO for the preferences",
       [&](const fs::path& d, const std::string&) {
         fs::remove(d / "preferences.txt");
         fifo(d / "preferences.txt");
       },
       2700, "preferences.txt is a FIFO"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    NextRun();
    fs::remove_all(dir);
    fs::create_directories(dir);
    DataManager::ChangeMoney(100);
    DataManager::SaveGame(true);  // 2600
    DataManager::ChangeMoney(100);
    DataManager::SaveGame(true);  // 2700; the backup holds 2600
    const std::string backup = Bytes("gamesave.save.bak");
    c.make(dir, Bytes("gamesave.save"));

    NextRun();
    DataManager::LoadGame();
    EXPECT_EQ(DataManager::m, c.money);
    // Whatever was loaded is in place as the save before anything else happens, so a run
    // killed now still finds it.
    if (c.money == 2600) {
      EXPECT_TRUE(Bytes("gamesave.save") == backup);
    }
    DataManager::ChangeMoney(1);
    DataManager::SaveGame(true);
    EXPECT_TRUE(LogHas(c.logged));
    EXPECT_TRUE(LogHas("Game Saved."));

    NextRun();
    DataManager::LoadGame();
    EXPECT_EQ(DataManager::m, c.money + 1);
  }
}

// A save that does not land says so and why; "Game Saved." means the file is written.
TEST_F(SaveTest, ASaveThatIsNotWrittenSaysWhy) {
  struct Case {
    const char* what;
    std::function<void()> make;
    const char* said;
  };
  const Case cases[] = {
      {"no data directory", [] { LaunchOptions::dataDir.clear(); },
       "Game not saved: there is no data directory"},
      {"a directory in the save's place",
       [this] { fs::create_directories(File("gamesave.save") / "inside"); },
       "Game not saved: cannot replace"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    NextRun();
    fs::remove_all(dir);
    fs::create_directories(dir);
    DataManager::LoadGame();
    c.make();
    DataManager::SaveGame(true);
    EXPECT_TRUE(LogHas(c.said));
    EXPECT_FALSE(LogHas("Game Saved."));
  }
}

// A file that turns bad while the game runs does not push the good backup out.
TEST_F(SaveTest, ASaveDoesNotMakeADamagedFileTheBackup) {
  DataManager::SaveGame(true);
  DataManager::ChangeMoney(1);
  DataManager::SaveGame(true);
  const std::string backup = Bytes("gamesave.save.bak");
  Write("gamesave.save", "broken meanwhile");
  DataManager::SaveGame(true);
  EXPECT_EQ(Bytes("gamesave.save.bak"), backup);
  EXPECT_TRUE(ReadSaveRecord(Bytes("gamesave.save"), nullptr));
}

// A player's session: a race won with a money item collected, the rewarded advertisement, a
// bike and an upgrade bought. Every change of money went through the game's own path, so
// every save lands, and the file always holds the balance the game shows.
TEST_F(SaveTest, EverySaveOfAPlayedSessionLands) {
  int saves = 0;
  auto expectSaved = [&](const char* what) {
    ++saves;
    EXPECT_EQ(LogCount("Game Saved."), saves) << what;
    const auto record = ReadSaveRecord(Bytes("gamesave.save"), nullptr);
    ASSERT_TRUE(record) << what;
    EXPECT_EQ(record->m, DataManager::m) << what;
    EXPECT_EQ(record->mCheck, DataManager::mCheck) << what;
  };

  // The race, as the level screen loads it; the scene's start-up loads the game.
  LevelManager::level = 1;
  LevelManager::gameMode = 1;
  engine->LoadSceneNow("race");
  DataManager::LoadGame();
  LevelManager::levelsTime.assign(70, 60.0f);
  LevelManager::levelDistance = 500;
  GameObject& bikeObject = engine->CreateObject("bike");
  Bike* bike = bikeObject.AddComponent<Bike>();
  Game::ResetFinishData();
  Frames(1);
  Game::raceStart = true;
  GameObject& item = engine->CreateObject("itemMoney");
  bike->OnTriggerEnter(item);
  EXPECT_EQ(Game::itemsMoneyGot, 1);
  bikeObject.transform().SetPosition({0, 0, 500 * 3.6f + 1});
  for (int i = 0; i < 10 && !Game::raceFinish; ++i) Frames(1);
  ASSERT_TRUE(Game::raceFinish);
  ASSERT_GT(Game::totalBonus, 0);
  EXPECT_EQ(DataManager::m, 2500 + Game::totalBonus);
  expectSaved("the race");

  Game* game = engine->FindObject("Game")->GetComponent<Game>();
  const float before = DataManager::m;
  game->GiveRewardMoney();
  EXPECT_GT(DataManager::m, before);
  expectSaved("the reward");

  // The garage.
  engine->LoadSceneNow("bikes");
  BikesManager::allBikes = 26;
  DataManager::SetBikes();
  BikesManager().SetArrBikeOrdened();
  engine->CreateObject("BikeManager")
      .AddComponent<BikeManager>()
      ->bikes.assign(26, TemplateRef{"bike4"});
  GameObject& entry = engine->CreateObject("btBike1");
  entry.AddComponent<BtBike>()->bike = 4;
  Frames(1);
  entry.GetComponent<BtBike>()->CheckBuyBike();
  expectSaved("the bike");
  BikesManager::CheckBuyUpgrade(4, "Speed", nullptr);
  expectSaved("the upgrade");
  EXPECT_FALSE(LogHas("Money check failed"));
}

// On a device with an accelerometer the record starts with tilt steering, unless the player
// has chosen a steering before.
TEST_F(SaveTest, TheSettingsStartChoosesTiltOnlyWithoutAStoredChoice) {
  for (const bool stored : {false, true}) {
    NextRun();
    fs::remove(File(std::string(PreferenceStore::kDefaultFileName)));
    if (stored) {
      PreferenceStore prefs(DataDirectory::Open(dir));
      prefs.SetInt("controls", 1);
      ASSERT_TRUE(prefs.Save());
    }
    engine->service<InputState>().SetHasAccelerometer(true);
    Frames(1);  // the record starts
    EXPECT_EQ(settings().controls, stored ? 1 : 0) << stored;
  }
  NextRun();
  Frames(1);
  EXPECT_EQ(settings().controls, 1) << "no accelerometer";
}

// The game binary on the same data directory: it starts from the saved game, and from the
// backup once the save has been overwritten with noise.
TEST_F(SaveTest, TheGameBinaryLoadsTheSaveOrItsBackup) {
  DataManager::ChangeMoney(1000);
  DataManager::SaveGame(true);
  DataManager::ChangeMoney(234);
  DataManager::SaveGame(true);
  auto run = [this] {
    const fs::path report = dir / "report.json";
    const std::string command = "'" MOTOVIA_RUNNER
                                "' --headless --scene intro --seconds 0.1 "
                                "--data-dir '" +
                                dir.string() + "' --report '" + report.string() + "' 2>/dev/null";
    EXPECT_EQ(std::system(command.c_str()), 0);
    return nlohmann::json::parse(ReadWholeFile(report).value_or("{}"));
  };
  nlohmann::json first = run();
  EXPECT_EQ(first["statics"]["DataManager"]["m"], 3734);
  EXPECT_NE(first["log"].dump().find("Game Loaded."), std::string::npos);

  std::string noise(2000, '\0');
  for (std::size_t i = 0; i < noise.size(); ++i) noise[i] = static_cast<char>(i * 7919 % 251);
  Write("gamesave.save", noise);
  nlohmann::json second = run();
  EXPECT_NE(second["log"].dump().find("Save file damaged: "), std::string::npos);
  EXPECT_EQ(second["statics"]["DataManager"]["m"], 3500);
  EXPECT_TRUE(Bytes("gamesave.save.damaged") == noise);
}

}  // namespace
}  // namespace motovia
