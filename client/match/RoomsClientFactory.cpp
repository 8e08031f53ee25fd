#include "RoomsClientFactory.h"

#include <utility>

#include "platform/rooms/LocalHub.h"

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

}  // namespace

std::unique_ptr<rooms::Client> Create() {
  if (Current()) {
    if (auto client = Current()()) return client;
  }
  return FromInProcessHub();
}

Factory Set(Factory factory) { return std::exchange(Current(), std::move(factory)); }

}  // namespace Krothals::RoomsClientFactory
