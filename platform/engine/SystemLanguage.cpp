#include "SystemLanguage.h"

#include <array>
#include <cstdlib>
#include <string>

namespace engine {

namespace {

constexpr std::array<std::string_view, 43> LanguageNames = {
    "Afrikaans",
    "Arabic",
    "Basque",
    "Belarusian",
    "Bulgarian",
    "Catalan",
    "Chinese",
    "Czech",
    "Danish",
    "Dutch",
    "English",
    "Estonian",
    "Faroese",
    "Finnish",
    "French",
    "German",
    "Greek",
    "Hebrew",
    "Hungarian",
    "Icelandic",
    "Indonesian",
    "Italian",
    "Japanese",
    "Korean",
    "Latvian",
    "Lithuanian",
    "Norwegian",
    "Polish",
    "Portuguese",
    "Romanian",
    "Russian",
    "SerboCroatian",
    "Slovak",
    "Slovenian",
    "Spanish",
    "Swedish",
    "Thai",
    "Turkish",
    "Ukrainian",
    "Vietnamese",
    "ChineseSimplified",
    "ChineseTraditional",
    "Unknown",
};

struct LanguageCode {
  std::string_view Code;  // ISO 639-1 (and the legacy codes some systems still report)
  SystemLanguage Language;
};

constexpr LanguageCode LanguageCodes[] = {
    {"af", SystemLanguage::Afrikaans},     {"ar", SystemLanguage::Arabic},
    {"eu", SystemLanguage::Basque},        {"be", SystemLanguage::Belarusian},
    {"bg", SystemLanguage::Bulgarian},     {"ca", SystemLanguage::Catalan},
    {"cs", SystemLanguage::Czech},         {"da", SystemLanguage::Danish},
    {"nl", SystemLanguage::Dutch},         {"en", SystemLanguage::English},
    {"et", SystemLanguage::Estonian},      {"fo", SystemLanguage::Faroese},
    {"fi", SystemLanguage::Finnish},       {"fr", SystemLanguage::French},
    {"de", SystemLanguage::German},        {"el", SystemLanguage::Greek},
    {"he", SystemLanguage::Hebrew},        {"iw", SystemLanguage::Hebrew},
    {"hu", SystemLanguage::Hungarian},     {"is", SystemLanguage::Icelandic},
    {"id", SystemLanguage::Indonesian},    {"in", SystemLanguage::Indonesian},
    {"it", SystemLanguage::Italian},       {"ja", SystemLanguage::Japanese},
    {"ko", SystemLanguage::Korean},        {"lv", SystemLanguage::Latvian},
    {"lt", SystemLanguage::Lithuanian},    {"no", SystemLanguage::Norwegian},
    {"nb", SystemLanguage::Norwegian},     {"nn", SystemLanguage::Norwegian},
    {"pl", SystemLanguage::Polish},        {"pt", SystemLanguage::Portuguese},
    {"ro", SystemLanguage::Romanian},      {"ru", SystemLanguage::Russian},
    {"sh", SystemLanguage::SerboCroatian}, {"sr", SystemLanguage::SerboCroatian},
    {"hr", SystemLanguage::SerboCroatian}, {"bs", SystemLanguage::SerboCroatian},
    {"sk", SystemLanguage::Slovak},        {"sl", SystemLanguage::Slovenian},
    {"es", SystemLanguage::Spanish},       {"sv", SystemLanguage::Swedish},
    {"th", SystemLanguage::Thai},          {"tr", SystemLanguage::Turkish},
    {"uk", SystemLanguage::Ukrainian},     {"vi", SystemLanguage::Vietnamese},
};

std::string Lower(std::string_view text) {
  std::string out(text);
  for (char& c : out)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return out;
}

// Chinese in traditional script: Taiwan, Hong Kong or Macau, or an explicit Hant script, in any
// part of the territory ("TW", "Hant_TW", "Hant") or the modifier ("@Hant").
bool IsTraditionalChinese(std::string_view territory, std::string_view modifier) {
  const std::string parts = Lower(territory) + "_" + Lower(modifier);
  size_t begin = 0;
  while (begin <= parts.size()) {
    size_t end = parts.find_first_of("_-", begin);
    if (end == std::string::npos) end = parts.size();
    const std::string_view part = std::string_view(parts).substr(begin, end - begin);
    if (part == "tw" || part == "hk" || part == "mo" || part == "hant") return true;
    begin = end + 1;
  }
  return false;
}

}  // namespace

std::string_view ToString(SystemLanguage language) {
  const auto code = static_cast<int32_t>(language);
  if (code < 0 || code >= static_cast<int32_t>(LanguageNames.size())) return "Unknown";
  return LanguageNames[static_cast<size_t>(code)];
}

std::optional<SystemLanguage> ParseSystemLanguage(std::string_view name) {
  for (size_t i = 0; i < LanguageNames.size(); ++i)
    if (LanguageNames[i] == name) return static_cast<SystemLanguage>(i);
  return std::nullopt;
}

SystemLanguage LanguageFromLocale(std::string_view locale) {
  // language[_territory][.codeset][@modifier]; "-" is accepted as the territory separator too.
  std::string_view modifier;
  if (const size_t at = locale.find('@'); at != std::string_view::npos) {
    modifier = locale.substr(at + 1);
    locale = locale.substr(0, at);
  }
  if (const size_t dot = locale.find('.'); dot != std::string_view::npos)
    locale = locale.substr(0, dot);
  std::string_view territory;
  if (const size_t sep = locale.find_first_of("_-"); sep != std::string_view::npos) {
    territory = locale.substr(sep + 1);
    locale = locale.substr(0, sep);
  }
  const std::string language = Lower(locale);
  if (language == "zh")
    return IsTraditionalChinese(territory, modifier) ? SystemLanguage::ChineseTraditional
                                                     : SystemLanguage::ChineseSimplified;
  for (const LanguageCode& entry : LanguageCodes)
    if (entry.Code == language) return entry.Language;
  return SystemLanguage::Unknown;
}

SystemLanguage DefaultSystemLanguage() {
  for (const char* name : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
    const char* value = std::getenv(name);
    if (value != nullptr && value[0] != '\0') return LanguageFromLocale(value);
  }
  return SystemLanguage::Unknown;
}

}  // namespace engine
