// Numbers to and from text without locale, for every number type the game writes: whole
// numbers go straight to <charconv>; floats too where the standard library has them there,
// else through the portable versions below, which give the same text (the shortest that
// reads back as the same number, fixed or exponent form as <charconv> picks) and accept the
// same input.
#pragma once

#include <charconv>
#include <system_error>
#include <type_traits>

#if defined(__cpp_lib_to_chars) && __cpp_lib_to_chars >= 201611L
#define MOTOVIA_STD_FLOAT_CHARCONV 1
#else
#define MOTOVIA_STD_FLOAT_CHARCONV 0
#endif

namespace motovia {

namespace portable {
// What std::to_chars(first, last, value) writes: the shortest digits that read back as
// value, in fixed form unless exponent form is shorter; errc::value_too_large when it does
// not fit.
std::to_chars_result ToChars(char* first, char* last, float value);
std::to_chars_result ToChars(char* first, char* last, double value);
// What std::from_chars reads in its general format: an optional '-', decimal digits with an
// optional point and exponent, or inf/infinity/nan; no leading space, no '+', no hex.
// Out of range leaves value as it was and says errc::result_out_of_range.
std::from_chars_result FromChars(const char* first, const char* last, float& value);
std::from_chars_result FromChars(const char* first, const char* last, double& value);
}  // namespace portable

template <class N>
std::to_chars_result ToChars(char* first, char* last, N value) {
  if constexpr (std::is_floating_point_v<N> && !MOTOVIA_STD_FLOAT_CHARCONV)
    return portable::ToChars(first, last, value);
  else
    return std::to_chars(first, last, value);
}

template <class N>
std::from_chars_result FromChars(const char* first, const char* last, N& value) {
  if constexpr (std::is_floating_point_v<N> && !MOTOVIA_STD_FLOAT_CHARCONV)
    return portable::FromChars(first, last, value);
  else
    return std::from_chars(first, last, value);
}

// Whole numbers in another base.
template <class N>
std::from_chars_result FromChars(const char* first, const char* last, N& value, int base) {
  return std::from_chars(first, last, value, base);
}

}  // namespace motovia
