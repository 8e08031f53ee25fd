// Settings in the key-value store, the text table's columns and fallbacks, and the constants.
#include <gtest/gtest.h>

#include "ServerTestSupport.h"
#include "client/server/Constants.h"
#include "platform/engine/Log.h"

namespace {

using engine::SystemLanguage;
using Krothals::GameSettings;
using Krothals::LanguageManager;
using servertest::ServerTest;

class LanguageManagerTest : public ServerTest {};

TEST_F(LanguageManagerTest, ColumnFollowsTheDeviceLanguageWithFallbackToEnglish) {
  struct Case {
    SystemLanguage Device;
    int32_t Column;
    const char* Ok;
  };
  const Case cases[] = {{SystemLanguage::Korean, 0, "확인"},
                        {SystemLanguage::English, 1, "OK"},
                        {SystemLanguage::ChineseSimplified, 2, "确定"},
                        {SystemLanguage::ChineseTraditional, 3, "確定"},
                        {SystemLanguage::French, 1, "OK"},
                        {SystemLanguage::Unknown, 1, "OK"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(engine::ToString(c.Device));
    servertest::ForgetClientState();
    app.Facts().Language = c.Device;
    LanguageManager& texts = LanguageManager::Instance();
    EXPECT_EQ(texts.CurrentLanguageIndex(), c.Column);
    EXPECT_EQ(texts.Get("ButtonOK"), c.Ok);
    // Nothing was stored: the first launch chooses without a saved setting.
    EXPECT_FALSE(app.Prefs().HasKey(GameSettings::KeyLanguage));
  }
}

TEST_F(LanguageManagerTest, FrenchDeviceKeepsItsCodeAndStillReadsEnglishAfterSaving) {
  app.Facts().Language = SystemLanguage::French;
  EXPECT_EQ(GameSettings::Current().Language, SystemLanguage::French);
  GameSettings::Current().Save();
  EXPECT_EQ(app.Prefs().GetInt(GameSettings::KeyLanguage), static_cast<int32_t>(SystemLanguage::French));

  servertest::ForgetClientState();
  LanguageManager& texts = LanguageManager::Instance();
  EXPECT_EQ(GameSettings::Current().Language, SystemLanguage::French);
  EXPECT_EQ(texts.CurrentLanguageIndex(), 1);
  EXPECT_EQ(texts.Get("ButtonCancel"), "Cancel");
}

TEST_F(LanguageManagerTest, MissingKeyIsLoggedAndGivesTheEmptyText) {
  LanguageManager& texts = LanguageManager::Instance();
  engine::LogCapture log;
  EXPECT_EQ(texts.Get("NoSuchKey"), "");
  EXPECT_EQ(log.Texts(engine::LogLevel::Error), std::vector<std::string>{"Key is not Exist : NoSuchKey"});
}

TEST_F(LanguageManagerTest, NullTextIsEmptyAndMissingTableFailsTheFirstUse) {
  std::vector<std::pair<std::string, LanguageRow>> rows{{"Half", {"반", std::nullopt, "半", "半"}}};
  auto bytes = WriteLanguageTable(rows);
  ASSERT_TRUE(bytes);
  SetBytes("Tables/LanguageTable", bytes.Value());
  EXPECT_EQ(LanguageManager::Instance().Get("Half"), "");

  servertest::ForgetClientState();
  app.Resources().Add("Tables/LanguageTable", nullptr);
  engine::LogCapture log;
  EXPECT_THROW(LanguageManager::Instance(), Krothals::ResourceLoadError);
  EXPECT_TRUE(log.Contains(engine::LogLevel::Info, "Resource Load Failed Tables/LanguageTable"));
}

TEST_F(LanguageManagerTest, SettingsLoadOnlyOnceSaved) {
  struct Case {
    const char* Name;
    std::vector<std::pair<std::string_view, int32_t>> Stored;
    SystemLanguage Device;
    bool Bgm, Sfx;
    SystemLanguage Language;
  };
  const Case cases[] = {
      {"never saved: defaults", {{GameSettings::KeySfx, 0}}, SystemLanguage::French, true, true, SystemLanguage::French},
      {"bgm 0, sfx never stored", {{GameSettings::KeyBGM, 0}}, SystemLanguage::Korean, false, false, SystemLanguage::Korean},
      {"no language stored, unsupported device", {{GameSettings::KeyBGM, 1}, {GameSettings::KeySfx, 1}},
       SystemLanguage::French, true, true, SystemLanguage::English},
      {"stored language", {{GameSettings::KeyBGM, 1}, {GameSettings::KeySfx, 0}, {GameSettings::KeyLanguage, 41}},
       SystemLanguage::Korean, true, false, SystemLanguage::ChineseTraditional},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    app.Prefs().DeleteAll();
    for (const auto& [key, value] : c.Stored) app.Prefs().SetInt(key, value);
    GameSettings::Reset();
    app.Facts().Language = c.Device;
    GameSettings& settings = GameSettings::Current();
    settings.Load();
    EXPECT_EQ(settings.IsOnBGM, c.Bgm);
    EXPECT_EQ(settings.IsOnSfx, c.Sfx);
    EXPECT_EQ(settings.Language, c.Language);
  }
  GameSettings& settings = GameSettings::Current();
  settings.IsOnBGM = false;
  settings.IsOnSfx = true;
  settings.Save();
  EXPECT_EQ(app.Prefs().GetInt(GameSettings::KeyBGM, -1), 0);
  EXPECT_EQ(app.Prefs().GetInt(GameSettings::KeySfx, -1), 1);
  EXPECT_EQ(app.Prefs().GetInt(GameSettings::KeyLanguage, -1), 41);
}

TEST(ConstantsTest, RenderTextureSizeFromTheScreenHeight) {
  EXPECT_EQ(Krothals::Constants::RenderTextureSize(1080).Width, 981);
  EXPECT_EQ(Krothals::Constants::RenderTextureSize(1080).Height, 1227);
  EXPECT_EQ(Krothals::Constants::RenderTextureSize(1920).Width, 1745);
  EXPECT_EQ(Krothals::Constants::RenderTextureSize(1920).Height, 2181);
}

}  // namespace
