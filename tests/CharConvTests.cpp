// The portable float text conversions against the standard library's, where it has them:
// the same text for the same number, the same reading of the same text.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <random>
#include <string>

#include "platform/core/BitCast.h"
#include "platform/core/CharConv.h"

namespace motovia {
namespace {

// Returns exactly the characters between the buffer's start and the end pointer ToChars hands
// back, so no terminating zero is needed. A failed conversion is recorded with EXPECT, since
// gtest's ASSERT macros can't be used in a function that returns a value.
template <class F>
std::string PortableText(F value) {
  char text[64];
  const auto [end, ec] = portable::ToChars(text, text + sizeof text, value);
  EXPECT_EQ(ec, std::errc()) << value;
  return std::string(text, end);
}

TEST(CharConv, WritesTheShortestTextInTheShorterForm) {
  // Fixed and exponent forms compete on length, and fixed wins a tie: 0.001 and 1e-03 both take
  // five characters, so 0.001 stays, while 0.0001 takes six against five for 1e-04. Floats near
  // 123456790 lie 8 apart, so that literal is stored as 123456792, and the fixed form prints the
  // stored value in full.
  const struct {
    float in;
    const char* out;
  } floats[] = {{0.0f, "0"},
                {-0.0f, "-0"},
                {1.0f, "1"},
                {0.1f, "0.1"},
                {-187.4f, "-187.4"},
                {100.0f, "100"},
                {0.001f, "0.001"},
                {0.0001f, "1e-04"},
                {1e10f, "1e+10"},
                {123456790.0f, "123456792"},
                {3.4028235e38f, "3.4028235e+38"},
                {1e-45f, "1e-45"},
                {std::numeric_limits<float>::infinity(), "inf"},
                {-std::numeric_limits<float>::infinity(), "-inf"}};
  for (const auto& c : floats) EXPECT_EQ(PortableText(c.in), c.out) << c.out;
  // Widening 0.1f to double keeps the float's rounding error, so it needs 17 digits where the
  // double 0.1 needs one.
  const struct {
    double in;
    const char* out;
  } doubles[] = {{0.1, "0.1"},
                 {1.0 / 3.0, "0.3333333333333333"},
                 {5e-324, "5e-324"},
                 {1e23, "1e+23"},
                 {static_cast<double>(0.1f), "0.10000000149011612"},
                 {1234567.0, "1234567"}};
  for (const auto& c : doubles) EXPECT_EQ(PortableText(c.in), c.out) << c.out;
  // "187.4" takes five characters, so three must give an error, not a cut-off number.
  char small[3];
  EXPECT_EQ(portable::ToChars(small, small + sizeof small, 187.4f).ec, std::errc::value_too_large);
}

TEST(CharConv, ReadsWhatTheStandardReads) {
  // An exponent without digits isn't part of the number: "1e+" reads as 1 and stops after one
  // character. "0x10" likewise reads 0 and stops at the x. A leading plus or space is refused,
  // unlike with strtod.
  const struct {
    const char* text;
    std::errc ec;
    std::size_t used;  // characters taken
    double value;      // when read
  } cases[] = {{"12.5", std::errc(), 4, 12.5},
               {"-0.25e1x", std::errc(), 7, -2.5},
               {"1e", std::errc(), 1, 1},
               {"1e+", std::errc(), 1, 1},
               {".5", std::errc(), 2, 0.5},
               {"5.", std::errc(), 2, 5},
               {"+1", std::errc::invalid_argument, 0, 0},
               {" 1", std::errc::invalid_argument, 0, 0},
               {".", std::errc::invalid_argument, 0, 0},
               {"-", std::errc::invalid_argument, 0, 0},
               {"", std::errc::invalid_argument, 0, 0},
               {"0x10", std::errc(), 1, 0},
               {"Infinity", std::errc(), 8, INFINITY},
               {"-inf", std::errc(), 4, -INFINITY},
               {"1e999", std::errc::result_out_of_range, 5, 0},
               {"1e-999", std::errc::result_out_of_range, 6, 0}};
  for (const auto& c : cases) {
    const char* last = c.text + std::strlen(c.text);
    double d = 0;
    const auto [end, ec] = portable::FromChars(c.text, last, d);
    EXPECT_EQ(ec, c.ec) << c.text;
    if (ec != std::errc::invalid_argument) {
      EXPECT_EQ(static_cast<std::size_t>(end - c.text), c.used) << c.text;
    }
    if (ec == std::errc()) {
      EXPECT_EQ(d, c.value) << c.text;
    }
    // An out-of-range text is still consumed whole, but d keeps its starting 0; 1e999 must not
    // turn it into infinity.
    if (ec != std::errc()) {
      EXPECT_EQ(d, 0) << c.text << ": left as it was";
    }
    float f = 0;
    portable::FromChars(c.text, last, f);
    if (ec == std::errc()) {
      EXPECT_EQ(f, static_cast<float>(c.value)) << c.text;
    }
#if MOTOVIA_STD_FLOAT_CHARCONV
    double standard = 0;
    const auto theirs = std::from_chars(c.text, last, standard);
    EXPECT_EQ(theirs.ec, ec) << c.text;
    if (theirs.ec != std::errc::invalid_argument) {
      EXPECT_EQ(theirs.ptr, end) << c.text;
    }
    if (theirs.ec == std::errc()) {
      EXPECT_EQ(standard, d) << c.text;
    }
#endif
  }
  // NaN equals nothing, itself included, so it can't go through the table's EXPECT_EQ and is
  // checked here with isnan.
  float nan = 0;
  const char* text = "nan(x1)";
  EXPECT_EQ(portable::FromChars(text, text, nan).ec, std::errc::invalid_argument)
      << "an empty range reads nothing";
  // The parenthesised part belongs to the number, so all seven characters are taken.
  EXPECT_EQ(portable::FromChars(text, text + 7, nan).ptr, text + 7);
  EXPECT_TRUE(std::isnan(nan));
}

#if MOTOVIA_STD_FLOAT_CHARCONV
// Every kind of float: random bit patterns over the whole range, written by both and read
// back by both.
template <class F, class Bits>
void MatchesTheStandardOnRandomNumbers(int count) {
  // The fixed seed gives the same numbers on each run, so a failure can be repeated.
  std::mt19937_64 random(27);
  int mismatches = 0;
  for (int i = 0; i < count && mismatches < 10; ++i) {
    // Bits must be as wide as F; for float the cast keeps the low 32 of the 64 random bits. Random
    // patterns spread over the exponents, so tiny and huge values come up as often as ordinary
    // ones.
    const F value = BitCast<F>(static_cast<Bits>(random()));
    // NaN's many bit patterns would not survive the trip through text, so the bit comparison below
    // would fail on them.
    if (std::isnan(value)) continue;
    char ours[64], theirs[64];
    const auto a = portable::ToChars(ours, ours + sizeof ours, value);
    const auto b = std::to_chars(theirs, theirs + sizeof theirs, value);
    const std::string mine(ours, a.ptr), standard(theirs, b.ptr);
    if (mine != standard) {
      ++mismatches;
      ADD_FAILURE() << standard << " written as " << mine;
      continue;
    }
    F read{};
    const auto r = portable::FromChars(ours, a.ptr, read);
    // Comparing bits, not values, tells -0 from 0, which == treats as equal.
    if (r.ec != std::errc() || r.ptr != a.ptr || BitCast<Bits>(read) != BitCast<Bits>(value)) {
      ++mismatches;
      ADD_FAILURE() << standard << " does not read back";
    }
  }
}

TEST(CharConv, MatchesTheStandardOnRandomFloats) {
  MatchesTheStandardOnRandomNumbers<float, std::uint32_t>(100000);
}
TEST(CharConv, MatchesTheStandardOnRandomDoubles) {
  MatchesTheStandardOnRandomNumbers<double, std::uint64_t>(30000);
}
#endif

}  // namespace
}  // namespace motovia
