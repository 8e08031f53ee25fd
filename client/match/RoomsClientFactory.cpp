#include "RoomsClientFactory.h"

#include <utility>

#include "MatchContent.h"
#include "platform/rooms/LocalHub.h"
#include "platform/rooms/NetClient.h"

namespace Krothals::RoomsClientFactory {

namespace {

std::unique_ptr<rooms::Client> FromInProcessHub() {
  // Its clock never moves: without latency every report is due at once.
  static rooms::LocalHub hub;
  return hub.CreateClient();
}

Factory& Current() {
  static Factory factory;
  return factory;
}

// A relay named in the networking settings: a client of it; otherwise the in-process hub.
std::unique_ptr<rooms::Client> FromSettings() {
  const NetworkSettings& settings = MatchContent::Networking();
  if (settings.RelayAddress.empty()) return FromInProcessHub();
  rooms::NetClientSettings net;
  net.RelayAddress = settings.RelayAddress;
  net.TokenFile = settings.RelayTokenFile;
  return std::make_unique<rooms::NetClient>(std::move(net));
}

}  // namespace

std::unique_ptr<rooms::Client> Create() {
  if (Current()) {
    if (auto client = Current()()) return client;
  }
  return FromSettings();
}

Factory Set(Factory factory) { return std::exchange(Current(), std::move(factory)); }

}  // namespace Krothals::RoomsClientFactory
