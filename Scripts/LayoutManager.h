// Places the race buttons: the two button groups move outwards on long screens, and in the
// race each of the seven buttons stands where DataManager keeps it (the defaults, or the
// player's own layout). Saving and resetting the layout go through here.
#pragma once

#include "platform/core/Behaviour.h"

namespace motovia {

template <class T>
class TypeBuilder;
class Rect;

class LayoutManager : public Behaviour {
 public:
  static void Describe(TypeBuilder<LayoutManager>& b);

  // --- set in the scene ---
  Ref<Rect> btsLeft, btsRight;
  Ref<Rect> btWheelie, btAccelerate, btBrake, btLeft, btRight, btGearUp, btGearDown;

  void Start() override;

  // Long screens ("18:9", "21:9") push the groups away from the middle: x times 1.7 or 2.
  void SetBtsGroupPosition();
  // In the race: every button at its current position in DataManager.
  void SetBtsPosition();
  // The buttons' present positions become the current ones in DataManager.
  void SaveBtsPosition();
  // Every current position back to its default, and the buttons with them.
  void ResetBtsPosition();
};

}  // namespace motovia
