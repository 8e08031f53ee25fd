// Reading binary resources as MS-NRBF streams: missing, unreadable and good resources.
#include <gtest/gtest.h>

#include <array>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "client/shell/FileManager.h"
#include "platform/engine/App.h"
#include "platform/engine/Log.h"
#include "platform/engine/TextAsset.h"
#include "platform/nrbf/Binding.h"
#include "platform/nrbf/Dictionary.h"
#include "platform/nrbf/Writer.h"
#include "tests/platform/engine/EngineTestSupport.h"

namespace {

using Krothals::FileManager;
using Krothals::ResourceLoadError;

class FileManagerTest : public ::testing::Test {
 protected:
  // ResourceLoad is static and takes only a path, so putting the bytes into this app's resources
  // is what lets it find them.
  void Add(const std::string& path, std::vector<uint8_t> bytes) {
    app.Resources().Add(path, std::make_shared<engine::TextAsset>(std::move(bytes)));
  }
  engine::App app{enginetest::ManualConfig()};
};

TEST_F(FileManagerTest, ReadsTheRootObjectOfABinaryAsset) {
  using Row = std::array<std::optional<std::string>, 1>;
  const std::vector<std::pair<std::string, Row>> rows{{"Key", Row{"Text"}}};
  // A table of one row is written to bytes and read back, so the test needs no stored file.
  auto graph = nrbf::TableGraph<std::string, Row>(rows, "Lib", "Table");
  ASSERT_TRUE(graph);
  auto bytes = nrbf::Write(graph.Value());
  ASSERT_TRUE(bytes);
  Add("Tables/Small", bytes.Value());

  // The capture starts after the asset is in place, so an empty log speaks for the load alone.
  engine::LogCapture log;
  std::optional<nrbf::Graph> read = FileManager::ResourceLoad("Tables/Small");
  ASSERT_TRUE(read);
  auto entries = nrbf::DictionaryEntries(*read);
  ASSERT_TRUE(entries);
  EXPECT_EQ(entries->size(), 1u);
  EXPECT_TRUE(log.Messages().empty());
}

TEST_F(FileManagerTest, MissingOrNonBinaryAssetIsLoggedAndThrows) {
  // A template is a resource but no TextAsset, so this path exists and must still fail like one
  // with nothing under it.
  app.Resources().AddTemplate("Tables/NotText", [](engine::GameObject&) {});
  for (const std::string path : {"Tables/Nothing", "Tables/NotText"}) {
    engine::LogCapture log;
    try {
      FileManager::ResourceLoad(path);
      // This records a failure without leaving the loop, so the second path is tried as well.
      ADD_FAILURE() << "no failure for " << path;
    } catch (const ResourceLoadError& e) {
      EXPECT_EQ(e.what(), path + " Load Failed. textAsset is null");
    }
    EXPECT_EQ(log.Messages(), (std::vector<engine::LogMessage>{{engine::LogLevel::Info, "Resource Load Failed " + path}}));
  }
}

TEST_F(FileManagerTest, UnreadableBytesAreLoggedAndGiveNone) {
  Add("Tables/Broken", {0x00, 0x01, 0x00, 0x00, 0x00, 0xFF});
  engine::LogCapture log;
  // Bytes that exist but cannot be parsed give an empty optional, where a missing asset throws.
  EXPECT_FALSE(FileManager::ResourceLoad("Tables/Broken"));
  const auto errors = log.Texts(engine::LogLevel::Error);
  // The count is asserted first because the lines below index into the list.
  ASSERT_EQ(errors.size(), 2u);
  EXPECT_EQ(errors[0], "Resource Load Failed Tables/Broken");
  // Only one word of the reader's detail is checked, so the rest of its wording may change.
  EXPECT_NE(errors[1].find("offset"), std::string::npos) << errors[1];
}

}  // namespace
