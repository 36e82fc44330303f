#include "Scripts/DesktopControls.h"

#include "Scripts/Bike.h"
#include "Scripts/ButtonsManager.h"
#include "Scripts/ControlsPage.h"
#include "Scripts/Game.h"
#include "Scripts/KeyBindings.h"
#include "Scripts/Settings.h"
#include "platform/core/Engine.h"
#include "platform/core/TypeRegistry.h"
#include "platform/input/Input.h"
#include "platform/ui/UiSystem.h"

namespace motovia {

void DesktopControls::Describe(TypeBuilder<DesktopControls>&) {}

void DesktopControls::Update() {
  // A key pressed while the controls page waits for one is the player's new key.
  if (ControlsPage::Listening()) return;
  // A player who left the game (another tab, the phone's home screen) comes back to the
  // race paused, as if they had paused it on the way out.
  if (Input::playerLeft() && !Game::pause) {
    TogglePause();
    return;
  }
  // Escape and the pad's Back always pause, beside the player's pause keys; the pad's B
  // brakes, except on the pause popup, where nothing rides and B means back.
  const KeyBindings& keys = KeyBindings::Current();
  if (Input::GetKeyDown(Key::Escape) || keys.Pressed(RaceAction::Pause) ||
      Input::GetKeyDown(Key::PadBack) || (Game::pause && Input::GetKeyDown(Key::PadB))) {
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
  Bike* bike = RaceBike();
  if (!bike || bike->fell || bike->raceFinish) return;
  // Under a popup the buttons only let go, as the keys do.
  const bool covered = TopModalLayer() != nullptr;
  const KeyBindings& pad = KeyBindings::Current();
  if (!covered && pad.PadPressed(RaceAction::Throttle)) bike->AccelerateDown();
  if (pad.PadReleased(RaceAction::Throttle)) bike->accelerating = false;
  if (!Game::raceStart) return;
  if (!covered && pad.PadPressed(RaceAction::Brake)) bike->braking = true;
  if (pad.PadReleased(RaceAction::Brake)) bike->braking = false;
  // Steering by the pad's buttons; its stick steers as a tilt does.
  if (!covered && pad.PadPressed(RaceAction::Left)) bike->turnLeft = true;
  if (pad.PadReleased(RaceAction::Left)) bike->turnLeft = false;
  if (!covered && pad.PadPressed(RaceAction::Right)) bike->turnRight = true;
  if (pad.PadReleased(RaceAction::Right)) bike->turnRight = false;
  if (!covered && pad.PadPressed(RaceAction::Wheelie)) bike->WheelieDown();
  if (pad.PadReleased(RaceAction::Wheelie)) bike->WheelieUp();
  const Settings* settings = Settings::Live();
  if (settings && settings->manualTransmission && !covered) {
    if (pad.PadPressed(RaceAction::GearUp)) bike->GearUp();
    if (pad.PadPressed(RaceAction::GearDown)) bike->GearDown();
  }
}

Bike* DesktopControls::RaceBike() {
  if (Bike* held = bike_.Get()) {
    const GameObject& object = held->gameObject();
    if (object.activeInHierarchy() && object.name() == "bike") return held;
  }
  GameObject* object = FindObject("bike");
  Bike* found = object ? object->GetComponent<Bike>() : nullptr;
  bike_ = found;
  return found;
}

}  // namespace motovia
