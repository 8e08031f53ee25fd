#pragma once
// The small persistent key-value store of the client (settings, account key, counters): 32-bit
// integers and texts by key. Two forms behind one interface: MemoryKeyValueStore for tests, and
// FileKeyValueStore, a JSON file in the user's data folder. Main thread only.
//
// A value read with the other type (GetInt of a text) returns the default, as a missing key does.
#include <cstdint>
#include <filesystem>
#include <map>
#include <string>
#include <string_view>
#include <variant>

namespace engine {

class KeyValueStore {
 public:
  virtual ~KeyValueStore() = default;

  virtual bool HasKey(std::string_view key) const = 0;
  virtual int32_t GetInt(std::string_view key, int32_t defaultValue = 0) const = 0;
  virtual std::string GetString(std::string_view key, std::string_view defaultValue = {}) const = 0;
  // Setting a key replaces its value and its type.
  virtual void SetInt(std::string_view key, int32_t value) = 0;
  virtual void SetString(std::string_view key, std::string_view value) = 0;
  virtual void DeleteKey(std::string_view key) = 0;
  virtual void DeleteAll() = 0;
  // Makes every change durable; true when it is (always for the memory form).
  virtual bool Save() = 0;
};

class MemoryKeyValueStore : public KeyValueStore {
 public:
  using Value = std::variant<int32_t, std::string>;
  using Values = std::map<std::string, Value, std::less<>>;

  bool HasKey(std::string_view key) const override;
  int32_t GetInt(std::string_view key, int32_t defaultValue = 0) const override;
  std::string GetString(std::string_view key, std::string_view defaultValue = {}) const override;
  void SetInt(std::string_view key, int32_t value) override;
  void SetString(std::string_view key, std::string_view value) override;
  void DeleteKey(std::string_view key) override;
  void DeleteAll() override;
  bool Save() override { return true; }

  const Values& All() const { return values; }

 protected:
  // Each returns true when the stored values changed.
  bool Put(std::string_view key, Value value);
  bool Erase(std::string_view key);
  bool Clear();
  Values values;
};

// The store as one file, "prefs.json" in its folder: a JSON object from key to value, a JSON
// integer for an int and a JSON string for a text.
//
// Every change is written at once (Save writes again and reports the outcome), so nothing is lost
// when the process ends without Save. A write goes to a temporary file in the same folder
// (created with mode 0600), is flushed to disk and renamed over the store file, so a crash leaves
// either the old or the new file, never half of one. A write that fails is logged as an error and
// the values stay in memory; the next change or Save tries again.
//
// Opening never stops start-up: a missing file is an empty store; a file that cannot be read or
// is not a JSON object is logged as a warning, renamed aside to "prefs.json.corrupt" (replacing an
// older one) and the store starts empty; a single entry of another JSON type (a float, a bool,
// an integer outside 32 bits) is logged as a warning and skipped. Texts are written as UTF-8;
// invalid UTF-8 bytes become U+FFFD in the file.
class FileKeyValueStore : public MemoryKeyValueStore {
 public:
  static constexpr std::string_view FileName = "prefs.json";
  static constexpr std::string_view CorruptSuffix = ".corrupt";

  // Opens the store in `folder`, creating the folder (and missing parents, mode 0700) if needed.
  explicit FileKeyValueStore(std::filesystem::path folder);

  const std::filesystem::path& FilePath() const { return path; }

  void SetInt(std::string_view key, int32_t value) override;
  void SetString(std::string_view key, std::string_view value) override;
  void DeleteKey(std::string_view key) override;
  void DeleteAll() override;
  bool Save() override;

  // The default folder of the app's data: $XDG_DATA_HOME (when set to an absolute path) or
  // ~/.local/share, followed by `appFolder`.
  static std::filesystem::path DefaultFolder(std::string_view appFolder = "krothals");

 private:
  void Load();
  bool Write();

  std::filesystem::path folder;
  std::filesystem::path path;
  bool unsaved = false;  // the last write failed: the file lags behind the values
};

}  // namespace engine
