#include "Scripts/BtBike.h"

#include "Scripts/Bike.h"
#include "Scripts/BikeManager.h"
#include "Scripts/BikesManager.h"
#include "Scripts/DataManager.h"
#include "Scripts/TxtAnimate.h"
#include "platform/core/Debug.h"
#include "platform/core/Engine.h"
#include "platform/core/TypeRegistry.h"

namespace motovia {

void BtBike::Describe(TypeBuilder<BtBike>& b) {
  b.Field("bike", &BtBike::bike)
      .Field("bikeOrdened", &BtBike::bikeOrdened)
      .Field("bikePrice", &BtBike::bikePrice)
      .Field("unlocked", &BtBike::unlocked)
      .Field("torque", &BtBike::torque)
      .Field("topSpeed", &BtBike::topSpeed)
      .Field("brakeRate", &BtBike::brakeRate)
      .Field("turnRate", &BtBike::turnRate)
      .Field("turningMax", &BtBike::turningMax)
      .Field("handling", &BtBike::handling)
      .Field("maxTopSpeed", &BtBike::maxTopSpeed)
      .Field("maxTorque", &BtBike::maxTorque)
      .Field("maxBrakeRate", &BtBike::maxBrakeRate)
      .Field("maxTurnRate", &BtBike::maxTurnRate)
      .Field("maxTurning", &BtBike::maxTurning)
      .Field("maxHandling", &BtBike::maxHandling);
  b.Method("CheckBuyBike", &BtBike::CheckBuyBike);
}

void BtBike::Start() {
  bikePrice = BikesManager::GetBikePrice(bike);
  CheckBikeUnlocked();
  SetBikeSpecs();
}

bool BtBike::TemplateSpecs(int number, Specs& specs) {
  const BikeManager* manager = FindComponent<BikeManager>(true);
  if (!manager || number < 1 || static_cast<std::size_t>(number) > manager->bikes.size()) {
    Debug::Log("BtBike: no bike template for bike " + std::to_string(number));
    return false;
  }
  // The template is built under a parent that is not active, so that nothing of it wakes up
  // or starts; only its fields are read, and it goes at the end of the frame.
  GameObject& holder = Engine::Current().CreateObject("bikeSpecs");
  holder.SetActive(false);
  GameObject* copy = Instantiate(manager->bikes[static_cast<std::size_t>(number - 1)], {}, {},
                                 &holder.transform());
  const Bike* values = copy ? copy->GetComponent<Bike>() : nullptr;
  if (values) {
    specs = {values->topSpeed, values->torque, values->brakeRate, values->turnRate,
             values->turningMax};
  } else {
    Debug::Log("BtBike: the template of bike " + std::to_string(number) + " has no Bike");
  }
  Destroy(holder);
  return values != nullptr;
}

void BtBike::SetBikeSpecs() {
  Specs specs;
  if (!TemplateSpecs(bike, specs)) return;
  topSpeed = specs.topSpeed;
  torque = specs.torque;
  brakeRate = specs.brakeRate;
  turnRate = specs.turnRate;
  turningMax = specs.turningMax;
  SetUpgrades();
  // The garage refreshes the upgrade buttons and the sliders here once it is in.
}

void BtBike::SetUpgrades() {
  topSpeed = BikesManager::GetUpgrade(bike, "Speed", topSpeed);
  torque = BikesManager::GetUpgrade(bike, "Acceleration", torque);
  brakeRate = BikesManager::GetUpgrade(bike, "Brakes", brakeRate);
  turnRate = BikesManager::GetUpgrade(bike, "Handling", turnRate);
  turningMax = BikesManager::GetUpgrade(bike, "Handling", turningMax);
  handling = turnRate + turningMax * 0.5f;
}

void BtBike::CheckBuyBike() {
  if (DataManager::m >= bikePrice) {
    DataManager::ChangeMoney(-bikePrice);
    DataManager::allMoneySpent += bikePrice;
    DataManager::allBikesUnlocked += 1;
    unlocked = true;
    UpdateLockedUnlocked();
    SetBikeSpecs();
    DataManager::UpdateAchievement("BIKE_BOUGHT", 1);
    // The sound "money" plays here once the audio manager is in.
    DataManager::SaveGame(false);
  } else if (Transform* price = transform().Find("btBuy/txtPrice")) {
    TxtAnimate::FlashText(price->gameObject(), 10);
  }
}

void BtBike::CheckBikeUnlocked() { unlocked = BikesManager::IsUnlocked(bike); }

void BtBike::UnlockBike() { DataManager::dicBikes[BikesManager::UnlockedKey(bike)] = "1"; }

void BtBike::UpdateLockedUnlocked() {
  if (unlocked) UnlockBike();
}

}  // namespace motovia
