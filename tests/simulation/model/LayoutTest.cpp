#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "platform/simkit/FrameSerializer.h"
#include "simulation/model/BotData.h"
#include "simulation/model/Character.h"
#include "simulation/model/CharacterBuff.h"
#include "simulation/model/CurveProjectile.h"
#include "simulation/model/Door.h"
#include "simulation/model/Globals.h"
#include "simulation/model/Input.h"
#include "simulation/model/Item.h"
#include "simulation/model/ItemRootData.h"
#include "simulation/model/NPC.h"
#include "simulation/model/Player.h"
#include "simulation/model/Projectile.h"
#include "simulation/model/SkillAction.h"
#include "simulation/model/SubObject.h"
#include "simulation/model/Train.h"
#include "simulation/model/TypeRegistry.h"

using simkit::EntityRef;
using simkit::FP;

namespace {

template <class R>
std::vector<uint8_t> Bytes(R record) {
  std::vector<uint8_t> out(4096);
  auto s = simkit::FrameSerializer::ForWriting(out.data(), out.size());
  R::Serialize(record, s);
  out.resize(s.Position());
  return out;
}

// A record's hash taken from the given seed over its fields in name order, as the records hash.
template <class R>
uint32_t HashFromSeed(uint32_t seed, const R& record) {
  std::vector<uint32_t> parts;
  R::VisitFields(record, [&](std::string_view, const auto& field) { parts.push_back(simkit::HashOf(field)); });
  uint32_t h = seed;
  for (const size_t i : simkit::HashOrder<R>()) h = h * 31 + parts[i];
  return h;
}

template <class R>
void ExpectSeed(uint32_t seed) {
  R record{};
  EXPECT_EQ(static_cast<uint32_t>(record.GetHashCode()), HashFromSeed(seed, record)) << R::TypeName;
  EXPECT_EQ(R::HashSeed, static_cast<int32_t>(seed)) << R::TypeName;
}

}  // namespace

TEST(LayoutTest, RegistryListsTheGameTypesWithTheirSizesInOrdinalOrder) {
  simkit::TypeRegistry registry;
  Sim::TypeRegistry::AddGenerated(registry);
  const std::vector<std::pair<std::string, int32_t>> game = {
      {"AimingGuideType", 4}, {"AlertType", 4}, {"AssetRefBushGroupSpec", 8}, {"AssetRefNPCSpec", 8},
      {"AssetRefPilotSpec", 8}, {"AssetRefProjectileSpec", 8}, {"AssetRefRailwayPositionSpec", 8},
      {"AssetRefRobotSpec", 8}, {"AssetRefSkillEventSpec", 8}, {"AssetRefSkillSpec", 8},
      {"AssetRefSpawnPositionSpec", 8}, {"BotData", 168}, {"BotState", 4}, {"Character", 104},
      {"CharacterBuff", 56}, {"CharacterBuffType", 4}, {"CharacterEventType", 4}, {"CharacterType", 4},
      {"CurveProjectile", 216}, {"Door", 16}, {"EffectType", 4}, {"ExtraType", 4}, {"FireState", 4},
      {"GameMode", 4}, {"GameState", 4}, {"Input", 64}, {"InputButtons", 4}, {"Item", 40},
      {"ItemRootData", 24}, {"ItemType", 4}, {"NPC", 144}, {"NPCState", 4}, {"NPCType", 4}, {"PilotType", 4},
      {"Player", 416}, {"PlayerEventType", 4}, {"Projectile", 232}, {"RankClass", 4}, {"RobotType", 4},
      {"SkillAction", 48}, {"SkillEventType", 4}, {"SubObject", 176}, {"SubObjectType", 4}, {"Train", 24},
      {"TrainType", 4}, {"TutorialStep", 4}, {"_globals_", 1800}};
  for (const auto& [name, size] : game) EXPECT_EQ(registry.SizeOf(name), size) << name;
  const auto entries = registry.Entries();
  for (size_t i = 1; i < entries.size(); ++i) EXPECT_LT(entries[i - 1].first, entries[i].first);
  EXPECT_EQ(entries.back(), (std::pair<std::string, int32_t>{"_globals_", 1800}));
  EXPECT_EQ(registry.SizeOf("EntityRef"), 8);
  EXPECT_EQ(registry.SizeOf("Button"), 12);
}

TEST(LayoutTest, KeyOffsetsOfTheGlobals) {
  EXPECT_EQ(offsetof(Sim::_globals_, _input_), 160u);
  EXPECT_EQ(offsetof(Sim::_globals_, Systems), 128u);
  EXPECT_EQ(offsetof(Sim::_globals_, PhysicsSettings), 1568u);
  EXPECT_EQ(Sim::_globals_{}.input().Length, 22);
  EXPECT_EQ(offsetof(Sim::Player, BotData), 248u);
  EXPECT_EQ(offsetof(Sim::BotData, Input), 104u);
  EXPECT_EQ(alignof(EntityRef), 8u);
}

TEST(LayoutTest, HashTakesFieldsInNameOrderFromTheTypeSeed) {
  Sim::Door door;
  door.DoorIndex = 3;
  door.IsOpen = true;
  door.EntityRef = {5, 2};
  // DoorIndex, EntityRef (Index * 31 + Version), IsOpen.
  uint32_t h = 149;
  h = h * 31 + 3;
  h = h * 31 + (5 * 31 + 2);
  h = h * 31 + 1;
  EXPECT_EQ(static_cast<uint32_t>(door.GetHashCode()), h);

  // Item fields by name: EntityRef, Index, Level, RootingDuration, TargetPosition, Type. An int16
  // hashes as its pattern in both halves; an FP folds its high and low words.
  Sim::Item item;
  item.Index = -2;
  item.Level = 3;
  item.Type = Sim::ItemType::PowerCrown;
  item.RootingDuration = FP::FromRaw(int64_t{1} << 32 | 7);
  item.TargetPosition = {FP::FromInt(1), FP::FromInt(-1)};
  uint32_t i = 151;
  i = i * 31 + 0;                          // EntityRef none
  i = i * 31 + 0xFFFEFFFEu;                // Index -2
  i = i * 31 + 0x00030003u;                // Level 3
  i = i * 31 + (7u ^ 1u);                  // RootingDuration
  i = i * 31 + (65536u * 31u + (static_cast<uint32_t>(-65536) ^ 0xFFFFFFFFu));  // TargetPosition
  i = i * 31 + 4;                          // Type
  EXPECT_EQ(static_cast<uint32_t>(item.GetHashCode()), i);

  // Asset references: the type's seed * 31 + the folded id.
  Sim::AssetRefRobotSpec robot{0x0000000100000002ull};
  EXPECT_EQ(robot.GetHashCode(), 83 * 31 + 3);
}

// Every record's hash starts from its type's own seed.
TEST(LayoutTest, EachRecordHashesFromItsOwnSeed) {
  ExpectSeed<Sim::BotData>(103);
  ExpectSeed<Sim::CharacterBuff>(107);
  ExpectSeed<Sim::Input>(109);
  ExpectSeed<Sim::ItemRootData>(113);
  ExpectSeed<Sim::SkillAction>(127);
  ExpectSeed<Sim::_globals_>(131);
  ExpectSeed<Sim::Character>(137);
  ExpectSeed<Sim::CurveProjectile>(139);
  ExpectSeed<Sim::Door>(149);
  ExpectSeed<Sim::Item>(151);
  ExpectSeed<Sim::NPC>(157);
  ExpectSeed<Sim::Player>(163);
  ExpectSeed<Sim::Projectile>(167);
  ExpectSeed<Sim::SubObject>(173);
  ExpectSeed<Sim::Train>(179);
  // A zeroed record hashes as seed x 31 per field: a train has four fields.
  EXPECT_EQ(static_cast<uint32_t>(Sim::Train{}.GetHashCode()), 179u * 31u * 31u * 31u * 31u);
}

TEST(LayoutTest, SerializationSkipsGapsAndKeepsNegativeEnumValues) {
  Sim::CharacterBuff buff;
  buff.Type = Sim::CharacterBuffType::HoldPosition;  // -10000
  buff.Source = {1, 1};
  buff.Time = simkit::NullableFP::Of(FP::FromInt(2));
  const std::vector<uint8_t> bytes = Bytes(buff);
  EXPECT_EQ(bytes.size(), 52u);  // 56 minus the 4-byte gap
  EXPECT_EQ(std::vector<uint8_t>(bytes.begin(), bytes.begin() + 4), (std::vector<uint8_t>{0xF0, 0xD8, 0xFF, 0xFF}));

  // Every record round-trips through its serialization.
  Sim::Player player;
  player.RobotType = Sim::RobotType::Sniper;
  player.Rank = -3;
  player.ItemRootDatas()[1].Index = 9;
  player.BotData.Input.MovementVector = {FP::FromRaw(-5), FP::FromRaw(6)};
  player.BotData.Input.Fire.Update(7, true);
  std::vector<uint8_t> playerBytes = Bytes(player);
  Sim::Player back;
  auto reader = simkit::FrameSerializer::ForReading(playerBytes.data(), playerBytes.size());
  Sim::Player::Serialize(back, reader);
  EXPECT_FALSE(reader.Failed());
  EXPECT_EQ(std::memcmp(&back, &player, sizeof player), 0);
  EXPECT_EQ(back.GetHashCode(), player.GetHashCode());
}

TEST(LayoutTest, FixedArrayViewsAreBoundChecked) {
  Sim::Projectile projectile;
  EXPECT_EQ(projectile.Entities().Length, 5);
  EXPECT_EQ(projectile.Actions().Length, 3);
  projectile.Actions()[2].EventType = Sim::SkillEventType::Knockback;
  EXPECT_EQ(projectile._Actions_[2].EventType, Sim::SkillEventType::Knockback);
  EXPECT_THROW(projectile.Actions()[3], std::out_of_range);
  Sim::NPC npc;
  EXPECT_EQ(npc.SkillEventSpecs().Length, 3);
}
