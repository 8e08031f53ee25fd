#pragma once
#include "platform/simkit/TypeRegistry.h"

namespace Sim {

struct TypeRegistry {
  // Registers every value type of the simulation, the kit's own among them, with its byte size.
  static void AddGenerated(simkit::TypeRegistry& registry);
};

}  // namespace Sim
