#pragma once
// The game server's base address: built in, replaced by the environment variable
// KROTHALS_SERVER_URL (development and tests).
#include <string>
#include <string_view>

namespace http {

// Placeholder host of the built-in address; no trailing slash.
inline constexpr std::string_view DefaultServerUrl = "https://api.krothals.example";
inline constexpr const char* ServerUrlVariable = "KROTHALS_SERVER_URL";

// True for an https address, or an http address whose host is a loopback host (127.0.0.1,
// localhost, [::1]). Anything else would carry the session unencrypted.
bool IsAllowedServerUrl(std::string_view url);

// KROTHALS_SERVER_URL when set and not empty (one trailing slash removed), else the built-in
// address. Throws std::runtime_error naming the variable when its value is not allowed.
std::string ServerUrl();

}  // namespace http
