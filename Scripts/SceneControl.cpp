// Start-up and scene flow. A scene's controller is made before anything in the scene
// starts, so it is where the kept single instances (the settings record first) come into
// being; its Start runs the once-per-run loading in a fixed order so that every scene,
// whichever one a run begins in, finds the same game state.
#include "Scripts/SceneControl.h"

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <limits>

#include "Scripts/AdmobManager.h"
#include "Scripts/AudioManager.h"
#include "Scripts/BikeManager.h"
#include "Scripts/BikeSound.h"
#include "Scripts/BikesManager.h"
#include "Scripts/ButtonsManager.h"
#include "Scripts/DataManager.h"
#include "Scripts/Functions.h"
#include "Scripts/ControlsPage.h"
#include "Scripts/Game.h"
#include "Scripts/KeyBindings.h"
#include "Scripts/LevelManager.h"
#include "Scripts/LoadingManager.h"
#include "Scripts/MenuKeys.h"
#include "Scripts/PopupManager.h"
#include "Scripts/Secret.h"
#include "Scripts/Settings.h"
#include "Scripts/Translate.h"
#include "platform/core/Display.h"
#include "platform/core/LaunchOptions.h"
#include "platform/core/Numbers.h"
#include "platform/core/Debug.h"
#include "platform/core/Engine.h"
#include "platform/core/Time.h"
#include "platform/core/TypeRegistry.h"
#include "platform/input/Input.h"
#include "platform/ui/Button.h"
#include "platform/ui/Label.h"
#include "platform/ui/Rect.h"
#include "platform/ui/UiSystem.h"

namespace motovia {

namespace {
// Where the debug overlays sit on the 1280 x 720 layout: the top middle and the top right.
constexpr Vector3 kTxtDebugPosition{0, 345, 0};
constexpr Vector3 kTxtFpsPosition{550, 345, 0};
// The test button hangs from the top right corner (its template's anchor), in the gap the
// race leaves between the distance bar and the cristals and the garage between the money
// and the gift button, clear of the pause button and of the debug line above.
constexpr Vector3 kBtTestPosition{-250, -34, 0};
constexpr int kBikes = 26;  // bikes of the garage

// A copy of a user-interface template under the canvas, its centre moved to position.
GameObject* CreateOnCanvas(const std::string& templateName, const std::string& name,
                           Vector3 position) {
  GameObject* canvas = SceneControl::SceneCanvas();
  if (!canvas) {
    Debug::Log("SceneControl: no \"Canvas\" for " + name);
    return nullptr;
  }
  GameObject* object = Instantiate(templateName, position, {}, &canvas->transform());
  if (!object) return nullptr;
  object->SetName(name);
  if (Rect* rect = object->GetComponent<Rect>()) rect->anchoredPosition = {position.x, position.y};
  return object;
}

int WholeFramesPerSecond(float frameTime) {
  if (!(frameTime > 0)) return 0;
  const float fps = 1.0f / frameTime;
  if (fps >= 2147483647.0f) return std::numeric_limits<int>::max();
  return static_cast<int>(fps);
}
}  // namespace

void SceneControl::Describe(TypeBuilder<SceneControl>& b) {
  b.Field("btBack", &SceneControl::btBack)
      .Field("scene", &SceneControl::scene)
      .Field("achievManager", &SceneControl::achievManager)
      .Field("bikeManager", &SceneControl::bikeManager)
      .Field("settingsClass", &SceneControl::settingsClass)
      .Field("adClass", &SceneControl::adClass)
      .Field("debug", &SceneControl::debug)
      .Field("txtDebug", &SceneControl::txtDebug)
      .Field("txtFps", &SceneControl::txtFps)
      .Field("popupManagerClass", &SceneControl::popupManagerClass)
      .Field("_hudRefreshRate", &SceneControl::_hudRefreshRate)
      .Field("_timer", &SceneControl::_timer)
      .Static("sameScene", &sameScene)
      .OnReset([] { runOptionsApplied_ = false; });
  b.Method("GoToScene", &SceneControl::GoToSceneFromButton)
      .Method("CreateLoadingScreen", &SceneControl::CreateLoadingScreenFromButton)
      .Method("Restart", &SceneControl::Restart)
      .Method("ShowNotice", &SceneControl::ShowNotice);
}

#ifndef MOTOVIA_VERSION
#define MOTOVIA_VERSION "0.0.0"
#endif
std::string SceneControl::ApplicationVersion() { return MOTOVIA_VERSION; }

GameObject* SceneControl::SceneCanvas() {
  // A root: a kept object's own inner canvas would not leave with the scene.
  for (GameObject* root : Engine::Current().roots())
    if (root->name() == "Canvas" && root->activeInHierarchy() && !root->destroying()) return root;
  return nullptr;
}

// ---------------------------------------------------------------- creation

void SceneControl::Awake() {
  // Every screen answers the keys and a gamepad.
  if (!gameObject().GetComponent<MenuKeys>()) gameObject().AddComponent<MenuKeys>();
  CreateSettingsInstance();
  AdmobManager::CreateSelfInstance();
  SetSceneName();
  CreateBikeManagerInstance();
}

void SceneControl::CreateSettingsInstance() {
  if (FindComponent<Settings>(true)) return;
  GameObject& object = Engine::Current().CreateObject("Settings");
  Settings* settings = object.AddComponent<Settings>();
  // What the command line asks for wins over the record's construction values.
  if (LaunchOptions::debug) settings->debug = true;
  if (LaunchOptions::language) settings->lang = *LaunchOptions::language;
  KeepAcrossScenes(object);
}

void SceneControl::SetSceneName() {
  scene = ActiveSceneName();
  if (DataManager::scene == scene) {
    sameScene = true;
  } else {
    DataManager::scene = scene;
    sameScene = false;
  }
}

void SceneControl::CreateBikeManagerInstance() {
  if (DataManager::scene != "bikes" && DataManager::scene != "race") return;
  if (FindComponent<BikeManager>(true)) return;
  if (bikeManager.empty()) {
    Debug::Log("SceneControl: no bikeManager template set in scene \"" + scene + "\"");
    return;
  }
  if (GameObject* object = Instantiate(bikeManager)) object->SetName("BikeManager");
}

// ---------------------------------------------------------------- start-up

void SceneControl::Start() {
  settingsClass = FindComponent<Settings>(true);
  if (GameObject* holder = FindObject("PopupManager"))
    popupManagerClass = holder->GetComponent<PopupManager>();
  adClass = AdmobManager::instance;
  debug = settingsClass && settingsClass->debug;
  SetDebug();
  Game::ResetFinishData();
  LevelManager::SetLevels();
  Translate::SetDic();
  DataManager::LoadGame();
  ApplyLaunchOptions();
  CreateAchievementInstance();
  SetAds();
  SetAspectRatio();
  SetSceneSteps();
}

void SceneControl::ApplyLaunchOptions() {
  // A level, mode or bike asked for on the command line wins over the loaded save, once:
  // later scenes follow the player's own choices.
  if (runOptionsApplied_) return;
  runOptionsApplied_ = true;
  const auto inRange = [](const char* what, int value, int last) {
    const int kept = std::clamp(value, 1, last);
    if (kept != value)
      Debug::Log(std::string("SceneControl: ") + what + " " + std::to_string(value) +
                 " does not exist; using " + std::to_string(kept));
    return kept;
  };
  if (LaunchOptions::level)
    LevelManager::level = inRange("level", *LaunchOptions::level, LevelManager::allLevels);
  if (LaunchOptions::mode) {
    LevelManager::gameMode = inRange("game mode", *LaunchOptions::mode, 3);
    // The race's continues were counted for the mode before this one.
    Game::SetContinuesLeft();
  }
  if (LaunchOptions::bike) BikesManager::curBike = inRange("bike", *LaunchOptions::bike, kBikes);
}

void SceneControl::SetDebug() {
  if (!debug) return;
  // A scene may bring its own (the rendering test scene shows its frame rate always).
  if (!FindObject("txtDebug"))
    if (GameObject* object = CreateOnCanvas("txtDebug", "txtDebug", kTxtDebugPosition))
      txtDebug = object->GetComponent<Label>();
  if (!FindObject("txtFps"))
    if (GameObject* object = CreateOnCanvas("txtFps", "txtFps", kTxtFpsPosition))
      txtFps = object->GetComponent<Label>();
  // The way into the rendering test scene, from the garage and the race.
  if ((scene == "bikes" || scene == "race") && !FindObject("btTest"))
    CreateOnCanvas("btTest", "btTest", kBtTestPosition);
}

void SceneControl::CreateAchievementInstance() {
  // The achievements manager keeps itself across scenes, so one made earlier is found.
  if (FindObject("AchievementManager") || achievManager.empty()) return;
  if (GameObject* object = Instantiate(achievManager)) object->SetName("AchievementManager");
}

void SceneControl::SetAds() {
  AdmobManager* ads = adClass.Get();
  if (!ads) return;
  ads->CheckLoadInterstitial();
  ads->CheckLoadRewarded();
  ads->CheckShowBanner();
  ads->CheckDestroyBanner();
  // A full-screen advertisement may come with every change of scene and every race start,
  // never with a reload of the same menu.
  if (!sameScene || scene == "race") ads->CheckShowInterstitial();
}

void SceneControl::SetAspectRatio() {
  if (!DataManager::aspect.empty()) return;
  DataManager::aspect = Functions::GetScreenAspectRatio();
  Debug::Log("DataManager.aspect=" + DataManager::aspect);
}

Button* SceneControl::BindButtonToScene(const std::string& buttonName, const std::string& target) {
  GameObject* object = FindObject(buttonName);
  Button* button = object ? object->GetComponent<Button>() : nullptr;
  if (!button) {
    Debug::Log("SceneControl: no button \"" + buttonName + "\" in scene \"" + scene + "\"");
    return nullptr;
  }
  button->onClick.AddListener([target] { GoToScene(target); });
  return button;
}

void SceneControl::SetSceneSteps() {
  if (scene == "intro") {
    BindButtonToScene("btLangPt", "bikes");
    BindButtonToScene("btLangEn", "bikes");
    if (GameObject* object = FindObject("txtVersion"))
      if (Label* label = object->GetComponent<Label>()) label->text = "v " + ApplicationVersion();
    SetScreenResolution();
  } else if (scene == "bikes") {
    btBack = BindButtonToScene("btBack", "intro");
    AudioManager::Play("trilha", 1);
    SetBtGift();
  } else if (scene == "levels") {
    btBack = BindButtonToScene("btBack", "bikes");
    AudioManager::Play("trilha", 1);
  } else if (scene == "race") {
    GameObject* object = FindObject("Game");
    if (Game* game = object ? object->GetComponent<Game>() : nullptr) game->SetRaceButtons();
    AudioManager::StopTrilha();
  }
}

void SceneControl::SetScreenResolution() {
  // A desktop window stays as the player sized it: the game does not force full screen.
  // What the display offers goes to the debug overlay.
  GameObject* object = FindObject("txtDebug");
  Label* label = object ? object->GetComponent<Label>() : nullptr;
  if (!label) return;
  const DisplayInfo& display = Display::main;
  label->text += "\n" + std::to_string(display.nativeWidth) + " x " +
                 std::to_string(display.nativeHeight) + ", " + FloatToText(display.dpi);
}

void SceneControl::SetBtGift() {
  // The gift code is offered to Portuguese players only, and only until it is used.
  GameObject* btGift = FindObject("btGift");
  if (btGift &&
      ((settingsClass && settingsClass->lang == 0) || Secret::HasUsedCode(Secret::codeGift)))
    btGift->SetActive(false);
}

// ---------------------------------------------------------------- every frame

void SceneControl::Update() {
  OnInput();
  ShowFps();
}

void SceneControl::OnInput() {
  // Under a popup the key does nothing, but for the paused race's, whose restart it is; a
  // key pressed while the controls page waits for one is the player's new key.
  if (ControlsPage::Listening()) return;
  if (KeyBindings::Current().Pressed(RaceAction::Restart) && (!TopModalLayer() || Game::pause))
    Restart();
}

void SceneControl::ShowFps() {
  if (!debug) return;
  GameObject* object = FindObject("txtFps");
  Label* label = object ? object->GetComponent<Label>() : nullptr;
  if (!label || Time::unscaledTime <= _timer) return;
  label->text = "FPS: " + std::to_string(WholeFramesPerSecond(Time::unscaledDeltaTime));
  _timer = static_cast<float>(Time::unscaledTime) + _hudRefreshRate;
}

// ---------------------------------------------------------------- scene changes

void SceneControl::GoToScene(const std::string& sceneName) {
  // A name without a scene file would leave nothing but the kept objects behind.
  const std::filesystem::path file = Engine::Current().library().dir() / (sceneName + ".json");
  std::error_code ec;
  if (!std::filesystem::is_regular_file(file, ec)) {
    Debug::Log("GoToScene: there is no scene \"" + sceneName + "\"");
    return;
  }
  // The engine sound would otherwise play on into the next scene's first frame.
  if (ActiveSceneName() == "race")
    if (GameObject* bike = FindObject("bike"))
      if (BikeSound* sound = bike->GetComponent<BikeSound>()) sound->StopEngine();
  LoadScene(sceneName);
  if (DataManager::scene != sceneName) CreateLoadingScreen();
}

void SceneControl::CreateLoadingScreen() {
  if (LoadingManager* loading = LoadingManager::instance.Get()) loading->CreateLoadingScreen(1);
}

void SceneControl::Restart() {
  if (Game::pause) {
    GameObject* holder = FindObject("Game");
    if (ButtonsManager* buttons = holder ? holder->GetComponent<ButtonsManager>() : nullptr) {
      buttons->ResumeGame();
    } else {
      // Outside the race nothing else can resume the clock for the next scene.
      Game::pause = false;
      Time::timeScale = 1;
    }
  }
  GoToScene("race");
}

void SceneControl::ShowNotice() {
  if (PopupManager* popups = popupManagerClass.Get()) popups->CreatePopupNotice();
}

}  // namespace motovia
