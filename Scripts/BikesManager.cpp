#include "Scripts/BikesManager.h"

#include "Scripts/DataManager.h"
#include "platform/core/TypeRegistry.h"

namespace motovia {

bool BikesManager::BikeHasUpgrade(int bike, const std::string& upgrade) {
  auto it = DataManager::dicBikes.find("bike" + std::to_string(bike) + "_" + upgrade);
  return it != DataManager::dicBikes.end() && it->second == "1";
}

float BikesManager::GetUpgrade(int bike, const std::string& upgrade, float valueToUp) {
  return BikeHasUpgrade(bike, upgrade) ? valueToUp + valueToUp * 0.1f : valueToUp;
}

void BikesManager::Register(TypeRegistry& r) {
  r.AddClass("BikesManager").Static("curBike", &curBike);
}

}  // namespace motovia
