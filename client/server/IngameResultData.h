#pragma once
// The local player's result of one match. The match controller fills it when the local player
// falls or the match ends; the result panels and the account's end-of-match record read it.
#include <cstdint>
#include <optional>

#include "simulation/model/Enums.h"
#include "simulation/model/RuntimePlayer.h"

namespace Krothals {

struct IngameResultData {
  // What killed the local player.
  enum class AttackerEntityType : int32_t { Player = 0, NPC = 1, NPCBoss = 2, DangerZone = 3, Train = 4 };

  AttackerEntityType attackerEntityType = AttackerEntityType::Player;
  // The killing player's set-up record (made up for a bot); none when no player killed.
  std::optional<Sim::RuntimePlayer> attackerRuntimePlayer;
  // Final rank, 1 best.
  int32_t rank = 0;
  int32_t killCount = 0;
  int32_t totalDamage = 0;
  int32_t usedHealkitCount = 0;
  // The character's item levels at the end.
  int32_t pilotPowerLevel = 0;
  int32_t robotPowerLevel = 0;
  int32_t shieldLevel = 0;
  Sim::RuntimePlayer localRuntimePlayer;
  // The killing NPC's type and shown level; 0 when no NPC killed.
  Sim::NPCType npcType = static_cast<Sim::NPCType>(0);
  int32_t npcItemLevel = 0;
};

}  // namespace Krothals
