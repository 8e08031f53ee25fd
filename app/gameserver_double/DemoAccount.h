#pragma once
// The game-server double's stateful mode: one demo account that answers the whole API
// consistently, so that the client can be run end to end without the real server.
//
// Any "/login" signs in to the same account and issues a new session token, sent back in the
// "x-krothals" answer header; every other path except "/checkVersion" must carry the current
// token in that request header or is answered InvalidSession. "/refreshToken" replaces the token.
// Prices, level-up costs, rewards and pass steps come from the content's data tables (the JSON
// sources in content/Tables), so that the answers agree with what the client reads from its
// tables. Boxes are opened at once and deterministically: the middle of their gold range and
// their smallest piece count for the selected robot.
//
// Thread-safe: the server's threads call Answer() concurrently.
#include <memory>
#include <optional>
#include <string>

namespace gameserver {

struct DemoAnswer {
  std::string Body;
  // The session token for the "x-krothals" answer header; none to send no header.
  std::optional<std::string> SessionToken;
};

class DemoAccount {
 public:
  // Reads the tables from `tablesDir` (content/Tables); throws std::runtime_error when one is
  // missing or unreadable.
  explicit DemoAccount(const std::string& tablesDir);
  ~DemoAccount();
  DemoAccount(const DemoAccount&) = delete;
  DemoAccount& operator=(const DemoAccount&) = delete;

  // The answer to a POST of `body` to `path` that carried the session header `token` (none when
  // absent); none for a path that the API does not have.
  std::optional<DemoAnswer> Answer(const std::string& path, const std::string& body,
                                   const std::optional<std::string>& token);

 private:
  struct State;
  std::unique_ptr<State> state;
};

}  // namespace gameserver
