// The four scenes headless through the frame loop: what each scene's controller makes and
// keeps, the moves between scenes by their buttons and by "r", the loading overlay and its
// spinner, and the debug overlays.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "Scripts/AudioManager.h"
#include "Scripts/Bike.h"
#include "Scripts/ButtonsManager.h"
#include "Scripts/BikeManager.h"
#include "Scripts/BikesManager.h"
#include "Scripts/DataManager.h"
#include "Scripts/Game.h"
#include "Scripts/LevelManager.h"
#include "Scripts/LoadingManager.h"
#include "Scripts/PopupManager.h"
#include "Scripts/SceneControl.h"
#include "Scripts/Settings.h"
#include "platform/audio/AudioDevice.h"
#include "platform/core/LaunchOptions.h"
#include "platform/input/Input.h"
#include "platform/render/RenderTypes.h"
#include "platform/storage/DataDirectory.h"
#include "platform/storage/PreferenceStore.h"
#include "platform/ui/Label.h"
#include "platform/ui/Toggle.h"
#include "platform/ui/UiSystem.h"
#include "tests/EngineFixture.h"

namespace motovia {
namespace {

class SceneFlowTest : public EngineTest {
 protected:
  // A tap that changes the scene runs until the new scene's first frame (Settle).
  SceneFlowTest() : EngineTest(MOTOVIA_SCENES_DIR) { framesAfterTap = 3; }

  // The first scene of a run, and its first frame.
  void Open(const std::string& scene, bool debug = false) {
    // Set before the load, so the flag is in place when the scene is built and first run. Each
    // call writes it, false included.
    LaunchOptions::debug = debug;
    ASSERT_TRUE(engine->LoadSceneNow(scene));
    Frames(1);
  }

  void PressR() {
    engine->service<InputState>().SetKey(Key::R, true);
    Frames(1);
    engine->service<InputState>().SetKey(Key::R, false);
    Frames(2);
  }
  // The frame of an action, which is drawn with the loading overlay over the old scene; the
  // next, at whose end the scene changes; and the new scene's first frame, in which it
  // starts.
  void Settle() { Frames(3); }

  // Every scene's controller finds that scene's own popup manager.
  void ExpectControllerFoundThePopupManager() const {
    GameObject* control = engine->FindObject("SceneControl");
    ASSERT_TRUE(control);
    const PopupManager* popups = control->GetComponent<SceneControl>()->popupManagerClass.Get();
    ASSERT_TRUE(popups) << "in " << Scene();
    EXPECT_EQ(&popups->gameObject(), engine->FindObject("PopupManager"));
  }

  int CountNamed(const std::string& name) const {
    int count = 0;
    for (const GameObject* root : engine->roots())
      count += root->name() == name && !root->destroying();
    return count;
  }
  int CountLines(const std::string& line) const {
    int count = 0;
    for (const std::string& entry : engine->logLines()) count += entry == line;
    return count;
  }
  std::string Scene() const { return engine->activeSceneName(); }
  // A fresh program on a fresh engine, as at the start of another run.
  void FreshProgram() {
    engine.reset();
    ResetProgramState();
    engine = std::make_unique<Engine>(EngineOptions{MOTOVIA_SCENES_DIR});
  }
  // How the scene is lit and fogged: the scene-wide settings, the light and the camera.
  Json Look() const {
    auto colour = [](Color c) { return Json::array({c.r, c.g, c.b, c.a}); };
    Json look = {{"fog", RenderSettings::fog},
                 {"fogColor", colour(RenderSettings::fogColor)},
                 {"fogStartDistance", RenderSettings::fogStartDistance},
                 {"fogEndDistance", RenderSettings::fogEndDistance},
                 {"ambientLight", colour(RenderSettings::ambientLight)}};
    if (const Light* light = FindComponent<Light>()) {
      const Vector3 angles = light->transform().eulerAngles();
      look["light"] = {light->intensity, angles.x, angles.y, angles.z};
    }
    if (const Camera* camera = FindComponent<Camera>())
      look["background"] = colour(camera->backgroundColor);
    return look;
  }
  Label* LabelOf(const std::string& name) const {
    GameObject* object = engine->FindObject(name);
    return object ? object->GetComponent<Label>() : nullptr;
  }
};

TEST_F(SceneFlowTest, TheGameWalksThroughAllFourScenesAndKeepsItsSingleInstances) {
  Open("intro");
  EXPECT_EQ(DataManager::scene, "intro");
  EXPECT_FALSE(SceneControl::sameScene);
  EXPECT_EQ(LabelOf("txtVersion")->text, "v " + SceneControl::ApplicationVersion());
  EXPECT_EQ(CountNamed("BikeManager"), 0);
  EXPECT_EQ(CountNamed("Settings"), 1);
  ExpectControllerFoundThePopupManager();
  GameObject* loading =
      LoadingManager::instance ? &LoadingManager::instance->gameObject() : nullptr;
  ASSERT_TRUE(loading);

  // The player owns the garage's first bike, so its "go" leads on.
  DataManager::dicBikes[BikesManager::UnlockedKey(4)] = "1";
  Tap("btLangPt");
  EXPECT_EQ(Scene(), "bikes");
  EXPECT_FALSE(SceneControl::sameScene);
  ASSERT_EQ(CountNamed("BikeManager"), 1);
  ExpectControllerFoundThePopupManager();
  // Only the address is compared later. The object goes away with the garage, so the pointer must
  // not be followed after the next tap.
  const GameObject* firstGarageManager = engine->FindObject("BikeManager");
  Frames(1);  // the garage's entries start

  Tap("btGo");
  EXPECT_EQ(Scene(), "levels");
  EXPECT_EQ(CountNamed("BikeManager"), 0) << "the garage's bike manager went with it";
  ExpectControllerFoundThePopupManager();

  Tap("btBack");
  EXPECT_EQ(Scene(), "bikes");
  ASSERT_EQ(CountNamed("BikeManager"), 1);
  EXPECT_NE(engine->FindObject("BikeManager"), firstGarageManager);
  Frames(1);

  Tap("btGo");
  Frames(1);  // the level buttons start
  Tap("btLevel1");
  EXPECT_EQ(Scene(), "race");
  EXPECT_EQ(LevelManager::level, 1);
  ASSERT_EQ(CountNamed("BikeManager"), 1);
  ASSERT_TRUE(engine->FindObject("bike")) << "the race's bike manager made the bike";
  EXPECT_TRUE(engine->FindObject("bike")->GetComponent<Bike>());
  ExpectControllerFoundThePopupManager();

  // Every scene holds a LoadingManager; only the first one is kept, and one record of the
  // settings lives through it all.
  EXPECT_EQ(LoadingManager::instance.Get(), loading->GetComponent<LoadingManager>());
  EXPECT_EQ(CountNamed("Settings"), 1);
  EXPECT_EQ(CountNamed("LoadingManager"), 2);  // the kept one and the race's own
  // Six scenes have been loaded by now: intro, bikes, levels, bikes, levels, race. A single line
  // shows that this step ran once and not per scene.
  EXPECT_EQ(CountLines("Levels Set"), 1);
  EXPECT_EQ(CountLines("DataManager.aspect=16:9"), 1);
}

TEST_F(SceneFlowTest, BackButtonsLeadFromTheLevelsToTheGarageToTheIntro) {
  Open("levels");
  EXPECT_EQ(CountNamed("BikeManager"), 0);
  Tap("btBack");
  EXPECT_EQ(Scene(), "bikes");
  Tap("btBack");
  EXPECT_EQ(Scene(), "intro");
  Tap("btLangEn");
  EXPECT_EQ(Scene(), "bikes");
}

TEST_F(SceneFlowTest, AChangeToAnotherSceneShowsTheOverlayAndAReloadDoesNot) {
  Open("levels");
  // The overlay goes up in the scene being left and leaves with it.
  SceneControl::GoToScene("bikes");
  EXPECT_TRUE(engine->FindObject("imgLoading"));
  Frames(1);
  EXPECT_EQ(Scene(), "bikes");
  EXPECT_FALSE(engine->FindObject("imgLoading"));
  EXPECT_FALSE(LoadingManager::instance->loadingObjInstance);

  SceneControl::GoToScene("bikes");
  EXPECT_FALSE(engine->FindObject("imgLoading")) << "reloading the same scene shows none";
  Frames(1);
  EXPECT_EQ(Scene(), "bikes");
  EXPECT_TRUE(SceneControl::sameScene);

  // An unknown name raises no overlay and changes no scene, so the player is not left with a
  // spinner that leads nowhere.
  SceneControl::GoToScene("nowhere");
  EXPECT_FALSE(engine->FindObject("imgLoading"));
  Frames(1);
  EXPECT_EQ(Scene(), "bikes");
  EXPECT_TRUE(LogHas("GoToScene: there is no scene \"nowhere\""));
}

TEST_F(SceneFlowTest, ATappedChangeKeepsTheOldSceneUnderTheOverlayForTheFrameThatAsked) {
  Open("intro");
  const auto button = engine->service<UiSystem>().ScreenRectOf(*engine->FindObject("btLangPt"));
  ASSERT_TRUE(button.has_value());
  engine->service<InputState>().PushPointer({1, PointerAction::Down, button->center()});
  engine->service<InputState>().PushPointer({1, PointerAction::Up, button->center()});
  Frames(1);
  // This frame is the one drawn next: the intro under the overlay.
  EXPECT_EQ(Scene(), "intro");
  EXPECT_TRUE(engine->FindObject("imgLoading"));
  Frames(1);
  EXPECT_EQ(Scene(), "bikes");
  EXPECT_FALSE(engine->FindObject("imgLoading")) << "gone before the garage starts";
  EXPECT_FALSE(LoadingManager::instance->loadingObjInstance);
}

TEST_F(SceneFlowTest, TheOverlaySpinsClockwiseForASecondAndASecondCallChangesNothing) {
  Open("intro");
  SceneControl::CreateLoadingScreen();
  Frames(1);
  GameObject* overlay = LoadingManager::instance->loadingObjInstance.Get();
  ASSERT_TRUE(overlay);
  GameObject* spinner = engine->FindObject("imgLoading");
  ASSERT_TRUE(spinner);
  const float before = spinner->transform().localEulerAngles().z;
  // Thirty frames at 1/60 second make the half second. The 720 added below keeps the sum positive,
  // as fmod keeps the sign of its first argument: from 0, 0 - 150 + 720 is 570, which gives 210.
  Frames(30);
  // 300 degrees a second, clockwise: half a second turns it back by 150.
  EXPECT_NEAR(spinner->transform().localEulerAngles().z, std::fmod(before - 150 + 720, 360), 1e-2);

  SceneControl::CreateLoadingScreen();  // still up: no second overlay, the same end
  Frames(1);
  EXPECT_EQ(LoadingManager::instance->loadingObjInstance.Get(), overlay);
  int overlays = 0;
  for (const Transform* child : engine->FindObject("Canvas")->transform().children())
    overlays += child->gameObject().name() == overlay->name();
  EXPECT_EQ(overlays, 1);
  // The frames run since the overlay went up are 1 + 30 + 1 + 29 = 61, just over a second. Had the
  // second call restarted the clock, only 30 would count and the overlay would still be up.
  Frames(29);  // one second after it went up
  EXPECT_FALSE(engine->FindObject("imgLoading"));
  EXPECT_FALSE(LoadingManager::instance->loadingObjInstance);
}

TEST_F(SceneFlowTest, RKeyRestartsTheRaceFromAnySceneAndResumesAPausedOne) {
  Open("intro");
  PressR();
  EXPECT_EQ(Scene(), "race");
  EXPECT_FALSE(SceneControl::sameScene);
  const GameObject* firstBike = engine->FindObject("bike");
  ASSERT_TRUE(firstBike);

  // Puts the race into its paused state by hand. That state is two separate values, a flag and a
  // stopped clock, and Restart must undo both.
  Game::pause = true;
  Time::timeScale = 0;
  SceneControl* control = engine->FindObject("SceneControl")->GetComponent<SceneControl>();
  control->Restart();
  EXPECT_EQ(Time::timeScale, 1) << "resumed before the reload";
  EXPECT_FALSE(Game::pause);
  EXPECT_FALSE(engine->FindObject("imgLoading")) << "a restart shows no overlay";
  Frames(2);
  EXPECT_EQ(Scene(), "race");
  EXPECT_TRUE(SceneControl::sameScene);
  ASSERT_TRUE(engine->FindObject("bike"));
  EXPECT_NE(engine->FindObject("bike"), firstBike) << "a new race, a new bike";
  EXPECT_EQ(CountNamed("BikeManager"), 1);
  EXPECT_EQ(CountNamed("bike"), 1);

  PressR();
  EXPECT_EQ(Scene(), "race");
  EXPECT_EQ(CountNamed("bike"), 1);
}

TEST_F(SceneFlowTest, LeavingTheRaceStopsTheEngineSound) {
  Open("race");
  GameObject* bike = engine->FindObject("bike");
  ASSERT_TRUE(bike);
  AudioSource* sound = bike->GetComponent<AudioSource>();
  ASSERT_TRUE(sound);
  // Started by hand so that there is a sound to stop. The check after GoToScene comes before the
  // frame, while the source still exists; once the scene has changed, the pointer must not be
  // used.
  sound->Play();
  SceneControl::GoToScene("levels");
  EXPECT_FALSE(sound->isPlaying());
  Frames(1);
  EXPECT_EQ(Scene(), "levels");
}

TEST_F(SceneFlowTest, DebugOverlaysOnlyInDebugModeWithFramesPerSecondOnceASecond) {
  for (const std::string scene : {"intro", "bikes", "levels", "race"}) {
    SCOPED_TRACE(scene);
    FreshProgram();
    Open(scene);
    EXPECT_FALSE(engine->FindObject("txtDebug"));
    EXPECT_FALSE(engine->FindObject("txtFps"));
  }

  FreshProgram();
  Open("race", true);
  GameObject* debugText = engine->FindObject("txtDebug");
  GameObject* fps = engine->FindObject("txtFps");
  ASSERT_TRUE(debugText && fps);
  EXPECT_EQ(debugText->transform().parent(), &engine->FindObject("Canvas")->transform());
  EXPECT_EQ(debugText->transform().localPosition(), Vector3(0, 345, 0));
  EXPECT_EQ(fps->transform().localPosition(), Vector3(550, 345, 0));
  Label* label = fps->GetComponent<Label>();
  EXPECT_EQ(label->text.rfind("FPS: ", 0), 0u);

  // Refreshed once a second of the unscaled clock, also while the race is paused.
  Time::timeScale = 0;
  Frames(70, 1.0f / 50.0f);
  EXPECT_EQ(label->text, "FPS: 50");
  Frames(10, 1.0f / 25.0f);
  EXPECT_EQ(label->text, "FPS: 50") << "not before a second has passed";
  Frames(20, 1.0f / 25.0f);
  EXPECT_EQ(label->text, "FPS: 25");

  // A reload finds the overlays of the new scene made again, once.
  Time::timeScale = 1;
  SceneControl::GoToScene("race");
  Settle();
  int debugTexts = 0;
  for (const Transform* child : engine->FindObject("Canvas")->transform().children())
    debugTexts += child->gameObject().name() == "txtDebug";
  EXPECT_EQ(debugTexts, 1);
}

TEST_F(SceneFlowTest, TheGiftButtonIsOfferedInPortugueseOnly) {
  for (const int lang : {1, 0}) {
    SCOPED_TRACE(lang);
    FreshProgram();
    Open("intro");
    Tap(lang == 1 ? "btLangPt" : "btLangEn");
    ASSERT_EQ(Scene(), "bikes");
    EXPECT_EQ(FindComponent<Settings>(true)->lang, lang);
    EXPECT_EQ(engine->FindObject("btGift") != nullptr, lang == 1);
  }
}

TEST_F(SceneFlowTest, TheCommandLineLevelModeAndBikeWinOnceOverTheSave) {
  // Set before Open, since the race takes them up as it loads. Bike 99 does not exist, so it is
  // replaced by 26 with a log line and loading goes on.
  LaunchOptions::level = 35;
  LaunchOptions::mode = 3;
  LaunchOptions::bike = 99;
  Open("race");
  EXPECT_EQ(LevelManager::level, 35);
  EXPECT_EQ(LevelManager::gameMode, 3);
  EXPECT_EQ(Game::continuesLeft, 2) << "travel mode's two continues from the first race on";
  EXPECT_EQ(LevelManager::levelDistance, 39000);
  EXPECT_TRUE(LogHas("SceneControl: bike 99 does not exist; using 26"));
  // Loads the race again with the launch options still set. Were they applied on each load, the
  // level would go back to 35.
  LevelManager::GoToLevel(3);
  Frames(1);
  EXPECT_EQ(Scene(), "race");
  EXPECT_EQ(LevelManager::level, 3) << "the player's own choice counts from then on";
}

// A landscape's light and fog belong to its race, the test scene's fog to that scene: each
// scene load starts from the defaults, so what follows looks as it does on a fresh start.
TEST_F(SceneFlowTest, EverySceneIsLitAndFoggedAsOnAFreshStart) {
  LaunchOptions::level = 1;
  Open("race");
  const Json freshRace = Look();
  FreshProgram();
  Open("bikes");
  const Json freshGarage = Look();
  EXPECT_EQ(freshRace["fogColor"], Json::array({0.75f, 0.8f, 0.85f, 1.0f}));
  EXPECT_EQ(freshRace["ambientLight"], Json::array({0.5f, 0.5f, 0.5f, 1.0f}));

  // The desert: its own fog, ambient light and sun. The player pauses, goes to the level
  // screen, turns back to the first page and rides level 1.
  FreshProgram();
  LaunchOptions::level = 22;
  Open("race");
  const Json desert = Look();
  EXPECT_EQ(desert["fogColor"], Json::array({1.0f, 230 / 255.0f, 220 / 255.0f, 1.0f}));
  EXPECT_EQ(desert["ambientLight"], Json::array({160 / 255.0f, 160 / 255.0f, 160 / 255.0f, 1.0f}));
  EXPECT_NE(desert["light"], freshRace["light"]);
  engine->FindObject("Game")->GetComponent<ButtonsManager>()->SetFirstControls(1);
  Frames(1);
  Tap("btPause");
  Tap("btLevels");
  ASSERT_EQ(Scene(), "levels");
  Frames(30);  // the screen has moved to level 22's page
  Tap("btPrev");
  Frames(60);
  Tap("btLevel1");
  ASSERT_EQ(Scene(), "race");
  EXPECT_EQ(LevelManager::level, 1);
  EXPECT_EQ(Look(), freshRace);

  // The test scene's fog, chosen and then left for the garage.
  SceneControl::GoToScene("test");
  Settle();
  Tap("btFog");
  EXPECT_TRUE(RenderSettings::fog);
  EXPECT_NE(Look()["fogEndDistance"], freshGarage["fogEndDistance"]);
  Tap("btBack");
  ASSERT_EQ(Scene(), "bikes");
  EXPECT_EQ(Look(), freshGarage);
  // Flat copies turn the fog off in the test scene: the race after it has its own again.
  SceneControl::GoToScene("test");
  Settle();
  EXPECT_FALSE(RenderSettings::fog);
  PressR();
  ASSERT_EQ(Scene(), "race");
  EXPECT_EQ(Look(), freshRace);
}

// The garage's cog opens the settings popup, where the menu music can be switched off and
// on again; the choice is kept for the next run.
TEST_F(SceneFlowTest, TheGaragesSettingsButtonSwitchesTheMenuMusicAndTheChoiceIsKept) {
  ScratchDataDir data;
  Open("bikes");
  Frames(30);
  auto musicPlays = [] {
    const AudioSource* music = AudioManager::trilhaSource.Get();
    return music && music->isPlaying();
  };
  ASSERT_TRUE(musicPlays());
  auto toggle = [this](const std::string& name) {
    GameObject* object = engine->FindObject(name);
    return object ? object->GetComponent<Toggle>() : nullptr;
  };

  Tap("btConfig");
  ASSERT_TRUE(toggle("ToggleMusic")) << "the settings popup is open";
  EXPECT_TRUE(toggle("ToggleMusic")->isOn);
  EXPECT_GT(engine->FindObject("ToggleBts")->transform().position().y, 9000)
      << "the garage has no race buttons to arrange";
  Tap("ToggleMusic");
  EXPECT_FALSE(Settings::Live()->music);
  Tap("btOk");
  EXPECT_FALSE(toggle("ToggleMusic")) << "closed";
  EXPECT_FALSE(musicPlays());
  EXPECT_EQ(PreferenceStore(DataDirectory::Open(data.path)).GetInt("music", 1), 0);
  SceneControl::GoToScene("levels");
  Settle();
  EXPECT_FALSE(musicPlays()) << "the menus stay quiet";

  FreshProgram();
  LaunchOptions::dataDir = data.path;
  Open("bikes");
  Frames(30);
  EXPECT_FALSE(Settings::Live()->music);
  EXPECT_FALSE(musicPlays());
  Tap("btConfig");
  ASSERT_TRUE(toggle("ToggleMusic"));
  EXPECT_FALSE(toggle("ToggleMusic")->isOn);
  Tap("ToggleMusic");
  Tap("btOk");
  EXPECT_TRUE(musicPlays());
  EXPECT_EQ(PreferenceStore(DataDirectory::Open(data.path)).GetInt("music", 0), 1);
}

}  // namespace
}  // namespace motovia
