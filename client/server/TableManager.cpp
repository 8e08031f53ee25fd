/*
 * Keeps the one manager in a function-local pointer that Instance() fills when empty and Unload()
 * clears.
 */
#include "client/server/TableManager.h"

namespace Krothals {

std::unique_ptr<TableManager>& TableManager::instance() {
  static std::unique_ptr<TableManager> made;
  return made;
}

TableManager& TableManager::Instance() {
  auto& made = instance();
  // When loading throws, the pointer is still empty.
  if (!made) made.reset(new TableManager());
  return *made;
}

// References to the manager and pointers to its rows dangle after this call.
void TableManager::Unload() { instance().reset(); }

}  // namespace Krothals
