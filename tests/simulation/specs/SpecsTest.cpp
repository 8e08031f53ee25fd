#include <gtest/gtest.h>

#include <utility>
#include <vector>

#include "platform/simkit/FrameSerializer.h"
#include "simulation/model/AssetRefs.h"
#include "simulation/specs/Consts.h"
#include "simulation/specs/ProjectileSpec.h"
#include "simulation/specs/SkillEventSpec.h"

using namespace Sim;
using simkit::FP;

TEST(SpecsTest, LevelValuesByLevelCappedAtFifteen) {
  SkillEventSpec spec;
  for (int level = 1; level <= SkillEventSpec::MaxLevel; ++level)
    spec.ValueLevels[static_cast<size_t>(level - 1)] = {FP::FromInt(level)};
  struct Case { int Level; int Read; };
  for (Case c : {Case{1, 1}, Case{2, 2}, Case{14, 14}, Case{15, 15}, Case{16, 15}, Case{20, 15}, Case{0, 1}, Case{-3, 1}}) {
    EXPECT_EQ(spec.ValueLevel(c.Level)[0], FP::FromInt(c.Read)) << c.Level;
    EXPECT_EQ(SkillEventSpec::ValueLevelFieldName(c.Level), "ValueLevel" + std::to_string(c.Read));
  }
}

TEST(SpecsTest, ConstantsHaveTheirRawValues) {
  EXPECT_EQ(Consts::ForceVisibleTime.RawValue, 32768);
  EXPECT_EQ(Consts::DotShape.Radius.RawValue, 0);
  EXPECT_EQ(Consts::DotShape.Center, simkit::FPVector2::Zero());
  EXPECT_EQ(Consts::LayerMaskDefault, 0x10100);
  EXPECT_EQ(Consts::QueryOptionsDefault, 6);
  EXPECT_EQ(Consts::MeterBase.RawValue, 78643);
  EXPECT_EQ(Consts::CentimeterBase.RawValue, 786);
  EXPECT_EQ(Consts::MeterBaseAsFloat, 78643 / 65536.0f);
  EXPECT_EQ(Consts::AutoAimRadius.RawValue, 1048576);
  EXPECT_EQ(Consts::BushSightRadius.RawValue, 9 * 78643);
  EXPECT_EQ(Consts::HealKitMaxCount, 4);
}

TEST(SpecsTest, AssetReferences) {
  const AssetRefSkillSpec a{0x1122334455667788ull}, b{0x1122334455667788ull}, c{1};
  EXPECT_TRUE(a.Equals(b));
  EXPECT_FALSE(a.Equals(c));
  EXPECT_FALSE(a.Equals(AssetRefSkillEventSpec{a.Id}));  // same id, other type
  // seed * 31 + (low word ^ high word), wrapping.
  EXPECT_EQ(static_cast<uint32_t>(a.GetHashCode()), 97u * 31u + (0x55667788u ^ 0x11223344u));
  EXPECT_EQ(static_cast<uint32_t>(AssetRefSpawnPositionSpec{}.GetHashCode()), 101u * 31u);
  // Every reference type has its own seed.
  const std::pair<int32_t, uint32_t> seeds[] = {
      {AssetRefBushGroupSpec{}.GetHashCode(), 61},       {AssetRefNPCSpec{}.GetHashCode(), 67},
      {AssetRefPilotSpec{}.GetHashCode(), 71},           {AssetRefProjectileSpec{}.GetHashCode(), 73},
      {AssetRefRailwayPositionSpec{}.GetHashCode(), 79}, {AssetRefRobotSpec{}.GetHashCode(), 83},
      {AssetRefSkillEventSpec{}.GetHashCode(), 89},      {AssetRefSkillSpec{}.GetHashCode(), 97},
      {AssetRefSpawnPositionSpec{}.GetHashCode(), 101}};
  for (const auto& [hash, seed] : seeds) EXPECT_EQ(static_cast<uint32_t>(hash), seed * 31u) << seed;
  EXPECT_EQ(a.ToString(), "[AssetRef: 0x1122334455667788]");

  std::vector<uint8_t> bytes(8);
  AssetRefRobotSpec written{0xfedcba9876543210ull}, read;
  auto out = simkit::FrameSerializer::ForWriting(bytes.data(), bytes.size());
  AssetRefRobotSpec::Serialize(written, out);
  auto in = simkit::FrameSerializer::ForReading(bytes.data(), bytes.size());
  AssetRefRobotSpec::Serialize(read, in);
  EXPECT_EQ(read, written);
  EXPECT_EQ(bytes[0], 0x10);  // the id, little-endian

  ProjectileSpec spec;
  spec.Id = 77;
  EXPECT_EQ(AssetRefProjectileSpec::FromSpec(&spec).Id, 77u);
  EXPECT_FALSE(AssetRefProjectileSpec::FromSpec(nullptr).IsValid());
}
