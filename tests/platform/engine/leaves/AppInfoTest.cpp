/*
 * Checks the defaults reported without a real device, and the device id that is kept in a
 * key-value store. The id is made on first request and written to the store, so its lifetime is
 * that of the store and not of the process.
 */
#include <gtest/gtest.h>

#include <algorithm>

#include "TempFolder.h"
#include "platform/engine/AppInfo.h"
#include "platform/engine/KeyValueStore.h"
#include "platform/engine/Log.h"

using engine::AppInfo;
using engine::FileKeyValueStore;
using engine::MemoryKeyValueStore;

TEST(AppInfoTest, HeadlessDefaults) {
  MemoryKeyValueStore store;
  const AppInfo info = engine::DefaultAppInfo(store);
  EXPECT_FALSE(info.Version.empty());
  EXPECT_EQ(info.ScreenWidth, 1080);
  EXPECT_EQ(info.ScreenHeight, 1920);
  EXPECT_EQ(info.ScreenDpi, 440.0f);
  EXPECT_EQ(info.SafeArea, (AppInfo::Rect{0, 0, 1080, 1920}));
  EXPECT_EQ(info.Language, engine::DefaultSystemLanguage());
}

TEST(AppInfoTest, DeviceIdIsRandomHexMadeOnceAndStableAcrossRuns) {
  TempFolder folder;
  std::string first;
  {
    // The inner scope ends this store before the folder is opened again, which stands in for a
    // second run of the program.
    FileKeyValueStore store(folder.Path());
    first = engine::DefaultAppInfo(store).DeviceUniqueId;
    EXPECT_EQ(engine::DeviceUniqueId(store), first);
  }
  EXPECT_EQ(first.size(), 32u);
  EXPECT_TRUE(std::all_of(first.begin(), first.end(), [](char c) {
    return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f');
  })) << first;
  FileKeyValueStore reopened(folder.Path());
  EXPECT_EQ(engine::DeviceUniqueId(reopened), first);

  // Another device (another store) gets another id.
  MemoryKeyValueStore other;
  EXPECT_NE(engine::DeviceUniqueId(other), first);
}

TEST(AppInfoTest, MalformedStoredDeviceIdIsReplacedWithAWarning) {
  MemoryKeyValueStore store;
  // An integer under the id's key reads as a missing text, so a new id is made and overwrites it,
  // with exactly one warning.
  store.SetInt(engine::DeviceUniqueIdKey, 5);
  engine::LogCapture capture;
  const std::string id = engine::DeviceUniqueId(store);
  EXPECT_EQ(id.size(), 32u);
  EXPECT_EQ(store.GetString(engine::DeviceUniqueIdKey), id);
  EXPECT_EQ(capture.Texts(engine::LogLevel::Warning).size(), 1u);
}
