#include <gtest/gtest.h>

#include "tests/support/Hex.h"

#include <cstdint>
#include <limits>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "simulation/model/RuntimeConfig.h"

using Sim::GameMode;
using Sim::PilotType;
using Sim::RobotType;
using Sim::RuntimeConfig;
using simkit::BitStream;
using simkit::FP;
using simkit::FPVector2;

namespace {

using testsupport::FromHex;
using testsupport::ToHex;

std::vector<uint8_t> Encode(RuntimeConfig config) {
  auto bytes = RuntimeConfig::ToByteArray(config);
  EXPECT_TRUE(bytes.Ok()) << bytes.Error();
  return bytes.Ok() ? bytes.Value() : std::vector<uint8_t>{};
}

FPVector2 V(int64_t x, int64_t y) { return {FP::FromRaw(x), FP::FromRaw(y)}; }

// Seed 7, a map id, Solo, Rookie room, a bot "Zoë" (Sniper, Vampire, (1, -2)) and a bot with no
// name (Marine, Frank, (0, 0.5)).
RuntimeConfig TwoBots() {
  RuntimeConfig c;
  c.Seed = 7;
  c.Map.Id = 0x0123456789abcdefull;
  c.GameMode = GameMode::Solo;
  c.RoomRankClass = static_cast<int32_t>(Sim::RankClass::Rookie);
  c.AICount = 2;
  c.AIName = {std::string("Zo\xC3\xAB"), std::nullopt};
  c.AIRobotType = {RobotType::Sniper, RobotType::Marine};
  c.AIPilotType = {PilotType::Vampire, PilotType::Frank};
  c.AIStartPosition = {V(65536, -131072), V(0, 32768)};
  return c;
}

constexpr std::string_view kTwoBotsHex =
    "07000000"                  // Seed
    "efcdab8967452301"          // Map, low word first
    "0000000000000000"          // SimulationConfig
    "01000000feffffff02000000"  // Solo, RoomRankClass -2, AICount 2
    // bot 0 from bit 256: present, count 4, "Zoë" in UTF-8, 106, 4, X 65536, Y -131072 (241 bits)
    "0900b4de8657d50000000800000000000200000000000000fcffffffffff"
    // byte 62: bit 0 ends bot 0; bot 1 from bit 497: absent, 105, 2, X 0, Y 32768
    "a5010000080000000000000000000000000002000000000000";

// Header of a config (Seed, Map, SimulationConfig zero) with the given user-data fields.
BitStream Header(size_t capacity, int32_t gameMode, int32_t aiCount) {
  BitStream s = BitStream::ForWriting(capacity);
  int32_t zero = 0;
  uint64_t id = 0;
  s.Serialize(zero);
  s.Serialize(id);
  s.Serialize(id);
  s.Serialize(gameMode);
  s.Serialize(zero);
  s.Serialize(aiCount);
  return s;
}

}  // namespace

TEST(RuntimeConfigTest, DefaultIsThirtyTwoZeroBytesAndDecodesWithEmptyArrays) {
  RuntimeConfig config;
  const std::vector<uint8_t> bytes = Encode(config);
  EXPECT_EQ(ToHex(bytes), std::string(64, '0'));  // nothing after AICount 0

  auto decoded = RuntimeConfig::FromByteArray(bytes);
  ASSERT_TRUE(decoded.Ok()) << decoded.Error();
  EXPECT_EQ(decoded.Value(), RuntimeConfig{});
  EXPECT_TRUE(decoded->AIName.empty());
  EXPECT_TRUE(decoded->AIRobotType.empty());
  EXPECT_TRUE(decoded->AIPilotType.empty());
  EXPECT_TRUE(decoded->AIStartPosition.empty());
}

TEST(RuntimeConfigTest, BotsGoldenAndRoundTrip) {
  const std::vector<uint8_t> bytes = Encode(TwoBots());
  EXPECT_EQ(ToHex(bytes), kTwoBotsHex);

  auto decoded = RuntimeConfig::FromByteArray(FromHex(kTwoBotsHex));
  ASSERT_TRUE(decoded.Ok()) << decoded.Error();
  EXPECT_EQ(decoded.Value(), TwoBots());
  EXPECT_EQ(decoded->AIName[1], std::nullopt) << "no name stays no name";
}

TEST(RuntimeConfigTest, NoNameAndEmptyNameStayDistinct) {
  RuntimeConfig config;
  config.AICount = 3;
  config.AIName = {std::nullopt, std::string(),
                   std::string("\xEA\xB9\x80\xEB\xAF\xBC\xEC\xA4\x80")};
  config.AIRobotType.assign(3, RobotType::Guardian);
  config.AIPilotType.assign(3, PilotType::Succubus);
  config.AIStartPosition.assign(3, V(-1, 1));
  auto decoded = RuntimeConfig::FromByteArray(Encode(config));
  ASSERT_TRUE(decoded.Ok()) << decoded.Error();
  EXPECT_EQ(decoded.Value(), config);
}

TEST(RuntimeConfigTest, NegativeRankClassKeepsItsSign) {
  RuntimeConfig config;
  config.RoomRankClass = -2;
  const std::vector<uint8_t> bytes = Encode(config);
  EXPECT_EQ(ToHex(bytes), "000000000000000000000000000000000000000000000000feffffff00000000");
  auto decoded = RuntimeConfig::FromByteArray(bytes);
  ASSERT_TRUE(decoded.Ok()) << decoded.Error();
  EXPECT_EQ(decoded->RoomRankClass, static_cast<int32_t>(Sim::RankClass::Rookie));
}

TEST(RuntimeConfigTest, WritingResizesEveryBotArrayToAICount) {
  // Longer arrays: three bots are sent and the caller's arrays are left truncated.
  RuntimeConfig five;
  five.AICount = 3;
  for (int i = 0; i < 5; ++i) {
    five.AIName.push_back("bot" + std::to_string(i));
    five.AIRobotType.push_back(RobotType::Cannoneer);
    five.AIPilotType.push_back(PilotType::Bomber);
    five.AIStartPosition.push_back(V(i, -i));
  }
  RuntimeConfig three = five;
  three.AIName.resize(3);
  three.AIRobotType.resize(3);
  three.AIPilotType.resize(3);
  three.AIStartPosition.resize(3);
  auto bytes = RuntimeConfig::ToByteArray(five);
  ASSERT_TRUE(bytes.Ok()) << bytes.Error();
  EXPECT_EQ(bytes.Value(), Encode(three));
  EXPECT_EQ(five, three);

  // Arrays of unequal lengths, AIName already right: the short ones take defaults rather than
  // being read past their end.
  RuntimeConfig ragged;
  ragged.AICount = 2;
  ragged.AIName = {std::string("a"), std::string("b")};
  ragged.AIRobotType = {RobotType::Marine};
  ragged.AIPilotType = {PilotType::Frank, PilotType::Medusa, PilotType::Bomber};
  RuntimeConfig filled = ragged;
  filled.AIRobotType = {RobotType::Marine, static_cast<RobotType>(0)};
  filled.AIPilotType = {PilotType::Frank, PilotType::Medusa};
  filled.AIStartPosition = {V(0, 0), V(0, 0)};
  EXPECT_EQ(Encode(ragged), Encode(filled));
  auto decoded = RuntimeConfig::FromByteArray(Encode(ragged));
  ASSERT_TRUE(decoded.Ok());
  EXPECT_EQ(decoded.Value(), filled);
}

TEST(RuntimeConfigTest, RecordsThatCannotBeEncodedAreErrors) {
  struct Case {
    const char* name;
    RuntimeConfig config;
    const char* error;
  };
  RuntimeConfig negative;
  negative.AICount = -1;
  negative.AIName = {std::string("kept")};
  RuntimeConfig huge;
  huge.AICount = std::numeric_limits<int32_t>::max();  // must not allocate before failing
  RuntimeConfig longName;
  longName.AICount = 1;
  longName.AIName = {std::string(70000, 'n')};
  RuntimeConfig overflow;  // 4 names of 300 bytes do not fit in 1024 bytes
  overflow.AICount = 4;
  overflow.AIName.assign(4, std::string(300, 'n'));
  RuntimeConfig badMode;
  badMode.GameMode = static_cast<GameMode>(2);
  const Case cases[] = {
      {"negative AICount", negative, "AICount -1 is negative"},
      {"AICount beyond the buffer", huge, "AICount 2147483647"},
      {"name over 65535 bytes", longName, "longer than 65535"},
      {"over 1024 bytes", overflow, "past the end of 1024 bytes"},
      {"unknown GameMode", badMode, "GameMode 2"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    RuntimeConfig config = c.config;
    auto bytes = RuntimeConfig::ToByteArray(config);
    ASSERT_FALSE(bytes.Ok());
    EXPECT_NE(bytes.Error().find(c.error), std::string::npos) << bytes.Error();
  }
  RuntimeConfig config = negative;
  (void)RuntimeConfig::ToByteArray(config);
  EXPECT_EQ(config.AIName.size(), 1u) << "a refused record keeps its arrays";

  // Three such bots do fit: 256 + 3 * (17 + 2400 + 192) bits = 1011 bytes.
  RuntimeConfig fits = overflow;
  fits.AICount = 3;
  EXPECT_TRUE(RuntimeConfig::ToByteArray(fits).Ok());
}

TEST(RuntimeConfigTest, EveryTruncationIsRefused) {
  const std::vector<uint8_t> bytes = FromHex(kTwoBotsHex);
  for (size_t length = 0; length < bytes.size(); ++length) {
    auto decoded = RuntimeConfig::FromByteArray(std::span(bytes.data(), length));
    EXPECT_FALSE(decoded.Ok()) << "length " << length;
  }
  EXPECT_TRUE(RuntimeConfig::FromByteArray(bytes).Ok());
}

TEST(RuntimeConfigTest, HostileBytesAreRefused) {
  struct Case {
    const char* name;
    std::vector<uint8_t> bytes;
    const char* error;
  };
  std::vector<Case> cases;
  {
    BitStream s = Header(64, 0, -1);
    cases.push_back({"AICount -1", s.UsedBytes(), "AICount -1 is negative"});
  }
  {
    BitStream s = Header(64, 0, 1000000);
    cases.push_back({"AICount 1000000 in 64 bytes", s.UsedBytes(), "AICount 1000000 needs"});
  }
  {
    // Resizing before the check would ask for gigabytes here.
    BitStream s = Header(64, 0, std::numeric_limits<int32_t>::max());
    cases.push_back({"AICount INT32_MAX", s.UsedBytes(), "AICount 2147483647 needs"});
  }
  {
    // Two bots announced, room for one: 32 + 25 bytes leave 200 bits, one minimal entry.
    cases.push_back({"AICount 2 with room for 1", std::vector<uint8_t>(57, 0), "AICount 2 needs"});
    cases.back().bytes[28] = 2;
  }
  {
    BitStream s = Header(64, 1, 1);
    bool present = true;
    uint32_t count = 60000;
    s.Serialize(present);
    s.SerializeBits(count, 16);
    std::vector<uint8_t> bytes = s.UsedBytes();
    bytes.resize(64, 0x41);  // the bot entry fits, the announced name does not
    cases.push_back({"name count past the end", bytes, "string of 60000 bytes"});
  }
  {
    BitStream s = Header(64, 2, 0);
    cases.push_back({"GameMode 2", s.UsedBytes(), "GameMode 2"});
  }
  {
    BitStream s = Header(64, -1, 0);
    cases.push_back({"GameMode -1", s.UsedBytes(), "GameMode -1"});
  }
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto decoded = RuntimeConfig::FromByteArray(c.bytes);
    ASSERT_FALSE(decoded.Ok());
    EXPECT_NE(decoded.Error().find(c.error), std::string::npos) << decoded.Error();
  }

  // The same count check passes exactly at the limit: one no-name bot in 25 bytes.
  std::vector<uint8_t> one(57, 0);
  one[28] = 1;
  auto decoded = RuntimeConfig::FromByteArray(one);
  ASSERT_TRUE(decoded.Ok()) << decoded.Error();
  EXPECT_EQ(decoded->AIName, std::vector<std::optional<std::string>>{std::nullopt});
}
