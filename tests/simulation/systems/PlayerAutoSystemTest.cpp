// Bots: creation and whole matches through the real Solo start-up on Map1, and the bot's decisions
// on the players' test map, where the tutorial mode leaves the system switched off so each test
// drives it after every tick (bots are still created by it on their frames).
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "platform/simkit/AssetId.h"
#include "platform/simkit/FPMath.h"
#include "platform/simkit/FrameAssets.h"
#include "simulation/LocalMatch.h"
#include "simulation/content/ContentLoader.h"
#include "simulation/model/Door.h"
#include "simulation/model/Item.h"
#include "simulation/model/NPC.h"
#include "simulation/rules/CharacterRules.h"
#include "simulation/rules/Utilities.h"
#include "simulation/specs/SkillSpec.h"
#include "simulation/systems/ItemSystem.h"
#include "simulation/systems/PlayerAutoSystem.h"
#include "tests/simulation/systems/PlayersFixture.h"

using namespace PlayersTest;
using Sim::BotState;
using Sim::FireState;
using Sim::ItemType;
using Sim::PilotType;
using Sim::PlayerAutoSystem;
using Sim::RankClass;
using Sim::RobotType;

namespace {

constexpr int32_t kRookie = static_cast<int32_t>(RankClass::Rookie);
constexpr int32_t kBeginner = static_cast<int32_t>(RankClass::Beginner);
constexpr int32_t kSenior = static_cast<int32_t>(RankClass::Senior);

struct BotEntry {
  RobotType robot = RobotType::Sharpshooter;
  PilotType pilot = PilotType::Medusa;
  FPVector2 start;
};

void AddBots(Sim::RuntimeConfig& config, const std::vector<BotEntry>& bots) {
  config.AICount = static_cast<int32_t>(bots.size());
  for (size_t i = 0; i < bots.size(); ++i) {
    config.AIName.push_back("bot" + std::to_string(i));
    config.AIRobotType.push_back(bots[i].robot);
    config.AIPilotType.push_back(bots[i].pilot);
    config.AIStartPosition.push_back(bots[i].start);
  }
}

std::vector<EntityRef> BotsByIndex(Sim::Frame& f) {
  std::map<int32_t, EntityRef> byIndex;
  f.ForEach<Sim::Player>([&](EntityRef e, Sim::Player& p) {
    if (p.BotData.IsBot) byIndex[p.BotData.BotIndex] = e;
  });
  std::vector<EntityRef> bots;
  for (const auto& [index, e] : byIndex) bots.push_back(e);
  return bots;
}

// ---- Solo on Map1

std::unique_ptr<Sim::LocalMatch> SoloMatch(Sim::RuntimeConfig config, std::vector<Sim::RuntimePlayer> humans) {
  static std::shared_ptr<const simkit::AssetDB> db = [] {
    auto loaded = Sim::Content::LoadContentDirectory(KROTHALS_CONTENT_DIR);
    if (!loaded) ADD_FAILURE() << loaded.Error();
    return loaded ? loaded.Value() : nullptr;
  }();
  config.GameMode = Sim::GameMode::Solo;
  config.Map.Id = *simkit::AssetIdOfPath("Resources/DB/Map1");
  std::vector<std::vector<uint8_t>> players;
  for (const auto& p : humans) players.push_back(Sim::RuntimePlayer::ToByteArray(p).Value());
  auto created = Sim::LocalMatch::Create(Sim::RuntimeConfig::ToByteArray(config).Value(), std::move(players),
                                         simkit::KitSettings::Default(), db);
  if (!created) {
    ADD_FAILURE() << created.Error();
    return nullptr;
  }
  return std::move(created).Value();
}

Sim::RuntimePlayer Human(int32_t robotLevel, int32_t pilotLevel, FPVector2 start) {
  Sim::RuntimePlayer p;
  p.Name = "h";
  p.RobotLevel = robotLevel;
  p.PilotLevel = pilotLevel;
  p.StartPosition = start;
  return p;
}

TEST(PlayerAutoSystemCreationTest, TenBotsAtMostOnEveryOtherFrameFromHundredWithTheHumansMeanLevels) {
  Sim::RuntimeConfig config;
  config.Seed = 3;
  std::vector<BotEntry> entries;
  for (int i = 0; i < 12; ++i) entries.push_back({RobotType::Guardian, PilotType::Bomber, V(-40 + 7 * i, 30)});
  entries[1].robot = RobotType::Sniper;
  entries[2].pilot = PilotType::Succubus;
  entries[3].start = V(500, -500);                     // clamped into the 128 x 128 world
  AddBots(config, entries);
  auto match = SoloMatch(config, {Human(3, 2, V(0, -20)), Human(6, 5, V(10, -20))});
  ASSERT_TRUE(match);

  std::map<int32_t, int32_t> createdOn;  // bot index -> frame
  for (int tick = 0; tick < 140; ++tick) {
    match->Step();
    Sim::Frame& f = match->CurrentFrame();
    for (const EntityRef e : BotsByIndex(f)) createdOn.emplace(f.Get<Sim::Player>(e).BotData.BotIndex, f.Number());
  }
  ASSERT_EQ(createdOn.size(), 10u);
  for (const auto& [index, frame] : createdOn) EXPECT_EQ(frame, 100 + 2 * index) << index;

  Sim::Frame& f = match->CurrentFrame();
  EXPECT_EQ(f.RuntimeConfig().AICount, 12);
  const std::vector<EntityRef> bots = BotsByIndex(f);
  for (size_t i = 0; i < bots.size(); ++i) {
    const Sim::Player& p = f.Get<Sim::Player>(bots[i]);
    EXPECT_EQ(p.RobotLevel, 4) << i;  // (3 + 6) / 2
    EXPECT_EQ(p.PilotLevel, 3) << i;  // (2 + 5) / 2
    EXPECT_EQ(p.BotData.State, BotState::Roaming);
  }
  EXPECT_EQ(f.Get<Sim::Player>(bots[0]).RobotType, RobotType::Guardian);
  EXPECT_EQ(f.Get<Sim::Player>(bots[0]).PilotType, PilotType::Bomber);
  EXPECT_EQ(f.Get<Sim::Player>(bots[1]).RobotType, RobotType::Sniper);
  EXPECT_EQ(f.Get<Sim::Player>(bots[2]).PilotType, PilotType::Succubus);
  // Created inside the world (the safe-spot search walks toward the origin from the clamped point).
  const FPVector2 clamped = f.Get<simkit::Transform2D>(bots[3]).Position;
  EXPECT_LE(clamped.X, FP::FromInt(64));
  EXPECT_GE(clamped.Y, FP::FromInt(-64));
}

// Runs a Solo match until at most one player is left or 20 minutes of match time have passed.
struct MatchEnd {
  int32_t ticks = 0;
  int32_t remaining = 0;
  uint64_t checksum = 0;
};

MatchEnd PlayToEnd(int32_t seed) {
  Sim::RuntimeConfig config;
  config.Seed = seed;
  config.RoomRankClass = kSenior;
  const RobotType robots[] = {RobotType::Sharpshooter, RobotType::Cannoneer, RobotType::Guardian,
                              RobotType::Marine,       RobotType::Sniper,    RobotType::Sharpshooter};
  const PilotType pilots[] = {PilotType::Medusa,   PilotType::Frank,    PilotType::Bomber,
                              PilotType::Vampire,  PilotType::Werewolf, PilotType::Succubus};
  const FPVector2 starts[] = {V(50, 0), V(0, 50), V(-50, 0), V(0, -50), V(35.3553, 35.3553), V(-35.3553, -35.3553)};
  std::vector<BotEntry> bots;
  for (int i = 0; i < 6; ++i) bots.push_back({robots[i], pilots[i], starts[i]});
  AddBots(config, bots);
  auto match = SoloMatch(config, {Human(1, 1, V(35.3553, -35.3553))});
  MatchEnd end;
  if (!match) return end;
  const int32_t cap = 20 * 60 * 60;
  for (; end.ticks < cap; ++end.ticks) {
    match->Step();
    Sim::Frame& f = match->CurrentFrame();
    if (f.Number() > 200 && Sim::Utilities::GetRemainPlayerCount(f) <= 1) break;
  }
  end.remaining = Sim::Utilities::GetRemainPlayerCount(match->CurrentFrame());
  end.checksum = match->CurrentFrame().CalculateChecksum();
  return end;
}

TEST(PlayerAutoSystemMatchTest, SoloMatchWithSixBotsFinishesAndRepeatsExactly) {
  const MatchEnd first = PlayToEnd(5);
  const MatchEnd second = PlayToEnd(5);
  EXPECT_LE(first.remaining, 1);
  EXPECT_LT(first.ticks, 20 * 60 * 60);
  EXPECT_EQ(first.ticks, second.ticks);
  EXPECT_EQ(first.checksum, second.checksum);
}

// ---- decisions on the test map

class PlayerAutoSystemTest : public PlayersFixture {
 protected:
  // Humans join on the first tick; the bots on their creation frames, which this runs through.
  void Start(std::vector<Sim::RuntimePlayer> humans, std::vector<BotEntry> entries, int32_t rankClass = kSenior) {
    Sim::RuntimeConfig config = TestConfig(rankClass);
    AddBots(config, entries);
    std::vector<std::vector<uint8_t>> bytes;
    for (const auto& p : humans) bytes.push_back(Bytes(p));
    inputs.assign(humans.size(), Sim::Input{});
    auto created = Sim::LocalMatch::Create(Sim::RuntimeConfig::ToByteArray(config).Value(), std::move(bytes),
                                           simkit::KitSettings{}, TestContent());
    ASSERT_TRUE(created) << created.Error();
    match = std::move(created).Value();
    match->Inputs = [this](int32_t slot, int32_t, Sim::Input& input) {
      if (static_cast<size_t>(slot) < inputs.size()) input = inputs[static_cast<size_t>(slot)];
    };
    while (f().Number() < 100 + 2 * (static_cast<int32_t>(entries.size()) - 1)) Tick();
    bots = BotsByIndex(f());
    ASSERT_EQ(bots.size(), entries.size());
    // What the tutorial script or a Rookie room placed (monsters, doors, items) is no part of
    // these tests: the monsters are put out of play, the rest is taken away.
    f().ForEach<Sim::NPC>([&](EntityRef e, Sim::NPC&) {
      if (auto* c = f().TryGet<Sim::Character>(e)) c->IsDead = simkit::QBoolean(true);
    });
    std::vector<EntityRef> placed;
    f().ForEach<Sim::Item>([&](EntityRef e, Sim::Item&) { placed.push_back(e); });
    f().ForEach<Sim::Door>([&](EntityRef e, Sim::Door&) { placed.push_back(e); });
    for (const EntityRef e : placed) f().Destroy(e);
  }
  void Tick() {
    match->Step();
    system.Update(f());
  }
  // Puts a bot at `at`, roaming toward a point 5 further up, timers run out, with every level and
  // two heal kits (so that it farms nothing).
  void Place(EntityRef bot, FPVector2 at) {
    T(bot).Position = at;
    B(bot).Velocity = FPVector2{};
    Sim::BotData& d = Bot(bot);
    d.State = BotState::Roaming;
    d.TargetPosition = at + V(0, 5);
    d.ChaseBlockTime = d.GlobalCooltime = d.RobotAttackBanTime = d.PilotSkillBanTime = FP{};
    d.PathfindErrorPreventTime = FP{};
    C(bot).RobotPowerLevel = C(bot).PilotPowerLevel = C(bot).ShieldLevel = 1;
    P(bot).HealKitCount = 2;
  }
  Sim::BotData& Bot(EntityRef e) { return P(e).BotData; }
  // Sets the bot on `target` as if its search had picked it.
  void Follow(EntityRef bot, EntityRef target) {
    Bot(bot).State = BotState::Following;
    Bot(bot).FollowEntity = target;
    Bot(bot).IsFolloweeVisible = simkit::QBoolean(true);
  }
  // Every skill of the bot cooling down.
  void NoSkills(EntityRef bot) {
    P(bot).RobotAttackCooldown = P(bot).RobotSkillCooldown = P(bot).PilotSkillCooldown = FP::FromInt(1);
  }
  EntityRef AddItem(FPVector2 at, ItemType type, int16_t level) {
    return Sim::ItemSystem::CreateItem(f(), at, type, level, false).EntityRef;
  }

  Sim::PlayerAutoSystem system;
  std::vector<EntityRef> bots;
};

TEST(PlayerAutoSystemTableTest, RankClassTables) {
  struct Case {
    int32_t rank;
    int64_t sight, banOfTwoSeconds, checkTime;
  } cases[] = {{kRookie, 12, 5 * 65536, 409600},
               {kBeginner, 16, 3 * 65536, 245760},
               {kSenior, 20, 0, 163840}};
  Sim::SkillSpec skill;
  skill.Cooldown = FP::FromInt(2);
  for (const Case& c : cases) {
    Sim::RuntimeConfig config = TestConfig(c.rank);
    auto created = Sim::LocalMatch::Create(Sim::RuntimeConfig::ToByteArray(config).Value(), {}, simkit::KitSettings{},
                                           TestContent());
    ASSERT_TRUE(created) << created.Error();
    Sim::Frame& frame = created.Value()->CurrentFrame();
    EXPECT_EQ(PlayerAutoSystem::GetCameraSight(frame), FP::FromInt(c.sight)) << c.rank;
    EXPECT_EQ(PlayerAutoSystem::GetBantime(frame, &skill).RawValue, c.banOfTwoSeconds) << c.rank;
    EXPECT_EQ(PlayerAutoSystem::GetBantime(frame, nullptr), FP{}) << c.rank;
    EXPECT_EQ(PlayerAutoSystem::GetPathfindErrorPreventTimeCheckTime(frame).RawValue, c.checkTime) << c.rank;
  }
}

TEST(PlayerAutoSystemItemTest, ItemsWorthFarming) {
  struct Case {
    int32_t rank;
    int16_t robot, pilot, shield, kits;
    ItemType type;
    int16_t level;
    bool wanted;
  } cases[] = {
      // Without robot power only robot power counts.
      {kSenior, 0, 0, 0, 0, ItemType::RobotPower, 1, true},
      {kSenior, 0, 0, 0, 0, ItemType::PilotPower, 1, false},
      {kSenior, 0, 0, 0, 0, ItemType::Shield, 1, false},
      {kSenior, 0, 0, 0, 0, ItemType::HealKit, 1, false},
      {kSenior, 0, 0, 0, 0, ItemType::PowerCrown, 1, false},
      // Levels only upward; heal kits below the maximum; the crown always.
      {kSenior, 2, 1, 1, 0, ItemType::RobotPower, 2, false},
      {kSenior, 2, 1, 1, 0, ItemType::RobotPower, 3, true},
      {kSenior, 2, 1, 1, 0, ItemType::PilotPower, 1, false},
      {kSenior, 2, 1, 1, 0, ItemType::PilotPower, 2, true},
      {kSenior, 2, 1, 1, 0, ItemType::Shield, 2, true},
      {kSenior, 2, 1, 3, 0, ItemType::Shield, 2, false},
      {kSenior, 2, 1, 1, 3, ItemType::HealKit, 1, true},
      {kSenior, 2, 1, 1, 4, ItemType::HealKit, 1, false},
      {kSenior, 4, 4, 4, 4, ItemType::PowerCrown, 1, true},
      // Level 3 and above is for Senior rooms only.
      {kSenior, 1, 1, 1, 0, ItemType::RobotPower, 3, true},
      {kBeginner, 1, 1, 1, 0, ItemType::RobotPower, 3, false},
      {kRookie, 1, 1, 1, 0, ItemType::RobotPower, 3, false},
      {kRookie, 1, 1, 1, 0, ItemType::RobotPower, 2, true},
      {kRookie, 1, 1, 1, 0, ItemType::PowerCrown, 3, false},
  };
  for (const Case& c : cases) {
    Sim::RuntimeConfig config = TestConfig(c.rank);
    auto created = Sim::LocalMatch::Create(Sim::RuntimeConfig::ToByteArray(config).Value(), {}, simkit::KitSettings{},
                                           TestContent());
    ASSERT_TRUE(created);
    Sim::Player player{};
    Sim::Character character{};
    character.RobotPowerLevel = c.robot;
    character.PilotPowerLevel = c.pilot;
    character.ShieldLevel = c.shield;
    player.HealKitCount = c.kits;
    Sim::Item item{};
    item.Type = c.type;
    item.Level = c.level;
    EXPECT_EQ(PlayerAutoSystem::IsWantedItem(created.Value()->CurrentFrame(), player, character, item), c.wanted)
        << "rank " << c.rank << " levels " << c.robot << c.pilot << c.shield << " kits " << c.kits << " item "
        << static_cast<int>(c.type) << "/" << c.level;
  }
}

TEST_F(PlayerAutoSystemTest, BotWithoutRobotPowerFarmsItBeforeItChases) {
  // The human stands well within sight; a pilot-power item is nearer than the robot-power one.
  Start({At(V(0, -10))}, {{}});
  const EntityRef bot = bots[0], human = PlayerOf(0);
  Place(bot, V(0, 0));
  C(bot).RobotPowerLevel = 0;
  const EntityRef pilotItem = AddItem(V(3, 0), ItemType::PilotPower, 1);
  const EntityRef robotItem = AddItem(V(-8, 0), ItemType::RobotPower, 1);
  Tick();
  ASSERT_EQ(Bot(bot).State, BotState::Farming);
  EXPECT_EQ(Bot(bot).FollowEntity, robotItem);

  // It walks over, takes it (standing on it for a second), and only then goes for the human.
  bool followed = false;
  int16_t levelBefore = 0;
  for (int i = 0; i < 600 && !followed; ++i) {
    T(human).Position = V(0, -10);
    levelBefore = C(bot).RobotPowerLevel;
    Tick();
    followed = Bot(bot).State == BotState::Following;
  }
  ASSERT_TRUE(followed);
  EXPECT_EQ(levelBefore, 1);  // it had its power before it turned to the human
  EXPECT_EQ(C(bot).RobotPowerLevel, 1);
  EXPECT_EQ(Bot(bot).FollowEntity, human);
  EXPECT_TRUE(f().Has<Sim::Item>(pilotItem));
}

TEST_F(PlayerAutoSystemTest, FarmingNeedsAMissingLevelOrHealKitAndAnItemWithinTwenty) {
  struct Case {
    int16_t pilot, shield, kits;
    double itemX;
    bool farms;
  } cases[] = {
      {1, 1, 2, 5, false},   // all three levels and two heal kits: never farms
      {1, 1, 1, 5, true},    // one heal kit short
      {1, 0, 2, 5, true},    // no shield yet
      {0, 1, 2, 5, true},    // no pilot power yet
      {1, 1, 1, 19.5, true},
      {1, 1, 1, 20, true},     // the edge counts
      {1, 1, 1, 20.5, false},  // out of reach
  };
  for (const Case& c : cases) {
    Start({At(V(0, -38))}, {{}});  // the human is beyond sight
    const EntityRef bot = bots[0];
    Place(bot, V(-20, 0));
    C(bot).PilotPowerLevel = c.pilot;
    C(bot).ShieldLevel = c.shield;
    P(bot).HealKitCount = c.kits;
    AddItem(V(-20 + c.itemX, 0), ItemType::HealKit, 1);
    AddItem(V(-20 + c.itemX, 0), ItemType::Shield, 1);
    AddItem(V(-20 + c.itemX, 0), ItemType::PilotPower, 1);
    for (int i = 0; i < 3; ++i) {
      T(bot).Position = V(-20, 0);
      Tick();
    }
    EXPECT_EQ(Bot(bot).State == BotState::Farming, c.farms)
        << "pilot " << c.pilot << " shield " << c.shield << " kits " << c.kits << " at " << c.itemX;
  }
}

TEST_F(PlayerAutoSystemTest, FarmingEndsWhenTheItemIsNoLongerWanted) {
  Start({At(V(0, -38))}, {{}});
  const EntityRef bot = bots[0];
  Place(bot, V(-20, 0));
  C(bot).ShieldLevel = 0;
  const EntityRef item = AddItem(V(-5, 0), ItemType::Shield, 1);
  T(bot).Position = V(-20, 0);
  Tick();
  ASSERT_EQ(Bot(bot).State, BotState::Farming);
  ASSERT_EQ(Bot(bot).FollowEntity, item);
  Tick();
  EXPECT_EQ(Bot(bot).TargetPosition, T(item).Position);
  C(bot).ShieldLevel = 1;  // took another shield on the way
  Tick();
  EXPECT_EQ(Bot(bot).State, BotState::Roaming);
}

TEST_F(PlayerAutoSystemTest, OfTwoTargetsAtTheSameDistanceTheLaterIsFollowed) {
  Start({At(V(-6, 0)), At(V(6, 0))}, {{}});
  ASSERT_LT(PlayerOf(0).Index, PlayerOf(1).Index);
  const EntityRef bot = bots[0];
  for (int i = 0; i < 3 && Bot(bot).State != BotState::Following; ++i) {
    Place(bot, V(0, 0));
    T(PlayerOf(0)).Position = V(-6, 0);
    T(PlayerOf(1)).Position = V(6, 0);
    Tick();
  }
  ASSERT_EQ(Bot(bot).State, BotState::Following);
  EXPECT_EQ(Bot(bot).FollowEntity, PlayerOf(1));
}

TEST_F(PlayerAutoSystemTest, SearchTakesTurnsByFrameNumberModAICount) {
  // Three entries, all created; the human stands within sight of every bot.
  Start({At(V(0, -5))}, {{RobotType::Sharpshooter, PilotType::Medusa, V(-6, 0)},
                         {RobotType::Sharpshooter, PilotType::Medusa, V(0, 5)},
                         {RobotType::Sharpshooter, PilotType::Medusa, V(6, 0)}});
  const FPVector2 at[] = {V(-6, 0), V(0, 5), V(6, 0)};
  for (int i = 0; i < 3; ++i) Place(bots[static_cast<size_t>(i)], at[i]);
  // Iteration order is entity order, which is the creation order here.
  for (int step = 0; step < 3; ++step) {
    match->Step();
    const int32_t turn = f().Number() % 3;
    std::vector<BotState> before;
    for (const EntityRef b : bots) before.push_back(Bot(b).State);
    system.Update(f());
    for (int i = 0; i < 3; ++i) {
      const EntityRef b = bots[static_cast<size_t>(i)];
      if (before[static_cast<size_t>(i)] != BotState::Roaming) continue;
      EXPECT_EQ(Bot(b).State == BotState::Following, i == turn) << "frame " << f().Number() << " bot " << i;
    }
  }
  for (const EntityRef b : bots) EXPECT_EQ(Bot(b).State, BotState::Following);
}

TEST_F(PlayerAutoSystemTest, SeniorFiresAgainAfterTheCooldownRookieWaitsTwoAndAHalfTimesItMore) {
  const FP cooldown = FP::FromRaw(39322);  // 0.6 s
  const FP dt = FP::FromRaw(1092);
  struct Case {
    int32_t rank;
    double ban;  // seconds
  } cases[] = {{kSenior, 0}, {kBeginner, 0.9}, {kRookie, 1.5}};
  for (const Case& c : cases) {
    Start({At(V(0, 0))}, {{RobotType::Sharpshooter, PilotType::Medusa, V(0, 6)}}, c.rank);
    const EntityRef bot = bots[0], human = PlayerOf(0);
    ASSERT_EQ(simkit::FindAsset<Sim::SkillSpec>(f(), "Resources/DB/Tables/Skill10101")->Cooldown, cooldown);
    Place(bot, V(0, 6));
    C(bot).PilotPowerLevel = 0;
    Follow(bot, human);
    std::vector<int> fired;
    for (int i = 0; i < 400; ++i) {
      T(human).Position = V(0, 0);
      C(human).HP = C(human).MaxHP;
      T(bot).Position = V(0, 6);
      Tick();
      ASSERT_EQ(Bot(bot).State, BotState::Following) << i;
      if (Bot(bot).Input.FireState == FireState::RobotAttack) {
        ASSERT_TRUE(Bot(bot).Input.Fire.WasPressed());
        // Auto-aim at the human 6 away over the attack's 0 .. 8: three quarters, give or take the
        // rounding of the distance.
        EXPECT_NEAR(static_cast<double>(Bot(bot).Input.FireMagnitude.RawValue), 49152.0, 8.0);
        if (fired.empty()) {
          EXPECT_EQ(Bot(bot).GlobalCooltime, PlayerAutoSystem::skillPause - dt);
          EXPECT_NEAR(static_cast<double>(Bot(bot).RobotAttackBanTime.RawValue),
                      (c.ban > 0 ? c.ban * 65536.0 - 1092 : 0.0), 2.0);
        }
        fired.push_back(i);
      } else {
        EXPECT_FALSE(Bot(bot).Input.Fire.IsDown());
      }
    }
    ASSERT_GE(fired.size(), 3u) << c.rank;
    const double wait = std::max(0.6, c.ban) * 60;
    for (size_t k = 1; k < fired.size(); ++k) {
      const int gap = fired[k] - fired[k - 1];
      EXPECT_GE(gap, wait - 1) << c.rank;
      // Nothing but the longer of the two waits holds it back, give or take the attack's own
      // running time (the next one waits for FireState None) and the counters' rounding.
      EXPECT_LE(gap, wait + 8) << c.rank;
    }
  }
}

TEST_F(PlayerAutoSystemTest, RookieSparesAWeakHumanWhileFourOrMorePlayersRemain) {
  struct Case {
    int32_t rank;
    int humans;        // plus the bot
    int hpPercent;
    bool targetIsBot;  // the weak target is another bot
    bool spared;
  } cases[] = {
      {kRookie, 3, 39, false, true},
      {kRookie, 2, 39, false, false},  // three players left: keeps chasing
      {kRookie, 3, 40, false, false},  // 40% is not below 40%
      {kRookie, 3, 39, true, false},   // bots are not spared
      {kSenior, 3, 39, false, false},
      {kBeginner, 3, 39, false, false},
  };
  for (const Case& c : cases) {
    std::vector<Sim::RuntimePlayer> humans{At(V(0, 0))};
    for (int i = 1; i < c.humans; ++i) humans.push_back(At(V(-45 + 5 * i, -35)));
    std::vector<BotEntry> entries{{RobotType::Sharpshooter, PilotType::Medusa, V(0, 10)}};
    if (c.targetIsBot) entries.push_back({RobotType::Guardian, PilotType::Frank, V(0, 0)});
    Start(humans, entries, c.rank);
    const EntityRef bot = bots[0];
    const EntityRef target = c.targetIsBot ? bots[1] : PlayerOf(0);
    if (c.targetIsBot) T(PlayerOf(0)).Position = V(45, -35);
    Place(bot, V(0, 6));  // within Rookie chasing distance (12 - 5)
    NoSkills(bot);
    T(target).Position = V(0, 0);
    C(target).HP = static_cast<int32_t>(static_cast<int64_t>(C(target).MaxHP) * c.hpPercent / 100);
    Follow(bot, target);
    const int32_t players = Sim::Utilities::GetRemainPlayerCount(f());
    ASSERT_EQ(players, c.humans + static_cast<int>(entries.size()));
    Tick();
    const std::string what = "rank " + std::to_string(c.rank) + " players " + std::to_string(players) + " hp " +
                             std::to_string(c.hpPercent) + (c.targetIsBot ? " bot" : " human");
    if (c.spared) {
      EXPECT_EQ(Bot(bot).State, BotState::Roaming) << what;
      EXPECT_EQ(Bot(bot).ChaseBlockTime, PlayerAutoSystem::spareChaseBlock - f().DeltaTime()) << what;
    } else {
      EXPECT_EQ(Bot(bot).State, BotState::Following) << what;
      EXPECT_EQ(Bot(bot).TargetPosition, T(target).Position) << what;
    }
  }
}

TEST_F(PlayerAutoSystemTest, SparedHumanIsLeftAloneForThreeSeconds) {
  Start({At(V(0, 0)), At(V(-40, -35)), At(V(40, -35))}, {{RobotType::Sharpshooter, PilotType::Medusa, V(0, 10)}},
        kRookie);
  const EntityRef bot = bots[0], human = PlayerOf(0);
  Place(bot, V(0, 6));
  C(human).HP = C(human).MaxHP * 39 / 100;
  Follow(bot, human);
  int ticksUntilFollowed = 0;
  for (; ticksUntilFollowed < 400; ++ticksUntilFollowed) {
    T(human).Position = V(0, 0);
    T(bot).Position = V(0, 6);
    NoSkills(bot);
    Tick();
    if (ticksUntilFollowed > 0 && Bot(bot).State == BotState::Following) break;
  }
  // Blocked for 3 s (180 ticks), then found again on its next turn.
  EXPECT_GE(ticksUntilFollowed, 180);
  EXPECT_LE(ticksUntilFollowed, 183);
}

TEST_F(PlayerAutoSystemTest, InWaterWithThePilotSkillHalfOnCooldownTheChaseIsGivenUp) {
  struct Case {
    RobotType robot;
    bool inWater;
    int64_t pilotCooldown;  // raw fraction
    bool givesUp;
  } cases[] = {
      {RobotType::Sharpshooter, true, 32768, true},
      {RobotType::Sharpshooter, true, 32767, false},
      {RobotType::Sharpshooter, false, 65536, false},
      {RobotType::Marine, true, 65536, false},
  };
  for (const Case& c : cases) {
    Start({At(V(0, 0))}, {{c.robot, PilotType::Medusa, V(0, 10)}});
    const EntityRef bot = bots[0], human = PlayerOf(0);
    Place(bot, V(0, 10));
    Follow(bot, human);
    match->Step();
    // No skill to fire: attack and robot skill cooling down, the pilot skill as the case says.
    P(bot).RobotAttackCooldown = P(bot).RobotSkillCooldown = FP::FromInt(1);
    P(bot).PilotSkillCooldown = FP::FromRaw(c.pilotCooldown);
    C(bot).InWater = simkit::QBoolean(c.inWater);
    system.Update(f());
    const std::string what = std::to_string(static_cast<int>(c.robot)) + (c.inWater ? " in water " : " dry ") +
                             std::to_string(c.pilotCooldown);
    if (c.givesUp) {
      EXPECT_EQ(Bot(bot).State, BotState::Roaming) << what;
      EXPECT_EQ(Bot(bot).ChaseBlockTime, PlayerAutoSystem::waterChaseBlock - f().DeltaTime()) << what;
    } else {
      EXPECT_EQ(Bot(bot).State, BotState::Following) << what;
      EXPECT_LE(Bot(bot).ChaseBlockTime, FP{}) << what;
    }
  }
}

TEST_F(PlayerAutoSystemTest, FollowingEnds) {
  enum class Change { Dies, LeavesSight, Hides } const changes[] = {Change::Dies, Change::LeavesSight, Change::Hides};
  for (const Change change : changes) {
    Start({At(V(0, 0))}, {{RobotType::Sharpshooter, PilotType::Medusa, V(0, 10)}});
    const EntityRef bot = bots[0], human = PlayerOf(0);
    Place(bot, V(0, 10));
    Follow(bot, human);
    NoSkills(bot);
    Tick();
    ASSERT_EQ(Bot(bot).State, BotState::Following);
    ASSERT_EQ(Bot(bot).TargetPosition, T(human).Position);
    match->Step();
    const FPVector2 position = T(bot).Position;
    const FPVector2 target = Bot(bot).TargetPosition;
    switch (change) {
      case Change::Dies: C(human).IsDead = simkit::QBoolean(true); break;
      case Change::LeavesSight: T(human).Position = position + V(0, -15.5); break;  // beyond 20 - 5
      case Change::Hides: C(human).BushIndex = 3; break;
    }
    NoSkills(bot);
    system.Update(f());
    switch (change) {
      case Change::Dies:
        EXPECT_EQ(Bot(bot).State, BotState::Roaming);
        break;
      case Change::LeavesSight:
        EXPECT_EQ(Bot(bot).State, BotState::Roaming);
        EXPECT_EQ(Bot(bot).TargetPosition, target);  // not moved
        break;
      case Change::Hides: {
        // Lost from sight: it looks 2 further on, and gives up once there.
        EXPECT_EQ(Bot(bot).State, BotState::Following);
        EXPECT_FALSE(Bot(bot).IsFolloweeVisible);
        const FPVector2 expected = target + (target - position).Normalized() * FP::FromInt(2);
        EXPECT_EQ(Bot(bot).TargetPosition, expected);
        bool roaming = false;
        for (int i = 0; i < 300 && !roaming; ++i) {
          match->Step();
          C(human).BushIndex = 3;
          system.Update(f());
          roaming = Bot(bot).State == BotState::Roaming;
        }
        EXPECT_TRUE(roaming);
        EXPECT_LT(FPVector2::Distance(T(bot).Position, expected), FP::FromInt(2));
        break;
      }
    }
  }
}

// A bot following a visible target keeps off r - 1, r being the smaller of its attack's and its
// pilot skill's DistanceMax as stored (Sharpshooter 8, Medusa 10, Frank 2): within it the bot does
// not steer, beyond it it walks toward its waypoint. Either way it turns one step (lerp factor
// 20 x delta time) toward where it goes, or where its target is.
TEST_F(PlayerAutoSystemTest, FollowingKeepsOffTheShorterReachLessOne) {
  struct Case {
    PilotType pilot;
    double gap;
    bool moves;
  } cases[] = {{PilotType::Medusa, 7, false}, {PilotType::Medusa, 6.5, false}, {PilotType::Medusa, 7.25, true},
               {PilotType::Medusa, 12, true},  {PilotType::Frank, 1, false},    {PilotType::Frank, 1.25, true},
               {PilotType::Frank, 5, true}};
  for (const Case& c : cases) {
    Start({At(V(0, 0))}, {{RobotType::Sharpshooter, c.pilot, V(c.gap, 0)}});
    const EntityRef bot = bots[0], human = PlayerOf(0);
    Place(bot, V(c.gap, 0));
    for (int i = 0; i < 3; ++i) {
      match->Step();
      T(bot).Position = V(c.gap, 0);
      T(bot).Rotation = FP{};
      T(human).Position = V(0, 0);
      B(bot).Velocity = FPVector2{};
      Follow(bot, human);
      NoSkills(bot);
      system.Update(f());
      ASSERT_EQ(Bot(bot).State, BotState::Following) << c.gap;
      ASSERT_EQ(Bot(bot).TargetPosition, V(0, 0));
      if (c.moves) {
        EXPECT_LT(B(bot).Velocity.X, FP{}) << static_cast<int>(c.pilot) << " " << c.gap;
        EXPECT_EQ(B(bot).Velocity.Y, FP{});
      } else {
        EXPECT_EQ(B(bot).Velocity, FPVector2{}) << static_cast<int>(c.pilot) << " " << c.gap;
      }
      const FP toward = Sim::Utilities::GetAngle(V(-1, 0));
      EXPECT_EQ(T(bot).Rotation, simkit::FPMath::LerpAngle(FP{}, toward, FP::FromInt(20) * f().DeltaTime())) << c.gap;
    }
  }
}

// What a bot's search finds on its turn: the nearest character it sees within its room's sight
// (12, 16, 20; the edge counts); in water only a Marine looks.
TEST_F(PlayerAutoSystemTest, TheSearchReachesTheSightOfItsRoomAndInWaterOnlyAMarineSearches) {
  struct Case {
    int32_t rank;
    RobotType robot;
    bool inWater;
    double gap;
    bool follows;
  } cases[] = {{kSenior, RobotType::Sharpshooter, false, 20, true},   {kSenior, RobotType::Sharpshooter, false, 20.25, false},
               {kBeginner, RobotType::Sharpshooter, false, 16, true}, {kBeginner, RobotType::Sharpshooter, false, 16.25, false},
               {kRookie, RobotType::Sharpshooter, false, 12, true},   {kRookie, RobotType::Sharpshooter, false, 12.25, false},
               {kSenior, RobotType::Sharpshooter, true, 5, false},    {kSenior, RobotType::Marine, true, 5, true}};
  for (const Case& c : cases) {
    Start({At(V(0, -20))}, {{c.robot, PilotType::Medusa, V(0, 0)}}, c.rank);
    const EntityRef bot = bots[0], human = PlayerOf(0);
    for (int i = 0; i < 2; ++i) {  // one bot: its turn is every tick
      match->Step();
      Place(bot, V(0, 0));
      T(human).Position = V(0, -c.gap);
      C(bot).InWater = simkit::QBoolean(c.inWater);
      system.Update(f());
    }
    EXPECT_EQ(Bot(bot).State == BotState::Following, c.follows)
        << "rank " << c.rank << " robot " << static_cast<int>(c.robot) << (c.inWater ? " in water " : " dry ") << c.gap;
  }
}

// The robot attack is chosen when the target is no farther than the attack's DistanceMax (8 for
// the Sharpshooter, the edge counts) and, its shot being stopped by walls, no wall stands between.
TEST_F(PlayerAutoSystemTest, TheAttackIsChosenWithinItsReachOverAClearLine) {
  struct Case {
    FPVector2 bot, target;
    bool attacks;
  } cases[] = {{V(0, 0), V(0, -8), true},
               {V(0, 0), V(0, -8.25), false},
               {V(-25, 0), V(-33, 0), false},  // the wall stands at x -31 to -29
               {V(-20, 0), V(-28, 0), true}};
  for (const Case& c : cases) {
    Start({At(c.target)}, {{RobotType::Sharpshooter, PilotType::Medusa, c.bot}});
    const EntityRef bot = bots[0], human = PlayerOf(0);
    match->Step();
    Place(bot, c.bot);
    T(human).Position = c.target;
    Follow(bot, human);
    P(bot).RobotAttackCooldown = FP{};
    P(bot).RobotSkillCooldown = P(bot).PilotSkillCooldown = FP::FromInt(1);
    system.Update(f());
    EXPECT_EQ(Bot(bot).Input.FireState, c.attacks ? FireState::RobotAttack : FireState::None)
        << c.target.X.AsInt() << " " << c.target.Y.RawValue;
  }
}

// Getting unstuck ends after more than 5 s even short of the safe point, and a chase block of 1 s
// follows.
TEST_F(PlayerAutoSystemTest, GettingUnstuckGivesUpAfterFiveSeconds) {
  Start({At(V(0, -38))}, {{}});
  const EntityRef bot = bots[0];
  Place(bot, V(-20, 0));
  const FP dt = f().DeltaTime();
  Bot(bot).State = BotState::PathfindErrorPrevent;
  Bot(bot).TargetPosition = V(20, 0);
  Bot(bot).PathfindErrorPerventStateTime = FP::FromInt(5) - dt - dt;
  match->Step();
  T(bot).Position = V(-20, 0);
  system.Update(f());
  ASSERT_EQ(Bot(bot).PathfindErrorPerventStateTime, FP::FromInt(5) - dt);
  match->Step();
  T(bot).Position = V(-20, 0);
  system.Update(f());
  EXPECT_EQ(Bot(bot).PathfindErrorPerventStateTime, FP::FromInt(5));
  EXPECT_EQ(Bot(bot).State, BotState::PathfindErrorPrevent);  // 5 s is not more than 5
  match->Step();
  T(bot).Position = V(-20, 0);
  system.Update(f());
  EXPECT_EQ(Bot(bot).State, BotState::Roaming);
  EXPECT_EQ(Bot(bot).ChaseBlockTime, FP::FromInt(1));
}

TEST_F(PlayerAutoSystemTest, RoamingStaysInsideTheZoneAndBoundedDrawsNeverHang) {
  Start({At(V(0, -38))}, {{}});
  const EntityRef bot = bots[0];
  // A roomy zone: new targets more than 10 away, 8 inside the edge.
  f().Global()->DangerZoneCenter = V(0, 0);
  f().Global()->DangerZoneRadius = FP::FromInt(35);
  for (int i = 0; i < 3; ++i) {
    Place(bot, V(-20 + 20 * i, 0));
    C(bot).RobotPowerLevel = 0;  // no hunting
    Bot(bot).TargetPosition = T(bot).Position;
    Tick();
    const FPVector2 target = Bot(bot).TargetPosition;
    EXPECT_LT(FPVector2::Distance(target, V(0, 0)), FP::FromInt(27)) << i;
    EXPECT_GT(FPVector2::Distance(target, V(-20 + 20 * i, 0)), FP::FromInt(10)) << i;
  }

  // A zone of radius 5 has no qualifying point: each draw takes the tried point nearest to the
  // centre, so the bot still closes in on it.
  f().Global()->DangerZoneCenter = V(20, 10);
  f().Global()->DangerZoneRadius = FP::FromInt(5);
  Place(bot, V(40, -30));
  C(bot).RobotPowerLevel = 0;
  Bot(bot).TargetPosition = T(bot).Position;
  for (int i = 0; i < 1800; ++i) {
    Tick();
    ASSERT_LE(std::abs(T(bot).Position.X.AsInt()), 50);
  }
  EXPECT_LT(FPVector2::Distance(T(bot).Position, V(20, 10)), FP::FromInt(12));

  // Off the mesh no draw lands: the target stays.
  T(bot).Position = V(400, 400);
  Bot(bot).TargetPosition = V(400, 400);
  match->Step();
  T(bot).Position = V(400, 400);
  system.Update(f());
  EXPECT_EQ(Bot(bot).TargetPosition, V(400, 400));
}

TEST_F(PlayerAutoSystemTest, StuckBotGetsUnstuckAndThenWaitsASecond) {
  // The test map's navigation mesh ignores the wall at x = -30: walking through it gets stuck.
  Start({At(V(40, -38))}, {{}});
  const EntityRef bot = bots[0];
  Place(bot, V(-27, 0));
  C(bot).RobotPowerLevel = 0;
  Bot(bot).TargetPosition = V(-40, 0);
  for (int i = 0; i < 60; ++i) Tick();  // up against the wall
  ASSERT_EQ(Bot(bot).State, BotState::Roaming);
  Bot(bot).PathfindErrorPreventTime = FP{};
  int ticks = 0;
  for (; ticks < 400 && Bot(bot).State != BotState::PathfindErrorPrevent; ++ticks) Tick();
  ASSERT_EQ(Bot(bot).State, BotState::PathfindErrorPrevent);
  EXPECT_NEAR(ticks, 150, 4);  // 2.5 s in Senior rooms
  EXPECT_EQ(Bot(bot).PathfindErrorPerventStateTime, FP{});
  EXPECT_EQ(Bot(bot).PathfindErrorPreventTime, FP{});
  const FPVector2 safe = Bot(bot).TargetPosition;
  EXPECT_NE(safe, V(-40, 0));
  for (ticks = 0; ticks < 400 && Bot(bot).State == BotState::PathfindErrorPrevent; ++ticks) Tick();
  ASSERT_EQ(Bot(bot).State, BotState::Roaming);
  EXPECT_LE(ticks, 5 * 60 + 2);
  EXPECT_EQ(Bot(bot).ChaseBlockTime, PlayerAutoSystem::unstuckChaseBlock);  // set after the timers ran
}

TEST_F(PlayerAutoSystemTest, HealKitBelowHalfAndSkippedBotsKeepTheirInput) {
  Start({At(V(0, -38))}, {{}});
  const EntityRef bot = bots[0];
  Place(bot, V(0, 0));
  P(bot).HealKitCount = 0;  // nothing to use: the button stays visible in the record
  struct Case {
    int32_t hpOutOf1000;
    bool pressed;
  } cases[] = {{499, true}, {500, false}, {1000, false}};
  for (const Case& c : cases) {
    match->Step();
    C(bot).HP = static_cast<int32_t>(static_cast<int64_t>(C(bot).MaxHP) * c.hpOutOf1000 / 1000);
    if (c.hpOutOf1000 == 500 && C(bot).MaxHP % 2) C(bot).HP += 1;
    system.Update(f());
    EXPECT_EQ(Bot(bot).Input.HealKit.WasPressed(), c.pressed) << c.hpOutOf1000;
    EXPECT_EQ(Bot(bot).Input.MovementVector, FPVector2{});
  }

  // A stunned bot writes nothing and does not move on.
  match->Step();
  C(bot).HP = C(bot).MaxHP / 4;
  system.Update(f());
  const Sim::BotData before = Bot(bot);
  ASSERT_TRUE(before.Input.HealKit.WasPressed());
  ASSERT_TRUE(Sim::Characters::AddBuff(f(), bot, Sim::CharacterBuffType::Stun, EntityRef::None(),
                                       simkit::NullableFP::Of(FP::FromInt(1)), FP{}));
  C(bot).HP = C(bot).MaxHP;
  for (int i = 0; i < 10; ++i) {
    match->Step();
    system.Update(f());
    EXPECT_EQ(std::memcmp(&Bot(bot).Input, &before.Input, sizeof(Sim::Input)), 0);
    EXPECT_EQ(Bot(bot).State, before.State);
    EXPECT_EQ(Bot(bot).PathfindErrorPreventTime, before.PathfindErrorPreventTime);
  }
}

}  // namespace
