/*
 * Steps an App on a manual clock and checks how frame time, scaled time and real time relate.
 */
#include "platform/engine/Time.h"

#include <gtest/gtest.h>

#include <chrono>
#include <memory>

#include "EngineTestSupport.h"
#include "platform/engine/App.h"

using namespace engine;

namespace {

TEST(TimeTest, FollowsTheStepsAndTheManualClock) {
  auto clock = std::make_shared<ManualClock>();
  App timed(enginetest::ManualConfig(clock));
  const auto start = timed.Time().UtcNow();
  timed.Time().SetTimeScale(0.5);
  timed.Step(0.25);
  timed.Step(0.25);
  EXPECT_EQ(timed.Time().FrameCount(), 2);
  // Scaled time is 0.25 * 0.5 = 0.125 a frame, so 0.25 after two. These are exact binary
  // fractions, so plain equality is enough.
  EXPECT_EQ(timed.Time().DeltaTime(), 0.125);
  EXPECT_EQ(timed.Time().UnscaledDeltaTime(), 0.25);
  EXPECT_EQ(timed.Time().TimeSinceStart(), 0.25);
  EXPECT_EQ(timed.Time().UnscaledTime(), 0.5);
  EXPECT_EQ(timed.Time().RealtimeSinceStartup(), 0.5);
  EXPECT_EQ(timed.Time().UtcNow() - start, std::chrono::milliseconds(500));
  // Moving the clock without a step adds to real time only: 0.5 + 1 = 1.5.
  clock->Advance(std::chrono::seconds(1));
  EXPECT_EQ(timed.Time().RealtimeSinceStartup(), 1.5);
  EXPECT_EQ(timed.Time().UnscaledTime(), 0.5);  // frame time moves only with frames
  // Negative scales are clamped to zero.
  timed.Time().SetTimeScale(-1);
  EXPECT_EQ(timed.Time().TimeScale(), 0);
}

}  // namespace
