// The race's touch controls and the handlers that popups bind to. One instance sits on
// each race button and acts by the name of the object it sits on; another sits on the
// race's "Game" object and on popups, where data binds buttons to its public handlers.
#pragma once

#include <string>

#include "platform/core/Behaviour.h"
#include "platform/ui/PointerEvents.h"

namespace motovia {

template <class T>
class TypeBuilder;
class Bike;
class PopupManager;
class Settings;
class Toggle;

class ButtonsManager : public Behaviour,
                       public PointerDownHandler,
                       public PointerUpHandler,
                       public PointerExitHandler {
 public:
  static void Describe(TypeBuilder<ButtonsManager>& b);

  Ref<Bike> bikeClass;
  Ref<PopupManager> popupClass;
  Ref<Settings> settingsClass;
  bool debug = false;
  Ref<GameObject> btPause;

  void Start() override;

  void OnPointerDown(const PointerEventData& event) override;
  void OnPointerUp(const PointerEventData& event) override;
  void OnPointerExit(const PointerEventData& event) override;

  // --- pause ---
  // Stops the race: every control let go, time standing, sound effects down, the pause popup.
  void PauseGame();
  // Ends a pause: the pause button back, time running again, the pause popup closed.
  void ResumeGame();

  // --- settings ---
  // The language buttons: 1 Portuguese, 0 English.
  void ChangeLang(int index);
  // Steering: 0 tilting the phone, 1 the on-screen buttons.
  void SetControls(int index);
  // Steering from the settings popup's "ToggleControls2", when that popup is open.
  void SetControls();
  // The first-ride steering choice, which then lets the countdown run.
  void SetFirstControls(int index);
  // "sound", "music" or "transmission" from the settings popup's toggle of that name.
  void ChangeSettings(const std::string& set);
  // The settings popup's OK: applies the choices to the scene and saves them.
  void ConfigGame();
  // Flips the debug mode and shows the new value on btObj's child label "Text".
  void ToggleDebug(GameObject* btObj);
  // Opens the privacy-policy page.
  void OpenPolicy();

  // --- tilt steering ---
  // The present accelerometer (or stick) reading becomes upright.
  void CalibrateTilt();
  // How strongly the tilt steers, 0.5 to 2 times.
  void SetTiltSensitivity(float sensitivity);

  // --- picture quality, for weaker machines ---
  // Steps the settings popup's choice on (low, medium, high; no cap, 30, 60 frames a
  // second) and applies it at once; the popup's OK keeps it with the other settings.
  void CycleQuality();
  void CycleFrameCap();
  // Writes the present choices on the popup's buttons (quality, frame cap, text size) and
  // beside its level sliders, in the settings' language.
  static void ShowQualityChoices(GameObject& popup);

  // --- levels and reading ---
  // The music's and the other sounds' levels, 0 to 100 per cent, from the popup's sliders;
  // heard at once, kept with the popup's OK.
  void SetMusicVolume(float percent);
  void SetSfxVolume(float percent);
  // Steps the text size on (100, 125, 150 per cent) and shows it at once.
  void CycleTextSize();
  // The controls page, in place of the settings popup.
  void OpenControls();

  // The device's own actions, where it has them (fullscreen; the saved game to a file and
  // back in a browser); their buttons are shown only where it does.
  void ToggleFullscreen();
  void DownloadSave();
  void UploadSave();
  // Shows the settings popup's buttons for the actions this device has, laid out in their row.
  static void ShowDeviceActions(GameObject& popup);

  // --- the player's own button layout ---
  void OpenConfigBts();
  void SetConfigBts();
  void ResetConfigBts();

  // The first active object of that name under the popup this handler serves: its own
  // object when it sits on a popup, else the scene's current popup. Null when none is open.
  GameObject* FindInPopup(const std::string& name);

 private:
  void Release();
  void ToggleOwnDebug();
  // Saves the settings or the layout; a race that is still running keeps its money for
  // its end, where the race is credited once.
  static void SaveSettings();
  // The instance on "Game", which holds the race's pause button; this one when there is none.
  ButtonsManager& SceneButtons();
  GameObject* PauseButton();
  Toggle* PopupToggle(const std::string& name);
  // One of the settings' two levels from its slider, shown in the popup's label of that name.
  void SetLevel(int Settings::*level, float percent, const char* shownIn);
  Bike* FindBike();
  PopupManager* FindPopupManager();
  Settings* FindSettings();
};

}  // namespace motovia
