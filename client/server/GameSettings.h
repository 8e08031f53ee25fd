#pragma once
// The user's device settings: music, sound effects and the text language, kept in the engine's
// key-value store as integers under "setting_bgm", "setting_sfx" and "setting_language".
#include <string_view>

#include "platform/engine/KeyValueStore.h"
#include "platform/engine/SystemLanguage.h"

namespace Krothals {

class GameSettings {
 public:
  static constexpr std::string_view KeyBGM = "setting_bgm";
  static constexpr std::string_view KeySfx = "setting_sfx";
  static constexpr std::string_view KeyLanguage = "setting_language";

  bool IsOnBGM = true;
  bool IsOnSfx = true;
  engine::SystemLanguage Language = engine::SystemLanguage::English;

  // The process-wide settings, made on first read with both sounds on and the device's language
  // (that of the current App, else of the environment).
  static GameSettings& Current();
  // Drops the process-wide settings; the next Current() makes them anew (tests).
  static void Reset();

  // Reads the stored settings, only when they were saved once ("setting_bgm" is stored): a missing
  // "setting_sfx" counts as off; a missing "setting_language" gives the device's language when it
  // is one of the four supported ones, else English. The first form uses the current App's store.
  void Load();
  void Load(const engine::KeyValueStore& store, engine::SystemLanguage deviceLanguage);
  // Stores the three settings (booleans as 1 or 0, the language as its code) and saves the store.
  void Save();
  void Save(engine::KeyValueStore& store) const;
};

// The device's language: that of the current App's facts, else of the environment.
engine::SystemLanguage DeviceLanguage();

}  // namespace Krothals
