// The request queue against the in-process game-server double: real transfers over 127.0.0.1,
// driven frame by frame on a manual clock.
#include "client/server/NetworkManager.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cctype>
#include <chrono>
#include <cstdlib>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "ServerTestSupport.h"
#include "app/gameserver_double/GameServerDouble.h"
#include "client/server/RestartSceneController.h"
#include "client/server/UserData.h"
#include "client/shell/CommonPopup.h"
#include "client/shell/PopupManager.h"
#include "client/shell/SuperObject.h"
#include "client/shell/SystemTemplates.h"
#include "client/shell/TransparentLoading.h"
#include "platform/engine/App.h"
#include "platform/engine/Log.h"
#include "platform/http/ServerUrl.h"
#include "platform/ui/EventSystem.h"
#include "tests/platform/engine/EngineTestSupport.h"

using namespace Krothals;
using namespace std::chrono_literals;
using gameserver::GameServerDouble;
using gameserver::ScriptedAnswer;
using JsonStructs::Result;

namespace {

constexpr const char* kOk = R"({"result":0})";

ScriptedAnswer Ok(std::string body = kOk) { return {.Status = 200, .Body = std::move(body)}; }

// The double outlives the app: the client's kept connections close before the server stops,
// which then need not wait out its keep-alive time.
struct DoubleHolder {
  GameServerDouble server;
  std::optional<GameServerDouble> other;  // a second server, when a test needs one
};

// The app of ServerTest (the restart resets the account, which reads the tables).
class NetworkManagerTest : private DoubleHolder, public servertest::ServerTest {
 protected:
  static constexpr double kStep = 0.25;

  NetworkManagerTest() {
    if (const char* old = std::getenv(http::ServerUrlVariable)) savedUrl = old;
    setenv(http::ServerUrlVariable, server.Url().c_str(), 1);
    UserData::Reset();
    AddSystemTemplates(app.Resources());
    app.AddStartupHook(SuperObject::OnRuntimeInitialize);
    app.Scenes().Register("Start", [](engine::Scene&) {});
    app.Scenes().Register("Title", [](engine::Scene&) {});
    app.Scenes().Register(RestartSceneController::kSceneName, RestartSceneController::BuildScene);
    app.Scenes().LoadScene("Start");
    Frame();
  }
  ~NetworkManagerTest() override {
    UserData::Reset();
    if (savedUrl)
      setenv(http::ServerUrlVariable, savedUrl->c_str(), 1);
    else
      unsetenv(http::ServerUrlVariable);
  }

  // The manager, built on first use (again after a restart).
  NetworkManager& Manager() {
    live = NetworkManager::Instance();
    return *live;
  }

  template <class TReq, class TRes>
  std::shared_ptr<RequestHandler<TRes>> Send(TReq request = {}) {
    return Manager().Request<TReq, TRes>(std::move(request));
  }
  auto RefreshLobby() { return Send<JsonStructs::RequestRefreshLobby, JsonStructs::ResponseRefreshLobby>(); }
  auto UnitSelect(int32_t unit) {
    JsonStructs::RequestUnitSelect request;
    request.unit_id = unit;
    return Send<JsonStructs::RequestUnitSelect, JsonStructs::BaseResponse>(request);
  }
  auto BuyNormalItem() {
    JsonStructs::RequestBuyNormalItem request;
    request.shop_id = 7;
    return Send<JsonStructs::RequestBuyNormalItem, JsonStructs::ResponseItem>(request);
  }

  // One frame. The fake clock moves only while no transfer is in flight or the double holds the
  // one that is; otherwise the transfer is first waited for, in real time.
  void Frame(double dt = kStep) {
    Settle();
    app.Step(dt);
  }
  void Settle() {
    if (NetworkManager* manager = live.Get()) {
      http::Client& client = manager->HttpClient();
      const auto deadline = std::chrono::steady_clock::now() + 5s;
      while (client.InFlightCount() > 0 && server.HeldCount() == 0) {
        if (std::chrono::steady_clock::now() > deadline) {
          ADD_FAILURE() << "transfer did not finish within 5 s";
          break;
        }
        client.Wait(5ms);
        client.Poll();
      }
      if (client.InFlightCount() == 0) ReleaseHeld();  // requests given up on (timed out)
    } else {
      ReleaseHeld();
    }
  }
  void Seconds(double seconds) {
    for (int i = 0; i < static_cast<int>(seconds / kStep + 0.5); ++i) Frame();
  }
  // Releases held answers and waits until the double has sent them.
  void ReleaseHeld() {
    if (server.HeldCount() == 0) return;
    server.ReleaseHeld();
    const auto deadline = std::chrono::steady_clock::now() + 5s;
    while (server.HeldCount() > 0 && std::chrono::steady_clock::now() < deadline) std::this_thread::sleep_for(1ms);
  }

  // The caption of the open "Error" box, if one is open.
  std::optional<std::string> ErrorBox() {
    for (const auto& entry : PopupManager::Instance()->ActivePopups()) {
      auto* box = dynamic_cast<CommonPopup*>(entry.Popup.Get());
      if (box && box->TitleText->Value == "Error") return box->CaptionText->Value;
    }
    return std::nullopt;
  }
  // Steps frames until the "Error" box is open; the fake seconds that took.
  double SecondsUntilErrorBox(double limit) {
    double elapsed = 0;
    while (!ErrorBox() && elapsed < limit) {
      Frame();
      elapsed += kStep;
    }
    return elapsed;
  }
  void ConfirmErrorBox() {
    for (const auto& entry : PopupManager::Instance()->ActivePopups()) {
      if (auto* box = dynamic_cast<CommonPopup*>(entry.Popup.Get())) {
        ASSERT_TRUE(ui::EventSystem::Of(app).Click(box->ConfirmButton->GetGameObject()));
        return;
      }
    }
    FAIL() << "no box open";
  }

  // What the double received, once the transfer under way (if any) has got there.
  std::vector<gameserver::RecordedRequest> Received() {
    Settle();
    return server.Requests();
  }
  std::vector<std::string> Paths() {
    std::vector<std::string> paths;
    for (const auto& request : Received()) paths.push_back(request.Path);
    return paths;
  }

  using DoubleHolder::other;
  using DoubleHolder::server;
  engine::Ref<NetworkManager> live;
  std::optional<std::string> savedUrl;
};

engine::Routine AwaitAndRecord(std::shared_ptr<RequestHandler<JsonStructs::ResponseRefreshLobby>> handler,
                               std::vector<std::string>* seen) {
  co_await handler;
  seen->push_back("resumed " + JsonStructs::ResultName(handler->Result()) + " season " +
                  std::to_string(handler->Response()->season));
}

TEST_F(NetworkManagerTest, OneInFlightAnsweredInOrderAndTheNextSentInTheSameFrame) {
  server.Answer("/refreshLobby", {.Status = 200, .Body = R"({"result":0,"season":4})", .Held = true});
  // Held as well, so that each answer arrives only when the test lets it: how fast the loopback
  // answers must not decide which frame hands it back.
  ScriptedAnswer selected = Ok();
  selected.Held = true;
  server.Answer("/unitSelect", selected);

  auto first = RefreshLobby();
  auto second = UnitSelect(101);
  auto third = UnitSelect(102);
  // Queued only: nothing goes out from inside the call.
  EXPECT_EQ(Manager().HttpClient().InFlightCount(), 0u);
  EXPECT_EQ(first->Result(), Result::UnknownError);
  EXPECT_FALSE(first->IsCompleted());
  EXPECT_FALSE(first->Response());
  std::vector<std::string> seen;
  app.CreateObject("Waiter")->AddComponent<enginetest::Host>()->StartRoutine(AwaitAndRecord(first, &seen));

  // The first is held: the others wait behind it, however long.
  Seconds(3);
  EXPECT_EQ(Paths(), std::vector<std::string>{"/refreshLobby"});
  EXPECT_EQ(TransparentLoading::Instance()->RunningLoadings(), 1);  // the non-blocking spinner
  EXPECT_EQ(TransparentLoading::Instance()->BlockInputs(), 0);
  EXPECT_TRUE(seen.empty());

  // The frame that hands an answer back sends the next request: the double holds it without
  // another frame having run.
  ReleaseHeld();
  Frame();
  EXPECT_TRUE(first->IsCompleted());
  EXPECT_EQ(first->Result(), Result::Success);
  ASSERT_TRUE(first->Response());
  EXPECT_EQ(first->Response()->season, 4);
  EXPECT_TRUE(server.WaitForHeld(1, 5s));
  EXPECT_FALSE(second->IsCompleted());
  EXPECT_EQ(Manager().HttpClient().InFlightCount(), 1u);
  ReleaseHeld();
  Frame();
  EXPECT_TRUE(second->IsCompleted());
  EXPECT_TRUE(server.WaitForHeld(1, 5s));
  EXPECT_FALSE(third->IsCompleted());
  EXPECT_EQ(Manager().HttpClient().InFlightCount(), 1u);
  ReleaseHeld();
  Frame();
  EXPECT_TRUE(third->IsCompleted());
  Frame();
  EXPECT_EQ(seen, std::vector<std::string>{"resumed Success season 4"});
  EXPECT_EQ(TransparentLoading::Instance()->RunningLoadings(), 0);

  const auto requests = Received();
  ASSERT_EQ(requests.size(), 3u);
  EXPECT_EQ(Paths(), (std::vector<std::string>{"/refreshLobby", "/unitSelect", "/unitSelect"}));
  EXPECT_EQ(requests[1].Body, R"({"unit_id":101})");
  EXPECT_EQ(requests[2].Body, R"({"unit_id":102})");
  for (const auto& request : requests) EXPECT_EQ(request.Header("Content-Type"), "application/json");
}

TEST_F(NetworkManagerTest, TwoFailuresThenSuccessAreInvisibleToTheCaller) {
  server.AnswerOnce("/refreshLobby", {.Status = 500, .Body = "busy"});
  server.AnswerOnce("/refreshLobby", {.Status = 503, .Body = "busy"});
  server.Answer("/refreshLobby", Ok(R"({"result":0,"season":2})"));
  // The waits between attempts are real time: a paused game does not stall them.
  app.Time().SetTimeScale(0);

  auto handler = RefreshLobby();
  // An answer is read in the frame it went out or in the next one, so the third attempt goes out
  // between 4 s and 4.5 s.
  Seconds(3.75);
  EXPECT_EQ(Received().size(), 2u);
  EXPECT_FALSE(handler->IsCompleted());
  Seconds(1.5);
  EXPECT_EQ(Received().size(), 3u);
  EXPECT_TRUE(handler->IsCompleted());
  EXPECT_EQ(handler->Result(), Result::Success);
  EXPECT_EQ(handler->Response()->season, 2);
  EXPECT_FALSE(ErrorBox());
}

// How a failing transfer ends: after how many attempts, how much fake time, with which result.
struct FailureCase {
  const char* name;
  bool grantsOrSpends;    // /buyNormalItem instead of /refreshLobby
  enum { Status, Held, Refused } failure;
  int status;
  int attempts;           // that reach the double (none when refused)
  double secondsToBox;    // at least: 2 s between attempts, 20 s for each time-out
  const char* caption;
};
void PrintTo(const FailureCase& c, std::ostream* out) { *out << c.name; }

class NetworkManagerFailureTest : public NetworkManagerTest, public ::testing::WithParamInterface<FailureCase> {};

TEST_P(NetworkManagerFailureTest, EndsInTheErrorBox) {
  const FailureCase& c = GetParam();
  const char* path = c.grantsOrSpends ? "/buyNormalItem" : "/refreshLobby";
  if (c.failure == FailureCase::Status) server.Answer(path, {.Status = c.status, .Body = kOk});
  if (c.failure == FailureCase::Held) server.Answer(path, {.Status = 200, .Body = kOk, .Held = true});
  if (c.failure == FailureCase::Refused) {
    std::string refused;
    {
      GameServerDouble stopped;
      refused = stopped.Url();
    }
    Manager().SetServerUrl(refused);
  }

  std::shared_ptr<engine::WaitObject> handler;
  if (c.grantsOrSpends)
    handler = BuyNormalItem();
  else
    handler = RefreshLobby();
  const double seconds = SecondsUntilErrorBox(120);
  EXPECT_EQ(ErrorBox(), c.caption);
  EXPECT_GE(seconds, c.secondsToBox);
  EXPECT_LE(seconds, c.secondsToBox + 1.5);  // a frame or so per attempt on top
  EXPECT_EQ(Received().size(), static_cast<size_t>(c.attempts));
  EXPECT_TRUE(handler->KeepWaiting());  // never completed
  Seconds(30);
  EXPECT_EQ(Received().size(), static_cast<size_t>(c.attempts));
}

INSTANTIATE_TEST_SUITE_P(
    Failures, NetworkManagerFailureTest,
    ::testing::Values(
        FailureCase{"Status500", false, FailureCase::Status, 500, 4, 6, "resultCode=HttpError"},
        FailureCase{"Status400", false, FailureCase::Status, 400, 4, 6, "resultCode=HttpError"},
        FailureCase{"Status404", false, FailureCase::Status, 404, 1, 0, "resultCode=HttpError"},
        FailureCase{"TimeOuts", false, FailureCase::Held, 0, 4, 4 * 20 + 3 * 2, "resultCode=NetworkError"},
        FailureCase{"Refused", false, FailureCase::Refused, 0, 0, 6, "resultCode=NetworkError"},
        // A request that grants or spends is sent again only when nothing of it went out.
        FailureCase{"GrantStatus500", true, FailureCase::Status, 500, 1, 0, "resultCode=HttpError"},
        FailureCase{"GrantStatus404", true, FailureCase::Status, 404, 1, 0, "resultCode=HttpError"},
        FailureCase{"GrantTimeOut", true, FailureCase::Held, 0, 1, 20, "resultCode=NetworkError"},
        FailureCase{"GrantRefused", true, FailureCase::Refused, 0, 0, 6, "resultCode=NetworkError"}),
    [](const auto& info) { return std::string(info.param.name); });

// An answer body and the box it ends in.
struct AnswerCase {
  const char* name;
  std::string body;
  std::string caption;
  const char* contentType = "application/json";
};
void PrintTo(const AnswerCase& c, std::ostream* out) { *out << c.name; }

class NetworkManagerAnswerTest : public NetworkManagerTest, public ::testing::WithParamInterface<AnswerCase> {};

TEST_P(NetworkManagerAnswerTest, UndecodableAnswersAndNegativeResultsAreFatal) {
  const AnswerCase& c = GetParam();
  server.Answer("/refreshLobby", {.Status = 200, .Body = c.body, .ContentType = c.contentType});
  auto handler = RefreshLobby();
  Seconds(1);
  EXPECT_EQ(Received().size(), 1u);  // an answer is never retried, whatever it holds
  EXPECT_EQ(ErrorBox(), c.caption);
  EXPECT_FALSE(handler->IsCompleted());
}

INSTANTIATE_TEST_SUITE_P(
    Answers, NetworkManagerAnswerTest,
    ::testing::Values(AnswerCase{"Garbage", "{\"result\":0", "resultCode=UnknownError"},
                      AnswerCase{"Empty", "", "resultCode=UnknownError"},
                      AnswerCase{"Html", "<html><body>502 Bad Gateway</body></html>", "resultCode=UnknownError", "text/html"},
                      AnswerCase{"Array", "[{\"result\":0}]", "resultCode=ParseError"},
                      AnswerCase{"WrongMemberType", R"({"result":0,"season":"four"})", "resultCode=ParseError"},
                      AnswerCase{"NoResult", R"({"season":1})", "resultCode=UnknownError"},
                      AnswerCase{"InvalidSession", R"({"result":-94})", "resultCode=InvalidSession"},
                      AnswerCase{"UnnamedNegative", R"({"result":-50})", "resultCode=-50"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(NetworkManagerTest, PositiveResultsCompleteTheHandleWithTheirCode) {
  // Named or not, a result of 1 and above is the caller's to judge.
  server.AnswerOnce("/refreshLobby", Ok(R"({"result":109,"season":3})"));
  server.AnswerOnce("/refreshLobby", Ok(R"({"result":104})"));
  auto unnamed = RefreshLobby();
  auto named = RefreshLobby();
  Seconds(1);
  ASSERT_TRUE(unnamed->IsCompleted());
  EXPECT_EQ(static_cast<int32_t>(unnamed->Result()), 109);
  EXPECT_EQ(unnamed->Response()->season, 3);
  ASSERT_TRUE(named->IsCompleted());
  EXPECT_EQ(named->Result(), Result::InsufficientGold);
  EXPECT_FALSE(ErrorBox());
}

TEST_F(NetworkManagerTest, FatalResultEmptiesTheQueueShowsTheBoxAndRestarts) {
  server.Answer("/refreshLobby", Ok(R"({"result":-94})"));
  server.Answer("/unitSelect", Ok());
  server.Answer("/buyNormalItem", Ok());
  auto failing = RefreshLobby();
  auto behind = UnitSelect(101);
  engine::Ref<NetworkManager> oldManager = &Manager();

  EXPECT_EQ(SecondsUntilErrorBox(5), kStep * 2);
  EXPECT_EQ(ErrorBox(), "resultCode=InvalidSession");
  // Queued after the box: never sent either.
  auto after = BuyNormalItem();
  Seconds(10);
  EXPECT_EQ(Paths(), std::vector<std::string>{"/refreshLobby"});
  EXPECT_FALSE(failing->IsCompleted());
  EXPECT_FALSE(behind->IsCompleted());
  EXPECT_FALSE(after->IsCompleted());

  // Closing the box restarts through "Restart" into "Title".
  ConfirmErrorBox();
  Seconds(2);
  EXPECT_EQ(app.Scenes().ActiveScene().Name(), "Title");
  EXPECT_FALSE(oldManager);
  EXPECT_FALSE(ErrorBox());

  // The new manager starts empty: only its own request goes out.
  auto fresh = UnitSelect(105);
  Seconds(0.5);
  EXPECT_TRUE(fresh->IsCompleted());
  EXPECT_EQ(Paths(), (std::vector<std::string>{"/refreshLobby", "/unitSelect"}));
  EXPECT_FALSE(behind->IsCompleted());
}

TEST_F(NetworkManagerTest, SessionHeaderAbsentKeepsTheTokenEmptyClearsIt) {
  server.AnswerOnce("/login", {.Status = 200, .Headers = {{"x-krothals", "token-1"}}, .Body = kOk});
  server.AnswerOnce("/unitSelect", Ok());  // no header: the token stays
  server.AnswerOnce("/unitSelect", {.Status = 200, .Headers = {{"X-Krothals", "token-2"}}, .Body = kOk});
  server.AnswerOnce("/unitSelect", {.Status = 200, .Headers = {{"x-krothals", ""}}, .Body = kOk});
  server.Answer("/unitSelect", Ok());

  engine::LogCapture log;
  JsonStructs::RequestLogin login;
  login.platform = "android";
  login.version = "1.0";
  login.social_guest = "guest-secret-id";
  Send<JsonStructs::RequestLogin, JsonStructs::ResponseLogin>(login);
  for (int unit : {1, 2, 3, 4}) UnitSelect(unit);
  Seconds(2);

  const auto requests = Received();
  ASSERT_EQ(requests.size(), 5u);
  EXPECT_FALSE(requests[0].HasHeader("x-krothals"));  // no token before the login's answer
  EXPECT_EQ(requests[1].Header("x-krothals"), "token-1");
  EXPECT_EQ(requests[2].Header("x-krothals"), "token-1");
  EXPECT_EQ(requests[3].Header("x-krothals"), "token-2");
  EXPECT_FALSE(requests[4].HasHeader("x-krothals"));
  // Neither the token nor the login body reaches the log.
  for (const auto& message : log.Messages()) {
    EXPECT_EQ(message.Text.find("token-"), std::string::npos) << message.Text;
    EXPECT_EQ(message.Text.find("guest-secret-id"), std::string::npos) << message.Text;
  }
}

// A bare HTTP server on 127.0.0.1 at a free port that keeps each request's header lines exactly
// as they came over the socket (the double's HTTP library drops a header whose value is empty
// before a test could see it). It answers {"result":0}, with the extra header lines given for a
// path, and closes each connection; it stops with the test, waiting at most 50 ms for that.
class RawHeaderRecorder {
 public:
  struct Request {
    std::string Path;
    std::vector<std::string> Lines;  // the header lines, request line excluded
  };

  explicit RawHeaderRecorder(std::map<std::string, std::string> extraLines) : extra(std::move(extraLines)) {
    listener = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = 0;
    socklen_t length = sizeof address;
    if (bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 || listen(listener, 8) != 0 ||
        getsockname(listener, reinterpret_cast<sockaddr*>(&address), &length) != 0)
      ADD_FAILURE() << "raw recorder: cannot listen on 127.0.0.1";
    port = ntohs(address.sin_port);
    worker = std::thread([this] { Serve(); });
  }
  RawHeaderRecorder(const RawHeaderRecorder&) = delete;
  RawHeaderRecorder& operator=(const RawHeaderRecorder&) = delete;
  ~RawHeaderRecorder() {
    stop = true;
    worker.join();
    close(listener);
  }
  std::string Url() const { return "http://127.0.0.1:" + std::to_string(port); }
  std::vector<Request> Requests() {
    std::lock_guard lock(mutex);
    return requests;
  }

 private:
  // Waits up to `ms` for `fd` to be readable.
  static bool Readable(int fd, int ms) {
    pollfd p{fd, POLLIN, 0};
    return poll(&p, 1, ms) > 0;
  }
  void Serve() {
    while (!stop) {
      if (!Readable(listener, 50)) continue;
      const int connection = accept4(listener, nullptr, nullptr, SOCK_CLOEXEC);
      if (connection < 0) continue;
      Handle(connection);
      close(connection);
    }
  }
  void Handle(int connection) {
    std::string data;
    size_t headEnd = std::string::npos;
    char buffer[4096];
    // The head, then the body of Content-Length bytes; each read waits at most 2 s.
    while ((headEnd = data.find("\r\n\r\n")) == std::string::npos && data.size() < (64u << 10)) {
      if (!Readable(connection, 2000)) return;
      const ssize_t n = read(connection, buffer, sizeof buffer);
      if (n <= 0) return;
      data.append(buffer, static_cast<size_t>(n));
    }
    if (headEnd == std::string::npos) return;
    Request request;
    size_t bodyLength = 0;
    size_t at = data.find("\r\n");
    const std::string requestLine = data.substr(0, at);
    const size_t space = requestLine.find(' ');
    request.Path = requestLine.substr(space + 1, requestLine.find(' ', space + 1) - space - 1);
    while (at < headEnd) {
      const size_t next = data.find("\r\n", at + 2);
      std::string line = data.substr(at + 2, next - at - 2);
      if (line.rfind("Content-Length:", 0) == 0) bodyLength = std::stoul(line.substr(15));
      request.Lines.push_back(std::move(line));
      at = next;
    }
    while (data.size() < headEnd + 4 + bodyLength) {
      if (!Readable(connection, 2000)) return;
      const ssize_t n = read(connection, buffer, sizeof buffer);
      if (n <= 0) return;
      data.append(buffer, static_cast<size_t>(n));
    }
    const std::string body = kOk;
    std::string answer = "HTTP/1.1 200 OK\r\nContent-Type: application/json\r\nConnection: close\r\n";
    if (auto found = extra.find(request.Path); found != extra.end()) answer += found->second + "\r\n";
    answer += "Content-Length: " + std::to_string(body.size()) + "\r\n\r\n" + body;
    {
      std::lock_guard lock(mutex);
      requests.push_back(std::move(request));
    }
    (void)!write(connection, answer.data(), answer.size());
  }

  std::map<std::string, std::string> extra;
  int listener = -1;
  uint16_t port = 0;
  std::atomic<bool> stop{false};
  std::mutex mutex;
  std::vector<Request> requests;
  std::thread worker;
};

// Whether a header line names the session header, with or without a value (libcurl sends a
// header given an empty value as "x-krothals:").
bool IsSessionLine(const std::string& line) {
  std::string name = line.substr(0, line.find_first_of(":;"));
  for (char& c : name) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return name == "x-krothals";
}

TEST_F(NetworkManagerTest, NoSessionHeaderLineGoesOutBeforeTheLoginsAnswer) {
  RawHeaderRecorder raw(std::map<std::string, std::string>{{"/login", "x-krothals: token-1"}});
  setenv(http::ServerUrlVariable, raw.Url().c_str(), 1);
  RefreshLobby();
  Send<JsonStructs::RequestLogin, JsonStructs::ResponseLogin>();
  UnitSelect(1);
  Seconds(1);

  const auto requests = raw.Requests();
  ASSERT_EQ(requests.size(), 3u);
  for (size_t i = 0; i < 2; ++i) {
    SCOPED_TRACE(requests[i].Path);
    for (const std::string& line : requests[i].Lines) EXPECT_FALSE(IsSessionLine(line)) << line;
  }
  // The recorder sees the header once there is a token.
  EXPECT_EQ(std::count(requests[2].Lines.begin(), requests[2].Lines.end(), "x-krothals: token-1"), 1);
}

TEST_F(NetworkManagerTest, GuestLoginCarriesExactlyItsThreeMembers) {
  server.Answer("/login", Ok());
  JsonStructs::RequestLogin login;
  login.platform = "android";
  login.version = "1.2.3";
  login.social_guest = "guest-42";
  Send<JsonStructs::RequestLogin, JsonStructs::ResponseLogin>(login);
  Seconds(0.5);
  ASSERT_EQ(Received().size(), 1u);
  EXPECT_EQ(Received()[0].Path, "/login");
  EXPECT_EQ(Received()[0].Body, R"({"platform":"android","version":"1.2.3","social_guest":"guest-42"})");
  EXPECT_EQ(nlohmann::json::parse(Received()[0].Body).size(), 3u);
}

TEST_F(NetworkManagerTest, TokenRefreshFallsDue1800SecondsAfterTheLastExchange) {
  server.Answer("/login", {.Status = 200, .Headers = {{"x-krothals", "login-token"}}, .Body = kOk});
  server.Answer("/refreshToken", {.Status = 200, .Headers = {{"x-krothals", "fresh-token"}}, .Body = kOk});
  server.Answer("/unitSelect", Ok());
  Send<JsonStructs::RequestLogin, JsonStructs::ResponseLogin>();
  Seconds(0.5);
  Manager().AutoRefreshToken = true;  // as the title routine does after login
  // The device's wall clock jumping ahead changes nothing: the interval is monotonic time.
  auto& clock = dynamic_cast<engine::ManualClock&>(app.Time().Clock());
  clock.SetUtcNow(clock.UtcNow() + std::chrono::days(1));
  Seconds(1);
  EXPECT_EQ(Paths(), std::vector<std::string>{"/login"});

  auto count = [&](const std::string& path) {
    size_t n = 0;
    for (const auto& p : Paths()) n += p == path;
    return n;
  };
  // An exchange at 1000 s moves the refresh to 2800 s.
  Seconds(999);
  UnitSelect(1);
  Seconds(1799);
  EXPECT_EQ(count("/refreshToken"), 0u);
  Seconds(2);
  EXPECT_EQ(count("/refreshToken"), 1u);
  EXPECT_EQ(Received().back().Header("x-krothals"), "login-token");
  // Exactly one, and the next falls due 1800 s after its answer.
  Seconds(1790);
  EXPECT_EQ(count("/refreshToken"), 1u);
  UnitSelect(2);
  Seconds(0.5);
  EXPECT_EQ(Received().back().Header("x-krothals"), "fresh-token");
  Seconds(1801);
  EXPECT_EQ(count("/refreshToken"), 2u);
}

TEST_F(NetworkManagerTest, SetServerUrlAcceptsHttpsAndLoopbackOnly) {
  const std::string original = Manager().ServerUrl();
  EXPECT_EQ(original, server.Url());
  struct Case {
    std::string url;
    bool taken;
  };
  for (const Case& c : {Case{"", false}, Case{"http://game.example", false}, Case{"ftp://game.example", false},
                        Case{"https://game.example", true}, Case{"http://localhost:9", true},
                        Case{"http://localhost:80@game.example", false}, Case{"http://127.0.0.1:8", true}}) {
    SCOPED_TRACE(c.url);
    const std::string before = Manager().ServerUrl();
    engine::LogCapture log;
    Manager().SetServerUrl(c.url);
    EXPECT_EQ(Manager().ServerUrl(), c.taken ? c.url : before);
    if (c.taken) {
      EXPECT_TRUE(log.Contains(engine::LogLevel::Warning, "SetServerUrl(): " + before + " -> " + c.url));
    }
    EXPECT_EQ(log.Texts(engine::LogLevel::Warning).size(), c.url.empty() ? 0u : 1u);
  }
}

TEST_F(NetworkManagerTest, QueuedRequestsKeepTheAddressTheyWereBuiltWith) {
  other.emplace();
  server.Answer("/unitSelect", Ok());
  other->Answer("/unitSelect", Ok());
  auto first = UnitSelect(1);
  Manager().SetServerUrl(other->Url());
  auto second = UnitSelect(2);
  Seconds(1);
  EXPECT_TRUE(first->IsCompleted());
  EXPECT_TRUE(second->IsCompleted());
  ASSERT_EQ(Received().size(), 1u);
  ASSERT_EQ(other->Requests().size(), 1u);
  EXPECT_EQ(Received()[0].Body, R"({"unit_id":1})");
  EXPECT_EQ(other->Requests()[0].Body, R"({"unit_id":2})");
}

TEST_F(NetworkManagerTest, RestartWithARequestInFlightDropsItAndStartsEmpty) {
  server.AnswerOnce("/login", {.Status = 200, .Headers = {{"x-krothals", "old-token"}}, .Body = kOk});
  server.Answer("/refreshLobby", {.Status = 200, .Headers = {{"x-krothals", "late"}}, .Body = kOk, .Held = true});
  server.Answer("/unitSelect", Ok());
  Send<JsonStructs::RequestLogin, JsonStructs::ResponseLogin>();
  Seconds(0.5);
  std::vector<std::string> seen;
  auto inFlight = RefreshLobby();
  auto queued = UnitSelect(1);
  app.CreateObject("Waiter")->AddComponent<enginetest::Host>()->StartRoutine(AwaitAndRecord(inFlight, &seen));
  Seconds(1);
  ASSERT_EQ(server.HeldCount(), 1u);
  engine::Ref<NetworkManager> oldManager = &Manager();

  // A logout or a language change restarts with the answer still outstanding.
  app.Scenes().LoadScene(RestartSceneController::kSceneName);
  Seconds(1);
  EXPECT_FALSE(oldManager);  // and the held answer was sent after it had gone (Frame)
  Seconds(1);
  EXPECT_EQ(app.Scenes().ActiveScene().Name(), "Title");
  EXPECT_FALSE(inFlight->IsCompleted());
  EXPECT_FALSE(queued->IsCompleted());
  EXPECT_TRUE(seen.empty());

  // The new manager has no queue and no token.
  auto fresh = UnitSelect(2);
  Seconds(0.5);
  EXPECT_TRUE(fresh->IsCompleted());
  EXPECT_EQ(Paths(), (std::vector<std::string>{"/login", "/refreshLobby", "/unitSelect"}));
  EXPECT_EQ(Received().back().Body, R"({"unit_id":2})");
  EXPECT_FALSE(Received().back().HasHeader("x-krothals"));
}

}  // namespace
