// The shared clock texts, angles, smoothing, range test and screen shapes.
#include <gtest/gtest.h>

#include "Scripts/Functions.h"
#include "platform/core/Time.h"

namespace motovia {
namespace {

// Hundredths round with halves to even: 0.125 s is 12.5 and shows 12, 0.375 s is 37.5 and shows
// 38. At 59.999 they round to 100, shown as 00 while the seconds stay 59. Minutes run on past 60.
TEST(Functions, FormatTimeShowsMinutesSecondsAndHundredthsWithoutCarry) {
  const struct {
    float in;
    const char* out;
  } cases[] = {{60, "01:00:00"},    {65.43f, "01:05:43"}, {9.5f, "00:09:50"},
               {59.999f, "00:59:00"}, {0, "00:00:00"},    {600, "10:00:00"},
               {3661, "61:01:00"},  {0.125f, "00:00:12"}, {0.375f, "00:00:38"},
               {59.5f, "00:59:50"}};
  for (const auto& c : cases) EXPECT_EQ(Functions::FormatTime(c.in), c.out) << c.in;
}

// Both units truncate: 725 s is 12 min, and 7199 s is still 1h.
TEST(Functions, FormatTime2GivesMinutesBelowAnHourAndHoursAfter) {
  EXPECT_EQ(Functions::FormatTime2(59), "+0 min");
  EXPECT_EQ(Functions::FormatTime2(12 * 60 + 5), "+12 min");
  EXPECT_EQ(Functions::FormatTime2(3599), "+59 min");
  EXPECT_EQ(Functions::FormatTime2(3600), "+1h");
  EXPECT_EQ(Functions::FormatTime2(7199), "+1h");
  EXPECT_EQ(Functions::FormatTime2(7200), "+2h");
}

TEST(Functions, AnglesRangesAndAspectNames) {
  EXPECT_EQ(Functions::GetNegativeAngle(180), 180);
  // Only an angle above 180 loses a full turn: 181 - 360 = -179.
  EXPECT_EQ(Functions::GetNegativeAngle(181), -179);
  EXPECT_EQ(Functions::GetNegativeAngle(359.5f), -0.5f);
  // The value comes first; both limits count as inside and may come in either order.
  EXPECT_TRUE(Functions::IsBetween(1, 1, -1));
  EXPECT_TRUE(Functions::IsBetween(-1, 1, -1));
  EXPECT_FALSE(Functions::IsBetween(1.0001f, -1, 1));
  EXPECT_EQ(Functions::AspectRatioName(16.0f / 9.0f), "16:9");
  // Names cover bands: 19.5/9 is about 2.17 and still 18:9, while 2.2 is already 21:9.
  EXPECT_EQ(Functions::AspectRatioName(19.5f / 9.0f), "18:9");
  EXPECT_EQ(Functions::AspectRatioName(2.2f), "21:9");
  EXPECT_EQ(Functions::AspectRatioName(1.5f), "3:2");
  EXPECT_EQ(Functions::AspectRatioName(4.0f / 3.0f), "4:3");
}

TEST(Functions, SmoothCoversAboutEightPerCentPerFrameAtSixtyFramesPerSecond) {
  // Smooth takes the frame's length from here, so a frame of zero length returns the start value.
  Time::deltaTime = 1.0f / 60.0f;
  const float step = Functions::Smooth(0, 100);
  EXPECT_GT(step, 7.0f);
  EXPECT_LT(step, 9.0f);
  Time::deltaTime = 0;
  EXPECT_EQ(Functions::Smooth(5, 100), 5.0f);
}

}  // namespace
}  // namespace motovia
