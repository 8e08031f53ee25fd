#include "simulation/prototypes/Prototypes.h"

#include <gtest/gtest.h>

#include <cstring>
#include <nlohmann/json.hpp>

#include "platform/simkit/AssetId.h"
#include "platform/simkit/FrameAssets.h"
#include "platform/simkit/Map.h"
#include "simulation/HeadlessMatch.h"
#include "simulation/content/ContentLoader.h"
#include "simulation/model/Frame.h"
#include "simulation/prototypes/FlatEntityPrototypeContainer.h"

using namespace Sim;
using namespace Sim::Prototypes;
using simkit::EntityRef;
using simkit::FP;
using simkit::MapEntityLink;

namespace {

class PrototypesTest : public ::testing::Test {
 protected:
  PrototypesTest() : frame(Sim::Frame::MakeLayout(simkit::KitSettings::Default())) {}
  Sim::Frame frame;
};

FP F(int raw) { return FP::FromRaw(raw); }

}  // namespace

TEST_F(PrototypesTest, NewPrototypesHoldZerosAndTheirArrays) {
  EXPECT_TRUE(Character_Prototype{}.Buffs.empty());
  EXPECT_EQ(Player_Prototype{}.ItemRootDatas.size(), 2u);
  EXPECT_EQ(NPC_Prototype{}.SkillEventSpecs.size(), 3u);
  EXPECT_EQ(Projectile_Prototype{}.Entities.size(), 5u);
  EXPECT_EQ(Projectile_Prototype{}.Actions.size(), 3u);
  EXPECT_EQ(CurveProjectile_Prototype{}.Actions.size(), 3u);
  EXPECT_EQ(SubObject_Prototype{}.Actions.size(), 3u);

  // A zero prototype gives a zero component.
  const EntityRef e = frame.Create();
  EXPECT_TRUE(Player_Prototype{}.AddToEntity(frame, e, {}));
  const Player zero{};
  EXPECT_EQ(std::memcmp(&frame.Get<Player>(e), &zero, sizeof(Player)), 0);
  // Adding again overwrites and reports that the component was there.
  EXPECT_FALSE(Player_Prototype{}.AddToEntity(frame, e, {}));
}

TEST_F(PrototypesTest, EveryDefaultReachesTheComponent) {
  Character_Prototype c;
  c.EntityRef = MapEntityLink{1};
  c.Type = CharacterType_Prototype::Of(CharacterType::Object);
  c.IsDead = true;
  c.HP = 11;
  c.MaxHP = 12;
  c.ShieldLevel = 2;
  c.Shield = 13;
  c.MaxShield = 14;
  c.ShieldRestoreWaitTime = F(15);
  c.ShieldRestoreRepeatTime = F(16);
  c.RobotPowerLevel = 3;
  c.PilotPowerLevel = 4;
  c.BushIndex = 5;
  c.ForceVisibleTime = F(17);
  c.InWater = true;
  c.BuildingIndex = 6;
  c.DangerZoneTickCount = 18;
  c.KnockbackPower = {F(19), F(-20)};
  const EntityRef e = frame.Create();
  c.AddToEntity(frame, e, {});
  const Character& got = frame.Get<Character>(e);
  EXPECT_TRUE(got.EntityRef.IsNone());  // links wait for SetEntityRefs
  EXPECT_EQ(got.Type, CharacterType::Object);
  EXPECT_TRUE(got.IsDead);
  EXPECT_EQ(got.HP, 11);
  EXPECT_EQ(got.MaxHP, 12);
  EXPECT_EQ(got.ShieldLevel, 2);
  EXPECT_EQ(got.Shield, 13);
  EXPECT_EQ(got.MaxShield, 14);
  EXPECT_EQ(got.ShieldRestoreWaitTime, F(15));
  EXPECT_EQ(got.ShieldRestoreRepeatTime, F(16));
  EXPECT_EQ(got.RobotPowerLevel, 3);
  EXPECT_EQ(got.PilotPowerLevel, 4);
  EXPECT_EQ(got.BushIndex, 5);
  EXPECT_EQ(got.ForceVisibleTime, F(17));
  EXPECT_TRUE(got.InWater);
  EXPECT_EQ(got.BuildingIndex, 6);
  EXPECT_EQ(got.DangerZoneTickCount, 18);
  EXPECT_EQ(got.KnockbackPower, (simkit::FPVector2{F(19), F(-20)}));
  EXPECT_TRUE(got.BuffsPtr.IsNull());  // no buffs listed: no list

  // Nested records, enumerations, references and arrays.
  Player_Prototype p;
  p.RobotSpec = AssetRefRobotSpec{99};
  p.RobotType = RobotType_Prototype::Of(RobotType::Sniper);
  p.RobotLevel = 7;
  p.BotData.IsBot = true;
  p.BotData.BotIndex = 3;
  p.BotData.Input.FireState = FireState_Prototype::Of(FireState::PilotSkill);
  p.BotData.Input.MovementVector = {F(1), F(2)};
  p.BotData.FollowEntity = MapEntityLink{1};
  p.AimingGuideType = AimingGuideType_Prototype::Of(AimingGuideType::Arc);
  p.UpperTargetTime = F(33);
  p.UsedHealKitCount = 2;
  p.ItemRootDatas = {ItemRootData_Prototype{MapEntityLink{1}, 5, F(6)}, ItemRootData_Prototype{{}, 7, F(8)},
                     ItemRootData_Prototype{{}, 9, F(10)}};
  p.AddToEntity(frame, e, {});
  const Player& player = frame.Get<Player>(e);
  EXPECT_EQ(player.RobotSpec.Id, 99u);
  EXPECT_EQ(player.RobotType, RobotType::Sniper);
  EXPECT_EQ(player.RobotLevel, 7);
  EXPECT_TRUE(player.BotData.IsBot);
  EXPECT_EQ(player.BotData.BotIndex, 3);
  EXPECT_EQ(player.BotData.Input.FireState, FireState::PilotSkill);
  EXPECT_EQ(player.BotData.Input.MovementVector, (simkit::FPVector2{F(1), F(2)}));
  EXPECT_EQ(player.AimingGuideType, AimingGuideType::Arc);
  EXPECT_EQ(player.UpperTargetTime, F(33));
  EXPECT_EQ(player.UsedHealKitCount, 2);
  // Three listed, two stored: the fixed array's length wins.
  EXPECT_EQ(player.ItemRootDatas()[0].Index, 5);
  EXPECT_EQ(player.ItemRootDatas()[1].Index, 7);
  EXPECT_EQ(player.ItemRootDatas()[1].Time, F(8));

  SubObject_Prototype s;
  s.Actions[0] = SkillAction_Prototype{SkillEventType_Prototype::Of(SkillEventType::Attack), F(100), F(50), F(1),
                                       simkit::NullableFP::Of(F(2))};
  s.Actions.push_back(s.Actions[0]);  // a fourth action is left out
  s.AddToEntity(frame, e, {});
  const SubObject& sub = frame.Get<SubObject>(e);
  EXPECT_EQ(sub.Actions()[0].EventType, SkillEventType::Attack);
  EXPECT_EQ(sub.Actions()[0].Value, F(100));
  EXPECT_EQ(sub.Actions()[0].RawValue, F(50));
  EXPECT_EQ(sub.Actions()[0].CastAngle, F(1));
  EXPECT_EQ(sub.Actions()[0].BuffDuration, simkit::NullableFP::Of(F(2)));
  EXPECT_EQ(sub.Actions()[1].EventType, SkillEventType::None);
}

TEST_F(PrototypesTest, BuffsMakeAListOfExactlyTheirCount) {
  Character_Prototype c;
  c.Buffs = {CharacterBuff_Prototype{CharacterBuffType_Prototype::Of(CharacterBuffType::Stun), MapEntityLink{2}, {},
                                     F(5), simkit::NullableFP::Of(F(6)), F(7)},
             CharacterBuff_Prototype{CharacterBuffType_Prototype::Of(CharacterBuffType::PowerUp), {}, MapEntityLink{1},
                                     F(8), simkit::NullableFP::Empty(), {}}};
  const EntityRef a = frame.Create(), b = frame.Create();
  c.AddToEntity(frame, a, {});
  auto buffs = frame.ResolveList(frame.Get<Character>(a).Buffs());
  ASSERT_EQ(buffs.Capacity(), 2);
  ASSERT_EQ(buffs.Count(), 2);
  EXPECT_EQ(buffs[0].Type, CharacterBuffType::Stun);
  EXPECT_EQ(buffs[0].Value, F(5));
  EXPECT_EQ(buffs[0].Time, simkit::NullableFP::Of(F(6)));
  EXPECT_EQ(buffs[0].SubTime, F(7));
  EXPECT_TRUE(buffs[0].Source.IsNone());
  EXPECT_FALSE(buffs[1].Time.HasValueSet());

  // Links resolve through the map's lookup, in nested lists too.
  const EntityRef created[] = {a, b};
  c.SetEntityRefs(frame, a, simkit::MapEntityLookup(created));
  buffs = frame.ResolveList(frame.Get<Character>(a).Buffs());
  EXPECT_EQ(buffs[0].Source, b);
  EXPECT_EQ(buffs[1].SubEntity, a);
  EXPECT_TRUE(buffs[1].Source.IsNone());
}

TEST_F(PrototypesTest, LinksAreNoneUntilResolved) {
  Projectile_Prototype p;
  p.Source = MapEntityLink{2};
  p.Entities = {MapEntityLink{1}, {}, MapEntityLink{2}, MapEntityLink{9}, {}};  // 9: beyond the lookup
  Player_Prototype player;
  player.BotData.FollowEntity = MapEntityLink{1};
  player.ItemRootDatas[1].EntityRef = MapEntityLink{2};
  const EntityRef a = frame.Create(), b = frame.Create();
  p.AddToEntity(frame, a, {});
  player.AddToEntity(frame, a, {});
  EXPECT_TRUE(frame.Get<Projectile>(a).Source.IsNone());
  EXPECT_TRUE(frame.Get<Projectile>(a).Entities()[0].IsNone());
  EXPECT_TRUE(frame.Get<Player>(a).BotData.FollowEntity.IsNone());

  const EntityRef created[] = {a, b};
  const simkit::MapEntityLookup lookup(created);
  p.SetEntityRefs(frame, a, lookup);
  player.SetEntityRefs(frame, a, lookup);
  const Projectile& got = frame.Get<Projectile>(a);
  EXPECT_EQ(got.Source, b);
  EXPECT_EQ(got.Entities()[0], a);
  EXPECT_TRUE(got.Entities()[1].IsNone());
  EXPECT_EQ(got.Entities()[2], b);
  EXPECT_TRUE(got.Entities()[3].IsNone());
  EXPECT_EQ(frame.Get<Player>(a).BotData.FollowEntity, a);
  EXPECT_EQ(frame.Get<Player>(a).ItemRootDatas()[1].EntityRef, b);
}

TEST_F(PrototypesTest, DispatchFilesEachPrototypeByType) {
  simkit::ComponentPrototypeList list = {std::make_shared<Character_Prototype>(), std::make_shared<Player_Prototype>(),
                                         std::make_shared<Train_Prototype>(), std::make_shared<Character_Prototype>()};
  FlatEntityPrototypeContainer flat;
  flat.Collect(list);
  ASSERT_EQ(flat.Character.size(), 2u);
  EXPECT_EQ(flat.Character[1], list[3].get());
  EXPECT_EQ(flat.Player.size(), 1u);
  EXPECT_EQ(flat.Train.size(), 1u);
  EXPECT_TRUE(flat.Door.empty());
}

// The map's placed entities are created at start from the content, with their links resolved.
TEST(EntityPrototypeSystemTest, CreatesTheMapsPlacedEntities) {
  auto files = Content::ReadContentDirectory(KROTHALS_CONTENT_DIR);
  ASSERT_TRUE(files.Ok()) << files.Error();
  for (auto& file : files.Value()) {
    if (!file.Name.ends_with("/Map_Tutorial.json")) continue;
    auto map = nlohmann::json::parse(file.Text);
    map["entities"] = nlohmann::json::parse(R"([
      {"prototype": "Resources/DB/Door|EntityPrototype", "components": {"Door": {"EntityRef": 1, "DoorIndex": 4}}},
      {"prototype": "Resources/DB/NPC|EntityPrototype",
       "components": {"Character": {"HP": 50, "EntityRef": 2, "Buffs": [{"Type": "Stun", "Source": 1, "Value": 0.5}]},
                      "NPC": {"FollowEntity": 1, "Type": "ShieldNPC", "SkillSpec": "Resources/DB/Tables/Skill30003"}}}
    ])");
    file.Text = map.dump();
  }
  auto db = Content::LoadContent(files.Value(), "content");
  ASSERT_TRUE(db.Ok()) << db.Error();

  RuntimeConfig config;
  config.GameMode = GameMode::Tutorial;
  config.Map.Id = *simkit::AssetIdOfPath("Resources/DB/Map_Tutorial");
  HeadlessMatch match(config, db.Value());
  Sim::Frame& f = match.CurrentFrame();
  // The prototype system runs before the game's systems: the placed entities come first.
  const EntityRef door{0, 1}, npc{1, 1};
  ASSERT_TRUE(f.Has<Door>(door));
  ASSERT_TRUE(f.Has<NPC>(npc));
  EXPECT_EQ(f.Get<Door>(door).EntityRef, door);
  EXPECT_EQ(f.Get<Door>(door).DoorIndex, 4);
  EXPECT_EQ(f.Get<Character>(npc).HP, 50);
  EXPECT_EQ(f.Get<Character>(npc).EntityRef, npc);
  EXPECT_EQ(f.Get<NPC>(npc).FollowEntity, door);
  EXPECT_EQ(f.Get<NPC>(npc).Type, NPCType::ShieldNPC);
  EXPECT_EQ(f.Get<NPC>(npc).SkillSpec.Id, *simkit::AssetIdOfPath("Resources/DB/Tables/Skill30003"));
  auto buffs = f.ResolveList(f.Get<Character>(npc).Buffs());
  ASSERT_EQ(buffs.Count(), 1);
  EXPECT_EQ(buffs[0].Source, door);
  EXPECT_EQ(buffs[0].Value, FP::FromRaw(32768));

  // The frame reaches the same assets; a prototype by path makes an entity with its components.
  EXPECT_NE(simkit::FindAsset<simkit::Map>(f, "Resources/DB/Map_Tutorial"), nullptr);
  const EntityRef player = simkit::CreateEntity(f, "Resources/DB/Player|EntityPrototype");
  EXPECT_TRUE(f.Has<Character>(player));
  EXPECT_TRUE(f.Has<Player>(player));
  EXPECT_THROW(simkit::CreateEntity(f, "Resources/DB/Gate|EntityPrototype"), simkit::SimulationError);
}
