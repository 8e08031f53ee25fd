// The entity views over real matches: the content's prototypes give every character, item, shot
// and train its view; a character's view goes when it dies (the entity stays); a predicted-bound
// view follows the session's rollback.
#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/engine/App.h"
#include "platform/simkit/FrameAssets.h"
#include "platform/simkit/KitPrototypes.h"
#include "platform/simkit/MemoryNetwork.h"
#include "platform/simkit/Session.h"
#include "platform/views/EntityViewUpdater.h"
#include "simulation/HeadlessMatch.h"
#include "simulation/HeadlessScripts.h"
#include "simulation/LocalMatch.h"
#include "simulation/MatchRuns.h"
#include "simulation/content/ContentLoader.h"
#include "simulation/model/Character.h"
#include "simulation/model/Item.h"
#include "simulation/model/Player.h"
#include "simulation/model/RuntimePlayer.h"
#include "simulation/model/SessionGame.h"
#include "simulation/systems/SystemMainThread.h"
#include "tests/simulation/SessionTestSystems.h"

namespace {

std::shared_ptr<const simkit::AssetDB> Content() {
  static auto assets = Sim::Content::LoadContentDirectory(KROTHALS_CONTENT_DIR);
  EXPECT_TRUE(assets) << (assets ? "" : assets.Error());
  return assets ? assets.Value() : nullptr;
}

// Counts each entity's notices: "+" per instantiated, "-" per destroyed, by entity index.
struct Notices {
  std::map<int32_t, std::string> ByIndex;
};

class Counter : public engine::Behaviour {
 public:
  explicit Counter(Notices& notices) : notices_(notices) {}

 protected:
  void Awake() override {
    auto* view = GetComponent<views::EntityView>();
    view->EntityInstantiated.Add([this](views::EntityView& v) { notices_.ByIndex[v.EntityRef().Index] += "+"; });
    view->EntityDestroyed.Add([this](views::EntityView& v) { notices_.ByIndex[v.EntityRef().Index] += "-"; });
  }

 private:
  Notices& notices_;
};

// An App whose resources hold a view template for every entity prototype of the content.
struct ViewScene {
  Notices notices;
  engine::App app{[] {
    engine::AppConfig config;
    config.Clock = std::make_shared<engine::ManualClock>();
    config.RandomSeed = 1;
    return config;
  }()};
  views::EntityViewUpdater* updater = app.CreateObject("Views")->AddComponent<views::EntityViewUpdater>();

  ViewScene() {
    for (const char* name : {"Player", "NPC", "Item", "Projectile", "CurveProjectile", "SubObject", "Train", "Door"}) {
      app.Resources().AddTemplate(std::string("Prefabs/EntityViews/") + name, [this](engine::GameObject& root) {
        root.AddComponent<views::EntityView>();
        root.AddComponent<Counter>(notices);
      });
    }
  }
  void Refresh(simkit::Frame& verified, simkit::Frame& predicted) {
    updater->Refresh(verified, predicted);
    app.Step(1.0 / 60);
  }
};

TEST(EntityViewsTest, EveryCharacterHasAViewUntilItDies) {
  const auto content = Content();
  ASSERT_TRUE(content);
  Sim::RuntimeConfig config = Sim::BuildRuntimeConfig(Sim::GameMode::Solo, 1, 6, content.get());
  Sim::RuntimePlayer human;
  human.StartPosition = Sim::BuiltHumanStart(Sim::GameMode::Solo, 1, config.AICount, 0, content.get());
  simkit::KitSettings settings;
  auto created = Sim::LocalMatch::Create(Sim::RuntimeConfig::ToByteArray(config).Value(),
                                         {Sim::RuntimePlayer::ToByteArray(human).Value()}, settings, content);
  ASSERT_TRUE(created) << created.Error();
  Sim::LocalMatch& match = *created.Value();
  match.SetScript(Sim::BuiltInInputs(Sim::GameMode::Solo, 1));

  ViewScene scene;
  int32_t deaths = 0;
  int32_t itemViews = 0;
  match.Session().Events().Subscribe<Sim::EventCharacterDestroyEvent>([&](const Sim::EventCharacterDestroyEvent&) { ++deaths; });
  match.Run(Sim::MatchTimeCapTicks(settings.DeltaTime), true, [&](int64_t) {
    Sim::Frame& f = match.CurrentFrame();
    scene.Refresh(f, f);
    // Every living character is shown where it stands; a dead one is not, though it stays.
    f.ForEach<Sim::Character>([&](simkit::EntityRef e, Sim::Character& c) {
      views::EntityView* view = scene.updater->GetView(e);
      if (c.IsDead) {
        EXPECT_EQ(view, nullptr) << "entity " << e.Index;
        EXPECT_EQ(scene.notices.ByIndex[e.Index].back(), '-');
      } else if (f.Has<Sim::Player>(e)) {
        ASSERT_NE(view, nullptr) << "entity " << e.Index << " tick " << f.Number();
        EXPECT_EQ(view->GetGameObject().LocalPosition().X, f.Get<simkit::Transform2D>(e).Position.X.AsFloat());
      }
    });
    itemViews = std::max(itemViews, static_cast<int32_t>(f.Count<Sim::Item>()));
  });
  EXPECT_GT(deaths, 5);
  EXPECT_GT(itemViews, 0);
  // Notices pair up: each entity slot's views were instantiated and destroyed by turns.
  for (const auto& [index, line] : scene.notices.ByIndex) {
    for (size_t i = 0; i < line.size(); ++i) EXPECT_EQ(line[i], i % 2 == 0 ? '+' : '-') << "index " << index;
  }
}

// While slot 1 holds Fire, a marker exists at x = the tick it was made; otherwise none.
class Marker final : public Sim::SystemMainThread {
 public:
  static constexpr const char* kPrototype = "Resources/DB/Marker|EntityPrototype";
  std::string_view Name() const override { return "Marker"; }
  void Update(Sim::Frame& f) override {
    const bool held = f.GetPlayerInput(1)->Fire.IsDown();
    std::vector<simkit::EntityRef> markers;
    f.ForEach<simkit::View>([&](simkit::EntityRef e, simkit::View&) { markers.push_back(e); });
    if (held && markers.empty()) {
      const simkit::EntityRef e = simkit::CreateEntity(f, kPrototype);
      f.Get<simkit::Transform2D>(e).Position = {simkit::FP::FromInt(f.Number()), {}};
    }
    if (!held) {
      for (auto e : markers) f.Destroy(e);
    }
  }
};

// The marker's prototype alone: a match of test systems has no content, and so no map.
std::shared_ptr<const simkit::AssetDB> MarkerAssets() {
  auto prototype = std::make_shared<simkit::EntityPrototype>();
  prototype->Path = Marker::kPrototype;
  prototype->Components.push_back(std::make_shared<simkit::Transform2D_Prototype>());
  auto view = std::make_shared<simkit::View_Prototype>();
  view->Template = "Prefabs/EntityViews/Item";
  view->BindMode = simkit::ViewBindMode::Predicted;
  prototype->Components.push_back(view);
  simkit::AssetDB::Builder builder;
  builder.Add(prototype, "test");
  return builder.Build();
}

TEST(EntityViewsTest, APredictedViewFollowsTheRollback) {
  // Slot 1 holds Fire for ticks 1..10, then lets go; peer 0 hears it 6 ticks late and predicts the
  // button still held, so its predicted frames keep the marker until the rollback removes it.
  auto script = [](int32_t slot, int32_t tick, Sim::Input& in, bool& repeatable) {
    repeatable = true;
    in.Fire.Update(1, slot == 1 && tick <= 10);
  };
  simkit::KitSettings settings;
  settings.DefaultComponentCapacity = 64;
  settings.EntityCapacity = 128;
  Sim::MatchFactory factory(settings, [](auto& systems) {
    systems.push_back(std::make_unique<sessiontest::Mover>(2));
    systems.push_back(std::make_unique<Marker>());
  });
  const auto assets = MarkerAssets();
  simkit::MemoryNetwork network(99, {6, 0, 0, 0, 0});
  std::vector<simkit::InputTransport*> transports = {&network.Join(1), &network.Join(2)};
  std::vector<simkit::MatchFactory::Match> matches;
  std::vector<std::unique_ptr<simkit::Session>> sessions;
  for (int32_t i = 0; i < 2; ++i) {
    auto made = factory.Create(sessiontest::SoloConfig());
    ASSERT_TRUE(made) << made.Error();
    matches.push_back(std::move(made).Value());
    matches.back().Context->Assets = assets;
    simkit::SessionConfig config;
    config.Mode = simkit::SessionMode::Multiplayer;
    config.PlayerCount = 2;
    config.LocalSlots = {i};
    config.Transport = transports[static_cast<size_t>(i)];
    auto& m = matches.back();
    sessions.push_back(std::move(simkit::Session::Create(*m.Context, m.MakeFrame, *m.Game, m.Start, config)).Value());
    sessions.back()->OnPollInput = [script](simkit::InputPoll& poll) {
      Sim::Input in;
      bool repeatable = true;
      script(poll.Player.Slot(), poll.Tick, in, repeatable);
      Sim::Input::Write(*poll.Out, in);
      poll.Repeatable = repeatable;
    };
  }
  for (auto& s : sessions) s->Start();

  ViewScene scene;
  simkit::Session& peer = *sessions[0];
  int32_t shownPastTick10 = 0;  // refreshes whose predicted frame (beyond tick 11) still showed the marker
  int32_t goneAtVerified = -1;
  bool shown = false;
  for (int32_t step = 0; step < 200 && peer.VerifiedTick() < 40; ++step) {
    for (auto& s : sessions) s->Step();
    network.Advance(1);
    scene.Refresh(peer.VerifiedFrame(), peer.PredictedFrame());
    int32_t markers = 0;
    for (const auto& view : scene.updater->GetGameObject().GetComponentsInChildren<views::EntityView>()) {
      if (view->EntityRef().IsNone()) continue;
      ++markers;
      const auto& t = peer.PredictedFrame().Get<simkit::Transform2D>(view->EntityRef());
      EXPECT_EQ(view->GetGameObject().LocalPosition().X, t.Position.X.AsFloat());
    }
    ASSERT_LE(markers, 1);
    if (markers == 1 && peer.PredictedFrame().Number() > 11) ++shownPastTick10;
    if (shown && markers == 0 && goneAtVerified < 0) goneAtVerified = peer.VerifiedTick();
    shown = markers == 1;
  }
  EXPECT_GT(shownPastTick10, 0);
  // The view went only once the verified run had reached the release.
  EXPECT_GE(goneAtVerified, 11);
  EXPECT_EQ(scene.updater->ViewCount(), 0);
  const std::string& notices = scene.notices.ByIndex.begin()->second;
  EXPECT_EQ(notices, "+-");
}

}  // namespace
