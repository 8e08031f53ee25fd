#include "simulation/HeadlessMatch.h"

#include <stdexcept>

#include "simulation/content/ContentLoader.h"
#include "simulation/systems/SystemSetup.h"

namespace Sim {

std::string SetupError(const RuntimeConfig& config, const simkit::AssetDB* assets) {
  if (config.GameMode != GameMode::Tutorial && config.GameMode != GameMode::Solo)
    return "GameMode " + std::to_string(static_cast<int32_t>(config.GameMode)) + " is neither Tutorial (0) nor Solo (1)";
  if (config.RoomRankClass < static_cast<int32_t>(RankClass::Rookie) ||
      config.RoomRankClass > static_cast<int32_t>(RankClass::Senior))
    return "RoomRankClass " + std::to_string(config.RoomRankClass) +
           " is none of Rookie (-2), Beginner (-1) and Senior (0)";
  if (assets && config.Map.IsValid()) {
    const std::string error = Content::MapSetupError(*assets, config.Map.Id, config.GameMode);
    if (!error.empty()) return "Map: " + error;
  }
  return {};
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
