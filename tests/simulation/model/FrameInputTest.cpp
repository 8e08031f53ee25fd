#include <gtest/gtest.h>

#include <stdexcept>

#include "simulation/HeadlessMatch.h"

namespace {

Sim::Input WithFire(bool down) {
  Sim::Input input;
  input.FireState = Sim::FireState::RobotSkill;
  input.FireMagnitude = simkit::FP::FromRaw(32768);
  input.Fire.Update(1, down);  // the network form: down or up only
  return input;
}

}  // namespace

TEST(FrameInputTest, APressCountsOnceUntilTheButtonIsSeenUp) {
  Sim::HeadlessMatch match(Sim::RuntimeConfig{});
  Sim::Frame& f = match.CurrentFrame();
  const bool sequence[] = {true, true, false, true, true};
  const bool pressed[] = {true, false, false, true, false};
  for (int tick = 0; tick < 5; ++tick) {
    f.SetNumber(tick + 1);
    f.SetPlayerInput(3, WithFire(sequence[tick]));
    const Sim::Input* slot = f.GetPlayerInput(3);
    EXPECT_EQ(slot->Fire.WasPressed(), pressed[tick]) << tick;
    EXPECT_EQ(slot->Fire.IsDown(), sequence[tick]) << tick;
    EXPECT_EQ(slot->FireMagnitude.RawValue, 32768);
    EXPECT_FALSE(slot->HealKit.IsDown());
  }
}

TEST(FrameInputTest, SlotsStopAtTwentyOne) {
  Sim::HeadlessMatch match(Sim::RuntimeConfig{});
  Sim::Frame& f = match.CurrentFrame();
  EXPECT_NO_THROW(f.SetPlayerInput(21, WithFire(true)));
  EXPECT_NO_THROW(f.GetPlayerInput(21));
  for (int32_t bad : {22, -1, 1000}) {
    try {
      f.SetPlayerInput(bad, WithFire(true));
      ADD_FAILURE() << bad;
    } catch (const std::out_of_range& e) {
      EXPECT_STREQ(e.what(), "player");
    }
    EXPECT_THROW(f.GetPlayerInput(bad), std::out_of_range);
  }
}
