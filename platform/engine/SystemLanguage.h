#pragma once
// The engine's language enumeration, in the engine's standard numbering (stored as a 32-bit code,
// e.g. in the settings), and the mapping from a POSIX locale to it.
#include <cstdint>
#include <optional>
#include <string_view>

namespace engine {

enum class SystemLanguage : int32_t {
  Afrikaans = 0,
  Arabic = 1,
  Basque = 2,
  Belarusian = 3,
  Bulgarian = 4,
  Catalan = 5,
  Chinese = 6,
  Czech = 7,
  Danish = 8,
  Dutch = 9,
  English = 10,
  Estonian = 11,
  Faroese = 12,
  Finnish = 13,
  French = 14,
  German = 15,
  Greek = 16,
  Hebrew = 17,
  Hungarian = 18,
  Icelandic = 19,
  Indonesian = 20,
  Italian = 21,
  Japanese = 22,
  Korean = 23,
  Latvian = 24,
  Lithuanian = 25,
  Norwegian = 26,
  Polish = 27,
  Portuguese = 28,
  Romanian = 29,
  Russian = 30,
  SerboCroatian = 31,
  Slovak = 32,
  Slovenian = 33,
  Spanish = 34,
  Swedish = 35,
  Thai = 36,
  Turkish = 37,
  Ukrainian = 38,
  Vietnamese = 39,
  ChineseSimplified = 40,
  ChineseTraditional = 41,
  Unknown = 42,
};

// The enumerator's name ("Korean", "ChineseSimplified"); "Unknown" for a code outside 0..42.
std::string_view ToString(SystemLanguage language);

// The language whose name is exactly `name` (case-sensitive), or none.
std::optional<SystemLanguage> ParseSystemLanguage(std::string_view name);

// Language of a POSIX locale name, language[_territory][.codeset][@modifier]: "ko_KR.UTF-8" is
// Korean, "zh_TW" ChineseTraditional, "zh_CN" and a bare "zh" ChineseSimplified, "en_US" English.
// "C", "POSIX", the empty name and unlisted languages are Unknown.
SystemLanguage LanguageFromLocale(std::string_view locale);

// The user's language from the environment: the first non-empty of LC_ALL, LC_MESSAGES and LANG
// (the precedence of POSIX for message texts), through LanguageFromLocale; Unknown when none is
// set.
SystemLanguage DefaultSystemLanguage();

}  // namespace engine
