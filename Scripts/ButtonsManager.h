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

  // The first-ride steering choice: 0 tilting the phone, 1 the on-screen buttons.
  void SetFirstControls(int index);
  // The language buttons: 1 Portuguese, 0 English.
  void ChangeLang(int index);
  // Ends a pause: the pause button back, time running again, the pause popup closed.
  void ResumeGame();

 private:
  void Release();
  Bike* FindBike();
  PopupManager* FindPopupManager();
  Settings* FindSettings();
};

}  // namespace motovia
