#pragma once
// A local match for the player and environment passes: the real content on a small test map
// (100 x 80 units, open but for a patch of water overlapping a bush tagged 7, a bush tagged "big",
// a building tagged 12 and a wall). Humans join through their set-up records and play from
// per-slot inputs the test sets before each tick.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/simkit/AssetDB.h"
#include "platform/simkit/AssetId.h"
#include "platform/simkit/KitSettings.h"
#include "platform/simkit/PhysicsBody2D.h"
#include "platform/simkit/Transform2D.h"
#include "simulation/LocalMatch.h"
#include "simulation/content/ContentLoader.h"
#include "tests/simulation/RoomyContent.h"
#include "simulation/model/Character.h"
#include "simulation/model/Player.h"
#include "simulation/model/RuntimeConfig.h"
#include "simulation/model/RuntimePlayer.h"

namespace PlayersTest {

using simkit::EntityRef;
using simkit::FP;
using simkit::FPVector2;

inline FP F(double v) { return FP::FromRaw(static_cast<int64_t>(v * 65536.0)); }  // test values only
inline FPVector2 V(double x, double y) { return {F(x), F(y)}; }

inline constexpr const char* kTestMap = "Resources/DB/PlayersTestMap";

inline const char* kMap = R"({
  "path": "Resources/DB/PlayersTestMap", "type": "Map", "entities": [],
  "WorldSizeX": 100, "WorldSizeY": 80, "GridSize": 8,
  "StaticColliders": [
    {"Position": {"X": 40, "Y": 30}, "Layer": 4, "IsTrigger": true, "Shape": {"Type": "Box", "Extents": {"X": 4, "Y": 4}}},
    {"Position": {"X": 46, "Y": 30}, "Layer": 10, "IsTrigger": true, "Tag": "7", "Shape": {"Type": "Box", "Extents": {"X": 4, "Y": 4}}},
    {"Position": {"X": 40, "Y": 10}, "Layer": 10, "IsTrigger": true, "Tag": "big", "Shape": {"Type": "Box", "Extents": {"X": 2, "Y": 2}}},
    {"Position": {"X": 40, "Y": -10}, "Layer": 15, "IsTrigger": true, "Tag": "12", "Shape": {"Type": "Box", "Extents": {"X": 3, "Y": 3}}},
    {"Position": {"X": -30, "Y": 0}, "Layer": 11, "Shape": {"Type": "Box", "Extents": {"X": 1, "Y": 30}}}
  ],
  "NavMeshes": [{"Name": "Main",
                 "Vertices": [{"X": -49, "Y": -39}, {"X": 49, "Y": -39}, {"X": 49, "Y": 39}, {"X": -49, "Y": 39}],
                 "Triangles": [{"Vertices": [0, 1, 2]}, {"Vertices": [0, 2, 3]}]}]
})";

inline const char* kSpawn = R"({
  "path": "Resources/DB/PlayersTestMap_SpawnPosition", "type": "SpawnPositionSpec",
  "fields": {"PlayerPositions": [{"X": 0, "Y": -20}], "NPCPositions": [{"X": 0, "Y": 20}, {"X": 8, "Y": 20}, {"X": -8, "Y": 20}],
             "NPCRotations": [0, 0, 0], "RobotPowerLevel1Positions": [{"X": 5, "Y": -20}],
             "RobotPowerLevel2Positions": [], "RobotPowerLevel3Positions": [], "PilotPowerLevel1Positions": [],
             "PilotPowerLevel2Positions": [], "PilotPowerLevel3Positions": [], "ShieldLevel1Positions": [],
             "ShieldLevel2Positions": [], "ShieldLevel3Positions": []}
})";

// The real content with the test's map and its spawn points.
inline std::shared_ptr<const simkit::AssetDB> TestContent() {
  static std::shared_ptr<const simkit::AssetDB> db = [] {
    auto files = Sim::Content::ReadContentDirectory(KROTHALS_CONTENT_DIR);
    if (!files) {
      ADD_FAILURE() << files.Error();
      return std::shared_ptr<const simkit::AssetDB>();
    }
    std::vector<Sim::Content::ContentFile> content = files.Value();
    testcontent::GiveRoom(content);  // the tests place characters, shots and items of their own
    content.push_back({"PlayersTestMap.json", kMap});
    content.push_back({"PlayersTestMap_SpawnPosition.json", kSpawn});
    auto loaded = Sim::Content::LoadContent(content, "test content");
    if (!loaded) ADD_FAILURE() << loaded.Error();
    return loaded ? loaded.Value() : nullptr;
  }();
  return db;
}

inline Sim::RuntimeConfig TestConfig(int32_t rankClass = 0) {
  Sim::RuntimeConfig config;
  config.Seed = 7;
  config.Map.Id = *simkit::AssetIdOfPath(kTestMap);
  config.GameMode = Sim::GameMode::Tutorial;  // Playing from tick 1, no bots, zone, NPCs or trains
  config.RoomRankClass = rankClass;
  return config;
}

inline std::vector<uint8_t> ConfigBytes(int32_t rankClass = 0) {
  Sim::RuntimeConfig config = TestConfig(rankClass);
  return Sim::RuntimeConfig::ToByteArray(config).Value();
}

inline std::vector<uint8_t> Bytes(const Sim::RuntimePlayer& p) { return Sim::RuntimePlayer::ToByteArray(p).Value(); }

inline Sim::RuntimePlayer At(FPVector2 start, Sim::RobotType robot = Sim::RobotType::Guardian,
                             Sim::PilotType pilot = Sim::PilotType::Frank) {
  Sim::RuntimePlayer p;
  p.Name = "p";
  p.StartPosition = start;
  p.RobotType = robot;
  p.PilotType = pilot;
  return p;
}

class PlayersFixture : public ::testing::Test {
 protected:
  // Starts the match with one human per record; they arrive on the first tick (Step()).
  void StartMatch(std::vector<Sim::RuntimePlayer> players, simkit::KitSettings settings = {}, int32_t rankClass = 0) {
    std::vector<std::vector<uint8_t>> bytes;
    for (const auto& p : players) bytes.push_back(Bytes(p));
    inputs.assign(players.size(), Sim::Input{});
    auto created = Sim::LocalMatch::Create(ConfigBytes(rankClass), std::move(bytes),
                                           std::move(settings), TestContent());
    ASSERT_TRUE(created) << created.Error();
    match = std::move(created).Value();
    match->Inputs = [this](int32_t slot, int32_t, Sim::Input& input) {
      if (static_cast<size_t>(slot) < inputs.size()) input = inputs[static_cast<size_t>(slot)];
    };
  }
  void Step(int ticks = 1) {
    for (int i = 0; i < ticks; ++i) match->Step();
  }
  Sim::Frame& f() { return match->CurrentFrame(); }

  // The entity of the human in `slot`, or none.
  EntityRef PlayerOf(int32_t slot) {
    EntityRef found;
    f().ForEach<Sim::Player>([&](EntityRef e, Sim::Player& p) {
      if (p.PlayerRef == simkit::PlayerRef::FromSlot(slot)) found = e;
    });
    return found;
  }
  int32_t PlayerCount() { return f().Count<Sim::Player>(); }
  Sim::Player& P(EntityRef e) { return f().Get<Sim::Player>(e); }
  Sim::Character& C(EntityRef e) { return f().Get<Sim::Character>(e); }
  simkit::Transform2D& T(EntityRef e) { return f().Get<simkit::Transform2D>(e); }
  simkit::PhysicsBody2D& B(EntityRef e) { return f().Get<simkit::PhysicsBody2D>(e); }

  // Holds Fire (HealKit) of slot `slot` down or up from the next tick on: the input sent carries
  // only down or up, and the frame counts a press on the tick the button goes down.
  static simkit::Button Down(bool down) { return down ? simkit::Button{0, 1, 1} : simkit::Button{1, 0, 1}; }
  void Fire(int32_t slot, bool down) { inputs[static_cast<size_t>(slot)].Fire = Down(down); }
  void HealKit(int32_t slot, bool down) { inputs[static_cast<size_t>(slot)].HealKit = Down(down); }

  std::unique_ptr<Sim::LocalMatch> match;
  std::vector<Sim::Input> inputs;
};

}  // namespace PlayersTest
