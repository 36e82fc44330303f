// Sound: the generated clips, the effects group's level, and the OpenAL device heard
// through OpenAL Soft's "wave" backend, which writes everything it mixes to a file: a
// playing engine is audible, a higher pitch sounds higher, the group's -80 dB silences
// effects but not music, one-shots end by themselves.
#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <thread>

#include "EngineFixture.h"
#include "content/Sounds.h"
#include "Scripts/AudioManager.h"
#include "Scripts/BikeSound.h"
#include "Scripts/DataManager.h"
#include "platform/audio/AudioDevice.h"
#include "platform/audio/OpenAlAudioDevice.h"
#include "platform/input/Input.h"
#include "tests/RaceWorldFixture.h"

namespace motovia {
namespace {

namespace fs = std::filesystem;

// Strongest period of the signal between minPeriod and maxPeriod samples (autocorrelation),
// as a frequency.
double DominantHertz(const std::vector<float>& s, int rate, int minPeriod, int maxPeriod) {
  double best = -1;
  int bestLag = minPeriod;
  const size_t n = std::min<size_t>(s.size(), static_cast<size_t>(rate) / 2);
  for (int lag = minPeriod; lag <= maxPeriod; ++lag) {
    double sum = 0;
    for (size_t i = 0; i + static_cast<size_t>(lag) < n; ++i)
      sum += s[i] * s[i + static_cast<size_t>(lag)];
    if (sum > best) {
      best = sum;
      bestLag = lag;
    }
  }
  return static_cast<double>(rate) / bestLag;
}

double Rms(const std::vector<float>& s) {
  double sum = 0;
  for (float v : s) sum += static_cast<double>(v) * v;
  return s.empty() ? 0 : std::sqrt(sum / static_cast<double>(s.size()));
}

std::vector<float> ToFloats(const ClipSamples& c) {
  std::vector<float> out;
  for (int16_t v : c.samples) out.push_back(static_cast<float>(v) / 32768.0f);
  return out;
}

TEST(SoundClips, EngineLoopsAtItsPitchAndTheLimiterCutsOut) {
  const ClipSamples engine = SynthesizeClip("engine");
  ASSERT_TRUE(engine.loops);
  EXPECT_NEAR(engine.seconds(), 1.0f, 1e-3f);
  // The loop has no click: its end runs into its start.
  EXPECT_LT(std::abs(engine.samples.back() - engine.samples.front()), 2500);
  EXPECT_NEAR(DominantHertz(ToFloats(engine), engine.sampleRate, 300, 2000), kEngineClipHertz, 2);
  EXPECT_EQ(SynthesizeClip("engine").samples, engine.samples);

  // The limiter ("corte" in the bike's sound set) drops out a dozen times a second: short
  // windows of near silence.
  for (const char* name : {"corte", "revLimiter"}) {
    const ClipSamples limiter = SynthesizeClip(name);
    std::vector<float> s = ToFloats(limiter);
    int quietWindows = 0;
    const size_t window = static_cast<size_t>(limiter.sampleRate / 100);
    for (size_t i = 0; i + window <= s.size(); i += window)
      quietWindows += Rms({s.begin() + static_cast<std::ptrdiff_t>(i),
                           s.begin() + static_cast<std::ptrdiff_t>(i + window)}) < 0.5 * Rms(s);
    EXPECT_GT(quietWindows, 20) << name;
    EXPECT_TRUE(limiter.loops) << name;
  }

  const ClipSamples beep = SynthesizeClip("coin");
  EXPECT_FALSE(beep.loops);
  EXPECT_LT(beep.seconds(), 0.5f);
  EXPECT_GT(Rms(ToFloats(beep)), 0.05);
}

TEST(SoundClips, GroupLevelInDecibelsGivesTheGain) {
  struct Row {
    float decibels, gain;
  };
  for (const Row& r :
       {Row{0, 1}, Row{-20, 0.1f}, Row{-6.0206f, 0.5f}, Row{-80, 0}, Row{-200, 0}, Row{NAN, 0}})
    EXPECT_NEAR(OpenAlAudioDevice::GroupGain(r.decibels), r.gain, 1e-4f) << r.decibels;
}

// OpenAL Soft reads its configuration once per process, on first use: every test here
// mixes into the same file, which each device open starts afresh.
const fs::path& WaveFile() {
  static const fs::path file = [] {
    const fs::path dir =
        fs::path(testing::TempDir()) / ("motovia_wave_" + std::to_string(getpid()));
    fs::create_directories(dir);
    const fs::path wav = dir / "out.wav";
    std::ofstream(dir / "alsoft.conf")
        << "[general]\ndrivers = wave\n[wave]\nfile = " << wav.string() << "\n";
    setenv("ALSOFT_CONF", (dir / "alsoft.conf").c_str(), 1);
    setenv("ALSOFT_DRIVERS", "wave", 1);
    return wav;
  }();
  return file;
}

// The left channel of the wave file the backend wrote: 32-bit float stereo.
struct Recording {
  int rate = 0;
  std::vector<float> left;
};
Recording ReadWave(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  std::vector<char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  Recording r;
  if (bytes.size() < 44 || std::memcmp(bytes.data(), "RIFF", 4) != 0) return r;
  size_t at = 12;
  int channels = 0, bits = 0;
  while (at + 8 <= bytes.size()) {
    uint32_t size = 0;
    std::memcpy(&size, bytes.data() + at + 4, 4);
    const char* body = bytes.data() + at + 8;
    if (std::memcmp(bytes.data() + at, "fmt ", 4) == 0 && size >= 16) {
      uint16_t ch = 0, bps = 0;
      uint32_t rate = 0;
      std::memcpy(&ch, body + 2, 2);
      std::memcpy(&rate, body + 4, 4);
      std::memcpy(&bps, body + 14, 2);
      channels = ch;
      bits = bps;
      r.rate = static_cast<int>(rate);
    } else if (std::memcmp(bytes.data() + at, "data", 4) == 0) {
      // A file still being written says nothing sensible about its length: take what is there.
      const size_t available = std::min<size_t>(size, bytes.size() - (at + 8));
      if (bits != 32 || channels < 1) return r;
      const size_t frames = available / (4 * static_cast<size_t>(channels));
      for (size_t f = 0; f < frames; ++f) {
        float v = 0;
        std::memcpy(&v, body + f * 4 * static_cast<size_t>(channels), 4);
        r.left.push_back(v);
      }
      return r;
    }
    at += 8 + size + (size & 1);
  }
  return r;
}

// The recording from `from` to `to` seconds; empty when it is not all there.
std::vector<float> Part(const Recording& r, double from, double to) {
  const auto a = static_cast<size_t>(from * r.rate), b = static_cast<size_t>(to * r.rate);
  if (b > r.left.size() || a >= b) return {};
  return {r.left.begin() + static_cast<std::ptrdiff_t>(a),
          r.left.begin() + static_cast<std::ptrdiff_t>(b)};
}

class OpenAlTest : public EngineTest {
 protected:
  void SetUp() override {
    WaveFile();
    std::string why;
    auto device = OpenAlAudioDevice::Open(&why);
    if (!device) GTEST_SKIP() << "OpenAL Soft's wave backend did not open: " << why;
    engine->SetService<AudioDevice>(std::move(device));
  }
  AudioSource& Source(const std::string& clip, bool effects = true) {
    GameObject& o = engine->CreateObject("sound");
    AudioSource* s = o.AddComponent<AudioSource>();
    s->clip = clip;
    s->loop = true;
    s->effectsGroup = effects;
    return *s;
  }
  // Lets the mixer run in real time for a while, a frame at a time.
  void Listen(double seconds) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    while (std::chrono::steady_clock::now() < end) {
      Frames(1);
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
  }
  // Closes the device, so the file is complete, and reads what was mixed.
  Recording Recorded() {
    engine->SetService<AudioDevice>(std::make_unique<NullAudioDevice>());
    return ReadWave(WaveFile());
  }
};

TEST_F(OpenAlTest, EngineIsAudibleAndSoundsHigherAtAHigherPitch) {
  AudioSource& engineSound = Source("engine");
  engineSound.Play();
  Listen(0.6);
  engineSound.pitch = 2;
  Listen(0.6);
  EXPECT_TRUE(engineSound.isPlaying());
  const Recording r = Recorded();
  ASSERT_GT(r.rate, 0);
  const std::vector<float> low = Part(r, 0.15, 0.5), high = Part(r, 0.8, 1.15);
  ASSERT_FALSE(low.empty());
  ASSERT_FALSE(high.empty());
  EXPECT_GT(Rms(low), 0.02);
  const double lowHz = DominantHertz(low, r.rate, r.rate / 200, r.rate / 20);
  const double highHz = DominantHertz(high, r.rate, r.rate / 200, r.rate / 20);
  EXPECT_NEAR(lowHz, kEngineClipHertz, 6);
  EXPECT_NEAR(highHz, 2 * kEngineClipHertz, 12);
}

TEST_F(OpenAlTest, GroupLevelSilencesEffectsButNotMusic) {
  AudioMixer::SetFloat("sfxVol", -80);
  AudioSource& effect = Source("engine");
  effect.Play();
  Listen(0.5);
  const Recording effectsOnly = Recorded();
  ASSERT_FALSE(Part(effectsOnly, 0.1, 0.4).empty());
  EXPECT_LT(Rms(Part(effectsOnly, 0.1, 0.4)), 1e-4);

  std::string why;
  engine->SetService<AudioDevice>(OpenAlAudioDevice::Open(&why));
  AudioSource& music = Source("music", false);
  music.Play();
  Listen(0.5);
  const Recording withMusic = Recorded();
  EXPECT_GT(Rms(Part(withMusic, 0.1, 0.4)), 0.01);
  AudioMixer::parameters.clear();
}

// The player's two levels: the music's applies to music sources only, the effects' to
// every other, each scaling what is heard in proportion.
TEST_F(OpenAlTest, ThePlayersLevelsScaleTheMusicAndTheEffectsApart) {
  struct Case {
    bool music;
    float musicLevel, effectsLevel, ratio;  // the heard level against the level at 1
  };
  const Case cases[] = {
      {false, 1, 0.5f, 0.5f}, {false, 0, 1, 1},  {false, 1, 0, 0},
      {true, 0.25f, 1, 0.25f}, {true, 1, 0, 1}, {true, 0, 1, 0},
  };
  auto heard = [&](bool music, float musicLevel, float effectsLevel) {
    AudioMixer::parameters.clear();
    AudioMixer::SetFloat(AudioMixer::kMusicLevel, musicLevel);
    AudioMixer::SetFloat(AudioMixer::kEffectsLevel, effectsLevel);
    // One device at a time writes the file: the last one closes before the next opens.
    engine->SetService<AudioDevice>(std::make_unique<NullAudioDevice>());
    std::string why;
    engine->SetService<AudioDevice>(OpenAlAudioDevice::Open(&why));
    AudioSource& source = Source(music ? "music" : "engine", !music);
    source.music = music;
    source.Play();
    Listen(0.5);
    const double rms = Rms(Part(Recorded(), 0.15, 0.45));
    engine->Destroy(source.gameObject());
    Frames(1);
    return rms;
  };
  const double fullEffect = heard(false, 1, 1), fullMusic = heard(true, 1, 1);
  ASSERT_GT(fullEffect, 0.01);
  ASSERT_GT(fullMusic, 0.01);
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.music ? "music" : "effect") + " at music " +
                 std::to_string(c.musicLevel) + ", effects " + std::to_string(c.effectsLevel));
    const double full = c.music ? fullMusic : fullEffect;
    EXPECT_NEAR(heard(c.music, c.musicLevel, c.effectsLevel) / full, c.ratio, 0.08);
  }
  AudioMixer::parameters.clear();
}

TEST_F(OpenAlTest, OneShotsEndByThemselvesAndStopRewinds) {
  AudioSource& beep = Source("coin");
  beep.loop = false;
  const float length = engine->service<AudioDevice>().ClipLength("coin");
  ASSERT_GT(length, 0.05f);
  beep.Play();
  EXPECT_TRUE(beep.isPlaying());
  Listen(length + 0.3);
  EXPECT_FALSE(beep.isPlaying());

  AudioSource& loop = Source("engine");
  loop.Play();
  Listen(0.2);
  EXPECT_TRUE(loop.isPlaying());
  loop.Stop();
  EXPECT_FALSE(loop.isPlaying());
  EXPECT_EQ(loop.time(), 0);
}

TEST_F(OpenAlTest, EchoLeavesATailOnlyWhenItsWetMixIsUp) {
  if (!static_cast<OpenAlAudioDevice&>(engine->service<AudioDevice>()).hasEcho())
    GTEST_SKIP() << "this OpenAL has no effects extension";
  // After a 0.2 s beep, what is left is the echo's repeats, if any.
  auto tailAfterBeep = [&](float wet) {
    AudioSource& beep = Source("coin");
    beep.loop = false;
    beep.echoWetMix = wet;
    beep.Play();
    Listen(0.6);
    const Recording r = Recorded();
    return Rms(Part(r, 0.3, 0.5));
  };
  const double dry = tailAfterBeep(0);
  std::string why;
  engine->SetService<AudioDevice>(OpenAlAudioDevice::Open(&why));
  const double wet = tailAfterBeep(1);
  EXPECT_LT(dry, 1e-4);
  EXPECT_GT(wet, 1e-3);
}

// Share of stretches much quieter than the typical one, each as long as a firing of the
// engine clip at its own pitch (the limiter always plays at pitch 1): a fifth or more while
// the rev limiter cuts the ignition twelve times a second, next to none for a running engine.
double QuietShare(const std::vector<float>& s, int rate) {
  const size_t window = static_cast<size_t>(static_cast<float>(rate) / kEngineClipHertz);
  std::vector<double> levels;
  for (size_t i = 0; i + window <= s.size(); i += window)
    levels.push_back(Rms({s.begin() + static_cast<std::ptrdiff_t>(i),
                          s.begin() + static_cast<std::ptrdiff_t>(i + window)}));
  if (levels.empty()) return 0;
  std::vector<double> sorted = levels;
  std::nth_element(sorted.begin(), sorted.begin() + static_cast<std::ptrdiff_t>(sorted.size() / 2),
                   sorted.end());
  const double median = sorted[sorted.size() / 2];
  int quiet = 0;
  for (double l : levels) quiet += l < 0.3 * median;
  return static_cast<double>(quiet) / static_cast<double>(levels.size());
}

// The real race and garage scenes heard through the wave backend. The game's frames run
// as fast as they can; between them the test stands the game still for a while, so the
// mixer plays what the last frame asked for in real time and the recording can be cut at
// known moments.
class RaceSoundTest : public RaceWorldTest {
 protected:
  void SetUp() override {
    WaveFile();
    OpenDevice();
  }
  void OpenDevice() {
    std::string why;
    auto device = OpenAlAudioDevice::Open(&why);
    if (!device) GTEST_SKIP() << "OpenAL Soft's wave backend did not open: " << why;
    engine->SetService<AudioDevice>(std::move(device));
    opened = std::chrono::steady_clock::now();
  }

  // A scene reached from the menus, with the settings record they made and the save they
  // loaded (so the preferences do not overwrite the switches chosen here).
  void Load(const std::string& scene, bool sound, bool music, int level = 1, int mode = 1) {
    LevelManager::level = level;
    LevelManager::gameMode = mode;
    DataManager::dicLevels[LevelManager::ScoreKey(1, 1)] = "100";
    DataManager::gameLoaded = true;
    GameObject& holder = engine->CreateObject("Settings");
    settings = holder.AddComponent<Settings>();
    settings->debug = true;  // through the traffic: the ride is not cut short by a crash
    settings->sound = sound;
    settings->music = music;
    engine->KeepAcrossScenes(holder);
    ASSERT_TRUE(engine->LoadSceneNow(scene));
    if (scene == "race") LayRoad();
    Frames(1);
  }

  void WaitForTheStart() {
    for (int i = 0; i < 10 * 60 && !Game::raceStart; ++i) Frames(1);
    ASSERT_TRUE(Game::raceStart);
  }
  // Frames until the condition holds, at most `limit` seconds of game time.
  template <class F>
  bool RunUntil(F done, float limit) {
    for (int i = 0; i < static_cast<int>(limit * 60); ++i) {
      if (done()) return true;
      Frames(1);
    }
    return done();
  }

  double Now() const {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - opened).count();
  }
  // The game stands still; the mixer goes on. Returns the stretch of the recording that
  // belongs to this pause, less a margin for the mixer's latency at each end.
  std::pair<double, double> Hold(double seconds) {
    const double from = Now();
    std::this_thread::sleep_for(std::chrono::duration<double>(seconds));
    return {from + 0.12, Now() - 0.05};
  }
  Recording Recorded() {
    engine->SetService<AudioDevice>(std::make_unique<NullAudioDevice>());
    return ReadWave(WaveFile());
  }
  static std::vector<float> Cut(const Recording& r, std::pair<double, double> stretch) {
    return Part(r, stretch.first, stretch.second);
  }

  AudioSource& bikeSource() {
    AudioSource* s = Get<BikeSound>("bike").source();
    if (!s) ADD_FAILURE() << "the bike has no sound source";
    return s ? *s : *engine->CreateObject("missing").AddComponent<AudioSource>();
  }

  std::chrono::steady_clock::time_point opened;
};

TEST_F(RaceSoundTest, TheEngineLoopIsHeardAndRisesWithTheRevs) {
  Load("race", true, true);
  WaitForTheStart();
  Frames(2);
  AudioSource& engineSound = bikeSource();
  ASSERT_TRUE(engineSound.isPlaying());
  EXPECT_EQ(engineSound.clip, Get<BikeSound>("bike").engine);

  // At the stop line, the engine idles.
  const float idlePitch = engineSound.pitch;
  const auto idle = Hold(0.6);

  // On the throttle, high in first gear and then in the top gear at full speed.
  engine->service<InputState>().SetKey(Key::W, true);
  Bike& b = bike();
  ASSERT_TRUE(RunUntil([&] { return b.gear == 1 && b.rpmPercent > 60 && !b.changingGear; }, 10));
  const float firstGearPitch = engineSound.pitch;
  const auto firstGear = Hold(0.6);
  ASSERT_TRUE(RunUntil([&] { return b.gear == b.gears && b.rpmPercent > 95; }, 90));
  const float topPitch = engineSound.pitch;
  const auto top = Hold(0.6);
  EXPECT_LT(idlePitch, firstGearPitch);
  EXPECT_LT(firstGearPitch, topPitch);

  const Recording r = Recorded();
  ASSERT_GT(r.rate, 0);
  struct Stretch {
    const char* what;
    std::pair<double, double> when;
    float pitch;
  };
  double lastHz = 0;
  for (const Stretch& s :
       {Stretch{"idle", idle, idlePitch}, Stretch{"first gear", firstGear, firstGearPitch},
        Stretch{"top gear", top, topPitch}}) {
    SCOPED_TRACE(s.what);
    const std::vector<float> heard = Cut(r, s.when);
    ASSERT_FALSE(heard.empty());
    EXPECT_GT(Rms(heard), 0.02);
    const double hz = DominantHertz(heard, r.rate, r.rate / 200, r.rate / 20);
    EXPECT_NEAR(hz, s.pitch * kEngineClipHertz, 0.04 * s.pitch * kEngineClipHertz);
    EXPECT_GT(hz, lastHz * 1.1);
    EXPECT_LT(QuietShare(heard, r.rate), 0.05);
    lastHz = hz;
  }
}

TEST_F(RaceSoundTest, TheRevLimiterPlaysDuringAWheelieNearTheLimit) {
  Load("race", true, true);
  WaitForTheStart();
  engine->service<InputState>().SetKey(Key::W, true);
  Bike& b = bike();
  BikeSound& sound = Get<BikeSound>("bike");
  AudioSource& source = bikeSource();

  // A wheelie low in the revs keeps the engine loop.
  ASSERT_TRUE(RunUntil([&] { return b.gear == 2 && b.rpmPercent > 40 && b.rpmPercent < 80; }, 20));
  engine->service<InputState>().SetKey(Key::Space, true);
  Frames(3);
  EXPECT_TRUE(b.wheelie);
  EXPECT_EQ(sound.playingNow, "engine");
  const auto lowWheelie = Hold(0.6);
  engine->service<InputState>().SetKey(Key::Space, false);

  // Flat out in the top gear, then up on one wheel: the limiter. Out in the open, where no
  // tunnel's echo fills the limiter's gaps.
  ASSERT_TRUE(RunUntil(
      [&] { return b.gear == b.gears && b.rpmPercent > 95 && source.echoWetMix == 0; }, 90));
  const auto flatOut = Hold(0.6);
  engine->service<InputState>().SetKey(Key::Space, true);
  ASSERT_TRUE(RunUntil([&] { return sound.playingNow == "corte"; }, 1));
  EXPECT_TRUE(b.wheelie);
  EXPECT_GT(b.rpmPercent, 94);
  EXPECT_EQ(source.clip, sound.corte);
  EXPECT_TRUE(source.isPlaying());
  const auto limiter = Hold(0.8);

  // Down on both wheels the engine loop is back at once.
  engine->service<InputState>().SetKey(Key::Space, false);
  Frames(2);
  EXPECT_EQ(sound.playingNow, "engine");
  EXPECT_EQ(source.clip, sound.engine);
  const auto after = Hold(0.6);

  const Recording r = Recorded();
  ASSERT_GT(r.rate, 0);
  struct Stretch {
    const char* what;
    std::pair<double, double> when;
    bool cutting;
  };
  for (const Stretch& s :
       {Stretch{"wheelie at low revs", lowWheelie, false}, Stretch{"flat out", flatOut, false},
        Stretch{"limiter", limiter, true}, Stretch{"back down", after, false}}) {
    SCOPED_TRACE(s.what);
    const std::vector<float> heard = Cut(r, s.when);
    ASSERT_FALSE(heard.empty());
    EXPECT_GT(Rms(heard), 0.02);
    if (s.cutting)
      EXPECT_GT(QuietShare(heard, r.rate), 0.15);
    else
      EXPECT_LT(QuietShare(heard, r.rate), 0.05);
  }
}

TEST_F(RaceSoundTest, TheSoundSwitchSilencesEverythingButTheMusic) {
  struct Case {
    const char* scene;
    bool sound, music, heard;
  };
  const Case cases[] = {
      {"race", false, true, false},
      {"bikes", false, true, true},
      {"bikes", false, false, false},
      {"bikes", true, false, false},
  };
  bool first = true;
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.scene) + (c.sound ? " sound on" : " sound off") +
                 (c.music ? ", music on" : ", music off"));
    if (!first) {
      FreshRun();
      OpenDevice();
      if (IsSkipped()) return;
    }
    first = false;
    Load(c.scene, c.sound, c.music);
    ASSERT_EQ(settings->sound, c.sound);
    ASSERT_EQ(settings->music, c.music);
    const double start = Now();
    if (std::string(c.scene) == "race") {
      // The countdown's sounds, the engine on the throttle and in a wheelie, the items and
      // cars passed on the way.
      engine->service<InputState>().SetKey(Key::W, true);
      WaitForTheStart();
      engine->service<InputState>().SetKey(Key::Space, true);
      for (int i = 0; i < 20; ++i) {
        Frames(30);
        Hold(0.03);
      }
      EXPECT_FALSE(bikeSource().isPlaying());
    } else {
      for (int i = 0; i < 20; ++i) {
        Frames(3);
        Hold(0.03);
      }
      AudioSource* trilha = AudioManager::trilhaSource.Get();
      EXPECT_EQ(trilha && trilha->isPlaying(), c.music);
    }
    Hold(0.3);
    const double end = Now();
    const Recording r = Recorded();
    ASSERT_GT(r.rate, 0);
    const std::vector<float> heard = Part(r, start, end - 0.05);
    ASSERT_FALSE(heard.empty());
    if (c.heard)
      EXPECT_GT(Rms(heard), 0.01);
    else
      EXPECT_LT(Rms(heard), 1e-4);
  }
}

}  // namespace
}  // namespace motovia
