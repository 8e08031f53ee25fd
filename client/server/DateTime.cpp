#include "DateTime.h"

#include <fmt/format.h>

#include <limits>

namespace Krothals {

namespace {

using namespace std::chrono;

constexpr DateTime::TimePoint MinTime = sys_days{year{1} / January / 1};
constexpr DateTime::TimePoint MaxTime = sys_days{year{9999} / December / 31} + days{1} - DateTime::Duration{1};

// Reads exactly `count` decimal digits at `pos`; none when any is missing.
std::optional<int32_t> Digits(std::string_view text, size_t& pos, size_t count) {
  if (pos + count > text.size()) return std::nullopt;
  int32_t value = 0;
  for (size_t i = 0; i < count; ++i) {
    char c = text[pos + i];
    if (c < '0' || c > '9') return std::nullopt;
    value = value * 10 + (c - '0');
  }
  pos += count;
  return value;
}

bool Expect(std::string_view text, size_t& pos, char c) {
  if (pos >= text.size() || text[pos] != c) return false;
  ++pos;
  return true;
}

}  // namespace

std::optional<DateTime> DateTime::FromTimePoint(TimePoint time) {
  if (time < MinTime || time > MaxTime) return std::nullopt;
  return DateTime(time);
}

std::optional<DateTime> DateTime::FromCivil(int32_t y, int32_t mo, int32_t d, int32_t h, int32_t mi, int32_t s,
                                            int32_t us) {
  if (y < 1 || y > 9999 || mo < 1 || mo > 12 || d < 1 || h < 0 || h > 23 || mi < 0 || mi > 59 || s < 0 || s > 59 ||
      us < 0 || us > 999999)
    return std::nullopt;
  year_month_day date{year{y}, month{static_cast<unsigned>(mo)}, day{static_cast<unsigned>(d)}};
  if (!date.ok()) return std::nullopt;
  return DateTime(sys_days{date} + hours{h} + minutes{mi} + seconds{s} + microseconds{us});
}

std::optional<DateTime> DateTime::Parse(std::string_view text) {
  size_t pos = 0;
  auto y = Digits(text, pos, 4);
  if (!y || !Expect(text, pos, '-')) return std::nullopt;
  auto mo = Digits(text, pos, 2);
  if (!mo || !Expect(text, pos, '-')) return std::nullopt;
  auto d = Digits(text, pos, 2);
  if (!d || !Expect(text, pos, 'T')) return std::nullopt;
  auto h = Digits(text, pos, 2);
  if (!h || !Expect(text, pos, ':')) return std::nullopt;
  auto mi = Digits(text, pos, 2);
  if (!mi || !Expect(text, pos, ':')) return std::nullopt;
  auto s = Digits(text, pos, 2);
  if (!s) return std::nullopt;

  int32_t micro = 0;
  if (pos < text.size() && text[pos] == '.') {
    ++pos;
    size_t first = pos;
    int32_t scale = 100000;
    while (pos < text.size() && text[pos] >= '0' && text[pos] <= '9') {
      micro += (text[pos] - '0') * scale;
      scale /= 10;
      ++pos;
    }
    if (pos == first) return std::nullopt;
  }

  auto local = FromCivil(*y, *mo, *d, *h, *mi, *s, micro);
  if (!local) return std::nullopt;
  if (pos == text.size()) return local;

  char zone = text[pos++];
  if (zone == 'Z') return pos == text.size() ? local : std::nullopt;
  if (zone != '+' && zone != '-') return std::nullopt;
  auto oh = Digits(text, pos, 2);
  if (!oh || !Expect(text, pos, ':')) return std::nullopt;
  auto om = Digits(text, pos, 2);
  if (!om || pos != text.size() || *oh > 23 || *om > 59) return std::nullopt;
  // Local time = UTC + offset, so UTC = local - offset.
  auto offset = hours{*oh} + minutes{*om};
  return FromTimePoint(zone == '+' ? local->time - offset : local->time + offset);
}

DateTime DateTime::Min() { return DateTime(MinTime); }
DateTime DateTime::Max() { return DateTime(MaxTime); }

std::string DateTime::ToString() const {
  auto dayStart = floor<days>(time);
  year_month_day date{dayStart};
  hh_mm_ss<Duration> clock{time - dayStart};
  std::string text = fmt::format("{:04}-{:02}-{:02}T{:02}:{:02}:{:02}", static_cast<int>(date.year()),
                                 static_cast<unsigned>(date.month()), static_cast<unsigned>(date.day()),
                                 clock.hours().count(), clock.minutes().count(), clock.seconds().count());
  if (auto fraction = clock.subseconds().count(); fraction != 0) {
    std::string digits = fmt::format("{:06}", fraction);
    digits.erase(digits.find_last_not_of('0') + 1);
    text += '.';
    text += digits;
  }
  text += 'Z';
  return text;
}

std::chrono::system_clock::time_point DateTime::ToSystemClock() const {
  using SystemDuration = system_clock::duration;
  // The clock's range in this type's unit, so that the comparison itself cannot overflow.
  const auto lowest = time_point_cast<Duration>(system_clock::time_point::min()) + Duration{1};
  const auto highest = time_point_cast<Duration>(system_clock::time_point::max()) - Duration{1};
  auto clamped = time < lowest ? lowest : time > highest ? highest : time;
  return time_point_cast<SystemDuration>(clamped);
}

DateTime DateTime::FromSystemClock(std::chrono::system_clock::time_point time) {
  auto converted = floor<Duration>(time);
  return DateTime(converted < MinTime ? MinTime : converted > MaxTime ? MaxTime : converted);
}

DateTime DateTime::Add(Duration offset) const {
  // Both ends lie far inside the 64-bit microsecond range, so only the offset itself can overflow.
  const auto room = std::numeric_limits<Duration::rep>::max() / 4;
  if (offset.count() > room) return Max();
  if (offset.count() < -room) return Min();
  auto moved = time + offset;
  return DateTime(moved < MinTime ? MinTime : moved > MaxTime ? MaxTime : moved);
}

}  // namespace Krothals
