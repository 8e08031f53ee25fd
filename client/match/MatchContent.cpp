#include "MatchContent.h"

#include <string_view>
#include <utility>

#include "platform/engine/Log.h"
#include "simulation/content/ContentLoader.h"
#include "simulation/rules/SimLog.h"

namespace Krothals {

namespace {

struct Loaded {
  std::shared_ptr<const simkit::AssetDB> Assets;
  NetworkSettings Networking;
};

Loaded& Current() {
  static Loaded loaded;
  return loaded;
}

}  // namespace

simkit::Result<bool> MatchContent::Load(const std::string& contentDirectory) {
  ForwardSimulationWarnings();
  auto assets = Sim::Content::LoadContentDirectory(contentDirectory);
  if (!assets) return simkit::Result<bool>::Fail(assets.Error());
  auto settings = NetworkSettings::Load(contentDirectory);
  if (!settings) return simkit::Result<bool>::Fail(settings.Error());
  Set(std::move(assets).Value(), std::move(settings).Value());
  return true;
}

void MatchContent::Set(std::shared_ptr<const simkit::AssetDB> assets, NetworkSettings settings) {
  Current() = Loaded{std::move(assets), std::move(settings)};
}

void MatchContent::Reset() { Current() = Loaded{}; }

const std::shared_ptr<const simkit::AssetDB>& MatchContent::Assets() { return Current().Assets; }

const NetworkSettings& MatchContent::Networking() { return Current().Networking; }

void MatchContent::ForwardSimulationWarnings() {
  Sim::SimLog::SetWarningSink([](std::string_view message) { engine::Log::Warning(message); });
}

}  // namespace Krothals
