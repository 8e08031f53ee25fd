#pragma once
// The HTTP client: POST transfers on one libcurl multi handle, driven from the main thread.
//
// Single-threaded. Post() starts a transfer and returns at once; nothing moves until the owner
// calls Poll(), once per frame, which sends and receives what the sockets allow without
// blocking and finishes every transfer that ended. Wait() blocks on the sockets for up to a
// given time (for tests and tools that have no frame loop); the game never calls it.
//
// TLS peer and host verification are always on; there is no switch to turn them off.
#include <chrono>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace http {

struct Header {
  std::string Name;
  std::string Value;

  bool operator==(const Header&) const = default;
};

// Header fields in the order received. Lookups ignore the case of the name (ASCII).
class Headers {
 public:
  Headers() = default;
  explicit Headers(std::vector<Header> fields) : fields(std::move(fields)) {}

  // The value of the first field with this name; none when absent. A field that is present
  // with an empty value gives an empty text, not none.
  std::optional<std::string> Find(std::string_view name) const;
  bool Contains(std::string_view name) const { return Find(name).has_value(); }
  const std::vector<Header>& Fields() const { return fields; }
  void Add(std::string name, std::string value);
  void Clear() { fields.clear(); }

 private:
  std::vector<Header> fields;
};

struct PostRequest {
  std::string Url;               // full address, scheme included
  std::vector<Header> Headers;   // sent as given, in order
  std::string Body;              // sent byte for byte
  std::chrono::milliseconds Timeout{20000};  // whole transfer, connecting included
};

enum class TransferState {
  InFlight,
  Done,     // finished: with an answer, or with a network error
  Aborted,  // Abort() was called before it finished
};

class Client;

// One transfer. Its results are filled when it leaves InFlight, inside Client::Poll().
class Transfer {
 public:
  Transfer(const Transfer&) = delete;
  Transfer& operator=(const Transfer&) = delete;
  ~Transfer();

  TransferState State() const { return state; }
  bool IsDone() const { return state != TransferState::InFlight; }
  // The answer's status code; 0 when no answer arrived.
  int32_t StatusCode() const { return statusCode; }
  // The transfer did not get a whole answer: connection refused or dropped, name not resolved,
  // TLS failure, time-out. Also set for an aborted transfer.
  bool IsNetworkError() const { return networkError; }
  // An answer arrived with a status of 400 or above.
  bool IsHttpError() const { return statusCode >= 400; }
  // libcurl's description of a network error; empty otherwise.
  const std::string& ErrorText() const { return errorText; }
  // Whether any of the request may have reached the server. False only while nothing of it has
  // been written yet, and so for a transfer that ended before that: the name did not resolve,
  // the connection was refused or timed out, the TLS handshake failed, or it was aborted first.
  // A transfer that failed with this set may have been acted on by the server.
  bool RequestSent() const { return requestSent; }
  const http::Headers& ResponseHeaders() const { return responseHeaders; }
  std::optional<std::string> ResponseHeader(std::string_view name) const { return responseHeaders.Find(name); }
  // The whole body as received (empty when none arrived).
  const std::string& Body() const { return body; }

  // Stops the transfer at once; it becomes Aborted with the network-error flag set. Does
  // nothing once the transfer is done.
  void Abort();

 private:
  friend class Client;
  struct Native;
  Transfer();

  Client* owner = nullptr;
  std::unique_ptr<Native> native;
  TransferState state = TransferState::InFlight;
  int32_t statusCode = 0;
  bool networkError = false;
  bool requestSent = false;
  std::string errorText;
  http::Headers responseHeaders;
  std::string body;
};

class Client {
 public:
  Client();
  ~Client();  // aborts every transfer still in flight
  Client(const Client&) = delete;
  Client& operator=(const Client&) = delete;

  // Starts a POST. The transfer is owned jointly by the caller and the client until it ends.
  std::shared_ptr<Transfer> Post(PostRequest request);

  // Moves every transfer on and finishes those that ended. Never blocks.
  void Poll();
  // Blocks until a socket of a transfer is ready or `timeout` passed (or at once when none is
  // in flight). Call Poll() afterwards.
  void Wait(std::chrono::milliseconds timeout);
  // Transfers started and not yet finished or aborted.
  size_t InFlightCount() const { return inFlight.size(); }

 private:
  friend class Transfer;
  void Remove(Transfer& transfer);

  void* multi = nullptr;
  std::vector<std::shared_ptr<Transfer>> inFlight;
};

}  // namespace http
