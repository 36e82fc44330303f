// The scene's popups, on the scene object "PopupManager": result and continue popups,
// the menu popups and the floating race texts, all created under "Canvas". For now it
// builds the first-ride steering choice and the floating item text; the result and
// continue popups only announce themselves in the status log until they are built.
#pragma once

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
  TemplateRef txtAnimated;          // scene: the big animated title and floating texts
  TemplateRef popupConfigControls;  // scene: the first-ride steering choice
  Ref<GameObject> popupInstance;    // the current large popup
  static inline Ref<GameObject> popupSmallInstance;  // the current continue popup
  float countdown = 6;                               // seconds left on the continue offer
  std::string result;                                // "win" or "lose" once a result popup is shown
  Ref<GameObject> btPause;                           // scene: the race's pause button
  // The floating close-overtake text, with a child label "points".
  TemplateRef txtClose{"txtClose"};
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

  // Creates a copy of a template under "Canvas" at this manager's position and puts it at
  // a local position; null (with a log line) when the template or the canvas is missing.
  GameObject* CreateOnCanvas(const TemplateRef& templ, Vector3 localPosition);
  // Local position of an element; under a canvas its rectangle follows too.
  static void SetLocalPosition(GameObject& element, Vector3 localPosition);

 private:
  void ShowPopupConfigControlsContent();
  void SetBtClose();
  void SetScrollPopupGrid(float width, float height);
  void CreateLargePopup(const TemplateRef& templ);
  void CancelCountdown();
};

}  // namespace motovia
