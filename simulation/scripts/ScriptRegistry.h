#pragma once
// The table of the scripts of one kind (robots by RobotType, pilots by PilotType), ordered by type
// so that nothing depends on hashing. A type without a script gives none.
#include <map>
#include <memory>

namespace Sim::Scripts {

template <class Type, class Script>
class Registry {
 public:
  void Clear() { scripts_.clear(); }
  const Script* Get(Type type) const {
    auto it = scripts_.find(type);
    return it == scripts_.end() ? nullptr : it->second.get();
  }
  // A null script removes the type's entry.
  void Register(Type type, std::unique_ptr<const Script> script) {
    if (script) {
      scripts_[type] = std::move(script);
    } else {
      scripts_.erase(type);
    }
  }

 private:
  std::map<Type, std::unique_ptr<const Script>> scripts_;
};

}  // namespace Sim::Scripts
