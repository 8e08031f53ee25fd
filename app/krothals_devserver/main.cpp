// krothals-devserver: starts the game-server double on 127.0.0.1 at a free port with its demo
// account, prints its address (for KROTHALS_SERVER_URL) and serves until SIGINT or SIGTERM.
#include <CLI/CLI.hpp>

#include <csignal>
#include <cstdio>
#include <exception>
#include <string>

#include "app/ToolInput.h"
#include "app/gameserver_double/GameServerDouble.h"

namespace {
constexpr int kBadInput = 2;
}  // namespace

int main(int argc, char** argv) {
  CLI::App app{"The game-server double with a demo account, on 127.0.0.1"};
  std::string tablesDir = KROTHALS_TABLES_SOURCE_DIR;
  app.add_option("--tables", tablesDir, "folder of the data tables' JSON sources (content/Tables)");
  try {
    app.parse(argc, argv);
  } catch (const CLI::CallForHelp& e) {
    return app.exit(e);
  } catch (const CLI::ParseError& e) {
    std::fprintf(stderr, "krothals-devserver: %s\n", toolinput::ParseErrorLine(e).c_str());
    return kBadInput;
  }

  // Block the stop signals before the server starts its threads, so that they all inherit the
  // mask and only sigwait below receives them.
  sigset_t stopSignals;
  sigemptyset(&stopSignals);
  sigaddset(&stopSignals, SIGINT);
  sigaddset(&stopSignals, SIGTERM);
  pthread_sigmask(SIG_BLOCK, &stopSignals, nullptr);

  try {
    gameserver::GameServerDouble server;
    try {
      server.ServeDemoAccount(tablesDir);
    } catch (const std::exception& error) {
      // The tables' sources are the one input: a file missing or malformed is bad input.
      std::fprintf(stderr, "krothals-devserver: %s\n", toolinput::OneLine(error.what()).c_str());
      return kBadInput;
    }
    std::printf("%s\n", server.Url().c_str());
    std::fflush(stdout);
    int received = 0;
    sigwait(&stopSignals, &received);
    server.Stop();
  } catch (const std::exception& error) {
    std::fprintf(stderr, "krothals-devserver: %s\n", toolinput::OneLine(error.what()).c_str());
    return 1;
  }
  return 0;
}
