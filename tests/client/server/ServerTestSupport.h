#pragma once
// Shared pieces of the client server-side tests: an App on a manual clock whose resources hold
// the built content tables, with the process-wide tables, texts and settings forgotten before and
// after each test.
#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "client/server/GameSettings.h"
#include "client/server/LanguageManager.h"
#include "client/server/TableManager.h"
#include "client/server/TableResources.h"
#include "client/server/tables/TableBinding.h"
#include "platform/engine/App.h"
#include "platform/engine/TextAsset.h"
#include "tests/platform/engine/EngineTestSupport.h"

namespace servertest {

// Rows for small tables of a test; the columns not given keep their defaults.
inline ItemTable Item(int32_t id, int32_t type, int32_t subType = 0, std::optional<std::string> prefab = std::nullopt) {
  ItemTable row;
  row.Id = id;
  row.Type = type;
  row.SubType = subType;
  row.Prefab = std::move(prefab);
  return row;
}
inline UnitTable Unit(int32_t id, std::string prefabName, int32_t defaultSkin) {
  UnitTable row;
  row.Id = id;
  row.PrefabName = std::move(prefabName);
  row.DefaultSkin = defaultSkin;
  return row;
}
inline SkillLevelValueTable SkillValues(int32_t eventId, int32_t level, std::optional<std::vector<float>> values) {
  SkillLevelValueTable row;
  row.EventId = eventId;
  row.Level = level;
  row.Value = std::move(values);
  return row;
}

inline void ForgetClientState() {
  Krothals::TableManager::Unload();
  Krothals::LanguageManager::Unload();
  Krothals::GameSettings::Reset();
}

class ServerTest : public ::testing::Test {
 protected:
  ServerTest() {
    ForgetClientState();
    app.Facts().Language = engine::SystemLanguage::English;
    Krothals::AddTableResources(app.Resources());
  }
  ~ServerTest() override { ForgetClientState(); }

  // Replaces the resource "Tables/<Row>" by a table of `rows`.
  template <class Row>
  void SetTable(std::vector<std::pair<int32_t, Row>> rows) {
    auto bytes = WriteTable<Row>(std::span<const std::pair<int32_t, Row>>(rows));
    ASSERT_TRUE(bytes) << bytes.What();
    SetBytes(std::string("Tables/") + std::string(Row::ClassName), std::move(bytes).Value());
  }
  void SetBytes(const std::string& path, std::vector<uint8_t> bytes) {
    app.Resources().Add(path, std::make_shared<engine::TextAsset>(std::move(bytes)));
  }

  engine::App app{enginetest::ManualConfig()};
};

}  // namespace servertest
