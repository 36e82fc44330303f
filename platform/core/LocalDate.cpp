/*
 * Supplies the day the game runs on and turns date text into a checked date, with the launch's own
 * date taking precedence over the system clock.
 */
#include "platform/core/LocalDate.h"

#include <charconv>
#include <ctime>

#include "platform/core/CharConv.h"
#include "platform/core/LaunchOptions.h"

namespace motovia {

namespace {
int DaysIn(int year, int month) {
  static constexpr int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  const bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
  return month == 2 && leap ? 29 : kDays[month - 1];
}

std::optional<int> Digits(std::string_view text) {
  int value = 0;
  // Checking each character first turns away signs, so "-5" is not a number here.
  for (char c : text)
    if (c < '0' || c > '9') return std::nullopt;
  auto [end, ec] = FromChars(text.data(), text.data() + text.size(), value);
  if (ec != std::errc() || end != text.data() + text.size()) return std::nullopt;
  return value;
}
}  // namespace

LocalDate Today() {
  if (LaunchOptions::date) return *LaunchOptions::date;
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  // When the conversion to local time fails, the caller gets the default date, 1970-01-01.
  if (!localtime_r(&now, &local)) return {};
  return {local.tm_year + 1900, local.tm_mon + 1, local.tm_mday};
}

std::optional<LocalDate> ParseLocalDate(std::string_view text) {
  if (text.size() != 10 || text[4] != '-' || text[7] != '-') return std::nullopt;
  const auto year = Digits(text.substr(0, 4));
  const auto month = Digits(text.substr(5, 2));
  const auto day = Digits(text.substr(8, 2));
  // The month must pass before DaysIn uses it as a table index. 2023-02-29 is refused: 2023 is no
  // leap year, so February ends at 28.
  if (!year || !month || !day || *year < 1000 || *month < 1 || *month > 12 || *day < 1 ||
      *day > DaysIn(*year, *month))
    return std::nullopt;
  return LocalDate{*year, *month, *day};
}

}  // namespace motovia
