#include "Client.h"

#include <curl/curl.h>
#include <dlfcn.h>

#include <algorithm>
#include <stdexcept>
#include <string>
#include <type_traits>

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

// libcurl is loaded on first use rather than linked: the library and the TLS, LDAP and
// Kerberos libraries it pulls in cost a few milliseconds at every start of every program that
// links this layer, most of which never make a request.
#ifdef KROTHALS_CURL_SONAME
constexpr const char* kCurlLibrary = KROTHALS_CURL_SONAME;
#else
constexpr const char* kCurlLibrary = "libcurl.so.4";
#endif

struct CurlApi {
  decltype(&::curl_easy_cleanup) easy_cleanup = nullptr;
  decltype(&::curl_easy_getinfo) easy_getinfo = nullptr;
  decltype(&::curl_easy_init) easy_init = nullptr;
  decltype(&::curl_easy_setopt) easy_setopt = nullptr;
  decltype(&::curl_easy_strerror) easy_strerror = nullptr;
  decltype(&::curl_global_init) global_init = nullptr;
  decltype(&::curl_multi_add_handle) multi_add_handle = nullptr;
  decltype(&::curl_multi_cleanup) multi_cleanup = nullptr;
  decltype(&::curl_multi_info_read) multi_info_read = nullptr;
  decltype(&::curl_multi_init) multi_init = nullptr;
  decltype(&::curl_multi_perform) multi_perform = nullptr;
  decltype(&::curl_multi_poll) multi_poll = nullptr;
  decltype(&::curl_multi_remove_handle) multi_remove_handle = nullptr;
  decltype(&::curl_multi_timeout) multi_timeout = nullptr;
  decltype(&::curl_slist_append) slist_append = nullptr;
  decltype(&::curl_slist_free_all) slist_free_all = nullptr;
};

const CurlApi& Curl() {
  static const CurlApi loaded = [] {
    void* library = dlopen(kCurlLibrary, RTLD_NOW | RTLD_LOCAL);
    if (library == nullptr) {
      const char* why = dlerror();
      throw std::runtime_error(std::string("http: cannot load ") + kCurlLibrary + ": " + (why != nullptr ? why : "unknown error"));
    }
    CurlApi api;
    auto Bind = [library](auto& function, const char* name) {
      void* symbol = dlsym(library, name);
      if (symbol == nullptr) throw std::runtime_error(std::string("http: ") + kCurlLibrary + " has no " + name);
      function = reinterpret_cast<std::remove_reference_t<decltype(function)>>(symbol);
    };
    Bind(api.easy_cleanup, "curl_easy_cleanup");
    Bind(api.easy_getinfo, "curl_easy_getinfo");
    Bind(api.easy_init, "curl_easy_init");
    Bind(api.easy_setopt, "curl_easy_setopt");
    Bind(api.easy_strerror, "curl_easy_strerror");
    Bind(api.global_init, "curl_global_init");
    Bind(api.multi_add_handle, "curl_multi_add_handle");
    Bind(api.multi_cleanup, "curl_multi_cleanup");
    Bind(api.multi_info_read, "curl_multi_info_read");
    Bind(api.multi_init, "curl_multi_init");
    Bind(api.multi_perform, "curl_multi_perform");
    Bind(api.multi_poll, "curl_multi_poll");
    Bind(api.multi_remove_handle, "curl_multi_remove_handle");
    Bind(api.multi_timeout, "curl_multi_timeout");
    Bind(api.slist_append, "curl_slist_append");
    Bind(api.slist_free_all, "curl_slist_free_all");
    return api;
  }();
  return loaded;
}

// curl_global_init is not thread-safe on every build; do it once, before the first handle.
void GlobalInit() {
  static const bool done = [] {
    if (Curl().global_init(CURL_GLOBAL_DEFAULT) != CURLE_OK) throw std::runtime_error("http: curl_global_init failed");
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
    if (easy != nullptr) Curl().easy_cleanup(easy);
    Curl().slist_free_all(headers);
  }

  // libcurl counts the request's header bytes and body bytes as they are written to the
  // connection; both stay 0 until the connection (and its TLS handshake) is up.
  bool AnythingWritten() const {
    long headerBytes = 0;
    curl_off_t bodyBytes = 0;
    Curl().easy_getinfo(easy, CURLINFO_REQUEST_SIZE, &headerBytes);
    Curl().easy_getinfo(easy, CURLINFO_SIZE_UPLOAD_T, &bodyBytes);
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
  multi = Curl().multi_init();
  if (multi == nullptr) throw std::runtime_error("http: curl_multi_init failed");
}

Client::~Client() {
  // Abort() calls Remove(), which erases from inFlight; work on a copy.
  std::vector<std::shared_ptr<Transfer>> open = inFlight;
  for (const auto& transfer : open) transfer->Abort();
  Curl().multi_cleanup(Multi(multi));
}

std::shared_ptr<Transfer> Client::Post(PostRequest request) {
  std::shared_ptr<Transfer> transfer(new Transfer());
  Transfer::Native& native = *transfer->native;
  native.easy = Curl().easy_init();
  if (native.easy == nullptr) throw std::runtime_error("http: curl_easy_init failed");
  CURL* easy = native.easy;

  for (const Header& header : request.Headers) {
    std::string line = header.Name + (header.Value.empty() ? ";" : ": " + header.Value);
    native.headers = Curl().slist_append(native.headers, line.c_str());
  }
  // No "Expect: 100-continue" round trip before the body.
  native.headers = Curl().slist_append(native.headers, "Expect:");

  Curl().easy_setopt(easy, CURLOPT_URL, request.Url.c_str());
  Curl().easy_setopt(easy, CURLOPT_PROTOCOLS_STR, "http,https");
  Curl().easy_setopt(easy, CURLOPT_POST, 1L);
  Curl().easy_setopt(easy, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(request.Body.size()));
  Curl().easy_setopt(easy, CURLOPT_COPYPOSTFIELDS, request.Body.data());
  Curl().easy_setopt(easy, CURLOPT_HTTPHEADER, native.headers);
  Curl().easy_setopt(easy, CURLOPT_TIMEOUT_MS, static_cast<long>(std::max<int64_t>(1, request.Timeout.count())));
  Curl().easy_setopt(easy, CURLOPT_NOSIGNAL, 1L);
  Curl().easy_setopt(easy, CURLOPT_SSL_VERIFYPEER, 1L);
  Curl().easy_setopt(easy, CURLOPT_SSL_VERIFYHOST, 2L);
  // Loopback addresses never go through a proxy taken from the environment.
  Curl().easy_setopt(easy, CURLOPT_NOPROXY, "localhost,127.0.0.1,::1");
  Curl().easy_setopt(easy, CURLOPT_ERRORBUFFER, native.error);
  Curl().easy_setopt(easy, CURLOPT_WRITEFUNCTION, &Transfer::Native::OnBody);
  Curl().easy_setopt(easy, CURLOPT_WRITEDATA, transfer.get());
  Curl().easy_setopt(easy, CURLOPT_HEADERFUNCTION, &Transfer::Native::OnHeader);
  Curl().easy_setopt(easy, CURLOPT_HEADERDATA, transfer.get());
  Curl().easy_setopt(easy, CURLOPT_PRIVATE, transfer.get());

  if (Curl().multi_add_handle(Multi(multi), easy) != CURLM_OK) throw std::runtime_error("http: curl_multi_add_handle failed");
  transfer->owner = this;
  inFlight.push_back(transfer);
  return transfer;
}

void Client::Poll() {
  int running = 0;
  Curl().multi_perform(Multi(multi), &running);
  int left = 0;
  while (CURLMsg* message = Curl().multi_info_read(Multi(multi), &left)) {
    if (message->msg != CURLMSG_DONE) continue;
    Transfer* transfer = nullptr;
    Curl().easy_getinfo(message->easy_handle, CURLINFO_PRIVATE, reinterpret_cast<char**>(&transfer));
    if (transfer == nullptr) continue;
    CURLcode code = message->data.result;
    long status = 0;
    Curl().easy_getinfo(message->easy_handle, CURLINFO_RESPONSE_CODE, &status);
    transfer->requestSent = code == CURLE_OK || transfer->native->AnythingWritten();
    if (code == CURLE_OK) {
      transfer->statusCode = static_cast<int32_t>(status);
    } else {
      transfer->networkError = true;
      transfer->errorText = transfer->native->error[0] != '\0' ? transfer->native->error : Curl().easy_strerror(code);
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
  Curl().multi_timeout(Multi(multi), &curlTimeout);
  int waitMs = static_cast<int>(timeout.count());
  if (curlTimeout >= 0 && curlTimeout < waitMs) waitMs = static_cast<int>(curlTimeout);
  Curl().multi_poll(Multi(multi), nullptr, 0, waitMs, nullptr);
}

void Client::Remove(Transfer& transfer) {
  Curl().multi_remove_handle(Multi(multi), transfer.native->easy);
  transfer.owner = nullptr;
  // Keep the transfer alive until this function returns, even if inFlight held the last owner.
  auto it = std::find_if(inFlight.begin(), inFlight.end(), [&](const auto& held) { return held.get() == &transfer; });
  if (it != inFlight.end()) {
    std::shared_ptr<Transfer> keep = std::move(*it);
    inFlight.erase(it);
  }
}

}  // namespace http
