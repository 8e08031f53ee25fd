#pragma once
// Local stand-in for the crash-report service: no network. It keeps the user id and every log
// line it is handed, in order, for tests to read. Main thread only.
#include <string>
#include <string_view>
#include <vector>

namespace services {

class CrashReport {
 public:
  void SetUserId(std::string_view id) { userId = id; }
  const std::string& UserId() const { return userId; }
  void Log(std::string_view line) { lines.emplace_back(line); }
  const std::vector<std::string>& Lines() const { return lines; }
  void ClearLines() { lines.clear(); }

  static CrashReport& Instance();
  static void SetInstance(CrashReport* instance);

 private:
  std::string userId;
  std::vector<std::string> lines;
};

}  // namespace services
