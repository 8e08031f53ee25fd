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

TEST(FrameInputTest, HostileRecordsAreCleanedBeforeTheRulesSeeThem) {
  using simkit::FP;
  const int64_t one = FP::RawOne;
  struct Case {
    const char* name;
    Sim::FireState state;
    int64_t angle, magnitude, moveX, moveY;
    Sim::FireState wantState;
    int64_t wantAngle, wantMagnitude, wantMoveX, wantMoveY;
  };
  const int64_t pi = simkit::FPConst::Pi.RawValue, twoPi = simkit::FPConst::PiTwo.RawValue;
  const Case cases[] = {
      {"honest input unchanged", Sim::FireState::PilotSkill, 1000, one / 2, one / 2, -one / 2,
       Sim::FireState::PilotSkill, 1000, one / 2, one / 2, -one / 2},
      {"robot passive", Sim::FireState::RobotPassive, 0, 0, 0, 0, Sim::FireState::None, 0, 0, 0, 0},
      {"pilot passive", Sim::FireState::PilotPassive, 0, 0, 0, 0, Sim::FireState::None, 0, 0, 0, 0},
      {"unknown state", static_cast<Sim::FireState>(77), 0, 0, 0, 0, Sim::FireState::None, 0, 0, 0, 0},
      {"negative state", static_cast<Sim::FireState>(-1), 0, 0, 0, 0, Sim::FireState::None, 0, 0, 0, 0},
      {"angle past pi wraps", Sim::FireState::RobotAttack, pi + 10, 0, 0, 0, Sim::FireState::RobotAttack,
       pi + 10 - twoPi, 0, 0, 0},
      {"angle of minus pi becomes pi", Sim::FireState::None, -pi, 0, 0, 0, Sim::FireState::None, pi, 0, 0, 0},
      {"magnitude above 1", Sim::FireState::RobotSkill, 0, 5 * one, 0, 0, Sim::FireState::RobotSkill, 0, one, 0, 0},
      {"negative magnitude", Sim::FireState::RobotSkill, 0, -one, 0, 0, Sim::FireState::RobotSkill, 0, 0, 0, 0},
      {"long movement", Sim::FireState::None, 0, 0, 3 * one, 0, Sim::FireState::None, 0, 0, one, 0},
      {"huge movement", Sim::FireState::None, 0, 0, INT64_MAX, 0, Sim::FireState::None, 0, 0, one, 0},
      {"INT64_MIN movement", Sim::FireState::None, 0, 0, 0, INT64_MIN, Sim::FireState::None, 0, 0, 0, -one},
  };
  Sim::HeadlessMatch match(Sim::RuntimeConfig{});
  Sim::Frame& f = match.CurrentFrame();
  for (const Case& c : cases) {
    Sim::Input input;
    input.FireState = c.state;
    input.FireAngle = FP::FromRaw(c.angle);
    input.FireMagnitude = FP::FromRaw(c.magnitude);
    input.MovementVector = {FP::FromRaw(c.moveX), FP::FromRaw(c.moveY)};
    f.SetPlayerInput(0, input);
    const Sim::Input& slot = *f.GetPlayerInput(0);
    EXPECT_EQ(slot.FireState, c.wantState) << c.name;
    EXPECT_EQ(slot.FireAngle.RawValue, c.wantAngle) << c.name;
    EXPECT_EQ(slot.FireMagnitude.RawValue, c.wantMagnitude) << c.name;
    EXPECT_NEAR(static_cast<double>(slot.MovementVector.X.RawValue), static_cast<double>(c.wantMoveX), 2) << c.name;
    EXPECT_NEAR(static_cast<double>(slot.MovementVector.Y.RawValue), static_cast<double>(c.wantMoveY), 2) << c.name;
  }
}

TEST(FrameInputTest, DiagonalMovementIsScaledToUnitLength) {
  Sim::HeadlessMatch match(Sim::RuntimeConfig{});
  Sim::Frame& f = match.CurrentFrame();
  for (int64_t raw : {int64_t{65536}, int64_t{1} << 40, INT64_MAX}) {
    Sim::Input input;
    input.MovementVector = {simkit::FP::FromRaw(raw), simkit::FP::FromRaw(-raw)};
    f.SetPlayerInput(5, input);
    const simkit::FPVector2 v = f.GetPlayerInput(5)->MovementVector;
    EXPECT_NEAR(static_cast<double>(v.SqrMagnitude().RawValue), 65536.0, 8) << raw;
    EXPECT_EQ(v.X.RawValue, -v.Y.RawValue) << raw;
  }
}

TEST(FrameInputTest, NetworkFormCarriesFieldsInOrderAndButtonsAsOneBitEach) {
  Sim::Input input;
  input.FireState = Sim::FireState::RobotSkill;
  input.FireAngle = simkit::FP::FromRaw(-3);
  input.FireMagnitude = simkit::FP::FromRaw(0x123456789);
  input.Fire = simkit::Button{2, 7, 7};    // down
  input.HealKit = simkit::Button{9, 4, 9};  // up
  input.MovementVector = {simkit::FP::FromRaw(65536), simkit::FP::FromRaw(-65536)};

  simkit::BitStream out = simkit::BitStream::ForWriting(Sim::Input::MAX_ENCODED_BYTES);
  Sim::Input::Write(out, input);
  ASSERT_FALSE(out.Failed());
  EXPECT_EQ(out.BitPosition(), 32u + 64 + 64 + 1 + 1 + 128);
  const std::vector<uint8_t> bytes = out.UsedBytes();
  EXPECT_EQ(bytes[0], 2);     // FireState
  EXPECT_EQ(bytes[4], 0xfd);  // FireAngle raw -3, low byte first
  EXPECT_EQ(bytes[20] & 3, 1);  // bit 160 Fire down, bit 161 HealKit up

  simkit::BitStream in = simkit::BitStream::ForReading(bytes);
  const Sim::Input back = Sim::Input::Read(in);
  EXPECT_FALSE(in.Failed());
  EXPECT_EQ(back.FireState, input.FireState);
  EXPECT_EQ(back.FireAngle, input.FireAngle);
  EXPECT_EQ(back.FireMagnitude, input.FireMagnitude);
  EXPECT_EQ(back.MovementVector, input.MovementVector);
  EXPECT_EQ(back.Fire, (simkit::Button{0, 1, 1}));
  EXPECT_EQ(back.HealKit, (simkit::Button{1, 0, 1}));
}
