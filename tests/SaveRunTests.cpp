// The save file as the game binary leaves it: a won race of level 1 is saved where mono's
// binary formatter reads it, the next run starts from it, and a save overwritten with noise
// is kept aside while the backup takes its place. Each test plays the real race scene in
// fresh data directories of its own.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iostream>
#include <map>
#include <optional>
#include <random>
#include <sstream>
#include <string>

#include "platform/core/Engine.h"
#include "platform/core/BitCast.h"
#include "platform/core/FieldCodec.h"
#include "platform/core/TypeRegistry.h"
#include "platform/storage/AtomicFile.h"
#include "platform/storage/NrbfSaveRecord.h"
#include "platform/storage/SaveFile.h"
#include "tests/BinaryRun.h"
#include "tests/MonoSaveTool.h"

namespace motovia {
namespace {

namespace fs = std::filesystem;

const fs::path kData = MOTOVIA_TEST_DATA_DIR;
const fs::path kFirstWin = kData / "race" / "first_win.txt";  // a new player's first win
const fs::path kWinAgain = kData / "save" / "win_again.txt";  // the same, once it was won
// The same two, closing the notice of a data directory in use when there is one.
const fs::path kFirstWinTold = kData / "save" / "first_win_told.txt";
const fs::path kWinAgainTold = kData / "save" / "win_again_told.txt";

// A float as mono's printout of a save shows it: its bits in hex.
std::string Bits(float value) {
  char text[16];
  std::snprintf(text, sizeof text, "0x%08x", BitCast<std::uint32_t>(value));
  return text;
}

class SaveRunTest : public testing::Test {
 protected:
  // The C# save tool of the format tests: mono's own formatter behind it.
  static void SetUpTestSuite() { tool.Build(); }
  static void TearDownTestSuite() { tool.Remove(); }

  SaveRunTest() {
    std::string pattern = (fs::temp_directory_path() / "motovia-saverun-XXXXXX").string();
    dir = mkdtemp(pattern.data());
  }
  ~SaveRunTest() override { fs::remove_all(dir); }

  struct Run {
    int exitCode = -1;
    Json report;
  };
  // The game binary on the game's own scenes and the data directory `data` (made by the
  // game itself when it is new); `args` go on a shell line as given.
  Run RunGame(const fs::path& data, const std::string& args) {
    const fs::path report = dir / ("report" + std::to_string(++runs_) + ".json");
    const std::string command =
        "MOTOVIA_SCENES='" MOTOVIA_SCENES_DIR "' '" MOTOVIA_RUNNER "' --headless " + args +
        " --data-dir '" + data.string() + "' --report '" + report.string() + "' 2>/dev/null";
    const int status = std::system(command.c_str());
    Run run;
    run.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    if (auto text = ReadWholeFile(report)) run.report = Json::parse(*text);
    return run;
  }
  Run Race(const fs::path& data, const fs::path& script) {
    return RunGame(data, "--scene race --level 1 --mode 1 --script '" + script.string() + "'");
  }

  static float Static(const Run& run, const char* type, const char* field) {
    const Json& value = run.report["statics"][type][field];
    return value.is_number() ? value.get<float>() : -1e30f;
  }
  static bool Logged(const Run& run, const std::string& piece) {
    for (const Json& line : run.report["log"])
      if (line.get<std::string>().find(piece) != std::string::npos) return true;
    return false;
  }

  static std::string Bytes(const fs::path& file) { return ReadWholeFile(file).value_or(""); }
  static std::optional<SaveRecord> Record(const fs::path& file) {
    return ReadSaveRecord(Bytes(file), nullptr);
  }

  // The top-level members of the SaveData that mono's formatter reads from a file, as the
  // tool prints them (floats as bits); empty, with the tool's output as a failure, when it
  // does not read.
  static std::map<std::string, std::string> MonoMembers(const fs::path& file) {
    int status = 0;
    const std::string out = tool.Print(file, &status);
    std::map<std::string, std::string> members;
    EXPECT_EQ(status, 0) << out;
    if (status != 0) return members;
    std::istringstream lines(out);
    for (std::string line; std::getline(lines, line);) {
      if (line.starts_with(" ")) continue;  // an entry of a collection
      const std::size_t space = line.find(' ');
      if (space != std::string::npos) members[line.substr(0, space)] = line.substr(space + 1);
    }
    return members;
  }

  // Noise as long as `size`, the same for every run of the test.
  static std::string Noise(std::size_t size, unsigned seed) {
    std::mt19937 random(seed);
    std::string noise(size, '\0');
    for (char& c : noise) c = static_cast<char>(random() & 0xFF);
    return noise;
  }

  static inline MonoSaveTool tool;
  fs::path dir;

 private:
  int runs_ = 0;
};

TEST_F(SaveRunTest, AWonRaceIsSavedAsMonoReadsItAndTheNextRunStartsFromIt) {
  ASSERT_TRUE(tool.buildError.empty()) << tool.buildError;
  const fs::path data = dir / "data";
  const fs::path save = data / "gamesave.save";

  const Run won = Race(data, kFirstWin);
  ASSERT_EQ(won.exitCode, 0);
  ASSERT_EQ(Static(won, "Game", "raceFinishes"), 1) << "the script wins level 1";
  const float bonus = Static(won, "Game", "totalBonus");
  ASSERT_GT(bonus, 0);
  const float money = 2500.0f + bonus;
  EXPECT_TRUE(Logged(won, "No game saved!"));
  EXPECT_TRUE(Logged(won, "Game Saved."));
  EXPECT_EQ(Static(won, "DataManager", "m"), money);
  ASSERT_TRUE(fs::exists(save));

  // Our own reader first, then the runtime's formatter on the very same file.
  const std::optional<SaveRecord> record = Record(save);
  ASSERT_TRUE(record);
  EXPECT_EQ(record->m, money);
  EXPECT_EQ(record->allRaceFinishes, 1);
  EXPECT_EQ(record->allMoneyEarned, bonus);
  if (tool.ready()) {
    const auto members = MonoMembers(save);
    EXPECT_EQ(members.size(), 21u) << "every member of the SaveData";
    EXPECT_EQ(members.count("m") ? members.at("m") : "", Bits(money));
    EXPECT_EQ(members.count("mCheck") ? members.at("mCheck") : "", Bits(record->mCheck));
    EXPECT_EQ(members.count("allRaceFinishes") ? members.at("allRaceFinishes") : "", "1");
    EXPECT_EQ(members.count("allMoneyEarned") ? members.at("allMoneyEarned") : "", Bits(bonus));
  }

  // The next runs start from that money, before any race of theirs has paid anything, and
  // leave the file as it is: loading writes nothing.
  const std::string bytes = Bytes(save);
  const struct {
    const char* what;
    std::string args;
  } nextRuns[] = {
      {"the race, quit before its start", "--scene race --level 1 --seconds 1"},
      {"the intro", "--scene intro --seconds 0.5"},
  };
  for (const auto& next : nextRuns) {
    SCOPED_TRACE(next.what);
    const Run run = RunGame(data, next.args);
    ASSERT_EQ(run.exitCode, 0);
    EXPECT_TRUE(Logged(run, "Game Loaded."));
    EXPECT_FALSE(Logged(run, "Game Saved."));
    EXPECT_EQ(Static(run, "Game", "totalBonus"), 0);
    EXPECT_EQ(Static(run, "DataManager", "m"), money);
    EXPECT_EQ(Static(run, "DataManager", "allRaceFinishes"), 1);
    EXPECT_TRUE(Bytes(save) == bytes);
  }
  if (!tool.ready()) GTEST_SKIP() << "mono's reading of the save not checked: " << tool.missing;
}

// A long-played game saved by mono's formatter, whose money check is not ours: it loads, a
// won race is saved on top of it, and the run after starts with the new money.
TEST_F(SaveRunTest, AGameSavedByAnotherWriterLoadsAndKeepsSaving) {
  const fs::path data = dir / "data";
  fs::create_directories(data);
  fs::copy_file(kData / "nrbf" / "full.save", data / "gamesave.save");
  const std::optional<SaveRecord> played = Record(data / "gamesave.save");
  ASSERT_TRUE(played);

  const Run won = Race(data, kWinAgain);
  ASSERT_EQ(won.exitCode, 0);
  EXPECT_TRUE(Logged(won, "Game Loaded."));
  EXPECT_TRUE(Logged(won, "money check was not made by this game"));
  ASSERT_EQ(Static(won, "Game", "raceFinishes"), 1) << "the script wins level 1";
  const float bonus = Static(won, "Game", "totalBonus");
  ASSERT_GT(bonus, 0);
  EXPECT_TRUE(Logged(won, "Game Saved."));
  EXPECT_FALSE(Logged(won, "Money check failed"));

  const Run next = RunGame(data, "--scene intro --seconds 0.5");
  ASSERT_EQ(next.exitCode, 0);
  EXPECT_EQ(Static(next, "DataManager", "m"), played->m + bonus);
  EXPECT_EQ(Static(next, "DataManager", "allRaceFinishes"), played->allRaceFinishes + 1);
  EXPECT_FALSE(Logged(next, "money check was not made by this game")) << "sealed by the save";
}

// Under a file-size limit smaller than the save, the save fails with its reason instead of
// the game dying of the limit's signal, and the save in place is left as it was.
TEST_F(SaveRunTest, AFileSizeLimitFailsTheSaveWithItsReason) {
  const fs::path data = dir / "data";
  fs::create_directories(data);
  fs::copy_file(kData / "nrbf" / "full.save", data / "gamesave.save");  // about 20 KB
  const std::string before = Bytes(data / "gamesave.save");
  const fs::path log = dir / "stderr.txt";
  // bash counts the limit in KiB.
  const std::string command =
      "bash -c \"ulimit -f 16; MOTOVIA_SCENES='" MOTOVIA_SCENES_DIR "' exec '" MOTOVIA_RUNNER
      "' --headless --debug --scene race "
      "--level 1 --mode 1 --script '" +
      kWinAgain.string() + "' --data-dir '" + data.string() + "'\" 2>'" + log.string() + "'";
  const int status = std::system(command.c_str());
  ASSERT_TRUE(WIFEXITED(status)) << "the run died of a signal";
  EXPECT_EQ(WEXITSTATUS(status), 1) << "a save that did not land fails the run";
  const std::string said = Bytes(log);
  EXPECT_NE(said.find("Game not saved: cannot write"), std::string::npos) << said;
  EXPECT_NE(said.find("File too large"), std::string::npos) << said;
  EXPECT_NE(said.find("\nmotovia: game not saved: cannot write"), std::string::npos) << said;
  EXPECT_NE(said.find("Save notice shown: noRoom"), std::string::npos) << said;
  EXPECT_TRUE(Bytes(data / "gamesave.save") == before);
  for (const auto& entry : fs::directory_iterator(data))
    EXPECT_FALSE(entry.path().filename().string().starts_with(".")) << entry.path();
}

// The game killed at any moment while it puts the backup back in place of a damaged save:
// every kill leaves a save or a backup that reads with the game in it, and the run after
// loads it.
TEST_F(SaveRunTest, AKillWhileTheBackupIsRestoredLosesNothing) {
  SaveRecord game;
  game.m = 4321;
  game.mCheck = 7;
  game.dicLevels = std::map<std::string, std::string>{{"level1_score1", "600"}};
  const std::string good = WriteSaveRecord(game);
  const fs::path data = dir / "data";
  const fs::path save = data / "gamesave.save";
  const fs::path backup = data / "gamesave.save.bak";
  auto holdsTheGame = [](const fs::path& file) {
    const std::optional<SaveRecord> record = Record(file);
    return record && record->m == 4321;
  };
  ResetProgramState();
  Engine logs(EngineOptions{MOTOVIA_SCENES_DIR});  // the loads' log lines go to it
  const std::string runner = MOTOVIA_RUNNER;
  const std::string dataArg = data.string();
  for (int kill = 0; kill < 16; ++kill) {
    SCOPED_TRACE(testing::Message() << "killed after " << kill * 3 << " ms");
    fs::remove_all(data);
    fs::create_directories(data);
    std::ofstream(save, std::ios::binary) << Noise(good.size(), 3);
    std::ofstream(backup, std::ios::binary) << good;

    std::vector<std::string> args = {runner,      "--headless", "--scene",    "intro",
                                     "--seconds", "0.2",        "--data-dir", dataArg};
    std::vector<char*> argv;
    for (std::string& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t quiet;
    posix_spawn_file_actions_init(&quiet);
    posix_spawn_file_actions_addopen(&quiet, 2, "/dev/null", O_WRONLY, 0);
    pid_t pid = 0;
    ASSERT_EQ(posix_spawn(&pid, runner.c_str(), &quiet, nullptr, argv.data(), environ), 0);
    posix_spawn_file_actions_destroy(&quiet);
    ::usleep(static_cast<useconds_t>(kill * 3000));
    ::kill(pid, SIGKILL);
    int status = 0;
    ::waitpid(pid, &status, 0);
    EXPECT_TRUE(holdsTheGame(save) || holdsTheGame(backup));
    // What the next run's load finds.
    const SaveFile::Loaded loaded = SaveFile(DataDirectory::Open(data)).Load();
    EXPECT_TRUE(loaded.record && loaded.record->m == 4321);
  }
  const Run next = RunGame(data, "--scene intro --seconds 0.1");
  EXPECT_EQ(Static(next, "DataManager", "m"), 4321);
  for (const auto& entry : fs::directory_iterator(data))
    EXPECT_FALSE(entry.path().filename().string().starts_with(".")) << entry.path();
}

// A copy of the game started by path, with its standard error going to a file.
pid_t SpawnGame(std::vector<std::string> args, const fs::path& errors) {
  args.insert(args.begin(), MOTOVIA_RUNNER);
  std::vector<char*> argv;
  for (std::string& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  posix_spawn_file_actions_t files;
  posix_spawn_file_actions_init(&files);
  posix_spawn_file_actions_addopen(&files, 2, errors.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  pid_t pid = -1;
  if (posix_spawn(&pid, MOTOVIA_RUNNER, &files, nullptr, argv.data(), environ) != 0) pid = -1;
  posix_spawn_file_actions_destroy(&files);
  return pid;
}

int ExitCodeOf(pid_t pid) {
  int status = 0;
  if (pid < 0 || ::waitpid(pid, &status, 0) != pid) return -1;
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// Two copies of the game on one data directory: the one that started first holds it; the
// other says at once that it keeps nothing, plays on, writes nothing there, and fails its
// run for the win it could not keep. Every win is in the save or was told as lost.
TEST_F(SaveRunTest, TwoCopiesOnOneDataDirectoryLoseNoWin) {
  const fs::path data = dir / "data";
  const fs::path save = data / "gamesave.save";
  const std::string inUse =
      "Data directory in use by another copy of the game: progress will not be saved\n";
  struct Copy {
    pid_t pid = -1;
    fs::path report, errors;
    int exitCode = -1;
    Json state;
    bool toldInUse = false;
  };
  int runs = 0;
  const auto start = [&](const fs::path& script, std::vector<std::string> more = {}) {
    Copy copy;
    ++runs;
    copy.report = dir / ("copy" + std::to_string(runs) + ".json");
    copy.errors = dir / ("copy" + std::to_string(runs) + ".txt");
    std::vector<std::string> args = {"--headless",
                                     "--scene",
                                     "race",
                                     "--level",
                                     "1",
                                     "--mode",
                                     "1",
                                     "--script",
                                     script,
                                     "--data-dir",
                                     data.string(),
                                     "--report",
                                     copy.report.string()};
    args.insert(args.end(), more.begin(), more.end());
    copy.pid = SpawnGame(args, copy.errors);
    return copy;
  };
  const auto finish = [](Copy& copy) {
    copy.exitCode = ExitCodeOf(copy.pid);
    if (auto text = ReadWholeFile(copy.report)) copy.state = Json::parse(*text);
    const std::string said = Bytes(copy.errors);
    copy.toldInUse = said.starts_with(
                         "Data directory in use by another copy of the game: progress will not "
                         "be saved\n") ||
                     said.find("\nData directory in use") != std::string::npos;
  };
  const auto wins = [](const Copy& copy) {
    const Json& finishes = copy.state["statics"]["Game"]["raceFinishes"];
    return finishes.is_number() ? finishes.get<int>() : -1;
  };
  const auto savedWins = [&] {
    const std::optional<SaveRecord> record = Record(save);
    return record ? record->allRaceFinishes : -1;
  };
  const auto listing = [&] {
    std::map<std::string, std::string> files;
    for (const auto& entry : fs::directory_iterator(data))
      files[entry.path().filename()] = Bytes(entry.path());
    return files;
  };

  // The first copy is held still once it has the directory (its first trace line comes
  // after the lock is taken), in the middle of its race, while a second one plays a whole
  // race; a save of the first copy's in progress lies there meanwhile.
  const fs::path trace = dir / "first.jsonl";
  Copy first = start(kFirstWin, {"--trace", trace.string(), "--trace-every", "1"});
  ASSERT_GT(first.pid, 0);
  for (int wait = 0; wait < 30000 && Bytes(trace).empty(); ++wait) ::usleep(1000);
  ASSERT_FALSE(Bytes(trace).empty()) << "the first copy never started";
  ::kill(first.pid, SIGSTOP);
  std::ofstream(data / ".gamesave.save.Zz9999", std::ios::binary) << "the first copy's save";
  const auto before = listing();
  Copy second = start(kFirstWinTold);
  finish(second);
  EXPECT_TRUE(Bytes(second.errors).starts_with(inUse)) << Bytes(second.errors);
  EXPECT_EQ(second.exitCode, 1) << "its win could not be kept";
  EXPECT_EQ(wins(second), 1);
  EXPECT_TRUE(Logged(Run{second.exitCode, second.state}, "Game not saved: the data directory"));
  EXPECT_EQ(second.state["statics"]["SaveNotice"]["told"], Json::array({"inUse"}));
  EXPECT_EQ(listing(), before) << "nothing removed, moved or written";
  fs::remove(data / ".gamesave.save.Zz9999");
  ::kill(first.pid, SIGCONT);
  finish(first);
  EXPECT_EQ(first.exitCode, 0);
  EXPECT_FALSE(first.toldInUse);
  EXPECT_EQ(wins(first), 1);
  EXPECT_EQ(savedWins(), 1);

  // Copies started in pairs at the same moment, as a player's double click would: in each
  // pair, a copy either kept its win or said it would not.
  int kept = 1;
  int lost = 1;
  for (int pair = 0; pair < 6; ++pair) {
    SCOPED_TRACE(testing::Message() << "pair " << pair);
    Copy one = start(kWinAgainTold);
    Copy other = start(kWinAgainTold);
    for (Copy* copy : {&one, &other}) {
      finish(*copy);
      ASSERT_EQ(wins(*copy), 1);
      EXPECT_EQ(copy->exitCode, copy->toldInUse ? 1 : 0) << Bytes(copy->errors);
      (copy->toldInUse ? lost : kept) += 1;
    }
    EXPECT_TRUE(one.toldInUse || other.toldInUse || savedWins() == kept)
        << "one after the other, both are kept";
  }
  EXPECT_EQ(savedWins(), kept) << kept << " wins kept, " << lost << " told as not saved";
  EXPECT_EQ(kept + lost, 14);
  for (const auto& entry : fs::directory_iterator(data))
    EXPECT_FALSE(entry.path().filename().string().starts_with(".")) << entry.path();
}

// A save that does not land is told to the player in the game's language, on stderr, and
// by the run's exit status, whatever kept it from the disk; as root too.
TEST_F(SaveRunTest, ASaveThatDoesNotLandIsToldAndFailsTheRun) {
  // A file system of its own for the data directory, in a user and mount namespace of the
  // run's own: full, or read-only. Where the system allows no such namespace, those rows
  // are skipped.
  const fs::path wrapper = dir / "own-disk.sh";
  std::ofstream(wrapper) << "data=$1; kind=$2; shift 2\n"
                            "mount -t tmpfs -o size=64k tmpfs \"$data\" || exit 97\n"
                            "if [ \"$kind\" = full ]; then\n"
                            "  head -c 61440 /dev/zero > \"$data/filler\"\n"
                            "else\n"
                            "  mount -o remount,ro \"$data\" || exit 97\n"
                            "fi\n"
                            "exec \"$@\"\n";
  fs::create_directories(dir / "probe");
  const bool ownDisks = std::system(("unshare -rm sh '" + wrapper.string() + "' '" +
                                     (dir / "probe").string() + "' readonly true >/dev/null 2>&1")
                                        .c_str()) == 0;
  struct Case {
    const char* what;
    std::function<std::string(const fs::path& data)> prepare;  // gives the shell's prefix
    const char* kind;
    const char* english;  // the notice's first line
    const char* portuguese;
    const char* said;  // on stderr
  };
  const Case cases[] = {
      // The system's own folder: nobody may make a file there, root included.
      {"a folder the game may not write to", [](const fs::path&) { return std::string(); },
       "readOnly", "The game may not write to its data folder", "não tem permissão",
       "motovia: game not saved: cannot create a temporary file for /sys/gamesave.save"},
      {"a full disk",
       [&](const fs::path& data) {
         fs::create_directories(data);
         return "unshare -rm sh '" + wrapper.string() + "' '" + data.string() + "' full ";
       },
       "noRoom", "The device is full", "O aparelho está cheio",
       "motovia: game not saved: cannot write"},
      {"a read-only disk",
       [&](const fs::path& data) {
         fs::create_directories(data);
         return "unshare -rm sh '" + wrapper.string() + "' '" + data.string() + "' readonly ";
       },
       "readOnly", "The game may not write to its data folder", "não tem permissão",
       "motovia: game not saved: cannot create a temporary file for"},
  };
  int row = 0;
  for (const Case& c : cases) {
    for (const int lang : {0, 1}) {
      SCOPED_TRACE(std::string(c.what) + (lang == 0 ? ", in English" : ", in Portuguese"));
      const bool ownDisk = std::string(c.what).ends_with("disk");
      if (ownDisk && !ownDisks) {
        std::cout << "skipped: " << c.what << ": no namespace of its own for the data directory\n";
        continue;
      }
      const bool system = c.kind == std::string("readOnly") && !ownDisk;
      const fs::path data = system ? fs::path("/sys") : dir / ("data" + std::to_string(++row));
      const std::string prefix = c.prepare(data);
      const fs::path report = dir / "report.json";
      const fs::path errors = dir / "stderr.txt";
      fs::remove(report);
      const std::string command =
          prefix + "'" MOTOVIA_RUNNER "' --headless --scene race --level 1 --mode 1 --lang " +
          std::to_string(lang) + " --script '" + kFirstWin.string() + "' --data-dir '" +
          data.string() + "' --report '" + report.string() + "' 2>'" + errors.string() + "'";
      const int status = std::system(command.c_str());
      ASSERT_TRUE(WIFEXITED(status));
      EXPECT_EQ(WEXITSTATUS(status), 1) << Bytes(errors);
      EXPECT_NE(Bytes(errors).find(c.said), std::string::npos) << Bytes(errors);
      const Json state = Json::parse(Bytes(report));
      EXPECT_EQ(state["statics"]["Game"]["raceFinishes"], 1);
      EXPECT_EQ(state["statics"]["SaveNotice"]["told"], Json::array({c.kind}));
      EXPECT_EQ(state["statics"]["RunFailures"]["count"], 1);
      const std::string notice = testrun::LabelText(state, "Canvas/popupNotice/txt");
      EXPECT_NE(notice.find(lang == 0 ? c.english : c.portuguese), std::string::npos) << notice;
    }
  }
}

TEST_F(SaveRunTest, ASaveOverwrittenWithNoiseIsKeptAsideAndTheBackupLoaded) {
  const struct {
    const char* what;
    std::function<std::string(const std::string& good)> damage;
  } rows[] = {
      {"random bytes", [](const std::string& good) { return Noise(good.size(), 1); }},
      {"random bytes after the file's own start",
       [](const std::string& good) { return good.substr(0, 200) + Noise(good.size(), 2); }},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.what);
    const fs::path data = dir / (std::string("data-") + std::to_string(&row - rows));
    const fs::path save = data / "gamesave.save";
    const fs::path backup = data / "gamesave.save.bak";
    const fs::path damaged = data / "gamesave.save.damaged";

    // Two wins: the second save keeps the first one as the backup.
    ASSERT_EQ(Static(Race(data, kFirstWin), "Game", "raceFinishes"), 1);
    const Run second = Race(data, kWinAgain);
    ASSERT_EQ(second.exitCode, 0);
    ASSERT_EQ(Static(second, "Game", "raceFinishes"), 1) << "the second script wins too";
    const std::optional<SaveRecord> older = Record(backup);
    ASSERT_TRUE(older);
    ASSERT_TRUE(Record(save));
    ASSERT_LT(older->m, Record(save)->m) << "the backup holds the game before the second win";
    const std::string backupBytes = Bytes(backup);

    const std::string noise = row.damage(Bytes(save));
    std::ofstream(save, std::ios::binary | std::ios::trunc) << noise;

    const Run next = RunGame(data, "--scene race --level 1 --seconds 1");
    ASSERT_EQ(next.exitCode, 0);
    EXPECT_TRUE(Logged(next, "Save file damaged: "));
    EXPECT_TRUE(Logged(next, "Game Loaded."));
    EXPECT_FALSE(Logged(next, "No game saved!"));
    EXPECT_TRUE(Bytes(damaged) == noise) << "the damaged bytes are kept as they were";
    EXPECT_EQ(Static(next, "DataManager", "m"), older->m);
    EXPECT_EQ(Static(next, "DataManager", "allRaceFinishes"), older->allRaceFinishes);
    EXPECT_TRUE(Bytes(save) == backupBytes) << "the backup takes the save's place";
    EXPECT_TRUE(Bytes(backup) == backupBytes);

    // Play goes on from the backup: the next win is saved on top of it and the damaged
    // bytes stay where they were put.
    const Run after = Race(data, kWinAgain);
    ASSERT_EQ(after.exitCode, 0);
    EXPECT_TRUE(Logged(after, "Game Saved."));
    EXPECT_FALSE(Logged(after, "Save file damaged: "));
    EXPECT_FALSE(Logged(after, "Money check failed"));
    const std::optional<SaveRecord> latest = Record(save);
    ASSERT_TRUE(latest);
    EXPECT_EQ(latest->m, older->m + Static(after, "Game", "totalBonus"));
    EXPECT_EQ(latest->allRaceFinishes, older->allRaceFinishes + 1);
    EXPECT_TRUE(Bytes(backup) == backupBytes);
    EXPECT_TRUE(Bytes(damaged) == noise);
  }
}

}  // namespace
}  // namespace motovia
