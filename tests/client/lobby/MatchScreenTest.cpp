// The match screen: "/ingameStart", then the room's map while it counts down: markers at the
// master's spawns, the tap that walks the local marker, the remote markers, NPC and bot previews,
// the counters, and the start point at the room's start.
#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <cstdlib>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "app/gameserver_double/GameServerDouble.h"
#include "client/lobby/LobbyScenes.h"
#include "client/lobby/LobbyScreen.h"
#include "client/lobby/MatchScreen.h"
#include "client/match/FixedPoint.h"
#include "client/match/MatchConnection.h"
#include "client/match/MatchScenes.h"
#include "client/server/ClientStartup.h"
#include "client/server/UserData.h"
#include "client/shell/UIController.h"
#include "platform/engine/Sprite.h"
#include "platform/http/ServerUrl.h"
#include "platform/rooms/LocalHub.h"
#include "platform/services/Analytics.h"
#include "platform/ui/Button.h"
#include "platform/ui/EventSystem.h"
#include "simulation/MatchRuns.h"
#include "simulation/model/Frame.h"
#include "simulation/model/NPC.h"
#include "simulation/specs/SpecPaths.h"
#include "tests/client/match/MatchTestSupport.h"

using namespace Krothals;
using Outcome = MatchConnectionCore::Outcome;

namespace {

constexpr const char* kIngameStart =
    R"({"result":0,"play_token":"tok","robot_trophies":[9,5,1,-1,-3],"pilot_trophies":[8,4,0,-2,-4]})";

struct ServerHolder {
  // Outlives the App: its kept connections close first.
  gameserver::GameServerDouble server;
};

class MatchScreenTest : protected ServerHolder, public matchtest::MatchTest {
 protected:
  static constexpr double kStep = 1.0 / 60;

  MatchScreenTest() {
    if (const char* old = std::getenv(http::ServerUrlVariable)) savedUrl = old;
    setenv(http::ServerUrlVariable, server.Url().c_str(), 1);
    server.Answer("/ingameStart", {.Status = 200, .Body = kIngameStart});
    services::Analytics::SetInstance(&analytics);
    SetUpClient(app);
    SetUpMatch(app);
    SetUpLobby(app);
    RoomsClientFactory::Set([this] { return hub.CreateClient(); });
    SignedInAccount();
    app.Scenes().LoadScene("Lobby");
  }
  ~MatchScreenTest() override {
    simkit::Runner::ShutdownAll();
    peers.clear();
    services::Analytics::SetInstance(nullptr);
    if (savedUrl) {
      setenv(http::ServerUrlVariable, savedUrl->c_str(), 1);
    } else {
      unsetenv(http::ServerUrlVariable);
    }
  }

  // The App's frame, the hub's clock and the peers stepped together.
  void Frames(int count = 1) {
    for (int i = 0; i < count; ++i) {
      hub.Advance(kStep);
      peerClock.Advance(std::chrono::nanoseconds(static_cast<int64_t>(kStep * 1e9)));
      for (auto& peer : peers) {
        peer->Service();
        peer->Step();
      }
      app.Step(kStep);
    }
  }
  void Seconds(double seconds) { Frames(static_cast<int>(seconds / kStep + 0.5)); }
  // Another client of the hub, joining or creating like the App's, with a pilot chosen.
  MatchConnectionCore& Peer(Sim::RankClass rankClass) {
    randoms.push_back(std::make_unique<engine::Random>(100 + randoms.size()));
    MatchConnectionCore::Tables tables{matchtest::ShippedAssets(), {}};
    for (int i = 0; i < 6; ++i) tables.BotNames.push_back({i + 1, "Bot" + std::to_string(i)});
    peers.push_back(std::make_unique<MatchConnectionCore>(hub.CreateClient(), peerClock, *randoms.back(), rankClass,
                                                          std::move(tables), rooms::ConnectSettings{"krothals", "", ""}));
    return *peers.back();
  }
  // Opens the screen and steps until the App's client is in a room. While "/ingameStart" is on its
  // way over loopback, frames of no time poll it, so that no clock runs ahead of the answer.
  MatchScreen* Open() {
    UIController::Instance()->SetScreen<MatchScreen>();
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (!MatchConnection::Instance()->RealtimeClient() && !AnsweredWithoutJoin() &&
           std::chrono::steady_clock::now() < deadline) {
      app.Step(0);
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    for (int i = 0; i < 10 && MatchConnection::Instance()->CurrentMaxPlayerCount() < 1; ++i) Frames();
    Frames(2);
    return UIController::Instance()->GetScreen<MatchScreen>();
  }
  bool AnsweredWithoutJoin() {
    auto* lobby = UIController::Instance()->GetScreen<LobbyScreen>();
    return lobby && lobby->LastRendererChanged().has_value();
  }
  rooms::Client& Client() { return *MatchConnection::Instance()->RealtimeClient(); }

  rooms::LocalHub hub{9};
  engine::ManualClock peerClock;
  std::vector<std::unique_ptr<engine::Random>> randoms;
  std::vector<std::unique_ptr<MatchConnectionCore>> peers;
  services::Analytics analytics;
  std::optional<std::string> savedUrl;
};

TEST_F(MatchScreenTest, ARookieSeesItsMarkerAtTheMastersSpawnTheNPCsAndTheTrophiesToWinOrLose) {
  UserData::HighestTrophy = 100;
  MatchScreen* screen = Open();
  ASSERT_TRUE(screen);
  ASSERT_TRUE(screen->IsDisplayed());
  EXPECT_EQ(*UserData::PlayToken, "tok");
  EXPECT_TRUE(screen->LeftInformation->ActiveSelf());
  // Its own room: it is the master and gives itself a spawn that no bot holds.
  Frames(3);
  const rooms::Player& me = *Client().LocalPlayer();
  ASSERT_TRUE(me.Properties.Contains("PositionIndex"));
  const int32_t spawn = me.Properties.Get<int32_t>("PositionIndex");
  const auto bots = Client().CurrentRoom()->Properties.Get<std::vector<int32_t>>("AIStartPositionIndex");
  EXPECT_EQ(std::count(bots.begin(), bots.end(), spawn), 0);
  EXPECT_EQ(me.Properties.Get<int32_t>("PilotType"), UserData::SelectedPilotIndex);
  ASSERT_EQ(screen->PositionDatas().size(), 1u);
  const auto& local = screen->PositionDatas().begin()->second;
  const simkit::FPVector2 at = matchtest::ShippedSpawns()->PlayerPositions[static_cast<size_t>(spawn)];
  EXPECT_EQ(local.PositionObject->Position(), screen->ToMap(at));
  EXPECT_EQ(local.PositionObject->Border->GetColor(), MatchScreenPositionObject::LocalPlayerBorder);

  // The NPC markers, and the ranks from 1 to players + bots + NPCs with their trophies.
  const int32_t npcs = screen->NPCCount();
  EXPECT_GT(npcs, 0);
  const int32_t worst = 1 + 6 + npcs;
  EXPECT_EQ(screen->PilotHighRankText->Value, "#1");
  EXPECT_EQ(screen->RobotLowRankText->Value, "#" + std::to_string(worst));
  EXPECT_EQ(screen->PilotHighTrophyText->Value, std::to_string(UserData::GetPilotSessionRewardTrophy(1)));
  EXPECT_EQ(screen->RobotLowTrophyText->Value, std::to_string(UserData::GetRobotSessionRewardTrophy(worst)));
  // A Rookie room (10 to 19 s) shows the bots whose thresholds lie above the time left at once.
  const int32_t remain = MatchConnection::Instance()->CurrentRemainTime();
  EXPECT_EQ(screen->AICount(), MatchScreen::BotsRevealed(6, remain, 0));
  EXPECT_GE(screen->AICount(), 3);
  EXPECT_EQ(screen->CountText->Value,
            std::to_string(1 + npcs + screen->AICount()) + "/" + std::to_string(6 + 1 + npcs));
}

TEST_F(MatchScreenTest, TheNPCPreviewIsWhereTheMatchPlacesItsNPCsForTheSeed) {
  const auto& assets = matchtest::ShippedAssets();
  const auto* spawns = matchtest::ShippedSpawns();
  const auto* npcs = assets->FindAsset<Sim::NPCSpec>(Sim::SpecPaths::NPCList);
  ASSERT_TRUE(spawns && npcs);
  for (int32_t seed : {1, -77, 123456789}) {
    std::vector<MatchScreen::NPCMarker> preview = MatchScreen::NPCPreview(seed, *spawns, *npcs);
    ASSERT_EQ(preview.size(), npcs->Items.size());
    Sim::RuntimeConfig config = Sim::BuildRuntimeConfig(Sim::GameMode::Solo, seed, 6, assets.get());
    Sim::MatchFactory factory(simkit::KitSettings::Default(), {}, assets);
    simkit::RunnerStartParameters parameters;
    parameters.ConfigBytes = Sim::RuntimeConfig::ToByteArray(config).Value();
    auto runner = simkit::Runner::StartGame(parameters, factory);
    ASSERT_TRUE(runner) << runner.Error();
    auto& frame = static_cast<Sim::Frame&>(runner.Value()->VerifiedFrame());
    std::multiset<std::pair<int64_t, int64_t>> placed, shown;
    frame.ForEach<Sim::NPC>([&](simkit::EntityRef, Sim::NPC& npc) {
      placed.insert({npc.CenterPosition.X.RawValue, npc.CenterPosition.Y.RawValue});
    });
    for (const auto& m : preview) shown.insert({m.Position.X.RawValue, m.Position.Y.RawValue});
    EXPECT_EQ(placed, shown) << "seed " << seed;
    simkit::Runner::ShutdownAll();
  }
}

TEST(MatchScreenBotsTest, BotsAreRevealedAtTheirClassesThresholds) {
  // 4 bots: one a frame at 23, 17, 11 and 5 s.
  EXPECT_EQ(MatchScreen::BotsRevealed(4, 24, 0), 0);
  EXPECT_EQ(MatchScreen::BotsRevealed(4, 23, 0), 1);
  EXPECT_EQ(MatchScreen::BotsRevealed(4, 3, 0), 1);  // at most one per frame
  EXPECT_EQ(MatchScreen::BotsRevealed(4, 3, 1), 2);
  EXPECT_EQ(MatchScreen::BotsRevealed(4, 12, 2), 2);
  EXPECT_EQ(MatchScreen::BotsRevealed(4, 11, 2), 3);
  EXPECT_EQ(MatchScreen::BotsRevealed(4, 5, 3), 4);
  EXPECT_EQ(MatchScreen::BotsRevealed(4, 0, 4), 4);
  // 5 bots: below 30, 24, 18, 12, 6, several at once.
  EXPECT_EQ(MatchScreen::BotsRevealed(5, 30, 0), 0);
  EXPECT_EQ(MatchScreen::BotsRevealed(5, 29, 0), 1);
  EXPECT_EQ(MatchScreen::BotsRevealed(5, 24, 1), 1);
  EXPECT_EQ(MatchScreen::BotsRevealed(5, 23, 1), 2);
  EXPECT_EQ(MatchScreen::BotsRevealed(5, 11, 0), 4);
  EXPECT_EQ(MatchScreen::BotsRevealed(5, 5, 0), 5);
  // 6 bots: below 30, 25, 20, 15, 10, 5.
  EXPECT_EQ(MatchScreen::BotsRevealed(6, 19, 0), 3);
  EXPECT_EQ(MatchScreen::BotsRevealed(6, 15, 3), 3);
  EXPECT_EQ(MatchScreen::BotsRevealed(6, 14, 3), 4);
  EXPECT_EQ(MatchScreen::BotsRevealed(6, 4, 2), 6);
}

TEST_F(MatchScreenTest, ASeniorRoomCountsPlayersBotsAndNPCs) {
  UserData::HighestTrophy = 900;
  MatchScreen* screen = Open();
  ASSERT_TRUE(screen && screen->IsDisplayed());
  const int32_t npcs = screen->NPCCount();
  Frames();
  EXPECT_EQ(screen->AICount(), 0);  // 30 s left: the first of four shows at 23
  EXPECT_EQ(screen->CountText->Value, std::to_string(1 + npcs) + "/" + std::to_string(18 + 4 + npcs));
  EXPECT_EQ(screen->RemainText->Value, "30");
  Seconds(7.5);
  EXPECT_EQ(screen->AICount(), 1);
}

TEST_F(MatchScreenTest, ATapOnATransparentPartOfTheMapIsPulledToTheMapAndTheMarkerWalksThere) {
  UserData::HighestTrophy = 100;
  MatchScreen* screen = Open();
  ASSERT_TRUE(screen);
  Frames(3);
  // The map's left half is transparent.
  auto sprite = std::make_shared<engine::Sprite>(2, 1);
  sprite->AlphaMask = {0, 255};
  screen->MapClickArea->SetSprite(sprite);
  const auto& local = screen->PositionDatas().begin()->second;
  // A tap on the map's transparent left half, level with the screen's centre (360), is pulled
  // right by 6 pixels a step until it lands on the opaque half, which starts at x = 640 - 8.
  ui::EventSystem::Of(app).Tap({400, 360});
  Frames();
  const ui::Vector2 target = local.TargetPosition;
  EXPECT_GE(target.X, -8.0f);
  EXPECT_LT(target.X, -8.0f + 7);
  EXPECT_NEAR(target.Y, 0.0f, 0.01f);
  EXPECT_TRUE(screen->PlayerTargetPositionObject->GetGameObject().ActiveSelf());
  // The marker walks there at 15.75 units a second and reports where it is every frame.
  const ui::Vector2 from = local.PositionObject->Position();
  Frames(60);
  const ui::Vector2 now = local.PositionObject->Position();
  const float walked = std::hypot(now.X - from.X, now.Y - from.Y);
  const float distance = std::hypot(target.X - from.X, target.Y - from.Y);
  EXPECT_NEAR(walked, std::min(distance, 15.75f), 0.05f);
  Frames();
  const ui::Vector2 reported = screen->ToMap(Client().LocalPlayer()->Properties.Get<float>("PositionX"),
                                             Client().LocalPlayer()->Properties.Get<float>("PositionY"));
  EXPECT_NEAR(reported.X, local.PositionObject->Position().X, 0.3f);
  EXPECT_NEAR(reported.Y, local.PositionObject->Position().Y, 0.3f);
}

TEST_F(MatchScreenTest, AtTheRoomsStartTheStartPointComesBackFromTheLastEchoOfTheMarkerAtRest) {
  UserData::HighestTrophy = 100;
  MatchScreen* screen = Open();
  ASSERT_TRUE(screen);
  Frames(3);
  // A tap 20 units beside the marker, so that it arrives well before the room starts.
  const auto& local = screen->PositionDatas().begin()->second;
  const ui::Vector2 spawn = local.PositionObject->Position();
  ui::EventSystem::Of(app).Tap({640 + spawn.X + 20, 360 + spawn.Y});
  Frames();
  ASSERT_NE(local.TargetPosition, spawn);
  for (int i = 0; i < 1200 && local.PositionObject->Position() != local.TargetPosition; ++i) Frames();
  Frames(5);  // the marker has arrived and rests
  ASSERT_EQ(local.PositionObject->Position(), local.TargetPosition);
  ASSERT_TRUE(screen->ShouldUpdateMap());
  const ui::Vector2 rest = screen->FromMap(local.TargetPosition);
  // The room starts; the lobby scene (the screen with it) gives way to the loading scene.
  engine::Ref<MatchScreen> live = screen;
  for (int i = 0; i < 1500 && live && live->ShouldUpdateMap(); ++i) Frames();
  for (int i = 0; i < 600 && simkit::Runner::All().empty(); ++i) Frames();
  ASSERT_EQ(simkit::Runner::All().size(), 1u);
  simkit::Runner& runner = *simkit::Runner::Default();
  Frames(10);
  auto& frame = static_cast<Sim::Frame&>(runner.VerifiedFrame());
  ASSERT_TRUE(frame.PlayerDataOf(simkit::PlayerRef::FromSlot(0)));
  auto player = Sim::RuntimePlayer::FromByteArray(*frame.PlayerDataOf(simkit::PlayerRef::FromSlot(0))->Bytes);
  ASSERT_TRUE(player);
  EXPECT_EQ(player->StartPosition, FixedPoint::FromFloat(rest.X, rest.Y));
  EXPECT_NE(player->StartPosition, simkit::FPVector2{});
}

TEST_F(MatchScreenTest, AJoinerSeesTheMastersMarkerFollowingItsReportsAndTakesOverAsMaster) {
  UserData::HighestTrophy = 400;  // Beginner
  MatchConnectionCore& master = Peer(Sim::RankClass::Beginner);
  Frames(4);
  ASSERT_TRUE(master.InRoom());
  MatchScreen* screen = Open();
  ASSERT_TRUE(screen);
  ASSERT_EQ(Client().CurrentRoom()->PlayerCount(), 2);
  // The peer is the master: it gives both a spawn; its own marker needs its pilot too.
  std::map<int32_t, int32_t> sent;
  master.AssignSpawns(sent, *matchtest::ShippedSpawns());
  master.Client()->SetPlayerProperties(master.Client()->LocalActorNumber(), {{"PilotType", int32_t{4}}});
  Frames(3);
  ASSERT_EQ(screen->PositionDatas().size(), 2u);
  const auto& remote = screen->PositionDatas().at(master.Client()->LocalActorNumber());
  EXPECT_EQ(remote.PositionObject->Border->GetColor(), MatchScreenPositionObject::EnemyBorder);
  const int32_t mine = Client().LocalPlayer()->Properties.Get<int32_t>("PositionIndex");
  const int32_t theirs = master.LocalPlayer()->Properties.Get<int32_t>("PositionIndex");
  EXPECT_NE(mine, theirs);
  // The remote marker follows the peer's reports smoothly; values off the map leave it in place.
  master.Client()->SetPlayerProperties(master.Client()->LocalActorNumber(), {{"PositionX", 10.0f}, {"PositionY", 10.0f}});
  Seconds(2);
  EXPECT_NEAR(remote.PositionObject->Position().X, screen->ToMap(10, 10).X, 0.5f);
  master.Client()->SetPlayerProperties(master.Client()->LocalActorNumber(),
                                       {{"PositionX", std::numeric_limits<float>::infinity()}, {"PositionY", 1e9f}});
  Seconds(1);
  EXPECT_NEAR(remote.PositionObject->Position().X, screen->ToMap(10, 10).X, 0.5f);
  EXPECT_NEAR(remote.PositionObject->Position().Y, screen->ToMap(10, 10).Y, 0.5f);

  // The master leaves: the App's client takes over, assigning a third player a free spawn.
  hub.Drop(*master.Client());
  Frames(3);
  EXPECT_TRUE(Client().IsMasterClient());
  EXPECT_EQ(screen->PositionDatas().size(), 1u);  // the leaver's marker is gone
  MatchConnectionCore& late = Peer(Sim::RankClass::Beginner);
  Frames(6);
  ASSERT_TRUE(late.InRoom());
  ASSERT_TRUE(late.LocalPlayer()->Properties.Contains("PositionIndex"));
  const int32_t lateSpawn = late.LocalPlayer()->Properties.Get<int32_t>("PositionIndex");
  EXPECT_NE(lateSpawn, mine);
  const auto bots = Client().CurrentRoom()->Properties.Get<std::vector<int32_t>>("AIStartPositionIndex");
  EXPECT_EQ(std::count(bots.begin(), bots.end(), lateSpawn), 0);
}

TEST_F(MatchScreenTest, AFailedStartOrJoinGoesBackToTheLobbyScreen) {
  server.Answer("/ingameStart", {.Status = 200, .Body = R"({"result":101})"});
  Open();
  Frames(2);
  auto* lobby = UIController::Instance()->GetScreen<LobbyScreen>();
  EXPECT_EQ(lobby->LastRendererChanged(), std::optional<bool>(false));
  EXPECT_TRUE(lobby->GetGameObject().ActiveSelf());
  EXPECT_FALSE(UIController::Instance()->GetScreen<MatchScreen>()->GetGameObject().ActiveSelf());
  EXPECT_EQ(MatchConnection::Instance()->RealtimeClient(), nullptr);  // no join
}

TEST_F(MatchScreenTest, ABackButtonSwitchesToTheLobbyScreenAndRendersTheUnitsWithoutTheSignature) {
  UIController& controller = *UIController::Instance();
  auto* lobby = controller.GetScreen<LobbyScreen>();
  controller.GetScreen<MatchScreen>()->GetGameObject().SetActive(false);
  engine::GameObject* back = app.CreateObject("Back", &controller.GetGameObject());
  back->AddComponent<ui::RectTransform>()->SizeDelta = {80, 80};
  back->AddComponent<ui::Image>();
  auto* button = back->AddComponent<ui::Button>();
  back->AddComponent<ScreenBackButton>()->BackButton = button;
  Frames();  // its Start
  lobby->GetGameObject().SetActive(false);
  ASSERT_TRUE(ui::EventSystem::Of(app).Click(*back));
  EXPECT_FALSE(lobby->LastRendererChanged());  // the callback follows the screen's loading
  Frames(2);
  EXPECT_TRUE(lobby->GetGameObject().ActiveSelf());
  EXPECT_EQ(lobby->LastRendererChanged(), std::optional<bool>(false));
}

}  // namespace
