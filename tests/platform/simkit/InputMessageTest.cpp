#include "platform/simkit/InputMessage.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

namespace {

using namespace simkit;

InputsMessage Sample() {
  InputsMessage m;
  m.Sender = 7;
  m.Ack = 12;
  m.SenderTick = 20;
  m.ChecksumTick = 11;
  m.Checksum = 0x0123456789abcdefULL;
  m.Slots = {3};
  m.FirstTick = 13;
  m.TickCount = 3;
  m.Records.resize(3);
  m.Records[0].SetData(std::vector<uint8_t>{1, 2, 3});
  m.Records[0].Repeatable = true;
  m.Records[2].HasPlayerData = true;
  m.Records[2].PlayerDataLength = 40;
  m.Records[2].PlayerDataHash = 99;
  return m;
}

TEST(InputMessageTest, RoundTripsEveryKind) {
  std::vector<uint8_t> bytes;
  Encode(Sample(), bytes);
  InputsMessage in;
  ASSERT_TRUE(Decode(bytes, in));
  EXPECT_EQ(in.Sender, 7);
  EXPECT_EQ(in.Ack, 12);
  EXPECT_EQ(in.Checksum, 0x0123456789abcdefULL);
  ASSERT_EQ(in.Records.size(), 3u);
  EXPECT_EQ(in.Records[0], Sample().Records[0]);
  EXPECT_EQ(in.Records[2], Sample().Records[2]);

  Encode(PlayerDataMessage{2, 1, 5, {9, 8, 7}}, bytes);
  PlayerDataMessage data;
  ASSERT_TRUE(Decode(bytes, data));
  EXPECT_EQ(data.Bytes, (std::vector<uint8_t>{9, 8, 7}));
  LeaveReportMessage report{1, 3, 40, {{2, 40, Sample().Records[0]}}};
  Encode(report, bytes);
  LeaveReportMessage back;
  ASSERT_TRUE(Decode(bytes, back));
  EXPECT_EQ(back.LastHeld, 40);
  EXPECT_EQ(back.Entries[0].Record, Sample().Records[0]);
  Encode(LeaveTickMessage{1, 3, 41}, bytes);
  LeaveTickMessage tick;
  ASSERT_TRUE(Decode(bytes, tick));
  EXPECT_EQ(tick.LastTick, 41);
  EXPECT_FALSE(Decode(bytes, data));  // another kind
}

TEST(InputMessageTest, RefusesEveryTruncationAndCorruptionWithoutReadingOutOfBounds) {
  std::vector<uint8_t> bytes;
  Encode(Sample(), bytes);
  InputsMessage in;
  for (size_t n = 0; n < bytes.size(); ++n) {
    // Copies of exactly n bytes: the sanitizers see any read past them.
    std::vector<uint8_t> cut(bytes.begin(), bytes.begin() + static_cast<std::ptrdiff_t>(n));
    EXPECT_FALSE(Decode(cut, in)) << n;
  }
  std::vector<uint8_t> longer = bytes;
  longer.push_back(0);
  EXPECT_FALSE(Decode(longer, in));
  // Counts that promise more than the bytes hold, a record size over the limit, unknown flags.
  const std::vector<std::pair<size_t, uint8_t>> corruptions = {
      {25, 200},  // slot count
      {30, 200},  // tick count
      {31, 0xfc},  // record flags
      {32, 0xff},  // record size
  };
  uint32_t seed = 1;
  for (auto [at, value] : corruptions) {
    std::vector<uint8_t> bad = bytes;
    bad[at] = value;
    EXPECT_FALSE(Decode(bad, in)) << at;
  }
  for (int i = 0; i < 2000; ++i) {  // random bytes: refused or decoded, never a fault
    std::vector<uint8_t> noise = bytes;
    seed = seed * 1664525u + 1013904223u;
    noise[seed % noise.size()] = static_cast<uint8_t>(seed >> 24);
    Decode(noise, in);
  }
  std::vector<uint8_t> huge{static_cast<uint8_t>(MessageKind::PlayerData), 1, 0, 0, 0, 0, 5, 0, 0, 0, 0xff, 0xff, 0xff, 0xff};
  PlayerDataMessage data;
  EXPECT_FALSE(Decode(huge, data));
}

}  // namespace
