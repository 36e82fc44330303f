// Small helpers the race, the bike, the camera and the menus share: clock texts, signed
// angles, one smoothing step, a range test and the name of the screen's shape.
#pragma once

#include <string>

namespace motovia {

class Functions {
 public:
  // "mm:ss:hh" (minutes keep counting past 59; the hundredths never carry into the seconds).
  static std::string FormatTime(float time);
  // A rough duration: "+12 min" below an hour, "+2h" from an hour on.
  static std::string FormatTime2(float time);
  // An angle in [0, 360) as (-180, 180].
  static float GetNegativeAngle(float angle);
  // One smooth-damp step from varFrom towards varTo over 0.07 s, starting at rest.
  static float Smooth(float varFrom, float varTo);
  // Both bounds included, in either order.
  static bool IsBetween(float testValue, float bound1, float bound2);
  // "21:9", "18:9", "16:9", "3:2" or "4:3" from the main camera's width over height.
  static std::string GetScreenAspectRatio();
  static std::string AspectRatioName(float aspect);
};

}  // namespace motovia
