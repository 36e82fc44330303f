// A bike's entry in the garage: which bike it is, its price, whether the player owns it,
// its driving values with the bought upgrades applied, and what the page shows of it (the
// picture, name and description, four sliders of its driving values, the lock, the buy button
// until it is owned, "go" once it is, and a button per upgrade not yet bought).
#pragma once

#include <map>
#include <string>
#include <vector>

#include "platform/core/Behaviour.h"
#include "platform/core/FieldCodec.h"
#include "platform/core/Math.h"

namespace motovia {

template <class T>
class TypeBuilder;
class BikeManager;
class Button;
class Image;
class Label;
class Slider;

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

  // --- what the page shows; set in the entry's template ---
  Ref<Button> btBuy;
  Ref<Label> txtBuy;
  Ref<Button> btGo;
  Vector2 btGoStartPosition{0, 0};
  Ref<Button> btSpeedUp, btAccelUp, btBrakesUp, btHandUp;
  int btSpeedUpListeners = 0, btAccelUpListeners = 0, btBrakesUpListeners = 0,
      btHandUpListeners = 0;
  Ref<Label> txtBikeName;
  Ref<Label> txtBikeDescr;
  Ref<Image> imgLock;
  Ref<Image> bikeSprite;
  Ref<Slider> sliderTopSpeed, sliderAcceleration, sliderHandling, sliderBrake;
  Ref<BikeManager> bikeManagerClass;

  void Start() override;
  // The template's driving values, then the bought upgrades on top; then the page's
  // upgrade buttons and sliders follow.
  void SetBikeSpecs();
  void SetUpgrades();
  // Bound to the entry's buy button: buys the bike when the money suffices.
  void CheckBuyBike();
  void CheckBikeUnlocked();
  void UnlockBike();
  // Owned: no lock, no buy button, "go" in its place. Not owned: the price on the buy
  // button and "go" out of sight.
  void UpdateLockedUnlocked();
  void SetUpgradeButtons();
  void SetBikeSpecsUI();
  void SetBikeSprite();
  void ChooseBike();
  void CreatePopupUpgrade(int bikeNumber, const std::string& upgrade);

  // The unupgraded driving values of a bike, read from its template in the live
  // BikeManager's list; false (logged) when there is no such template.
  struct Specs {
    float topSpeed = 0, torque = 0, brakeRate = 0, turnRate = 0, turningMax = 0;
  };
  static bool TemplateSpecs(int bike, Specs& specs);

 private:
  // The bike templates do not change during a run: each bike's values, by bike number,
  // are read from its template once.
  static inline std::map<int, Specs> specsCache_;
};

}  // namespace motovia
