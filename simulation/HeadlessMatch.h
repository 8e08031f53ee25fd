#pragma once
// A match run on one machine with no views: set up from its records, then advanced tick by tick;
// the set-up the headless runner builds, and how a match stands when the runner stops it.
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/simkit/AssetDB.h"
#include "platform/simkit/FrameContext.h"
#include "platform/simkit/KitSettings.h"
#include "platform/simkit/Result.h"
#include "platform/simkit/Simulation.h"
#include "simulation/model/Frame.h"
#include "simulation/model/RuntimeConfig.h"
#include "simulation/model/RuntimePlayer.h"

namespace Sim {

// Why `config` cannot start a match, or "" when it can: GameMode Tutorial (0) or Solo (1),
// RoomRankClass Rookie (-2), Beginner (-1) or Senior (0), every bot of a robot and a pilot type
// that has a script, and, with `assets`, a Map that is a map asset holding what its mode reads
// (Content::MapSetupError); with content loaded, a config without a map is refused too (only
// tests of single rules run without content, and so without a map). Every peer checks the record
// it decoded, so all refuse it alike.
std::string SetupError(const RuntimeConfig& config, const simkit::AssetDB* assets);
// Why a player's set-up record cannot make a player, or "" when it can: its robot and pilot types
// must have scripts. The player system makes no body from such a record on any peer, as from one
// that does not decode.
std::string PlayerSetupError(const RuntimePlayer& player);

// The settings a match's frames are laid out with: `caller`'s tick length and worker count, and
// the capacities of the content's simulation configuration (the set-up record's SimulationConfig,
// or Resources/DB/SimulationConfig when it names none), whatever capacities `caller` holds. Without
// assets, or with content that has no configuration, `caller` as it is. Fails naming a
// SimulationConfig of the set-up record that is no simulation configuration of the content.
simkit::Result<simkit::KitSettings> MatchSettings(const simkit::KitSettings& caller, const RuntimeConfig& config,
                                                  const simkit::AssetDB* assets);

// The set-up record the headless runner builds from its flags: Solo on Map1 or the tutorial on
// Map_Tutorial, RoomRankClass Senior, and `bots` bots (Solo only; at most MaxBuiltBots). A
// generator seeded by `seed` first shuffles the map's PlayerPositions (Utilities::GetRandomIndexes)
// and then draws each bot's robot (one of the scripted five) and pilot; bot i is named
// BotNames[i] and starts at the i-th shuffled point (wrapping round a shorter list). Without
// `assets` or without the map's spawn points, every bot starts at (0, 0).
inline constexpr int32_t MaxBuiltBots = 10;
inline constexpr const char* BotNames[MaxBuiltBots] = {"Anvil", "Brisk", "Cobalt", "Dynamo", "Ember",
                                                      "Flint", "Gale",  "Havoc",  "Ion",    "Jolt"};
RuntimeConfig BuildRuntimeConfig(GameMode mode, int32_t seed, int32_t bots, const simkit::AssetDB* assets);
// Where the built set-up's human `human` (0, 1, ...) starts: in Solo the shuffled point after the
// bots' (the same shuffle, wrapping round), so that humans do not all start on one spot; in the
// tutorial TutorialStartPosition.
simkit::FPVector2 BuiltHumanStart(GameMode mode, int32_t seed, int32_t bots, int32_t human, const simkit::AssetDB* assets);
// Where the tutorial puts its one human.
simkit::FPVector2 TutorialStartPosition();

// Runs that go on until the match is over stop at 20 minutes of match time at the latest: the
// ticks of `deltaTime` that reach it.
inline constexpr int64_t MatchTimeCapSeconds = 20 * 60;
int64_t MatchTimeCapTicks(simkit::FP deltaTime);

// Whether the match has come to its end: a Solo match once play has started, the set-up's bots
// have all had their creation frame, and at most one player (human or bot) is alive; a tutorial
// match at step End.
bool IsMatchFinished(Frame& frame);
// Whether a headless run stops here: the match is finished, or it is a tutorial whose human died.
bool IsMatchOver(Frame& frame);

// One player in the ranking. Slot is none for a bot; Name none for a missing name.
struct RankedPlayer {
  std::optional<int32_t> Slot;
  std::optional<std::string> Name;
  RobotType Robot = RobotType::Sharpshooter;
  PilotType Pilot = PilotType::Medusa;
  bool Bot = false;
  int32_t Rank = 0;
  int32_t Kills = 0;
  int32_t Damage = 0;
  bool Alive = false;
  bool operator==(const RankedPlayer&) const = default;
};

struct MatchOutcome {
  bool Finished = false;
  // Index into Ranking of the one player alive at the finish; none when the match is not
  // finished or when the last players fell on the same tick.
  std::optional<size_t> Winner;
  // Every player, by rank (living players hold rank 1), then humans by slot, then bots by index.
  std::vector<RankedPlayer> Ranking;
  bool operator==(const MatchOutcome&) const = default;
};
MatchOutcome OutcomeOf(Frame& frame);

class HeadlessMatch {
 public:
  // Sets the match up and runs its start-up. The config must pass SetupError without assets (its
  // mode and rank class; std::invalid_argument otherwise); its map is the caller's to check. The
  // match's assets are `assets` (none: a match without content, whose map is not looked up). It is
  // no session's runner: its frame is laid out from `settings` as they are (tests place entities
  // beyond what the rules make; MatchSettings gives a runner's).
  HeadlessMatch(RuntimeConfig config, std::shared_ptr<const simkit::AssetDB> assets,
                simkit::KitSettings settings = simkit::KitSettings::Default());
  HeadlessMatch(RuntimeConfig config, simkit::KitSettings settings = simkit::KitSettings::Default())
      : HeadlessMatch(std::move(config), nullptr, std::move(settings)) {}

  // One tick.
  void Step() { simulation_->Step(*frame_); }
  Frame& CurrentFrame() { return *frame_; }
  const RuntimeConfig& Config() const { return *config_; }

 private:
  std::shared_ptr<const RuntimeConfig> config_;
  std::unique_ptr<simkit::FrameContext> context_;
  std::unique_ptr<simkit::Simulation> simulation_;
  std::unique_ptr<Frame> frame_;
};

}  // namespace Sim
