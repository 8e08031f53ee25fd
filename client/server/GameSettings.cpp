/*
 * Holds the sound and language settings and moves them between memory and the key-value store.
 * Current() only makes the defaults; stored values arrive when Load() is called, as
 * LanguageManager does on its first use. The forms without arguments work on the current App's
 * store and do nothing without an App.
 */
#include "client/server/GameSettings.h"

#include <algorithm>
#include <memory>

#include "client/server/LanguageManager.h"
#include "platform/engine/App.h"

namespace Krothals {

namespace {

std::unique_ptr<GameSettings>& current() {
  static std::unique_ptr<GameSettings> made;
  return made;
}

}  // namespace

engine::SystemLanguage DeviceLanguage() {
  if (engine::App* app = engine::App::Current()) return app->Facts().Language;
  return engine::DefaultSystemLanguage();
}

GameSettings& GameSettings::Current() {
  auto& made = current();
  if (!made) {
    made = std::make_unique<GameSettings>();
    made->Language = DeviceLanguage();
  }
  return *made;
}

// References obtained from Current() earlier are dangling after this.
void GameSettings::Reset() { current().reset(); }

void GameSettings::Load() {
  engine::App* app = engine::App::Current();
  if (!app) return;
  Load(app->Prefs(), app->Facts().Language);
}

void GameSettings::Load(const engine::KeyValueStore& store, engine::SystemLanguage deviceLanguage) {
  // The music key marks that settings were saved at all. Without it every field keeps its value,
  // including the device language set by Current().
  if (!store.HasKey(KeyBGM)) return;
  IsOnBGM = store.GetInt(KeyBGM) == 1;
  IsOnSfx = store.GetInt(KeySfx, 0) == 1;
  if (store.HasKey(KeyLanguage)) {
    Language = static_cast<engine::SystemLanguage>(store.GetInt(KeyLanguage));
  } else {
    const auto& supported = LanguageManager::SurportLanguage;
    const bool isSupported = std::find(supported.begin(), supported.end(), deviceLanguage) != supported.end();
    Language = isSupported ? deviceLanguage : LanguageManager::DefaultLanguage;
  }
}

void GameSettings::Save() {
  engine::App* app = engine::App::Current();
  if (!app) return;
  Save(app->Prefs());
  // The other overload only sets the values; this call has the store save them.
  app->Prefs().Save();
}

void GameSettings::Save(engine::KeyValueStore& store) const {
  store.SetInt(KeyBGM, IsOnBGM ? 1 : 0);
  store.SetInt(KeySfx, IsOnSfx ? 1 : 0);
  store.SetInt(KeyLanguage, static_cast<int32_t>(Language));
}

}  // namespace Krothals
