// What desktop players expect on top of the touch buttons, on the race's "Game" object:
// Escape, P or a gamepad's Start or Back pause and resume the race (B resumes too), and a
// gamepad rides the bike:
// A the throttle, B the brake, X the wheelie, the right and left shoulders shift up and
// down (with the manual gearbox). The rules are the touch buttons' own: only the
// throttle acts before the start signal, and gears act on press. A player who leaves the
// game mid-race finds it paused on coming back.
#pragma once

#include "platform/core/Behaviour.h"

namespace motovia {

template <class T>
class TypeBuilder;

class DesktopControls : public Behaviour {
 public:
  static void Describe(TypeBuilder<DesktopControls>& b);

  void Update() override;

 private:
  void TogglePause();
  void RideWithPad();
};

}  // namespace motovia
