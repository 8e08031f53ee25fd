// krothals-match: sets a match up from its set-up records and runs it headless.
#include <CLI/CLI.hpp>
#include <fmt/core.h>

#include <cstdint>
#include <cstdio>
#include <optional>
#include <string>
#include <vector>

#include "app/MatchSetupJson.h"
#include "platform/simkit/AssetId.h"
#include "platform/simkit/Map.h"
#include "platform/simkit/SimulationError.h"
#include "simulation/HeadlessMatch.h"
#include "simulation/content/ContentLoader.h"

namespace {

constexpr int kBadInput = 2;
constexpr int32_t kMaxPlayers = 22;
constexpr int64_t kProgressEvery = 60 * 600;  // ticks between progress lines (10 minutes of match time)

int Fail(const std::string& reason) {
  std::fprintf(stderr, "krothals-match: %s\n", reason.c_str());
  return kBadInput;
}

std::string Hex(const std::vector<uint8_t>& bytes) {
  std::string out;
  out.reserve(bytes.size() * 2);
  for (uint8_t b : bytes) out += fmt::format("{:02x}", b);
  return out;
}

Sim::RuntimeConfig ConfigForMode(const std::string& mode, int32_t seed) {
  Sim::RuntimeConfig config;
  config.Seed = seed;
  const bool solo = mode == "solo";
  config.Map.Id = *simkit::AssetIdOfPath(solo ? "Resources/DB/Map1" : "Resources/DB/Map_Tutorial");
  config.GameMode = solo ? Sim::GameMode::Solo : Sim::GameMode::Tutorial;
  config.RoomRankClass = 0;
  config.AICount = 0;
  return config;
}

}  // namespace

int main(int argc, char** argv) {
  CLI::App app{"Sets a match up from its set-up records and runs it headless."};
  std::string mode = "solo";
  int32_t seed = 1;
  int64_t ticks = 600;
  int64_t dtRaw = 1092;
  std::string configFile;
  std::string contentDir = KROTHALS_CONTENT_DIR;
  std::vector<std::string> playerFiles;
  bool dumpSetup = false;
  bool json = false;
  auto* modeOption = app.add_option("--mode", mode, "solo or tutorial (builds the set-up when no --config is given)")
                         ->check(CLI::IsMember({"solo", "tutorial"}));
  auto* seedOption = app.add_option("--seed", seed, "random seed of the built set-up");
  app.add_option("--ticks", ticks, "ticks to run")->check(CLI::NonNegativeNumber);
  app.add_option("--dt-raw", dtRaw, "tick length as a raw fixed-point value (65536 = 1 s)");
  app.add_option("--config", configFile, "match set-up record as a JSON file");
  app.add_option("--player", playerFiles, "a player's set-up record as a JSON file (once per player, in slot order)");
  app.add_flag("--dump-setup", dumpSetup, "print the encoded set-up records as hex, one per line, and exit");
  app.add_flag("--json", json, "print the result as one JSON object");
  app.add_option("--content", contentDir, "content folder (holding Resources/) to load the match's assets from")
      ->capture_default_str();
  try {
    app.parse(argc, argv);
  } catch (const CLI::CallForHelp& e) {
    return app.exit(e);
  } catch (const CLI::ParseError& e) {
    return Fail(e.what());
  }

  if (!configFile.empty() && (modeOption->count() > 0 || seedOption->count() > 0))
    return Fail("--mode and --seed build a set-up; they cannot be combined with --config");
  if (dtRaw <= 0) return Fail("--dt-raw must be above 0");
  if (playerFiles.size() > static_cast<size_t>(kMaxPlayers))
    return Fail(fmt::format("at most {} players (--player given {} times)", kMaxPlayers, playerFiles.size()));

  // Every run loads and checks the content, whatever it goes on to do.
  auto assets = Sim::Content::LoadContentDirectory(contentDir);
  if (!assets) return Fail(assets.Error());

  Sim::RuntimeConfig config;
  if (configFile.empty()) {
    config = ConfigForMode(mode, seed);
  } else {
    auto loaded = MatchSetup::RuntimeConfigFromFile(configFile);
    if (!loaded) return Fail(loaded.Error());
    config = std::move(loaded).Value();
  }
  std::vector<Sim::RuntimePlayer> players;
  for (const std::string& file : playerFiles) {
    auto loaded = MatchSetup::RuntimePlayerFromFile(file);
    if (!loaded) return Fail(loaded.Error());
    players.push_back(std::move(loaded).Value());
  }

  // The match runs on the records as every peer receives them: encoded, then decoded.
  auto configBytes = Sim::RuntimeConfig::ToByteArray(config);
  if (!configBytes) return Fail("set-up record: " + configBytes.Error());
  auto decoded = Sim::RuntimeConfig::FromByteArray(configBytes.Value());
  if (!decoded) return Fail("set-up record: " + decoded.Error());
  std::vector<std::vector<uint8_t>> playerBytes;
  for (size_t i = 0; i < players.size(); ++i) {
    auto bytes = Sim::RuntimePlayer::ToByteArray(players[i]);
    if (!bytes) return Fail(fmt::format("player {}: {}", i, bytes.Error()));
    playerBytes.push_back(std::move(bytes).Value());
  }
  if (config.Map.IsValid() && !assets.Value()->FindAsset<simkit::Map>(config.Map))
    return Fail(fmt::format("set-up record: Map: no map asset with id {:#018x} in {}", config.Map.Id, contentDir));
  if (dumpSetup) {
    std::printf("%s\n", Hex(configBytes.Value()).c_str());
    for (const auto& bytes : playerBytes) std::printf("%s\n", Hex(bytes).c_str());
    return 0;
  }

  simkit::KitSettings settings;
  settings.DeltaTime = simkit::FP::FromRaw(dtRaw);
  try {
    Sim::HeadlessMatch match(std::move(decoded).Value(), assets.Value(), settings);
    std::optional<int64_t> firstPlayingTick;
    for (int64_t tick = 1; tick <= ticks; ++tick) {
      match.Step();
      if (!firstPlayingTick && match.CurrentFrame().Global()->GameState == Sim::GameState::Playing) firstPlayingTick = tick;
      if (tick % kProgressEvery == 0) std::fprintf(stderr, "tick %lld of %lld\n", (long long)tick, (long long)ticks);
    }
    Sim::Frame& frame = match.CurrentFrame();
    const bool playing = frame.Global()->GameState == Sim::GameState::Playing;
    const std::string checksum = fmt::format("{:016x}", frame.CalculateChecksum());
    if (json) {
      std::printf("{\"ticks\": %lld, \"game_state\": \"%s\", \"first_playing_tick\": %s, \"checksum\": \"%s\"}\n",
                  (long long)ticks, playing ? "Playing" : "Ready",
                  firstPlayingTick ? std::to_string(*firstPlayingTick).c_str() : "null", checksum.c_str());
    } else {
      std::printf("%s match, seed %d, %lld ticks of %lld raw (%.4f s each)\n",
                  match.Config().GameMode == Sim::GameMode::Solo ? "Solo" : "Tutorial", match.Config().Seed,
                  (long long)ticks, (long long)dtRaw, dtRaw / 65536.0);
      std::printf("players: %zu, bots: %d\n", players.size(), match.Config().AICount);
      if (firstPlayingTick)
        std::printf("state: %s since tick %lld\n", playing ? "Playing" : "Ready", (long long)*firstPlayingTick);
      else
        std::printf("state: %s\n", playing ? "Playing" : "Ready");
      std::printf("entities: %d\n", frame.EntityCount());
      std::printf("checksum: %s\n", checksum.c_str());
    }
  } catch (const simkit::SimulationError& e) {
    std::fprintf(stderr, "krothals-match: match stopped: %s\n", e.what());
    return 1;
  }
  return 0;
}
