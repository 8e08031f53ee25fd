#include "ComponentRegistry.h"

namespace simkit {

ComponentRegistry& ComponentRegistry::Instance() {
  static ComponentRegistry registry;
  return registry;
}

}  // namespace simkit
