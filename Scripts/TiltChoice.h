// The tilt steering choice, in the first-ride question (a button) and in the settings (a
// toggle). Where nothing can be tilted (no accelerometer and no gamepad stick standing in
// for one) the choice is offered greyed out, does nothing, and says why under it; a
// gamepad plugged in later brings it back.
#pragma once

#include <optional>
#include <vector>

#include "platform/core/Behaviour.h"
#include "platform/core/Math.h"

namespace motovia {

template <class T>
class TypeBuilder;
class Label;

class TiltChoice : public Behaviour {
 public:
  static void Describe(TypeBuilder<TiltChoice>& b);
  void Start() override;
  void Update() override;

 private:
  void Offer(bool offered);
  std::optional<bool> offered_;
  std::vector<std::pair<Ref<Label>, Color>> colours_;  // the labels' own colours
  Ref<GameObject> reason_;                             // "txtTiltReason", made when needed
};

}  // namespace motovia
