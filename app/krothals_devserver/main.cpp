// krothals-devserver: starts the game-server double on 127.0.0.1 at a free port, prints its
// address (for KROTHALS_SERVER_URL) and serves until SIGINT or SIGTERM.
#include <csignal>
#include <cstdio>
#include <exception>

#include "app/gameserver_double/GameServerDouble.h"

int main() {
  // Block the stop signals before the server starts its threads, so that they all inherit the
  // mask and only sigwait below receives them.
  sigset_t stopSignals;
  sigemptyset(&stopSignals);
  sigaddset(&stopSignals, SIGINT);
  sigaddset(&stopSignals, SIGTERM);
  pthread_sigmask(SIG_BLOCK, &stopSignals, nullptr);

  try {
    gameserver::GameServerDouble server;
    std::printf("%s\n", server.Url().c_str());
    std::fflush(stdout);
    int received = 0;
    sigwait(&stopSignals, &received);
    server.Stop();
  } catch (const std::exception& error) {
    std::fprintf(stderr, "krothals-devserver: %s\n", error.what());
    return 1;
  }
  return 0;
}
