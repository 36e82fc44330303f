// Touch controls of the race. Before the start signal only the throttle acts, so the rider
// can rev the engine during the countdown; sliding a finger off a held button lets go of
// it, exactly like lifting the finger.
#include "Scripts/ButtonsManager.h"

#include "Scripts/Bike.h"
#include "Scripts/Game.h"
#include "Scripts/PopupManager.h"
#include "Scripts/SceneControl.h"
#include "Scripts/Settings.h"
#include "Scripts/Translate.h"
#include "platform/core/Debug.h"
#include "platform/core/Engine.h"
#include "platform/core/Time.h"
#include "platform/core/TypeRegistry.h"
#include "platform/ui/Slider.h"

namespace motovia {

void ButtonsManager::Describe(TypeBuilder<ButtonsManager>& b) {
  b.Field("bikeClass", &ButtonsManager::bikeClass)
      .Field("popupClass", &ButtonsManager::popupClass)
      .Field("settingsClass", &ButtonsManager::settingsClass)
      .Field("debug", &ButtonsManager::debug)
      .Field("btPause", &ButtonsManager::btPause)
      .Method("SetFirstControls", &ButtonsManager::SetFirstControls)
      .Method("ResumeGame", &ButtonsManager::ResumeGame)
      .Method("ChangeLang", &ButtonsManager::ChangeLang);
}

// The race creates the bike in its own start, which the scene orders before the buttons';
// the lookups below are repeated on use in case a button started first.
void ButtonsManager::Start() {
  FindBike();
  FindPopupManager();
  if (Settings* settings = FindSettings()) debug = settings->debug;
  btPause = FindObject("btPause");
}

Bike* ButtonsManager::FindBike() {
  if (!bikeClass)
    if (GameObject* bike = FindObject("bike")) bikeClass = bike->GetComponent<Bike>();
  return bikeClass.Get();
}

PopupManager* ButtonsManager::FindPopupManager() {
  if (!popupClass)
    if (GameObject* holder = FindObject("PopupManager"))
      popupClass = holder->GetComponent<PopupManager>();
  return popupClass.Get();
}

Settings* ButtonsManager::FindSettings() {
  if (!settingsClass) settingsClass = FindComponent<Settings>(true);
  return settingsClass.Get();
}

void ButtonsManager::OnPointerDown(const PointerEventData&) {
  const std::string& button = name();
  // The debug button works wherever it is shown, with or without a bike in the scene.
  if (button == "btTest") {
    SceneControl::GoToScene("test");
    return;
  }
  Bike* bike = FindBike();
  if (!bike) return;
  if (button == "btAccelerate") bike->AccelerateDown();
  if (!Game::raceStart || Game::settingBts) return;
  if (button == "btWheelie")
    bike->WheelieDown();
  else if (button == "btBrake")
    bike->braking = true;
  else if (button == "btLeft")
    bike->turnLeft = true;
  else if (button == "btRight")
    bike->turnRight = true;
  else if (button == "btGearUp")
    bike->GearUp();
  else if (button == "btGearDown")
    bike->GearDown();
}

void ButtonsManager::OnPointerUp(const PointerEventData&) { Release(); }

void ButtonsManager::OnPointerExit(const PointerEventData&) { Release(); }

void ButtonsManager::Release() {
  Bike* bike = FindBike();
  if (!bike) return;
  const std::string& button = name();
  if (button == "btAccelerate") bike->accelerating = false;
  if (!Game::raceStart) return;
  if (button == "btWheelie")
    bike->WheelieUp();
  else if (button == "btBrake")
    bike->braking = false;
  else if (button == "btLeft")
    bike->turnLeft = false;
  else if (button == "btRight")
    bike->turnRight = false;
}

void ButtonsManager::SetFirstControls(int index) {
  if (Settings* settings = FindSettings())
    settings->controls = index;
  else
    Debug::Log("ButtonsManager: no settings record to keep the controls in");
  if (PopupManager* popups = FindPopupManager()) popups->ClosePopup();
  Game* game = nullptr;
  if (GameObject* holder = FindObject("Game")) game = holder->GetComponent<Game>();
  if (!game) {
    Debug::Log("ButtonsManager: no Game to start the race");
    return;
  }
  game->SetRaceButtons();
  game->CallInitRace();
}

}  // namespace motovia

namespace motovia {

void ButtonsManager::ChangeLang(int index) {
  if (Settings* settings = FindSettings())
    settings->lang = index;
  else
    Debug::Log("ButtonsManager: no settings record to keep the language in");
  // Labels already on screen keep their words; everything that starts later speaks the
  // new language.
  Translate::ResetDic();
  Translate::SetDic();
}

void ButtonsManager::ResumeGame() {
  if (!Game::pause) return;
  if (GameObject* bt = btPause.Get()) bt->SetActive(true);
  Game::pause = false;
  Time::timeScale = 1;
  // The sound-effects level the pause turned down.
  if (GameObject* object = FindObject("Slider"))
    if (Slider* slider = object->GetComponent<Slider>()) slider->value = 0;
  if (PopupManager* popups = FindPopupManager()) popups->ClosePopupPause();
}

}  // namespace motovia
