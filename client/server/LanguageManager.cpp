/*
 * Loads the text table on first use and answers lookups in the column of the chosen language.
 * Instance() reads the settings, sets the column and then loads the rows; Get() afterwards only
 * reads. Changing the column needs no reload, because every row holds all four texts.
 */
#include "client/server/LanguageManager.h"

#include <algorithm>

#include "client/server/GameSettings.h"
#include "client/server/tables/TableBinding.h"
#include "client/shell/FileManager.h"
#include "platform/engine/Log.h"

namespace Krothals {

namespace {

constexpr std::string_view kPath = "Tables/LanguageTable";

}  // namespace

std::unique_ptr<LanguageManager>& LanguageManager::instance() {
  static std::unique_ptr<LanguageManager> made;
  return made;
}

LanguageManager& LanguageManager::Instance() {
  auto& made = instance();
  if (made) return *made;
  // Published before loading, so that what the load reaches sees this object.
  made.reset(new LanguageManager());
  // The object is already published, so a failed load must remove it again. Otherwise the next
  // call would return a manager without texts instead of trying once more.
  try {
    GameSettings::Current().Load();
    made->SetCurrentLanguageIndex(GameSettings::Current().Language);
    made->load();
  } catch (...) {
    made.reset();
    throw;
  }
  return *made;
}

void LanguageManager::Unload() { instance().reset(); }

void LanguageManager::load() {
  const std::string path(kPath);
  std::optional<nrbf::Graph> graph = FileManager::ResourceLoad(path);
  if (!graph) throw ResourceLoadError(path + " Load Failed. the stream cannot be read");
  auto rows = BindLanguageTable(*graph);
  if (!rows) {
    engine::Log::Error("Resource Load Failed " + path);
    engine::Log::Error(rows.What());
    throw ResourceLoadError(path + " Load Failed. " + rows.What());
  }
  // The map is created only after the rows were bound, so a failed load leaves languageList
  // without a value.
  Map& map = languageList.emplace();
  map.reserve(rows->size());
  // Keys and texts are moved out of the bound rows, which are not used again.
  for (auto& [key, texts] : rows.Value()) map.emplace(std::move(key), std::move(texts));
}

std::string LanguageManager::Get(std::string_view key) const {
  if (languageList) {
    auto it = languageList->find(key);
    // A null text gives an empty string without a log entry; only a missing key reaches the error
    // below.
    if (it != languageList->end()) return it->second[currentLanguageIndex].value_or(std::string());
  }
  engine::Log::Error("Key is not Exist : " + std::string(key));
  return {};
}

void LanguageManager::SetCurrentLanguageIndex(engine::SystemLanguage language) {
  auto it = std::find(SurportLanguage.begin(), SurportLanguage.end(), language);
  if (it == SurportLanguage.end()) it = std::find(SurportLanguage.begin(), SurportLanguage.end(), DefaultLanguage);
  // The position in SurportLanguage is the column in each row: ChineseSimplified gives 2, and an
  // unsupported language gives 1, that of English.
  currentLanguageIndex = static_cast<int32_t>(it - SurportLanguage.begin());
}

}  // namespace Krothals
