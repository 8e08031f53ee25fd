// Formatting texts with arguments: never a failure, placeholders without a readable argument kept.
#include <gtest/gtest.h>

#include <limits>
#include <locale>
#include <string>
#include <vector>

#include "client/server/TextFormat.h"

namespace {

using Krothals::FormatArg;
using Krothals::FormatText;

TEST(TextFormatTest, Forms) {
  struct Case {
    const char* Format;
    std::vector<FormatArg> Args;
    const char* Expected;
  };
  const Case cases[] = {
      {"{0} of {1}", {3, "ten"}, "3 of ten"},
      {"{1}{0}{1}", {"a", "b"}, "bab"},
      {"{0}", {0.7f}, "0.7"},
      {"{0}", {14.0f}, "14"},
      {"{0}", {1234567.0f}, "1234567"},
      {"{0}", {12345678.0f}, "1.234568E+07"},
      {"{0}", {0.1f + 0.2f}, "0.3"},
      {"{0}", {-2.5f}, "-2.5"},
      {"{0}", {0.00001f}, "1E-05"},
      {"{0}", {std::numeric_limits<float>::quiet_NaN()}, "NaN"},
      {"{0}", {-std::numeric_limits<float>::infinity()}, "-Infinity"},
      {"{0:F2}", {30.000002f}, "30.00"},
      {"{0:F2}", {7}, "7.00"},
      {"{0:F0}", {2.5f}, "2"},
      {"{0:D3}", {-7}, "-007"},
      {"{0:F2}", {"text"}, "text"},
      {"{0,5}|{1,-3}|", {12, "a"}, "   12|a  |"},
      {"{{0}} {0}", {1}, "{0} 1"},
      // Too few or unreadable: as written.
      {"{0} and {1}", {5}, "5 and {1}"},
      {"{0}", {}, "{0}"},
      {"{x} {-1} {0:Q} {0,y} { 0}", {5}, "{x} {-1} {0:Q} {0,y} { 0}"},
      {"open { brace {0", {5}, "open { brace {0"},
      {"close } brace", {5}, "close } brace"},
      {"{{0}", {5}, "{0}"},
      {"{99999999999}", {5}, "{99999999999}"},
      {"{0,1000000}", {5}, "{0,1000000}"},
  };
  for (const Case& c : cases) EXPECT_EQ(FormatText(c.Format, c.Args), c.Expected) << c.Format;
}

TEST(TextFormatTest, DecimalPointIsAlwaysADot) {
  // A global locale with a decimal comma must not change the texts.
  struct CommaPoint : std::numpunct<char> {
    char do_decimal_point() const override { return ','; }
  };
  const std::locale before = std::locale::global(std::locale(std::locale::classic(), new CommaPoint));
  const std::string text = FormatText("{0} {0:F2} {1:F1}", {0.5f, 3});
  std::locale::global(before);
  EXPECT_EQ(text, "0.5 0.50 3.0");
}

}  // namespace
