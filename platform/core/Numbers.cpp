/*
 * Rounds, prints and smooths 32-bit floats. Each function works alone on its arguments; the one
 * value carried between calls is the velocity that SmoothDamp updates in the caller's variable.
 */
#include "platform/core/Numbers.h"
#include "platform/core/CharConv.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <limits>

namespace motovia {

int RoundToEven(float value) {
  if (std::isnan(value)) return 0;
  // nearbyint uses the default rounding mode, which is round-half-to-even.
  const float r = std::nearbyint(value);
  // No float equals 2147483647, so the literal becomes 2147483648; the cast at the end then sees
  // only values an int can hold.
  if (r >= 2147483647.0f) return std::numeric_limits<int>::max();
  if (r <= -2147483648.0f) return std::numeric_limits<int>::min();
  return static_cast<int>(r);
}

std::string FloatToText(float value) {
  if (value == 0.0f) return "0";  // also folds -0 into "0"
  char buffer[64];
  const auto result = ToChars(buffer, buffer + sizeof buffer, value);
  std::string text(buffer, result.ptr);
  // to_chars picks exponent form for very large or small values; the game shows plain
  // decimals, so spread those same shortest digits out around the decimal point.
  const size_t e = text.find('e');
  // "1.5e+10" gives digits "15" and pointAt 1 + 10 = 11, so nine zeros follow: "15000000000".
  // "1e-05" gives digits "1" and pointAt 1 - 5 = -4, so four zeros go in front: "0.00001".
  if (e != std::string::npos) {
    const bool negative = text[0] == '-';
    std::string digits;
    int pointAt = 0;  // digits before the decimal point
    for (size_t i = negative ? 1 : 0; i < e; ++i) {
      if (text[i] == '.')
        pointAt = static_cast<int>(digits.size());
      else
        digits += text[i];
    }
    if (text.find('.') == std::string::npos || text.find('.') > e)
      pointAt = static_cast<int>(digits.size());
    pointAt += std::stoi(text.substr(e + 1));
    std::string fixed = negative ? "-" : "";
    if (pointAt <= 0) {
      fixed += "0." + std::string(static_cast<size_t>(-pointAt), '0') + digits;
    } else if (pointAt >= static_cast<int>(digits.size())) {
      fixed += digits + std::string(static_cast<size_t>(pointAt) - digits.size(), '0');
    } else {
      fixed += digits.substr(0, static_cast<size_t>(pointAt)) + "." +
               digits.substr(static_cast<size_t>(pointAt));
    }
    text = fixed;
  }
  return text;
}

float SmoothDamp(float current, float target, float& velocity, float smoothTime, float maxSpeed,
                 float deltaTime) {
  // The floor keeps the division by smoothTime away from zero.
  smoothTime = std::max(0.0001f, smoothTime);
  const float omega = 2.0f / smoothTime;
  const float x = omega * deltaTime;
  // Approximates e to the power -x, the spring's decay over this step; a deltaTime of 0 gives 1,
  // no decay.
  const float exp = 1.0f / (1.0f + x + 0.48f * x * x + 0.235f * x * x * x);
  float change = current - target;
  const float originalTarget = target;
  const float maxChange = maxSpeed * smoothTime;
  // Limiting the distance limits the speed: the spring pulls towards a point at most maxSpeed *
  // smoothTime from current.
  change = std::clamp(change, -maxChange, maxChange);
  target = current - change;
  const float temp = (velocity + omega * change) * deltaTime;
  velocity = (velocity - omega * temp) * exp;
  float output = target + (change + temp) * exp;
  // Never overshoot the target.
  if ((originalTarget - current > 0.0f) == (output > originalTarget)) {
    // Reached when rising past the target and when falling to or below it. Output now equals the
    // target, so the velocity becomes 0.
    output = originalTarget;
    velocity = deltaTime > 0 ? (output - originalTarget) / deltaTime : 0.0f;
  }
  return output;
}

}  // namespace motovia
