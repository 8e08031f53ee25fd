// The pilot scripts' timelines, driven through their hooks on a frame with the real content.
// Characters stand far outside the tutorial map's walls so only what a test places is hit.
#include <gtest/gtest.h>

#include <cmath>
#include <set>

#include "ScriptFixture.h"
#include "platform/simkit/FrameAssets.h"
#include "simulation/model/SubObject.h"
#include "simulation/rules/Utilities.h"
#include "simulation/scripts/PilotScripts.h"
#include "simulation/specs/PilotSpec.h"
#include "simulation/specs/SkillSpec.h"

namespace ScriptTest {
namespace {

const FPVector2 kHere = V(300, 300);
// `distance` ahead of kHere, `degrees` counter-clockwise off the aim (+Y).
FPVector2 At(double distance, double degrees = 0) {
  const double r = degrees * 3.14159265358979 / 180;
  return kHere + V(-distance * std::sin(r), distance * std::cos(r));
}

class PilotScriptsTest : public ScriptFixture {
 protected:
  // The pilots ride a Guardian, whose scripts do nothing in PilotSkill.
  EntityRef Unit(PilotType pilot) { return AddUnit("me", RobotType::Guardian, pilot, kHere); }
  void Stun(EntityRef e) { Buff(e, CharacterBuffType::Stun, 0, AddCharacter(10, V(-300, -300)), simkit::NullableFP::Of(F(1))); }
};

TEST_F(PilotScriptsTest, TheRegistryHoldsTheSixPilotsWithTheirSpecsAndInitAppliesBothPassives) {
  struct Case {
    PilotType Pilot;
    std::vector<std::string> Passives;  // buff kinds the passives give, in order
  };
  const Case cases[] = {
      {PilotType::Medusa, {"MedusaPassive", "BonusHP"}},     {PilotType::Frank, {"ReduceKnockback", "BonusDamage"}},
      {PilotType::Bomber, {"BomberPassive", "MoveSpeed"}},   {PilotType::Vampire, {"VampirePassive", "BonusHP"}},
      {PilotType::Werewolf, {"WerewolfPassive", "MoveSpeed"}}, {PilotType::Succubus, {"SuccubusPassive", "ReduceDamage"}},
  };
  for (const Case& c : cases) {
    const Sim::Pilots::Base* pilot = Sim::Pilots::Get(c.Pilot);
    ASSERT_NE(pilot, nullptr) << NameOf(c.Pilot);
    ASSERT_NE(pilot->Spec, nullptr);
    EXPECT_EQ(pilot->PrefabName, pilot->Spec->PrefabName);
    ASSERT_TRUE(pilot->SkillSpec && pilot->Passive1Spec && pilot->Passive2Spec);
    EXPECT_EQ(pilot->Passive1Spec->Id,
              simkit::FindAsset<Sim::SkillSpec>(f, "Resources/DB/Tables/Skill" + std::to_string(pilot->Spec->PassiveSkill1))->Id);
    // A robot without a passive of its own shows the pilot's two alone.
    const EntityRef e = AddPlayer(1000, kHere);
    P(e).PilotType = c.Pilot;
    pilot->Init(f, e);
    std::vector<std::string> kinds;
    for (const Sim::CharacterBuff& b : Buffs(e)) kinds.push_back(NameOf(b.Type));
    EXPECT_EQ(kinds, c.Passives) << NameOf(c.Pilot);
  }
}

struct TimelineCase {
  const char* What;
  PilotType Pilot;
  int64_t StunAtMs;  // -1: no stun
  Timeline Expected;
};

// Printed by name: the parameter is not printed as its bytes (pointers among them).
void PrintTo(const TimelineCase& c, std::ostream* out) { *out << c.What; }

class PilotTimelineTest : public PilotScriptsTest, public ::testing::WithParamInterface<TimelineCase> {};

TEST_P(PilotTimelineTest, ActsAtItsMilliseconds) {
  const TimelineCase& c = GetParam();
  const EntityRef me = Unit(c.Pilot);
  AddTarget("front", At(1.5));
  AddTarget("behind", At(4, 180));
  const EntityRef gone = AddTarget("gone", At(2, -10));
  Buff(gone, CharacterBuffType::Disappear);
  Use(me, FireState::PilotSkill);
  EXPECT_EQ(Windows(me, 3000, 1,
                    [&](int64_t ms) {
                      if (ms == c.StunAtMs) Stun(me);
                    }),
            c.Expected);
}

INSTANTIATE_TEST_SUITE_P(
    Pilots, PilotTimelineTest,
    ::testing::Values(
        TimelineCase{"Medusa", PilotType::Medusa, -1,
                     {"0 me upper 91700", "0 me +HoldPosition", "900 front +Petrification", "1330 me end",
                      "exit 1330 me -HoldPosition"}},
        // A stun before the gaze cuts it; the state exit lets the Medusa move again.
        TimelineCase{"MedusaStunned", PilotType::Medusa, 500,
                     {"0 me upper 91700", "0 me +HoldPosition", "500 me +Stun", "500 me end",
                      "exit 500 me -HoldPosition"}},
        // Frank's strike gives every character in the box the hit effect, a vanished one too (the
        // actions leave it alone).
        TimelineCase{"Frank", PilotType::Frank, -1,
                     {"0 me upper 43230", "190 front hit", "190 effect GuardianAttackHit",
                      "190 effect GuardianAttackHit", "350 me end"}},
        TimelineCase{"FrankStunned", PilotType::Frank, 100, {"0 me upper 43230", "100 me +Stun", "100 me end"}},
        TimelineCase{"Bomber", PilotType::Bomber, -1, {"0 shot", "0 me upper 32750", "50 me end"}},
        TimelineCase{"Vampire", PilotType::Vampire, -1, {"0 shot", "0 me upper 52400", "800 me end"}},
        TimelineCase{"Werewolf", PilotType::Werewolf, -1,
                     {"0 me upper 62225", "100 me +WerewolfSpecial", "100 front hit", "100 effect Slash",
                      "330 front hit", "330 effect Slash", "540 front hit", "540 effect Slash", "750 front hit",
                      "750 effect Slash", "951 me end"}},
        TimelineCase{"WerewolfStunned", PilotType::Werewolf, 400,
                     {"0 me upper 62225", "100 me +WerewolfSpecial", "100 front hit", "100 effect Slash",
                      "330 front hit", "330 effect Slash", "400 me +Stun", "400 me end"}},
        TimelineCase{"Succubus", PilotType::Succubus, -1, {"0 shot", "0 me upper 37335", "571 me end"}}),
    [](const auto& info) { return std::string(info.param.What); });

// Everything an attack carries is taken at the unit's level: the robot's for robot attacks and
// skills, the pilot's for the pilot skill and passives (robot level 7, pilot level 2 here; the
// amounts are the content's for those levels).
struct LevelCase {
  const char* What;
  RobotType Robot;
  PilotType Pilot;
  FireState State;
  int Strikes;  // 0: the amount is read off the shots
  int64_t Amount;
};

TEST_F(PilotScriptsTest, SkillsAndPassivesCarryTheAmountsOfThePilotsLevel) {
  const LevelCase cases[] = {
      {"Bomber bomb", RobotType::Guardian, PilotType::Bomber, FireState::PilotSkill, 0, 1100},
      {"Vampire shot", RobotType::Guardian, PilotType::Vampire, FireState::PilotSkill, 0, 770},
      {"Succubus shot", RobotType::Guardian, PilotType::Succubus, FireState::PilotSkill, 0, 440},
      {"Frank strike (880, with Frank's own 5% damage bonus)", RobotType::Guardian, PilotType::Frank,
       FireState::PilotSkill, 1, 924},
      {"Werewolf strikes", RobotType::Guardian, PilotType::Werewolf, FireState::PilotSkill, 4, 550},
  };
  int placed = 0;
  for (const LevelCase& c : cases) {
    SCOPED_TRACE(c.What);
    const FPVector2 at = kHere + V(0, 100.0 * ++placed);  // apart from the cases before
    const EntityRef me = AddUnit("me", c.Robot, c.Pilot, at, /*init=*/false);
    P(me).RobotLevel = 7;
    P(me).PilotLevel = 2;
    Sim::Robots::Get(c.Robot)->Init(f, me);
    Sim::Pilots::Get(c.Pilot)->Init(f, me);
    const EntityRef target = AddTarget("front", at + V(0, c.Pilot == PilotType::Frank ? 2 : 1.5));
    std::set<int32_t> earlier;
    f.ForEach<Sim::Projectile>([&](EntityRef e, Sim::Projectile&) { earlier.insert(e.Index); });
    f.ForEach<Sim::CurveProjectile>([&](EntityRef e, Sim::CurveProjectile&) { earlier.insert(e.Index); });
    Use(me, c.State);
    Windows(me, 3000);
    if (c.Strikes > 0) {
      EXPECT_EQ(100000 - C(target).HP, c.Strikes * c.Amount);
      continue;
    }
    int shots = 0;
    auto check = [&](EntityRef e, const Sim::SkillAction& action) {
      if (earlier.count(e.Index)) return;
      ++shots;
      EXPECT_EQ(action.EventType, Sim::SkillEventType::Attack);
      EXPECT_EQ(action.Value, FP::FromInt(c.Amount));
    };
    f.ForEach<Sim::Projectile>([&](EntityRef e, Sim::Projectile& p) { check(e, p.Actions()[0]); });
    f.ForEach<Sim::CurveProjectile>([&](EntityRef e, Sim::CurveProjectile& p) { check(e, p.Actions()[0]); });
    EXPECT_EQ(shots, 1);
  }

  // The passives given at creation: the Medusa's poison and the Bomber's revive bomb at level 2.
  struct Passive {
    PilotType Pilot;
    CharacterBuffType Kind;
    int64_t Amount;
  };
  for (const Passive& c : {Passive{PilotType::Medusa, CharacterBuffType::MedusaPassive, 55},
                           Passive{PilotType::Bomber, CharacterBuffType::BomberPassive, 880}}) {
    const EntityRef me = AddUnit("me", RobotType::Guardian, c.Pilot, kHere + V(-100, 0), /*init=*/false);
    P(me).RobotLevel = 7;
    P(me).PilotLevel = 2;
    Sim::Pilots::Get(c.Pilot)->Init(f, me);
    int found = 0;
    for (const Sim::CharacterBuff& b : Buffs(me)) {
      if (b.Type != c.Kind) continue;
      ++found;
      EXPECT_EQ(b.Value, FP::FromInt(c.Amount)) << NameOf(c.Pilot);
    }
    EXPECT_EQ(found, 1) << NameOf(c.Pilot);
  }
}

// Where each pilot's shot leaves, aimed off the axes: the Bomber 1.1 ahead, the Vampire and the
// Succubus 0.5 (raw constants).
TEST_F(PilotScriptsTest, ShotsLeaveAtTheirExactOffsets) {
  const FP aim = F(-0.4);
  const FPVector2 up = Sim::Utilities::GetUp(aim);
  struct Case {
    PilotType pilot;
    FPVector2 want;
  } cases[] = {{PilotType::Bomber, up * FP::FromRaw(72089)},
               {PilotType::Vampire, up * FP::FromRaw(32768)},
               {PilotType::Succubus, up * FP::FromRaw(32768)}};
  int placed = 0;
  for (const Case& c : cases) {
    const FPVector2 at = kHere + V(-100.0 * ++placed, 0);
    const EntityRef me = AddUnit("me", RobotType::Guardian, c.pilot, at);
    std::set<int32_t> earlier;
    f.ForEach<Sim::Projectile>([&](EntityRef e, Sim::Projectile&) { earlier.insert(e.Index); });
    f.ForEach<Sim::CurveProjectile>([&](EntityRef e, Sim::CurveProjectile&) { earlier.insert(e.Index); });
    Use(me, FireState::PilotSkill, aim);
    Windows(me, 1000);
    std::vector<FPVector2> shots;
    auto add = [&](EntityRef e) {
      if (!earlier.count(e.Index)) shots.push_back(f.Get<simkit::Transform2D>(e).Position - at);
    };
    f.ForEach<Sim::Projectile>([&](EntityRef e, Sim::Projectile&) { add(e); });
    f.ForEach<Sim::CurveProjectile>([&](EntityRef e, Sim::CurveProjectile&) { add(e); });
    ASSERT_EQ(shots.size(), 1u) << NameOf(c.pilot);
    EXPECT_EQ(shots[0], c.want) << NameOf(c.pilot);
  }
}

TEST_F(PilotScriptsTest, MedusaGazeReachesBelow12UnitsWithin45DegreesOfTheAim) {
  const EntityRef me = Unit(PilotType::Medusa);
  AddTarget("near", At(11.9));
  AddTarget("far", At(12));
  AddTarget("left44", At(5, 44));
  AddTarget("right44", At(5, -44));
  AddTarget("left46", At(5, 46));
  AddTarget("behind", At(3, 180));
  const EntityRef dead = AddTarget("dead", At(3));
  C(dead).IsDead = true;
  const EntityRef culled = AddTarget("culled", At(3, 10));
  f.SetCullable(culled, true);
  f.SetCulled(culled, true);
  // Walls and bushes do not shelter: a target in a bush is still petrified.
  const EntityRef hidden = AddTarget("hidden", At(4, -20));
  C(hidden).BushIndex = 3;
  Use(me, FireState::PilotSkill);
  const Timeline log = Windows(me, 2000);
  const Timeline at900(std::find_if(log.begin(), log.end(), [](const std::string& l) { return l.starts_with("900"); }),
                       std::find_if(log.begin(), log.end(), [](const std::string& l) { return l.starts_with("1330"); }));
  EXPECT_EQ(at900, (Timeline{"900 near +Petrification", "900 left44 +Petrification", "900 right44 +Petrification",
                             "900 hidden +Petrification"}));
}

TEST_F(PilotScriptsTest, BomberLaysAMineOnlyWithALobbedBomb) {
  const EntityRef me = Unit(PilotType::Bomber);
  Use(me, FireState::PilotSkill, FP{}, F(0.5));
  Windows(me, 100);
  ASSERT_EQ(f.Count<Sim::CurveProjectile>(), 1);
  f.ForEach<Sim::CurveProjectile>([&](EntityRef, Sim::CurveProjectile& bomb) {
    EXPECT_EQ(bomb.ExtraType, Sim::ExtraType::BomberSkill);
    EXPECT_EQ(bomb.Source, me);
    EXPECT_EQ(bomb.Actions()[0].EventType, Sim::SkillEventType::Attack);
  });

  // With a straight projectile (the Vampire's skill) the shot carries no mine.
  auto straight = std::make_unique<Sim::Pilots::Bomber>(f);
  straight->SkillSpec = Sim::Pilots::Get(PilotType::Vampire)->SkillSpec;
  Sim::Pilots::Register(PilotType::Bomber, std::move(straight));
  Use(me, FireState::PilotSkill);
  EXPECT_EQ(Windows(me, 100), (Timeline{"0 shot", "50 me end"}));
  EXPECT_EQ(f.Count<Sim::Projectile>(), 1);
  EXPECT_EQ(f.Count<Sim::CurveProjectile>(), 1);
}

TEST_F(PilotScriptsTest, WerewolfStacksOnePerCharacterHitUpTo4AndSpendsThemWhenARobotAttackEnds) {
  struct Case {
    int Targets;
    double Stacks;  // SubTime after the four slashes
  };
  for (const Case c : {Case{1, 3}, Case{2, 4}}) {
    SCOPED_TRACE(c.Targets);
    const EntityRef me = Unit(PilotType::Werewolf);
    for (int i = 0; i < c.Targets; ++i) AddTarget("t" + std::to_string(i), At(1.5, i * 20));
    Use(me, FireState::PilotSkill);
    Windows(me, 1000);
    Sim::CharacterBuff* stacks = nullptr;
    ASSERT_TRUE(Sim::Characters::TryGetBuff(f, C(me), CharacterBuffType::WerewolfSpecial, stacks));
    EXPECT_EQ(stacks->SubTime, F(c.Stacks));
    if (c.Targets == 1) {
      // Three hits after the first: the robot attack's amplifier gains Value x (3 + 1) (the
      // Guardian's and the Werewolf's passives add nothing to damage).
      EXPECT_EQ(Sim::Characters::GetAmplifiedDamage(f, C(me), FP::FromInt(100), FireState::RobotAttack),
                FP::FromInt(100) * (simkit::FPConst::_1 + stacks->Value * 4));
    }
    const Sim::Pilots::Base* pilot = Sim::Pilots::Get(PilotType::Werewolf);
    pilot->OnStateExit(f, me, FireState::PilotSkill);
    EXPECT_TRUE(Sim::Characters::IsBuffExists(f, C(me), CharacterBuffType::WerewolfSpecial));
    pilot->OnStateExit(f, me, FireState::RobotAttack);
    EXPECT_FALSE(Sim::Characters::IsBuffExists(f, C(me), CharacterBuffType::WerewolfSpecial));
  }
}

}  // namespace
}  // namespace ScriptTest
