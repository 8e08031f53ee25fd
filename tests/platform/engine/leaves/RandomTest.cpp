#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <set>
#include <vector>

#include "platform/engine/Random.h"

using engine::Random;

namespace {

constexpr int32_t kMin32 = std::numeric_limits<int32_t>::min();
constexpr int32_t kMax32 = std::numeric_limits<int32_t>::max();

std::vector<double> Draws(Random& random) {
  std::vector<double> out;
  for (int i = 0; i < 20; ++i) {
    out.push_back(random.Range(0, 100));
    out.push_back(random.Range(-1.0f, 1.0f));
    out.push_back(random.Value());
  }
  return out;
}

}  // namespace

TEST(RandomTest, SameSeedRepeatsTheSequenceAndReseedingRestartsIt) {
  Random a(12345);
  Random b(12345);
  Random c(54321);
  const std::vector<double> first = Draws(a);
  EXPECT_EQ(first, Draws(b));
  EXPECT_NE(first, Draws(c));
  a.Seed(12345);
  EXPECT_EQ(first, Draws(a));
}

TEST(RandomTest, IntegerDrawsFollowTheStandardEngineSoSequencesHoldOnAnyLibrary) {
  // std::mt19937_64's output is fixed by the standard; the mapping to a range is ours.
  Random random(1);
  std::mt19937_64 reference(1);
  for (int i = 0; i < 8; ++i)
    EXPECT_EQ(random.Range(0, 100), static_cast<int32_t>(reference() % 100u)) << i;
}

TEST(RandomTest, IntegerRangeEdges) {
  Random random(7);
  struct Case {
    int32_t min, max;
  };
  // Equal or reversed bounds give min; no step is taken.
  for (const Case& c : {Case{5, 5}, Case{5, 4}, Case{-3, -3}, Case{kMax32, kMin32}}) {
    Random probe(7);
    EXPECT_EQ(probe.Range(c.min, c.max), c.min);
    EXPECT_EQ(probe.Range(0, 1000000), Random(7).Range(0, 1000000)) << "a step was taken";
  }
  // A span of one is always min; max is never returned.
  for (int i = 0; i < 100; ++i) EXPECT_EQ(random.Range(-8, -7), -8);
  std::set<int32_t> seen;
  for (int i = 0; i < 2000; ++i) {
    const int32_t v = random.Range(-3, 2);
    ASSERT_GE(v, -3);
    ASSERT_LT(v, 2);
    seen.insert(v);
  }
  EXPECT_EQ(seen, (std::set<int32_t>{-3, -2, -1, 0, 1}));
  // The whole int32 span (the room seed) never returns the largest int and reaches both halves.
  bool negative = false, positive = false;
  for (int i = 0; i < 200; ++i) {
    const int32_t v = random.Range(kMin32, kMax32);
    ASSERT_NE(v, kMax32);
    negative |= v < 0;
    positive |= v > 0;
  }
  EXPECT_TRUE(negative && positive);
}

TEST(RandomTest, FloatRangeAndValueStayInsideInclusiveBounds) {
  Random random(99);
  EXPECT_EQ(random.Range(2.5f, 2.5f), 2.5f);
  float low = 1, high = 0;
  for (int i = 0; i < 5000; ++i) {
    const float v = random.Value();
    ASSERT_GE(v, 0.0f);
    ASSERT_LE(v, 1.0f);
    low = std::min(low, v);
    high = std::max(high, v);
    const float r = random.Range(-10.0f, -9.5f);
    ASSERT_GE(r, -10.0f);
    ASSERT_LE(r, -9.5f);
    const float reversed = random.Range(3.0f, 1.0f);
    ASSERT_GE(reversed, 1.0f);
    ASSERT_LE(reversed, 3.0f);
  }
  EXPECT_LT(low, 0.01f);
  EXPECT_GT(high, 0.99f);
}

TEST(RandomTest, ScriptedValuesComeFirstInOrderThenTheGenerator) {
  Random random(3);
  Random reference(3);
  random.Script({3, 1, 4});
  random.Script({0.25});
  EXPECT_TRUE(random.HasScript());
  EXPECT_EQ(random.Range(0, 100), 3);
  EXPECT_EQ(random.Range(0, 2), 1);
  EXPECT_EQ(random.Range(4, 4), 4);  // no draw: the script keeps its next value
  EXPECT_EQ(random.Range(0.0f, 10.0f), 4.0f);
  EXPECT_EQ(random.Value(), 0.25f);
  EXPECT_FALSE(random.HasScript());
  // The generator did not move while the script ran.
  EXPECT_EQ(random.Range(0, 1000000), reference.Range(0, 1000000));

  random.Script({9});
  random.Seed(3);  // reseeding drops the script
  EXPECT_FALSE(random.HasScript());
}
