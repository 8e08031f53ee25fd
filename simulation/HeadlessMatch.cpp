#include "simulation/HeadlessMatch.h"

#include "simulation/systems/SystemSetup.h"

namespace Sim {

HeadlessMatch::HeadlessMatch(RuntimeConfig config, std::shared_ptr<const simkit::AssetDB> assets,
                             simkit::KitSettings settings)
    : config_(std::make_shared<const RuntimeConfig>(std::move(config))) {
  auto layout = Frame::MakeLayout(settings);
  context_ = std::make_unique<simkit::FrameContext>(layout, SystemSetup::CreateSystems(*config_, config_->SimulationConfig));
  context_->GameConfig = config_;
  context_->Assets = std::move(assets);
  simulation_ = std::make_unique<simkit::Simulation>(*context_);
  frame_ = std::make_unique<Frame>(layout);
  simkit::StartParameters start;
  start.Seed = config_->Seed;
  start.Map = config_->Map;
  start.DeltaTime = settings.DeltaTime;
  simulation_->Start(*frame_, start);
}

}  // namespace Sim
