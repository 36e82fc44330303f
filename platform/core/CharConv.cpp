// The portable float conversions, on the C library's correctly rounded printf and strtod:
// the shortest digits are found by asking for one more digit until the text reads back.
#include "platform/core/CharConv.h"

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <string>

namespace motovia::portable {

namespace {

template <class F>
F ReadBack(const char* text) {
  if constexpr (std::is_same_v<F, float>)
    return std::strtof(text, nullptr);
  else
    return std::strtod(text, nullptr);
}

std::to_chars_result Put(char* first, char* last, const std::string& text) {
  if (static_cast<std::size_t>(last - first) < text.size())
    return {last, std::errc::value_too_large};
  std::memcpy(first, text.data(), text.size());
  return {first + text.size(), std::errc()};
}

template <class F>
std::to_chars_result Shortest(char* first, char* last, F value) {
  std::string sign = std::signbit(value) ? "-" : "";
  if (std::isnan(value)) return Put(first, last, sign + "nan");
  if (std::isinf(value)) return Put(first, last, sign + "inf");
  if (value == 0) return Put(first, last, sign + "0");
  const F magnitude = std::fabs(value);
  // "d.ddde+XX": the fewest significant digits that read back as the same number.
  char buffer[64];
  constexpr int kMostDigits = std::numeric_limits<F>::max_digits10;
  for (int digits = 1; digits <= kMostDigits; ++digits) {
    std::snprintf(buffer, sizeof buffer, "%.*e", digits - 1, static_cast<double>(magnitude));
    if (ReadBack<F>(buffer) == magnitude) break;
  }
  const char* e = std::strchr(buffer, 'e');
  std::string mantissa;
  for (const char* c = buffer; c < e; ++c)
    if (*c != '.') mantissa += *c;
  while (mantissa.size() > 1 && mantissa.back() == '0') mantissa.pop_back();
  const int exponent = std::atoi(e + 1);
  const int n = static_cast<int>(mantissa.size());

  std::string scientific = mantissa.substr(0, 1);
  if (n > 1) scientific += "." + mantissa.substr(1);
  char tail[16];
  std::snprintf(tail, sizeof tail, "e%c%02d", exponent < 0 ? '-' : '+', std::abs(exponent));
  scientific += tail;

  std::string fixed;
  if (exponent < 0) {
    fixed = "0." + std::string(static_cast<std::size_t>(-exponent - 1), '0') + mantissa;
  } else if (exponent < n - 1) {
    fixed = mantissa.substr(0, static_cast<std::size_t>(exponent) + 1) + "." +
            mantissa.substr(static_cast<std::size_t>(exponent) + 1);
  } else {
    // A whole number is written with all its digits, as printf writes it exactly; the
    // shortest digits padded with zeros would be another number.
    fixed = mantissa + std::string(static_cast<std::size_t>(exponent - (n - 1)), '0');
    if (fixed.size() <= scientific.size()) {
      std::snprintf(buffer, sizeof buffer, "%.0f", static_cast<double>(magnitude));
      fixed = buffer;
    }
  }
  return Put(first, last, sign + (fixed.size() <= scientific.size() ? fixed : scientific));
}

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

bool StartsWithNoCase(const char* at, const char* last, const char* word) {
  for (; *word; ++word, ++at)
    if (at == last || (*at | 0x20) != *word) return false;
  return true;
}

// The end of the longest prefix that is a number; first when there is none.
const char* NumberEnd(const char* first, const char* last) {
  const char* at = first;
  if (at != last && *at == '-') ++at;
  if (StartsWithNoCase(at, last, "infinity")) return at + 8;
  if (StartsWithNoCase(at, last, "inf")) return at + 3;
  if (StartsWithNoCase(at, last, "nan")) {
    at += 3;
    // nan(chars): taken only when the parenthesis closes.
    if (at != last && *at == '(') {
      const char* c = at + 1;
      while (c != last && (IsDigit(*c) || ((*c | 0x20) >= 'a' && (*c | 0x20) <= 'z') || *c == '_'))
        ++c;
      if (c != last && *c == ')') return c + 1;
    }
    return at;
  }
  bool anyDigit = false;
  while (at != last && IsDigit(*at)) ++at, anyDigit = true;
  if (at != last && *at == '.') {
    ++at;
    while (at != last && IsDigit(*at)) ++at, anyDigit = true;
  }
  if (!anyDigit) return first;
  if (at != last && (*at == 'e' || *at == 'E')) {
    const char* e = at + 1;
    if (e != last && (*e == '+' || *e == '-')) ++e;
    if (e != last && IsDigit(*e)) {
      while (e != last && IsDigit(*e)) ++e;
      at = e;
    }
  }
  return at;
}

template <class F>
std::from_chars_result Read(const char* first, const char* last, F& value) {
  const char* end = NumberEnd(first, last);
  if (end == first) return {first, std::errc::invalid_argument};
  const std::string text(first, end);
  errno = 0;
  char* stop = nullptr;
  F read;
  if constexpr (std::is_same_v<F, float>)
    read = std::strtof(text.c_str(), &stop);
  else
    read = std::strtod(text.c_str(), &stop);
  if (stop != text.c_str() + text.size()) return {first, std::errc::invalid_argument};
  // The C library also flags a denormal result; only a number past the type's range, or
  // one that vanished to zero, is out of range.
  if (errno == ERANGE && (std::isinf(read) || read == 0))
    return {end, std::errc::result_out_of_range};
  value = read;
  return {end, std::errc()};
}

}  // namespace

std::to_chars_result ToChars(char* first, char* last, float value) {
  return Shortest(first, last, value);
}
std::to_chars_result ToChars(char* first, char* last, double value) {
  return Shortest(first, last, value);
}
std::from_chars_result FromChars(const char* first, const char* last, float& value) {
  return Read(first, last, value);
}
std::from_chars_result FromChars(const char* first, const char* last, double& value) {
  return Read(first, last, value);
}

}  // namespace motovia::portable
