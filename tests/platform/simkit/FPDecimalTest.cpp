#include "platform/simkit/FPDecimal.h"

#include <gtest/gtest.h>

using namespace simkit;

TEST(FPDecimalTest, RoundsHalfAwayFromZeroFromTheDigits) {
  struct Case {
    const char* Text;
    int64_t Raw;
  };
  const Case cases[] = {
      {"0", 0},
      {"-0", 0},
      {"1", 65536},
      {"1.2", 78643},             // 78643.2
      {"-1.2", -78643},
      {"0.5", 32768},
      {"0.1", 6554},              // 6553.6
      {"-0.1", -6554},
      {"0.7", 45875},             // 45875.2
      {"9.8", 642253},            // 642252.8
      // 1 / 131072 is exactly half a raw unit: away from zero on both sides.
      {"0.00000762939453125", 1},
      {"-0.00000762939453125", -1},
      {"0.00000762939453124", 0},
      {"-0.00000762939453124", 0},
      {"0.00002288818359375", 2},  // 1.5 raw
      // More digits than any double holds: only the exact value decides.
      {"0.000007629394531250000000000000001", 1},
      {"0.000007629394531249999999999999999", 0},
      {"1.00000762939453125", 65537},
      {"12345.678901234567890123456789", 809086412},  // 809086412.47...
      {"2.5e-1", 16384},
      {"25E-2", 16384},
      {"1e3", 65536000},
      {"0.0000001", 0},
      {"1e-30", 0},
      // The edges of the range.
      {"140737488355327.99998474121", INT64_MAX},  // (2^63 - 1) / 65536
      {"-140737488355328", INT64_MIN},
  };
  for (const Case& c : cases) {
    auto fp = FPFromDecimal(c.Text);
    ASSERT_TRUE(fp.Ok()) << c.Text << ": " << fp.Error();
    EXPECT_EQ(fp.Value().RawValue, c.Raw) << c.Text;
  }
}

TEST(FPDecimalTest, RefusesWhatIsNotADecimalOrOutOfRange) {
  for (const char* text : {"", "-", ".5", "1.", "1.2.3", "+1", "1e", "1e+", "0x10", "1,5", " 1", "1 ", "nan", "--1"}) {
    auto fp = FPFromDecimal(text);
    EXPECT_FALSE(fp.Ok()) << text;
    EXPECT_NE(fp.Error().find("is not a decimal number"), std::string::npos) << text;
  }
  for (const char* text : {"140737488355328", "-140737488355328.00001", "1e19", "100000000000000000000000", "1e999999999999"}) {
    auto fp = FPFromDecimal(text);
    EXPECT_FALSE(fp.Ok()) << text;
    EXPECT_NE(fp.Error().find("out of the FP range"), std::string::npos) << text;
  }
}
