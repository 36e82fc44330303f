// Where a player's things are kept, through the game binary run as a player would: the saves
// under $XDG_DATA_HOME/motovia, the settings (preferences, config.json, the window, the
// controls) under $XDG_CONFIG_HOME/motovia; settings an earlier version left beside the
// saves still count until the settings folder has its own, and the next save moves them;
// a run given --data-dir keeps both there and touches neither folder of the player's.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <string>

#include "platform/desktop/WindowState.h"
#include "tests/BinaryRun.h"

namespace motovia {
namespace {

namespace fs = std::filesystem;

// A home of its own: the data and config variables point into a scratch folder for the
// test's runs, and back where they were after it.
class SettingsPlaceTest : public testing::Test {
 protected:
  SettingsPlaceTest() {
    std::string pattern = (fs::temp_directory_path() / "motovia-places-XXXXXX").string();
    root = ::mkdtemp(pattern.data()) ? fs::path(pattern) : fs::path();
    for (auto& [name, old] : saved) {
      const char* value = std::getenv(name);
      old = value ? value : "";
    }
    ::setenv("XDG_DATA_HOME", (root / "data").c_str(), 1);
    ::setenv("XDG_CONFIG_HOME", (root / "config").c_str(), 1);
  }
  ~SettingsPlaceTest() override {
    for (auto& [name, old] : saved) ::setenv(name, old.c_str(), 1);
    std::error_code ec;
    fs::remove_all(root, ec);
  }

  fs::path Data() const { return root / "data" / "motovia"; }
  fs::path Config() const { return root / "config" / "motovia"; }
  // The garage, its settings popup confirmed: a save of the game and of its settings.
  testrun::Run ConfirmSettings(const std::string& more = "") {
    testrun::WriteText(root / "confirm.txt", "0.5 tap btConfig\n1.5 tap btOk\n2 quit\n");
    return testrun::RunGame(
        root, "--scene bikes --script '" + (root / "confirm.txt").string() + "' " + more);
  }
  static const Json* SettingsOf(const Json& report) {
    return testrun::ComponentOf(testrun::ObjectAt(report, "Settings"), "Settings");
  }

  fs::path root;
  std::pair<const char*, std::string> saved[2] = {{"XDG_DATA_HOME", ""}, {"XDG_CONFIG_HOME", ""}};
};

TEST_F(SettingsPlaceTest, SavesGoToTheDataFolderAndSettingsToTheConfigFolder) {
  testrun::WriteText(Config() / "config.json", R"({"bannerId": "from-config"})");
  const testrun::Run run = ConfirmSettings();
  ASSERT_EQ(run.exitCode, 0);
  EXPECT_TRUE(testrun::Logged(run.report, "Game Saved."));
  EXPECT_TRUE(fs::exists(Data() / "gamesave.save"));
  EXPECT_FALSE(fs::exists(Data() / "preferences.txt"));
  EXPECT_TRUE(fs::exists(Config() / "preferences.txt"));
  EXPECT_FALSE(fs::exists(Config() / "gamesave.save"));
  const Json* admob =
      testrun::ComponentOf(testrun::ObjectAt(run.report, "AdmobManager"), "AdmobManager");
  ASSERT_TRUE(admob);
  EXPECT_EQ((*admob)["bannerId"], "from-config");
}

// A player who had switched the sound off and set a banner in the data folder's files keeps
// both; the save writes the preferences to their new place, and from then on that file is
// the one read, even when the old one says otherwise.
TEST_F(SettingsPlaceTest, SettingsLeftBesideTheSavesAreReadUntilTheirNewPlaceHasItsOwn) {
  testrun::WriteText(Data() / "preferences.txt", "# motovia preferences\nint 0 sound\n");
  testrun::WriteText(Data() / "config.json", R"({"bannerId": "from-data"})");
  testrun::Run run = ConfirmSettings();
  ASSERT_EQ(run.exitCode, 0);
  ASSERT_TRUE(SettingsOf(run.report));
  EXPECT_EQ((*SettingsOf(run.report))["sound"], false);
  const Json* admob =
      testrun::ComponentOf(testrun::ObjectAt(run.report, "AdmobManager"), "AdmobManager");
  ASSERT_TRUE(admob);
  EXPECT_EQ((*admob)["bannerId"], "from-data");
  ASSERT_TRUE(fs::exists(Config() / "preferences.txt")) << "the save moved them";
  EXPECT_NE(ReadWholeFile(Config() / "preferences.txt")->find("int 0 sound"), std::string::npos);

  testrun::WriteText(Data() / "preferences.txt", "# motovia preferences\nint 1 sound\n");
  testrun::WriteText(Config() / "config.json", R"({"bannerId": "from-config"})");
  run = ConfirmSettings();
  ASSERT_EQ(run.exitCode, 0);
  EXPECT_EQ((*SettingsOf(run.report))["sound"], false) << "the new place's file wins";
  admob = testrun::ComponentOf(testrun::ObjectAt(run.report, "AdmobManager"), "AdmobManager");
  EXPECT_EQ((*admob)["bannerId"], "from-config");
}

TEST_F(SettingsPlaceTest, ARunGivenADataFolderKeepsEverythingThereAndLeavesThePlayersAlone) {
  const fs::path own = root / "own";
  const testrun::Run run = ConfirmSettings("--data-dir '" + own.string() + "'");
  ASSERT_EQ(run.exitCode, 0);
  EXPECT_TRUE(fs::exists(own / "gamesave.save"));
  EXPECT_TRUE(fs::exists(own / "preferences.txt"));
  EXPECT_FALSE(fs::exists(Data()));
  EXPECT_FALSE(fs::exists(Config()));
}

// A damaged file is passed over with one line and the defaults; the game runs on.
TEST_F(SettingsPlaceTest, ADamagedConfigOrPreferenceFileCostsOneLineAndTheDefaults) {
  testrun::WriteText(Config() / "config.json", "{ not json");
  testrun::WriteText(Config() / "preferences.txt", "# motovia preferences\nint x sound\n");
  const testrun::Run run = ConfirmSettings();
  ASSERT_EQ(run.exitCode, 0);
  int configLines = 0;
  for (const Json& line : run.report["log"])
    if (line.get<std::string>().find("config.json is not a JSON object; ignored") !=
        std::string::npos)
      ++configLines;
  EXPECT_EQ(configLines, 1);
  ASSERT_TRUE(SettingsOf(run.report));
  EXPECT_EQ((*SettingsOf(run.report))["sound"], true);
}

// The window's own file: what it writes reads back, and anything damaged is refused whole,
// with its reason, so the window opens at its defaults.
TEST(WindowStateFile, ReadsBackWhatItWritesAndRefusesDamagedFilesWithAReason) {
  WindowState state;
  state.width = 1600;
  state.height = 900;
  state.x = -1200;
  state.y = 40;
  state.fullscreen = true;
  std::string why;
  EXPECT_EQ(WindowState::Parse(state.ToText(), &why), state) << why;
  const struct {
    const char* text;
    const char* reason;
  } bad[] = {
      {"", "not a JSON object"},
      {"[1280, 720]", "not a JSON object"},
      {R"({"width": 8, "height": 720})", "\"width\" is not a whole number from 16 to 16384"},
      {R"({"width": 1280.5})", "\"width\" is not a whole number from 16 to 16384"},
      {R"({"height": "720"})", "\"height\" is not a whole number from 16 to 16384"},
      {R"({"x": 99999999, "y": 0})", "\"x\" is not a whole number from -65536 to 65536"},
      {R"({"fullscreen": 1})", "\"fullscreen\" is not true or false"},
  };
  for (const auto& c : bad) {
    SCOPED_TRACE(c.text);
    why.clear();
    EXPECT_FALSE(WindowState::Parse(c.text, &why));
    EXPECT_EQ(why, c.reason);
  }
  // A place needs both of its coordinates; a size alone keeps the window centred.
  const auto half = WindowState::Parse(R"({"width": 800, "height": 600, "x": 10})", &why);
  ASSERT_TRUE(half);
  EXPECT_EQ(half->width, 800);
  EXPECT_FALSE(half->x);
}

}  // namespace
}  // namespace motovia
