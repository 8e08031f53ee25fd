#pragma once
// Facts about the app and the device that the client reads: version, device id, language,
// screen size, density and safe area. Every field is plain and settable; DefaultAppInfo fills the
// values of the headless client.
#include <string>
#include <string_view>

#include "SystemLanguage.h"

namespace engine {

class KeyValueStore;

struct AppInfo {
  // A screen rectangle in pixels, origin at the lower left corner.
  struct Rect {
    float X = 0;
    float Y = 0;
    float Width = 0;
    float Height = 0;

    bool operator==(const Rect&) const = default;
  };

  std::string Version;
  std::string DeviceUniqueId;
  SystemLanguage Language = SystemLanguage::English;
  int ScreenWidth = 0;   // pixels
  int ScreenHeight = 0;  // pixels
  float ScreenDpi = 0;   // dots per inch
  Rect SafeArea;
};

// Store key of the device id.
inline constexpr std::string_view DeviceUniqueIdKey = "engine.DeviceUniqueId";

// The headless client's defaults: the version given at build time (KROTHALS_APP_VERSION) or
// "1.0.0"; the device id from `store` (made once, see DeviceUniqueId); the language of the
// environment's locale; a 1080x1920 screen at 440 dpi whose safe area is the whole screen.
AppInfo DefaultAppInfo(KeyValueStore& store);

// The device id kept in `store`: 32 lower-case hex digits (128 random bits from the system's
// entropy source), made and stored on the first call and the same on every later run that uses
// the same store. A stored value of another form is replaced by a new id, with a warning.
std::string DeviceUniqueId(KeyValueStore& store);

}  // namespace engine
