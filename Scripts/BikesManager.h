// The bike catalogue's class-wide side: the chosen bike and what has been bought for it.
#pragma once

#include <string>

namespace motovia {

class TypeRegistry;

class BikesManager {
 public:
  static inline int curBike = 1;  // 1 to 26

  // Whether bike has the upgrade "Speed", "Acceleration", "Brakes" or "Handling".
  static bool BikeHasUpgrade(int bike, const std::string& upgrade);
  // valueToUp raised by 10 % when bike has that upgrade, else unchanged.
  static float GetUpgrade(int bike, const std::string& upgrade, float valueToUp);

  static void Register(TypeRegistry& registry);
};

}  // namespace motovia
