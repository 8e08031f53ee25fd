#pragma once
// The engine log: info, warning and error lines on stderr, each with its level prefix
// ("[info] ", "[warning] ", "[error] "). Callable from anywhere; the client is single-threaded,
// but a write from another thread is serialised by a mutex and never tears or crashes.
//
// LogCapture lets a test assert the exact text logged: while one is alive it records every
// message with its level. Captures nest: each live capture records every message written during
// its lifetime, and while any capture is alive nothing is written to stderr (the test reads the
// capture instead).
#include <string>
#include <string_view>
#include <vector>

namespace engine {

enum class LogLevel { Info, Warning, Error };

// "info", "warning", "error".
std::string_view ToString(LogLevel level);

struct LogMessage {
  LogLevel Level;
  std::string Text;

  bool operator==(const LogMessage&) const = default;
};

class Log {
 public:
  static void Info(std::string_view text);
  static void Warning(std::string_view text);
  static void Error(std::string_view text);
  static void Write(LogLevel level, std::string_view text);
};

class LogCapture {
 public:
  LogCapture();
  ~LogCapture();
  LogCapture(const LogCapture&) = delete;
  LogCapture& operator=(const LogCapture&) = delete;

  // Every message written since this capture was made (or last cleared), in order.
  std::vector<LogMessage> Messages() const;
  // Messages of one level, texts only, in order.
  std::vector<std::string> Texts(LogLevel level) const;
  // True if a message of this level with exactly this text was written.
  bool Contains(LogLevel level, std::string_view text) const;
  void Clear();

 private:
  friend class Log;
  std::vector<LogMessage> messages;
};

}  // namespace engine
