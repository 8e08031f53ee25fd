#include "GameServerDouble.h"

#include "DemoAccount.h"

#include <httplib.h>

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <deque>
#include <map>
#include <mutex>
#include <optional>
#include <stdexcept>
#include <thread>

namespace gameserver {

namespace {

bool EqualsIgnoreCase(const std::string& a, const std::string& b) {
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
           return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
         });
}

// Pseudo-headers the server library adds to each request; the client never sent them.
bool IsServerAdded(const std::string& name) {
  return name == "REMOTE_ADDR" || name == "REMOTE_PORT" || name == "LOCAL_ADDR" || name == "LOCAL_PORT";
}

}  // namespace

std::string RecordedRequest::Header(const std::string& name) const {
  for (const auto& [key, value] : Headers)
    if (EqualsIgnoreCase(key, name)) return value;
  return {};
}

bool RecordedRequest::HasHeader(const std::string& name) const {
  return std::any_of(Headers.begin(), Headers.end(), [&](const auto& field) { return EqualsIgnoreCase(field.first, name); });
}

struct GameServerDouble::State {
  httplib::Server server;
  std::thread thread;
  int port = 0;
  std::atomic<bool> listenReturned{false};

  mutable std::mutex mutex;
  mutable std::condition_variable changed;
  std::map<std::string, ScriptedAnswer> standing;
  std::map<std::string, std::deque<ScriptedAnswer>> once;
  std::vector<RecordedRequest> requests;
  std::shared_ptr<DemoAccount> demo;  // none until ServeDemoAccount()
  size_t held = 0;
  uint64_t releases = 0;
  bool stopping = false;
  bool stopped = false;

  void Handle(const httplib::Request& request, httplib::Response& response) {
    RecordedRequest record{request.method, request.path, {}, request.body};
    for (const auto& [name, value] : request.headers)
      if (!IsServerAdded(name)) record.Headers.emplace_back(name, value);

    ScriptedAnswer answer;
    bool found = false;
    std::shared_ptr<DemoAccount> account;
    {
      std::unique_lock lock(mutex);
      requests.push_back(std::move(record));
      if (auto queued = once.find(request.path); queued != once.end() && !queued->second.empty()) {
        answer = std::move(queued->second.front());
        queued->second.pop_front();
        found = true;
      } else if (auto fixed = standing.find(request.path); fixed != standing.end()) {
        answer = fixed->second;
        found = true;
      } else if (request.method == "POST") {
        account = demo;
      }
      changed.notify_all();
      if (found && answer.Held) {
        uint64_t entered = releases;
        ++held;
        changed.notify_all();
        changed.wait(lock, [&] { return releases != entered || stopping; });
        --held;
        changed.notify_all();
      }
    }

    if (!found && account) {
      std::optional<std::string> token;
      if (request.has_header("x-krothals")) token = request.get_header_value("x-krothals");
      if (auto demoAnswer = account->Answer(request.path, request.body, token)) {
        answer = ScriptedAnswer{.Body = std::move(demoAnswer->Body)};
        if (demoAnswer->SessionToken) answer.Headers.emplace_back("x-krothals", *demoAnswer->SessionToken);
        found = true;
      }
    }
    if (!found) {
      response.status = 404;
      return;
    }
    response.status = answer.Status;
    for (const auto& [name, value] : answer.Headers) response.set_header(name, value);
    if (answer.ContentType.empty())
      response.body = answer.Body;
    else
      response.set_content(answer.Body, answer.ContentType.c_str());
  }
};

GameServerDouble::GameServerDouble() : state(std::make_unique<State>()) {
  State& s = *state;
  auto handler = [&s](const httplib::Request& request, httplib::Response& response) { s.Handle(request, response); };
  s.server.Post(".*", handler);
  s.server.Get(".*", handler);
  s.server.Put(".*", handler);
  s.server.Delete(".*", handler);
  // Answers go out at once: without it every answer waits for the client's delayed ACK (~30 ms).
  s.server.set_tcp_nodelay(true);
  // Stop() waits for idle kept-alive connections to time out; keep that wait short.
  s.server.set_keep_alive_timeout(1);
  s.port = s.server.bind_to_any_port("127.0.0.1");
  if (s.port <= 0) throw std::runtime_error("gameserver double: cannot bind 127.0.0.1");
  s.thread = std::thread([&s] {
    s.server.listen_after_bind();
    s.listenReturned = true;
  });
  // The socket already listens; wait only until the accept loop runs, so that Stop() reaches it.
  while (!s.server.is_running() && !s.listenReturned) std::this_thread::yield();
  if (!s.server.is_running() && s.listenReturned) {
    s.thread.join();
    throw std::runtime_error("gameserver double: the server did not start");
  }
}

GameServerDouble::~GameServerDouble() { Stop(); }

int GameServerDouble::Port() const { return state->port; }

std::string GameServerDouble::Url() const { return "http://127.0.0.1:" + std::to_string(state->port); }

void GameServerDouble::Answer(const std::string& path, ScriptedAnswer answer) {
  std::lock_guard lock(state->mutex);
  state->standing[path] = std::move(answer);
}

void GameServerDouble::ServeDemoAccount(const std::string& tablesDir) {
  auto account = std::make_shared<DemoAccount>(tablesDir);
  std::lock_guard lock(state->mutex);
  state->demo = std::move(account);
}

void GameServerDouble::AnswerOnce(const std::string& path, ScriptedAnswer answer) {
  std::lock_guard lock(state->mutex);
  state->once[path].push_back(std::move(answer));
}

std::vector<RecordedRequest> GameServerDouble::Requests() const {
  std::lock_guard lock(state->mutex);
  return state->requests;
}

bool GameServerDouble::WaitForRequests(size_t count, std::chrono::milliseconds timeout) const {
  std::unique_lock lock(state->mutex);
  return state->changed.wait_for(lock, timeout, [&] { return state->requests.size() >= count; });
}

size_t GameServerDouble::HeldCount() const {
  std::lock_guard lock(state->mutex);
  return state->held;
}

bool GameServerDouble::WaitForHeld(size_t count, std::chrono::milliseconds timeout) const {
  std::unique_lock lock(state->mutex);
  return state->changed.wait_for(lock, timeout, [&] { return state->held >= count; });
}

void GameServerDouble::ReleaseHeld() {
  std::lock_guard lock(state->mutex);
  ++state->releases;
  state->changed.notify_all();
}

void GameServerDouble::Stop() {
  {
    std::lock_guard lock(state->mutex);
    if (state->stopped) return;
    state->stopped = true;
    state->stopping = true;
    state->changed.notify_all();
  }
  state->server.stop();
  if (state->thread.joinable()) state->thread.join();
}

}  // namespace gameserver
