#pragma once
// A match run on one machine with no views: set up from its records, then advanced tick by tick.
#include <memory>
#include <string>

#include "platform/simkit/AssetDB.h"
#include "platform/simkit/FrameContext.h"
#include "platform/simkit/KitSettings.h"
#include "platform/simkit/Simulation.h"
#include "simulation/model/Frame.h"
#include "simulation/model/RuntimeConfig.h"

namespace Sim {

// Why `config` cannot start a match, or "" when it can: GameMode Tutorial (0) or Solo (1),
// RoomRankClass Rookie (-2), Beginner (-1) or Senior (0), and, with `assets`, a Map that is a map
// asset holding what its mode reads (Content::MapSetupError). A config without a map passes: such
// a match looks no map up. Every peer checks the record it decoded, so all refuse it alike.
std::string SetupError(const RuntimeConfig& config, const simkit::AssetDB* assets);

class HeadlessMatch {
 public:
  // Sets the match up and runs its start-up. The config must pass SetupError without assets (its
  // mode and rank class; std::invalid_argument otherwise); its map is the caller's to check. The
  // match's assets are `assets` (none: a match without content, whose map is not looked up).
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
