/*
 * Plain calculations and text formatting without stored state. Two of the helpers also read the
 * engine: Smooth takes the frame time, and GetScreenAspectRatio takes the camera's shape, then the
 * window options, then 16:9. Both time formats cut to whole seconds first.
 */
#include "Scripts/Functions.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <limits>

#include "platform/core/Engine.h"
#include "platform/core/Numbers.h"
#include "platform/core/Time.h"
#include "platform/render/RenderTypes.h"

namespace motovia {

namespace {
// Truncation towards zero, saturating instead of overflowing on absurd times.
int TruncateToInt(float value) {
  // NaN fails both range tests below, and converting it to int is undefined.
  if (std::isnan(value)) return 0;
  if (value >= 2147483647.0f) return std::numeric_limits<int>::max();
  if (value <= -2147483648.0f) return std::numeric_limits<int>::min();
  return static_cast<int>(value);
}

// Zero-padded to at least two digits, like the "00" format.
std::string TwoDigits(long long n) {
  char buffer[32];
  // The sign is written apart because a width of 2 would count it as a digit: -5 gives "-05".
  std::snprintf(buffer, sizeof buffer, n < 0 ? "-%02lld" : "%02lld", n < 0 ? -n : n);
  return buffer;
}
}  // namespace

std::string Functions::FormatTime(float time) {
  const int whole = TruncateToInt(time);
  const int minutes = whole / 60;
  const int seconds = whole % 60;
  int hundredths = RoundToEven(std::fmod(time * 100.0f, 100.0f));
  // 59.999 s leaves 99.9 hundredths, which round to 100 and would take a third digit.
  if (hundredths == 100) hundredths = 0;
  return TwoDigits(minutes) + ":" + TwoDigits(seconds) + ":" + TwoDigits(hundredths);
}

std::string Functions::FormatTime2(float time) {
  const int whole = TruncateToInt(time);
  if (whole < 3600) return "+" + std::to_string((whole / 60) % 60) + " min";
  return "+" + std::to_string(whole / 3600) + "h";
}

float Functions::GetNegativeAngle(float angle) { return angle > 180.0f ? angle - 360.0f : angle; }

float Functions::Smooth(float varFrom, float varTo) {
  // At 60 frames a second x is about 0.476 and some 92% of the gap remains after the step; a frame
  // time of 0 returns varFrom.
  const float x = 2.0f * Time::deltaTime / 0.07f;
  return varTo + (varFrom - varTo) * (1.0f + x) / (1.0f + x + 0.48f * x * x + 0.235f * x * x * x);
}

bool Functions::IsBetween(float testValue, float bound1, float bound2) {
  return std::min(bound1, bound2) <= testValue && testValue <= std::max(bound1, bound2);
}

std::string Functions::AspectRatioName(float a) {
  // Tested from wide to narrow, so the first limit reached wins: 1920 by 1080 is 1.78, hence
  // "16:9".
  if (a >= 2.2f) return "21:9";
  if (a >= 2.0f) return "18:9";
  if (a >= 1.7f) return "16:9";
  if (a >= 1.5f) return "3:2";
  return "4:3";
}

std::string Functions::GetScreenAspectRatio() {
  float aspect = 16.0f / 9.0f;
  if (const Camera* camera = FindComponent<Camera>())
    aspect = camera->aspect();
  else if (Engine::HasCurrent()) {
    const EngineOptions& o = Engine::Current().options();
    if (o.screenHeight > 0) aspect = static_cast<float>(o.screenWidth) / o.screenHeight;
  }
  return AspectRatioName(aspect);
}

}  // namespace motovia
