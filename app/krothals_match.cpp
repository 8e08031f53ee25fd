// krothals-match: sets a match up from its set-up records and runs it headless.
#include <CLI/CLI.hpp>
#include <fmt/core.h>

#include <xxhash.h>

#include <cstdint>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <vector>

#include "app/MatchSetupJson.h"
#include "platform/simkit/AssetId.h"
#include "platform/simkit/Map.h"
#include "platform/simkit/SimulationError.h"
#include "simulation/HeadlessMatch.h"
#include "simulation/LocalMatch.h"
#include "simulation/MatchRuns.h"
#include "simulation/content/ContentLoader.h"

namespace {

constexpr int kBadInput = 2;
constexpr int32_t kMaxPlayers = 22;
constexpr int64_t kProgressEvery = 60 * 600;  // ticks between progress lines (10 minutes of match time)

constexpr int kRunFailed = 1;

int Fail(const std::string& reason) {
  std::fprintf(stderr, "krothals-match: %s\n", reason.c_str());
  return kBadInput;
}

int RunFailed(const std::string& line) {
  std::fprintf(stderr, "krothals-match: %s\n", line.c_str());
  return kRunFailed;
}

// The loaded content's identity for replays: xxHash64 over each file's path below the content
// folder and its text, in path order, so the same content gives the same hash wherever it lies.
uint64_t ContentHash(const std::vector<Sim::Content::ContentFile>& files, const std::string& directory) {
  XXH64_state_t* state = XXH64_createState();
  XXH64_reset(state, 0);
  for (const auto& file : files) {
    std::string name = file.Name;
    if (name.rfind(directory, 0) == 0) name.erase(0, directory.size());
    const uint64_t sizes[2] = {name.size(), file.Text.size()};
    XXH64_update(state, sizes, sizeof sizes);
    XXH64_update(state, name.data(), name.size());
    XXH64_update(state, file.Text.data(), file.Text.size());
  }
  const uint64_t hash = XXH64_digest(state);
  XXH64_freeState(state);
  return hash;
}

void PrintRunSummary(const char* kind, const Sim::RunSummary& run, bool json) {
  const std::string checksum = fmt::format("{:016x}", run.Checksum);
  if (json)
    std::printf("{\"run\": \"%s\", \"ticks\": %d, \"checksum\": \"%s\"}\n", kind, run.Ticks, checksum.c_str());
  else
    std::printf("%s: %d verified ticks\nchecksum: %s\n", kind, run.Ticks, checksum.c_str());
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
  bool syncTest = false;
  std::string replayOut;
  std::string replayIn;
  int32_t peers = 0;
  int32_t latencyTicks = 0;
  double drop = 0;
  auto* modeOption = app.add_option("--mode", mode, "solo or tutorial (builds the set-up when no --config is given)")
                         ->check(CLI::IsMember({"solo", "tutorial"}));
  auto* seedOption = app.add_option("--seed", seed, "random seed of the built set-up");
  auto* ticksOption = app.add_option("--ticks", ticks, "ticks to run")->check(CLI::NonNegativeNumber);
  app.add_option("--dt-raw", dtRaw, "tick length as a raw fixed-point value (65536 = 1 s)");
  auto* configOption = app.add_option("--config", configFile, "match set-up record as a JSON file");
  auto* playerOption =
      app.add_option("--player", playerFiles, "a player's set-up record as a JSON file (once per player, in slot order)");
  app.add_flag("--dump-setup", dumpSetup, "print the encoded set-up records as hex, one per line, and exit");
  app.add_flag("--json", json, "print the result as one JSON object");
  app.add_option("--content", contentDir, "content folder (holding Resources/) to load the match's assets from")
      ->capture_default_str();
  auto* syncTestOption = app.add_flag(
      "--sync-test", syncTest, "roll every tick back and simulate it again 8 ticks later, comparing checksums");
  app.add_option("--replay-out", replayOut, "record the run's inputs and checksums to FILE");
  app.add_option("--replay-in", replayIn, "play the run recorded in FILE and check its checksums");
  auto* peersOption = app.add_option("--peers", peers, "run N peers in one process over a simulated network")
                          ->check(CLI::Range(1, kMaxPlayers));
  auto* latencyOption = app.add_option("--latency-ticks", latencyTicks, "one-way latency of --peers, in ticks")
                            ->check(CLI::NonNegativeNumber);
  auto* dropOption = app.add_option("--drop", drop, "share of --peers messages lost, 0 <= P < 1");
  try {
    app.parse(argc, argv);
  } catch (const CLI::CallForHelp& e) {
    return app.exit(e);
  } catch (const CLI::ParseError& e) {
    return Fail(e.what());
  }

  if (!replayIn.empty()) {
    for (const auto* option : {ticksOption, modeOption, seedOption, configOption, playerOption, peersOption, syncTestOption})
      if (option->count() > 0) return Fail(option->get_name() + " cannot be combined with --replay-in");
    if (!replayOut.empty()) return Fail("--replay-out cannot be combined with --replay-in");
  }
  if (syncTest && (!replayOut.empty() || peers > 0)) return Fail("--sync-test runs alone: not with --replay-out or --peers");
  if (peers > 0 && !replayOut.empty()) return Fail("--replay-out cannot be combined with --peers");
  if (peers == 0 && (latencyOption->count() > 0 || dropOption->count() > 0))
    return Fail("--latency-ticks and --drop need --peers");
  if (!(drop >= 0 && drop < 1)) return Fail("--drop must be at least 0 and below 1");
  if (peers > 0 && playerFiles.size() > static_cast<size_t>(peers))
    return Fail(fmt::format("--peers {} makes {} players; --player given {} times", peers, peers, playerFiles.size()));
  if (!configFile.empty() && (modeOption->count() > 0 || seedOption->count() > 0))
    return Fail("--mode and --seed build a set-up; they cannot be combined with --config");
  if (dtRaw <= 0) return Fail("--dt-raw must be above 0");
  if (playerFiles.size() > static_cast<size_t>(kMaxPlayers))
    return Fail(fmt::format("at most {} players (--player given {} times)", kMaxPlayers, playerFiles.size()));

  // Every run loads and checks the content, whatever it goes on to do.
  auto contentFiles = Sim::Content::ReadContentDirectory(contentDir);
  if (!contentFiles) return Fail(contentFiles.Error());
  auto assets = Sim::Content::LoadContent(contentFiles.Value(), contentDir);
  if (!assets) return Fail(assets.Error());
  const uint64_t contentHash = ContentHash(contentFiles.Value(), contentDir);

  simkit::KitSettings settings;
  settings.DeltaTime = simkit::FP::FromRaw(dtRaw);

  if (!replayIn.empty()) {
    std::ifstream in(replayIn, std::ios::binary);
    if (!in) return Fail("cannot read the replay " + replayIn);
    const std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    Sim::MatchRunSetup setup;
    setup.Settings = settings;
    setup.ContentHash = contentHash;
    setup.Assets = assets.Value();
    try {
      const Sim::PlaybackSummary played = Sim::PlayReplay(bytes, setup);
      if (played.ReplayError != simkit::ReplayError::None) return Fail("replay " + replayIn + ": " + played.Summary.Error);
      if (!played.Summary.Ok()) return RunFailed(played.Summary.Error);
      PrintRunSummary("replay", played.Summary, json);
    } catch (const simkit::SimulationError& e) {
      return RunFailed(std::string("match stopped: ") + e.what());
    }
    return 0;
  }

  Sim::RuntimeConfig config;
  if (configFile.empty()) {
    config = ConfigForMode(mode, seed);
  } else {
    auto loaded = MatchSetup::RuntimeConfigFromFile(configFile);
    if (!loaded) return Fail(loaded.Error());
    config = std::move(loaded).Value();
  }
  if (peers > 1 && config.GameMode == Sim::GameMode::Tutorial) return Fail("the tutorial has one player: --peers must be 1");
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
  if (const std::string error = Sim::SetupError(decoded.Value(), assets.Value().get()); !error.empty())
    return Fail("set-up record: " + error + " (content " + contentDir + ")");
  if (dumpSetup) {
    std::printf("%s\n", Hex(configBytes.Value()).c_str());
    for (const auto& bytes : playerBytes) std::printf("%s\n", Hex(bytes).c_str());
    return 0;
  }

  if (syncTest || !replayOut.empty() || peers > 0) {
    Sim::MatchRunSetup setup;
    setup.ConfigBytes = configBytes.Value();
    setup.Players = playerBytes;
    if (peers > 0) {
      // One human slot per peer; slots beyond the given records play with the default record.
      while (setup.Players.size() < static_cast<size_t>(peers))
        setup.Players.push_back(Sim::RuntimePlayer::ToByteArray(Sim::RuntimePlayer{}).Value());
      setup.PlayerCount = peers;
    }
    setup.Settings = settings;
    setup.ContentHash = contentHash;
    setup.Assets = assets.Value();
    const uint64_t runSeed = static_cast<uint32_t>(configFile.empty() ? seed : config.Seed);
    setup.Inputs = Sim::ScriptedInputs(runSeed);
    const int32_t runTicks = static_cast<int32_t>(std::min<int64_t>(ticks, INT32_MAX));
    try {
      if (syncTest) {
        const Sim::RunSummary run = Sim::RunSyncTest(setup, runTicks);
        if (!run.Ok()) return RunFailed(run.Error);
        PrintRunSummary("sync-test", run, json);
      } else if (!replayOut.empty()) {
        const Sim::RecordedRun recorded = Sim::RecordReplay(setup, runTicks);
        if (!recorded.Summary.Ok()) return RunFailed(recorded.Summary.Error);
        std::ofstream out(replayOut, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(recorded.Replay.data()), static_cast<std::streamsize>(recorded.Replay.size()));
        out.close();
        if (!out) return Fail("cannot write the replay " + replayOut);
        PrintRunSummary("recorded", recorded.Summary, json);
      } else {
        Sim::PeersOptions options;
        options.Peers = peers;
        options.LatencyTicks = latencyTicks;
        options.Drop = drop;
        options.NetworkSeed = runSeed;
        const Sim::PeersSummary run = Sim::RunPeers(setup, runTicks, options);
        if (!run.Ok()) return RunFailed(run.Error);
        Sim::RunSummary first;
        first.Ticks = run.Peers.front().VerifiedTick;
        first.Checksum = run.Peers.front().VerifiedChecksum;
        PrintRunSummary("peers", first, json);
      }
    } catch (const simkit::SimulationError& e) {
      return RunFailed(std::string("match stopped: ") + e.what());
    }
    return 0;
  }

  try {
    // Through the kit's local session, each --player record sent as its player's set-up record
    // when the game starts. The environment pass stays on this thread: for a match's 22 to a few
    // hundred characters, waking workers costs more than the pass itself (bench/PlayersBench).
    settings.WorkerCount = 1;
    auto created = Sim::LocalMatch::Create(configBytes.Value(), playerBytes, settings, assets.Value());
    if (!created) return Fail(created.Error());
    Sim::LocalMatch& match = *created.Value();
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
