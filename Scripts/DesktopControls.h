// What desktop players expect on top of the touch buttons, on the race's "Game" object:
// Escape, the pad's Back and the player's pause keys (P and the pad's Start unless
// changed) pause and resume the race (B resumes too), and a gamepad rides the bike on the
// player's buttons (KeyBindings; by default A the throttle, B the brake, the d-pad steers,
// X the wheelie, the right and left shoulders shift up and down with the manual gearbox).
// The rules are the touch buttons' own: only the throttle acts before the start signal,
// and gears act on press. A player who leaves the game mid-race finds it paused on
// coming back.
#pragma once

#include "platform/core/Behaviour.h"

namespace motovia {

template <class T>
class TypeBuilder;

class Bike;

class DesktopControls : public Behaviour {
 public:
  static void Describe(TypeBuilder<DesktopControls>& b);

  void Update() override;

 private:
  void TogglePause();
  void RideWithPad();
  // The race's bike, looked for by name only until it is there and while it is not the
  // active "bike" any more.
  Bike* RaceBike();

  Ref<Bike> bike_;
};

}  // namespace motovia
