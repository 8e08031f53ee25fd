#include "platform/http/Client.h"

#include <gtest/gtest.h>

#include <chrono>
#include <string>

#include "app/gameserver_double/GameServerDouble.h"

namespace {

using namespace std::chrono_literals;
using gameserver::GameServerDouble;
using gameserver::ScriptedAnswer;

// Polls the client until `done` holds; gives up after five seconds of real time.
template <typename Done>
bool PollUntil(http::Client& client, Done done) {
  auto deadline = std::chrono::steady_clock::now() + 5s;
  while (!done() && std::chrono::steady_clock::now() < deadline) {
    client.Wait(10ms);
    client.Poll();
  }
  return done();
}

class HttpClientTest : public ::testing::Test {
 protected:
  // Polls until the transfer ends; gives up after five seconds of real time.
  void Finish(const http::Transfer& transfer) {
    ASSERT_TRUE(PollUntil(client, [&] { return transfer.IsDone(); })) << "transfer did not finish";
  }
  // The client must be polled for the request to reach the double.
  bool HeldByTheDouble(http::Client& polled) {
    return PollUntil(polled, [&] { return server.HeldCount() >= 1; });
  }

  http::PostRequest Request(const std::string& path, std::string body = "{}") {
    return {server.Url() + path, {{"Content-Type", "application/json"}}, std::move(body)};
  }

  GameServerDouble server;
  http::Client client;
};

TEST_F(HttpClientTest, PostCarriesHeadersAndBodyAsSentAndReturnsTheWholeAnswer) {
  std::string requestBody = std::string("{\"name\":\"caf\xc3\xa9\"}") + std::string(1, '\0') + std::string(300000, 'r');
  std::string answerBody = std::string(1 << 20, 'a') + "end";
  server.Answer("/login", {.Status = 200, .Body = answerBody});

  auto transfer = client.Post({server.Url() + "/login",
                               {{"Content-Type", "application/json"}, {"x-krothals", "token-1"}},
                               requestBody});
  Finish(*transfer);

  EXPECT_EQ(transfer->State(), http::TransferState::Done);
  EXPECT_EQ(transfer->StatusCode(), 200);
  EXPECT_FALSE(transfer->IsNetworkError());
  EXPECT_FALSE(transfer->IsHttpError());
  EXPECT_EQ(transfer->Body(), answerBody);
  EXPECT_EQ(client.InFlightCount(), 0u);

  auto requests = server.Requests();
  ASSERT_EQ(requests.size(), 1u);
  EXPECT_EQ(requests[0].Method, "POST");
  EXPECT_EQ(requests[0].Path, "/login");
  EXPECT_EQ(requests[0].Body, requestBody);
  EXPECT_EQ(requests[0].Header("content-type"), "application/json");
  EXPECT_EQ(requests[0].Header("X-Krothals"), "token-1");
  EXPECT_FALSE(requests[0].HasHeader("Expect"));
}

TEST_F(HttpClientTest, StatusCodesSetTheHttpErrorFlagFrom400) {
  struct Case {
    int status;
    bool httpError;
  };
  for (Case c : {Case{200, false}, Case{204, false}, Case{399, false}, Case{400, true}, Case{404, true}, Case{500, true},
                 Case{503, true}}) {
    SCOPED_TRACE(c.status);
    std::string path = "/status" + std::to_string(c.status);
    std::string body = c.status == 204 ? "" : "body " + std::to_string(c.status);
    server.Answer(path, {.Status = c.status, .Body = body});
    auto transfer = client.Post(Request(path));
    Finish(*transfer);
    EXPECT_EQ(transfer->StatusCode(), c.status);
    EXPECT_EQ(transfer->IsHttpError(), c.httpError);
    EXPECT_FALSE(transfer->IsNetworkError());
    EXPECT_EQ(transfer->Body(), body);  // an error answer's body is still readable
  }
}

TEST_F(HttpClientTest, UnscriptedPathAnswers404AndOneShotAnswersComeFirst) {
  server.AnswerOnce("/item", {.Status = 500, .Body = "first"});
  server.AnswerOnce("/item", {.Status = 502, .Body = "second"});
  server.Answer("/item", {.Status = 200, .Body = "standing"});
  std::vector<std::pair<int, std::string>> seen;
  for (int i = 0; i < 4; ++i) {
    auto transfer = client.Post(Request("/item"));
    Finish(*transfer);
    seen.emplace_back(transfer->StatusCode(), transfer->Body());
  }
  EXPECT_EQ(seen, (std::vector<std::pair<int, std::string>>{{500, "first"}, {502, "second"}, {200, "standing"}, {200, "standing"}}));

  auto missing = client.Post(Request("/nothing-here"));
  Finish(*missing);
  EXPECT_EQ(missing->StatusCode(), 404);
  EXPECT_TRUE(missing->IsHttpError());
  EXPECT_EQ(server.Requests().size(), 5u);
}

TEST_F(HttpClientTest, ResponseHeadersAreFoundIgnoringCase) {
  server.Answer("/login", {.Status = 200, .Headers = {{"X-Krothals", "session-7"}, {"x-empty", ""}}, .Body = "{}"});
  auto transfer = client.Post(Request("/login"));
  Finish(*transfer);

  for (const char* name : {"x-krothals", "X-KROTHALS", "X-Krothals"}) EXPECT_EQ(transfer->ResponseHeader(name), "session-7") << name;
  EXPECT_EQ(transfer->ResponseHeader("Content-Type"), "application/json");
  EXPECT_EQ(transfer->ResponseHeader("X-EMPTY"), "");  // present but empty: not the same as absent
  EXPECT_EQ(transfer->ResponseHeader("x-absent"), std::nullopt);
  EXPECT_EQ(transfer->ResponseHeader("x-krothal"), std::nullopt);
}

TEST_F(HttpClientTest, HeldAnswerPastTheTimeOutIsANetworkError) {
  server.Answer("/slow", {.Status = 200, .Headers = {{"x-krothals", "late"}}, .Body = "late", .Held = true});
  http::PostRequest request = Request("/slow");
  request.Timeout = 200ms;
  auto transfer = client.Post(request);
  Finish(*transfer);

  EXPECT_EQ(transfer->State(), http::TransferState::Done);
  EXPECT_TRUE(transfer->IsNetworkError());
  EXPECT_FALSE(transfer->IsHttpError());
  EXPECT_EQ(transfer->StatusCode(), 0);
  EXPECT_EQ(transfer->Body(), "");
  EXPECT_EQ(transfer->ResponseHeader("x-krothals"), std::nullopt);
  EXPECT_FALSE(transfer->ErrorText().empty());
  EXPECT_EQ(server.HeldCount(), 1u);
  server.ReleaseHeld();
  EXPECT_TRUE(server.WaitForHeld(0, 5s));
}

TEST_F(HttpClientTest, HeldAnswerArrivesWhenReleasedWhileOtherTransfersFinish) {
  server.Answer("/held", {.Status = 200, .Body = "released", .Held = true});
  server.Answer("/quick", {.Status = 200, .Body = "quick"});
  auto held = client.Post(Request("/held"));
  ASSERT_TRUE(HeldByTheDouble(client));

  auto quick = client.Post(Request("/quick"));
  Finish(*quick);
  EXPECT_EQ(quick->Body(), "quick");
  client.Poll();
  EXPECT_FALSE(held->IsDone());
  EXPECT_EQ(client.InFlightCount(), 1u);

  server.ReleaseHeld();
  Finish(*held);
  EXPECT_EQ(held->StatusCode(), 200);
  EXPECT_EQ(held->Body(), "released");
}

TEST_F(HttpClientTest, AbortEndsTheTransferAtOnceAndLaterAnswersAreIgnored) {
  server.Answer("/held", {.Status = 200, .Body = "too late", .Held = true});
  auto transfer = client.Post(Request("/held"));
  ASSERT_TRUE(HeldByTheDouble(client));

  transfer->Abort();
  EXPECT_EQ(transfer->State(), http::TransferState::Aborted);
  EXPECT_TRUE(transfer->IsNetworkError());
  EXPECT_EQ(transfer->StatusCode(), 0);
  EXPECT_EQ(client.InFlightCount(), 0u);

  server.ReleaseHeld();
  EXPECT_TRUE(server.WaitForHeld(0, 5s));
  client.Wait(50ms);
  client.Poll();
  EXPECT_EQ(transfer->State(), http::TransferState::Aborted);
  EXPECT_EQ(transfer->Body(), "");

  // Abort after the end changes nothing.
  server.Answer("/done", {.Status = 201, .Body = "ok"});
  auto done = client.Post(Request("/done"));
  Finish(*done);
  done->Abort();
  EXPECT_EQ(done->State(), http::TransferState::Done);
  EXPECT_EQ(done->StatusCode(), 201);
  EXPECT_FALSE(done->IsNetworkError());
}

TEST_F(HttpClientTest, DestroyingTheClientAbortsTransfersInFlight) {
  server.Answer("/held", {.Status = 200, .Body = "x", .Held = true});
  std::shared_ptr<http::Transfer> transfer;
  {
    http::Client local;
    transfer = local.Post(Request("/held"));
    ASSERT_TRUE(HeldByTheDouble(local));
  }
  EXPECT_EQ(transfer->State(), http::TransferState::Aborted);
  transfer->Abort();  // the client is gone: still safe
  EXPECT_TRUE(transfer->IsNetworkError());
}

TEST(HttpClientRefusedTest, NothingListeningIsANetworkError) {
  std::string url;
  {
    GameServerDouble stopped;
    url = stopped.Url() + "/login";
    stopped.Stop();
  }
  http::Client client;
  auto transfer = client.Post({url, {}, "{}"});
  ASSERT_TRUE(PollUntil(client, [&] { return transfer->IsDone(); }));
  EXPECT_TRUE(transfer->IsNetworkError());
  EXPECT_FALSE(transfer->IsHttpError());
  EXPECT_EQ(transfer->StatusCode(), 0);
  EXPECT_FALSE(transfer->ErrorText().empty());
}

}  // namespace

// Whether a failed request may have reached the server decides whether it is safe to send again.
class HttpClientSentTest : public HttpClientTest {};

TEST_F(HttpClientSentTest, FailuresBeforeTheConnectionIsUpSendNothing) {
  std::string refusedUrl;
  {
    GameServerDouble stopped;
    refusedUrl = stopped.Url() + "/login";
  }
  // The double speaks plain HTTP: a TLS client fails its handshake there.
  const std::string handshakeUrl = "https://127.0.0.1:" + std::to_string(server.Port()) + "/login";
  for (const std::string& url : {refusedUrl, handshakeUrl}) {
    SCOPED_TRACE(url);
    auto transfer = client.Post({url, {}, "{}"});
    EXPECT_FALSE(transfer->RequestSent());  // nothing moves before the first poll
    Finish(*transfer);
    EXPECT_TRUE(transfer->IsNetworkError());
    EXPECT_FALSE(transfer->RequestSent());
  }
  EXPECT_TRUE(server.Requests().empty());

  // Aborted before it was ever polled: nothing went out either.
  auto unsent = client.Post(Request("/login"));
  unsent->Abort();
  EXPECT_FALSE(unsent->RequestSent());
}

TEST_F(HttpClientSentTest, FailuresAfterTheRequestWentOutCountAsSent) {
  server.Answer("/held", {.Status = 200, .Body = "{}", .Held = true});
  server.Answer("/broken", {.Status = 500, .Body = "oops"});
  server.Answer("/ok", {.Status = 200, .Body = "{}"});

  // The server holds the answer past the time-out.
  http::PostRequest slow = Request("/held");
  slow.Timeout = 200ms;
  auto timedOut = client.Post(slow);
  Finish(*timedOut);
  EXPECT_TRUE(timedOut->IsNetworkError());
  EXPECT_TRUE(timedOut->RequestSent());

  // Aborted while the server holds it.
  auto aborted = client.Post(Request("/held"));
  ASSERT_TRUE(PollUntil(client, [&] { return server.HeldCount() >= 2; }));
  aborted->Abort();
  EXPECT_TRUE(aborted->RequestSent());
  server.ReleaseHeld();

  // An error status, and a plain success, over the connection kept from before.
  for (const char* path : {"/broken", "/ok"}) {
    auto answered = client.Post(Request(path));
    Finish(*answered);
    EXPECT_FALSE(answered->IsNetworkError()) << path;
    EXPECT_TRUE(answered->RequestSent()) << path;
  }
}
