// The device's local date: from the system clock, or the one the launch asked for
// (--date), so tests and tools can pick the day.
#pragma once

#include <optional>
#include <string_view>

namespace motovia {

struct LocalDate {
  int year = 1970;
  int month = 1;  // 1 to 12
  int day = 1;    // 1 to the month's length
  bool operator==(const LocalDate&) const = default;
};

// Today: LaunchOptions::date when set, else the system clock's local date.
LocalDate Today();
// "YYYY-MM-DD" with a year from 1000 to 9999 and a day the month has; none otherwise.
std::optional<LocalDate> ParseLocalDate(std::string_view text);

}  // namespace motovia
