// krothals-relay: the rooms server of online matches. See RelayServer.h for what it checks, and
// platform/rooms/RelayWire.h for what it speaks.
#include <CLI/CLI.hpp>
#include <fmt/core.h>

#include <csignal>
#include <cstdlib>
#include <cstdio>
#include <string>

#include "app/ToolInput.h"
#include "app/krothals_relay/RelayServer.h"
#include "platform/rooms/RelayWire.h"

namespace {

constexpr int kBadInput = 2;
// Forwarded messages to a peer wait this long at most for more to fill their datagram.
constexpr double kFlushInterval = 0.001;
// A round forwards at most this many arrivals before it flushes: a burst of all the rooms' frames
// goes out in slices instead of after a whole read's work (some 2 ms).
constexpr int32_t kRoundEvents = 512;
constexpr int32_t kDefaultWorkers = 4;

volatile std::sig_atomic_t gStop = 0;

void OnSignal(int) { gStop = 1; }

int Fail(const std::string& reason) {
  std::fprintf(stderr, "krothals-relay: %s\n", reason.c_str());
  return kBadInput;
}

}  // namespace

int main(int argc, char** argv) {
  CLI::App app{"Relays the rooms of online matches between their players."};
  relay::RelayConfig config;
  config.Workers = kDefaultWorkers;
  config.FlushInterval = kFlushInterval;
  config.RoundEvents = kRoundEvents;
  int32_t port = 0;
  std::string tokenFile;
  bool insecure = false;
  app.add_option("--port", port, "UDP port to listen on, 0 for a free one (printed)")
      ->check(toolinput::WholeNumber(0, 65535))
      ->required();
  app.add_option("--bind", config.BindHost, "IPv4 address to listen on")->capture_default_str();
  app.add_option("--token-file", tokenFile, "file holding the token every peer must present");
  app.add_flag("--insecure-dev", insecure, "take peers without a token (development only)");
  app.add_option("--max-rooms", config.MaxRooms, "rooms at once, 1 to 100000")
      ->check(toolinput::WholeNumber(1, 100000))
      ->capture_default_str();
  app.add_option("--max-peers", config.MaxPeers, "connections at once, 1 to 4095")
      ->check(toolinput::WholeNumber(1, 4095))
      ->capture_default_str();
  app.add_option("--workers", config.Workers, "threads, each with its own socket on the port, 1 to 64")
      ->check(toolinput::WholeNumber(1, relay::MaxWorkers))
      ->capture_default_str();
  app.add_option("--peer-timeout", config.PeerTimeout, "seconds of silence before a peer is dropped, 0.1 to 600")
      ->check(CLI::Validator(
          [](std::string& text) -> std::string {
            char* stop = nullptr;
            const double value = text.empty() ? 0 : std::strtod(text.c_str(), &stop);
            if (text.empty() || stop != text.c_str() + text.size())
              return "\"" + toolinput::OneLine(text) + "\" is not a number from 0.1 to 600";
            if (!(value >= 0.1 && value <= 600.0)) return toolinput::OneLine(text) + " is out of range 0.1 to 600";
            return {};
          },
          "0.1 to 600"))
      ->capture_default_str();
  try {
    app.parse(argc, argv);
  } catch (const CLI::CallForHelp& e) {
    return app.exit(e);
  } catch (const CLI::ParseError& e) {
    return Fail(toolinput::ParseErrorLine(e));
  }
  if (!tokenFile.empty() && insecure) return Fail("--token-file and --insecure-dev: give one");
  if (tokenFile.empty() && !insecure) return Fail("--token-file is needed (or --insecure-dev for development)");
  if (!tokenFile.empty()) {
    std::string error;
    if (!rooms::wire::ReadTokenFile(tokenFile, config.Token, error)) return Fail("--token-file: " + error);
  }
  config.Port = static_cast<uint16_t>(port);
  config.RoomLog = [](const std::string& line) {
    std::fprintf(stdout, "%s\n", line.c_str());
    std::fflush(stdout);
  };
  config.StatusLog = [](const std::string& line) { std::fprintf(stderr, "%s\n", line.c_str()); };

  relay::RelayServer server(config);
  std::string error;
  if (!server.Open(error)) return Fail(toolinput::OneLine(error));
  std::signal(SIGINT, OnSignal);
  std::signal(SIGTERM, OnSignal);
  if (insecure) std::fprintf(stderr, "krothals-relay: INSECURE: --insecure-dev takes every peer without a token\n");
  std::fprintf(stderr, "krothals-relay: listening on %s:%u\n", config.BindHost.c_str(), static_cast<unsigned>(server.Port()));
  std::fprintf(stdout, "%s\n", fmt::format(R"({{"event":"listening","port":{}}})", server.Port()).c_str());
  std::fflush(stdout);
  server.Run([] { return gStop != 0; });
  server.Shutdown();
  const auto stats = server.Statistics();
  std::fprintf(stderr, "krothals-relay: stopped after %llu messages\n", static_cast<unsigned long long>(stats.Messages));
  return 0;
}
