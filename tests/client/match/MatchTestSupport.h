#pragma once
// Shared pieces of the match-client tests: the shipped match content loaded once, an App on a
// manual clock with the built data tables, and the process-wide state (account, runners, content,
// rooms-client factory) forgotten around each test.
#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/gameserver_double/GameServerDouble.h"
#include "client/match/IngameController.h"
#include "client/match/MatchConnection.h"
#include "client/match/MatchContent.h"
#include "client/match/MatchScenes.h"
#include "client/match/RoomsClientFactory.h"
#include "client/server/ClientStartup.h"
#include "client/server/UnitData.h"
#include "client/shell/CommonPopup.h"
#include "client/server/UserData.h"
#include "platform/engine/App.h"
#include "platform/engine/Random.h"
#include "platform/http/ServerUrl.h"
#include "platform/rooms/LocalHub.h"
#include "platform/services/Analytics.h"
#include "platform/simkit/Runner.h"
#include "simulation/content/ContentLoader.h"
#include "simulation/model/Frame.h"
#include "simulation/model/Player.h"
#include "simulation/specs/SpawnPositionSpec.h"
#include "tests/client/server/ServerTestSupport.h"
#include "tests/simulation/RoomyContent.h"

namespace matchtest {

// The game server's double, its address given to the client through the environment. Made
// before the App and gone after it: the client closes its connections first.
struct ServerHolder {
  gameserver::GameServerDouble server;
  std::optional<std::string> savedUrl;
  ServerHolder() {
    if (const char* old = std::getenv(http::ServerUrlVariable)) savedUrl = old;
    setenv(http::ServerUrlVariable, server.Url().c_str(), 1);
  }
  ~ServerHolder() {
    if (savedUrl)
      setenv(http::ServerUrlVariable, savedUrl->c_str(), 1);
    else
      unsetenv(http::ServerUrlVariable);
  }
};

// The shipped content, loaded once for the whole test program.
inline const std::shared_ptr<const simkit::AssetDB>& ShippedAssets() {
  static const std::shared_ptr<const simkit::AssetDB> assets = [] {
    // The tests place monsters and shots of their own beyond what the rules create.
    auto loaded = testcontent::LoadWithRoom(KROTHALS_CONTENT_DIR);
    if (!loaded) ADD_FAILURE() << loaded.Error();
    return loaded ? loaded.Value() : nullptr;
  }();
  return assets;
}

inline const Sim::SpawnPositionSpec* ShippedSpawns() {
  return ShippedAssets() ? ShippedAssets()->FindAsset<Sim::SpawnPositionSpec>("Resources/DB/Map1_SpawnPosition") : nullptr;
}

inline void ForgetMatchState() {
  simkit::Runner::ShutdownAll();
  Krothals::UserData::Reset();
  Krothals::MatchContent::Reset();
  Krothals::RoomsClientFactory::Set({});
  Krothals::CommonPopup::TextLookup = nullptr;
}

// Empty templates over the entity views' own: every entity still gets a view object, with none
// of the models, bars and effects that the tests of other behaviour need not build.
inline void EmptyEntityViewTemplates(engine::App& app) {
  for (const char* name : {"Player", "NPC", "Item", "Projectile", "CurveProjectile", "SubObject", "Train", "Door"})
    app.Resources().AddTemplate(std::string("Prefabs/EntityViews/") + name, [](engine::GameObject&) {});
}

class MatchTest : public servertest::ServerTest {
 protected:
  MatchTest() {
    ForgetMatchState();
    // Matches draw their seed and bots from the shared random: one sequence for every test, so a
    // bot's moves never decide whether a test passes.
    engine::Random::Shared().Seed(20270105);
    Krothals::NetworkSettings settings;
    settings.Application = "krothals-test";
    Krothals::MatchContent::Set(ShippedAssets(), settings);
  }
  ~MatchTest() override { ForgetMatchState(); }

  // An account with a name and a selected level-3 Marine and level-2 Frank.
  static void SignedInAccount() {
    Krothals::UserData::UserName = "Tester";
    Krothals::UnitData robot(Sim::RobotType::Marine, 3, 40);
    robot.SelectedSkinId = 7;
    Krothals::UnitData pilot(Sim::PilotType::Frank, 2, 25);
    Krothals::UserData::UnitDatas = {robot, pilot};
    Krothals::UserData::SelectedRobotIndex = robot.Id;
    Krothals::UserData::SelectedPilotIndex = pilot.Id;
  }
};

// An online match over the in-process rooms hub: the client set up, the lobby loaded, and Play()
// joins a rookie's one-player room with bots and steps it until the match runs.
class OnlineMatchTest : public MatchTest {
 protected:
  static constexpr double kStep = 0.05;

  OnlineMatchTest() {
    services::Analytics::SetInstance(&analytics);
    Krothals::SetUpClient(app);
    Krothals::SetUpMatch(app);
  }
  ~OnlineMatchTest() override {
    simkit::Runner::ShutdownAll();
    Krothals::CommonPopup::TextLookup = nullptr;
    services::Analytics::SetInstance(nullptr);
  }
  // The rooms client factory on the hub and the lobby loaded; after any templates of the test's own.
  void OpenLobby() {
    Krothals::RoomsClientFactory::Set([this] { return hub.CreateClient(); });
    app.Scenes().LoadScene("Lobby");
  }
  void Frames(int count = 1) {
    for (int i = 0; i < count; ++i) {
      hub.Advance(kStep);
      app.Step(kStep);
    }
  }
  // Counted down, loaded and running; `controller` is the match's controller.
  void Play() {
    SignedInAccount();
    Krothals::UserData::HighestTrophy = 100;
    bool joined = false;
    Krothals::MatchConnection::Instance()->Join([&](bool ok) { joined = ok; });
    for (int i = 0; i < 600 && !joined; ++i) Frames();
    ASSERT_TRUE(joined);
    for (int i = 0; i < 200 && !simkit::Runner::Default(); ++i) Frames();
    ASSERT_NE(simkit::Runner::Default(), nullptr);
    Frames(4);
    controller = Krothals::IngameController::Instance();
    ASSERT_NE(controller, nullptr);
  }

  rooms::LocalHub hub{5};
  services::Analytics analytics;
  Krothals::IngameController* controller = nullptr;
};

// The exercise match of the "Game" scene, held by the test: its connection is off, so the runner
// steps only as the test steps the app. The client is set up with the signed-in account.
class HeldSoloMatchTest : public ServerHolder, public MatchTest {
 protected:
  HeldSoloMatchTest() {
    Krothals::SetUpClient(app);
    Krothals::SetUpMatch(app);
    SignedInAccount();
  }

  // Loads the match and runs it 200 ticks, past its countdown; `local` is slot 0's player and
  // `bots` the others.
  void LoadHeldSoloMatch() {
    Krothals::UserData::IsExcerciseGame = true;
    app.Scenes().LoadScene("Game");
    app.Step(1.0 / 60);
    Krothals::MatchConnection::Instance()->SetEnabled(false);
    runner = simkit::Runner::Default();
    ASSERT_NE(runner, nullptr);
    runner->Update(200.0 / 60);
    controller = Krothals::IngameController::Instance();
    ASSERT_NE(controller, nullptr);
    VerifiedFrame().ForEach<Sim::Player>([&](simkit::EntityRef e, Sim::Player& p) {
      if (p.PlayerRef == simkit::PlayerRef::FromSlot(0))
        local = e;
      else
        bots.push_back(e);
    });
    ASSERT_FALSE(local.IsNone());
  }
  Sim::Frame& VerifiedFrame() { return static_cast<Sim::Frame&>(runner->VerifiedFrame()); }
  Sim::Frame& PredictedFrame() { return static_cast<Sim::Frame&>(runner->PredictedFrame()); }
  // `change(frame)` on the verified frame and, when it is another, on the predicted one: a view
  // may be bound to either.
  template <class F>
  void EditFrames(F change) {
    change(VerifiedFrame());
    if (&PredictedFrame() != &VerifiedFrame()) change(PredictedFrame());
  }

  simkit::Runner* runner = nullptr;
  Krothals::IngameController* controller = nullptr;
  simkit::EntityRef local;
  std::vector<simkit::EntityRef> bots;
};

}  // namespace matchtest
