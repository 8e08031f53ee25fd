#include "AppInfo.h"

#include <fmt/format.h>

#include <algorithm>
#include <random>

#include "KeyValueStore.h"
#include "Log.h"

#ifndef KROTHALS_APP_VERSION
#define KROTHALS_APP_VERSION "1.0.0"
#endif

namespace engine {

namespace {

constexpr size_t DeviceIdLength = 32;

bool IsDeviceId(const std::string& id) {
  return id.size() == DeviceIdLength && std::all_of(id.begin(), id.end(), [](char c) {
           return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f');
         });
}

std::string NewDeviceId() {
  std::random_device device;
  std::string id;
  for (int i = 0; i < 4; ++i) id += fmt::format("{:08x}", static_cast<uint32_t>(device()));
  return id;
}

}  // namespace

std::string DeviceUniqueId(KeyValueStore& store) {
  if (store.HasKey(DeviceUniqueIdKey)) {
    std::string stored = store.GetString(DeviceUniqueIdKey);
    if (IsDeviceId(stored)) return stored;
    Log::Warning("app info: the stored device id is malformed; making a new one");
  }
  std::string id = NewDeviceId();
  store.SetString(DeviceUniqueIdKey, id);
  store.Save();
  return id;
}

AppInfo DefaultAppInfo(KeyValueStore& store) {
  AppInfo info;
  info.Version = KROTHALS_APP_VERSION;
  info.DeviceUniqueId = DeviceUniqueId(store);
  info.Language = DefaultSystemLanguage();
  info.ScreenWidth = 1080;
  info.ScreenHeight = 1920;
  info.ScreenDpi = 440;
  info.SafeArea = {0, 0, static_cast<float>(info.ScreenWidth),
                   static_cast<float>(info.ScreenHeight)};
  return info;
}

}  // namespace engine
