#include "Client.h"

#include <curl/curl.h>

#include <algorithm>
#include <stdexcept>

namespace http {

namespace {

char LowerAscii(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

bool EqualsIgnoreCase(std::string_view a, std::string_view b) {
  return a.size() == b.size() &&
         std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) { return LowerAscii(x) == LowerAscii(y); });
}

std::string_view Trim(std::string_view text) {
  while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
  while (!text.empty() && (text.back() == ' ' || text.back() == '\t' || text.back() == '\r' || text.back() == '\n'))
    text.remove_suffix(1);
  return text;
}

// curl_global_init is not thread-safe on every build; do it once, before the first handle.
void GlobalInit() {
  static const bool done = [] {
    if (curl_global_init(CURL_GLOBAL_DEFAULT) != CURLE_OK) throw std::runtime_error("http: curl_global_init failed");
    return true;
  }();
  (void)done;
}

CURLM* Multi(void* handle) { return static_cast<CURLM*>(handle); }

}  // namespace

std::optional<std::string> Headers::Find(std::string_view name) const {
  for (const Header& field : fields)
    if (EqualsIgnoreCase(field.Name, name)) return field.Value;
  return std::nullopt;
}

void Headers::Add(std::string name, std::string value) { fields.push_back({std::move(name), std::move(value)}); }

struct Transfer::Native {
  CURL* easy = nullptr;
  curl_slist* headers = nullptr;
  char error[CURL_ERROR_SIZE] = {};

  ~Native() {
    if (easy != nullptr) curl_easy_cleanup(easy);
    curl_slist_free_all(headers);
  }

  // libcurl counts the request's header bytes and body bytes as they are written to the
  // connection; both stay 0 until the connection (and its TLS handshake) is up.
  bool AnythingWritten() const {
    long headerBytes = 0;
    curl_off_t bodyBytes = 0;
    curl_easy_getinfo(easy, CURLINFO_REQUEST_SIZE, &headerBytes);
    curl_easy_getinfo(easy, CURLINFO_SIZE_UPLOAD_T, &bodyBytes);
    return headerBytes > 0 || bodyBytes > 0;
  }

  static size_t OnBody(char* data, size_t size, size_t count, void* user) {
    static_cast<Transfer*>(user)->body.append(data, size * count);
    return size * count;
  }

  // Called once per header line, status lines included. A new status line (an interim 1xx
  // answer followed by the final one) starts the header set afresh.
  static size_t OnHeader(char* data, size_t size, size_t count, void* user) {
    auto* transfer = static_cast<Transfer*>(user);
    std::string_view line(data, size * count);
    if (line.starts_with("HTTP/")) {
      transfer->responseHeaders.Clear();
    } else if (size_t colon = line.find(':'); colon != std::string_view::npos) {
      transfer->responseHeaders.Add(std::string(Trim(line.substr(0, colon))), std::string(Trim(line.substr(colon + 1))));
    }
    return size * count;
  }
};

Transfer::Transfer() : native(std::make_unique<Native>()) {}

Transfer::~Transfer() = default;

void Transfer::Abort() {
  if (state != TransferState::InFlight) return;
  state = TransferState::Aborted;
  requestSent = native->AnythingWritten();
  networkError = true;
  errorText = "aborted";
  if (owner != nullptr) owner->Remove(*this);
}

Client::Client() {
  GlobalInit();
  multi = curl_multi_init();
  if (multi == nullptr) throw std::runtime_error("http: curl_multi_init failed");
}

Client::~Client() {
  // Abort() calls Remove(), which erases from inFlight; work on a copy.
  std::vector<std::shared_ptr<Transfer>> open = inFlight;
  for (const auto& transfer : open) transfer->Abort();
  curl_multi_cleanup(Multi(multi));
}

std::shared_ptr<Transfer> Client::Post(PostRequest request) {
  std::shared_ptr<Transfer> transfer(new Transfer());
  Transfer::Native& native = *transfer->native;
  native.easy = curl_easy_init();
  if (native.easy == nullptr) throw std::runtime_error("http: curl_easy_init failed");
  CURL* easy = native.easy;

  for (const Header& header : request.Headers) {
    std::string line = header.Name + (header.Value.empty() ? ";" : ": " + header.Value);
    native.headers = curl_slist_append(native.headers, line.c_str());
  }
  // No "Expect: 100-continue" round trip before the body.
  native.headers = curl_slist_append(native.headers, "Expect:");

  curl_easy_setopt(easy, CURLOPT_URL, request.Url.c_str());
  curl_easy_setopt(easy, CURLOPT_PROTOCOLS_STR, "http,https");
  curl_easy_setopt(easy, CURLOPT_POST, 1L);
  curl_easy_setopt(easy, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(request.Body.size()));
  curl_easy_setopt(easy, CURLOPT_COPYPOSTFIELDS, request.Body.data());
  curl_easy_setopt(easy, CURLOPT_HTTPHEADER, native.headers);
  curl_easy_setopt(easy, CURLOPT_TIMEOUT_MS, static_cast<long>(std::max<int64_t>(1, request.Timeout.count())));
  curl_easy_setopt(easy, CURLOPT_NOSIGNAL, 1L);
  curl_easy_setopt(easy, CURLOPT_SSL_VERIFYPEER, 1L);
  curl_easy_setopt(easy, CURLOPT_SSL_VERIFYHOST, 2L);
  // Loopback addresses never go through a proxy taken from the environment.
  curl_easy_setopt(easy, CURLOPT_NOPROXY, "localhost,127.0.0.1,::1");
  curl_easy_setopt(easy, CURLOPT_ERRORBUFFER, native.error);
  curl_easy_setopt(easy, CURLOPT_WRITEFUNCTION, &Transfer::Native::OnBody);
  curl_easy_setopt(easy, CURLOPT_WRITEDATA, transfer.get());
  curl_easy_setopt(easy, CURLOPT_HEADERFUNCTION, &Transfer::Native::OnHeader);
  curl_easy_setopt(easy, CURLOPT_HEADERDATA, transfer.get());
  curl_easy_setopt(easy, CURLOPT_PRIVATE, transfer.get());

  if (curl_multi_add_handle(Multi(multi), easy) != CURLM_OK) throw std::runtime_error("http: curl_multi_add_handle failed");
  transfer->owner = this;
  inFlight.push_back(transfer);
  return transfer;
}

void Client::Poll() {
  int running = 0;
  curl_multi_perform(Multi(multi), &running);
  int left = 0;
  while (CURLMsg* message = curl_multi_info_read(Multi(multi), &left)) {
    if (message->msg != CURLMSG_DONE) continue;
    Transfer* transfer = nullptr;
    curl_easy_getinfo(message->easy_handle, CURLINFO_PRIVATE, reinterpret_cast<char**>(&transfer));
    if (transfer == nullptr) continue;
    CURLcode code = message->data.result;
    long status = 0;
    curl_easy_getinfo(message->easy_handle, CURLINFO_RESPONSE_CODE, &status);
    transfer->requestSent = code == CURLE_OK || transfer->native->AnythingWritten();
    if (code == CURLE_OK) {
      transfer->statusCode = static_cast<int32_t>(status);
    } else {
      transfer->networkError = true;
      transfer->errorText = transfer->native->error[0] != '\0' ? transfer->native->error : curl_easy_strerror(code);
      // A partial answer is no answer.
      transfer->statusCode = 0;
      transfer->body.clear();
      transfer->responseHeaders.Clear();
    }
    transfer->state = TransferState::Done;
    Remove(*transfer);
  }
}

void Client::Wait(std::chrono::milliseconds timeout) {
  if (inFlight.empty()) return;
  long curlTimeout = 0;
  curl_multi_timeout(Multi(multi), &curlTimeout);
  int waitMs = static_cast<int>(timeout.count());
  if (curlTimeout >= 0 && curlTimeout < waitMs) waitMs = static_cast<int>(curlTimeout);
  curl_multi_poll(Multi(multi), nullptr, 0, waitMs, nullptr);
}

void Client::Remove(Transfer& transfer) {
  curl_multi_remove_handle(Multi(multi), transfer.native->easy);
  transfer.owner = nullptr;
  // Keep the transfer alive until this function returns, even if inFlight held the last owner.
  auto it = std::find_if(inFlight.begin(), inFlight.end(), [&](const auto& held) { return held.get() == &transfer; });
  if (it != inFlight.end()) {
    std::shared_ptr<Transfer> keep = std::move(*it);
    inFlight.erase(it);
  }
}

}  // namespace http
