#include "Scripts/DesktopControls.h"

#include "Scripts/Bike.h"
#include "Scripts/ButtonsManager.h"
#include "Scripts/Game.h"
#include "Scripts/Settings.h"
#include "platform/core/Engine.h"
#include "platform/core/TypeRegistry.h"
#include "platform/input/Input.h"
#include "platform/ui/UiSystem.h"

namespace motovia {

void DesktopControls::Describe(TypeBuilder<DesktopControls>&) {}

void DesktopControls::Update() {
  // A player who left the game (another tab, the phone's home screen) comes back to the
  // race paused, as if they had paused it on the way out.
  if (Input::playerLeft() && !Game::pause) {
    TogglePause();
    return;
  }
  // The pad's Back goes back as Escape does; its B brakes, except on the pause popup,
  // where nothing rides and B means back.
  if (Input::GetKeyDown(Key::Escape) || Input::GetKeyDown(Key::P) ||
      Input::GetKeyDown(Key::PadStart) || Input::GetKeyDown(Key::PadBack) ||
      (Game::pause && Input::GetKeyDown(Key::PadB))) {
    const bool wasPaused = Game::pause;
    TogglePause();
    if (wasPaused) return;  // the press that resumed does not ride as well
  }
  RideWithPad();
}

void DesktopControls::TogglePause() {
  ButtonsManager* buttons = gameObject().GetComponent<ButtonsManager>();
  if (!buttons) return;
  if (Game::pause) {
    // The layout being edited is left by its own save or reset.
    if (!Game::settingBts) buttons->ResumeGame();
    return;
  }
  if (Game::raceFinish) return;
  // A popup on screen (the steering choice, a continue offer) is answered first: the pause
  // button lies under it too, and a pause over it would lose it.
  if (TopModalLayer()) return;
  buttons->PauseGame();
}

void DesktopControls::RideWithPad() {
  if (Game::pause) return;
  GameObject* object = FindObject("bike");
  Bike* bike = object ? object->GetComponent<Bike>() : nullptr;
  if (!bike || bike->fell || bike->raceFinish) return;
  // Under a popup the buttons only let go, as the keys do.
  const bool covered = TopModalLayer() != nullptr;
  if (!covered && Input::GetKeyDown(Key::PadA)) bike->AccelerateDown();
  if (Input::GetKeyUp(Key::PadA)) bike->accelerating = false;
  if (!Game::raceStart) return;
  if (!covered && Input::GetKeyDown(Key::PadB)) bike->braking = true;
  if (Input::GetKeyUp(Key::PadB)) bike->braking = false;
  if (!covered && Input::GetKeyDown(Key::PadX)) bike->WheelieDown();
  if (Input::GetKeyUp(Key::PadX)) bike->WheelieUp();
  const Settings* settings = Settings::Live();
  if (settings && settings->manualTransmission && !covered) {
    if (Input::GetKeyDown(Key::PadRightShoulder)) bike->GearUp();
    if (Input::GetKeyDown(Key::PadLeftShoulder)) bike->GearDown();
  }
}

}  // namespace motovia
