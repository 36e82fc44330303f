// The music and effects levels on the settings popup: a touch on a slider sets its level
// at once (shown beside it, heard through the audio mixer), the popup's OK keeps both as
// preferences beside the sound and music switches, which still silence their sounds at
// any level, and a stored level out of range is passed over with one line. A run given
// levels in its preferences plays at them from the first frame, as the runner shows.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "Scripts/AudioManager.h"
#include "Scripts/PopupManager.h"
#include "Scripts/Settings.h"
#include "platform/audio/AudioDevice.h"
#include "platform/core/LaunchOptions.h"
#include "platform/storage/PreferenceStore.h"
#include "platform/ui/Label.h"
#include "platform/ui/Rect.h"
#include "platform/ui/Slider.h"
#include "tests/BinaryRun.h"
#include "tests/EngineFixture.h"

namespace motovia {
namespace {

namespace fs = std::filesystem;

class VolumeTest : public EngineTest {
 protected:
  VolumeTest() : EngineTest(MOTOVIA_SCENES_DIR) { LaunchOptions::language = 0; }

  void OpenSettings() {
    Open("bikes", 30);
    engine->FindObject("PopupManager")->GetComponent<PopupManager>()->CreatePopupConfig();
    Seconds(0.7);
  }
  // A touch on the slider at that fraction of its length.
  void TouchSlider(const std::string& name, float fraction) {
    const ScreenRect r = At("popupConfig/content/" + name)->GetComponent<Rect>()->screenRect();
    TapAt({r.min.x + (r.max.x - r.min.x) * fraction, (r.min.y + r.max.y) / 2});
  }
  std::string Shown(const std::string& name) {
    return At("popupConfig/content/" + name)->GetComponent<Label>()->text;
  }

  ScratchDataDir data;
};

TEST_F(VolumeTest, EachSliderSetsItsOwnLevelAtOnceAndOkKeepsThem) {
  OpenSettings();
  EXPECT_EQ(Shown("txtMusicVolume"), "100 %");
  EXPECT_EQ(Shown("txtSfxVolume"), "100 %");
  TouchSlider("SliderMusic", 0.4f);
  EXPECT_EQ(Settings::Live()->musicVolume, 40);
  EXPECT_EQ(Shown("txtMusicVolume"), "40 %");
  EXPECT_FLOAT_EQ(AudioMixer::PlayerLevel(true), 0.4f);
  EXPECT_FLOAT_EQ(AudioMixer::PlayerLevel(false), 1) << "the effects keep theirs";
  TouchSlider("SliderSfx", 0.75f);
  EXPECT_EQ(Settings::Live()->sfxVolume, 75);
  EXPECT_FLOAT_EQ(AudioMixer::PlayerLevel(false), 0.75f);
  TouchSlider("SliderSfx", 0);
  EXPECT_EQ(Shown("txtSfxVolume"), "0 %");
  TouchSlider("SliderSfx", 0.75f);
  // The garage's music is the music: its sources take the music's level, the rest not.
  const AudioManager* audio = AudioManager::instance.Get();
  ASSERT_TRUE(audio);
  for (const Sound& sound : audio->sounds) {
    ASSERT_TRUE(sound.source) << sound.name;
    EXPECT_EQ(sound.source->music, sound.name == "trilha" || sound.name == "trilha2") << sound.name;
  }
  Tap("popupConfig/content/btOk");
  PreferenceStore kept(DataDirectory::Open(data.path));
  EXPECT_EQ(kept.GetInt("musicVolume", -1), 40);
  EXPECT_EQ(kept.GetInt("sfxVolume", -1), 75);
  EXPECT_EQ(kept.GetInt("music", -1), 1) << "the switch beside it keeps its own meaning";

  // The next run plays at those levels; the sliders show them.
  FreshRun();
  LaunchOptions::dataDir = data.path;
  OpenSettings();
  EXPECT_FLOAT_EQ(AudioMixer::PlayerLevel(true), 0.4f);
  EXPECT_FLOAT_EQ(AudioMixer::PlayerLevel(false), 0.75f);
  EXPECT_EQ(Shown("txtMusicVolume"), "40 %");
  EXPECT_FLOAT_EQ(At("popupConfig/content/SliderSfx")->GetComponent<Slider>()->value, 75);
}

TEST_F(VolumeTest, AStoredLevelOutOfRangeIsPassedOverWithOneLine) {
  const struct {
    const char* key;
    int value;
  } bad[] = {{"musicVolume", 101}, {"sfxVolume", -1}};
  for (const auto& c : bad) {
    SCOPED_TRACE(c.key);
    FreshRun();
    data.Renew();
    PreferenceStore prefs(DataDirectory::Open(data.path));
    prefs.SetInt(c.key, c.value);
    ASSERT_TRUE(prefs.Save());
    Open("bikes", 2);
    EXPECT_EQ(Settings::Live()->musicVolume, 100);
    EXPECT_EQ(Settings::Live()->sfxVolume, 100);
    EXPECT_TRUE(LogHas(std::string("Preferences: the stored ") + c.key +
                       " is not a whole number from 0 to 100; keeping 100"));
  }
}

// What a player (or a check) sets in the settings folder's preferences reaches the run.
TEST(VolumeRun, TheLevelsInTheSettingsFolderReachTheRunFromItsFirstFrame) {
  const fs::path dir = fs::temp_directory_path() / ("motovia_levels_" + std::to_string(getpid()));
  fs::remove_all(dir);
  testrun::WriteText(dir / "data" / "preferences.txt",
                     "# motovia preferences\nint 30 musicVolume\nint 0 sfxVolume\nint 150 "
                     "textSize\n");
  const testrun::Run run = testrun::RunGame(
      dir, "--scene bikes --seconds 1 --data-dir '" + (dir / "data").string() + "'");
  ASSERT_EQ(run.exitCode, 0);
  const Json* settings =
      testrun::ComponentOf(testrun::ObjectAt(run.report, "Settings"), "Settings");
  ASSERT_TRUE(settings);
  EXPECT_EQ((*settings)["musicVolume"], 30);
  EXPECT_EQ((*settings)["sfxVolume"], 0);
  EXPECT_EQ((*settings)["textSize"], 150);
  const Json& levels = run.report["statics"]["AudioMixer"]["parameters"];
  EXPECT_FLOAT_EQ(levels.value("musicLevel", -1.0f), 0.3f);
  EXPECT_FLOAT_EQ(levels.value("effectsLevel", -1.0f), 0);
  fs::remove_all(dir);
}

// A scripted race sets both levels from the pause's settings, as a player does, and rides
// on at them.
TEST(VolumeRun, AScriptedRaceSetsTheLevelsFromThePausesSettings) {
  const fs::path dir =
      fs::temp_directory_path() / ("motovia_race_levels_" + std::to_string(getpid()));
  fs::remove_all(dir);
  testrun::WriteText(dir / "levels.txt",
                     "0.7 tap btButtons\n4.0 tap btPause\n5.0 tap btConfig\n6.0 tap SliderSfx\n"
                     "6.3 drag SliderMusic -2000 0\n6.6 tap btOk\n7.0 key-down W\n8 quit\n");
  const testrun::Run run =
      testrun::RunGame(dir, "--scene race --level 1 --script '" + (dir / "levels.txt").string() +
                                "' --data-dir '" + (dir / "data").string() + "'");
  ASSERT_EQ(run.exitCode, 0);
  const Json* settings =
      testrun::ComponentOf(testrun::ObjectAt(run.report, "Settings"), "Settings");
  ASSERT_TRUE(settings);
  EXPECT_EQ((*settings)["sfxVolume"], 50) << "a tap at the slider's middle";
  EXPECT_EQ((*settings)["musicVolume"], 0) << "dragged all the way left";
  EXPECT_EQ(run.report["statics"]["Game"]["pause"], false) << "OK resumed the race";
  const Json& levels = run.report["statics"]["AudioMixer"]["parameters"];
  EXPECT_FLOAT_EQ(levels.value("effectsLevel", -1.0f), 0.5f);
  EXPECT_FLOAT_EQ(levels.value("musicLevel", -1.0f), 0);
  const auto kept = ReadWholeFile(dir / "data" / "preferences.txt");
  ASSERT_TRUE(kept);
  EXPECT_NE(kept->find("int 50 sfxVolume"), std::string::npos);
  EXPECT_NE(kept->find("int 0 musicVolume"), std::string::npos);
  fs::remove_all(dir);
}

}  // namespace
}  // namespace motovia
