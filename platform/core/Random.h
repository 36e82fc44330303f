// The game's one random source. Seed it to make a whole run repeatable; the mapping
// from raw bits to ranges is our own, so a seed gives the same run on every platform.
#pragma once

#include <cstdint>

#include "platform/core/Math.h"

namespace motovia {

class Random {
 public:
  static constexpr uint64_t kDefaultSeed = 20261223;

  static void Seed(uint64_t seed);
  // A whole number in [minInclusive, maxExclusive); minInclusive when the range is empty.
  static int Range(int minInclusive, int maxExclusive);
  // A real number in [min, max], both ends possible.
  static float Range(float min, float max);
  // A real number in [0, 1].
  static float Value();
  // A point inside (or on) the sphere of radius 1.
  static Vector3 InsideUnitSphere();

 private:
  static uint64_t Next();
  static inline uint64_t state_ = kDefaultSeed;
};

}  // namespace motovia
