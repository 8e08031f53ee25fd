// krothals-client: the game client, headless. It makes the engine's App (with the key-value store
// in the user's data folder) and steps it at 60 frames a second until the App asks to quit, the
// process is told to stop (SIGINT, SIGTERM), or --frames have run.
#include <CLI/CLI.hpp>

#include <atomic>
#include <chrono>
#include <csignal>
#include <cstdint>
#include <cstdio>
#include <stdexcept>
#include <memory>
#include <thread>

#include "app/ToolInput.h"
#include "client/server/ClientStartup.h"
#include "client/server/TableResources.h"
#include "platform/engine/App.h"
#include "platform/engine/KeyValueStore.h"
#include "platform/http/ServerUrl.h"

namespace {

constexpr double kFrameSeconds = 1.0 / 60;

std::atomic<bool> stopRequested{false};

void RequestStop(int) { stopRequested = true; }

}  // namespace

int main(int argc, char** argv) {
  CLI::App cli{"The game client, headless."};
  int64_t frames = -1;
  cli.add_option("--frames", frames, "frames to run, then quit (default: until stopped)")
      ->check(toolinput::WholeNumber(0, INT64_MAX));
  try {
    cli.parse(argc, argv);
  } catch (const CLI::CallForHelp& e) {
    return cli.exit(e);
  } catch (const CLI::ParseError& e) {
    std::fprintf(stderr, "krothals-client: %s\n", toolinput::ParseErrorLine(e).c_str());
    return 2;
  }

  // A server address that would carry the session in the clear stops the client here, before
  // anything is sent.
  try {
    (void)http::ServerUrl();
  } catch (const std::runtime_error& e) {
    std::fprintf(stderr, "krothals-client: %s\n", e.what());
    return 2;
  }

  std::signal(SIGINT, RequestStop);
  std::signal(SIGTERM, RequestStop);

  engine::AppConfig config;
  config.Prefs = std::make_unique<engine::FileKeyValueStore>(engine::FileKeyValueStore::DefaultFolder());
  engine::App app(std::move(config));
  Krothals::AddTableResources(app.Resources());
  Krothals::SetUpClient(app);
  app.Scenes().LoadScene(Krothals::kIntroScene);

  using Clock = std::chrono::steady_clock;
  const auto frame = std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(kFrameSeconds));
  auto next = Clock::now();
  for (int64_t n = 0; frames < 0 || n < frames; ++n) {
    if (stopRequested) app.Quit();
    if (app.QuitRequested()) break;
    // The first frame runs at once; later ones keep to the 60 Hz beat, without catching up after
    // a stall.
    if (n > 0) {
      next += frame;
      const auto now = Clock::now();
      if (next > now) {
        std::this_thread::sleep_until(next);
      } else {
        next = now;
      }
    }
    app.Step(kFrameSeconds);
  }
  app.Quit();
  app.Prefs().Save();
  return 0;
}
