#include "NetworkManager.h"

#include <fmt/core.h>

#include <algorithm>
#include <array>
#include <stdexcept>

#include "RestartSceneController.h"
#include "client/shell/PopupManager.h"
#include "client/shell/TransparentLoading.h"
#include "platform/engine/App.h"
#include "platform/engine/Log.h"
#include "platform/http/ServerUrl.h"

namespace Krothals {

namespace {

using JsonStructs::Result;

constexpr std::array<std::string_view, 10> kGrantOrSpendPaths{
    JsonStructs::RequestBuyNormalItem::URL,     JsonStructs::RequestKPassActivatePremium::URL,
    JsonStructs::RequestKPassSkipStep::URL,     JsonStructs::RequestTrophyReward::URL,
    JsonStructs::RequestKPassReward::URL,       JsonStructs::RequestMailReceive::URL,
    JsonStructs::RequestMailReceiveAll::URL,    JsonStructs::RequestIngameFinish::URL,
    JsonStructs::RequestTutorialComplete::URL,  JsonStructs::RequestUnitLevelUp::URL,
};

// Keeps the loading overlay's spinner up while the flag holds.
engine::Routine WhileLoading(std::shared_ptr<bool> loading) {
  // Named first: g++ 12 mishandles a capturing lambda temporary inside co_await.
  std::function<bool()> shown = [loading] { return *loading; };
  co_await engine::WaitWhile(std::move(shown));
}

// The automatic token refresh has no caller of its own; only its session header matters.
engine::Routine AwaitRefresh(std::shared_ptr<RequestHandler<JsonStructs::ResponseItem>> handler) {
  co_await handler;
}

// The path of a queued address, for the log (the address alone carries no secret).
std::string_view PathOf(std::string_view url) {
  const size_t scheme = url.find("://");
  const size_t path = url.find('/', scheme == std::string_view::npos ? 0 : scheme + 3);
  return path == std::string_view::npos ? url : url.substr(path);
}

}  // namespace

bool NetworkManager::GrantsOrSpends(std::string_view path) {
  return std::find(kGrantOrSpendPaths.begin(), kGrantOrSpendPaths.end(), path) != kGrantOrSpendPaths.end();
}

void NetworkManager::Awake() {
  try {
    serverUrl = http::ServerUrl();
  } catch (const std::runtime_error& e) {
    // The program checks the variable at start; should it get here, nothing goes anywhere.
    engine::Log::Error(e.what());
    serverUrl.clear();
  }
}

void NetworkManager::OnEnable() { StartRoutine(Service()); }

void NetworkManager::SetServerUrl(const std::string& url) {
  if (url.empty()) return;
  if (!http::IsAllowedServerUrl(url)) {
    engine::Log::Warning(fmt::format("SetServerUrl(): {} refused: not an https address; keeping {}", url, serverUrl));
    return;
  }
  engine::Log::Warning(fmt::format("SetServerUrl(): {} -> {}", serverUrl, url));
  serverUrl = url;
}

std::chrono::nanoseconds NetworkManager::now() { return GetApp().Time().Monotonic(); }

void NetworkManager::enqueue(std::shared_ptr<engine::WaitObject> handle, RequestData data) {
  // After the fatal box nothing is sent any more: the handle is simply never completed.
  if (stopped) return;
  requests.emplace(handle.get(), std::move(data));
  requestQueue.push_back(std::move(handle));
}

engine::Routine NetworkManager::Service() {
  while (true) {
    if (AutoRefreshToken && now() >= nextAutoRefreshTokenTime) {
      StartRoutine(AwaitRefresh(Request<JsonStructs::RequestRefreshToken, JsonStructs::ResponseItem>({})));
    }
    if (requestQueue.empty()) {
      co_await engine::WaitNextFrame();
      continue;
    }

    const engine::WaitObject* head = requestQueue.front().get();
    // Entries of an unordered_map stay where they are while others are added.
    RequestData& data = requests.at(head);

    auto loading = std::make_shared<bool>(true);
    TransparentLoading::Process(false, WhileLoading(loading));

    http::PostRequest post;
    post.Url = data.URL;
    post.Headers.push_back({"Content-Type", "application/json"});
    if (!sessionData.empty()) post.Headers.push_back({std::string(SessionHeader), sessionData});
    post.Body = data.Arguments;
    post.Timeout = TransferTimeout;
    std::shared_ptr<http::Transfer> transfer = client.Post(std::move(post));
    // The time-out runs on the engine's monotonic clock; libcurl's own one is a backstop. The
    // condition is named before the co_await for the reason given in WhileLoading.
    const std::chrono::nanoseconds deadline = now() + TransferTimeout;
    auto timedOut = std::make_shared<bool>(false);
    std::function<bool()> finished = [this, transfer, deadline, timedOut] {
      client.Poll();
      if (!transfer->IsDone() && now() >= deadline) {
        *timedOut = true;
        transfer->Abort();
      }
      return transfer->IsDone();
    };
    co_await engine::WaitUntil(std::move(finished));

    Result result;
    if (transfer->IsNetworkError() || transfer->IsHttpError()) {
      const bool sendAgain =
          transfer->StatusCode() != 404 && (!data.GrantsOrSpends || !transfer->RequestSent());
      const std::string failure = transfer->IsHttpError() ? fmt::format("status {}", transfer->StatusCode())
                                  : *timedOut             ? std::string("timed out")
                                                          : transfer->ErrorText();
      if (sendAgain && ++data.RetryCount <= MaxRetryCount) {
        engine::Log::Warning(fmt::format("NetworkManager: {} failed ({}); retry {} of {}", PathOf(data.URL), failure,
                                         data.RetryCount, MaxRetryCount));
        transfer->Abort();
        co_await engine::WaitRealSeconds(RetryDelaySeconds);
        *loading = false;
        continue;
      }
      engine::Log::Warning(fmt::format("NetworkManager: {} failed ({})", PathOf(data.URL), failure));
      result = transfer->IsNetworkError() ? Result::NetworkError : Result::HttpError;
    } else {
      // Present but empty clears the token; absent keeps it.
      if (std::optional<std::string> token = transfer->ResponseHeader(SessionHeader)) sessionData = std::move(*token);
      result = data.OnResponse(transfer->Body());
    }

    nextAutoRefreshTokenTime = now() + std::chrono::seconds(AutoRefreshTokenInterval);
    *loading = false;

    if (static_cast<int32_t>(result) < 0) {
      engine::Log::Error(fmt::format("NetworkManager: {} ended with resultCode={}", PathOf(data.URL),
                                     JsonStructs::ResultName(result)));
      co_await fatal(result);
      co_return;
    }
    std::function<void(Result)> onCompleted = std::move(data.OnCompleted);
    requests.erase(head);
    requestQueue.pop_front();
    onCompleted(result);
    // The next request goes out in this same frame.
  }
}

engine::Routine NetworkManager::fatal(Result result) {
  // Every waiting request goes; their handles never complete.
  stopped = true;
  requests.clear();
  requestQueue.clear();
  if (PopupManager* popups = PopupManager::Instance()) {
    co_await popups->ShowCommonPopupAsync("Error", "resultCode=" + JsonStructs::ResultName(result));
  }
  co_await GetApp().Scenes().LoadSceneAsync(RestartSceneController::kSceneName);
  // The restart destroys this manager; until then serve nothing.
  while (true) co_await engine::WaitNextFrame();
}

}  // namespace Krothals
