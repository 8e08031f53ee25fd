#pragma once
// One side of a kill-feed row (the killer's or the victim's): two icons and a name. The match
// controller builds a pair for every character that falls; the scene's kill feed shows them.
#include <optional>
#include <string>

namespace Krothals {

struct KillLogItem {
  std::optional<std::string> Icon1;  // sprite paths; none: no icon
  std::optional<std::string> Icon2;
  std::string Name;
  bool operator==(const KillLogItem&) const = default;
};

}  // namespace Krothals
