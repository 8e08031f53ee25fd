// The claim and purchase wrappers against the in-process game-server double: what each sends,
// that it blocks input until the answer is in, and that every non-negative answer reaches its
// callback once, in call order, unchanged.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <functional>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "app/gameserver_double/GameServerDouble.h"
#include "client/server/DataManager.h"
#include "client/server/NetworkManager.h"
#include "client/server/RestartSceneController.h"
#include "client/shell/PopupManager.h"
#include "client/shell/SuperObject.h"
#include "client/shell/SystemTemplates.h"
#include "client/shell/TransparentLoading.h"
#include "platform/engine/App.h"
#include "platform/http/ServerUrl.h"
#include "tests/platform/engine/EngineTestSupport.h"

namespace {

using namespace std::chrono_literals;
using gameserver::GameServerDouble;
using gameserver::ScriptedAnswer;
using Krothals::DataManager;
using Krothals::NetworkManager;
using Krothals::TransparentLoading;
namespace JS = Krothals::JsonStructs;

// Each test gets its own server double and App. The client finds the double through the URL
// environment variable, which is set before the first scene loads and put back in the destructor,
// so the process's own setting survives for later tests.
class DataManagerTest : public ::testing::Test {
 protected:
  DataManagerTest() {
    // Copied into a string because setenv may invalidate the pointer getenv returned. An unset
    // variable leaves savedUrl empty, and the destructor then unsets it instead of setting an
    // empty value.
    if (const char* old = std::getenv(http::ServerUrlVariable)) savedUrl = old;
    setenv(http::ServerUrlVariable, server.Url().c_str(), 1);
    Krothals::AddSystemTemplates(app.Resources());
    app.AddStartupHook(Krothals::SuperObject::OnRuntimeInitialize);
    // Start and Title have empty builders, so loading them adds no objects; the restart scene
    // alone uses its real builder.
    app.Scenes().Register("Start", [](engine::Scene&) {});
    app.Scenes().Register("Title", [](engine::Scene&) {});
    app.Scenes().Register(Krothals::RestartSceneController::kSceneName, Krothals::RestartSceneController::BuildScene);
    app.Scenes().LoadScene("Start");
    app.Step(0.25);
  }
  // The server stops after the App (members go in reverse order), once the client has closed its
  // connections.
  ~DataManagerTest() override {
    if (savedUrl)
      setenv(http::ServerUrlVariable, savedUrl->c_str(), 1);
    else
      unsetenv(http::ServerUrlVariable);
  }

  // Steps frames until the double has answered `count` requests in all and the client has read
  // them (the fake clock moves only between transfers).
  void Frames(int count) {
    // One pass is one frame of 0.25 s on the app's clock: Frames(6) advances it by 1.5 s, however
    // long the transfers really take.
    for (int i = 0; i < count; ++i) {
      if (NetworkManager* manager = NetworkManager::Instance()) {
        http::Client& client = manager->HttpClient();
        // Real time, renewed for each pass, so a transfer that never ends fails the test's checks
        // instead of hanging it.
        const auto deadline = std::chrono::steady_clock::now() + 5s;
        // A held answer can't arrive before ReleaseHeld, so waiting for it would use up the whole
        // 5 s; the loop stops and the frame runs with the request still in flight.
        while (client.InFlightCount() > 0 && server.HeldCount() == 0 && std::chrono::steady_clock::now() < deadline) {
          client.Wait(5ms);
          client.Poll();
        }
      }
      app.Step(0.25);
    }
  }
  void ReleaseHeld() {
    server.ReleaseHeld();
    // Waits for the held count to drop to zero; otherwise the next Frames could still see a held
    // answer and step without waiting for the transfer.
    const auto deadline = std::chrono::steady_clock::now() + 5s;
    while (server.HeldCount() > 0 && std::chrono::steady_clock::now() < deadline) std::this_thread::sleep_for(1ms);
  }

  GameServerDouble server;
  engine::App app{enginetest::ManualConfig()};
  std::optional<std::string> savedUrl;
};

TEST_F(DataManagerTest, EachWrapperSendsItsRequestBehindTheBlockerAndHandsTheAnswerOver) {
  struct Case {
    std::string Path;
    std::function<void(std::vector<std::string>&)> Call;
    nlohmann::json Body;
    std::string Seen;
  };
  // Each callback records the answer it was given.
  auto items = [](std::vector<std::string>& seen) {
    // Keeps a reference to the case's list, so the list must outlive the request; the Frames call
    // after the release delivers the answer within the same iteration.
    return [&seen](const JS::ResponseItem& r) {
      seen.push_back(JS::ResultName(r.result) + " items " + std::to_string(r.items.size()));
    };
  };
  // Leaves the items out: the same scripted body gives "InsufficientDiamond items 1" through the
  // other recorder and "InsufficientDiamond" here.
  auto base = [](std::vector<std::string>& seen) {
    return [&seen](const JS::BaseResponse& r) { seen.push_back(JS::ResultName(r.result)); };
  };
  const Case cases[] = {
      {"/trophyReward",
       [&](auto& seen) { DataManager::Trophy_RecieveReward(-1, 4, items(seen)); },
       {{"unit_id", -1}, {"step", 4}},
       "InsufficientDiamond items 1"},
      {"/buyNormalItem",
       [&](auto& seen) { DataManager::Shop_BuyNormalItem(12, items(seen)); },
       {{"shop_id", 12}},
       "InsufficientDiamond items 1"},
      {"/kpassReward",
       [&](auto& seen) { DataManager::KPass_ReceiveReward(1, 7, items(seen)); },
       {{"type", 1}, {"step", 7}},
       "InsufficientDiamond items 1"},
      {"/kpassActivatePremium", [&](auto& seen) { DataManager::KPass_ActivePremium(base(seen)); },
       nlohmann::json::object(), "InsufficientDiamond"},
      {"/kpassSkipStep", [&](auto& seen) { DataManager::KPass_StepSkip(base(seen)); }, nlohmann::json::object(),
       "InsufficientDiamond"},
  };
  // The double's request list runs on across the cases, so it must grow by exactly one each time,
  // from 1 to 5; a wrapper sending twice fails here.
  size_t sent = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Path);
    // A soft refusal: it reaches the callback as it is, and the wrapper shows nothing itself.
    server.AnswerOnce(c.Path,
                      {.Status = 200, .Body = R"({"result":103,"items":[{"item_id":1,"count":5}]})", .Held = true});
    std::vector<std::string> seen;
    c.Call(seen);
    Frames(2);
    // Makes sure the request has reached the server, so the empty list below means the answer is
    // pending, not that nothing was sent.
    ASSERT_TRUE(server.WaitForHeld(1, 5s));
    EXPECT_EQ(TransparentLoading::Instance()->BlockInputs(), 1);
    EXPECT_TRUE(seen.empty());

    ReleaseHeld();
    Frames(2);
    EXPECT_EQ(seen, std::vector<std::string>{c.Seen});
    // The App is shared by all cases, so a block left behind would also upset the next case's
    // expected count of 1.
    EXPECT_EQ(TransparentLoading::Instance()->BlockInputs(), 0);
    EXPECT_EQ(TransparentLoading::Instance()->RunningLoadings(), 0);
    EXPECT_EQ(Krothals::PopupManager::Instance()->ActivePopupCount(), 0);

    const auto requests = server.Requests();
    ASSERT_EQ(requests.size(), ++sent);
    EXPECT_EQ(requests.back().Path, c.Path);
    // Compared as parsed JSON: key order and spacing don't matter, but an extra or missing field
    // fails.
    EXPECT_EQ(nlohmann::json::parse(requests.back().Body), c.Body);
  }
}

TEST_F(DataManagerTest, CallsInARowAreAnsweredInCallOrder) {
  server.Answer("/kpassReward", {.Status = 200, .Body = R"({"result":0,"items":[{"item_id":2,"count":3}]})"});
  server.Answer("/kpassSkipStep", {.Status = 200, .Body = R"({"result":0})"});
  std::vector<std::string> seen;
  // No frame runs between the three calls, so all are queued before any answer is handled. The two
  // skips share a path and differ only in their label.
  DataManager::KPass_StepSkip([&](const JS::BaseResponse&) { seen.push_back("skip"); });
  DataManager::KPass_ReceiveReward(0, 2, [&](const JS::ResponseItem& r) {
    // A failed ASSERT leaves just this lambda, so "reward" is then missing from the order checked
    // at the end.
    ASSERT_EQ(r.items.size(), 1u);
    EXPECT_EQ(r.items[0], (JS::Item{2, 3}));
    seen.push_back("reward");
  });
  DataManager::KPass_StepSkip([&](const JS::BaseResponse&) { seen.push_back("skip again"); });
  Frames(6);
  EXPECT_EQ(seen, (std::vector<std::string>{"skip", "reward", "skip again"}));
  EXPECT_EQ(server.Requests().size(), 3u);
}

TEST_F(DataManagerTest, AFatalAnswerNeverReachesTheCallback) {
  server.Answer("/buyNormalItem", {.Status = 200, .Body = R"({"result":-96})"});
  int called = 0;
  DataManager::Shop_BuyNormalItem(3, [&](const JS::ResponseItem&) { ++called; });
  Frames(4);
  // Shows that the request did go out, so the zero calls below come from the negative result.
  EXPECT_EQ(server.Requests().size(), 1u);
  EXPECT_EQ(called, 0);
}

}  // namespace
