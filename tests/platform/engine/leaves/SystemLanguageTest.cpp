/*
 * Checks the language enum's numeric codes, its names in both directions, the mapping from locale
 * strings, and the choice of default language from the environment. The last test changes
 * variables of the whole process, so it saves them first and restores them at the end.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "platform/engine/SystemLanguage.h"

using engine::LanguageFromLocale;
using engine::ParseSystemLanguage;
using engine::SystemLanguage;

TEST(SystemLanguageTest, CodesAndNamesOfTheStandardNumbering) {
  struct Case {
    int32_t code;
    SystemLanguage language;
    const char* name;
  };
  for (const Case& c :
       {Case{0, SystemLanguage::Afrikaans, "Afrikaans"},
        Case{6, SystemLanguage::Chinese, "Chinese"}, Case{10, SystemLanguage::English, "English"},
        Case{14, SystemLanguage::French, "French"},
        Case{18, SystemLanguage::Hungarian, "Hungarian"},
        Case{23, SystemLanguage::Korean, "Korean"},
        Case{31, SystemLanguage::SerboCroatian, "SerboCroatian"},
        Case{39, SystemLanguage::Vietnamese, "Vietnamese"},
        Case{40, SystemLanguage::ChineseSimplified, "ChineseSimplified"},
        Case{41, SystemLanguage::ChineseTraditional, "ChineseTraditional"},
        Case{42, SystemLanguage::Unknown, "Unknown"}}) {
    // The codes are pinned as numbers, so inserting or reordering enumerators breaks this test
    // even though names would still parse.
    EXPECT_EQ(static_cast<int32_t>(c.language), c.code) << c.name;
    EXPECT_EQ(engine::ToString(c.language), c.name);
    EXPECT_EQ(ParseSystemLanguage(c.name), c.language);
  }
}

TEST(SystemLanguageTest, EveryCodeHasADistinctNameThatParsesBack) {
  // The round trip also proves the names distinct: if two codes shared a name, at least one of
  // them would parse back to the other.
  for (int32_t code = 0; code <= 42; ++code) {
    const auto language = static_cast<SystemLanguage>(code);
    EXPECT_EQ(ParseSystemLanguage(engine::ToString(language)), language) << code;
  }
  // Codes just outside 0 to 42 give the name "Unknown" and do not fail.
  EXPECT_EQ(engine::ToString(static_cast<SystemLanguage>(43)), "Unknown");
  EXPECT_EQ(engine::ToString(static_cast<SystemLanguage>(-1)), "Unknown");
  // Parsing wants the exact name: a misspelling or a different case gives no value, which is not
  // the same as SystemLanguage::Unknown.
  EXPECT_EQ(ParseSystemLanguage("Hugarian"), std::nullopt);
  EXPECT_EQ(ParseSystemLanguage("korean"), std::nullopt);
}

TEST(SystemLanguageTest, LocaleMapping) {
  struct Case {
    const char* locale;
    SystemLanguage language;
  };
  // The part before the region, encoding or modifier decides, whatever its case, so "FR_ca" is
  // French. Chinese needs more: TW, HK or the script Hant gives Traditional, while CN, SG or a
  // bare "zh" gives Simplified. "iw" is the older code for Hebrew.
  for (const Case& c : {
           Case{"ko_KR.UTF-8", SystemLanguage::Korean},
           Case{"ko", SystemLanguage::Korean},
           Case{"en_US", SystemLanguage::English},
           Case{"en_GB.ISO-8859-1", SystemLanguage::English},
           Case{"fr_FR@euro", SystemLanguage::French},
           Case{"FR_ca", SystemLanguage::French},
           Case{"zh_CN.UTF-8", SystemLanguage::ChineseSimplified},
           Case{"zh_SG", SystemLanguage::ChineseSimplified},
           Case{"zh", SystemLanguage::ChineseSimplified},
           Case{"zh_TW", SystemLanguage::ChineseTraditional},
           Case{"zh_HK.UTF-8", SystemLanguage::ChineseTraditional},
           Case{"zh-Hant-TW", SystemLanguage::ChineseTraditional},
           Case{"zh_Hant", SystemLanguage::ChineseTraditional},
           Case{"ja_JP", SystemLanguage::Japanese},
           Case{"nb_NO", SystemLanguage::Norwegian},
           Case{"iw_IL", SystemLanguage::Hebrew},
           Case{"pt_BR", SystemLanguage::Portuguese},
           Case{"C", SystemLanguage::Unknown},
           Case{"C.UTF-8", SystemLanguage::Unknown},
           Case{"POSIX", SystemLanguage::Unknown},
           Case{"", SystemLanguage::Unknown},
           Case{"xx_YY", SystemLanguage::Unknown},
       }) {
    EXPECT_EQ(LanguageFromLocale(c.locale), c.language) << c.locale;
  }
}

TEST(SystemLanguageTest, DefaultLanguageTakesLcAllThenLcMessagesThenLang) {
  const char* names[] = {"LC_ALL", "LC_MESSAGES", "LANG"};
  std::string saved[3];
  // Kept apart from the saved text because a variable set to an empty string must be restored as
  // empty, not removed.
  bool had[3];
  for (int i = 0; i < 3; ++i) {
    const char* value = std::getenv(names[i]);
    had[i] = value != nullptr;
    // Copied before the unset below, after which the pointer may no longer be valid.
    if (had[i]) saved[i] = value;
    ::unsetenv(names[i]);
  }

  // From here the variables are added from the weakest to the strongest, so each new value has to
  // win over those already set.
  EXPECT_EQ(engine::DefaultSystemLanguage(), SystemLanguage::Unknown);
  ::setenv("LANG", "ko_KR.UTF-8", 1);
  EXPECT_EQ(engine::DefaultSystemLanguage(), SystemLanguage::Korean);
  ::setenv("LC_MESSAGES", "zh_TW", 1);
  EXPECT_EQ(engine::DefaultSystemLanguage(), SystemLanguage::ChineseTraditional);
  ::setenv("LC_ALL", "", 1);  // empty counts as unset
  // The empty LC_ALL is passed over, so LC_MESSAGES still decides.
  EXPECT_EQ(engine::DefaultSystemLanguage(), SystemLanguage::ChineseTraditional);
  ::setenv("LC_ALL", "fr_FR", 1);
  EXPECT_EQ(engine::DefaultSystemLanguage(), SystemLanguage::French);

  for (int i = 0; i < 3; ++i) {
    if (had[i])
      ::setenv(names[i], saved[i].c_str(), 1);
    else
      ::unsetenv(names[i]);
  }
}
