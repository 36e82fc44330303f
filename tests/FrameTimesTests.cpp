// The runner's count of a window's frame times: the median, the slow tenth and the longest
// frame, told at the end of a run.
#include <gtest/gtest.h>

#include <vector>

#include "platform/app/FrameTimes.h"

namespace motovia {
namespace {

TEST(FrameTimes, MedianP90AndLongestOfTheFramesSeen) {
  const struct {
    const char* what;
    std::vector<double> ms;
    double median, p90, max;
  } cases[] = {
      {"no frames", {}, 0, 0, 0},
      {"one frame", {16.4}, 16.4, 16.4, 16.4},
      {"one to ten", {7, 1, 9, 3, 5, 2, 10, 4, 8, 6}, 5, 9, 10},
      {"even frames and one stall", {16, 16, 16, 16, 16, 16, 16, 16, 16, 250}, 16, 16, 250},
      {"a slow tenth", {10, 10, 10, 10, 10, 10, 10, 10, 30, 30}, 10, 30, 30},
      // Frames of 100 ms or more share a bin, told as the longest of them.
      {"frames of 100 ms or more", {5, 120, 140}, 140, 140, 140},
      {"a clock that went back counts as nothing", {-3, 4, 4}, 4, 4, 4},
  };
  for (const auto& c : cases) {
    FrameTimes times;
    for (double ms : c.ms) times.Add(ms);
    EXPECT_EQ(times.frames(), static_cast<int64_t>(c.ms.size())) << c.what;
    // To within a bin's width; the longest frame exactly.
    EXPECT_NEAR(times.Percentile(50), c.median, 1 / FrameTimes::kBinsPerMs) << c.what;
    EXPECT_NEAR(times.Percentile(90), c.p90, 1 / FrameTimes::kBinsPerMs) << c.what;
    EXPECT_EQ(times.maxMs(), c.max) << c.what;
  }
}

TEST(FrameTimes, TheLineSaysFramesMedianP90AndMax) {
  FrameTimes times;
  for (int i = 1; i <= 10; ++i) times.Add(i);
  EXPECT_EQ(times.Summary(),
            "Frame times over 10 frames: median 5.00 ms, p90 9.00 ms, max 10.00 ms");
}

}  // namespace
}  // namespace motovia
