/*
 * Checks the two forms of the key-value store. The contract tests run once for memory and once for
 * file, so both must agree on defaults, types and deletion. The remaining tests look at the file
 * form's disk behaviour: each change is written as it happens, files and folders are private, a
 * damaged file is moved aside, and a failed write loses nothing held in memory. They mostly open a
 * second store on the same folder, since only that shows what really reached the disk.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>

#include "TempFolder.h"
#include "platform/engine/KeyValueStore.h"
#include "platform/engine/Log.h"

using engine::FileKeyValueStore;
using engine::KeyValueStore;
using engine::LogCapture;
using engine::LogLevel;
using engine::MemoryKeyValueStore;

namespace {

// Binary mode keeps the bytes as they are, so damaged content can be compared exactly. A missing
// file reads as an empty string.
std::string ReadFile(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream bytes;
  bytes << in.rdbuf();
  return bytes.str();
}

void WriteFile(const std::filesystem::path& path, const std::string& bytes) {
  // The temporary stream closes at the end of the statement, so the bytes are on disk before the
  // caller goes on.
  std::ofstream(path, std::ios::binary) << bytes;
}

mode_t FileMode(const std::filesystem::path& path) {
  struct stat info {};
  EXPECT_EQ(::stat(path.c_str(), &info), 0) << path;
  // The mask drops the file type bits and keeps the permission bits, so the result compares
  // directly with values such as 0600.
  return info.st_mode & 07777;
}

std::vector<std::string> FolderEntries(const std::filesystem::path& folder) {
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(folder))
    names.push_back(entry.path().filename().string());
  // Directory iteration has no specified order, so the names are sorted to make comparisons
  // stable.
  std::sort(names.begin(), names.end());
  return names;
}

}  // namespace

// The read/write rules hold for both forms alike.
class KeyValueStoreContract : public testing::TestWithParam<bool> {
 protected:
  void SetUp() override {
    if (GetParam())
      store = std::make_unique<FileKeyValueStore>(folder.Path());
    else
      store = std::make_unique<MemoryKeyValueStore>();
  }
  // Declared before the store, so the store is destroyed first, while its folder still exists.
  TempFolder folder;
  std::unique_ptr<KeyValueStore> store;
};

TEST_P(KeyValueStoreContract, ReadsMissingKeysAndWrongTypesAsTheDefault) {
  EXPECT_FALSE(store->HasKey("setting_bgm"));
  EXPECT_EQ(store->GetInt("setting_bgm", 7), 7);
  EXPECT_EQ(store->GetString("UserAccount", "none"), "none");

  store->SetInt("setting_bgm", 0);
  store->SetString("UserAccount", "guest:abc");
  EXPECT_TRUE(store->HasKey("setting_bgm"));
  // A stored 0 is a value, not a missing key, so the default of 7 must not appear.
  EXPECT_EQ(store->GetInt("setting_bgm", 7), 0);
  EXPECT_EQ(store->GetString("UserAccount"), "guest:abc");
  // Wrong type: the default, not a conversion.
  EXPECT_EQ(store->GetString("setting_bgm", "d"), "d");
  EXPECT_EQ(store->GetInt("UserAccount", -1), -1);

  // Setting a key with the other type replaces the type too.
  store->SetString("setting_bgm", "1");
  EXPECT_EQ(store->GetInt("setting_bgm", -1), -1);
  EXPECT_EQ(store->GetString("setting_bgm"), "1");
}

TEST_P(KeyValueStoreContract, DeletesOneKeyOrAll) {
  store->SetInt("NewPilotCount", 2);
  store->SetInt("NewRobotCount", 3);
  store->SetString("UserAccount", "google:1");
  store->DeleteKey("UserAccount");
  // Deleting an unknown key is allowed and leaves the others alone.
  store->DeleteKey("never-set");
  EXPECT_FALSE(store->HasKey("UserAccount"));
  EXPECT_EQ(store->GetInt("NewPilotCount"), 2);
  store->DeleteAll();
  EXPECT_FALSE(store->HasKey("NewPilotCount"));
  EXPECT_FALSE(store->HasKey("NewRobotCount"));
  EXPECT_TRUE(store->Save());
}

// The parameter is true for the file form; the lambda turns it into a readable test name suffix.
INSTANTIATE_TEST_SUITE_P(Forms, KeyValueStoreContract, testing::Values(false, true),
                         [](const auto& info) { return info.param ? "File" : "Memory"; });

class FileKeyValueStoreTest : public testing::Test {
 protected:
  TempFolder temp;
  // Two levels are missing, so opening or writing has to create the parent as well. The
  // initializers build on each other, so temp, folder and file must stay in this order.
  std::filesystem::path folder = temp.Path() / "data" / "krothals";  // missing until opened
  std::filesystem::path file = folder / "prefs.json";
};

TEST_F(FileKeyValueStoreTest, PersistsEveryChangeAcrossInstancesWithTypes) {
  {
    FileKeyValueStore store(folder);
    store.SetInt("setting_language", 23);
    // The smallest int is written as a subtraction because 2147483648 does not fit in an int, and
    // the minus sign is applied only after the literal is read.
    store.SetInt("negative", -2147483647 - 1);
    store.SetString("UserAccount", "guest:0f");
    store.SetString("digits", "42");  // a text of digits stays a text
    store.SetString("korean", "해당 유닛");
    store.SetInt("gone", 1);
    store.DeleteKey("gone");
    // No Save: every change is already on disk.
  }
  FileKeyValueStore reopened(folder);
  EXPECT_EQ(reopened.GetInt("setting_language"), 23);
  EXPECT_EQ(reopened.GetInt("negative"), -2147483647 - 1);
  EXPECT_EQ(reopened.GetString("UserAccount"), "guest:0f");
  EXPECT_EQ(reopened.GetString("digits"), "42");
  EXPECT_EQ(reopened.GetInt("digits", -1), -1);
  EXPECT_EQ(reopened.GetString("korean"), "해당 유닛");
  EXPECT_FALSE(reopened.HasKey("gone"));
  // Six keys were set and one was deleted, which leaves five.
  EXPECT_EQ(reopened.All().size(), 5u);
}

TEST_F(FileKeyValueStoreTest, CreatesPrivateFolderAndFileAndLeavesNoTemporaryFile) {
  // Under this mask, folders and files made with the usual modes would come out as 0755 and 0644,
  // so the private modes below can only come from the store itself. The mask belongs to the whole
  // process and is put back right after the scope.
  const mode_t oldMask = ::umask(022);
  {
    FileKeyValueStore store(folder);
    EXPECT_EQ(store.FilePath(), file);
    store.SetInt("a", 1);
    store.SetInt("b", 2);
    EXPECT_TRUE(store.Save());
  }
  ::umask(oldMask);
  EXPECT_EQ(FileMode(folder), 0700u);
  EXPECT_EQ(FileMode(temp.Path() / "data"), 0700u);
  EXPECT_EQ(FileMode(file), 0600u);
  // A single entry shows that no temporary file is left behind by the writes.
  EXPECT_EQ(FolderEntries(folder), std::vector<std::string>{"prefs.json"});
}

TEST_F(FileKeyValueStoreTest, ReplacesAWiderModeFileWithAPrivateOne) {
  std::filesystem::create_directories(folder);
  WriteFile(file, R"({"x": 1})");
  ::chmod(file.c_str(), 0644);
  FileKeyValueStore store(folder);
  EXPECT_EQ(store.GetInt("x"), 1);
  // Opening reads the wider file as it is; it is the write that leaves a file with mode 0600 in
  // its place.
  store.SetInt("x", 2);
  EXPECT_EQ(FileMode(file), 0600u);
}

TEST_F(FileKeyValueStoreTest, CorruptFileIsWarnedMovedAsideAndTheStoreStartsEmpty) {
  struct Case {
    const char* name;
    std::string bytes;
  };
  // Covers broken JSON, no content at all, valid JSON that is not an object, and plain bytes. The
  // binary case passes its length because a string built from the literal alone would stop at the
  // leading zero byte.
  for (const Case& c : {Case{"truncated", R"({"setting_bgm": 1, "Us)"}, Case{"empty", ""},
                        Case{"array", "[1, 2]"}, Case{"binary", std::string("\x00\xff\x10", 3)}}) {
    SCOPED_TRACE(c.name);
    // A fresh folder for each case keeps the moved-aside file of one from meeting that of the
    // next.
    TempFolder local;
    const std::filesystem::path path = local.Path() / "prefs.json";
    WriteFile(path, c.bytes);

    LogCapture capture;
    FileKeyValueStore store(local.Path());
    // An assert and not an expect, because the next lines index the first message.
    ASSERT_EQ(capture.Messages().size(), 1u);
    EXPECT_EQ(capture.Messages()[0].Level, LogLevel::Warning);
    EXPECT_NE(capture.Messages()[0].Text.find(path.string()), std::string::npos);
    EXPECT_TRUE(store.All().empty());
    // The damaged content is kept byte for byte under the new name, so it can still be examined.
    EXPECT_EQ(ReadFile(local.Path() / "prefs.json.corrupt"), c.bytes);
    EXPECT_FALSE(std::filesystem::exists(path));

    // The store works on: the next change writes a fresh, valid file.
    store.SetInt("setting_bgm", 1);
    EXPECT_EQ(FileKeyValueStore(local.Path()).GetInt("setting_bgm"), 1);
  }
}

TEST_F(FileKeyValueStoreTest, UnreadableFileIsMovedAsideToo) {
  // A folder where the file should be cannot be read as one, even by root.
  std::filesystem::create_directories(file / "inner");
  LogCapture capture;
  FileKeyValueStore store(folder);
  EXPECT_EQ(capture.Texts(LogLevel::Warning).size(), 1u);
  EXPECT_TRUE(store.All().empty());
  // The folder was renamed whole, with its content, which frees the name for a real file.
  EXPECT_TRUE(std::filesystem::is_directory(folder / "prefs.json.corrupt" / "inner"));
  store.SetInt("x", 1);
  EXPECT_EQ(FileKeyValueStore(folder).GetInt("x"), 1);
}

TEST_F(FileKeyValueStoreTest, EntriesOfOtherTypesAreSkippedWithAWarning) {
  std::filesystem::create_directories(folder);
  WriteFile(file, R"({"int": 5, "text": "t", "float": 1.5, "bool": true, "big": 4294967296,
                      "null": null, "object": {"a": 1}, "max": 2147483647})");
  LogCapture capture;
  FileKeyValueStore store(folder);
  // Skipped are the float, the bool, the null, the object and 4294967296, which is beyond 32 bits.
  // The int, the text and the largest int stay, which makes three.
  EXPECT_EQ(capture.Texts(LogLevel::Warning).size(), 5u);
  EXPECT_EQ(store.All().size(), 3u);
  EXPECT_EQ(store.GetInt("int"), 5);
  EXPECT_EQ(store.GetString("text"), "t");
  EXPECT_EQ(store.GetInt("max"), 2147483647);
  EXPECT_EQ(store.GetInt("float", -1), -1);
  // Entries of unsupported types do not make the file corrupt, so it is not moved aside.
  EXPECT_FALSE(std::filesystem::exists(folder / "prefs.json.corrupt"));
}

TEST_F(FileKeyValueStoreTest, FailedWriteIsAnErrorAndKeepsTheValuesForTheNextWrite) {
  FileKeyValueStore store(folder);
  store.SetInt("a", 1);
  // The folder is replaced by a plain file: no write can succeed (whatever the user's rights).
  std::filesystem::remove_all(folder);
  WriteFile(folder, "not a folder");
  {
    LogCapture capture;
    store.SetInt("b", 2);
    EXPECT_FALSE(store.Save());
    // One error from the write that SetInt tries at once, one from Save().
    EXPECT_EQ(capture.Texts(LogLevel::Error).size(), 2u);
  }
  EXPECT_EQ(store.GetInt("b"), 2);
  // Clears the plain file out of the way so that the store can create its folder again.
  std::filesystem::remove(folder);
  // Setting an unchanged value still writes, because the file lags behind; the folder comes back.
  store.SetInt("b", 2);
  FileKeyValueStore reopened(folder);
  // A write puts out the full set of values and not just the changed key, so "a" returns too,
  // although its file was deleted.
  EXPECT_EQ(reopened.GetInt("a"), 1);
  EXPECT_EQ(reopened.GetInt("b"), 2);
  EXPECT_EQ(FolderEntries(folder), std::vector<std::string>{"prefs.json"});
}

TEST_F(FileKeyValueStoreTest, InvalidUtf8TextIsStoredReplacedInsteadOfFailing) {
  {
    FileKeyValueStore store(folder);
    // The byte 0xff never occurs in valid UTF-8. On disk it becomes U+FFFD, the bytes EF BF BD, so
    // the text read back differs from the one in memory.
    store.SetString("name", std::string("a\xff", 2));
    EXPECT_EQ(store.GetString("name"), std::string("a\xff", 2));  // memory keeps the bytes
  }
  EXPECT_EQ(FileKeyValueStore(folder).GetString("name"), "a\xEF\xBF\xBD");
}

TEST(FileKeyValueStoreFolderTest, DefaultFolderFollowsXdgDataHomeThenHome) {
  const char* oldData = std::getenv("XDG_DATA_HOME");
  const char* oldHome = std::getenv("HOME");
  // Copied because the pointers from getenv may not survive the setenv calls below; later they
  // serve only to tell whether a variable was set.
  const std::string savedData = oldData ? oldData : "";
  const std::string savedHome = oldHome ? oldHome : "";

  ::setenv("HOME", "/home/player", 1);
  ::setenv("XDG_DATA_HOME", "/data/xdg", 1);
  EXPECT_EQ(FileKeyValueStore::DefaultFolder(), std::filesystem::path("/data/xdg/krothals"));
  ::setenv("XDG_DATA_HOME", "relative/ignored", 1);
  // A relative XDG_DATA_HOME is ignored, so the path falls back to the one under HOME.
  EXPECT_EQ(FileKeyValueStore::DefaultFolder("app"),
            std::filesystem::path("/home/player/.local/share/app"));
  ::unsetenv("XDG_DATA_HOME");
  EXPECT_EQ(FileKeyValueStore::DefaultFolder(),
            std::filesystem::path("/home/player/.local/share/krothals"));

  // The variable is unset at this point, so there is nothing to undo if it was not set before.
  if (oldData) ::setenv("XDG_DATA_HOME", savedData.c_str(), 1);
  if (oldHome)
    ::setenv("HOME", savedHome.c_str(), 1);
  else
    ::unsetenv("HOME");
}
