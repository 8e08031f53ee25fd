#include "platform/simkit/Transform2D.h"
#include "simulation/model/Character.h"
#include "simulation/model/Frame.h"
#include "simulation/model/Player.h"
#include "simulation/rules/CharacterRules.h"
#include "simulation/rules/Utilities.h"
#include "simulation/scripts/RobotScripts.h"
#include "simulation/scripts/ScriptActions.h"

namespace Sim::Robots {

using simkit::EntityRef;
using simkit::FP;

namespace {

constexpr FP kAttackUpperHold = FP::FromRaw(26212);  // about 0.4 s
constexpr int64_t kShotMs = 30;
constexpr FP kShotOffset = FP::FromRaw(85196);  // 1.3
constexpr FP kGunSide = FP::FromRaw(39321);     // 0.6 to the left of the aim
constexpr int64_t kAttackEndMs = 401;

constexpr FP kScopeHold = FP::FromRaw(32768);  // 0.5 s standing still when the scope toggles
constexpr int64_t kSkillEndMs = 501;

}  // namespace

void Sniper::Update(Frame& frame, EntityRef entity, int64_t previousMs, int64_t currentMs) const {
  const Player* player = frame.TryGet<Player>(entity);
  if (!player) return;

  if (player->FireState == FireState::RobotAttack) {
    if (IsTriggered(0, previousMs, currentMs)) Scripts::HoldUpperBody(frame, entity, kAttackUpperHold);
    if (AttackSpec && IsTriggered(kShotMs, previousMs, currentMs)) {
      const EntityRef shot = Scripts::Shoot(frame, entity, *AttackSpec, FireState::RobotAttack,
                                            Scripts::FirstEvent(AttackEventSpecs), kShotOffset);
      if (simkit::Transform2D* t = frame.TryGet<simkit::Transform2D>(shot))
        t->Position += Utilities::GetLeft(frame.Get<Player>(entity).FireStateAngle) * kGunSide;
    }
    if (IsTriggered(kAttackEndMs, previousMs, currentMs)) Scripts::EndSkill(frame, entity);
  } else if (player->FireState == FireState::RobotSkill) {
    if (IsTriggered(0, previousMs, currentMs)) {
      Characters::AddBuff(frame, entity, CharacterBuffType::HoldPosition, entity, simkit::NullableFP::Of(kScopeHold), FP{});
      const Character* character = frame.TryGet<Character>(entity);
      if (character && Characters::IsBuffExists(frame, *character, CharacterBuffType::SniperSpecial)) {
        Characters::RemoveBuff(frame, entity, CharacterBuffType::SniperSpecial);
      } else {
        Scripts::ApplyToSelf(frame, entity, FireState::RobotSkill, Scripts::FirstEvent(SkillEventSpecs));
      }
    }
    if (IsTriggered(kSkillEndMs, previousMs, currentMs)) Scripts::EndSkill(frame, entity);
  }
}

}  // namespace Sim::Robots
