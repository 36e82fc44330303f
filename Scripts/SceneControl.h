// The scene controller: one in every scene, on the scene object "SceneControl". When its
// scene is built it makes the kept single instances that are missing and the scene's bike
// manager; when the scene starts it runs the game's start-up steps and wires the scene's
// own buttons. It also moves the game between scenes, restarts a race on "r" and keeps
// the debug overlays.
#pragma once

#include <string>

#include "platform/core/Behaviour.h"
#include "platform/core/FieldCodec.h"

namespace motovia {

template <class T>
class TypeBuilder;
class AdmobManager;
class Button;
class Label;
class PopupManager;
class Settings;

class SceneControl : public Behaviour {
 public:
  static void Describe(TypeBuilder<SceneControl>& b);

  // --- fields, in the game's declaration order ---
  Ref<Button> btBack;
  std::string scene;          // the active scene's name, taken when the controller is made
  TemplateRef achievManager;  // set in the scene
  TemplateRef bikeManager;    // set in the scene
  Ref<Settings> settingsClass;
  Ref<AdmobManager> adClass;
  bool debug = false;
  // Kept for the whole run: the scene starting now has the name of the one started before.
  static inline bool sameScene = false;
  Ref<Label> txtDebug;
  Ref<Label> txtFps;
  Ref<PopupManager> popupManagerClass;
  float _hudRefreshRate = 1;  // seconds between frames-per-second refreshes
  float _timer = 0;           // unscaled clock of the next refresh

  // --- lifecycle ---
  void Awake() override;
  void Start() override;
  void Update() override;

  // --- moving between scenes ---
  // Leaves the current scene for the named one at the end of this frame; a change to
  // another scene shows the loading overlay.
  static void GoToScene(const std::string& sceneName);
  // Shows the loading overlay for 1 s through the live LoadingManager.
  static void CreateLoadingScreen();
  // Resumes a paused race, then loads the race again.
  void Restart();
  void ShowNotice();

  // --- start-up steps ---
  static void CreateSettingsInstance();
  void SetSceneName();
  void CreateBikeManagerInstance();
  void SetDebug();
  void CreateAchievementInstance();
  void SetAds();
  void SetAspectRatio();
  void SetSceneSteps();
  void SetBtGift();
  void SetScreenResolution();

  // --- every frame ---
  void OnInput();
  void ShowFps();

  // The scene's own "Canvas" (a root object of that name), where overlays and popups go;
  // null when the scene has none.
  static GameObject* SceneCanvas();
  // The version text the intro shows after "v ".
  static std::string ApplicationVersion();

 private:
  // Puts the command line's level, mode and bike in place after the first load of the save.
  void ApplyLaunchOptions();
  static inline bool runOptionsApplied_ = false;  // kept for the whole run

  void GoToSceneFromButton(std::string sceneName) { GoToScene(sceneName); }
  void CreateLoadingScreenFromButton() { CreateLoadingScreen(); }
  // Binds a scene button, found by name, to a scene change; null when there is none.
  Button* BindButtonToScene(const std::string& buttonName, const std::string& target);
};

}  // namespace motovia
