#pragma once
// Reading a tool's input file whole, safely: only a regular file is opened (a directory, a device
// such as /dev/zero or a pipe is refused by name), and one larger than the caller's bound is
// refused before anything is allocated for it. Messages are one line and start with the path.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstring>
#include <optional>
#include <string>
#include <utility>

namespace toolinput {

// `text` fit for a one-line message: control characters (a newline in a file name) become '?',
// and a very long text is cut.
inline std::string OneLine(const std::string& text) {
  constexpr size_t kMaxBytes = 240;
  std::string out = text.size() > kMaxBytes ? text.substr(0, kMaxBytes) + "..." : text;
  for (char& c : out)
    if (static_cast<unsigned char>(c) < 0x20 || c == 0x7f) c = '?';
  return out;
}

struct FileText {
  std::optional<std::string> Text;  // the whole file; none on failure
  std::string Error;                // "PATH: reason" on failure
};

inline FileText ReadRegularFile(const std::string& path, uint64_t maxBytes) {
  FileText result;
  const std::string name = OneLine(path);
  // O_NONBLOCK: opening a FIFO must not wait for a writer; it is refused below as not regular.
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
  if (fd < 0) {
    result.Error = name + ": cannot open file (" + std::strerror(errno) + ")";
    return result;
  }
  struct stat info {};
  if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
    result.Error = name + (S_ISDIR(info.st_mode) ? ": not a regular file (a directory)" : ": not a regular file");
    ::close(fd);
    return result;
  }
  if (static_cast<uint64_t>(info.st_size) > maxBytes) {
    result.Error = name + ": " + std::to_string(info.st_size) + " bytes, more than the " + std::to_string(maxBytes) +
                   " this tool reads";
    ::close(fd);
    return result;
  }
  std::string text(static_cast<size_t>(info.st_size), '\0');
  size_t have = 0;
  while (have < text.size()) {
    const ssize_t n = ::read(fd, text.data() + have, text.size() - have);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      result.Error = name + ": cannot read file (" + std::strerror(errno) + ")";
      ::close(fd);
      return result;
    }
    if (n == 0) break;  // shrank while being read: what is there is the file
    have += static_cast<size_t>(n);
  }
  text.resize(have);
  ::close(fd);
  result.Text = std::move(text);
  return result;
}

}  // namespace toolinput
