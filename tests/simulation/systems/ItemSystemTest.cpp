// Items in a local match on the players' test map: placement, starter items, drops, gliding and
// pick-up through the real systems (tutorial mode: Playing from the first tick, dt raw 1092).
#include <gtest/gtest.h>

#include <set>
#include <utility>
#include <vector>

#include "platform/simkit/AssetId.h"
#include "platform/simkit/Physics2D.h"
#include "simulation/HeadlessMatch.h"
#include "simulation/content/ContentLoader.h"
#include "simulation/model/Events.h"
#include "simulation/model/Item.h"
#include "simulation/rules/CharacterRules.h"
#include "simulation/rules/Utilities.h"
#include "simulation/specs/SpawnPositionSpec.h"
#include "simulation/systems/ItemSystem.h"
#include "tests/simulation/rules/RulesFixture.h"
#include "tests/simulation/systems/PlayersFixture.h"

using namespace PlayersTest;
using Sim::ItemType;

namespace {

constexpr FPVector2 kTutorialItemPoint{FP::FromInt(5), FP::FromInt(-20)};

class ItemSystemTest : public PlayersFixture {
 protected:
  // The live items, in entity order.
  std::vector<Sim::Item> Items() {
    std::vector<Sim::Item> items;
    f().ForEach<Sim::Item>([&](EntityRef, Sim::Item& item) { items.push_back(item); });
    return items;
  }
  int32_t ItemsOf(ItemType type) {
    int32_t n = 0;
    for (const Sim::Item& item : Items()) n += item.Type == type;
    return n;
  }
  Sim::ItemRootData Slot(EntityRef player, int32_t s) { return P(player).ItemRootDatas()[s]; }
  FPVector2 Pos(EntityRef e) { return T(e).Position; }
  // Gliding stops within 0.01 of the target.
  static bool AtRest(FPVector2 p, const Sim::Item& item) {
    return FPVector2::Distance(p, item.TargetPosition) < Sim::ItemSystem::glideStop;
  }
};

TEST_F(ItemSystemTest, TutorialPlacesOneRobotPowerItemAtTheLevel1Point) {
  StartMatch({At(V(0, 0))});
  const std::vector<Sim::Item> items = Items();
  ASSERT_EQ(items.size(), 1u);
  EXPECT_EQ(items[0].Index, 1);
  EXPECT_EQ(items[0].Type, ItemType::RobotPower);
  EXPECT_EQ(items[0].Level, 1);
  EXPECT_EQ(items[0].RootingDuration, FP::FromInt(1));
  EXPECT_EQ(items[0].TargetPosition, kTutorialItemPoint);
  EXPECT_EQ(Pos(items[0].EntityRef), kTutorialItemPoint);
  EXPECT_EQ(f().Global()->ItemIndex, 1);
}

TEST(ItemPlacementTest, SoloPlacesTheItemsOfEachKindAndLevelFromTheirPointLists) {
  auto db = Sim::Content::LoadContentDirectory(KROTHALS_CONTENT_DIR);
  ASSERT_TRUE(db) << db.Error();
  Sim::RuntimeConfig config;
  config.Seed = 3;
  config.GameMode = Sim::GameMode::Solo;
  config.Map.Id = *simkit::AssetIdOfPath("Resources/DB/Map1");
  const auto* spawn = db.Value()->FindAsset<Sim::SpawnPositionSpec>("Resources/DB/Map1_SpawnPosition");
  ASSERT_NE(spawn, nullptr);
  struct Batch {
    ItemType Type;
    int16_t Level;
    int32_t Count;
    const std::vector<FPVector2>* Points;
  };
  const std::vector<Batch> batches = {
      {ItemType::RobotPower, 1, 20, &spawn->RobotPowerLevel1Positions}, {ItemType::RobotPower, 2, 4, &spawn->RobotPowerLevel2Positions},
      {ItemType::RobotPower, 3, 1, &spawn->RobotPowerLevel3Positions}, {ItemType::PilotPower, 1, 20, &spawn->PilotPowerLevel1Positions},
      {ItemType::PilotPower, 2, 4, &spawn->PilotPowerLevel2Positions}, {ItemType::PilotPower, 3, 1, &spawn->PilotPowerLevel3Positions},
      {ItemType::Shield, 1, 10, &spawn->ShieldLevel1Positions},        {ItemType::Shield, 2, 2, &spawn->ShieldLevel2Positions},
      {ItemType::Shield, 3, 1, &spawn->ShieldLevel3Positions}};

  auto placed = [&](int32_t seed) {
    config.Seed = seed;
    Sim::HeadlessMatch match(config, db.Value());
    std::vector<std::pair<int16_t, FPVector2>> out;
    std::vector<Sim::Item> items;
    match.CurrentFrame().ForEach<Sim::Item>([&](EntityRef, Sim::Item& item) { items.push_back(item); });
    size_t next = 0;
    for (const Batch& b : batches) {
      std::set<std::pair<int64_t, int64_t>> seen;
      for (int32_t i = 0; i < b.Count; ++i, ++next) {
        EXPECT_LT(next, items.size());
        if (next >= items.size()) return out;
        const Sim::Item& item = items[next];
        EXPECT_EQ(item.Index, static_cast<int16_t>(next + 1));
        EXPECT_EQ(item.Type, b.Type);
        EXPECT_EQ(item.Level, b.Level);
        EXPECT_NE(std::find(b.Points->begin(), b.Points->end(), item.TargetPosition), b.Points->end());
        EXPECT_TRUE(seen.insert({item.TargetPosition.X.RawValue, item.TargetPosition.Y.RawValue}).second);
        out.push_back({item.Index, item.TargetPosition});
      }
    }
    EXPECT_EQ(items.size(), 63u);
    return out;
  };
  const auto a = placed(3);
  EXPECT_EQ(a, placed(3));
  EXPECT_NE(a, placed(4));  // the draws come from the match's generator
}

TEST_F(ItemSystemTest, RookieHumansGetTwoStarterItems) {
  StartMatch({At(V(10, 10))}, {}, static_cast<int32_t>(Sim::RankClass::Rookie));
  Step();
  const EntityRef p = PlayerOf(0);
  ASSERT_FALSE(p.IsNone());
  const FPVector2 at = Pos(p);
  std::vector<Sim::Item> items = Items();
  ASSERT_EQ(items.size(), 3u);  // the map's item first
  EXPECT_EQ(items[1].Type, ItemType::RobotPower);
  EXPECT_EQ(items[1].Level, 1);
  EXPECT_EQ(items[1].TargetPosition, Sim::Utilities::GetSafetyPosition(f(), at + V(-3, -3)));
  EXPECT_EQ(items[2].Type, ItemType::PilotPower);
  EXPECT_EQ(items[2].Level, 1);
  EXPECT_EQ(items[2].TargetPosition, Sim::Utilities::GetSafetyPosition(f(), at + V(3, 3)));

  StartMatch({At(V(10, 10))}, {}, static_cast<int32_t>(Sim::RankClass::Senior));
  Step();
  EXPECT_EQ(Items().size(), 1u);
}

TEST_F(ItemSystemTest, APickUpOfOneSecondCompletesOnThe61stTick) {
  StartMatch({At(kTutorialItemPoint)});
  Step(60);
  const EntityRef p = PlayerOf(0);
  ASSERT_EQ(ItemsOf(ItemType::RobotPower), 1);
  EXPECT_EQ(Slot(p, 0).Index, 1);
  EXPECT_EQ(Slot(p, 0).Time, FP::FromRaw(60 * 1092));
  EXPECT_EQ(C(p).RobotPowerLevel, 0);
  Step();
  EXPECT_EQ(ItemsOf(ItemType::RobotPower), 0);
  EXPECT_EQ(C(p).RobotPowerLevel, 1);
  EXPECT_EQ(Slot(p, 0).Index, 0);
  EXPECT_EQ(Slot(p, 0).Time, FP{});
  EXPECT_EQ(Slot(p, 1).Index, 0);  // the empty slot never takes the item just taken
}

TEST_F(ItemSystemTest, SteppingOffLosesTheStandingTime) {
  StartMatch({At(kTutorialItemPoint)});
  Step(54);  // about 0.9 s
  const EntityRef p = PlayerOf(0);
  T(p).Position = V(5, -10);
  Step();
  EXPECT_EQ(Slot(p, 0).Index, 0);
  T(p).Position = kTutorialItemPoint;
  Step(60);
  EXPECT_EQ(C(p).RobotPowerLevel, 0);
  Step();
  EXPECT_EQ(C(p).RobotPowerLevel, 1);
}

TEST_F(ItemSystemTest, TwoPlayersOnOneItemExactlyTheFirstTakesIt) {
  StartMatch({At(kTutorialItemPoint), At(kTutorialItemPoint)});
  Step(60);
  const EntityRef a = PlayerOf(0), b = PlayerOf(1);
  ASSERT_LT(a.Index, b.Index);
  EXPECT_EQ(Slot(a, 0).Index, 1);
  EXPECT_EQ(Slot(b, 0).Index, 1);
  Step();
  EXPECT_EQ(C(a).RobotPowerLevel, 1);
  EXPECT_EQ(C(b).RobotPowerLevel, 0);
  EXPECT_EQ(Items().size(), 0u);
  EXPECT_EQ(Slot(b, 0).Index, 0);
  EXPECT_EQ(Slot(b, 1).Index, 0);
}

TEST_F(ItemSystemTest, TwoSlotsTheThirdItemStartsWhenOneFrees) {
  StartMatch({At(kTutorialItemPoint)});
  Step();
  const EntityRef p = PlayerOf(0);
  Sim::ItemSystem::CreateItem(f(), kTutorialItemPoint, ItemType::PilotPower, 1, false);
  Sim::ItemSystem::CreateItem(f(), kTutorialItemPoint, ItemType::Shield, 1, false);
  Step(59);  // the robot-power item has 60 ticks now, the pilot-power item 59; the shield waits
  EXPECT_EQ(Slot(p, 0).Index, 1);
  EXPECT_EQ(Slot(p, 1).Index, 2);
  Step();
  EXPECT_EQ(C(p).RobotPowerLevel, 1);
  EXPECT_EQ(C(p).PilotPowerLevel, 0);
  EXPECT_EQ(Slot(p, 0).Index, 3);  // the freed slot takes the shield at once
  Step();
  EXPECT_EQ(C(p).PilotPowerLevel, 1);
  Step(58);  // 60 ticks on the shield
  EXPECT_EQ(C(p).ShieldLevel, 0);
  Step();
  EXPECT_EQ(C(p).ShieldLevel, 1);
  EXPECT_EQ(C(p).Shield, 250);  // a first shield is full
  EXPECT_EQ(C(p).MaxShield, 250);
}

TEST_F(ItemSystemTest, EligibilityAndTheOldLevelIsDroppedForOthers) {
  StartMatch({At(V(0, 0))});
  Step();
  const EntityRef p = PlayerOf(0);
  const FPVector2 at = Pos(p);
  C(p).RobotPowerLevel = 2;
  C(p).ShieldLevel = 1;
  C(p).Shield = 100;
  P(p).HealKitCount = 4;
  Sim::ItemSystem::CreateItem(f(), at, ItemType::RobotPower, 1, false);  // not better: ignored
  Sim::ItemSystem::CreateItem(f(), at, ItemType::HealKit, 0, false);     // four held: ignored
  Step(61);
  EXPECT_EQ(Slot(p, 0).Index, 0);
  EXPECT_EQ(C(p).RobotPowerLevel, 2);
  EXPECT_EQ(P(p).HealKitCount, 4);

  const Sim::Item better = Sim::ItemSystem::CreateItem(f(), at, ItemType::RobotPower, 3, false);
  const Sim::Item shield = Sim::ItemSystem::CreateItem(f(), at, ItemType::Shield, 2, false);
  Step(61);
  EXPECT_FALSE(f().Exists(better.EntityRef));
  EXPECT_FALSE(f().Exists(shield.EntityRef));
  EXPECT_EQ(C(p).RobotPowerLevel, 3);
  EXPECT_EQ(C(p).ShieldLevel, 2);
  EXPECT_EQ(C(p).MaxShield, 500);
  EXPECT_EQ(C(p).Shield, 100);  // a later shield is not filled
  // The old levels lie 2 units away in their kinds' directions, out of reach.
  std::vector<Sim::Item> dropped;
  for (const Sim::Item& item : Items())
    if (item.Index > shield.Index) dropped.push_back(item);
  ASSERT_EQ(dropped.size(), 2u);
  EXPECT_EQ(dropped[0].Type, ItemType::RobotPower);
  EXPECT_EQ(dropped[0].Level, 2);
  EXPECT_EQ(dropped[0].TargetPosition, at + Sim::ItemSystem::DropDirection(ItemType::RobotPower) * FP::FromInt(2));
  EXPECT_EQ(dropped[1].Type, ItemType::Shield);
  EXPECT_EQ(dropped[1].Level, 1);
  Step(30);
  for (const Sim::Item& item : dropped) EXPECT_TRUE(AtRest(Pos(item.EntityRef), item));
}

TEST_F(ItemSystemTest, ALevel4ItemNeedsThreeSecondsAndRaisesItsAlert) {
  StartMatch({At(V(0, 0))});
  Step();
  const EntityRef p = PlayerOf(0);
  const Sim::Item item = Sim::ItemSystem::CreateItem(f(), Pos(p), ItemType::PilotPower, 4, false);
  EXPECT_EQ(item.RootingDuration, FP::FromInt(3));
  Step(180);  // 180 x 1092 < 3 s
  EXPECT_TRUE(f().Exists(item.EntityRef));
  Step();
  EXPECT_EQ(C(p).PilotPowerLevel, 4);
  int32_t alerts = 0;
  for (const auto& e : f().RaisedEvents()) {
    if (e->Id() != Sim::EventAlertEvent::ID) continue;
    const auto& alert = static_cast<const Sim::EventAlertEvent&>(*e);
    alerts += alert.EntityRef == p && alert.AlertType == Sim::AlertType::PickPilotPower;
  }
  EXPECT_EQ(alerts, 1);
}

TEST_F(ItemSystemTest, ThePowerCrownGivesItsBuffAndEffect) {
  StartMatch({At(V(0, 0))});
  Step();
  const EntityRef p = PlayerOf(0);
  const Sim::Item crown = Sim::ItemSystem::CreateItem(f(), Pos(p), ItemType::PowerCrown, 0, false);
  EXPECT_EQ(crown.RootingDuration, FP::FromInt(5));
  Step(300);  // 300 x 1092 is just short of 5 s
  ASSERT_TRUE(f().Exists(crown.EntityRef));
  Step();
  ASSERT_FALSE(f().Exists(crown.EntityRef));
  bool effect = false;
  for (const auto& e : f().RaisedEvents()) {
    if (e->Id() != Sim::EventEffectEvent::ID) continue;
    const auto& fx = static_cast<const Sim::EventEffectEvent&>(*e);
    effect |= fx.EntityRef == p && fx.EffectType == Sim::EffectType::PowerCrown && fx.Time == FP::FromInt(20);
  }
  EXPECT_TRUE(effect);
  Sim::CharacterBuff* buff = nullptr;
  ASSERT_TRUE(Sim::Characters::TryGetBuff(f(), C(p), Sim::CharacterBuffType::PowerCrown, buff));
  EXPECT_EQ(buff->Source, p);
}

TEST_F(ItemSystemTest, AFallenPlayerDropsItsLevelsThatGlideAway) {
  StartMatch({At(V(0, 0))});
  Step();
  const EntityRef p = PlayerOf(0);
  const FPVector2 at = Pos(p);
  C(p).RobotPowerLevel = 2;
  C(p).ShieldLevel = 3;
  Sim::Characters::OnDamaged(f(), p, EntityRef::None(), 1000000);
  ASSERT_TRUE(C(p).IsDead);
  std::vector<Sim::Item> drops;
  for (const Sim::Item& item : Items())
    if (item.Index > 1) drops.push_back(item);
  // Robot power and shield (no pilot power at level 0); a tutorial death drops no heal kit.
  ASSERT_EQ(drops.size(), 2u);
  EXPECT_EQ(drops[0].Type, ItemType::RobotPower);
  EXPECT_EQ(drops[0].Level, 2);
  EXPECT_EQ(drops[1].Type, ItemType::Shield);
  EXPECT_EQ(drops[1].Level, 3);
  for (const Sim::Item& item : drops) {
    EXPECT_EQ(Pos(item.EntityRef), at);
    EXPECT_EQ(item.TargetPosition, at + Sim::ItemSystem::DropDirection(item.Type) * FP::FromInt(2));
  }
  Step();  // 8 units per second
  EXPECT_LT(FPVector2::Distance(Pos(drops[0].EntityRef), at + Sim::ItemSystem::DropDirection(ItemType::RobotPower) * F(8.0 * 1092 / 65536)),
            F(0.001));
  Step(20);
  for (const Sim::Item& item : drops) EXPECT_TRUE(AtRest(Pos(item.EntityRef), item));
}

TEST_F(ItemSystemTest, ADropAgainstAWallStopsShortOfItByItsRadius) {
  // The wall's face is at x = -29; pilot power (45 degrees) and shield (135) are thrown toward it.
  StartMatch({At(V(-20, 10))});
  Step();
  const EntityRef p = PlayerOf(0);
  T(p).Position = V(-28.5, 10);
  const FPVector2 at = Pos(p);
  C(p).PilotPowerLevel = 1;
  C(p).ShieldLevel = 1;
  C(p).RobotPowerLevel = 1;
  Sim::Characters::OnDamaged(f(), p, EntityRef::None(), 1000000);
  Step(30);
  const simkit::Physics2D physics(f());
  int32_t cut = 0;
  for (const Sim::Item& item : Items()) {
    if (item.Index == 1) continue;
    const FPVector2 rest = Pos(item.EntityRef);
    EXPECT_TRUE(AtRest(rest, item));
    EXPECT_TRUE(physics.OverlapPoint(rest, 1 << 11).Empty()) << static_cast<int>(item.Type);  // outside the wall
    const FPVector2 full = at + Sim::ItemSystem::DropDirection(item.Type) * FP::FromInt(2);
    if (item.Type == ItemType::RobotPower) {
      EXPECT_EQ(item.TargetPosition, full);  // thrown away from the wall
      continue;
    }
    ++cut;
    // On the line, the wall's distance (0.5 / cos 45 = 0.707) less the radius 0.5.
    EXPECT_LT(FPVector2::Distance(item.TargetPosition, at + Sim::ItemSystem::DropDirection(item.Type) * F(0.70711 - 0.5)), F(0.001));
  }
  EXPECT_EQ(cut, 2);
}

// Drops in a Solo match (no map: only the rules and the item entity are needed).
class SoloDropTest : public RulesTest::RulesFixture {
 protected:
  SoloDropTest() : RulesFixture(Sim::GameMode::Solo) {}
  std::vector<Sim::Item> Dropped() {
    std::vector<Sim::Item> items;
    f.ForEach<Sim::Item>([&](EntityRef, Sim::Item& item) { items.push_back(item); });
    return items;
  }
  void Kill(EntityRef e) { Sim::Characters::OnDamaged(f, e, EntityRef::None(), 1000000); }
};

TEST_F(SoloDropTest, EveryDeathAddsAHealKitAndNPCsDropLikePlayers) {
  const EntityRef player = AddPlayer(100, V(1, 1));
  C(player).PilotPowerLevel = 2;
  Kill(player);
  const EntityRef npc = AddNpc(100, V(5, 5));
  f.Get<Sim::NPC>(npc).Type = Sim::NPCType::ShieldNPC;
  C(npc).ShieldLevel = 1;
  C(npc).RobotPowerLevel = 3;
  Kill(npc);
  const std::vector<Sim::Item> items = Dropped();
  ASSERT_EQ(items.size(), 5u);
  const std::pair<ItemType, int16_t> want[] = {{ItemType::PilotPower, 2}, {ItemType::HealKit, 0},
                                               {ItemType::RobotPower, 3}, {ItemType::Shield, 1},
                                               {ItemType::HealKit, 0}};
  for (size_t i = 0; i < items.size(); ++i) {
    EXPECT_EQ(items[i].Type, want[i].first) << i;
    EXPECT_EQ(items[i].Level, want[i].second) << i;
  }
  EXPECT_EQ(items[1].TargetPosition, V(1, 1) + Sim::ItemSystem::DropDirection(ItemType::HealKit) * FP::FromInt(2));
}

TEST_F(SoloDropTest, ABossDropsOneDrawnKindWithItsAlert) {
  const EntityRef boss = AddNpc(100, V(0, 0));
  f.Get<Sim::NPC>(boss).Type = Sim::NPCType::BossNPC;
  C(boss).RobotPowerLevel = 1;
  C(boss).PilotPowerLevel = 2;
  C(boss).ShieldLevel = 3;
  simkit::RNGSession rng = f.Global()->RngSession;
  const int32_t draw = rng.Next(0, 3);
  f.ReleaseEvents();
  Kill(boss);
  const std::vector<Sim::Item> items = Dropped();
  ASSERT_EQ(items.size(), 2u);  // the drawn kind, then the Solo heal kit
  const ItemType kinds[] = {ItemType::RobotPower, ItemType::PilotPower, ItemType::Shield};
  const Sim::AlertType alerts[] = {Sim::AlertType::DropRobotPower, Sim::AlertType::DropPilotPower, Sim::AlertType::DropShield};
  EXPECT_EQ(items[0].Type, kinds[draw]);
  EXPECT_EQ(items[0].Level, draw + 1);
  EXPECT_EQ(items[1].Type, ItemType::HealKit);
  const auto raised = Raised<Sim::EventAlertEvent>();
  int32_t dropAlerts = 0;
  for (const auto* e : raised) dropAlerts += e->AlertType == alerts[draw] && e->EntityRef.IsNone();
  EXPECT_EQ(dropAlerts, 1);
}

}  // namespace
