#include "platform/simkit/Replay.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

using namespace simkit;

Replay Sample() {
  Replay r;
  r.TickLengthRaw = 1092;
  r.PlayerCount = 2;
  r.ChecksumInterval = 3;
  r.ContentHash = 77;
  r.Config = {1, 2, 3};
  r.TickCount = 7;
  r.Records.resize(14);
  r.Records[3].SetData(std::vector<uint8_t>{5, 6});
  r.Records[3].Repeatable = true;
  r.Data.push_back({1, 1, {4, 4, 4}});
  r.Checksums = {{3, 30}, {6, 60}, {7, 70}};
  return r;
}

TEST(ReplayTest, RoundTripsThroughItsFile) {
  const std::vector<uint8_t> bytes = Sample().ToBytes();
  ReplayLoad load = ReadReplay(bytes, 77);
  ASSERT_TRUE(load) << load.Message;
  const Replay& r = *load.Value;
  EXPECT_EQ(r.Config, Sample().Config);
  EXPECT_EQ(r.RecordOf(2, 1), Sample().Records[3]);
  ASSERT_EQ(r.Data.size(), 1u);
  EXPECT_EQ(r.Data[0].Bytes, (std::vector<uint8_t>{4, 4, 4}));
  EXPECT_EQ(r.ChecksumAt(6), 60u);
  EXPECT_EQ(r.ChecksumAt(7), 70u);
  EXPECT_FALSE(r.ChecksumAt(5).has_value());
}

TEST(ReplayTest, EachWayOfNotBelongingIsItsOwnError) {
  const std::vector<uint8_t> good = Sample().ToBytes();
  auto with = [&](auto change) {
    std::vector<uint8_t> b = good;
    change(b);
    return ReadReplay(b, 77).Error;
  };
  EXPECT_EQ(with([](auto& b) { b.resize(10); }), ReplayError::ShortFile);
  EXPECT_EQ(with([](auto& b) { b.resize(b.size() - 12); }), ReplayError::ShortFile);
  EXPECT_EQ(with([](auto& b) { b[0] = 'X'; }), ReplayError::NotAReplay);
  EXPECT_EQ(with([](auto& b) { b[4] = 9; }), ReplayError::WrongVersion);
  EXPECT_EQ(with([](auto& b) { b[37] ^= 1; }), ReplayError::BadFileHash);           // the set-up record
  EXPECT_EQ(with([](auto& b) { b[b.size() - 9] ^= 1; }), ReplayError::BadFileHash);  // the last checksum
  EXPECT_EQ(ReadReplay(good, 78).Error, ReplayError::ForeignContent);
  // A config length far beyond the file is refused before anything is allocated for it.
  EXPECT_EQ(with([](auto& b) { b[32] = 0xff; b[33] = 0xff; b[34] = 0xff; b[35] = 0x7f; }), ReplayError::ShortFile);
  // A tick count that the remaining bytes cannot hold.
  EXPECT_EQ(with([](auto& b) { b[42] = 0x7f; }), ReplayError::ShortFile);
  EXPECT_NE(ReadReplay(std::vector<uint8_t>{}, 0).Message.find("replay:"), std::string::npos);
}

}  // namespace
