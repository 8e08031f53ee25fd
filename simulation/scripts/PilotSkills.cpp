// The timelines of the six pilot skills.
#include <vector>

#include "platform/simkit/FPMath.h"
#include "platform/simkit/Transform2D.h"
#include "simulation/model/Character.h"
#include "simulation/model/CurveProjectile.h"
#include "simulation/model/Frame.h"
#include "simulation/model/Player.h"
#include "simulation/rules/CharacterRules.h"
#include "simulation/rules/Utilities.h"
#include "simulation/scripts/PilotScripts.h"
#include "simulation/scripts/ScriptActions.h"
#include "simulation/specs/Consts.h"

namespace Sim::Pilots {

using simkit::EntityRef;
using simkit::FP;
using simkit::FPVector2;

namespace {

// Null when the pilot has no skill event; Medusa's gaze checks for that itself, the others hand
// the result on.
const SkillEventSpec* SkillEvent(const Base& pilot) { return Scripts::FirstEvent(pilot.SkillEventSpecs); }

// Each Update in this file asks this first, so once the fire state has changed, by a stun for
// instance, the remaining steps of the timeline do not run.
bool InPilotSkill(Frame& frame, EntityRef entity) { return Scripts::PlayerIn(frame, entity, FireState::PilotSkill) != nullptr; }

}  // namespace

// ---- Medusa

namespace {
constexpr FP kMedusaUpperHold = FP::FromRaw(91700);  // about 1.4 s
constexpr int64_t kGazeMs = 900;
constexpr FP kGazeRange = Consts::MeterBase * 10;   // 12: targets must be nearer
// In radians: 51470 / 65536 is about 0.785, a quarter of pi.
constexpr FP kGazeHalfAngle = FP::FromRaw(51470);   // 45 degrees either side of the aim
constexpr int64_t kMedusaEndMs = 1330;
}  // namespace

// Holds the Medusa in place from the start, applies the gaze once at 900 and ends at 1330. An
// interruption before 900 means no gaze at all.
void Medusa::Update(Frame& frame, EntityRef entity, int64_t previousMs, int64_t currentMs) const {
  if (!InPilotSkill(frame, entity)) return;
  if (IsTriggered(0, previousMs, currentMs)) {
    Scripts::HoldUpperBody(frame, entity, kMedusaUpperHold);
    // No time limit is passed; OnStateExit takes the hold away, using the same source.
    Characters::AddBuff(frame, entity, CharacterBuffType::HoldPosition, entity, simkit::NullableFP::Empty(), FP{});
  }
  if (IsTriggered(kGazeMs, previousMs, currentMs)) {
    const Character* medusa = frame.TryGet<Character>(entity);
    const simkit::Transform2D* own = frame.TryGet<simkit::Transform2D>(entity);
    const SkillEventSpec* event = SkillEvent(*this);
    // If one of these is missing the gaze is skipped, but the skill still runs to its end.
    if (medusa && own && event) {
      const SkillActionArray actions = Characters::GetSkillActions(frame, *medusa, FireState::PilotSkill, *event);
      const FPVector2 origin = own->Position;
      // Position and aim are read at the moment of the gaze, not at the start of the skill, so a
      // change in between counts.
      const FP aim = frame.Get<Player>(entity).FireStateAngle;
      // Walls, bushes and visibility do not shelter anyone from the gaze.
      std::vector<EntityRef> targets;
      frame.ForEach<Character>([&](EntityRef other, Character& character) {
        if (other == entity || frame.IsCulled(other) || character.IsDead) return;
        const simkit::Transform2D* t = frame.TryGet<simkit::Transform2D>(other);
        if (!t || Characters::IsBuffExists(frame, character, CharacterBuffType::Disappear)) return;
        const FPVector2 offset = t->Position - origin;
        // The range excludes its limit: a character at exactly 12 units is spared, one at 11.9 is
        // not.
        if (offset.Magnitude() >= kGazeRange) return;
        // DeltaAngle takes the short way round: an aim of 170 degrees and a target at -170 are 20
        // apart, not 340. The half angle itself still counts as inside.
        const FP off = simkit::FPMath::Abs(simkit::FPMath::DeltaAngle(aim, Utilities::GetAngle(offset)));
        if (off <= kGazeHalfAngle) targets.push_back(other);
      });
      for (EntityRef target : targets) Characters::ProcessSkillActions(frame, target, entity, actions);
    }
  }
  if (IsTriggered(kMedusaEndMs, previousMs, currentMs)) Scripts::EndSkill(frame, entity);
}

// Tied to the state exit rather than the end time, so a stun or death also frees the Medusa. Only
// the hold it gave itself is removed.
void Medusa::OnStateExit(Frame& frame, EntityRef entity, FireState state) const {
  if (state == FireState::PilotSkill) Characters::RemoveBuff(frame, entity, CharacterBuffType::HoldPosition, entity);
}

// ---- Frank

namespace {
constexpr FP kFrankUpperHold = FP::FromRaw(43230);  // about 0.66 s
constexpr int64_t kFrankStrikeMs = 190;
// Every character in the box gets the actions (which ignore the dead and the vanished themselves).
const Scripts::Strike kFrankStrike{{FP::FromInt(2), FP::FromInt(4)}, FP::FromInt(2), EffectType::GuardianAttackHit, false};
constexpr int64_t kFrankEndMs = 350;
}  // namespace

// The strike stands before the end so that one long tick, say 180 to 360, still strikes while the
// skill is running.
void Frank::Update(Frame& frame, EntityRef entity, int64_t previousMs, int64_t currentMs) const {
  if (!InPilotSkill(frame, entity)) return;
  if (IsTriggered(0, previousMs, currentMs)) Scripts::HoldUpperBody(frame, entity, kFrankUpperHold);
  if (IsTriggered(kFrankStrikeMs, previousMs, currentMs))
    Scripts::StrikeBox(frame, entity, FireState::PilotSkill, SkillEvent(*this), kFrankStrike);
  if (IsTriggered(kFrankEndMs, previousMs, currentMs)) Scripts::EndSkill(frame, entity);
}

// ---- Bomber

namespace {
constexpr FP kBombOffset = FP::FromRaw(72089);       // 1.1
constexpr FP kBomberUpperHold = FP::FromRaw(32750);  // about 0.5 s
// The skill ends after 50 ms, while the upper body is asked to hold for about 0.5 s; the two
// lengths are independent.
constexpr int64_t kBomberEndMs = 50;
}  // namespace

// Throws in the starting tick. Without a skill spec there is no bomb, yet the hold and the end
// still take place.
void Bomber::Update(Frame& frame, EntityRef entity, int64_t previousMs, int64_t currentMs) const {
  if (!InPilotSkill(frame, entity)) return;
  if (IsTriggered(0, previousMs, currentMs)) {
    if (SkillSpec) {
      // Shoot returns the projectile it made, which lets the script mark it in the same tick; its
      // kind decides whether there is a CurveProjectile to mark.
      const EntityRef bomb = Scripts::Shoot(frame, entity, *SkillSpec, FireState::PilotSkill, SkillEvent(*this), kBombOffset);
      // Only a lobbed bomb lays a mine where it lands; a straight one just hits.
      if (CurveProjectile* lobbed = frame.TryGet<CurveProjectile>(bomb)) lobbed->ExtraType = ExtraType::BomberSkill;
    }
    Scripts::HoldUpperBody(frame, entity, kBomberUpperHold);
  }
  if (IsTriggered(kBomberEndMs, previousMs, currentMs)) Scripts::EndSkill(frame, entity);
}

// ---- Vampire

namespace {
constexpr FP kVampireUpperHold = FP::FromRaw(52400);  // about 0.8 s
constexpr FP kVampireShotOffset = FP::FromRaw(32768);  // 0.5
constexpr int64_t kVampireEndMs = 800;
}  // namespace

// Replaces the base version instead of extending it: calling Base::Init as well would apply both
// passives a second time, built as PilotPassive.
void Vampire::Init(Frame& frame, EntityRef entity) const {
  Scripts::ApplyToSelf(frame, entity, FireState::PilotSkill, Scripts::FirstEvent(Passive1EventSpecs));
  Scripts::ApplyToSelf(frame, entity, FireState::PilotSkill, Scripts::FirstEvent(Passive2EventSpecs));
}

void Vampire::Update(Frame& frame, EntityRef entity, int64_t previousMs, int64_t currentMs) const {
  if (!InPilotSkill(frame, entity)) return;
  if (IsTriggered(0, previousMs, currentMs)) {
    Scripts::HoldUpperBody(frame, entity, kVampireUpperHold);
    // The event gives the shot its actions, and the spec describes the skill being fired; only a
    // missing spec is checked here and cancels the shot.
    if (SkillSpec) Scripts::Shoot(frame, entity, *SkillSpec, FireState::PilotSkill, SkillEvent(*this), kVampireShotOffset);
  }
  if (IsTriggered(kVampireEndMs, previousMs, currentMs)) Scripts::EndSkill(frame, entity);
}

// ---- Werewolf

namespace {
constexpr FP kWerewolfUpperHold = FP::FromRaw(62225);  // about 0.95 s
// Uneven gaps of 230, 210 and 210 ms; the end at 951 leaves about 200 ms after the last slash.
constexpr int64_t kSlashMs[] = {100, 330, 540, 750};
const Scripts::Strike kSlash{{FP::FromInt(3), FP::FromInt(3)}, FP::FromRaw(98304) /* 1.5 */, EffectType::Slash, true};
constexpr int64_t kWerewolfEndMs = 951;
}  // namespace

// Each slash passes the same event, so a character standing in all four boxes can be struck four
// times in one skill.
void Werewolf::Update(Frame& frame, EntityRef entity, int64_t previousMs, int64_t currentMs) const {
  if (!InPilotSkill(frame, entity)) return;
  if (IsTriggered(0, previousMs, currentMs)) Scripts::HoldUpperBody(frame, entity, kWerewolfUpperHold);
  for (int64_t ms : kSlashMs) {
    if (IsTriggered(ms, previousMs, currentMs))
      Scripts::StrikeBox(frame, entity, FireState::PilotSkill, SkillEvent(*this), kSlash);
  }
  if (IsTriggered(kWerewolfEndMs, previousMs, currentMs)) Scripts::EndSkill(frame, entity);
}

// Leaving PilotSkill removes nothing here, which is how the stacks survive until the robot attack.
// Any exit from RobotAttack spends them, an interrupted attack included.
void Werewolf::OnStateExit(Frame& frame, EntityRef entity, FireState state) const {
  // The stacks strengthen one robot attack and are spent when it ends.
  if (state == FireState::RobotAttack) Characters::RemoveBuff(frame, entity, CharacterBuffType::WerewolfSpecial);
}

// ---- Succubus

namespace {
constexpr FP kSuccubusUpperHold = FP::FromRaw(37335);  // about 0.57 s
constexpr FP kSuccubusShotOffset = FP::FromRaw(32768);  // 0.5
constexpr int64_t kSuccubusEndMs = 571;
}  // namespace

// Same shape as the Vampire's skill: the shot leaves in the starting tick, and the time up to 571
// is only recovery that keeps the player in PilotSkill.
void Succubus::Update(Frame& frame, EntityRef entity, int64_t previousMs, int64_t currentMs) const {
  if (!InPilotSkill(frame, entity)) return;
  if (IsTriggered(0, previousMs, currentMs)) {
    Scripts::HoldUpperBody(frame, entity, kSuccubusUpperHold);
    if (SkillSpec) Scripts::Shoot(frame, entity, *SkillSpec, FireState::PilotSkill, SkillEvent(*this), kSuccubusShotOffset);
  }
  if (IsTriggered(kSuccubusEndMs, previousMs, currentMs)) Scripts::EndSkill(frame, entity);
}

}  // namespace Sim::Pilots
