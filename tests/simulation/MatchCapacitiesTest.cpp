// A match's frames take their capacities from the content's simulation configuration: every runner
// lays them out alike whatever settings its caller passes, passing one still stops the match with a
// message naming the store, and a match holds no more players and bots than the capacities are
// worked out for.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "platform/simkit/AssetId.h"
#include "platform/simkit/ComponentRegistry.h"
#include "platform/simkit/SimulationConfig.h"
#include "simulation/HeadlessMatch.h"
#include "simulation/LocalMatch.h"
#include "simulation/MatchRuns.h"
#include "simulation/content/ContentLoader.h"
#include "simulation/model/Frame.h"
#include "simulation/model/RuntimePlayer.h"
#include "simulation/specs/SpecPaths.h"

namespace {

using nlohmann::json;

std::vector<Sim::Content::ContentFile> ContentFiles() {
  auto files = Sim::Content::ReadContentDirectory(KROTHALS_CONTENT_DIR);
  EXPECT_TRUE(files) << (files ? "" : files.Error());
  return files ? files.Value() : std::vector<Sim::Content::ContentFile>{};
}

// The shipped content with its simulation configuration edited.
std::shared_ptr<const simkit::AssetDB> ContentWithConfig(const std::function<void(json&)>& edit) {
  std::vector<Sim::Content::ContentFile> files = ContentFiles();
  for (auto& file : files) {
    if (file.Name.find("SimulationConfig.json") == std::string::npos) continue;
    json document = json::parse(file.Text);
    edit(document["fields"]);
    file.Text = document.dump();
  }
  auto db = Sim::Content::LoadContent(files, "content");
  EXPECT_TRUE(db) << (db ? "" : db.Error());
  return db ? db.Value() : nullptr;
}

std::shared_ptr<const simkit::AssetDB> Shipped() {
  static const auto db = ContentWithConfig([](json&) {});
  return db;
}

const simkit::SimulationConfig& ShippedConfig() {
  return *Shipped()->FindAsset<simkit::SimulationConfig>(Sim::SpecPaths::SimulationConfig);
}

std::vector<uint8_t> SoloConfigBytes(const simkit::AssetDB& assets, int32_t bots = 4) {
  Sim::RuntimeConfig config = Sim::BuildRuntimeConfig(Sim::GameMode::Solo, 5, bots, &assets);
  return Sim::RuntimeConfig::ToByteArray(config).Value();
}

std::vector<std::vector<uint8_t>> Humans(const simkit::AssetDB& assets, int32_t count, int32_t bots = 4) {
  std::vector<std::vector<uint8_t>> players;
  for (int32_t i = 0; i < count; ++i) {
    Sim::RuntimePlayer p;
    p.StartPosition = Sim::BuiltHumanStart(Sim::GameMode::Solo, 5, bots, i, &assets);
    players.push_back(Sim::RuntimePlayer::ToByteArray(p).Value());
  }
  return players;
}

// The layout's capacities are the configuration's, store by store.
void ExpectLaidOutBy(const simkit::FrameLayout& layout, const simkit::SimulationConfig& config) {
  EXPECT_EQ(layout.EntityCapacity, config.EntityCapacity);
  EXPECT_EQ(layout.HeapBytes, config.HeapBytes);
  const auto& types = simkit::ComponentRegistry::Instance().Components();
  ASSERT_EQ(types.size(), layout.Stores.size());
  for (size_t s = 0; s < types.size(); ++s) {
    const auto it = config.ComponentCapacities.find(types[s].Name);
    const int32_t expected =
        it == config.ComponentCapacities.end() ? simkit::KitSettings::Default().DefaultComponentCapacity : it->second;
    EXPECT_EQ(layout.Stores[s].Capacity, expected) << types[s].Name;
  }
}

TEST(MatchCapacitiesTest, TheShippedConfigurationNamesEveryStore) {
  Sim::Frame::MakeLayout(simkit::KitSettings::Default());  // registers the components
  for (const auto& type : simkit::ComponentRegistry::Instance().Components())
    EXPECT_EQ(ShippedConfig().ComponentCapacities.count(type.Name), 1u) << type.Name;
}

TEST(MatchCapacitiesTest, EveryRunnerGetsTheContentsCapacitiesWhateverItsCallerPasses) {
  simkit::KitSettings large;
  large.EntityCapacity = 4096;
  large.DefaultComponentCapacity = 3;
  large.HeapBytes = 1 << 20;
  large.ComponentCapacities["Projectile"] = 1;
  large.DeltaTime = simkit::FP::FromRaw(546);
  large.WorkerCount = 2;
  for (const simkit::KitSettings& caller : {simkit::KitSettings::Default(), large}) {
    SCOPED_TRACE(caller.EntityCapacity);
    const std::vector<uint8_t> config = SoloConfigBytes(*Shipped());

    Sim::MatchFactory factory(caller, {}, Shipped());
    auto match = factory.Create(config);
    ASSERT_TRUE(match) << match.Error();
    ExpectLaidOutBy(match.Value().MakeFrame()->Layout(), ShippedConfig());
    EXPECT_EQ(match.Value().Start.DeltaTime, caller.DeltaTime);  // the tick stays the caller's

    auto local = Sim::LocalMatch::Create(config, Humans(*Shipped(), 1), caller, Shipped());
    ASSERT_TRUE(local) << local.Error();
    ExpectLaidOutBy(local.Value()->CurrentFrame().Layout(), ShippedConfig());

    auto settings = Sim::MatchSettings(caller, Sim::RuntimeConfig::FromByteArray(config).Value(), Shipped().get());
    ASSERT_TRUE(settings) << settings.Error();
    ExpectLaidOutBy(*Sim::Frame::MakeLayout(settings.Value()), ShippedConfig());
  }
}

TEST(MatchCapacitiesTest, ASetUpNamingAnotherAssetAsItsConfigurationIsRefused) {
  Sim::RuntimeConfig config = Sim::BuildRuntimeConfig(Sim::GameMode::Solo, 5, 0, Shipped().get());
  config.SimulationConfig.Id = *simkit::AssetIdOfPath(Sim::SpecPaths::Map1);
  Sim::MatchFactory factory(simkit::KitSettings::Default(), {}, Shipped());
  auto match = factory.Create(Sim::RuntimeConfig::ToByteArray(config).Value());
  ASSERT_FALSE(match);
  EXPECT_NE(match.Error().find("SimulationConfig: "), std::string::npos) << match.Error();
  EXPECT_NE(match.Error().find("is no simulation configuration"), std::string::npos) << match.Error();

  // Named by its own id it is the one used.
  config.SimulationConfig.Id = ShippedConfig().Id;
  auto named = factory.Create(Sim::RuntimeConfig::ToByteArray(config).Value());
  ASSERT_TRUE(named) << named.Error();
  ExpectLaidOutBy(named.Value().MakeFrame()->Layout(), ShippedConfig());
}

TEST(MatchCapacitiesTest, PassingAContentCapacityStopsTheRunNamingTheStore) {
  // Whatever the caller's settings allow, the content's one-shot store is what the run has.
  const auto tiny = ContentWithConfig([](json& fields) { fields["ComponentCapacities"]["Projectile"] = 1; });
  ASSERT_TRUE(tiny);
  Sim::MatchRunSetup setup;
  setup.ConfigBytes = SoloConfigBytes(*tiny);
  setup.Players = Humans(*tiny, 4);
  setup.Assets = tiny;
  setup.Settings.DefaultComponentCapacity = 4096;
  setup.Settings.ComponentCapacities["Projectile"] = 4096;
  const Sim::RunSummary run = Sim::RunSyncTest(setup, 900);
  EXPECT_EQ(run.Error, "component store Projectile is full (capacity 1)");
  EXPECT_LT(run.Ticks, 900);
}

}  // namespace

TEST(MatchCapacitiesTest, AMatchHoldsAtMost22PlayersAndBotsTogether) {
  struct Case {
    int32_t Humans, Bots;
    std::string Error;  // of the session's creation; empty when it starts
  };
  const Case cases[] = {
      {18, 4, ""},
      {19, 4, "session: player count 19 beyond the match's 18"},
      {22, 0, ""},
      {13, 10, "session: player count 13 beyond the match's 12"},
      {12, 10, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.Humans) + " humans, " + std::to_string(c.Bots) + " bots");
    Sim::MatchRunSetup setup;
    setup.ConfigBytes = SoloConfigBytes(*Shipped(), c.Bots);
    setup.Players = Humans(*Shipped(), c.Humans, c.Bots);
    setup.Assets = Shipped();
    EXPECT_EQ(Sim::RunSyncTest(setup, 1).Error, c.Error);
  }
}

TEST(MatchCapacitiesTest, ALocalMatchHoldsNoMorePlayersThanASession) {
  const std::vector<uint8_t> config = SoloConfigBytes(*Shipped(), 6);
  EXPECT_TRUE(Sim::LocalMatch::Create(config, Humans(*Shipped(), 16, 6), {}, Shipped()));
  auto refused = Sim::LocalMatch::Create(config, Humans(*Shipped(), 17, 6), {}, Shipped());
  ASSERT_FALSE(refused);
  EXPECT_EQ(refused.Error(), "players: 17 beyond the match's 16 (at most 22 players and bots together)");
}
