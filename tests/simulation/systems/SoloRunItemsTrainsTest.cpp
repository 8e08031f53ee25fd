// A whole Solo match of one idle human (3 minutes at 60 ticks a second) through LocalMatch: the
// run repeats exactly, and its last frame still holds the train's four cars and placed items.
#include <gtest/gtest.h>

#include <memory>
#include <set>
#include <vector>

#include "platform/simkit/AssetId.h"
#include "simulation/LocalMatch.h"
#include "simulation/content/ContentLoader.h"
#include "simulation/model/Item.h"
#include "simulation/model/RuntimeConfig.h"
#include "simulation/model/RuntimePlayer.h"
#include "simulation/model/Train.h"

namespace {

using simkit::EntityRef;

constexpr int kTicks = 10800;
// Each of the two power kinds gives 25 (20 + 4 + 1) and the shields 13 (10 + 2 + 1), so 25 + 25 +
// 13 = 63. The number also serves as the highest item index that counts as placed.
constexpr int16_t kPlacedItems = 63;  // 20 + 4 + 1 of each power kind, 10 + 2 + 1 shields

struct RunResult {
  uint64_t Checksum = 0;
  std::set<int16_t> TrainIndexes;
  int32_t Cars = 0;
  int32_t PlacedItemsLeft = 0;
  int16_t ItemIndex = 0;
};

RunResult RunSoloMatch() {
  // Loaded once and shared by both runs, so they read the very same content. A failed load is kept
  // as null and not tried again.
  static std::shared_ptr<const simkit::AssetDB> db = [] {
    auto loaded = Sim::Content::LoadContentDirectory(KROTHALS_CONTENT_DIR);
    if (!loaded) ADD_FAILURE() << loaded.Error();
    return loaded ? loaded.Value() : nullptr;
  }();
  Sim::RuntimeConfig config;
  config.Seed = 1;
  config.GameMode = Sim::GameMode::Solo;
  config.Map.Id = *simkit::AssetIdOfPath("Resources/DB/Map1");
  Sim::RuntimePlayer player;
  player.Name = "p";
  player.RobotType = Sim::RobotType::Marine;
  player.RobotLevel = 3;
  // The match takes its config and players as serialized bytes; one entry in the outer list is one
  // player.
  std::vector<std::vector<uint8_t>> players{Sim::RuntimePlayer::ToByteArray(player).Value()};
  auto created = Sim::LocalMatch::Create(Sim::RuntimeConfig::ToByteArray(config).Value(), std::move(players),
                                         simkit::KitSettings::Default(), db);
  RunResult r;
  if (!created) {
    ADD_FAILURE() << created.Error();
    return r;
  }
  auto match = std::move(created).Value();
  for (int i = 0; i < kTicks; ++i) match->Step();
  Sim::Frame& f = match->CurrentFrame();
  r.Checksum = f.CalculateChecksum();
  f.ForEach<Sim::Train>([&](EntityRef, Sim::Train& t) {
    ++r.Cars;
    // The set drops repeats, so four cars of which two share an index would still count as 4 in
    // Cars but leave three entries here.
    r.TrainIndexes.insert(t.TrainIndex);
  });
  // The comparison adds 1 or 0: an item with index 63 counts, one with index 64 does not.
  f.ForEach<Sim::Item>([&](EntityRef, Sim::Item& item) { r.PlacedItemsLeft += item.Index <= kPlacedItems; });
  r.ItemIndex = f.Global()->ItemIndex;
  return r;
}

TEST(SoloRunItemsTrainsTest, AWholeMatchRepeatsAndEndsWithTheTrainAndThePlacedItems) {
  const RunResult a = RunSoloMatch();
  EXPECT_EQ(a.Cars, 4);
  EXPECT_EQ(a.TrainIndexes, (std::set<int16_t>{0, 1, 2, 3}));
  EXPECT_GT(a.PlacedItemsLeft, 0);
  EXPECT_LE(a.PlacedItemsLeft, kPlacedItems);
  EXPECT_GE(a.ItemIndex, kPlacedItems);
  // Runs in the same process with the same seed, so state left behind by the first match would
  // show up as a different checksum.
  const RunResult b = RunSoloMatch();
  EXPECT_EQ(a.Checksum, b.Checksum);
  EXPECT_EQ(a.PlacedItemsLeft, b.PlacedItemsLeft);
}

}  // namespace
