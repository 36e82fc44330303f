// A bike's entry in the garage, data side: which bike it is, its price, whether the player
// owns it, and its driving values with the bought upgrades applied. The garage screen
// creates one per bike and owns what it shows.
#pragma once

#include "platform/core/Behaviour.h"

namespace motovia {

template <class T>
class TypeBuilder;

class BtBike : public Behaviour {
 public:
  static void Describe(TypeBuilder<BtBike>& b);

  int bike = 0;
  int bikeOrdened = 0;
  float bikePrice = 0;
  bool unlocked = false;
  float torque = 0, topSpeed = 0, brakeRate = 0, turnRate = 0, turningMax = 0;
  float handling = 0;  // turnRate + turningMax * 0.5, for the handling slider
  float maxTopSpeed = 0, maxTorque = 0, maxBrakeRate = 0, maxTurnRate = 0, maxTurning = 0,
        maxHandling = 0;

  void Start() override;

  // The template's driving values, then the bought upgrades on top.
  void SetBikeSpecs();
  void SetUpgrades();
  // Bound to the entry's buy button: buys the bike when the money suffices.
  void CheckBuyBike();
  void CheckBikeUnlocked();
  void UnlockBike();
  // Shows the entry as owned; the garage screen adds its buttons and lock.
  void UpdateLockedUnlocked();

  // The unupgraded driving values of a bike, read from its template in the live
  // BikeManager's list; false (logged) when there is no such template.
  struct Specs {
    float topSpeed = 0, torque = 0, brakeRate = 0, turnRate = 0, turningMax = 0;
  };
  static bool TemplateSpecs(int bike, Specs& specs);
};

}  // namespace motovia
