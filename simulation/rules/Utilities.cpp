#include "simulation/rules/Utilities.h"

#include "platform/simkit/FPMath.h"
#include "platform/simkit/FrameAssets.h"
#include "platform/simkit/FrameContext.h"
#include "platform/simkit/Physics2D.h"
#include "simulation/model/Character.h"
#include "simulation/model/Frame.h"
#include "simulation/model/NPC.h"
#include "simulation/model/Player.h"
#include "simulation/rules/Rounding.h"
#include "simulation/specs/SkillEventSpec.h"
#include "simulation/specs/SpecPaths.h"
#include "simulation/systems/DangerZoneSystem.h"
#include "simulation/systems/PlayerAutoSystem.h"

namespace Sim {

using simkit::EntityRef;
using simkit::FP;
using simkit::FPVector2;

namespace {

// Walls (11) and blockers (16).
constexpr int32_t kSpawnBlockMask = (1 << 11) | (1 << 16);
constexpr FP kSpawnProbeRadius = simkit::FPConst::_1;
constexpr FP kSpawnStep = FP::FromRaw(5 * 65536);

template <class LevelOf>
int16_t HumanAverageLevel(Frame& frame, LevelOf levelOf) {
  int64_t sum = 0;
  int64_t humans = 0;
  frame.ForEach<Player>([&](EntityRef, Player& player) {
    if (player.BotData.IsBot) return;
    sum += levelOf(player);
    ++humans;
  });
  if (humans == 0) return 1;
  // Integer division truncates toward zero, as taking the integer part of the quotient does.
  const int64_t average = sum / humans;
  return average == 0 ? int16_t{1} : ClampToInt16(average);
}

}  // namespace

int32_t Utilities::GetRemainCharacterCount(Frame& frame) {
  int32_t count = 0;
  frame.ForEach<Character>([&](EntityRef entity, Character& character) {
    if (character.IsDead) return;
    if (frame.Has<Player>(entity) || frame.Has<NPC>(entity)) ++count;
  });
  return count;
}

int32_t Utilities::GetRemainPlayerCount(Frame& frame) {
  int32_t count = 0;
  frame.ForEach<Player>([&](EntityRef entity, Player&) {
    const Character* character = frame.TryGet<Character>(entity);
    if (character && !character->IsDead) ++count;
  });
  return count;
}

void Utilities::FinishGame(Frame& frame) {
  simkit::SystemDisable<DangerZoneSystem>(frame);
  simkit::SystemDisable<PlayerAutoSystem>(frame);
}

int32_t Utilities::GetDangerZoneDamage(int32_t n) { return ClampToInt32(45 + 5 * static_cast<int64_t>(n)); }

FPVector2 Utilities::GetSafetyPosition(Frame& frame, FPVector2 position) {
  const simkit::Physics2D physics(frame);
  for (;;) {
    if (physics.OverlapCircle(position, kSpawnProbeRadius, kSpawnBlockMask, simkit::QueryOptions::HitAll).Empty())
      return position;
    // The walk ends at the origin: the maps keep it free, and if one does not the search still
    // ends there.
    if (position == FPVector2::Zero()) return position;
    position = FPVector2::MoveTowards(position, FPVector2::Zero(), kSpawnStep);
  }
}

std::vector<int32_t> Utilities::GetRandomIndexes(simkit::RNGSession& rng, int32_t count) {
  std::vector<int32_t> indexes;
  if (count <= 0) return indexes;
  indexes.resize(static_cast<size_t>(count));
  for (int32_t i = 0; i < count; ++i) indexes[static_cast<size_t>(i)] = i;
  for (int32_t i = 0; i < count; ++i) {
    const int32_t j = rng.Next(i, count - i);
    std::swap(indexes[static_cast<size_t>(i)], indexes[static_cast<size_t>(j)]);
  }
  return indexes;
}

int16_t Utilities::GetPlayerPilotAverageLevel(Frame& frame) {
  return HumanAverageLevel(frame, [](const Player& p) { return p.PilotLevel; });
}

int16_t Utilities::GetPlayerRobotAverageLevel(Frame& frame) {
  return HumanAverageLevel(frame, [](const Player& p) { return p.RobotLevel; });
}

int32_t Utilities::GetShieldValue(int32_t level) {
  switch (level) {
    case 1: return 250;
    case 2: return 500;
    case 3: return 1000;
    case 4: return 2000;
    default: return 0;
  }
}

std::vector<const SkillEventSpec*> Utilities::GetSkillEventSpecs(Frame& frame, std::span<const int32_t> ids) {
  std::vector<const SkillEventSpec*> specs(ids.size(), nullptr);
  for (size_t i = 0; i < ids.size(); ++i) {
    if (ids[i] > 0) specs[i] = simkit::FindAsset<SkillEventSpec>(frame, SpecPaths::SkillEvent(ids[i]));
  }
  return specs;
}

FPVector2 Utilities::GetUp(FP angle) { return {-simkit::FPMath::Sin(angle), simkit::FPMath::Cos(angle)}; }

FPVector2 Utilities::GetRight(FP angle) { return GetUp(angle - simkit::FPConst::PiHalf); }

FPVector2 Utilities::GetLeft(FP angle) { return GetUp(angle + simkit::FPConst::PiHalf); }

FP Utilities::GetAngle(FPVector2 v) { return simkit::FPMath::Atan2(-v.X, v.Y); }

}  // namespace Sim
