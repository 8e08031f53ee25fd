#pragma once
// Resource paths of the game's assets.
#include <cstdint>
#include <string>
#include <string_view>

namespace Sim::SpecPaths {

inline constexpr std::string_view Map1 = "Resources/DB/Map1";
inline constexpr std::string_view MapTutorial = "Resources/DB/Map_Tutorial";
inline constexpr std::string_view NPCList = "Resources/DB/Tables/NPC";
inline constexpr std::string_view TutorialNPCList = "Resources/DB/Tables/TutorialNPC";
inline constexpr std::string_view SimulationConfig = "Resources/DB/SimulationConfig";

inline std::string Robot(int32_t robotType) { return "Resources/DB/Tables/Robot" + std::to_string(robotType); }
inline std::string Pilot(int32_t pilotType) { return "Resources/DB/Tables/Pilot" + std::to_string(pilotType); }
inline std::string Skill(int32_t id) { return "Resources/DB/Tables/Skill" + std::to_string(id); }
inline std::string SkillEvent(int32_t id) { return "Resources/DB/Tables/SkillEvent" + std::to_string(id); }
inline std::string Projectile(int32_t id) { return "Resources/DB/Tables/Projectile" + std::to_string(id); }
inline std::string SpawnPosition(std::string_view mapPath) { return std::string(mapPath) + "_SpawnPosition"; }
inline std::string RailwayPosition(std::string_view mapPath) { return std::string(mapPath) + "_RailwayPosition"; }
// entity: "Player", "NPC", "Item", "Train", "Door", "SubObject", "Projectile", "CurveProjectile".
inline std::string EntityPrototype(std::string_view entity) {
  return "Resources/DB/" + std::string(entity) + "|EntityPrototype";
}

}  // namespace Sim::SpecPaths
