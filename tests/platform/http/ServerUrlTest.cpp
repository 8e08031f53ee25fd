#include "platform/http/ServerUrl.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <optional>
#include <stdexcept>
#include <string>

#include "app/gameserver_double/GameServerDouble.h"
#include "platform/http/Client.h"

namespace {

using namespace std::chrono_literals;

// Sets or clears KROTHALS_SERVER_URL for one test and puts the old value back.
class ServerUrlVariable {
 public:
  explicit ServerUrlVariable(const char* value) {
    if (const char* old = std::getenv(http::ServerUrlVariable)) saved = old;
    if (value == nullptr)
      unsetenv(http::ServerUrlVariable);
    else
      setenv(http::ServerUrlVariable, value, 1);
  }
  ~ServerUrlVariable() {
    if (saved)
      setenv(http::ServerUrlVariable, saved->c_str(), 1);
    else
      unsetenv(http::ServerUrlVariable);
  }

 private:
  std::optional<std::string> saved;
};

TEST(ServerUrlTest, BuiltInAddressUnlessTheVariableReplacesIt) {
  struct Case {
    const char* value;
    std::string expected;
  };
  for (const Case& c : {Case{nullptr, "https://api.krothals.example"}, Case{"", "https://api.krothals.example"},
                        Case{"https://staging.krothals.example", "https://staging.krothals.example"},
                        Case{"https://staging.krothals.example/", "https://staging.krothals.example"},
                        Case{"http://127.0.0.1:8080", "http://127.0.0.1:8080"},
                        Case{"http://localhost:9000/", "http://localhost:9000"}}) {
    SCOPED_TRACE(c.value == nullptr ? "(unset)" : c.value);
    ServerUrlVariable variable(c.value);
    EXPECT_EQ(http::ServerUrl(), c.expected);
  }
  EXPECT_TRUE(http::DefaultServerUrl.starts_with("https://"));
}

TEST(ServerUrlTest, PlainHttpOnlyForLoopbackHosts) {
  for (const char* allowed : {"https://a.example", "HTTPS://A.EXAMPLE", "http://127.0.0.1", "http://127.0.0.1:1/x",
                              "http://localhost", "http://[::1]:80"})
    EXPECT_TRUE(http::IsAllowedServerUrl(allowed)) << allowed;
  for (const char* refused : {"http://api.krothals.example", "http://127.0.0.1.evil.example", "http://localhost.evil.example",
                              "http://10.0.0.1:80", "ftp://127.0.0.1", "https://", "127.0.0.1:80", "file:///etc/passwd"})
    EXPECT_FALSE(http::IsAllowedServerUrl(refused)) << refused;

  ServerUrlVariable variable("http://api.krothals.example");
  try {
    http::ServerUrl();
    FAIL() << "an unencrypted remote address was accepted";
  } catch (const std::runtime_error& error) {
    EXPECT_NE(std::string(error.what()).find("KROTHALS_SERVER_URL"), std::string::npos);
  }
}

TEST(ServerUrlTest, OverriddenAddressReachesTheDouble) {
  gameserver::GameServerDouble server;
  server.Answer("/login", {.Status = 200, .Body = "{\"result\":0}"});
  ServerUrlVariable variable((server.Url() + "/").c_str());

  http::Client client;
  auto transfer = client.Post({http::ServerUrl() + "/login", {}, "{}"});
  auto deadline = std::chrono::steady_clock::now() + 5s;
  while (!transfer->IsDone() && std::chrono::steady_clock::now() < deadline) {
    client.Wait(50ms);
    client.Poll();
  }
  ASSERT_TRUE(transfer->IsDone());
  EXPECT_EQ(transfer->StatusCode(), 200);
  EXPECT_EQ(transfer->Body(), "{\"result\":0}");
  ASSERT_EQ(server.Requests().size(), 1u);
  EXPECT_EQ(server.Requests()[0].Path, "/login");
}

}  // namespace
