#include <gtest/gtest.h>

#include "tests/support/Hex.h"

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "simulation/model/RuntimePlayer.h"

using Sim::PilotType;
using Sim::RobotType;
using Sim::RuntimePlayer;
using simkit::FP;

namespace {

using testsupport::FromHex;
using testsupport::ToHex;

// Name "" (presence bit, count 0), then 101, 1, 0, 0, 1, 1, 0, 0 and (0, 0), all 17 bits along.
constexpr std::string_view kDefaultHex =
    "0100ca0000000200000000000000000000000200000002000000000000000000000000000000000000000000000000"
    "00"
    "000000";

// Every field distinct, so a swapped pair shows: name "김", Sniper 5/2/3, Succubus 7/8/9, start
// (raw -1, raw 196608) last.
RuntimePlayer Full() {
  RuntimePlayer p;
  p.Name = std::string("\xEA\xB9\x80");
  p.StartPosition = {FP::FromRaw(-1), FP::FromRaw(3 * 65536)};
  p.RobotType = RobotType::Sniper;
  p.RobotLevel = 5;
  p.RobotSkin = 2;
  p.RobotTrophy = 3;
  p.PilotType = PilotType::Succubus;
  p.PilotLevel = 7;
  p.PilotSkin = 8;
  p.PilotTrophy = 9;
  return p;
}
constexpr std::string_view kFullHex =
    "0700d47301d50000000a00000004000000060000000c0000000e0000001000000012000000feffffffffffffff01"
    "0006000000000000";

}  // namespace

TEST(RuntimePlayerTest, DefaultGoldenAndDecode) {
  auto bytes = RuntimePlayer::ToByteArray(RuntimePlayer{});
  ASSERT_TRUE(bytes.Ok()) << bytes.Error();
  EXPECT_EQ(ToHex(bytes.Value()), kDefaultHex);

  auto decoded = RuntimePlayer::FromByteArray(FromHex(kDefaultHex));
  ASSERT_TRUE(decoded.Ok()) << decoded.Error();
  EXPECT_EQ(decoded->Name, std::optional<std::string>(""));
  EXPECT_EQ(decoded->RobotType, RobotType::Sharpshooter);
  EXPECT_EQ(decoded->RobotLevel, 1);
  EXPECT_EQ(decoded->PilotType, PilotType::Medusa);
  EXPECT_EQ(decoded->PilotLevel, 1);
  EXPECT_EQ(decoded->StartPosition, simkit::FPVector2::Zero());
  EXPECT_EQ(decoded.Value(), RuntimePlayer{});
}

TEST(RuntimePlayerTest, FullGoldenWithStartPositionLast) {
  auto bytes = RuntimePlayer::ToByteArray(Full());
  ASSERT_TRUE(bytes.Ok()) << bytes.Error();
  EXPECT_EQ(ToHex(bytes.Value()), kFullHex);
  auto decoded = RuntimePlayer::FromByteArray(FromHex(kFullHex));
  ASSERT_TRUE(decoded.Ok()) << decoded.Error();
  EXPECT_EQ(decoded.Value(), Full());

  RuntimePlayer unnamed = Full();
  unnamed.Name.reset();
  auto back = RuntimePlayer::FromByteArray(RuntimePlayer::ToByteArray(unnamed).Value());
  ASSERT_TRUE(back.Ok());
  EXPECT_EQ(back->Name, std::nullopt);
}

TEST(RuntimePlayerTest, NameLimits) {
  // 1 + 16 + 8n + 384 bits must fit in 8192 bytes: n = 8141 fits, 8142 does not.
  RuntimePlayer p;
  p.Name = std::string(8141, 'n');
  auto fits = RuntimePlayer::ToByteArray(p);
  ASSERT_TRUE(fits.Ok()) << fits.Error();
  EXPECT_EQ(fits.Value().size(), 8192u);
  auto back = RuntimePlayer::FromByteArray(fits.Value());
  ASSERT_TRUE(back.Ok());
  EXPECT_EQ(back.Value(), p);

  p.Name = std::string(8142, 'n');
  auto tooBig = RuntimePlayer::ToByteArray(p);
  ASSERT_FALSE(tooBig.Ok());
  EXPECT_NE(tooBig.Error().find("8192 bytes"), std::string::npos) << tooBig.Error();

  p.Name = std::string(65536, 'n');
  auto tooLong = RuntimePlayer::ToByteArray(p);
  ASSERT_FALSE(tooLong.Ok());
  EXPECT_NE(tooLong.Error().find("longer than 65535"), std::string::npos) << tooLong.Error();
}

TEST(RuntimePlayerTest, HostileBytesAreRefused) {
  const std::vector<uint8_t> bytes = FromHex(kFullHex);
  for (size_t length = 0; length < bytes.size(); ++length) {
    EXPECT_FALSE(RuntimePlayer::FromByteArray(std::span(bytes.data(), length)).Ok())
        << "length " << length;
  }
  // Name count 0xFFFF over 60 bytes.
  std::vector<uint8_t> longCount(60, 0);
  longCount[0] = 0xFF;
  longCount[1] = 0xFF;
  longCount[2] = 0x01;
  auto decoded = RuntimePlayer::FromByteArray(longCount);
  ASSERT_FALSE(decoded.Ok());
  EXPECT_NE(decoded.Error().find("string of 65535 bytes"), std::string::npos) << decoded.Error();
}

TEST(RuntimePlayerTest, InvalidUtf8NameIsRepairedOnDecode) {
  RuntimePlayer p;
  p.Name = std::string("\xED\xA0\x80!");
  auto decoded = RuntimePlayer::FromByteArray(RuntimePlayer::ToByteArray(p).Value());
  ASSERT_TRUE(decoded.Ok());
  EXPECT_EQ(decoded->Name, std::optional<std::string>("\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD!"));
}
