#pragma once
// A UTC instant with microsecond precision over the years 1 to 9999, as the game server sends its
// date-times (season end, quest renewals, mail expiry, the login's server time).
//
// A default DateTime is the zero date-time, 0001-01-01T00:00:00, which answers use for "not set".
// Texts are ISO 8601: "YYYY-MM-DDThh:mm:ss", an optional fraction of any length (digits past the
// microsecond are dropped), then "Z", "+hh:mm", "-hh:mm" or nothing; an offset is converted to
// UTC, a text without a zone is taken as UTC as it stands.
#include <chrono>
#include <compare>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace Krothals {

struct DateTime {
  using Duration = std::chrono::microseconds;
  using TimePoint = std::chrono::sys_time<Duration>;

  // The zero date-time.
  constexpr DateTime() = default;
  // The instant `time`; none when it lies outside the years 1 to 9999.
  static std::optional<DateTime> FromTimePoint(TimePoint time);
  // A UTC calendar date and time of day; none when a field is out of its range (year 1..9999,
  // a day that the month has, hour 0..23, minute and second 0..59, microsecond 0..999999).
  static std::optional<DateTime> FromCivil(int32_t year, int32_t month, int32_t day, int32_t hour = 0,
                                           int32_t minute = 0, int32_t second = 0, int32_t microsecond = 0);
  // Parses the ISO 8601 text described above; none when it is unreadable or out of range.
  static std::optional<DateTime> Parse(std::string_view text);

  static DateTime Min();  // 0001-01-01T00:00:00, the zero date-time
  static DateTime Max();  // 9999-12-31T23:59:59.999999

  // "YYYY-MM-DDThh:mm:ssZ", with the fraction (trailing zeros dropped) when it is not zero.
  std::string ToString() const;

  TimePoint Time() const { return time; }
  bool IsZero() const { return time == Min().time; }
  // The same instant on the system clock, clamped into what that clock can hold (about the years
  // 1678 to 2261 with libstdc++'s nanosecond ticks).
  std::chrono::system_clock::time_point ToSystemClock() const;
  // `time` from the system clock.
  static DateTime FromSystemClock(std::chrono::system_clock::time_point time);

  // Shifted by `offset`, saturated at Min() and Max().
  DateTime Add(Duration offset) const;
  // The time from `other` to this instant.
  Duration operator-(const DateTime& other) const { return time - other.time; }

  // Spelled out: libc++ 14's time_point has no operator<=> for a defaulted one to use.
  std::strong_ordering operator<=>(const DateTime& other) const {
    return time.time_since_epoch().count() <=> other.time.time_since_epoch().count();
  }
  bool operator==(const DateTime&) const = default;

 private:
  explicit constexpr DateTime(TimePoint time) : time(time) {}

  // -719162 days before 1970-01-01 is 0001-01-01.
  TimePoint time{std::chrono::sys_days{std::chrono::days{-719162}}};
};

}  // namespace Krothals
