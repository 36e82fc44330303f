// Named sounds under the sound and music switches, the one manager of a run and the mixer
// slider, in small scenes run through the frame loop.
#include <gtest/gtest.h>

#include "Scripts/AudioManager.h"
#include "Scripts/MixLevels.h"
#include "Scripts/Settings.h"
#include "platform/audio/AudioDevice.h"
#include "platform/ui/Slider.h"
#include "tests/EngineFixture.h"

namespace motovia {
namespace {

class AudioManagerTest : public EngineTest {
 protected:
  // Loads the menu scene and runs one frame before looking up its Settings. The load is checked
  // with EXPECT because gtest's ASSERT macros cannot be used in a constructor.
  AudioManagerTest() : EngineTest(MOTOVIA_TEST_DATA_DIR "/audio") {
    EXPECT_TRUE(engine->LoadSceneNow("menu"));
    Frames(1);
    settings = FindComponent<Settings>();
  }
  // Whether any entry of that name is playing.
  static bool Playing(const std::string& name) {
    // Entries may share a name, so one playing source is enough. An entry without a source counts
    // as silent, and an unknown name gives false.
    for (const Sound& s : AudioManager::instance->sounds)
      if (s.name == name && s.source && s.source->isPlaying()) return true;
    return false;
  }
  Settings* settings = nullptr;
};

TEST_F(AudioManagerTest, EachEntryGetsItsOwnSourceFromItsValues) {
  ASSERT_TRUE(AudioManager::instance);
  // An ASSERT, because the next line indexes the list and would be invalid on an empty one.
  ASSERT_EQ(AudioManager::instance->sounds.size(), 5u);
  const Sound& music = AudioManager::instance->sounds[0];
  ASSERT_TRUE(music.source);
  EXPECT_EQ(music.source->clip, "menuMusic");
  EXPECT_FLOAT_EQ(music.source->volume, 0.6f);
  EXPECT_TRUE(music.source->loop);
  EXPECT_TRUE(music.source->effectsGroup);
  EXPECT_EQ(AudioManager::setClass.Get(), settings);
}

TEST_F(AudioManagerTest, SwitchesDecideWhatPlays) {
  struct Case {
    bool sound, music;
    bool trilha, trilha2, whoosh;
  };
  // Both music names follow the music switch alone and whoosh follows the sound switch alone, so
  // the two mixed rows show that neither switch affects the other's group.
  const Case cases[] = {
      {true, true, true, true, true},
      {true, false, false, false, true},
      {false, true, true, true, false},
      {false, false, false, false, false},
  };
  for (const Case& c : cases) {
    // Without this, a sound started in an earlier row could still be playing and hide that the
    // switches now forbid it.
    for (const char* name : {"trilha", "trilha2", "whoosh"}) AudioManager::Stop(name);
    settings->sound = c.sound;
    settings->music = c.music;
    // The last name matches no entry: asking for it must do no harm.
    for (const char* name : {"trilha", "trilha2", "whoosh", "nosuchsound"})
      AudioManager::Play(name, 1);
    EXPECT_EQ(Playing("trilha"), c.trilha) << c.sound << c.music;
    EXPECT_EQ(Playing("trilha2"), c.trilha2) << c.sound << c.music;
    EXPECT_EQ(Playing("whoosh"), c.whoosh) << c.sound << c.music;
  }
}

TEST_F(AudioManagerTest, EveryEntryOfANamePlaysAtThePitchAsked) {
  AudioManager::Play("hit", 0.7f);
  int playing = 0;
  for (const Sound& s : AudioManager::instance->sounds) {
    if (s.name != "hit") continue;
    EXPECT_TRUE(s.source->isPlaying());
    EXPECT_FLOAT_EQ(s.source->pitch, 0.7f);
    ++playing;
  }
  // Counting the matches keeps the loop from passing with nothing checked, and shows that both
  // entries named "hit" were started.
  EXPECT_EQ(playing, 2);
  AudioManager::Stop("hit");
  EXPECT_FALSE(Playing("hit"));
}

// Restarting is detected by the playback position: after 30 frames it is past 0.4 s, and a restart
// would put it back to 0. No frame runs between the second Play and the check, so an unchanged
// position is accepted.
TEST_F(AudioManagerTest, MenuMusicIsNeverRestartedAndOneManagerLivesOn) {
  AudioManager::Play("trilha", 1);
  Frames(30);
  const AudioSource* music = AudioManager::trilhaSource.Get();
  ASSERT_TRUE(music);
  const double into = music->time();
  EXPECT_GT(into, 0.4);
  AudioManager::Play("trilha", 1);
  EXPECT_GE(music->time(), into);

  // The next scene's copy removes itself; the first manager and its music carry on.
  AudioManager* first = AudioManager::instance.Get();
  // The first manager is remembered beforehand, so the checks can tell the surviving object from
  // the new scene's copy. Two frames give the load and the copy's removal time to happen.
  engine->LoadScene("garage");
  Frames(2);
  EXPECT_EQ(AudioManager::instance.Get(), first);
  EXPECT_EQ(FindObject("AudioManager"), &first->gameObject());
  EXPECT_TRUE(AudioManager::trilhaSource->isPlaying());
  EXPECT_EQ(AudioManager::trilhaSource->clip, "menuMusic");

  AudioManager::StopTrilha();
  EXPECT_FALSE(AudioManager::trilhaSource->isPlaying());
}

TEST_F(AudioManagerTest, MixerFollowsTheVolumeSlider) {
  // The starting level is checked before the slider is touched, so the later values must come from
  // SetValue. They are read straight after it, with no frame in between.
  EXPECT_FLOAT_EQ(AudioMixer::GetFloat("sfxVol", 99), -20);
  Slider* slider = FindObject("Canvas/Slider")->GetComponent<Slider>();
  slider->SetValue(-80);
  EXPECT_FLOAT_EQ(AudioMixer::GetFloat("sfxVol", 99), -80);
  slider->SetValue(0);
  EXPECT_FLOAT_EQ(AudioMixer::GetFloat("sfxVol", 99), 0);
}

// Uses the game's real scenes instead of the small audio test scenes.
class MenuMusicTest : public EngineTest {
 protected:
  MenuMusicTest() : EngineTest(MOTOVIA_SCENES_DIR) {}
};

TEST_F(MenuMusicTest, PlaysOnThroughTheMenusAndStopsForTheRace) {
  ASSERT_TRUE(engine->LoadSceneNow("bikes"));
  Frames(30);
  AudioSource* music = AudioManager::trilhaSource.Get();
  ASSERT_TRUE(music);
  EXPECT_TRUE(music->isPlaying());
  const double into = music->time();
  engine->LoadScene("levels");
  Frames(20);  // within the loop's first second
  // The same source object must still be in use, or comparing its position with the earlier one
  // would prove nothing. The comparison also needs the loop not to have wrapped, since the
  // position would then drop without any restart.
  EXPECT_EQ(AudioManager::trilhaSource.Get(), music);
  EXPECT_TRUE(music->isPlaying());
  EXPECT_GT(music->time(), into);  // not restarted
  engine->LoadScene("race");
  Frames(2);
  // The source is read through the pointer taken in the first menu, so it has to outlive the
  // change to the race as well, stopped but not destroyed.
  EXPECT_FALSE(music->isPlaying());
}

}  // namespace
}  // namespace motovia
