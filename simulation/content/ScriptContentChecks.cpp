/*
 * Rejects skill content that the robot, pilot and NPC scripts could not play. CheckScriptContent
 * walks two fixed tables and two NPC lists, looks up each skill through the builder and passes it
 * to Checker, whose methods throw at the first fault, so one run reports at most one. A robot,
 * pilot, list, skill or event that is not found is skipped, but a missing projectile of a firing
 * skill is a fault. The builder must be fully loaded first, or a later asset goes unchecked.
 */
#include "simulation/content/ScriptContentChecks.h"

#include <string>

#include "simulation/content/EnumNames.h"
#include "simulation/model/Enums.h"
#include "simulation/specs/NPCSpec.h"
#include "simulation/specs/PilotSpec.h"
#include "simulation/specs/ProjectileSpec.h"
#include "simulation/specs/RobotSpec.h"
#include "simulation/specs/SkillEventSpec.h"
#include "simulation/specs/SkillSpec.h"
#include "simulation/specs/SpecPaths.h"

namespace Sim::Content {

namespace {

using simkit::AssetError;

// Must equal the length of the Actions array in CurveProjectile; raising one without the other
// makes this check too strict or too lax.
constexpr size_t kStoredActions = 3;  // the action arrays of shots and sub-objects

// Null covers both a lookup that gives null and an asset of another spec type at that path, so
// callers need one test.
template <class T>
const T* Find(const simkit::AssetDB::Builder& builder, const std::string& path) {
  return dynamic_cast<const T*>(builder.Find(path));
}

// Falls back to the number for a value EnumMembers does not list, so the error message can still
// name it.
std::string TypeName(SkillEventType type) {
  for (const auto& member : EnumMembers<SkillEventType>()) {
    if (member.Value == type) return std::string(member.Name);
  }
  return std::to_string(static_cast<int32_t>(type));
}

// Effects that add a buff to someone (all but the instant ones and those that only log).
bool IsBuff(SkillEventType type) {
  // The default counts each effect not listed here as a buff, so a new SkillEventType needs a
  // duration above 0 until it gets a case.
  switch (type) {
    case SkillEventType::None:
    case SkillEventType::Attack:
    case SkillEventType::Heal:
    case SkillEventType::Lay:
    case SkillEventType::SourcePercentHeal:
    case SkillEventType::Knockback:
    case SkillEventType::Fascination:
      return false;
    default:
      return true;
  }
}

// The error text in BuffsLast names these two effects as well; change both together.
bool MayBeEndless(SkillEventType type) {
  return type == SkillEventType::SniperSpecial || type == SkillEventType::WerewolfSpecial;
}

// Holds the rules, while CheckScriptContent decides which skills they apply to. A `reader`
// argument takes no part in any test; it only tells the message who plays the skill.
class Checker {
 public:
  explicit Checker(const simkit::AssetDB::Builder& builder) : builder_(builder) {}

  const SkillSpec* Skill(int32_t id) const { return Find<SkillSpec>(builder_, SpecPaths::Skill(id)); }

  // Pass the asset that is at fault, since its id selects the source named in the message: Fires
  // passes the event, not the skill, when there are too many effects.
  [[noreturn]] void Fail(const simkit::Asset& asset, const std::string& field, const std::string& reason) const {
    throw AssetError(builder_.SourceOf(asset.Id) + ": " + field + ": " + reason);
  }

  // The skill's first event, which `reader` plays.
  const SkillEventSpec* FirstEvent(const SkillSpec& skill, const std::string& reader) const {
    if (skill.Event.empty()) Fail(skill, "fields.Event", "empty; " + reader + " plays its element 0");
    const int32_t id = skill.Event.front();
    if (id <= 0)
      Fail(skill, "fields.Event[0]", std::to_string(id) + " is no skill-event id; " + reader + " plays element 0");
    // Still null when a positive id finds no skill event, so a caller that uses the result must
    // test it. Callers that ignore it want only the two checks above.
    return Find<SkillEventSpec>(builder_, SpecPaths::SkillEvent(id));
  }

  void Fires(const SkillSpec& skill, const std::string& reader) const {
    if (skill.Projectile <= 0 || !Find<ProjectileSpec>(builder_, SpecPaths::Projectile(skill.Projectile)))
      Fail(skill, "fields.Projectile",
           std::to_string(skill.Projectile) + " names no projectile; " + reader + " fires one");
    const SkillEventSpec* event = FirstEvent(skill, reader);
    if (!event) return;
    // None entries take no slot: {Attack, None, Stun, Knockback} counts 3 and passes, while one
    // more real effect makes 4 and throws.
    size_t effects = 0;
    for (SkillEventType type : event->TypeID) effects += type != SkillEventType::None ? 1 : 0;
    if (effects > kStoredActions)
      Fail(*event, "fields.TypeID",
           std::to_string(effects) + " effects; the shot of " + reader + " holds at most " + std::to_string(kStoredActions));
  }

  // Every event of the skill: its buffs must run out.
  void BuffsLast(const SkillSpec& skill, const std::string& reader) const {
    for (int32_t id : skill.Event) {
      // An id of 0 or less is a fault only in element 0, which FirstEvent tests; here it is passed
      // over.
      if (id <= 0) continue;
      const SkillEventSpec* event = Find<SkillEventSpec>(builder_, SpecPaths::SkillEvent(id));
      if (!event) continue;
      // TypeID and BuffDuration are parallel arrays, paired by index up to the end of the shorter.
      // A Stun with duration 0 throws, while a Heal with 0 passes because it is no buff.
      for (size_t i = 0; i < event->TypeID.size() && i < event->BuffDuration.size(); ++i) {
        const SkillEventType type = event->TypeID[i];
        if (!IsBuff(type) || MayBeEndless(type) || event->BuffDuration[i] > simkit::FP{}) continue;
        Fail(*event, "fields.BuffDuration[" + std::to_string(i) + "]",
             TypeName(type) + " of " + reader + " must last (above 0); only SniperSpecial, WerewolfSpecial and "
             "passives applied at creation may be endless");
      }
    }
  }

 private:
  const simkit::AssetDB::Builder& builder_;
};

// One row per robot to check; the flags say which of its skills must meet the stricter rules.
struct RobotUse {
  int32_t Type;
  const char* Name;
  bool AttackFires;
  bool SkillReadsEvent;  // the skill plays its own event (the Sharpshooter's dash plays the passive's)
};

// Type repeats the RobotType values, and the loop visits only these rows, so a robot gets its
// checks by being listed.
constexpr RobotUse kRobots[] = {
    {101, "the Sharpshooter", true, false},
    {102, "the Cannoneer", true, false},
    {103, "the Guardian", false, true},
    {105, "the Marine", false, true},
    {106, "the Sniper", true, true},
};

struct PilotUse {
  int32_t Type;
  const char* Name;
  bool SkillFires;
};

// Type repeats the PilotType values. A pilot marked false may have a skill that names no
// projectile.
constexpr PilotUse kPilots[] = {
    {1, "the Medusa", false}, {2, "Frank", false},     {3, "the Bomber", true},
    {4, "the Vampire", true}, {5, "the Werewolf", false}, {6, "the Succubus", true},
};

}  // namespace

void CheckScriptContent(const simkit::AssetDB::Builder& builder) {
  const Checker check(builder);

  for (const RobotUse& robot : kRobots) {
    const RobotSpec* spec = Find<RobotSpec>(builder, SpecPaths::Robot(robot.Type));
    if (!spec) continue;  // the required-asset check reports it
    const std::string name = robot.Name;
    if (const SkillSpec* attack = check.Skill(spec->MainSkill)) {
      check.FirstEvent(*attack, name + " attack");
      if (robot.AttackFires) check.Fires(*attack, name + " attack");
      check.BuffsLast(*attack, name + " attack");
    }
    if (const SkillSpec* skill = check.Skill(spec->SubSkill)) {
      // Without this flag an empty event list passes, as BuffsLast then has nothing to loop over.
      if (robot.SkillReadsEvent) check.FirstEvent(*skill, name + " skill");
      check.BuffsLast(*skill, name + " skill");
    }
    if (const SkillSpec* passive = check.Skill(spec->PassiveSkill)) {
      check.FirstEvent(*passive, name + " passive");
      // The Sharpshooter's passive comes with every dash, so it must run out like a skill's buffs.
      if (robot.Type == static_cast<int32_t>(RobotType::Sharpshooter)) check.BuffsLast(*passive, name + " passive");
    }
  }

  for (const PilotUse& pilot : kPilots) {
    const PilotSpec* spec = Find<PilotSpec>(builder, SpecPaths::Pilot(pilot.Type));
    if (!spec) continue;
    const std::string name = pilot.Name;
    if (const SkillSpec* skill = check.Skill(spec->KrothalSkill)) {
      check.FirstEvent(*skill, name + " skill");
      if (pilot.SkillFires) check.Fires(*skill, name + " skill");
      check.BuffsLast(*skill, name + " skill");
    }
    if (const SkillSpec* passive = check.Skill(spec->PassiveSkill1)) check.FirstEvent(*passive, name + " passive");
    if (const SkillSpec* passive = check.Skill(spec->PassiveSkill2)) check.FirstEvent(*passive, name + " passive");
  }

  for (std::string_view list : {SpecPaths::NPCList, SpecPaths::TutorialNPCList}) {
    const NPCSpec* npcs = Find<NPCSpec>(builder, std::string(list));
    if (!npcs) continue;
    for (size_t row = 0; row < npcs->Items.size(); ++row) {
      const NPCSpec::Item& item = npcs->Items[row];
      const SkillSpec* skill = check.Skill(item.ActiveSkill);
      if (!skill) continue;
      const std::string reader = "the NPC of " + std::string(list) + " row " + std::to_string(row);
      check.FirstEvent(*skill, reader);
      // A ShieldNPC skill may lack a projectile, but its first event and buff durations are still
      // checked.
      if (item.type != NPCType::ShieldNPC) check.Fires(*skill, reader);
      check.BuffsLast(*skill, reader);
    }
  }
}

}  // namespace Sim::Content
