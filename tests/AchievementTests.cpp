// Achievements as the player earns them: two minutes of a real race through the game binary,
// the notification queue frame by frame, progress by family, the list and statistics views
// of the scroll popup.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "Scripts/AchievementManager.h"
#include "Scripts/DataManager.h"
#include "Scripts/PopupManager.h"
#include "platform/core/LaunchOptions.h"
#include "platform/storage/DataDirectory.h"
#include "platform/storage/SaveFile.h"
#include "platform/ui/Button.h"
#include "platform/ui/Image.h"
#include "platform/ui/Label.h"
#include "platform/ui/Rect.h"
#include "platform/ui/Slider.h"
#include "tests/BinaryRun.h"
#include "tests/EngineFixture.h"

namespace motovia {
namespace {

namespace fs = std::filesystem;
using testrun::LabelText;
using testrun::Logged;
using testrun::ObjectAt;
using testrun::RunGame;
using testrun::WriteText;

// Gives each test a temporary directory of its own and points LaunchOptions::dataDir into it, so
// stored progress does not leak from one test to another. The destructor removes the directory
// with everything in it.
class AchievementTest : public EngineTest {
 protected:
  AchievementTest() : EngineTest(MOTOVIA_SCENES_DIR) {
    // mkdtemp overwrites the six X characters in place, so it needs this writable string and not a
    // temporary.
    std::string pattern = (fs::temp_directory_path() / "motovia-achiev-XXXXXX").string();
    dir = mkdtemp(pattern.data());
    LaunchOptions::dataDir = dir / "data";
    fs::create_directories(LaunchOptions::dataDir);
  }
  ~AchievementTest() override { fs::remove_all(dir); }

  void OpenGarage() {
    ASSERT_TRUE(engine->LoadSceneNow("bikes"));
    Frames(1);
  }
  AchievementManager& Manager() const { return *AchievementManager::achievementManagerInstance; }
  // Dereferences the result of Find, so it is meant for ids that exist.
  const AchievementManager::Achievement& Record(const std::string& id) const {
    return *Manager().Find(id);
  }
  // Gives an empty string while no notification is on screen, which lets tests record gaps as well
  // as names.
  std::string ShownName() const {
    GameObject* notif = Manager().achievementUnlockedNotif.Get();
    Transform* name = notif ? notif->transform().Find("UI/AchievementName") : nullptr;
    return name ? name->gameObject().GetComponent<Label>()->text : "";
  }
  // Counts whole lines that are equal to the text, not lines that merely contain it.
  int Count(const std::string& line) const {
    int n = 0;
    for (const std::string& entry : engine->logLines()) n += entry == line;
    return n;
  }

  fs::path dir;
};

TEST_F(AchievementTest, TwoMinutesOfRacingUnlockTheFirstRidingTime) {
  // Standing at the start line for two minutes counts as racing; then ride to the finish,
  // whose save stores the progress.
  WriteText(dir / "ride.txt", "0.7 tap btButtons\n125 key-down W\n175 quit\n");
  // The script taps at 0.7 s, holds W from 125 s, after the unlock is due, and quits at 175 s.
  const testrun::Run run =
      RunGame(dir,
              "--scene race --level 1 --mode 1 --data-dir '" + (dir / "player").string() +
                  "' --script '" + (dir / "ride.txt").string() + "'",
              1);
  ASSERT_EQ(run.exitCode, 0);
  EXPECT_TRUE(run.report["statics"]["Game"]["raceFinish"]);
  // Negative means not seen yet. The first trace line with the popup sets shownFrom and checks its
  // contents; each later one moves shownTo on.
  double shownFrom = -1, shownTo = -1;
  for (const Json& line : run.trace) {
    if (!ObjectAt(line, "Canvas/achievPopup")) continue;
    const double t = line["unscaledTime"];
    if (shownFrom < 0) {
      shownFrom = t;
      EXPECT_EQ(LabelText(line, "Canvas/achievPopup/UI/AchievementName"), "PILOTO INICIANTE");
      EXPECT_EQ(ObjectAt(line, "Canvas/achievPopup/UI")->at("active"), true);
    }
    shownTo = t;
  }
  // The race starts 3 s after the choice at 0.7 s; the 120th second of it is at about 123.7 s.
  EXPECT_NEAR(shownFrom, 124, 0.6);
  EXPECT_NEAR(shownTo - shownFrom, 3, 0.01)
      << "on screen for 4 s: seen on four lines a second apart";
  EXPECT_TRUE(Logged(run.report, "Unlocked Achievement: timeBeginner"));
  EXPECT_TRUE(Logged(run.report, "sound achievement 1"));

  // Read back from the run's own data directory, so this checks what reached the disk and not the
  // state in the report.
  auto saved = SaveFile(DataDirectory::Open(dir / "player")).Load();
  ASSERT_TRUE(saved.record && saved.record->dicAchiev);
  const auto& stored = *saved.record->dicAchiev;
  // The finished goal stays at 120, while the 3600 goal has gone on counting through the ride to
  // the finish.
  EXPECT_EQ(stored.at("TIME120_CURRENT"), 120);
  EXPECT_EQ(stored.at("TIME120_UNLOCKED"), 1);
  EXPECT_GT(stored.at("TIME3600_CURRENT"), 130) << "the next goal counted on";
  EXPECT_EQ(stored.at("TIME3600_UNLOCKED"), 0);
  EXPECT_EQ(stored.at("LEVEL_PASSED10_CURRENT"), 1);
}

TEST_F(AchievementTest, UnlocksOfOneFrameShowOneAfterTheOther) {
  OpenGarage();
  // One report of 250 passes the goals 100 and 200 in the same call and leaves SPEED300 at 250, so
  // two notifications are queued at once.
  DataManager::UpdateAchievement("SPEED", 250);
  EXPECT_TRUE(Record("SPEED100").unlocked);
  EXPECT_TRUE(Record("SPEED200").unlocked);
  EXPECT_EQ(Record("SPEED300").current, 250);
  std::vector<std::string> shown;  // the name on screen, frame by frame
  std::vector<float> heights;      // where its box is
  // At 60 frames a second, two notifications of 4 s take 240 frames each, with one empty frame
  // between them: 481 in all. The 490 frames run leave a few at the end to show that the queue is
  // empty.
  for (int frame = 0; frame < 8 * 60 + 10; ++frame) {
    Frames(1);
    shown.push_back(ShownName());
    GameObject* notif = Manager().achievementUnlockedNotif.Get();
    heights.push_back(
        notif ? notif->transform().Find("UI")->gameObject().GetComponent<Rect>()->anchoredPosition.y
              : 0);
  }
  // The box drops in from above, rests, and leaves upwards.
  EXPECT_GT(heights[0], heights[60]);
  EXPECT_EQ(heights[60], heights[200]);
  EXPECT_GT(heights[238], heights[200]);
  EXPECT_EQ(Manager().achievementUnlockedNotif.Get(), nullptr);
  EXPECT_EQ(shown.front(), "ALTA VELOCIDADE");
  EXPECT_EQ(std::count(shown.begin(), shown.end(), "ALTA VELOCIDADE"), 240);
  EXPECT_EQ(std::count(shown.begin(), shown.end(), "MUITO ALTA VELOCIDADE"), 240);
  EXPECT_EQ(shown[240], "") << "the next one comes on the following frame";
  EXPECT_EQ(shown[241], "MUITO ALTA VELOCIDADE");
  EXPECT_EQ(Count("sound achievement 1"), 2);
  EXPECT_TRUE(Manager().achievList.empty());
}

TEST_F(AchievementTest, ProgressByFamily) {
  OpenGarage();
  // Speed follows the best speed instead of adding it up.
  DataManager::UpdateAchievement("SPEED", 150);
  // The lower 140 leaves the stored 150 alone; adding up would have given 290 and unlocked
  // SPEED200.
  DataManager::UpdateAchievement("SPEED", 140);
  EXPECT_EQ(Record("SPEED200").current, 150);
  EXPECT_EQ(AchievementManager::GetAchievementData("current", "SPEED400"), 150);
  // Money goes to all four at once; a wheelie of 600 points passes 10 and 500.
  DataManager::UpdateAchievement("MONEY_EARNED", 6000);
  EXPECT_TRUE(Record("MONEY_EARNED5000").unlocked);
  EXPECT_EQ(Record("MONEY_EARNED5000").current, 5000);
  EXPECT_EQ(Record("MONEY_EARNED100000").current, 6000);
  DataManager::UpdateAchievement("WHEELIE", 600);
  EXPECT_TRUE(Record("WHEELIE1000").unlocked) << "its goal is the 500 points it names";
  EXPECT_FALSE(Record("WHEELIE10000").unlocked);
  // An unlocked one takes no more progress and stores nothing new.
  DataManager::dicAchiev.erase("SPEED100_CURRENT");
  DataManager::UpdateAchievement("SPEED", 160);
  EXPECT_FALSE(DataManager::dicAchiev.contains("SPEED100_CURRENT"));
  // A huge report cannot wrap a count around.
  DataManager::UpdateAchievement("CLOSE", 2147483647);
  DataManager::UpdateAchievement("CLOSE", 2147483647);
  EXPECT_EQ(Record("CLOSE500").current, 500);
  // Nothing for an unknown family; an unknown ID is skipped with a log line.
  const auto before = DataManager::dicAchiev;
  DataManager::UpdateAchievement("JUMP", 5);
  EXPECT_EQ(DataManager::dicAchiev, before);
  Manager().AddAchievementProgress("JUMP10", 5);
  EXPECT_TRUE(LogHas("no achievement \"JUMP10\""));
  EXPECT_EQ(DataManager::dicAchiev, before);
}

TEST_F(AchievementTest, StoredProgressComesBackInTheNextRun) {
  // Set before the scene loads, because the manager takes over stored progress while it starts.
  // The entries cover a finished goal, a partial count, a negative count and one beyond its goal:
  // 99 for a goal of 2 comes back as 2.
  DataManager::dicAchiev = {{"TIME120_CURRENT", 120},
                            {"TIME120_UNLOCKED", 1},
                            {"CLOSE50_CURRENT", 7},
                            {"CLOSE500_CURRENT", -40},
                            {"CLOSE2_CURRENT", 99}};
  OpenGarage();
  EXPECT_TRUE(Record("TIME120").unlocked);
  EXPECT_EQ(Record("CLOSE50").current, 7);
  EXPECT_EQ(Record("CLOSE500").current, 0) << "a damaged count is held to 0..goal";
  EXPECT_EQ(Record("CLOSE2").current, 2);
  EXPECT_EQ(Record("TIME3600").current, 0);
  EXPECT_EQ(Manager().achievements.size(), 28u);
}

TEST_F(AchievementTest, AchievementListShowsEveryRowWithItsProgress) {
  OpenGarage();
  DataManager::UpdateAchievement("CLOSE", 3);
  PopupManager* popups = engine->FindObject("PopupManager")->GetComponent<PopupManager>();
  popups->CreateScrollPopup("Achievements");
  Frames(1);
  GameObject* content = popups->scrollPopupContent.Get();
  ASSERT_TRUE(content);
  ASSERT_EQ(content->transform().childCount(), 28u);
  EXPECT_EQ(popups->txtTitle->text, "REALIZAÇÕES");
  EXPECT_FALSE(popups->btAchiev->gameObject().activeSelf());
  const auto row = [&](const std::string& id) { return content->transform().Find(id); };
  EXPECT_EQ(row("CLOSE2")->Find("AchievementName")->gameObject().GetComponent<Label>()->text,
            "QUASE ACIDENTE");
  EXPECT_EQ(row("CLOSE2")->Find("AchievementIcon")->gameObject().GetComponent<Image>()->picture,
            "achievCLOSE2");
  EXPECT_EQ(row("CLOSE50")->Find("AchievementName")->gameObject().GetComponent<Label>()->text,
            "???");
  const Slider* bar =
      row("CLOSE50")->Find("AchievementProgressBar")->gameObject().GetComponent<Slider>();
  EXPECT_EQ(bar->maxValue, 50);
  EXPECT_EQ(bar->value, 3);

  // The statistics tab replaces the rows; no tab is left after both views.
  popups->btStats->onClick.Invoke();
  Frames(1);
  // The 28 achievement rows must be gone, leaving a single child for the statistics.
  EXPECT_EQ(content->transform().childCount(), 1u);
  EXPECT_FALSE(popups->btStats->gameObject().activeSelf());
}

TEST_F(AchievementTest, StatisticsViewThroughTheBinary) {
  WriteText(dir / "stats.txt", "0.3 tap btStatsMenu\n0.5 quit\n");
  // Both speeds must show as 100 km/h, which holds when halves round to even: 99.5 goes up to 100
  // and 100.5 goes down to 100. Rounding halves up would show 101 for the second.
  for (const float top : {99.5f, 100.5f}) {
    // The cast cuts off the fraction, giving player99 and player100, so the two passes do not
    // share a save.
    const fs::path player = dir / ("player" + std::to_string(static_cast<int>(top)));
    ResetProgramState();
    LaunchOptions::dataDir = player;
    fs::create_directories(player);
    DataManager::allTopSpeed = top;
    DataManager::allRaceFinishes = 3;
    DataManager::allDistance = 1234.5f;
    DataManager::allTimeRacing = 3725;
    DataManager::allFalls = 2;
    DataManager::allMoneyEarned = 5000;
    DataManager::allMoneySpent = 1500;
    DataManager::allBikesUnlocked = 1;
    DataManager::allCloseOvertakes = 12;
    DataManager::allWheelingPoints = 1;
    // Writes the statistics into this pass's directory, which the game binary then opens through
    // --data-dir.
    DataManager::SaveGame(true);
    const testrun::Run run = RunGame(dir, "--scene bikes --data-dir '" + player.string() +
                                              "' --script '" + (dir / "stats.txt").string() + "'");
    ASSERT_EQ(run.exitCode, 0);
    const std::string right = LabelText(
        run.report, "Canvas/scrollPopup/Scroll View/Viewport/Content/txtTabular/txtRight");
    // Ten statistics, each ending in a line break.
    EXPECT_EQ(std::count(right.begin(), right.end(), '\n'), 10);
    const std::string left =
        LabelText(run.report, "Canvas/scrollPopup/Scroll View/Viewport/Content/txtTabular/txtLeft");
    EXPECT_TRUE(left.starts_with("Corridas Finalizadas")) << left;
    EXPECT_TRUE(right.starts_with("3\n1234.5 m\n")) << right;
    // The search text starts at the break that ends the racing time, so the format of that third
    // line is not checked here.
    EXPECT_NE(right.find("\n2\n$ 5000\n$ 1500\n1\n12\n1 pts\n100 km/h\n"), std::string::npos)
        << right;
  }
}

}  // namespace
}  // namespace motovia
