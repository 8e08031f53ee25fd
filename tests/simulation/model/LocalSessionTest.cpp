// A local session's tick: inputs polled once per local player and stored through the game's
// network form, players' records taking effect on the next tick with the player-data signal,
// the game-started callback, and events delivered after each tick.
#include "platform/simkit/LocalSession.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/simkit/KitSettings.h"
#include "platform/simkit/Signal.h"
#include "simulation/model/Frame.h"
#include "simulation/model/SessionGame.h"
#include "simulation/systems/SystemMainThread.h"

namespace {

using simkit::EntityRef;
using simkit::PlayerRef;

struct Seen {
  std::vector<std::string> Lines;
};

// Reports each arriving record and, every tick, what the rules see of slot 0's fire button.
class Watcher : public Sim::SystemMainThread, public simkit::ISignalOnPlayerDataSet {
 public:
  explicit Watcher(Seen& seen) : seen_(seen) {}
  std::string_view Name() const override { return "Watcher"; }
  void OnPlayerDataSet(simkit::Frame& frame, PlayerRef player) override {
    auto& f = static_cast<Sim::Frame&>(frame);
    auto data = f.GetPlayerData(player);
    seen_.Lines.push_back("tick " + std::to_string(f.Number()) + " data " + std::to_string(player.Slot()) + " " +
                          (data ? *data->Name : std::string("undecodable")));
  }
  void Update(Sim::Frame& f) override {
    const Sim::Input* in = f.GetPlayerInput(0);
    if (in->Fire.WasPressed()) f.Events().PlayerEvent(EntityRef{1, 1}, Sim::PlayerEventType::RobotAttack, {}, in->FireAngle);
    f.Events().CharacterEvent(EntityRef{1, 1}, Sim::CharacterEventType::UseHealKit);
  }

 private:
  Seen& seen_;
};

struct Fixture {
  Seen seen;
  Sim::SessionGame game;
  std::shared_ptr<const simkit::FrameLayout> layout = Sim::Frame::MakeLayout(simkit::KitSettings::Default());
  std::unique_ptr<simkit::FrameContext> context;
  std::unique_ptr<simkit::LocalSession> session;

  explicit Fixture(std::vector<PlayerRef> local) {
    std::vector<std::unique_ptr<simkit::SystemBase>> systems;
    systems.push_back(std::make_unique<Watcher>(seen));
    context = std::make_unique<simkit::FrameContext>(layout, std::move(systems));
    session = std::make_unique<simkit::LocalSession>(*context, std::make_unique<Sim::Frame>(layout), game,
                                                      simkit::SessionSettings{{}, std::move(local)});
  }
  Sim::Frame& frame() { return static_cast<Sim::Frame&>(session->VerifiedFrame()); }
};

std::vector<uint8_t> Record(const std::string& name) {
  Sim::RuntimePlayer p;
  p.Name = name;
  return Sim::RuntimePlayer::ToByteArray(p).Value();
}

TEST(LocalSessionTest, PollsEachLocalPlayerOncePerTickAndStoresThroughTheNetworkForm) {
  Fixture fx({PlayerRef::FromSlot(0), PlayerRef::FromSlot(4)});
  std::vector<std::string> polls;
  fx.session->OnPollInput = [&](PlayerRef player, simkit::BitStream& out) {
    const int32_t tick = fx.frame().Number();
    polls.push_back(std::to_string(tick) + ":" + std::to_string(player.Slot()));
    Sim::Input in;
    in.FireState = Sim::FireState::RobotAttack;
    in.FireAngle = simkit::FP::FromRaw(tick);
    in.Fire.Update(1, tick != 3);        // down, down, up, down
    in.FireMagnitude = simkit::FP::FromRaw(1 << 20);  // beyond 1: cleaned on the way in
    Sim::Input::Write(out, in);
  };
  int started = 0;
  fx.session->OnGameStarted = [&](simkit::LocalSession& s) {
    ++started;
    EXPECT_EQ(s.VerifiedFrame().Number(), 0);
  };
  std::vector<int32_t> pressTicks;
  fx.session->Events().Subscribe<Sim::EventPlayerEvent>(
      [&](const Sim::EventPlayerEvent& e) { pressTicks.push_back(e.Tick); });

  fx.session->Start();
  for (int i = 0; i < 4; ++i) fx.session->Step();

  EXPECT_EQ(started, 1);
  EXPECT_EQ(polls, (std::vector<std::string>{"1:0", "1:4", "2:0", "2:4", "3:0", "3:4", "4:0", "4:4"}));
  EXPECT_EQ(pressTicks, (std::vector<int32_t>{1, 4}));
  const Sim::Input& slot4 = *fx.frame().GetPlayerInput(4);
  EXPECT_EQ(slot4.FireAngle.RawValue, 4);
  EXPECT_EQ(slot4.FireMagnitude.RawValue, 65536);
  EXPECT_EQ(slot4.Fire, (simkit::Button{3, 4, 4}));
  EXPECT_FALSE(fx.frame().GetPlayerInput(1)->Fire.IsDown());  // not a local player: never written
}

TEST(LocalSessionTest, APlayersRecordTakesEffectOnTheNextTickWithTheSignal) {
  Fixture fx({PlayerRef::FromSlot(0)});
  fx.session->Start();
  fx.session->SendPlayerData(PlayerRef::FromSlot(2), Record("late"));
  fx.session->SendPlayerData(PlayerRef::FromSlot(1), Record("first"));
  fx.session->SendPlayerData(PlayerRef::FromSlot(1), Record("second"));  // replaces the first before it lands
  EXPECT_EQ(fx.frame().PlayerDataOf(PlayerRef::FromSlot(1)), nullptr);
  fx.session->Step();
  fx.session->Step();
  fx.session->SendPlayerData(PlayerRef::FromSlot(3), {0xff});  // does not decode
  fx.session->Step();

  EXPECT_EQ(fx.seen.Lines, (std::vector<std::string>{"tick 1 data 1 second", "tick 1 data 2 late",
                                                     "tick 3 data 3 undecodable"}));
  EXPECT_EQ(fx.frame().PlayerDataOf(PlayerRef::FromSlot(2))->Tick, 1);
  EXPECT_EQ(fx.frame().GetPlayerData(PlayerRef::FromSlot(2))->Name, "late");
  EXPECT_FALSE(fx.frame().GetPlayerData(PlayerRef::FromSlot(0)).has_value());
  EXPECT_FALSE(fx.frame().GetPlayerData(PlayerRef::None()).has_value());
}

TEST(LocalSessionTest, EventsAreDeliveredOnceAfterEachTickInRaisingOrder) {
  Fixture fx({PlayerRef::FromSlot(0)});
  fx.session->OnPollInput = [](PlayerRef, simkit::BitStream& out) {
    Sim::Input in;
    in.FireState = Sim::FireState::RobotAttack;
    in.Fire.Update(1, true);
    Sim::Input::Write(out, in);
  };
  std::vector<std::string> heard;
  fx.session->Events().Subscribe<Sim::EventPlayerEvent>(
      [&](const Sim::EventPlayerEvent& e) { heard.push_back("player@" + std::to_string(e.Tick)); });
  fx.session->Events().Subscribe<Sim::EventCharacterEvent>([&](const Sim::EventCharacterEvent& e) {
    EXPECT_TRUE(e.Synced());
    heard.push_back("character@" + std::to_string(e.Tick));
  });
  fx.session->Start();
  fx.session->Step();
  fx.session->Step();
  EXPECT_EQ(heard, (std::vector<std::string>{"player@1", "character@1", "character@2"}));
}

TEST(LocalSessionTest, RefusesMisuse) {
  Fixture fx({});
  EXPECT_THROW(fx.session->Step(), simkit::SimulationError);
  fx.session->Start();
  EXPECT_THROW(fx.session->Start(), simkit::SimulationError);
  EXPECT_THROW(fx.session->SendPlayerData(PlayerRef::None(), {}), simkit::SimulationError);
}

}  // namespace
