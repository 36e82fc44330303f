// Rounding, shortest number text, smooth-damp and the random source.
#include <gtest/gtest.h>

#include <cmath>

#include "platform/core/Numbers.h"
#include "platform/core/Random.h"

namespace motovia {
namespace {

// Checks the number helpers against tables of exact results and, where state is carried between
// calls, by stepping them as frames would. SmoothDamp keeps its state in the caller's velocity
// variable, so that is zeroed before each fresh run. Random is shared static state: Seed restarts
// it, and a replay matches only if the same calls follow in the same order.
TEST(Numbers, RoundsHalvesToTheEvenNeighbour) {
  // 0.49999997 is the float just below one half, where adding 0.5 and flooring could give 1. Too
  // large a value saturates at the int maximum, and NaN gives 0.
  const struct {
    float in;
    int out;
  } cases[] = {{0.5f, 0},   {1.5f, 2},   {2.5f, 2},        {-2.5f, -2},      {-0.5f, 0},
               {0.49999997f, 0}, {3.5f, 4}, {2.5000002f, 3}, {-1.5f, -2},   {1e10f, 2147483647},
               {NAN, 0}};
  for (const auto& c : cases) EXPECT_EQ(RoundToEven(c.in), c.out) << c.in;
}

TEST(Numbers, WritesTheShortestTextThatReadsBackAsTheSameFloat) {
  // Plain decimals at every size, never an exponent, and negative zero loses its sign.
  const struct {
    float in;
    const char* out;
  } cases[] = {{30.0f, "30"},   {12.5f, "12.5"}, {0.1f, "0.1"},  {187.4f, "187.4"},
               {-0.0f, "0"},    {-3.25f, "-3.25"}, {1e20f, "100000000000000000000"},
               {2500.0f, "2500"}, {0.3f, "0.3"},  {1.5e-7f, "0.00000015"},
               {-2.5e-10f, "-0.00000000025"}, {1.25e21f, "1250000000000000000000"}};
  for (const auto& c : cases) EXPECT_EQ(FloatToText(c.in), c.out) << c.in;
}

TEST(Numbers, SmoothDampApproachesWithoutOvershootAndCarriesVelocity) {
  float velocity = 0;
  float x = 0;
  for (int i = 0; i < 600; ++i) {
    x = SmoothDamp(x, 10, velocity, 0.3f, INFINITY, 1.0f / 60);
    ASSERT_LE(x, 10.0f);
  }
  EXPECT_NEAR(x, 10.0f, 1e-3f);
  // One step from rest matches the closed form of the critically damped spring.
  velocity = 0;
  const float dt = 1.0f / 60, t = 0.07f, k = 2 * dt / t;
  // The divisor is a polynomial approximation of e^k. Here k is about 0.476, so the step covers
  // roughly 0.083 of the distance.
  const float expected = 1 + (0 - 1) * (1 + k) / (1 + k + 0.48f * k * k + 0.235f * k * k * k);
  EXPECT_NEAR(SmoothDamp(0, 1, velocity, t, INFINITY, dt), expected, 1e-6f);
  EXPECT_GT(velocity, 0);
  // A speed limit caps the step.
  velocity = 0;
  // At speed 1 a frame may move at most 1/60, however far the target; 1e-4 allows for rounding.
  EXPECT_LE(SmoothDamp(0, 100, velocity, 1, 1, 1.0f / 60), 1.0f / 60 + 1e-4f);
}

TEST(Numbers, RandomRangesStayInsideAndTheSeedRepeatsTheRun) {
  Random::Seed(42);
  bool sawMin = false, sawMaxMinusOne = false;
  for (int i = 0; i < 2000; ++i) {
    const int n = Random::Range(3, 7);
    ASSERT_GE(n, 3);
    ASSERT_LT(n, 7);
    sawMin |= n == 3;
    sawMaxMinusOne |= n == 6;
    const float f = Random::Range(-2.0f, 5.0f);
    ASSERT_GE(f, -2.0f);
    ASSERT_LE(f, 5.0f);
    const Vector3 p = Random::InsideUnitSphere();
    ASSERT_LE(glm::dot(p, p), 1.0f);
  }
  // With four possible values, 2000 draws missing either end is practically impossible.
  EXPECT_TRUE(sawMin && sawMaxMinusOne);
  // An empty range returns its lower bound.
  EXPECT_EQ(Random::Range(5, 5), 5);
  Random::Seed(7);
  const int a = Random::Range(0, 1000000);
  const float b = Random::Value();
  Random::Seed(7);
  EXPECT_EQ(Random::Range(0, 1000000), a);
  EXPECT_EQ(Random::Value(), b);
}

}  // namespace
}  // namespace motovia
