#pragma once
// A stand-in for the game server: an HTTP server on 127.0.0.1, on a free port chosen at start,
// that answers POSTs with scripted answers and records every request it receives.
//
// Answers are scripted per path. One-shot answers (AnswerOnce) are used first, in the order
// given; then the path's standing answer (Answer); then, once ServeDemoAccount() was called, the
// stateful demo account (DemoAccount.h) answers every POST to a path of the game server's API;
// anything else gets 404 and an empty body. Scripted answers thus stay usable to break into an
// otherwise consistent demo session. A held answer is not sent until the test calls
// ReleaseHeld(); the double never sleeps, held requests wait on a condition variable.
//
// The server runs on its own threads; every method here is thread-safe. Stop() (or the
// destructor) releases every held request and stops the server.
#include <chrono>
#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace gameserver {

struct ScriptedAnswer {
  int Status = 200;
  std::vector<std::pair<std::string, std::string>> Headers{};
  std::string Body{};
  std::string ContentType = "application/json";
  // When true the answer waits for ReleaseHeld() before it is sent.
  bool Held = false;
};

struct RecordedRequest {
  std::string Method;
  std::string Path;
  std::vector<std::pair<std::string, std::string>> Headers{};  // as received, ordered by name
  std::string Body{};

  // The first header with this name, ignoring case; empty when absent.
  std::string Header(const std::string& name) const;
  bool HasHeader(const std::string& name) const;
};

class GameServerDouble {
 public:
  // Binds 127.0.0.1 on a free port and starts serving; throws std::runtime_error on failure.
  GameServerDouble();
  ~GameServerDouble();
  GameServerDouble(const GameServerDouble&) = delete;
  GameServerDouble& operator=(const GameServerDouble&) = delete;

  int Port() const;
  // "http://127.0.0.1:<port>", no trailing slash.
  std::string Url() const;

  void Answer(const std::string& path, ScriptedAnswer answer);
  void AnswerOnce(const std::string& path, ScriptedAnswer answer);

  // Switches the stateful demo account on, with the data tables of `tablesDir` (content/Tables);
  // throws std::runtime_error when they cannot be read. A second call starts a fresh account.
  void ServeDemoAccount(const std::string& tablesDir);

  // Every request received so far, in arrival order.
  std::vector<RecordedRequest> Requests() const;
  // Blocks until at least `count` requests arrived or `timeout` passed; true when they did.
  bool WaitForRequests(size_t count, std::chrono::milliseconds timeout) const;

  // Requests currently waiting on a held answer.
  size_t HeldCount() const;
  // Blocks until at least `count` requests are held or `timeout` passed; true when they are.
  bool WaitForHeld(size_t count, std::chrono::milliseconds timeout) const;
  // Sends the answers of every request held now.
  void ReleaseHeld();

  // Releases every held request and stops the server; idempotent.
  void Stop();

 private:
  struct State;
  std::unique_ptr<State> state;
};

}  // namespace gameserver
