#pragma once
// The match content the client plays with, loaded once at start: the match assets
// (<content>/Resources, Sim::Content::LoadContentDirectory) and the networking settings
// (NetworkSettings). Process-wide, like the runners that use it. Loading also forwards the
// simulation's warnings (Sim::SimLog) to the engine log.
//
//   if (auto loaded = MatchContent::Load(dir); !loaded) { report loaded.Error(); }
#include <memory>
#include <string>

#include "NetworkSettings.h"
#include "platform/simkit/AssetDB.h"
#include "platform/simkit/Result.h"

namespace Krothals {

class MatchContent {
 public:
  // Replaces the content on success; on failure keeps what was there. True, or the reason.
  static simkit::Result<bool> Load(const std::string& contentDirectory);
  // What Load installs, for tests that bring their own.
  static void Set(std::shared_ptr<const simkit::AssetDB> assets, NetworkSettings settings);
  static void Reset();

  // None before a load.
  static const std::shared_ptr<const simkit::AssetDB>& Assets();
  static const NetworkSettings& Networking();

  // Sim::SimLog's warnings go to the engine log as warnings.
  static void ForwardSimulationWarnings();
};

}  // namespace Krothals
