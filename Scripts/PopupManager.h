// The scene's popups, on the scene object "PopupManager": the race's result and continue
// popups and the floating race texts (PopupManager.cpp), and the menu popups: pause,
// settings, first-ride steering choice, button layout, upgrade, scroll, credits, daily
// reward, notices, links and gift codes (PopupManagerMenus.cpp). All are made from
// templates under "Canvas" and found again by their children's names: a template field, a
// Create… operation built on CreateFromTemplate, and their buttons bound with BindButton.
#pragma once

#include <functional>
#include <string>

#include "platform/core/Behaviour.h"
#include "platform/core/FieldCodec.h"
#include "platform/core/Math.h"

namespace motovia {

template <class T>
class TypeBuilder;
class Button;
class Label;

class PopupManager : public Behaviour {
 public:
  static void Describe(TypeBuilder<PopupManager>& b);

  // --- fields, in the game's declaration order (those in use so far) ---
  Ref<Button> btNext;     // the result popup's buttons, once bound
  Ref<Button> btRestart;  // result or pause popup
  Ref<Button> btLevels;   // result or pause popup
  Ref<Button> btGarage;   // pause popup
  TemplateRef txtAnimated;  // scene: the big animated title and floating texts
  // The floating close-overtake text, with a child label "points".
  TemplateRef txtClose{"txtClose"};
  Ref<Label> txtLeft, txtCenter, txtRight;  // the result popup's three columns
  TemplateRef popup{"popup"};               // scene: the result popup
  TemplateRef popupSmall{"popupSmall"};     // scene: the continue popup
  TemplateRef popupConfigControls;          // scene: the first-ride steering choice
  Ref<GameObject> popupInstance;            // the current large popup
  static inline Ref<GameObject> popupSmallInstance;  // the current continue popup
  float countdown = 6;                               // seconds left on the continue offer
  std::string result;                                // "win" or "lose" once a result popup is shown
  Ref<GameObject> btPause;                           // scene: the race's pause button
  // Menu popups (scene templates) and what the scroll popup's views hold.
  TemplateRef scrollPopup{"scrollPopup"};
  TemplateRef txtTabular{"txtTabular"};
  TemplateRef popupCredits{"popupCredits"};
  TemplateRef popupDailyReward{"popupDailyReward"};
  TemplateRef popupNotice{"popupNotice"};
  TemplateRef popupLink{"popupLink"};
  TemplateRef popupSecret{"popupSecret"};
  Ref<GameObject> popupSecretInstance;  // the code popup, beside any large popup
  Ref<GameObject> scrollPopupContent;
  Ref<Label> txtTitle;
  Ref<GameObject> txtTabularInstance;
  Ref<Button> btAchiev;
  Ref<Button> btStats;

  // --- race popups: result ---
  void CreatePopup(const std::string& subject);
  void UpdateResultTexts();
  void SetBtRestart();
  void SetBtLevels();
  void SetBtGarage();
  void ClosePopup();
  // --- race popups: continue offer ---
  void CreatePopupSmall(const std::string& subject);
  void ClosePopupSmall();
  // --- floating race texts ---
  void CreateTxtItem(const std::string& item, float value);
  void CreateTxtClose(float x, int points);
  // --- first ride ---
  void CreatePopupConfigControls();
  // Closes the pause popup when the race resumes.
  void ClosePopupPause();

  // --- menu popups ---
  // "stats" or "Achievements" picks the first view.
  void CreateScrollPopup(const std::string& subject);
  void PopupStats();
  void PopupAchievements();
  void CreatePopupCredits();
  void CreatePopupDailyReward();
  void CreatePopupNotice();
  // The notice of the money check: the balance was changed outside the game.
  void CreatePopupHacked();
  // "youtube", "googleplay", "facebook" or "website".
  void CreatePopupLink(const std::string& subject);
  void OpenLink(const std::string& link);
  // "secret" (five taps) or "gift" (the garage's gift button); an open code popup closes first.
  void CreatePopupSecret(const std::string& subject);
  void ClosePopupSecret();
  // The statistics view's right-hand column: ten lines, each ending with a line break.
  static std::string StatsText();

  // --- the garage's upgrade popup ---
  TemplateRef popupUpgrade;  // scene
  static inline Ref<GameObject> popupUpgradeInstance;
  void CreatePopupUpgrade(int bike, const std::string& upgrade);
  static void ClosePopupUpgrade();

  // ==== pause, settings and button-layout popups (race controls) ====
  TemplateRef popupPause{"popupPause"};          // "content" with the five pause buttons
  TemplateRef popupConfig{"popupConfig"};        // the six setting toggles, "btOk", "btCancel"
  TemplateRef popupConfigBts{"popupConfigBts"};  // save and reset of the player's layout
  TemplateRef popupControls{"popupControls"};    // the keys and pad buttons of the race
  Ref<GameObject> btResume;                      // the pause popup's resume button
  // Opened by ButtonsManager.PauseGame once the race stands still.
  void CreatePopupPause();
  // The settings, from the pause popup's "btConfig" or a menu's settings button.
  void CreatePopupConfig();
  // Closes the settings and lets the race buttons be dragged.
  void CreatePopupConfigBts();
  // The controls page, in place of the settings popup it is opened from.
  void CreatePopupControls();
  // ==== end of pause, settings and button-layout popups ====

  // --- helpers for every popup ---
  // Creates a copy of a template under "Canvas" at this manager's position and puts it at
  // a local position; null (with a log line) when the template or the canvas is missing.
  GameObject* CreateOnCanvas(const TemplateRef& templ, Vector3 localPosition);
  // A popup made from its template at the canvas centre, its "content" hidden until
  // ShowContent; null when it cannot be made.
  GameObject* CreateFromTemplate(const TemplateRef& templ);
  // A child of a popup by name or path ("content/txtLeft"), shown or hidden; null (with a
  // log line naming it) when the popup has none.
  static GameObject* FindChild(GameObject* popup, const std::string& path);
  template <class T>
  static T* FindChildComponent(GameObject* popup, const std::string& path) {
    GameObject* child = FindChild(popup, path);
    return child ? child->GetComponent<T>() : nullptr;
  }
  static void ShowContent(GameObject* popup, bool shown);
  // Binds a popup's button (found by path) to one action; returns the button or null.
  static Button* BindButton(GameObject* popup, const std::string& path, std::function<void()> action);
  // Local position of an element; under a canvas its rectangle follows too.
  static void SetLocalPosition(GameObject& element, Vector3 localPosition);

 private:
  static constexpr float kContentDelay = 0.5f;  // the popup's buttons appear after its frame

  // Result popup steps.
  void PopupLevelFinished();
  void PopupLose();
  void DestroyLevelFinishedButtons();
  GameObject* CreateTxtFinish(const std::string& id, GameObject* parent);
  void ShowPopupContent();
  void SetResultTexts();
  void SetBtNext();
  void CentreResultButtons();
  void SetBtRewarded();
  void UpdateBtRewarded();
  // Continue offer steps.
  void PopupSmallFell();
  void PopupSmallTimesUp();
  void ShowPopupSmallContent();
  void AddBtContinueAction();
  void ContinueCountdown();
  // Menu popup steps.
  void SetBtClose();
  void SetScrollPopupGrid(float width, float height);
  void CreateLargePopup(const TemplateRef& templ);
  // ==== pause, settings and button-layout popups (race controls) ====
  void SetBtsPause();
  void SetBtsConfig();
  // Adds fn to the click of the button of that name under the open popup.
  void OnClick(const std::string& button, std::function<void()> fn);
  // ==== end of pause, settings and button-layout popups ====
  void CancelCountdown();

  void ShowPopupConfigControlsContent();
};

}  // namespace motovia
