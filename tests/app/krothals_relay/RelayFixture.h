#pragma once
// A relay in the test's own thread on 127.0.0.1 (a free port), on a clock the test steps, with a
// token file; rooms::NetClients against it; and one loop that services them all, bounded in
// wall time.
#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <memory>
#include <string>

#include "app/krothals_relay/RelayServer.h"
#include "platform/rooms/NetClient.h"

namespace relaytest {

inline constexpr const char* kToken = "s3cret-relay-token";

// A file holding `text`, removed with the object.
struct TempFile {
  std::string Path;
  explicit TempFile(const std::string& text) {
    char name[] = "/tmp/krothals-relay-test-XXXXXX";
    int fd = ::mkstemp(name);
    EXPECT_GE(fd, 0);
    Path = name;
    EXPECT_EQ(::write(fd, text.data(), text.size()), static_cast<ssize_t>(text.size()));
    ::close(fd);
  }
  ~TempFile() { std::remove(Path.c_str()); }
};

struct RelayFixture {
  double clock = 0;  // the relay's seconds
  TempFile tokenFile{std::string(kToken) + "\n"};
  std::unique_ptr<relay::RelayServer> server;
  std::vector<std::string> roomLog;

  explicit RelayFixture(double peerTimeout = 60.0, relay::RateLimits rates = {}, int32_t workers = 1,
                        double flushInterval = 0, int32_t roundEvents = 0, bool timings = false) {
    relay::RelayConfig config;
    config.BindHost = "127.0.0.1";
    config.Port = 0;
    config.Token = kToken;
    config.PeerTimeout = peerTimeout;
    config.Workers = workers;
    config.FlushInterval = flushInterval;
    config.RoundEvents = roundEvents;
    config.Timings = timings;
    config.Clock = [this] { return clock; };
    config.RoomLog = [this](const std::string& line) { roomLog.push_back(line); };
    server = std::make_unique<relay::RelayServer>(config, rates);
    std::string error;
    EXPECT_TRUE(server->Open(error)) << error;
  }

  std::string Address() const { return "127.0.0.1:" + std::to_string(server->Port()); }

  std::unique_ptr<rooms::NetClient> NewClient(const std::string& tokenPath = "") {
    rooms::NetClientSettings s;
    s.RelayAddress = Address();
    s.TokenFile = tokenPath.empty() ? tokenFile.Path : tokenPath;
    return std::make_unique<rooms::NetClient>(s);
  }
};

// Runs `round` (one service of everything) until `done` holds, at most `seconds` of wall time.
inline bool PumpUntil(const std::function<void()>& round, const std::function<bool()>& done, double seconds = 5.0) {
  const auto until = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
  while (std::chrono::steady_clock::now() < until) {
    round();
    if (done()) return true;
  }
  return false;
}

}  // namespace relaytest
