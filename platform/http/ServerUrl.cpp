#include "ServerUrl.h"

#include <cstdlib>
#include <stdexcept>

namespace http {

namespace {

std::string Lower(std::string_view text) {
  std::string out(text);
  for (char& c : out)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return out;
}

}  // namespace

bool IsAllowedServerUrl(std::string_view url) {
  std::string lower = Lower(url);
  constexpr std::string_view https = "https://";
  constexpr std::string_view plain = "http://";
  if (lower.starts_with(https)) return lower.size() > https.size();
  if (!lower.starts_with(plain)) return false;
  std::string_view rest = std::string_view(lower).substr(plain.size());
  // User information ("localhost:80@host") would make the real host the part after the '@'.
  if (rest.substr(0, rest.find_first_of("/?#")).find('@') != std::string_view::npos) return false;
  std::string_view host;
  if (rest.starts_with("[")) {
    size_t close = rest.find(']');
    if (close == std::string_view::npos) return false;
    host = rest.substr(0, close + 1);
    rest = rest.substr(close + 1);
  } else {
    size_t end = rest.find_first_of(":/?#");
    host = rest.substr(0, end);
    rest = end == std::string_view::npos ? std::string_view() : rest.substr(end);
  }
  if (host != "127.0.0.1" && host != "localhost" && host != "[::1]") return false;
  // After the host only a port, a path, a query or a fragment may follow.
  return rest.empty() || rest.front() == ':' || rest.front() == '/' || rest.front() == '?' || rest.front() == '#';
}

std::string ServerUrl() {
  const char* value = std::getenv(ServerUrlVariable);
  if (value == nullptr || *value == '\0') return std::string(DefaultServerUrl);
  std::string url = value;
  if (!IsAllowedServerUrl(url))
    throw std::runtime_error(std::string(ServerUrlVariable) + " must be an https address (http only for 127.0.0.1 or localhost): " + url);
  if (url.ends_with('/')) url.pop_back();
  return url;
}

}  // namespace http
