#pragma once
// The client's one link to the game server: a first-in-first-out queue of JSON requests, one in
// flight at a time, answered in the order they were queued.
//
//   auto handler = NetworkManager::Instance()->Request<JsonStructs::RequestRefreshLobby,
//                                                      JsonStructs::ResponseRefreshLobby>({});
//   co_await handler;                       // resumes only with a result of 0 or above
//   if (handler->Result() == JsonStructs::Result::Success) Apply(*handler->Response());
//
// Request queues and returns at once; the manager's routine (Service) sends the head of the queue
// as a POST with the session header, retries failed transfers, takes a new session token from the
// answer's header and completes the handle with the decoded answer. The next request goes out in
// the same frame as the previous answer is handed back.
//
// Retries: a failed transfer (no answer, a time-out of 20 s on the monotonic clock, or an HTTP
// status of 400 and above) is sent again up to 3 times, 2 s of real time apart; 404 is final at
// once. A request that grants or spends (GrantsOrSpends) is sent again only when it failed before
// anything of it was written, so the server never applies a reward or a purchase twice; a
// failure after that is final at once.
//
// Any negative result, from the server or from a local failure, is fatal: the queue is emptied
// (those handles never complete), the "Error" box shows "resultCode=" and the result's name, and
// once it is closed the app restarts through the "Restart" scene; until then nothing more is
// sent. The restart destroys the manager with the root; transfers still in flight are aborted
// with it, and the next manager starts with an empty queue and no session token.
//
// The session token, the request bodies and the answers are never written to the log.
#include <chrono>
#include <deque>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <unordered_map>
#include <utility>

#include "client/server/JsonStructs.h"
#include "client/shell/SuperObject.h"
#include "platform/engine/Routine.h"
#include "platform/engine/WaitObject.h"
#include "platform/http/Client.h"

namespace Krothals {

// How the queue writes a handle's three properties, in this order.
template <class T>
class RequestHandlerAccessor {
 public:
  virtual ~RequestHandlerAccessor() = default;
  virtual void SetResult(JsonStructs::Result result) = 0;
  virtual void SetIsCompleted(bool isCompleted) = 0;
  virtual void SetResponse(T response) = 0;
};

// The caller's handle of one queued request. A routine that yields it stays suspended while
// IsCompleted is false; a request that ends negatively never completes its handle.
template <class T>
class RequestHandler final : public engine::WaitObject, public RequestHandlerAccessor<T> {
  static_assert(std::is_base_of_v<JsonStructs::BaseResponse, T>);

 public:
  // UnknownError until a result is known.
  JsonStructs::Result Result() const { return result; }
  // False until the request finished with a result of 0 or above.
  bool IsCompleted() const { return isCompleted; }
  // The decoded answer; none until decoded.
  const std::optional<T>& Response() const { return response; }

  bool KeepWaiting() override { return !isCompleted; }

 private:
  // Written by the queue only, through RequestHandlerAccessor<T>.
  void SetResult(JsonStructs::Result value) override { result = value; }
  void SetIsCompleted(bool value) override { isCompleted = value; }
  void SetResponse(T value) override { response = std::move(value); }

  JsonStructs::Result result = JsonStructs::Result::UnknownError;
  bool isCompleted = false;
  std::optional<T> response;
};

class NetworkManager final : public SuperObject::Behaviour<NetworkManager> {
 public:
  template <class T>
  using RequestHandler = Krothals::RequestHandler<T>;
  template <class T>
  using RequestHandlerAccessor = Krothals::RequestHandlerAccessor<T>;

  static constexpr int32_t MaxRetryCount = 3;
  static constexpr int32_t AutoRefreshTokenInterval = 1800;  // seconds after the last exchange
  static constexpr std::chrono::milliseconds TransferTimeout{20000};
  static constexpr double RetryDelaySeconds = 2;  // real time, whatever the time scale
  // The session token travels in this header both ways.
  static constexpr std::string_view SessionHeader = "x-krothals";

  // One queued request.
  struct RequestData {
    std::string URL;        // the server address at enqueue time followed by the path
    std::string Arguments;  // the JSON body
    int32_t RetryCount = 0;
    // Decodes an answer body into the handle and returns its result code.
    std::function<JsonStructs::Result(std::string_view body)> OnResponse;
    // Finishes the handle with a result code.
    std::function<void(JsonStructs::Result)> OnCompleted;
    // Sent again after a failure only when nothing of it was written (see GrantsOrSpends).
    bool GrantsOrSpends = false;
  };

  // Queues the request and returns its handle at once; nothing is sent from inside the call.
  template <class TReq, class TRes>
  std::shared_ptr<RequestHandler<TRes>> Request(TReq arguments);

  // Replaces the server address for requests queued from now on. Empty does nothing; an address
  // that is not https (plain http only for a loopback host) is refused with a warning.
  void SetServerUrl(const std::string& url);
  const std::string& ServerUrl() const { return serverUrl; }

  // Sends "/refreshToken" on its own once no exchange has finished for AutoRefreshTokenInterval
  // seconds. Switched on after login, never off.
  bool AutoRefreshToken = false;

  // The paths whose requests grant or spend something on the server.
  static bool GrantsOrSpends(std::string_view path);

  // The transfers' client; tests and tools without a frame loop wait on it.
  http::Client& HttpClient() { return client; }

 protected:
  void Awake() override;
  void OnEnable() override;

 private:
  // The queue's routine: runs every frame from the manager's creation on.
  engine::Routine Service();
  engine::Routine fatal(JsonStructs::Result result);
  std::chrono::nanoseconds now();
  void enqueue(std::shared_ptr<engine::WaitObject> handle, RequestData data);

  http::Client client;
  std::string serverUrl;
  // The waiting requests in arrival order; the head stays while it is sent and retried.
  std::deque<std::shared_ptr<engine::WaitObject>> requestQueue;
  std::unordered_map<const engine::WaitObject*, RequestData> requests;
  std::string sessionData;  // held in memory only
  // On the monotonic clock; due at once until the first exchange has finished.
  std::chrono::nanoseconds nextAutoRefreshTokenTime = std::chrono::nanoseconds::min();
  // Set on the fatal path: nothing is sent or queued any more until the restart.
  bool stopped = false;
};

template <class TReq, class TRes>
std::shared_ptr<RequestHandler<TRes>> NetworkManager::Request(TReq arguments) {
  static_assert(std::is_base_of_v<JsonStructs::BaseRequest, TReq>);
  static_assert(std::is_base_of_v<JsonStructs::BaseResponse, TRes>);
  auto handler = std::make_shared<RequestHandler<TRes>>();
  RequestData data;
  data.URL = serverUrl + std::string(TReq::URL);
  data.Arguments = JsonStructs::WriteRequest(arguments);
  data.GrantsOrSpends = GrantsOrSpends(TReq::URL);
  data.OnResponse = [handler](std::string_view body) {
    RequestHandlerAccessor<TRes>& accessor = *handler;
    TRes response;
    const JsonStructs::Result result = JsonStructs::ReadResponse(body, response);
    accessor.SetResponse(std::move(response));
    accessor.SetResult(result);
    return result;
  };
  data.OnCompleted = [handler](JsonStructs::Result result) {
    RequestHandlerAccessor<TRes>& accessor = *handler;
    accessor.SetResult(result);
    accessor.SetIsCompleted(true);
  };
  enqueue(handler, std::move(data));
  return handler;
}

}  // namespace Krothals
