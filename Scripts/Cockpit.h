// The bike under the rider's gloves: its front (bars, clamp, fork tops) and the gloves on
// the grips turn a few degrees about the steering axis as the bike steers, and the gear
// indicator on the instrument housing shows the gear the drive train is in ("N" at rest).
// Lives on the bike object next to its Bike; the parts lean with the bike as its children.
#pragma once

#include <array>

#include "platform/core/Behaviour.h"
#include "platform/core/Math.h"

namespace motovia {

template <class T>
class TypeBuilder;
class Bike;

class Cockpit : public Behaviour {
 public:
  static void Describe(TypeBuilder<Cockpit>& b);

  float steerShare = 0.15f;  // degrees the bars turn per degree of the bike's turning
  float steerMax = 6;        // and never more than this either way

  void Start() override;
  void Update() override;

  // The bars' turn about the steering axis last set, degrees; positive steers right.
  float steer() const { return steer_; }

 private:
  struct Rest {
    Ref<GameObject> part;
    Vector3 position{0};
    Quaternion rotation{1, 0, 0, 0};
  };

  Ref<Bike> bike_;
  Rest front_;
  std::array<Rest, 3> hands_;
  std::array<Ref<GameObject>, 4> parts_;  // shown and hidden with the rest of the cockpit
  Ref<GameObject> gearText_;
  float steer_ = 0;
  int shownGear_ = -1;
};

}  // namespace motovia
