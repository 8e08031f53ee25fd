#include <gtest/gtest.h>

#include <string>

#include "platform/simkit/Utf8.h"

using simkit::SanitizeUtf8;

namespace {
const std::string R = "\xEF\xBF\xBD";  // U+FFFD
}

TEST(Utf8Test, ReplacesEachMaximalSubpart) {
  struct Case {
    const char* name;
    std::string input;
    std::string expected;
  };
  const Case cases[] = {
      {"empty", "", ""},
      {"ascii with NUL", std::string("a\0b", 3), std::string("a\0b", 3)},
      {"valid 2/3/4-byte", "Zo\xC3\xAB \xEA\xB9\x80 \xF0\x9F\x98\x80",
       "Zo\xC3\xAB \xEA\xB9\x80 \xF0\x9F\x98\x80"},
      {"edges of the valid ranges", "\xC2\x80\xED\x9F\xBF\xEE\x80\x80\xF4\x8F\xBF\xBF",
       "\xC2\x80\xED\x9F\xBF\xEE\x80\x80\xF4\x8F\xBF\xBF"},
      {"truncated 2-byte at end", "a\xC3", "a" + R},
      {"truncated 3-byte is one subpart", "\xE2\x82", R},
      {"truncated 3-byte before ascii", "\xE2\x82x", R + "x"},
      {"truncated 4-byte is one subpart", "\xF0\x9F\x98", R},
      {"truncated then valid", "\xF0\x9F\xC3\xA9", R + "\xC3\xA9"},
      {"lone continuation", "\x80", R},
      {"two continuations", "\x80\xBF", R + R},
      {"overlong C0 80", "\xC0\x80", R + R},
      {"overlong C1 BF", "\xC1\xBF", R + R},
      {"overlong E0 80 80", "\xE0\x80\x80", R + R + R},
      {"overlong E0 9F BF", "\xE0\x9F\xBF", R + R + R},
      {"overlong F0 80 80 80", "\xF0\x80\x80\x80", R + R + R + R},
      {"surrogate ED A0 80", "\xED\xA0\x80", R + R + R},
      {"surrogate ED BF BF", "\xED\xBF\xBF", R + R + R},
      {"above U+10FFFF", "\xF4\x90\x80\x80", R + R + R + R},
      {"F5", "\xF5\x80\x80\x80", R + R + R + R},
      {"FE FF", "\xFE\xFF", R + R},
      {"five-byte form", "\xF8\x88\x80\x80\x80", R + R + R + R + R},
      // The example of the Unicode Standard (3.9, U+FFFD substitution of maximal subparts).
      {"standard example", "\x61\xF1\x80\x80\xE1\x80\xC2\x62\x80\x63\x80\xBF\x64",
       "a" + R + R + R + "b" + R + "c" + R + R + "d"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(SanitizeUtf8(c.input), c.expected) << c.name;
    // Output is always valid, so repairing again changes nothing.
    EXPECT_EQ(SanitizeUtf8(SanitizeUtf8(c.input)), c.expected) << c.name;
  }
}
