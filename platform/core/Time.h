// The game clock, as the game reads it. Set by the engine at the start of every frame;
// timeScale is the one field the game writes (0 pauses the race).
#pragma once

#include <cstdint>

namespace motovia {

struct Time {
  // Kept for the whole run; reset with the program state.
  static inline float deltaTime = 0;           // frame time times the time scale
  static inline float unscaledDeltaTime = 0;   // frame time
  static inline double time = 0;               // scaled seconds since the run began
  static inline double unscaledTime = 0;       // real seconds since the run began
  static inline float timeScale = 1;
  static inline uint64_t frameCount = 0;       // frames begun so far

  static void Reset() {
    deltaTime = unscaledDeltaTime = 0;
    time = unscaledTime = 0;
    timeScale = 1;
    frameCount = 0;
  }
};

}  // namespace motovia
