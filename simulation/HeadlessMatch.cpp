#include "simulation/HeadlessMatch.h"

#include <algorithm>
#include <stdexcept>

#include "platform/simkit/AssetId.h"
#include "platform/simkit/RNGSession.h"
#include "platform/simkit/SimulationConfig.h"
#include "simulation/content/ContentLoader.h"
#include "simulation/content/EnumNames.h"
#include "simulation/model/Character.h"
#include "simulation/model/Player.h"
#include "simulation/rules/Utilities.h"
#include "simulation/scripts/Pilots.h"
#include "simulation/scripts/Robots.h"
#include "simulation/specs/SpawnPositionSpec.h"
#include "simulation/specs/SpecPaths.h"
#include "simulation/systems/PlayerAutoSystem.h"
#include "simulation/systems/SystemSetup.h"

namespace Sim {

namespace {

// "Speedster (104)", or the bare number for one that is no enumerator.
template <class E>
std::string TypeName(E type) {
  const int32_t value = static_cast<int32_t>(type);
  for (const auto& member : Content::EnumMembers<E>())
    if (member.Value == type) return std::string(member.Name) + " (" + std::to_string(value) + ")";
  return std::to_string(value);
}

}  // namespace

std::string SetupError(const RuntimeConfig& config, const simkit::AssetDB* assets) {
  if (config.GameMode != GameMode::Tutorial && config.GameMode != GameMode::Solo)
    return "GameMode " + std::to_string(static_cast<int32_t>(config.GameMode)) + " is neither Tutorial (0) nor Solo (1)";
  if (config.RoomRankClass < static_cast<int32_t>(RankClass::Rookie) ||
      config.RoomRankClass > static_cast<int32_t>(RankClass::Senior))
    return "RoomRankClass " + std::to_string(config.RoomRankClass) +
           " is none of Rookie (-2), Beginner (-1) and Senior (0)";
  for (int32_t i = 0; i < config.AICount; ++i) {
    const size_t at = static_cast<size_t>(i);
    if (at < config.AIRobotType.size() && !Robots::HasScript(config.AIRobotType[at]))
      return "AIRobotType[" + std::to_string(i) + "]: " + TypeName(config.AIRobotType[at]) + " has no script";
    if (at < config.AIPilotType.size() && !Pilots::HasScript(config.AIPilotType[at]))
      return "AIPilotType[" + std::to_string(i) + "]: " + TypeName(config.AIPilotType[at]) + " has no script";
  }
  if (assets && !config.Map.IsValid()) return "Map: none; a match needs a map";
  if (assets) {
    const std::string error = Content::MapSetupError(*assets, config.Map.Id, config.GameMode);
    if (!error.empty()) return "Map: " + error;
  }
  return {};
}

simkit::Result<simkit::KitSettings> MatchSettings(const simkit::KitSettings& caller, const RuntimeConfig& config,
                                                  const simkit::AssetDB* assets) {
  using R = simkit::Result<simkit::KitSettings>;
  if (!assets) return caller;
  const simkit::SimulationConfig* simulation = nullptr;
  if (config.SimulationConfig.Id != 0) {
    simulation = assets->FindAsset<simkit::SimulationConfig>(config.SimulationConfig.Id);
    if (!simulation)
      return R::Fail("SimulationConfig: " + simkit::AssetRefText(config.SimulationConfig.Id) +
                     " is no simulation configuration of the content");
  } else {
    simulation = assets->FindAsset<simkit::SimulationConfig>(SpecPaths::SimulationConfig);
  }
  return simulation ? simulation->Apply(caller) : caller;
}

std::string PlayerSetupError(const RuntimePlayer& player) {
  if (!Robots::HasScript(player.RobotType)) return "RobotType: " + TypeName(player.RobotType) + " has no script";
  if (!Pilots::HasScript(player.PilotType)) return "PilotType: " + TypeName(player.PilotType) + " has no script";
  return {};
}

namespace {

// The robots that have scripts; a bot drawn outside them would play as a Sharpshooter anyway.
constexpr RobotType kBotRobots[] = {RobotType::Sharpshooter, RobotType::Cannoneer, RobotType::Guardian,
                                    RobotType::Marine, RobotType::Sniper};

const std::vector<simkit::FPVector2>& StartPoints(const simkit::AssetDB* assets) {
  static const std::vector<simkit::FPVector2> none;
  const SpawnPositionSpec* spawn =
      assets ? assets->FindAsset<SpawnPositionSpec>(SpecPaths::SpawnPosition(SpecPaths::Map1)) : nullptr;
  return spawn ? spawn->PlayerPositions : none;
}

}  // namespace

simkit::FPVector2 BuiltHumanStart(GameMode mode, int32_t seed, int32_t bots, int32_t human, const simkit::AssetDB* assets) {
  if (mode == GameMode::Tutorial) return TutorialStartPosition();
  const std::vector<simkit::FPVector2>& points = StartPoints(assets);
  if (points.empty()) return {};
  // The first draws of the seed's generator are the shuffle BuildRuntimeConfig made.
  simkit::RNGSession rng = simkit::RNGSession::FromSeed(seed);
  const std::vector<int32_t> order = Utilities::GetRandomIndexes(rng, static_cast<int32_t>(points.size()));
  const size_t index = static_cast<size_t>(std::clamp(bots, 0, MaxBuiltBots) + std::max(human, 0)) % order.size();
  return points[static_cast<size_t>(order[index])];
}

RuntimeConfig BuildRuntimeConfig(GameMode mode, int32_t seed, int32_t bots, const simkit::AssetDB* assets) {
  RuntimeConfig config;
  config.Seed = seed;
  const bool solo = mode == GameMode::Solo;
  const std::string_view mapPath = solo ? SpecPaths::Map1 : SpecPaths::MapTutorial;
  // Bots start at Map1's start points.
  config.Map.Id = *simkit::AssetIdOfPath(mapPath);
  config.GameMode = mode;
  config.RoomRankClass = static_cast<int32_t>(RankClass::Senior);
  bots = solo ? std::clamp(bots, 0, MaxBuiltBots) : 0;
  config.AICount = bots;
  if (bots == 0) return config;

  simkit::RNGSession rng = simkit::RNGSession::FromSeed(seed);
  const std::vector<simkit::FPVector2>& points = StartPoints(assets);
  const std::vector<int32_t> order = Utilities::GetRandomIndexes(rng, static_cast<int32_t>(points.size()));
  for (int32_t i = 0; i < bots; ++i) {
    config.AIName.emplace_back(BotNames[i]);
    config.AIRobotType.push_back(kBotRobots[rng.Next(0, static_cast<int32_t>(std::size(kBotRobots)))]);
    config.AIPilotType.push_back(static_cast<PilotType>(rng.Next(static_cast<int32_t>(PilotType::Medusa),
                                                                 static_cast<int32_t>(PilotType::Succubus) + 1)));
    config.AIStartPosition.push_back(order.empty() ? simkit::FPVector2{}
                                                   : points[static_cast<size_t>(order[static_cast<size_t>(i) % order.size()])]);
  }
  return config;
}

simkit::FPVector2 TutorialStartPosition() { return {simkit::FP::FromInt(-10), simkit::FP::FromInt(-40)}; }

int64_t MatchTimeCapTicks(simkit::FP deltaTime) {
  const int64_t step = std::max<int64_t>(deltaTime.RawValue, 1);
  const int64_t cap = MatchTimeCapSeconds * simkit::FP::RawOne;
  return (cap + step - 1) / step;
}

bool IsMatchFinished(Frame& frame) {
  const RuntimeConfig& config = frame.RuntimeConfig();
  if (config.GameMode == GameMode::Tutorial)
    return frame.Global()->TutorialStep == static_cast<int16_t>(TutorialStep::End);
  if (frame.Global()->GameState != GameState::Playing) return false;
  // Until every bot had its creation frame a lone player has not won yet (a long tick can end the
  // Ready countdown before the bots arrive).
  if (config.AICount > 0 && frame.Number() <= PlayerAutoSystem::LastCreationFrame) return false;
  return Utilities::GetRemainPlayerCount(frame) <= 1;
}

bool IsMatchOver(Frame& frame) {
  if (IsMatchFinished(frame)) return true;
  if (frame.RuntimeConfig().GameMode != GameMode::Tutorial) return false;
  bool humanDead = false;
  frame.ForEach<Player>([&](simkit::EntityRef e, Player& p) {
    if (p.BotData.IsBot) return;
    const Character* c = frame.TryGet<Character>(e);
    if (c && c->IsDead) humanDead = true;
  });
  return humanDead;
}

MatchOutcome OutcomeOf(Frame& frame) {
  MatchOutcome outcome;
  outcome.Finished = IsMatchFinished(frame);
  const RuntimeConfig& config = frame.RuntimeConfig();
  struct Keyed {
    RankedPlayer Player;
    int32_t Order;  // humans by slot, then bots by index
  };
  std::vector<Keyed> all;
  frame.ForEach<Player>([&](simkit::EntityRef e, Player& p) {
    RankedPlayer r;
    r.Bot = static_cast<bool>(p.BotData.IsBot);
    r.Robot = p.RobotType;
    r.Pilot = p.PilotType;
    r.Rank = p.Rank;
    r.Kills = p.KillCount;
    r.Damage = p.TotalDamage;
    const Character* c = frame.TryGet<Character>(e);
    r.Alive = c && !c->IsDead;
    int32_t order = 0;
    if (r.Bot) {
      const int32_t index = p.BotData.BotIndex;
      if (index >= 0 && static_cast<size_t>(index) < config.AIName.size()) r.Name = config.AIName[static_cast<size_t>(index)];
      order = Input::MAX_COUNT + index;
    } else {
      r.Slot = p.PlayerRef.Slot();
      if (auto data = frame.GetPlayerData(p.PlayerRef)) r.Name = data->Name;
      order = p.PlayerRef.Slot();
    }
    all.push_back({std::move(r), order});
  });
  std::stable_sort(all.begin(), all.end(), [](const Keyed& a, const Keyed& b) {
    if (a.Player.Rank != b.Player.Rank) return a.Player.Rank < b.Player.Rank;
    return a.Order < b.Order;
  });
  int32_t alive = 0;
  for (size_t i = 0; i < all.size(); ++i) {
    outcome.Ranking.push_back(all[i].Player);
    if (all[i].Player.Alive) {
      ++alive;
      outcome.Winner = i;
    }
  }
  if (!outcome.Finished || alive != 1) outcome.Winner.reset();
  return outcome;
}

HeadlessMatch::HeadlessMatch(RuntimeConfig config, std::shared_ptr<const simkit::AssetDB> assets,
                             simkit::KitSettings settings)
    : config_(std::make_shared<const RuntimeConfig>(std::move(config))) {
  if (const std::string error = SetupError(*config_, nullptr); !error.empty())
    throw std::invalid_argument("set-up record: " + error);
  auto layout = Frame::MakeLayout(settings);
  context_ = std::make_unique<simkit::FrameContext>(layout, SystemSetup::CreateSystems(*config_, config_->SimulationConfig));
  context_->GameConfig = config_;
  context_->Assets = std::move(assets);
  context_->Tasks().SetWorkerCount(settings.WorkerCount);
  simulation_ = std::make_unique<simkit::Simulation>(*context_);
  frame_ = std::make_unique<Frame>(layout);
  simkit::StartParameters start;
  start.Seed = config_->Seed;
  start.Map = config_->Map;
  start.DeltaTime = settings.DeltaTime;
  simulation_->Start(*frame_, start);
}

}  // namespace Sim
