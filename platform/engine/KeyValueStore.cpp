#include "KeyValueStore.h"

#include <fcntl.h>
#include <fmt/format.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <limits>
#include <nlohmann/json.hpp>
#include <sstream>

#include "Log.h"

namespace engine {

// ---- memory form ----

bool MemoryKeyValueStore::HasKey(std::string_view key) const {
  return values.find(key) != values.end();
}

int32_t MemoryKeyValueStore::GetInt(std::string_view key, int32_t defaultValue) const {
  const auto it = values.find(key);
  if (it == values.end()) return defaultValue;
  const int32_t* value = std::get_if<int32_t>(&it->second);
  return value != nullptr ? *value : defaultValue;
}

std::string MemoryKeyValueStore::GetString(std::string_view key,
                                           std::string_view defaultValue) const {
  const auto it = values.find(key);
  if (it == values.end()) return std::string(defaultValue);
  const std::string* value = std::get_if<std::string>(&it->second);
  return value != nullptr ? *value : std::string(defaultValue);
}

void MemoryKeyValueStore::SetInt(std::string_view key, int32_t value) { Put(key, value); }
void MemoryKeyValueStore::SetString(std::string_view key, std::string_view value) {
  Put(key, std::string(value));
}
void MemoryKeyValueStore::DeleteKey(std::string_view key) { Erase(key); }
void MemoryKeyValueStore::DeleteAll() { Clear(); }

bool MemoryKeyValueStore::Put(std::string_view key, Value value) {
  const auto it = values.find(key);
  if (it == values.end()) {
    values.emplace(std::string(key), std::move(value));
    return true;
  }
  if (it->second == value) return false;
  it->second = std::move(value);
  return true;
}

bool MemoryKeyValueStore::Erase(std::string_view key) {
  const auto it = values.find(key);
  if (it == values.end()) return false;
  values.erase(it);
  return true;
}

bool MemoryKeyValueStore::Clear() {
  if (values.empty()) return false;
  values.clear();
  return true;
}

// ---- file form ----

namespace {

std::string ErrnoText() { return std::strerror(errno); }

// Creates `folder` and its missing parents with mode 0700; existing folders keep their mode.
bool MakeFolders(const std::filesystem::path& folder) {
  std::error_code error;
  if (std::filesystem::is_directory(folder, error)) return true;
  const std::filesystem::path parent = folder.parent_path();
  if (!parent.empty() && parent != folder && !MakeFolders(parent)) return false;
  if (::mkdir(folder.c_str(), 0700) == 0 || std::filesystem::is_directory(folder, error))
    return true;
  Log::Error(
      fmt::format("key-value store: cannot create folder {}: {}", folder.string(), ErrnoText()));
  return false;
}

bool WriteAll(int fd, const std::string& bytes) {
  size_t done = 0;
  while (done < bytes.size()) {
    const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
    if (n < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    done += static_cast<size_t>(n);
  }
  return true;
}

// Flushes the folder's entry list so that a rename survives a power loss.
void SyncFolder(const std::filesystem::path& folder) {
  const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return;
  ::fsync(fd);
  ::close(fd);
}

}  // namespace

FileKeyValueStore::FileKeyValueStore(std::filesystem::path folderPath)
    : folder(std::move(folderPath)), path(folder / FileName) {
  MakeFolders(folder);
  Load();
}

std::filesystem::path FileKeyValueStore::DefaultFolder(std::string_view appFolder) {
  const char* dataHome = std::getenv("XDG_DATA_HOME");
  if (dataHome != nullptr && dataHome[0] == '/') return std::filesystem::path(dataHome) / appFolder;
  const char* home = std::getenv("HOME");
  std::filesystem::path homePath;
  if (home != nullptr && home[0] != '\0') {
    homePath = home;
  } else if (const passwd* entry = ::getpwuid(::getuid());
             entry != nullptr && entry->pw_dir != nullptr) {
    homePath = entry->pw_dir;
  }
  return homePath / ".local" / "share" / appFolder;
}

void FileKeyValueStore::Load() {
  std::error_code error;
  if (!std::filesystem::exists(std::filesystem::symlink_status(path, error))) return;

  std::string problem;
  nlohmann::json document;
  std::ifstream in(path, std::ios::binary);
  if (!std::filesystem::is_regular_file(path, error)) {
    problem = "is not a regular file";
  } else if (!in) {
    problem = fmt::format("cannot be read ({})", ErrnoText());
  } else {
    std::ostringstream bytes;
    bytes << in.rdbuf();
    document = nlohmann::json::parse(bytes.str(), nullptr, /*allow_exceptions=*/false);
    if (document.is_discarded())
      problem = "is not valid JSON";
    else if (!document.is_object())
      problem = "is not a JSON object";
  }

  if (!problem.empty()) {
    std::filesystem::path aside = path;
    aside += CorruptSuffix;
    std::filesystem::rename(path, aside, error);
    if (error)
      Log::Warning(
          fmt::format("key-value store: {} {}; starting empty (moving it aside failed: {})",
                      path.string(), problem, error.message()));
    else
      Log::Warning(fmt::format("key-value store: {} {}; moved to {}, starting empty", path.string(),
                               problem, aside.string()));
    return;
  }

  for (const auto& [key, value] : document.items()) {
    if (value.is_string()) {
      values.emplace(key, value.get<std::string>());
    } else if (value.is_number_integer() && !value.is_number_unsigned() &&
               value.get<int64_t>() >= std::numeric_limits<int32_t>::min() &&
               value.get<int64_t>() <= std::numeric_limits<int32_t>::max()) {
      values.emplace(key, static_cast<int32_t>(value.get<int64_t>()));
    } else if (value.is_number_unsigned() &&
               value.get<uint64_t>() <=
                   static_cast<uint64_t>(std::numeric_limits<int32_t>::max())) {
      values.emplace(key, static_cast<int32_t>(value.get<uint64_t>()));
    } else {
      Log::Warning(
          fmt::format("key-value store: {}: key \"{}\" holds {} {}, not an int or a text; skipped",
                      path.string(), key, value.type_name(), value.dump()));
    }
  }
}

bool FileKeyValueStore::Write() {
  unsaved = true;
  nlohmann::json document = nlohmann::json::object();
  for (const auto& [key, value] : values) {
    if (const int32_t* number = std::get_if<int32_t>(&value))
      document[key] = *number;
    else
      document[key] = std::get<std::string>(value);
  }
  const std::string bytes =
      document.dump(2, ' ', false, nlohmann::json::error_handler_t::replace) + "\n";

  if (!MakeFolders(folder)) return false;
  std::string temp = (folder / (std::string(FileName) + ".XXXXXX")).string();
  // mkstemp creates the file with mode 0600 and a name nobody else holds.
  const int fd = ::mkstemp(temp.data());
  if (fd < 0) {
    Log::Error(fmt::format("key-value store: cannot create a temporary file in {}: {}",
                           folder.string(), ErrnoText()));
    return false;
  }
  const bool written = WriteAll(fd, bytes) && ::fsync(fd) == 0;
  const std::string writeError = written ? std::string() : ErrnoText();
  const bool closed = ::close(fd) == 0;
  if (!written || !closed || ::rename(temp.c_str(), path.c_str()) != 0) {
    const std::string reason = !writeError.empty() ? writeError : ErrnoText();
    ::unlink(temp.c_str());
    Log::Error(fmt::format("key-value store: cannot write {}: {}", path.string(), reason));
    return false;
  }
  SyncFolder(folder);
  unsaved = false;
  return true;
}

void FileKeyValueStore::SetInt(std::string_view key, int32_t value) {
  if (Put(key, value) || unsaved) Write();
}

void FileKeyValueStore::SetString(std::string_view key, std::string_view value) {
  if (Put(key, std::string(value)) || unsaved) Write();
}

void FileKeyValueStore::DeleteKey(std::string_view key) {
  if (Erase(key) || unsaved) Write();
}

void FileKeyValueStore::DeleteAll() {
  if (Clear() || unsaved) Write();
}

bool FileKeyValueStore::Save() { return Write(); }

}  // namespace engine
