// The race's controls as a player uses them: touch buttons before and after the start,
// the pause, the settings, the player's own button layout, long screens, the desktop's
// keys and gamepad, and tilt calibration. Scripts under tests/data/controls are played
// through the game binary (its report checked) or through the same frame loop in this
// process, where every frame can be looked at.
#include <SDL2/SDL.h>
#include <dlfcn.h>
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>

#include "Scripts/Bike.h"
#include "Scripts/ButtonsManager.h"
#include "Scripts/DataManager.h"
#include "Scripts/Game.h"
#include "Scripts/PopupManager.h"
#include "Scripts/Settings.h"
#include "Scripts/Translate.h"
#include "platform/app/Script.h"
#include "platform/app/ScriptPlayer.h"
#include "platform/audio/AudioDevice.h"
#include "platform/core/GameConfig.h"
#include "platform/core/LaunchOptions.h"
#include "platform/desktop/DesktopWindow.h"
#include "platform/render/Quality.h"
#include "platform/storage/AtomicFile.h"
#include "platform/storage/PreferenceStore.h"
#include "platform/ui/Label.h"
#include "platform/ui/Rect.h"
#include "platform/ui/Slider.h"
#include "platform/ui/Toggle.h"
#include "platform/ui/UiSystem.h"
#include "tests/EngineFixture.h"

namespace motovia {
namespace {

namespace fs = std::filesystem;

const fs::path kScripts = fs::path(MOTOVIA_TEST_DATA_DIR) / "controls";
// One step of the in-process loop. Ride advances the engine by it and Near takes half of it as its
// tolerance, so the two must stay tied together.
constexpr double kFrame = 1.0 / 60.0;
// The fourteen preference keys of the button layout.
const char* const kPositionKeys[] = {"btWheelieX",  "btWheelieY", "btAccelerateX", "btAccelerateY",
                                     "btBrakeX",    "btBrakeY",   "btLeftX",       "btLeftY",
                                     "btRightX",    "btRightY",   "btGearUpX",     "btGearUpY",
                                     "btGearDownX", "btGearDownY"};

// The tests use two routes. RunBinary starts a separate process and leaves just its final report
// and stored preferences to look at, while Ride and RaceWithButtons drive the fixture's own
// engine, whose state can be read between frames. Each test object makes its own temporary
// directory and deletes it at the end, so preferences saved under it cannot leak into another
// test.
class ControlsRunTest : public EngineTest {
 protected:
  ControlsRunTest() : EngineTest(MOTOVIA_SCENES_DIR) {
    std::string pattern = (fs::temp_directory_path() / "motovia-controls-XXXXXX").string();
    // mkdtemp replaces the six X characters in place and returns a pointer into the same buffer,
    // so it needs a writable string that is still alive here; dir then takes a copy.
    dir = mkdtemp(pattern.data());
  }
  ~ControlsRunTest() override { fs::remove_all(dir); }

  // The game binary on the game's own scenes; runs given the same data name share it.
  Json RunBinary(const std::string& args, const std::string& script, const std::string& data) {
    const fs::path report = dir / "report.json";
    // Runs within one test share this report path. Without the removal, a run that wrote nothing
    // would be judged by the report of the run before it.
    fs::remove(report);
    // The paths are in single quotes so that spaces do not split them, while args is left bare
    // because it may hold several options, such as "--level 1 --size 1440x720".
    const std::string command =
        "MOTOVIA_SCENES='" MOTOVIA_SCENES_DIR "' '" MOTOVIA_RUNNER "' --headless --scene race " +
        args + " --data-dir '" + (dir / data).string() + "' --script '" +
        (kScripts / script).string() + "' --report '" + report.string() + "' 2>/dev/null";
    const int status = std::system(command.c_str());
    // std::system returns a wait status, not an exit code, so WIFEXITED has to hold before
    // WEXITSTATUS means anything. EXPECT is used because ASSERT cannot return from a function that
    // gives back a value.
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << command;
    auto text = ReadWholeFile(report);
    return text ? Json::parse(*text) : Json();
  }
  // Gives the first component of that type on an object with that path, or null when there is
  // none. The pointer leads into the report passed in, so the report must outlive it.
  static const Json* ComponentIn(const Json& report, const std::string& path,
                                 const std::string& type) {
    for (const Json& object : report["objects"])
      if (object["path"] == path)
        for (const Json& component : object["components"])
          if (component["type"] == type) return &component;
    return nullptr;
  }
  static Vector2 AnchoredIn(const Json& report, const std::string& path) {
    const Json* rect = ComponentIn(report, path, "Rect");
    // NaN is unequal to every number, so a missing object or Rect fails the caller's comparison
    // instead of passing as some position.
    if (!rect) return {NAN, NAN};
    return {(*rect)["anchoredPosition"][0].get<float>(),
            (*rect)["anchoredPosition"][1].get<float>()};
  }
  // The name must be the one given to RunBinary. The store is opened on each call, so call this
  // after the run whose saved values are wanted.
  PreferenceStore StoreOf(const std::string& data) const {
    return PreferenceStore(DataDirectory::Open(dir / data));
  }

  // Plays a script into the race scene as the runner does; `at(t)` looks at the state
  // after each frame, t being the unscaled time.
  void Ride(const std::string& script, int level, const std::function<void(double)>& at) {
    LaunchOptions::level = level;
    LaunchOptions::mode = 1;
    LaunchOptions::dataDir = dir / "ride";
    fs::create_directories(LaunchOptions::dataDir);
    LoadedScript loaded = LoadScript(kScripts / script);
    // A failed ASSERT leaves Ride but not the test that called it. For that reason several tests
    // set a flag inside `at` and check it after the ride: a ride cut short then cannot pass by
    // having checked nothing.
    ASSERT_TRUE(loaded.ok()) << loaded.error;
    ScriptPlayer player(std::move(loaded.events));
    ASSERT_TRUE(engine->LoadSceneNow("race"));
    for (;;) {
      // The script is applied up to the end of the coming frame, before that frame is stepped. The
      // extra 1e-6 absorbs rounding: at time 1.0 the limit is about 1.016668, so an event meant
      // for the frame's end at 1.016667 is not put off to the next one.
      const bool lastFrame = !player.ApplyDue(*engine, Time::unscaledTime + kFrame + 1e-6);
      engine->Step(static_cast<float>(kFrame));
      at(Time::unscaledTime);
      // The last frame is still stepped and looked at before the loop ends. An ASSERT inside `at`
      // leaves just that callback, so HasFatalFailure is what stops the ride afterwards.
      if (lastFrame || HasFatalFailure()) break;
    }
  }
  Bike& TheBike() const {
    GameObject* object = engine->FindObject("bike");
    EXPECT_TRUE(object);
    return *object->GetComponent<Bike>();
  }
  // Counts through the whole tree under every root, whether or not an object is active. A plain
  // lookup by name would not show that a popup had been made twice.
  int CountNamed(const std::string& name) const {
    int n = 0;
    std::function<void(GameObject&)> walk = [&](GameObject& o) {
      n += o.name() == name;
      for (Transform* child : o.transform().children()) walk(child->gameObject());
    };
    for (GameObject* root : engine->roots()) walk(*root);
    return n;
  }
  // A new player's race offers the steering choice over the buttons first: take it.
  void RaceWithButtons() {
    LaunchOptions::level = 1;
    ASSERT_TRUE(engine->LoadSceneNow("race"));
    Frames(1);
    engine->FindObject("Game")->GetComponent<ButtonsManager>()->SetFirstControls(1);
    Frames(1);
  }
  float SfxSlider() const { return engine->FindObject("Slider")->GetComponent<Slider>()->value; }
  // The half-frame tolerance lets at most one frame match a mark, so its checks run once. With
  // time counted from zero, marks in tenths of a second fall on whole frames: 1.2 is frame 72,
  // while frames 71 and 73 are a full 0.0167 away.
  static bool Near(double t, double mark) { return std::abs(t - mark) < kFrame / 2; }

  fs::path dir;
};

// ---------------------------------------------------------------- the touch buttons

TEST_F(ControlsRunTest, BeforeTheStartOnlyTheThrottleActsAndAFingerSlidingOffLetsGo) {
  // Set inside the ride and checked after it, so the release seen at 5.2 counts only if the brake
  // had really been on at 4.8.
  bool braked = false;
  Ride("before_start.txt", 1, [&](double t) {
    Bike& bike = TheBike();
    if (Near(t, 1.2)) {
      EXPECT_FALSE(Game::raceStart);
      EXPECT_TRUE(bike.accelerating) << "the engine can be revved in the countdown";
    }
    if (Near(t, 1.7)) {
      EXPECT_FALSE(bike.accelerating);
    }
    // Checked in each frame of the span, since a press that slipped through for a single frame
    // would be missed by looking at one moment.
    if (t > 1.9 && t < 3.5) {
      EXPECT_FALSE(bike.braking);
      EXPECT_FALSE(bike.wheelie);
      EXPECT_FALSE(bike.turnLeft);
      EXPECT_FALSE(bike.turnRight);
    }
    if (Near(t, 4.8)) {
      ASSERT_TRUE(Game::raceStart);
      braked = bike.braking;
    }
    if (Near(t, 5.2)) {
      EXPECT_FALSE(bike.braking) << "the finger slid off the brake";
    }
  });
  EXPECT_TRUE(braked);
}

// ---------------------------------------------------------------- pause

// A player who leaves the game mid-race (a web page hidden behind another tab) comes back
// to it paused; leaving again while it stands paused keeps it paused.
TEST_F(ControlsRunTest, LeavingTheGamePausesTheRaceAndLeavingAgainKeepsItPaused) {
  RaceWithButtons();
  Seconds(5);
  ASSERT_FALSE(Game::pause);
  InputState& input = engine->service<InputState>();
  // The second round starts from a race already paused. A popup count that is still 1 shows that
  // no second popup was stacked on the first, and the pause still being on shows that leaving does
  // not work as a toggle.
  for (int leave = 1; leave <= 2; ++leave) {
    input.NoteLeft();
    Frames(1);
    EXPECT_TRUE(Game::pause) << "left " << leave << " times";
    EXPECT_EQ(CountNamed("popupPause"), 1) << "left " << leave << " times";
    EXPECT_EQ(Time::timeScale, 0);
    // If the same leaving were taken up again in later frames, the extra frames would give it time
    // to disturb the pause.
    Frames(30);
    EXPECT_TRUE(Game::pause) << "the leaving is heard once";
  }
}

TEST_F(ControlsRunTest, PausingTwiceIsOnePauseAndResumingLeavesTheControlsOff) {
  bool checkedPause = false, checkedResume = false;
  Ride("pause_twice.txt", 1, [&](double t) {
    Bike& bike = TheBike();
    if (Near(t, 4.9)) {
      // Both controls must be on before the pause; otherwise finding them off at 5.5 would say
      // nothing about the pause having let them go.
      ASSERT_TRUE(bike.accelerating);
      ASSERT_TRUE(bike.wheelie);
    }
    if (Near(t, 5.5)) {
      checkedPause = true;
      EXPECT_EQ(CountNamed("popupPause"), 1);
      EXPECT_TRUE(Game::pause);
      EXPECT_EQ(Time::timeScale, 0);
      EXPECT_EQ(SfxSlider(), -80);
      EXPECT_EQ(AudioMixer::GetFloat("sfxVol"), -80) << "the mixer hears of the slider";
      EXPECT_FALSE(bike.accelerating || bike.wheelie || bike.braking || bike.turnLeft ||
                   bike.turnRight);
      EXPECT_FALSE(engine->FindObject("btPause"));
    }
    if (Near(t, 6.3)) {
      checkedResume = true;
      EXPECT_FALSE(Game::pause);
      EXPECT_EQ(Time::timeScale, 1);
      EXPECT_EQ(SfxSlider(), 0);
      EXPECT_EQ(AudioMixer::GetFloat("sfxVol"), 0);
      EXPECT_FALSE(bike.accelerating) << "held through the pause, but not pressed again";
      EXPECT_FALSE(bike.wheelie);
      EXPECT_EQ(CountNamed("popupPause"), 0);
      EXPECT_TRUE(engine->FindObject("btPause"));
    }
  });
  EXPECT_TRUE(checkedPause && checkedResume);
}

// ---------------------------------------------------------------- the player's layout

TEST_F(ControlsRunTest, ADraggedLayoutIsSavedKeptForTheNextRunAndReset) {
  // The three runs share the data name "player", so each begins with the preferences the one
  // before left behind, and their order matters: save, look, reset. The button's own place is
  // (-70, 65), as the reset run shows, so (30, 115) is a shift of (100, 50).
  const std::string wheelie = "Canvas/btsRight/btWheelie";
  const Json saved = RunBinary("--level 1", "layout_save.txt", "player");
  EXPECT_EQ(AnchoredIn(saved, wheelie), Vector2(30, 115));
  EXPECT_TRUE((*ComponentIn(saved, "Settings", "Settings"))["customBts"]);
  EXPECT_FALSE(saved["statics"]["Game"]["settingBts"]);
  EXPECT_FALSE(saved["statics"]["Game"]["pause"]) << "saving the layout resumes the race";
  // The fallback 0 differs from both saved coordinates, so a key that was not written fails here.
  EXPECT_EQ(StoreOf("player").GetFloat("btWheelieX", 0), 30);
  EXPECT_EQ(StoreOf("player").GetFloat("btWheelieY", 0), 115);

  const Json next = RunBinary("--level 1", "layout_look.txt", "player");
  EXPECT_EQ(AnchoredIn(next, wheelie), Vector2(30, 115));
  EXPECT_EQ(AnchoredIn(next, "Canvas/btsRight/btAccelerate"), Vector2(-70, -95));

  const Json reset = RunBinary("--level 1", "layout_reset.txt", "player");
  EXPECT_EQ(AnchoredIn(reset, wheelie), Vector2(-70, 65));
  EXPECT_FALSE((*ComponentIn(reset, "Settings", "Settings"))["customBts"]);
  const PreferenceStore store = StoreOf("player");
  // A reset has to remove the keys, not store the default places in them. Stored defaults would
  // put the button in the right spot too, but the layout would still be on record as the player's
  // own.
  for (const char* key : kPositionKeys) EXPECT_FALSE(store.HasKey(key)) << key;
  EXPECT_TRUE(store.HasKey("controls")) << "the rest of the settings are still kept";
}

TEST_F(ControlsRunTest, TheLayoutEditorShowsTheButtonsTheKeysHid) {
  const Json report = RunBinary("--level 1", "layout_after_keys.txt", "keys");
  EXPECT_EQ(AnchoredIn(report, "Canvas/btsRight/btWheelie"), Vector2(30, 115));
  EXPECT_FALSE(report["statics"]["Game"]["pause"]);
}

TEST_F(ControlsRunTest, NoDragMovesAButtonWhileTheLayoutIsNotBeingEdited) {
  RaceWithButtons();
  GameObject* wheelie = engine->FindObject("btWheelie");
  ASSERT_TRUE(wheelie);
  const Vector2 centre = engine->service<UiSystem>().ScreenRectOf(*wheelie)->center();
  // The shift of (100, 50) is the one that takes this button to (30, 115) in the saved layout.
  // Here Game::settingBts has not been set, so the whole gesture, played within one frame, must
  // leave it at (-70, 65).
  engine->service<InputState>().PushPointer({7, PointerAction::Down, centre});
  engine->service<InputState>().PushPointer({7, PointerAction::Move, centre + Vector2(100, 50)});
  engine->service<InputState>().PushPointer({7, PointerAction::Up, centre + Vector2(100, 50)});
  Frames(1);
  EXPECT_EQ(wheelie->GetComponent<Rect>()->anchoredPosition, Vector2(-70, 65));
}

TEST_F(ControlsRunTest, SeveralFingersDragTheirOwnButtonsAtOnceOverTheCanvasScale) {
  // 2560 x 1440 doubles the canvas scale: 100 pixels are 50 layout units.
  engine->SetScreenSize(2560, 1440);
  RaceWithButtons();
  // Editing is switched on directly, without going through the settings popup, so this test
  // depends on the dragging alone.
  Game::settingBts = true;
  GameObject* wheelie = engine->FindObject("btWheelie");
  GameObject* brake = engine->FindObject("btBrake");
  const Vector2 a = engine->service<UiSystem>().ScreenRectOf(*wheelie)->center();
  const Vector2 b = engine->service<UiSystem>().ScreenRectOf(*brake)->center();
  InputState& input = engine->service<InputState>();
  input.PushPointer({1, PointerAction::Down, a});
  input.PushPointer({2, PointerAction::Down, b});
  input.PushPointer({kMousePointerId, PointerAction::Move, {5, 5}});  // the mouse passes by
  // Each position is measured from where the finger went down, not from the last move: 5, 10, 15,
  // then 20 pixels. The fingers are later lifted at the 20-pixel spot, so the release adds no
  // movement.
  for (int step = 1; step <= 4; ++step) {
    // Small moves, each under the drag threshold: every pixel counts.
    input.PushPointer({1, PointerAction::Move, a + Vector2(5, 0) * static_cast<float>(step)});
    input.PushPointer({2, PointerAction::Move, b + Vector2(0, -5) * static_cast<float>(step)});
    Frames(1);
  }
  input.PushPointer({1, PointerAction::Up, a + Vector2(20, 0)});
  input.PushPointer({2, PointerAction::Up, b + Vector2(0, -20)});
  Frames(1);
  // Twenty pixels at a doubled scale are 10 units: the first button goes from x -70 to -60 with y
  // unchanged, and the second goes down from y -202 to -212 with x unchanged. Neither picks up the
  // other finger's direction.
  EXPECT_EQ(wheelie->GetComponent<Rect>()->anchoredPosition, Vector2(-60, 65));
  EXPECT_EQ(brake->GetComponent<Rect>()->anchoredPosition, Vector2(-230, -212));
}

TEST_F(ControlsRunTest, LongScreensWidenTheButtonGroups) {
  // The factor follows width over height: 1280x720 (1.78) keeps the groups at 100 from their
  // anchors, 1440x720 (2.0) puts them at 170 and 1680x720 (2.33) at 200. The squarer 960x720
  // (1.33) stays at 100, so narrow screens do not pull the groups in.
  const struct {
    const char* size;
    float widen;
  } rows[] = {{"1280x720", 1}, {"1440x720", 1.7f}, {"1680x720", 2}, {"960x720", 1}};
  for (const auto& row : rows) {
    SCOPED_TRACE(row.size);
    // The size doubles as the data name, which gives each run a fresh set of preferences.
    const Json report =
        RunBinary(std::string("--level 1 --size ") + row.size, "layout_look.txt", row.size);
    EXPECT_EQ(AnchoredIn(report, "Canvas/btsLeft").x, 100 * row.widen);
    EXPECT_EQ(AnchoredIn(report, "Canvas/btsRight").x, -100 * row.widen);
    EXPECT_EQ(AnchoredIn(report, "Canvas/btsLeft").y, 300) << "y is kept";
  }
}

// ---------------------------------------------------------------- settings and money

TEST_F(ControlsRunTest, SettingsConfirmedDuringAContinuedRaceCreditItsMoneyOnlyAtTheEnd) {
  DataManager::cristal = 1;
  // Minus one means "not yet". It makes the continue offer be taken once, and the later ASSERT on
  // this value fails if no offer came.
  float moneyAfterContinue = -1;
  int finishesAfterContinue = -1, saves = 0, oks = 0;
  double won = -1;
  Ride("win_after_settings.txt", 3, [&](double t) {
    // The continue offer is up.
    if (moneyAfterContinue < 0 && PopupManager::popupSmallInstance) {
      engine->FindObject("Game")->GetComponent<Game>()->Continue();
      moneyAfterContinue = DataManager::m;
      finishesAfterContinue = DataManager::allRaceFinishes;
    }
    for (double ok : {26.8, 27.8, 28.8})
      if (Near(t, ok + 0.1)) {
        // Counted so that the three checks cannot be skipped unnoticed if the ride ends early.
        ++oks;
        EXPECT_FALSE(Game::pause) << "OK resumes the race";
        EXPECT_EQ(DataManager::m, moneyAfterContinue) << "OK " << ok;
        EXPECT_EQ(DataManager::allRaceFinishes, finishesAfterContinue);
      }
    // Keeps the time of the first frame that shows the win. It must be later than 29, after the
    // last look at 28.9; otherwise some confirmations would have come after the race and not
    // during it.
    if (won < 0 && Game::raceFinish && Game::raceFinishes == 1) won = t;
  });
  for (const std::string& line : engine->logLines()) saves += line.starts_with("Game Saved.");
  ASSERT_GT(moneyAfterContinue, 0);
  ASSERT_GT(won, 29);
  EXPECT_EQ(oks, 3);
  EXPECT_EQ(saves, 5) << "the fall, three confirmations and the win";
  // The money taken as the base was read right after the continue, so the win must add its bonus
  // exactly once on top, with nothing from the three confirmations.
  EXPECT_EQ(DataManager::m, moneyAfterContinue + Game::totalBonus);
  EXPECT_EQ(DataManager::allRaceFinishes, finishesAfterContinue + 1);
}

TEST_F(ControlsRunTest, ConfirmedSettingsShowTheGearButtonsAndAreKept) {
  const Json report = RunBinary("--level 1", "settings_ok.txt", "player");
  const Json& settings = *ComponentIn(report, "Settings", "Settings");
  EXPECT_TRUE(settings["manualTransmission"]);
  EXPECT_EQ(settings["controls"], 0);
  EXPECT_FALSE(report["statics"]["Game"]["pause"]) << "OK resumes the race";
  // A path that is not in the report counts as inactive.
  auto active = [&](const std::string& path) {
    for (const Json& object : report["objects"])
      if (object["path"] == path) return object["active"].get<bool>();
    return false;
  };
  EXPECT_TRUE(active("Canvas/btsLeft/btGearUp"));
  EXPECT_TRUE(active("Canvas/btsLeft/btGearDown"));
  EXPECT_FALSE(active("Canvas/btsLeft/btLeft")) << "tilt steering needs no steering buttons";
  EXPECT_TRUE(active("Canvas/btPause"));
  const PreferenceStore store = StoreOf("player");
  // Each fallback is the opposite of the value expected, 0 against 1 and 1 against 0, so a setting
  // that was not stored cannot pass.
  EXPECT_EQ(store.GetInt("manualTransmission", 0), 1);
  EXPECT_EQ(store.GetInt("controls", 1), 0);
}

TEST_F(ControlsRunTest, DebugIsFlippedOnTheRecordItselfAndTheSettingsFoundInTheOpenPopup) {
  LaunchOptions::level = 1;
  ASSERT_TRUE(engine->LoadSceneNow("race"));
  Frames(2);
  ButtonsManager* buttons = engine->FindObject("Game")->GetComponent<ButtonsManager>();
  Settings* settings = Settings::Live();
  // The debug gift code changes the record behind the handler's back.
  settings->debug = true;
  // The button is given a child named Text with a Label, since that is where the new state is
  // looked for after ToggleDebug.
  GameObject& button = engine->CreateObject("btDebug");
  engine->CreateObject("Text", &button.transform()).AddComponent<Label>();
  buttons->ToggleDebug(&button);
  EXPECT_FALSE(settings->debug);
  EXPECT_EQ(button.transform().Find("Text")->gameObject().GetComponent<Label>()->text, "False");
  buttons->ToggleDebug(&button);
  EXPECT_TRUE(settings->debug);

  // A stray toggle of the same name elsewhere in the scene is not the popup's.
  GameObject& stray = engine->CreateObject("ToggleSound");
  // Off while the sound setting is on, so a search that picked up this stray toggle would be
  // caught by its value as well as by its address.
  stray.AddComponent<Toggle>()->isOn = false;
  buttons->PauseGame();
  engine->FindObject("PopupManager")->GetComponent<PopupManager>()->CreatePopupConfig();
  Frames(1);
  GameObject* sound = buttons->FindInPopup("ToggleSound");
  ASSERT_TRUE(sound);
  EXPECT_NE(sound, &stray);
  EXPECT_TRUE(sound->GetComponent<Toggle>()->isOn) << "shows the setting";
  // No OK is pressed before the next check: the setting has to follow the toggle at once.
  sound->GetComponent<Toggle>()->SetIsOn(false);
  EXPECT_FALSE(settings->sound);
  EXPECT_TRUE(buttons->FindInPopup("btOk"));

  // A language button refills the dictionary at once.
  buttons->ChangeLang(0);
  EXPECT_EQ(Translate::GetTranslation("paused"), "PAUSED");
  buttons->ChangeLang(1);
  EXPECT_EQ(Translate::GetTranslation("paused"), "PAUSADO");

  // The check reads the last log line, so nothing else may be logged between this call and it.
  buttons->OpenPolicy();
  // Headless, the address goes to the status log instead of a browser.
  EXPECT_EQ(engine->logLines().back(), "Open address: " + GameConfig::Get("policyUrl"));
}

TEST_F(ControlsRunTest, TheSettingsPopupStepsThePictureQualityAndTheFrameCapAndKeepsThem) {
  LaunchOptions::level = 1;
  // The labels below are compared as English text, so the language is fixed before the scene
  // loads.
  LaunchOptions::language = 0;
  LaunchOptions::dataDir = dir / "quality";
  fs::create_directories(LaunchOptions::dataDir);
  ASSERT_TRUE(engine->LoadSceneNow("race"));
  Frames(2);
  ButtonsManager* buttons = engine->FindObject("Game")->GetComponent<ButtonsManager>();
  buttons->PauseGame();
  engine->FindObject("PopupManager")->GetComponent<PopupManager>()->CreatePopupConfig();
  Frames(1);
  auto text = [&](const char* button) {
    GameObject* found = buttons->FindInPopup(button);
    return found ? found->transform().Find("txt")->gameObject().GetComponent<Label>()->text
                 : std::string("<none>");
  };
  EXPECT_EQ(text("btQuality"), "QUALITY: HIGH");
  EXPECT_EQ(text("btFpsCap"), "NO FRAME CAP");
  // Each press steps on and takes effect at once: high, low, medium; none, 30, 60.
  buttons->CycleQuality();
  EXPECT_EQ(text("btQuality"), "QUALITY: LOW");
  EXPECT_EQ(Quality::preset, QualityPreset::Low);
  buttons->CycleQuality();
  EXPECT_EQ(text("btQuality"), "QUALITY: MEDIUM");
  buttons->CycleFrameCap();
  buttons->CycleFrameCap();
  EXPECT_EQ(text("btFpsCap"), "AT MOST 60 FPS");
  EXPECT_EQ(Quality::frameCap, 60);
  buttons->ConfigGame();  // what OK does once the toggles are read
  const PreferenceStore store(DataDirectory::Open(LaunchOptions::dataDir));
  // The two quality presses went from high through low to medium, which is stored as 1. The
  // fallback -1 matches neither expected value, so a missing key fails.
  EXPECT_EQ(store.GetInt("quality", -1), 1);
  EXPECT_EQ(store.GetInt("fpsCap", -1), 60);
}

// ---------------------------------------------------------------- tilt

TEST_F(ControlsRunTest, ATiltTakenAsNeutralLeavesTheBikeUprightAndIsKept) {
  float mostLean = 0;
  bool rode = false;
  Ride("calibrate.txt", 1, [&](double) {
    if (!Game::raceStart) return;
    Bike& bike = TheBike();
    // A bike standing still would not lean either, so the ride must at some point pass a speed of
    // 20 for the zero lean to mean anything.
    rode |= bike.speed > 20;
    mostLean = std::max(mostLean, std::abs(bike.turning));
    EXPECT_EQ(bike.gameObject().transform().eulerAngles().z, 0);
  });
  EXPECT_TRUE(rode);
  // Exact zero is a fair demand: a tilt equal to the stored neutral value subtracts to nothing,
  // with no rounding left over.
  EXPECT_EQ(mostLean, 0);
  EXPECT_EQ(Settings::Live()->tiltNeutral, 0.3f);
  EXPECT_EQ(Settings::Live()->controls, 0);
  const PreferenceStore store(DataDirectory::Open(LaunchOptions::dataDir));
  EXPECT_EQ(store.GetFloat("tiltNeutral", 0), 0.3f) << "kept by the settings' OK";
}

TEST(TiltCalibration, DefaultsSteerAsBeforeAndStoredValuesAreChecked) {
  Settings settings;
  // With neutral 0 and sensitivity 1 the tilt must come through bit for bit, even one as small as
  // 1e-7, so there is no dead zone around the centre.
  for (float x : {0.0f, 0.3f, -0.7f, 1e-7f}) EXPECT_EQ(settings.SteeringTilt(x), x);
  settings.tiltNeutral = 0.3f;
  settings.tiltSensitivity = 2;
  EXPECT_EQ(settings.SteeringTilt(0.3f), 0);
  // The neutral value is taken off before scaling: (0.5 - 0.3) * 2 = 0.4. Scaling first would give
  // 0.7. The comparison allows for rounding because these fractions have no exact binary form.
  EXPECT_FLOAT_EQ(settings.SteeringTilt(0.5f), 0.4f);

  const struct {
    const char* text;
    float neutral, sensitivity;
  } rows[] = {
      {"float 0.25 tiltNeutral\nfloat 1.5 tiltSensitivity\n", 0.25f, 1.5f},
      {"float 3 tiltNeutral\nfloat 0.1 tiltSensitivity\n", 0, 1},  // out of range
      {"int 1 tiltNeutral\nfloat nan tiltSensitivity\n", 0, 1},    // not a number
      {"", 0, 1},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.text);
    // This test has no fixture, so each row resets the program's state and makes its own engine.
    // The new engine's log is then free of messages from the row before.
    ResetProgramState();
    Engine engine(EngineOptions{MOTOVIA_SCENES_DIR});
    PreferenceStore store(DataDirectory::Open(fs::temp_directory_path() / "motovia-no-such-store"));
    // The preferences come from the row's text, so no file has to be written for them.
    store.LoadText(row.text);
    Settings loaded;
    loaded.LoadTiltPrefs(store);
    EXPECT_EQ(loaded.tiltNeutral, row.neutral);
    EXPECT_EQ(loaded.tiltSensitivity, row.sensitivity);
    // The rows with unusable values fall back to neutral 0 and must say so in the log. The empty
    // text gives the same defaults silently, because an absent value is no error.
    const bool rejected = row.neutral == 0 && std::string(row.text).size() > 0;
    bool logged = false;
    for (const std::string& line : engine.logLines()) logged |= line.starts_with("Preferences:");
    EXPECT_EQ(logged, rejected);
  }
}

// ---------------------------------------------------------------- the desktop

TEST_F(ControlsRunTest, EscapePAndTheGamepadPauseResumeAndRide) {
  Ride("desktop_keys.txt", 1, [&](double t) {
    Bike& bike = TheBike();
    if (Near(t, 1.3)) {
      EXPECT_TRUE(bike.accelerating) << "A revs in the countdown";
      EXPECT_FALSE(bike.braking) << "B waits for the start";
    }
    if (Near(t, 2.2)) {
      EXPECT_FALSE(bike.accelerating);
    }
    if (Near(t, 5.3) || Near(t, 6.3)) {
      EXPECT_TRUE(Game::pause);
      EXPECT_EQ(Time::timeScale, 0);
      EXPECT_EQ(CountNamed("popupPause"), 1);
    }
    if (Near(t, 5.8) || Near(t, 6.8)) {
      EXPECT_FALSE(Game::pause);
      EXPECT_EQ(Time::timeScale, 1);
      EXPECT_EQ(CountNamed("popupPause"), 0);
    }
    // The brake was refused during the countdown at 1.3; now that the race is on it must act, and
    // let go again by 7.7.
    if (Near(t, 7.2)) {
      EXPECT_TRUE(bike.braking);
    }
    if (Near(t, 7.7)) {
      EXPECT_FALSE(bike.braking);
    }
  });
}

// RTLD_NODELETE keeps a library mapped even after its last dlclose, so the handles need not be
// kept. A driver that is not at this path makes dlopen return null, which is ignored. Call it
// before a window is opened.
void KeepGlDriversLoaded() {
  for (const char* name : {"swrast_dri.so", "kms_swrast_dri.so"})
    dlopen((std::string("/usr/lib/x86_64-linux-gnu/dri/") + name).c_str(),
           RTLD_LAZY | RTLD_NODELETE);
}

// SDL events as the window hands them over: a key, a finger on the throttle and a
// gamepad button reach the bike's flags in the frame that follows them, the window losing
// the focus pauses the race, and closing the window while paused ends the run at once.
TEST_F(ControlsRunTest, WindowEventsReachTheBikeInTheNextFrameAndCloseQuitsWhilePaused) {
  KeepGlDriversLoaded();
  // SDL reads the variable when its video part starts, so it must be set before Open. It is
  // removed right after, so that later windows and child processes do not inherit it.
  setenv("SDL_VIDEODRIVER", "offscreen", 1);
  std::string why;
  auto window =
      DesktopWindow::Open(WindowOptions{.width = 1280, .height = 720, .hidden = true}, &why);
  unsetenv("SDL_VIDEODRIVER");
  if (!window) GTEST_SKIP() << "no offscreen SDL window: " << why;
  // The finger's place is worked out below from the window's pixel size, so the engine must lay
  // out its buttons for that same size.
  engine->SetScreenSize(window->pixelWidth(), window->pixelHeight());
  RaceWithButtons();
  Bike& bike = TheBike();
  // SDL_PushEvent copies the event into its queue, which is why the structs below can be changed
  // and pushed again. It returns 1 when the event was queued.
  auto push = [](SDL_Event e) { ASSERT_EQ(SDL_PushEvent(&e), 1) << SDL_GetError(); };
  // Frames from the event to the flag: the event is taken in before frame 1.
  auto framesUntil = [&](const std::function<bool()>& flag) {
    // PollEvents moves what was pushed into the engine's input and must report that the run goes
    // on. The answer is 1 when the flag changes in the very next frame, and -1 after five frames,
    // so a lost event fails instead of hanging the test.
    EXPECT_TRUE(window->PollEvents(*engine));
    for (int frame = 1; frame <= 5; ++frame) {
      Frames(1);
      if (flag()) return frame;
    }
    return -1;
  };

  // The finger first: a key hides the touch buttons until the next touch.
  const Vector2 throttle =
      engine->service<UiSystem>().ScreenRectOf(*engine->FindObject("btAccelerate"))->center();
  SDL_Event finger{};
  finger.type = SDL_FINGERDOWN;
  finger.tfinger.fingerId = 3;
  finger.tfinger.x = throttle.x / static_cast<float>(window->pixelWidth());
  // SDL gives finger positions as fractions of the window with y running down, while the engine's
  // y runs up. In a window 720 high, a button centred at y 180 is touched at 1 - 180 / 720 = 0.75.
  finger.tfinger.y = 1 - throttle.y / static_cast<float>(window->pixelHeight());
  push(finger);
  EXPECT_EQ(framesUntil([&] { return bike.accelerating; }), 1);
  // The finger id stays 3, so the lift belongs to the press before it.
  finger.type = SDL_FINGERUP;
  push(finger);
  EXPECT_EQ(framesUntil([&] { return !bike.accelerating; }), 1);

  SDL_Event key{};
  key.type = SDL_KEYDOWN;
  key.key.keysym.sym = SDLK_w;
  push(key);
  EXPECT_EQ(framesUntil([&] { return bike.accelerating; }), 1);
  key.type = SDL_KEYUP;
  push(key);
  EXPECT_EQ(framesUntil([&] { return !bike.accelerating; }), 1);

  SDL_Event pad{};
  pad.type = SDL_CONTROLLERBUTTONDOWN;
  pad.cbutton.button = SDL_CONTROLLER_BUTTON_A;
  push(pad);
  EXPECT_EQ(framesUntil([&] { return bike.accelerating; }), 1);
  // The throttle button has not been released, so the pause must be heard while another pad button
  // is held.
  pad.cbutton.button = SDL_CONTROLLER_BUTTON_START;
  push(pad);
  EXPECT_EQ(framesUntil([] { return Game::pause; }), 1);
  EXPECT_EQ(Time::timeScale, 0);

  // Resumed, then the window loses the focus: the race waits, paused, for the player.
  pad.type = SDL_CONTROLLERBUTTONUP;
  // START goes up in a frame of its own, so that the next push is a new press and not the old one
  // still held.
  push(pad);
  EXPECT_TRUE(window->PollEvents(*engine));
  Frames(1);
  pad.type = SDL_CONTROLLERBUTTONDOWN;
  push(pad);
  EXPECT_EQ(framesUntil([] { return !Game::pause; }), 1);
  SDL_Event focus{};
  focus.type = SDL_WINDOWEVENT;
  focus.window.event = SDL_WINDOWEVENT_FOCUS_LOST;
  push(focus);
  EXPECT_EQ(framesUntil([] { return Game::pause; }), 1);

  SDL_Event quit{};
  quit.type = SDL_QUIT;
  push(quit);
  // The race is still paused from the lost focus and no frame is run after the push: the false
  // result alone must tell the caller to stop.
  EXPECT_FALSE(window->PollEvents(*engine));
}

}  // namespace
}  // namespace motovia
