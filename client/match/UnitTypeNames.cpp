/*
 * Turns unit types into names and back by searching the enum member tables, so both directions
 * share one list of names.
 */
#include "UnitTypeNames.h"

#include "simulation/content/EnumNames.h"

namespace Krothals {

namespace {

template <class E>
std::string_view MemberName(E value) {
  for (const auto& member : Sim::Content::EnumMembers<E>())
    if (member.Value == value) return member.Name;
  return {};
}

}  // namespace

std::string_view NameOf(Sim::RobotType type) { return MemberName(type); }
std::string_view NameOf(Sim::PilotType type) { return MemberName(type); }
std::string_view NameOf(Sim::NPCType type) { return MemberName(type); }

std::optional<Sim::RobotType> RobotTypeNamed(std::string_view name) {
  // SetPlayerRenderUnit counts on this: its default empty prefab name gives none and leads to the
  // selected robot.
  if (name.empty()) return std::nullopt;
  for (const auto& member : Sim::Content::EnumMembers<Sim::RobotType>())
    if (member.Name == name) return member.Value;
  return std::nullopt;
}

}  // namespace Krothals
