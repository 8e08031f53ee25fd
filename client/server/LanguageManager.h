#pragma once
// The text table in four languages and its lookup. The table is the resource
// "Tables/LanguageTable": a map from key to four texts, in the column order of SurportLanguage.
#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>

#include "client/server/tables/LanguageRow.h"
#include "platform/engine/SystemLanguage.h"

namespace Krothals {

class LanguageManager {
 public:
  // The supported languages, in the column order of the text table.
  static constexpr std::array<engine::SystemLanguage, 4> SurportLanguage{
      engine::SystemLanguage::Korean, engine::SystemLanguage::English, engine::SystemLanguage::ChineseSimplified,
      engine::SystemLanguage::ChineseTraditional};
  static constexpr engine::SystemLanguage DefaultLanguage = engine::SystemLanguage::English;

  // Made on the first read: loads the settings, takes the column of their language and loads the
  // text table. A text table that is missing or cannot be read is logged and throws
  // ResourceLoadError (the client cannot run without its texts); the next read tries again.
  static LanguageManager& Instance();
  // Forgets the loaded texts; the next Instance() loads them again (tests).
  static void Unload();

  // The text of `key` in the current column; the empty text when the table has a null there. A key
  // the table lacks logs the error "Key is not Exist : <key>" and gives the empty text.
  std::string Get(std::string_view key) const;
  // The column of `language`; a language that is not supported uses English's.
  void SetCurrentLanguageIndex(engine::SystemLanguage language);
  int32_t CurrentLanguageIndex() const { return currentLanguageIndex; }

 private:
  struct KeyHash {
    using is_transparent = void;
    size_t operator()(std::string_view s) const { return std::hash<std::string_view>{}(s); }
  };
  using Map = std::unordered_map<std::string, LanguageRow, KeyHash, std::equal_to<>>;

  LanguageManager() = default;
  void load();
  static std::unique_ptr<LanguageManager>& instance();

  std::optional<Map> languageList;
  int32_t currentLanguageIndex = 1;
};

}  // namespace Krothals
