#pragma once
// Where MatchConnection gets its rooms client: a replaceable factory. Tests put clients of their
// own rooms::LocalHub here. The default is a rooms::NetClient of the relay the networking settings
// name (MatchContent::Networking(), "RelayAddress" and "RelayTokenFile"), or, when they name none,
// a client of one in-process hub (every room it finds holds only the players of this process).
#include <functional>
#include <memory>

#include "platform/rooms/Client.h"

namespace Krothals::RoomsClientFactory {

using Factory = std::function<std::unique_ptr<rooms::Client>()>;

// A new client from the current factory (never none: a factory that gives none falls back to the
// default).
std::unique_ptr<rooms::Client> Create();
// Replaces the factory and returns the previous one; an empty factory restores the default.
Factory Set(Factory factory);

}  // namespace Krothals::RoomsClientFactory
