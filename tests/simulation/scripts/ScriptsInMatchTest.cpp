// Every robot and pilot plays its attack, skill and pilot skill through the real player pass of a
// Solo match on the real content, and two runs end on the same frame.
#include <gtest/gtest.h>

#include "../rules/RulesFixture.h"
#include "simulation/model/Globals.h"
#include "simulation/systems/PlayerSystem.h"

namespace {

using namespace RulesTest;
using Sim::FireState;

struct MatchRun {
  uint64_t Checksum = 0;
  int32_t Casts = 0;  // PlayerEvents raised
};

MatchRun PlayMatch() {
  Sim::HeadlessMatch match(ConfigFor(Sim::GameMode::Solo), RealContent());
  Sim::Frame& f = match.CurrentFrame();
  while (f.Global()->GameState != Sim::GameState::Playing) match.Step();

  // Six players side by side near the middle of the map, each robot and each pilot at least once.
  const Sim::RobotType robots[] = {Sim::RobotType::Sharpshooter, Sim::RobotType::Cannoneer, Sim::RobotType::Guardian,
                                   Sim::RobotType::Marine, Sim::RobotType::Sniper, Sim::RobotType::Marine};
  std::vector<EntityRef> players;
  for (int i = 0; i < 6; ++i)
    players.push_back(Sim::PlayerSystem::CreatePlayer(f, robots[i], 3, static_cast<Sim::PilotType>(i + 1), 3, V(-6 + 2.4 * i, 0)));

  // Each player presses Fire with one of its three skills in turn, aiming at the next player.
  const FireState states[] = {FireState::RobotAttack, FireState::RobotSkill, FireState::PilotSkill};
  MatchRun run;
  for (int tick = 0; tick < 900; ++tick) {
    for (size_t i = 0; i < players.size(); ++i) {
      Sim::Player* p = f.TryGet<Sim::Player>(players[i]);
      if (!p) continue;
      Sim::Input& input = p->BotData.Input;
      input.FireState = states[(tick / 60 + i) % 3];
      input.FireAngle = simkit::FPConst::PiHalf * ((tick / 120 + static_cast<int>(i)) % 4 - 1);
      input.FireMagnitude = F(0.75);
      input.Fire.Update(f.Number(), tick % 20 < 2);
    }
    match.Step();
    for (const auto& e : f.RaisedEvents()) run.Casts += e->Id() == Sim::EventPlayerEvent::ID ? 1 : 0;
  }
  run.Checksum = f.CalculateChecksum();
  return run;
}

TEST(ScriptsInMatchTest, EveryScriptPlaysThroughThePlayerPassAndTwoRunsAgree) {
  const MatchRun first = PlayMatch();
  const MatchRun second = PlayMatch();
  EXPECT_GT(first.Casts, 6 * 3);
  EXPECT_EQ(first.Casts, second.Casts);
  EXPECT_EQ(first.Checksum, second.Checksum);
}

}  // namespace
