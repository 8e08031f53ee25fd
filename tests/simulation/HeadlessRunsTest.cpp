// The headless runs' edges: inputs through the kit's full session, where the match is over, and
// what the ranking says then.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "platform/simkit/Session.h"
#include "simulation/HeadlessMatch.h"
#include "simulation/LocalMatch.h"
#include "simulation/MatchRuns.h"
#include "simulation/content/ContentLoader.h"
#include "simulation/model/Character.h"
#include "simulation/model/Player.h"
#include "simulation/model/RuntimePlayer.h"
#include "simulation/rules/CharacterRules.h"
#include "simulation/systems/PlayerAutoSystem.h"

namespace {

using simkit::FP;

std::shared_ptr<const simkit::AssetDB> Content() {
  static auto assets = Sim::Content::LoadContentDirectory(KROTHALS_CONTENT_DIR);
  EXPECT_TRUE(assets) << (assets ? "" : assets.Error());
  return assets ? assets.Value() : nullptr;
}

// A session holds each record without its trailing zero bytes; the rules must still get every
// field back, the last one (the movement's Y) above all.
TEST(HeadlessRunsTest, SessionGivesTheRulesRecordsWhoseFormEndsInZeroBytes) {
  struct Case {
    FP X, Y, Magnitude;
  };
  const Case cases[] = {
      {FP::FromRaw(604), FP::FromRaw(65533), FP{}},  // positive Y: its high bytes are zero
      {FP{}, FP::FromRaw(32768), FP{}},
      {FP::FromRaw(-65536), FP{}, FP{}},             // no Y at all
      {FP{}, FP{}, FP::FromRaw(1)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.X.RawValue) + ", " + std::to_string(c.Y.RawValue));
    Sim::RuntimeConfig config;
    config.GameMode = Sim::GameMode::Solo;
    Sim::MatchFactory factory;
    auto match = factory.Create(Sim::RuntimeConfig::ToByteArray(config).Value());
    ASSERT_TRUE(match) << match.Error();
    auto& m = match.Value();
    simkit::SessionConfig sessionConfig;
    sessionConfig.Mode = simkit::SessionMode::SyncTest;
    sessionConfig.LocalSlots = {0};
    auto session = simkit::Session::Create(*m.Context, m.MakeFrame, *m.Game, m.Start, sessionConfig);
    ASSERT_TRUE(session) << session.Error();
    simkit::Session& s = *session.Value();
    Sim::Input sent;
    sent.MovementVector = {c.X, c.Y};
    sent.FireMagnitude = c.Magnitude;
    s.OnPollInput = [&](simkit::InputPoll& poll) {
      Sim::Input::Write(*poll.Out, sent);
      poll.Repeatable = true;
    };
    s.Start();
    for (int i = 0; i < 10; ++i) s.Step();
    const Sim::Input& got = *static_cast<Sim::Frame&>(s.VerifiedFrame()).GetPlayerInput(0);
    EXPECT_EQ(got.MovementVector, sent.MovementVector);
    EXPECT_EQ(got.FireMagnitude, sent.FireMagnitude);
    EXPECT_FALSE(s.Desync().has_value());
  }
}

std::unique_ptr<Sim::LocalMatch> Local(Sim::GameMode mode, int32_t bots, int64_t dtRaw = 1092) {
  const Sim::RuntimeConfig config = Sim::BuildRuntimeConfig(mode, 5, bots, Content().get());
  Sim::RuntimePlayer human;
  human.StartPosition = Sim::BuiltHumanStart(mode, 5, config.AICount, 0, Content().get());
  simkit::KitSettings settings;
  settings.DeltaTime = FP::FromRaw(dtRaw);
  settings.WorkerCount = 1;
  Sim::RuntimeConfig copy = config;
  auto created = Sim::LocalMatch::Create(Sim::RuntimeConfig::ToByteArray(copy).Value(),
                                         {Sim::RuntimePlayer::ToByteArray(human).Value()}, settings, Content());
  EXPECT_TRUE(created) << (created ? "" : created.Error());
  return created ? std::move(created).Value() : nullptr;
}

simkit::EntityRef Human(Sim::Frame& f) {
  simkit::EntityRef found = simkit::EntityRef::None();
  f.ForEach<Sim::Player>([&](simkit::EntityRef e, Sim::Player& p) {
    if (!p.BotData.IsBot) found = e;
  });
  return found;
}

// The tutorial stops when its human dies, but it is not finished and has no winner.
TEST(HeadlessRunsTest, TutorialIsOverButNotFinishedWhenItsHumanDies) {
  auto match = Local(Sim::GameMode::Tutorial, 0);
  ASSERT_TRUE(match);
  match->Run(10, true);
  Sim::Frame& f = match->CurrentFrame();
  EXPECT_FALSE(Sim::IsMatchOver(f));
  const simkit::EntityRef human = Human(f);
  ASSERT_FALSE(human.IsNone());
  Sim::Characters::OnDamaged(f, human, simkit::EntityRef::None(), 1000000);
  ASSERT_TRUE(f.Get<Sim::Character>(human).IsDead);
  EXPECT_TRUE(Sim::IsMatchOver(f));
  const Sim::MatchOutcome outcome = Sim::OutcomeOf(f);
  EXPECT_FALSE(outcome.Finished);
  EXPECT_FALSE(outcome.Winner.has_value());
  ASSERT_EQ(outcome.Ranking.size(), 1u);
  EXPECT_EQ(outcome.Ranking[0].Slot, 0);
  EXPECT_FALSE(outcome.Ranking[0].Alive);
  EXPECT_EQ(match->Run(100, true), 1);  // the next tick stops the run
}

// With ticks of 1/20 s the Ready countdown is over on tick 60, before the bots' creation frames
// (100 on): the lone human has not won then.
TEST(HeadlessRunsTest, ALoneHumanDoesNotWinBeforeTheBotsArrive) {
  auto match = Local(Sim::GameMode::Solo, 3, 3277);
  ASSERT_TRUE(match);
  const int64_t ran = match->Run(Sim::MatchTimeCapTicks(FP::FromRaw(3277)), true);
  EXPECT_GT(ran, Sim::PlayerAutoSystem::LastCreationFrame);
  const Sim::MatchOutcome outcome = Sim::OutcomeOf(match->CurrentFrame());
  EXPECT_TRUE(outcome.Finished);
  int32_t bots = 0;
  for (const auto& p : outcome.Ranking) bots += p.Bot ? 1 : 0;
  EXPECT_EQ(bots, 3);
}

TEST(HeadlessRunsTest, CapIsTwentyMinutesOfMatchTime) {
  EXPECT_EQ(Sim::MatchTimeCapTicks(FP::FromInt(1)), 1200);
  EXPECT_EQ(Sim::MatchTimeCapTicks(FP::FromRaw(1092)), 72018);  // 1092 raw is a little under 1/60 s
  EXPECT_EQ(Sim::MatchTimeCapTicks(FP::FromRaw(65536 * 7)), 172);  // 171.4 ticks: the one that reaches it
}

}  // namespace
