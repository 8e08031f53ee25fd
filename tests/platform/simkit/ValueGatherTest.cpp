#include "platform/simkit/ValueGather.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "platform/simkit/Record.h"

using simkit::ByteRun;
using simkit::ValueGather;

// Records with external linkage: their constants, unused here, would warn in an anonymous namespace.
namespace value_gather_test {

#define TEST_INNER_FIELDS(FIELD, ARRAY, GAP) \
  FIELD(0, int16_t, Level)                   \
  GAP(2, 2)                                  \
  FIELD(4, int32_t, Count)                   \
  FIELD(8, ::simkit::FP, Value)
struct Inner {
  SIMKIT_RECORD(Inner, TEST_INNER_FIELDS, 16, 3)
};
SIMKIT_CHECK_LAYOUT(Inner);

// Nested records and an array of them, whose gaps split the outer record's runs, a plain value
// type streamed whole, and a gap at the end.
#define TEST_OUTER_FIELDS(FIELD, ARRAY, GAP) \
  FIELD(0, int32_t, Id)                      \
  GAP(4, 4)                                  \
  FIELD(8, Inner, First)                     \
  ARRAY(24, Inner, Rest, 3)                  \
  FIELD(72, ::simkit::EntityRef, Owner)      \
  FIELD(80, uint8_t, Flag)                   \
  GAP(81, 7)
struct Outer {
  SIMKIT_RECORD(Outer, TEST_OUTER_FIELDS, 88, 5)
};
SIMKIT_CHECK_LAYOUT(Outer);

#define TEST_SCATTERED_FIELDS(FIELD, ARRAY, GAP) ARRAY(0, Inner, Items, 40)
struct Scattered {
  SIMKIT_RECORD(Scattered, TEST_SCATTERED_FIELDS, 640, 7)
};
SIMKIT_CHECK_LAYOUT(Scattered);

}  // namespace value_gather_test

namespace {

// The values' runs one after another, run by run: what a gather must produce.
std::vector<uint8_t> RunByRun(const std::vector<uint8_t>& values, size_t stride, size_t count,
                              const std::vector<ByteRun>& runs) {
  std::vector<uint8_t> out;
  for (size_t i = 0; i < count; ++i)
    for (const ByteRun& run : runs) {
      const uint8_t* from = values.data() + i * stride + run.Offset;
      out.insert(out.end(), from, from + run.Size);
    }
  return out;
}

// Layouts with short runs, runs longer than a move, runs at a value's start and end and odd
// strides: the same bytes as run by run, with nothing written past the moves' slack.
TEST(ValueGatherTest, GivesTheRunsBytesInOrder) {
  struct Case {
    size_t Stride;
    std::vector<ByteRun> Runs;
  };
  const std::vector<Case> cases = {
      {8, {{0, 4}}},
      {12, {{4, 8}}},
      {24, {{0, 1}, {2, 2}, {8, 8}, {20, 4}}},
      {56, {{0, 4}, {8, 40}, {52, 4}}},
      {33, {{0, 16}, {17, 16}}},
      {80, {{3, 5}, {10, 17}, {30, 1}, {32, 48}}},
  };
  for (const Case& c : cases) {
    const ValueGather gather(c.Runs, c.Stride);
    ASSERT_TRUE(gather.Usable()) << c.Stride;
    for (size_t count : {size_t{0}, size_t{1}, size_t{7}}) {
      std::vector<uint8_t> values(c.Stride * count + ValueGather::MoveBytes);
      for (size_t i = 0; i < values.size(); ++i) values[i] = static_cast<uint8_t>(i * 37 + 11);
      const std::vector<uint8_t> expected = RunByRun(values, c.Stride, count, c.Runs);
      ASSERT_EQ(gather.EncodedBytes() * count, expected.size());
      std::vector<uint8_t> out(expected.size() + ValueGather::MoveBytes + 8, 0xEE);
      gather.Copy(values.data(), count, out.data());
      EXPECT_EQ(std::vector<uint8_t>(out.begin(), out.begin() + static_cast<std::ptrdiff_t>(expected.size())), expected)
          << c.Stride << " x" << count;
      for (size_t i = expected.size() + ValueGather::MoveBytes; i < out.size(); ++i) EXPECT_EQ(out[i], 0xEE) << i;
    }
  }
}

// No routine where the moves would not cover the runs: none at all, more than it has moves for,
// or a run outside the value. The caller then streams run by run.
TEST(ValueGatherTest, RefusesLayoutsItCannotCover) {
  EXPECT_FALSE(ValueGather({}, 16).Usable());
  std::vector<ByteRun> many;
  for (uint32_t i = 0; i <= ValueGather::MaxMoves; ++i) many.push_back({i * 2, 1});
  EXPECT_FALSE(ValueGather(many, 2 * many.size()).Usable());
  many.pop_back();
  EXPECT_TRUE(ValueGather(many, 2 * many.size()).Usable());
  EXPECT_FALSE(ValueGather({{8, 16}}, 16).Usable());
  EXPECT_FALSE(ValueGather({{0, 16 * (ValueGather::MaxMoves + 1)}}, 16 * (ValueGather::MaxMoves + 1)).Usable());
}

// A record's own routine, its runs worked out at compile time through nested records and arrays,
// copies the same bytes as its serialization streams; a record with more moves than a routine
// has gets none.
TEST(ValueGatherTest, RecordsGetTheirOwnRoutine) {
  using value_gather_test::Outer;
  const ValueGather gather = ValueGather::For<Outer>();
  ASSERT_TRUE(gather.Compiled());
  const std::vector<ByteRun>& runs = simkit::SerializedRuns<Outer>();
  ASSERT_EQ(runs.size(), 6u);  // Id; First's Level; Count to Rest[0].Level; ...; Rest[2].Count to Flag
  constexpr size_t count = 5;
  std::vector<uint8_t> values(sizeof(Outer) * count + ValueGather::MoveBytes);
  for (size_t i = 0; i < values.size(); ++i) values[i] = static_cast<uint8_t>(i * 53 + 7);
  const std::vector<uint8_t> expected = RunByRun(values, sizeof(Outer), count, runs);
  std::vector<uint8_t> out(expected.size() + ValueGather::MoveBytes);
  gather.Copy(values.data(), count, out.data());
  EXPECT_EQ(std::vector<uint8_t>(out.begin(), out.begin() + static_cast<std::ptrdiff_t>(expected.size())), expected);

  const ValueGather scattered = ValueGather::For<value_gather_test::Scattered>();
  EXPECT_FALSE(scattered.Compiled());
  EXPECT_FALSE(scattered.Usable());
}

}  // namespace
