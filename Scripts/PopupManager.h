// The scene's popups, on the scene object "PopupManager": result and continue popups,
// the menu popups and the floating race texts, all created under "Canvas". For now it
// builds the first-ride steering choice and the floating item text; the result and
// continue popups only announce themselves in the status log until they are built.
#pragma once

#include <functional>
#include <string>

#include "platform/core/Behaviour.h"
#include "platform/core/FieldCodec.h"
#include "platform/core/Math.h"

namespace motovia {

template <class T>
class TypeBuilder;

class PopupManager : public Behaviour {
 public:
  static void Describe(TypeBuilder<PopupManager>& b);

  // --- fields, in the game's declaration order (those in use so far) ---
  TemplateRef txtAnimated;          // scene: the big animated title and floating texts
  TemplateRef popupConfigControls;  // scene: the first-ride steering choice
  Ref<GameObject> popupInstance;    // the current large popup
  static inline Ref<GameObject> popupSmallInstance;  // the current continue popup
  float countdown = 6;                               // seconds left on the continue offer
  std::string result;                                // "win" or "lose" once a result popup is shown
  Ref<GameObject> btPause;                           // scene: the race's pause button
  // The floating close-overtake text, with a child label "points".
  TemplateRef txtClose{"txtClose"};

  // --- called by the race ---
  void CreatePopup(const std::string& subject);
  void CreatePopupSmall(const std::string& subject);
  void ClosePopupSmall();
  void CreateTxtItem(const std::string& item, float value);
  void CreateTxtClose(float x, int points);
  void CreatePopupConfigControls();
  void ClosePopup();
  // Closes the pause popup when the race resumes.
  void ClosePopupPause();
  void UpdateResultTexts();

  // --- the garage's upgrade popup ---
  TemplateRef popupUpgrade;  // scene
  static inline Ref<GameObject> popupUpgradeInstance;
  void CreatePopupUpgrade(int bike, const std::string& upgrade);
  static void ClosePopupUpgrade();

  // ==== pause, settings and button-layout popups (race controls) ====
  TemplateRef popupPause{"popupPause"};          // "content" with the five pause buttons
  TemplateRef popupConfig{"popupConfig"};        // the six setting toggles, "btOk", "btCancel"
  TemplateRef popupConfigBts{"popupConfigBts"};  // save and reset of the player's layout
  Ref<GameObject> btResume;                      // the pause popup's resume button
  // Opened by ButtonsManager.PauseGame once the race stands still.
  void CreatePopupPause();
  // The settings, from the pause popup's "btConfig" or a menu's settings button.
  void CreatePopupConfig();
  // Closes the settings and lets the race buttons be dragged.
  void CreatePopupConfigBts();
  // ==== end of pause, settings and button-layout popups ====

  // Creates a copy of a template under "Canvas" at this manager's position and puts it at
  // a local position; null (with a log line) when the template or the canvas is missing.
  GameObject* CreateOnCanvas(const TemplateRef& templ, Vector3 localPosition);
  // Local position of an element; under a canvas its rectangle follows too.
  static void SetLocalPosition(GameObject& element, Vector3 localPosition);

 private:
  // ==== pause, settings and button-layout popups (race controls) ====
  void SetBtsPause();
  void SetBtsConfig();
  // The pause popup's way out to a restart, the levels or the garage.
  void BindPauseExits();
  // Adds fn to the click of the button of that name under the open popup.
  void OnClick(const std::string& button, std::function<void()> fn);
  // ==== end of pause, settings and button-layout popups ====
  void ShowPopupConfigControlsContent();
  void CancelCountdown();
};

}  // namespace motovia
