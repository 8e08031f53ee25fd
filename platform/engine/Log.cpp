#include "Log.h"

#include <algorithm>
#include <cstdio>
#include <mutex>

namespace engine {

namespace {

// One lock guards the list of live captures, their contents and the stderr writes.
std::mutex& LogMutex() {
  static std::mutex mutex;
  return mutex;
}

std::vector<LogCapture*>& LiveCaptures() {
  static std::vector<LogCapture*> captures;
  return captures;
}

}  // namespace

std::string_view ToString(LogLevel level) {
  switch (level) {
    case LogLevel::Info:
      return "info";
    case LogLevel::Warning:
      return "warning";
    case LogLevel::Error:
      return "error";
  }
  return "unknown";
}

void Log::Info(std::string_view text) { Write(LogLevel::Info, text); }
void Log::Warning(std::string_view text) { Write(LogLevel::Warning, text); }
void Log::Error(std::string_view text) { Write(LogLevel::Error, text); }

void Log::Write(LogLevel level, std::string_view text) {
  std::lock_guard lock(LogMutex());
  auto& captures = LiveCaptures();
  if (!captures.empty()) {
    for (LogCapture* capture : captures) capture->messages.push_back({level, std::string(text)});
    return;
  }
  const std::string_view name = ToString(level);
  std::fprintf(stderr, "[%.*s] %.*s\n", static_cast<int>(name.size()), name.data(),
               static_cast<int>(text.size()), text.data());
  std::fflush(stderr);
}

LogCapture::LogCapture() {
  std::lock_guard lock(LogMutex());
  LiveCaptures().push_back(this);
}

LogCapture::~LogCapture() {
  std::lock_guard lock(LogMutex());
  auto& captures = LiveCaptures();
  captures.erase(std::remove(captures.begin(), captures.end(), this), captures.end());
}

std::vector<LogMessage> LogCapture::Messages() const {
  std::lock_guard lock(LogMutex());
  return messages;
}

std::vector<std::string> LogCapture::Texts(LogLevel level) const {
  std::lock_guard lock(LogMutex());
  std::vector<std::string> texts;
  for (const LogMessage& message : messages)
    if (message.Level == level) texts.push_back(message.Text);
  return texts;
}

bool LogCapture::Contains(LogLevel level, std::string_view text) const {
  std::lock_guard lock(LogMutex());
  return std::any_of(messages.begin(), messages.end(), [&](const LogMessage& message) {
    return message.Level == level && message.Text == text;
  });
}

void LogCapture::Clear() {
  std::lock_guard lock(LogMutex());
  messages.clear();
}

}  // namespace engine
