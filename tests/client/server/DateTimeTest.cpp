// Server date-times: ISO 8601 texts read to UTC instants and written back, the zero date-time,
// the year bounds and conversions to the system clock.
#include <gtest/gtest.h>

#include <chrono>
#include <optional>
#include <string>

#include "client/server/DateTime.h"

namespace {

using Krothals::DateTime;
using namespace std::chrono;

struct ParseCase {
  const char* text;
  std::optional<std::string> written;  // none: the text must be refused
};

TEST(DateTimeTest, ParsesIsoTextsToUtc) {
  const ParseCase cases[] = {
      {"2027-01-02T07:57:08Z", "2027-01-02T07:57:08Z"},
      {"2027-01-02T07:57:08", "2027-01-02T07:57:08Z"},  // no zone: taken as it stands
      {"2027-01-02T09:57:08+02:00", "2027-01-02T07:57:08Z"},
      {"2027-01-01T23:30:00-08:30", "2027-01-02T08:00:00Z"},  // the offset moves it across midnight
      {"2027-01-02T07:57:08.5Z", "2027-01-02T07:57:08.5Z"},
      {"2027-01-02T07:57:08.1234567+00:00", "2027-01-02T07:57:08.123456Z"},  // past microseconds dropped
      {"2024-02-29T12:00:00Z", "2024-02-29T12:00:00Z"},
      {"0001-01-01T00:00:00", "0001-01-01T00:00:00Z"},
      {"9999-12-31T23:59:59.9999999Z", "9999-12-31T23:59:59.999999Z"},
      // Out of range, before or after the offset is applied.
      {"0000-12-31T23:59:59Z", std::nullopt},
      {"0001-01-01T00:30:00+01:00", std::nullopt},
      {"9999-12-31T23:30:00-01:00", std::nullopt},
      {"2023-02-29T00:00:00Z", std::nullopt},
      {"2027-13-01T00:00:00Z", std::nullopt},
      {"2027-01-02T24:00:00Z", std::nullopt},
      {"2027-01-02T07:60:00Z", std::nullopt},
      {"2027-01-02T07:57:60Z", std::nullopt},
      // Unreadable.
      {"", std::nullopt},
      {"yesterday", std::nullopt},
      {"2027-01-02", std::nullopt},
      {"2027-01-02T07:57", std::nullopt},
      {"2027-1-2T07:57:08Z", std::nullopt},
      {"2027-01-02 07:57:08", std::nullopt},
      {"2027-01-02T07:57:08.Z", std::nullopt},
      {"2027-01-02T07:57:08Zjunk", std::nullopt},
      {"2027-01-02T07:57:08+0200", std::nullopt},
      {"2027-01-02T07:57:08+02:00 ", std::nullopt},
      {"+2027-01-02T07:57:08Z", std::nullopt},
  };
  for (const auto& c : cases) {
    auto parsed = DateTime::Parse(c.text);
    ASSERT_EQ(parsed.has_value(), c.written.has_value()) << c.text;
    if (parsed) {
      EXPECT_EQ(parsed->ToString(), *c.written) << c.text;
      EXPECT_EQ(DateTime::Parse(parsed->ToString()), parsed) << c.text;
    }
  }
}

TEST(DateTimeTest, ZeroDateTimeAndBounds) {
  DateTime zero;
  EXPECT_TRUE(zero.IsZero());
  EXPECT_EQ(zero, DateTime::Min());
  EXPECT_EQ(zero.ToString(), "0001-01-01T00:00:00Z");
  EXPECT_FALSE(DateTime::Parse("0001-01-01T00:00:01Z")->IsZero());

  auto noon = *DateTime::FromCivil(2027, 1, 2, 12);
  EXPECT_EQ(noon.Add(hours{-12}), *DateTime::FromCivil(2027, 1, 2));
  EXPECT_EQ(noon - *DateTime::FromCivil(2027, 1, 1, 12), hours{24});
  EXPECT_LT(zero, noon);
  // Shifts saturate at the ends instead of leaving the years 1 to 9999.
  EXPECT_EQ(noon.Add(hours{24 * 365 * 9000}), DateTime::Max());
  EXPECT_EQ(noon.Add(DateTime::Duration::min()), DateTime::Min());
  EXPECT_FALSE(DateTime::FromTimePoint(DateTime::Min().Time() - DateTime::Duration{1}));
}

TEST(DateTimeTest, SystemClock) {
  auto noon = *DateTime::FromCivil(2027, 1, 2, 12, 0, 0, 250);
  auto expected = sys_days{year{2027} / January / 2} + hours{12} + microseconds{250};
  EXPECT_EQ(noon.ToSystemClock(), expected);
  EXPECT_EQ(DateTime::FromSystemClock(noon.ToSystemClock()), noon);
  // The zero date-time lies before what the nanosecond clock holds: clamped, not wrapped around.
  EXPECT_LT(DateTime::Min().ToSystemClock(), sys_days{year{1700} / January / 1});
  EXPECT_GT(DateTime::Max().ToSystemClock(), sys_days{year{2200} / January / 1});
}

}  // namespace
