// krothals-match: sets a match up from its set-up records and runs it headless.
#include <CLI/CLI.hpp>
#include <fmt/core.h>

#include <unistd.h>
#include "platform/simkit/XxHash.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <vector>

#include "app/MatchSetupJson.h"
#include "app/RelayMatch.h"
#include "app/ToolInput.h"
#include "platform/simkit/SimulationError.h"
#include "simulation/HeadlessMatch.h"
#include "simulation/LocalMatch.h"
#include "simulation/HeadlessScripts.h"
#include "simulation/MatchRuns.h"
#include "simulation/content/ContentLoader.h"
#include "simulation/content/EnumNames.h"
#include "simulation/rules/Utilities.h"

namespace {

constexpr int kBadInput = 2;
constexpr int32_t kMaxPlayers = 22;
constexpr int32_t kDefaultSoloBots = 6;

constexpr int kRunFailed = 1;
// 120 ticks a second down to one: a finer tick makes a 20-minute match tens of millions of ticks.
constexpr int64_t kMinDtRaw = 546;
constexpr int64_t kMaxDtRaw = 65536;
// A whole 20-minute match of 22 players at the finest tick stays well below this.
constexpr uint64_t kMaxReplayBytes = 256u << 20;
// Peers stall after 600 ticks without a verified one: a one-way latency of 600 or more always stalls.
constexpr int64_t kMaxLatencyTicks = 599;

int Fail(const std::string& reason) {
  std::fprintf(stderr, "krothals-match: %s\n", toolinput::OneLine(reason).c_str());
  return kBadInput;
}

int RunFailed(const std::string& line) {
  std::fprintf(stderr, "krothals-match: %s\n", toolinput::OneLine(line).c_str());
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

template <class E>
std::string EnumName(E value) {
  for (const auto& member : Sim::Content::EnumMembers<E>())
    if (member.Value == value) return std::string(member.Name);
  return std::to_string(static_cast<int32_t>(value));
}

// A name as a JSON string; bytes that are not UTF-8 become U+FFFD instead of stopping the output.
std::string JsonText(const std::optional<std::string>& text) {
  return text ? nlohmann::json(*text).dump(-1, ' ', false, nlohmann::json::error_handler_t::replace) : "null";
}

std::string RankedJson(const Sim::RankedPlayer& p) {
  return fmt::format("{{\"slot\": {}, \"name\": {}, \"robot\": \"{}\", \"pilot\": \"{}\", \"bot\": {}, \"rank\": {}, "
                     "\"kills\": {}, \"damage\": {}}}",
                     p.Slot ? std::to_string(*p.Slot) : "null", JsonText(p.Name), EnumName(p.Robot), EnumName(p.Pilot),
                     p.Bot ? "true" : "false", p.Rank, p.Kills, p.Damage);
}

// `"finished": ..., "winner": ..., "ranking": [...]`, to close a JSON summary.
std::string OutcomeJson(const Sim::MatchOutcome& outcome) {
  std::string ranking;
  for (const auto& p : outcome.Ranking) ranking += (ranking.empty() ? "" : ", ") + RankedJson(p);
  return fmt::format("\"finished\": {}, \"winner\": {}, \"ranking\": [{}]", outcome.Finished ? "true" : "false",
                     outcome.Winner ? RankedJson(outcome.Ranking[*outcome.Winner]) : "null", ranking);
}

std::string DisplayName(const Sim::RankedPlayer& p) {
  if (!p.Name) return "(no name)";
  return p.Name->empty() ? "(unnamed)" : *p.Name;
}

void PrintOutcome(const Sim::MatchOutcome& outcome) {
  std::printf("finished: %s\n", outcome.Finished ? "yes" : "no");
  if (outcome.Winner) {
    const Sim::RankedPlayer& w = outcome.Ranking[*outcome.Winner];
    std::printf("winner: %s (%s)\n", DisplayName(w).c_str(), w.Bot ? "bot" : fmt::format("slot {}", *w.Slot).c_str());
  } else if (outcome.Finished) {
    std::printf("winner: none (the last players fell together)\n");
  }
  if (outcome.Ranking.empty()) return;
  std::printf("%4s  %-4s  %-16s  %-12s  %-8s  %5s  %6s\n", "rank", "slot", "name", "robot", "pilot", "kills", "damage");
  for (const auto& p : outcome.Ranking)
    std::printf("%4d  %-4s  %-16s  %-12s  %-8s  %5d  %6d\n", p.Rank, p.Slot ? std::to_string(*p.Slot).c_str() : "bot",
                DisplayName(p).c_str(), EnumName(p.Robot).c_str(), EnumName(p.Pilot).c_str(), p.Kills, p.Damage);
}

void PrintRunSummary(const char* kind, const Sim::RunSummary& run, bool json) {
  const std::string checksum = fmt::format("{:016x}", run.Checksum);
  if (json) {
    std::printf("{\"run\": \"%s\", \"ticks\": %d, \"checksum\": \"%s\", %s}\n", kind, run.Ticks, checksum.c_str(),
                OutcomeJson(run.Outcome).c_str());
  } else {
    std::printf("%s: %d verified ticks\nchecksum: %s\n", kind, run.Ticks, checksum.c_str());
    PrintOutcome(run.Outcome);
  }
}

// Match time and players left on stderr: rewritten in place on a terminal (twice a second of
// match time), otherwise a line every ten minutes of match time, so logs stay short.
class Progress {
 public:
  explicit Progress(int64_t dtRaw) : dtRaw_(dtRaw), terminal_(isatty(STDERR_FILENO) == 1) {}
  ~Progress() {
    if (shown_) std::fprintf(stderr, "\r\033[K");
  }
  // Session runs may report a tick twice (a stalled peer) or skip some (several verified at once).
  void Report(Sim::Frame& frame) {
    const int64_t tick = frame.Number();
    const int64_t every = terminal_ ? std::max<int64_t>(1, 32768 / dtRaw_) : std::max<int64_t>(1, 600 * 65536 / dtRaw_);
    if (tick < next_) return;
    next_ = (tick / every + 1) * every;
    if (tick < every) return;
    const int64_t seconds = tick * dtRaw_ / 65536;
    const std::string line = fmt::format("match time {}:{:02d}, players left {}", seconds / 60, seconds % 60,
                                         Sim::Utilities::GetRemainPlayerCount(frame));
    if (terminal_) {
      std::fprintf(stderr, "\r\033[K%s", line.c_str());
      shown_ = true;
    } else {
      std::fprintf(stderr, "%s\n", line.c_str());
    }
  }

 private:
  int64_t dtRaw_;
  bool terminal_;
  bool shown_ = false;
  int64_t next_ = 0;
};

std::string Hex(const std::vector<uint8_t>& bytes) {
  std::string out;
  out.reserve(bytes.size() * 2);
  for (uint8_t b : bytes) out += fmt::format("{:02x}", b);
  return out;
}

// --relay: one slot of an online match; the summary of the local run, the room and the verified
// checksums (equal on every peer of the room).
int PlayRelayMatch(const relaymatch::Options& options, bool json) {
  relaymatch::Result r;
  try {
    r = relaymatch::Run(options, [json](const std::string& line) {
      if (json) return;
      std::printf("%s\n", line.c_str());
      std::fflush(stdout);
    });
  } catch (const std::exception& e) {  // the client's tables missing from the build, say
    return Fail(e.what());
  }
  if (!r.Error.empty()) return r.BadInput ? Fail(r.Error) : RunFailed(r.Error);
  const std::string checksum = fmt::format("{:016x}", r.Checksum);
  if (json) {
    std::string sums;
    for (const auto& c : r.Checksums)
      sums += fmt::format("{}{{\"tick\": {}, \"checksum\": \"{:016x}\"}}", sums.empty() ? "" : ", ", c.Tick, c.Checksum);
    std::printf("{\"ticks\": %d, \"game_state\": \"Playing\", \"first_playing_tick\": %s, \"checksum\": \"%s\", %s, "
                "\"room\": %s, \"verified_checksums\": [%s]}\n",
                r.Ticks, r.FirstPlayingTick ? std::to_string(*r.FirstPlayingTick).c_str() : "null", checksum.c_str(),
                OutcomeJson(r.Outcome).c_str(), JsonText(r.Room).c_str(), sums.c_str());
  } else {
    std::printf("Solo match online, room %s, seed %d, %d verified ticks\n", r.Room.c_str(), r.Seed, r.Ticks);
    std::printf("players: %d (this one slot %d), bots: %d\n", r.Players, r.LocalSlot, r.Bots);
    std::printf("entities: %d\n", r.EntityCount);
    std::printf("checksum: %s\n", checksum.c_str());
    PrintOutcome(r.Outcome);
  }
  return 0;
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
  bool untilEnd = false;
  bool idle = false;
  int32_t bots = kDefaultSoloBots;
  int32_t humans = 1;
  std::string replayOut;
  std::string replayIn;
  int32_t peers = 0;
  int32_t latencyTicks = 0;
  double drop = 0;
  auto* modeOption = app.add_option("--mode", mode, "solo or tutorial (builds the set-up when no --config is given)")
                         ->check(CLI::IsMember({"solo", "tutorial"}));
  auto* seedOption = app.add_option("--seed", seed, "random seed of the built set-up and of the built-in input scripts")
                         ->check(toolinput::WholeNumber(INT32_MIN, INT32_MAX));
  auto* ticksOption = app.add_option("--ticks", ticks, "ticks to run")->check(toolinput::WholeNumber(0, INT32_MAX));
  auto* untilEndOption = app.add_flag("--until-end", untilEnd,
                                      "run until the match is over, at most 20 minutes of match time");
  app.add_option("--dt-raw", dtRaw, "tick length as a raw fixed-point value (65536 = 1 s), 546 to 65536")
      ->check(toolinput::WholeNumber(kMinDtRaw, kMaxDtRaw));
  auto* configOption = app.add_option("--config", configFile, "match set-up record as a JSON file");
  auto* botsOption = app.add_option("--bots", bots, "bots of the built set-up (Solo: 0 to 10, default 6; tutorial: 0)")
                         ->check(toolinput::WholeNumber(0, Sim::MaxBuiltBots));
  auto* playerOption =
      app.add_option("--player", playerFiles, "a player's set-up record as a JSON file (once per player, in slot order)");
  auto* playersOption = app.add_option("--players", humans, "human players, default records after the --player ones "
                                                            "(default 1; with the bots at most 22)")
                            ->check(toolinput::WholeNumber(0, kMaxPlayers));
  auto* idleOption = app.add_flag("--idle", idle, "the human players stand still instead of following the built-in input script");
  auto* dumpSetupOption = app.add_flag("--dump-setup", dumpSetup, "print the encoded set-up records as hex, one per line, and exit");
  app.add_flag("--json", json, "print the result as one JSON object");
  app.add_option("--content", contentDir, "content folder (holding Resources/) to load the match's assets from")
      ->capture_default_str();
  auto* syncTestOption = app.add_flag(
      "--sync-test", syncTest, "roll every tick back and simulate it again 8 ticks later, comparing checksums");
  app.add_option("--replay-out", replayOut, "record the run's inputs and checksums to FILE");
  app.add_option("--replay-in", replayIn, "play the run recorded in FILE and check its checksums");
  auto* peersOption = app.add_option("--peers", peers, "run N peers in one process over a simulated network")
                          ->check(toolinput::WholeNumber(1, kMaxPlayers));
  auto* latencyOption = app.add_option("--latency-ticks", latencyTicks, "one-way latency of --peers, in ticks")
                            ->check(toolinput::WholeNumber(0, kMaxLatencyTicks));
  auto* dropOption = app.add_option("--drop", drop, "share of --peers messages lost, 0 <= P < 1")
                         ->check(toolinput::RealNumberBelow(0, 1, "0 to below 1"));
  std::string relayAddress;
  std::string tokenFile;
  int32_t trophies = 0;
  auto* relayOption = app.add_option("--relay", relayAddress, "play one human slot of an online Solo match through the relay at HOST:PORT");
  auto* tokenOption = app.add_option("--token-file", tokenFile, "with --relay: the file holding the relay's token");
  auto* trophiesOption = app.add_option("--trophies", trophies, "with --relay: the account's best trophies, 0 to 1000000 (its rank class)")
                             ->check(toolinput::WholeNumber(0, 1000000));
  auto* replayOutOption = app.get_option("--replay-out");
  auto* replayInOption = app.get_option("--replay-in");
  try {
    app.parse(argc, argv);
  } catch (const CLI::CallForHelp& e) {
    return app.exit(e);
  } catch (const CLI::ParseError& e) {
    return Fail(toolinput::ParseErrorLine(e));
  }

  if (relayOption->count() == 0) {
    for (const auto* option : {tokenOption, trophiesOption})
      if (option->count() > 0) return Fail(option->get_name() + " needs --relay");
  } else {
    // The room's set-up comes from the room, and every peer of a room runs the default tick length.
    for (const auto* option : {configOption, modeOption, seedOption, botsOption, playerOption, playersOption, peersOption,
                               syncTestOption, replayInOption, replayOutOption, ticksOption, dumpSetupOption, latencyOption,
                               dropOption, app.get_option("--dt-raw")})
      if (option->count() > 0) return Fail(option->get_name() + " cannot be combined with --relay");
    if (trophiesOption->count() == 0) return Fail("--relay needs --trophies");
    return PlayRelayMatch({relayAddress, tokenFile, contentDir, trophies, idle}, json);
  }

  if (!replayIn.empty()) {
    for (const auto* option : {ticksOption, untilEndOption, modeOption, seedOption, configOption, playerOption,
                               playersOption, botsOption, peersOption, syncTestOption, dumpSetupOption, idleOption})
      if (option->count() > 0) return Fail(option->get_name() + " cannot be combined with --replay-in");
    if (!replayOut.empty()) return Fail("--replay-out cannot be combined with --replay-in");
  }
  if (untilEnd && ticksOption->count() > 0) return Fail("--until-end and --ticks are two ends of a run: give one");
  if (syncTest && (!replayOut.empty() || peers > 0)) return Fail("--sync-test runs alone: not with --replay-out or --peers");
  if (peers > 0 && !replayOut.empty()) return Fail("--replay-out cannot be combined with --peers");
  if (peers == 0 && (latencyOption->count() > 0 || dropOption->count() > 0))
    return Fail("--latency-ticks and --drop need --peers");
  if (peers > 0 && playerFiles.size() > static_cast<size_t>(peers))
    return Fail(fmt::format("--peers {} makes {} players; --player given {} times", peers, peers, playerFiles.size()));
  if (peers > 0 && playersOption->count() > 0 && humans != peers)
    return Fail(fmt::format("--peers {} makes {} players; --players says {}", peers, peers, humans));
  if (!configFile.empty()) {
    for (const auto* option : {modeOption, seedOption, botsOption})
      if (option->count() > 0) return Fail(option->get_name() + " builds a set-up; it cannot be combined with --config");
  }
  if (playerFiles.size() > static_cast<size_t>(kMaxPlayers))
    return Fail(fmt::format("at most {} players (--player given {} times)", kMaxPlayers, playerFiles.size()));
  if (playersOption->count() > 0 && playerFiles.size() > static_cast<size_t>(humans))
    return Fail(fmt::format("--players {} but --player given {} times", humans, playerFiles.size()));

  // Every run loads and checks the content, whatever it goes on to do.
  auto contentFiles = Sim::Content::ReadContentDirectory(contentDir);
  if (!contentFiles) return Fail(contentFiles.Error());
  auto assets = Sim::Content::LoadContent(contentFiles.Value(), contentDir);
  if (!assets) return Fail(assets.Error());
  const uint64_t contentHash = ContentHash(contentFiles.Value(), contentDir);

  simkit::KitSettings settings;
  settings.DeltaTime = simkit::FP::FromRaw(dtRaw);
  Progress progress(dtRaw);

  if (!replayIn.empty()) {
    const toolinput::FileText file = toolinput::ReadRegularFile(replayIn, kMaxReplayBytes);
    if (!file.Text) return Fail("replay " + file.Error);
    const std::vector<uint8_t> bytes(file.Text->begin(), file.Text->end());
    Sim::MatchRunSetup setup;
    setup.Settings = settings;
    setup.ContentHash = contentHash;
    setup.Assets = assets.Value();
    setup.Progress = [&progress](Sim::Frame& f) { progress.Report(f); };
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

  const bool tutorialMode = mode == "tutorial";
  Sim::RuntimeConfig config;
  if (configFile.empty()) {
    if (tutorialMode && botsOption->count() > 0 && bots != 0) return Fail("the tutorial has no bots: --bots must be 0");
    config = Sim::BuildRuntimeConfig(tutorialMode ? Sim::GameMode::Tutorial : Sim::GameMode::Solo, seed, bots,
                                     assets.Value().get());
  } else {
    auto loaded = MatchSetup::RuntimeConfigFromFile(configFile);
    if (!loaded) return Fail(loaded.Error());
    config = std::move(loaded).Value();
  }
  const bool tutorial = config.GameMode == Sim::GameMode::Tutorial;
  if (peers > 1 && tutorial) return Fail("the tutorial has one player: --peers must be 1");
  // Humans: the --player records, then default records up to --players (or --peers).
  const int32_t humanCount =
      peers > 0 ? peers : std::max<int32_t>(humans, static_cast<int32_t>(playerFiles.size()));
  if (tutorial && humanCount != 1)
    return Fail(fmt::format("the tutorial has one human player; {} asked for", humanCount));
  std::vector<Sim::RuntimePlayer> players;
  for (const std::string& file : playerFiles) {
    auto loaded = MatchSetup::RuntimePlayerFromFile(file);
    if (!loaded) return Fail(loaded.Error());
    if (const std::string error = Sim::PlayerSetupError(loaded.Value()); !error.empty()) return Fail(file + ": " + error);
    players.push_back(std::move(loaded).Value());
  }
  // The tutorial's course starts at one point, whatever a --player record says.
  if (tutorial)
    for (Sim::RuntimePlayer& record : players) record.StartPosition = Sim::TutorialStartPosition();
  while (players.size() < static_cast<size_t>(humanCount)) {
    Sim::RuntimePlayer record;
    // A built set-up spreads its humans over the start points; with --config they keep the
    // record's default start, except in the tutorial.
    if (configFile.empty())
      record.StartPosition = Sim::BuiltHumanStart(config.GameMode, seed, config.AICount,
                                                  static_cast<int32_t>(players.size()), assets.Value().get());
    else if (tutorial)
      record.StartPosition = Sim::TutorialStartPosition();
    players.push_back(record);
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
    return Fail((configFile.empty() ? std::string("set-up record") : configFile) + ": " + error + " (content " + contentDir + ")");
  if (dumpSetup) {
    std::printf("%s\n", Hex(configBytes.Value()).c_str());
    for (const auto& bytes : playerBytes) std::printf("%s\n", Hex(bytes).c_str());
    return 0;
  }

  // With --until-end, the tick count is the cap of 20 minutes of match time.
  const int64_t runTicks = untilEnd ? Sim::MatchTimeCapTicks(settings.DeltaTime) : ticks;
  // The scripts draw from the seed of the set-up: --seed, or the config's Seed.
  const int32_t scriptSeed = configFile.empty() ? seed : config.Seed;
  Sim::FrameInputScript script;
  if (!idle) script = Sim::BuiltInInputs(config.GameMode, scriptSeed);

  if (syncTest || !replayOut.empty() || peers > 0) {
    Sim::MatchRunSetup setup;
    setup.ConfigBytes = configBytes.Value();
    setup.Players = playerBytes;
    setup.PlayerCount = humanCount;
    setup.Settings = settings;
    setup.ContentHash = contentHash;
    setup.Assets = assets.Value();
    setup.FrameInputs = script ? script : Sim::FrameInputScript([](Sim::Frame&, int32_t, int32_t, Sim::Input&, bool&) {});
    setup.UntilEnd = untilEnd;
    setup.Progress = [&progress](Sim::Frame& f) { progress.Report(f); };
    const int32_t sessionTicks = static_cast<int32_t>(std::min<int64_t>(runTicks, INT32_MAX));
    try {
      if (syncTest) {
        const Sim::RunSummary run = Sim::RunSyncTest(setup, sessionTicks);
        if (!run.Ok()) return RunFailed(run.Error);
        PrintRunSummary("sync-test", run, json);
      } else if (!replayOut.empty()) {
        const Sim::RecordedRun recorded = Sim::RecordReplay(setup, sessionTicks);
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
        options.NetworkSeed = static_cast<uint32_t>(scriptSeed);
        const Sim::PeersSummary run = Sim::RunPeers(setup, sessionTicks, options);
        if (!run.Ok()) return RunFailed(run.Error);
        Sim::RunSummary first;
        first.Ticks = run.Peers.front().VerifiedTick;
        first.Checksum = run.Peers.front().VerifiedChecksum;
        first.Outcome = run.Outcome;
        PrintRunSummary("peers", first, json);
      }
    } catch (const simkit::SimulationError& e) {
      return RunFailed(std::string("match stopped: ") + e.what());
    }
    return 0;
  }

  try {
    // Through the kit's local session, each human's record sent as its player's set-up record
    // when the game starts. The environment pass stays on this thread: for a match's 22 to a few
    // hundred characters, waking workers costs more than the pass itself (bench/PlayersBench).
    settings.WorkerCount = 1;
    auto created = Sim::LocalMatch::Create(configBytes.Value(), playerBytes, settings, assets.Value());
    if (!created) return Fail(created.Error());
    Sim::LocalMatch& match = *created.Value();
    if (script) match.SetScript(script);
    std::optional<int64_t> firstPlayingTick;
    const int64_t ran = match.Run(runTicks, untilEnd, [&](int64_t tick) {
      Sim::Frame& frame = match.CurrentFrame();
      if (!firstPlayingTick && frame.Global()->GameState == Sim::GameState::Playing) firstPlayingTick = tick;
      progress.Report(frame);
    });
    Sim::Frame& frame = match.CurrentFrame();
    const bool playing = frame.Global()->GameState == Sim::GameState::Playing;
    const std::string checksum = fmt::format("{:016x}", frame.CalculateChecksum());
    const Sim::MatchOutcome outcome = Sim::OutcomeOf(frame);
    if (json) {
      std::printf("{\"ticks\": %lld, \"game_state\": \"%s\", \"first_playing_tick\": %s, \"checksum\": \"%s\", %s}\n",
                  (long long)ran, playing ? "Playing" : "Ready",
                  firstPlayingTick ? std::to_string(*firstPlayingTick).c_str() : "null", checksum.c_str(),
                  OutcomeJson(outcome).c_str());
    } else {
      std::printf("%s match, seed %d, %lld ticks of %lld raw (%.4f s each)\n",
                  match.Config().GameMode == Sim::GameMode::Solo ? "Solo" : "Tutorial", match.Config().Seed,
                  (long long)ran, (long long)dtRaw, dtRaw / 65536.0);
      std::printf("players: %zu, bots: %d\n", players.size(), match.Config().AICount);
      if (firstPlayingTick)
        std::printf("state: %s since tick %lld\n", playing ? "Playing" : "Ready", (long long)*firstPlayingTick);
      else
        std::printf("state: %s\n", playing ? "Playing" : "Ready");
      std::printf("entities: %d\n", frame.EntityCount());
      std::printf("checksum: %s\n", checksum.c_str());
      PrintOutcome(outcome);
    }
  } catch (const simkit::SimulationError& e) {
    std::fprintf(stderr, "krothals-match: match stopped: %s\n", e.what());
    return 1;
  }
  return 0;
}
