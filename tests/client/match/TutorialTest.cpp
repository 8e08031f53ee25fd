// The tutorial match's guidance: the whole tutorial played from the "Tutorial" scene by the
// built-in route, each step's texts, talks, arrows and hints, the finders, "/tutorialComplete"
// against the server double (a refusal with its retry, then success) and the completion popup
// into the lobby; the move hint, the talk's minimum time and the shield arrow on their own.
#include "client/match/TutorialController.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <nlohmann/json.hpp>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "MatchTestSupport.h"
#include "client/match/BottomTextPanel.h"
#include "client/match/IngameController.h"
#include "client/match/MatchConnection.h"
#include "client/match/MatchScenes.h"
#include "client/match/SpeechBubble.h"
#include "client/match/TalkPanel.h"
#include "client/match/TutorialCompletePopup.h"
#include "client/server/ClientStartup.h"
#include "client/server/LanguageManager.h"
#include "client/server/NetworkManager.h"
#include "client/server/UserData.h"
#include "client/shell/CommonPopup.h"
#include "client/shell/PopupManager.h"
#include "client/shell/SceneBridge.h"
#include "platform/services/Analytics.h"
#include "platform/simkit/FrameAssets.h"
#include "platform/simkit/Transform2D.h"
#include "platform/ui/EventSystem.h"
#include "platform/views/EventSubscription.h"
#include "simulation/TutorialRoute.h"
#include "simulation/model/Input.h"
#include "simulation/model/NPC.h"

using namespace Krothals;
using namespace std::chrono_literals;
using Step = Sim::TutorialStep;

namespace {

class TutorialTest : public matchtest::ServerHolder, public matchtest::MatchTest {
 protected:
  TutorialTest() {
    services::Analytics::SetInstance(&analytics);
    SetUpClient(app);
    SetUpMatch(app);
    SignedInAccount();
  }
  ~TutorialTest() override { services::Analytics::SetInstance(nullptr); }

  // Loads the tutorial scene; its run starts in the first frame.
  void Load() {
    app.Scenes().LoadScene("Tutorial");
    app.Step(kFrame);
    runner = simkit::Runner::Default();
    ASSERT_NE(runner, nullptr);
    tutorial = app.FindObject("TutorialController")->GetComponent<TutorialController>();
    ASSERT_NE(tutorial, nullptr);
  }
  Sim::Frame& Predicted() { return static_cast<Sim::Frame&>(runner->PredictedFrame()); }
  // The route plays the local player.
  void PlayRoute() {
    route.emplace(7);
    runner->SubscribePollInput([this](simkit::InputPoll& poll) {
      Sim::Input input{};
      route->Fill(Predicted(), poll.Player.Slot(), input);
      Sim::Input::Write(*poll.Out, input);
    });
  }
  // One frame; a request on its way to the double is given the time to come back first.
  void Frame(double seconds = kFrame) {
    if (NetworkManager* manager = NetworkManager::Instance()) {
      http::Client& client = manager->HttpClient();
      const auto deadline = std::chrono::steady_clock::now() + 5s;
      while (client.InFlightCount() > 0 && std::chrono::steady_clock::now() < deadline) {
        client.Wait(5ms);
        client.Poll();
      }
    }
    app.Step(seconds);
  }
  void Frames(int count, double seconds = kFrame) {
    for (int i = 0; i < count; ++i) Frame(seconds);
  }
  std::set<int32_t> ShownArrows() const {
    std::set<int32_t> shown;
    for (size_t i = 0; i < tutorial->Arrows.size(); ++i) {
      if (tutorial->Arrows[i]->ActiveSelf()) shown.insert(static_cast<int32_t>(i));
    }
    return shown;
  }
  std::string BottomText() const { return tutorial->BottomTextPanel->Text->Value; }
  static std::string Text(const char* key) { return LanguageManager::Instance().Get(key); }
  int32_t Logged(std::string_view name) const {
    int32_t count = 0;
    for (const auto& e : analytics.Events()) count += e.Name == name;
    return count;
  }
  CommonPopup* OpenCommonPopup() const {
    for (const auto& entry : PopupManager::Instance()->ActivePopups()) {
      if (auto* popup = dynamic_cast<CommonPopup*>(entry.Popup.Get())) return popup;
    }
    return nullptr;
  }
  TutorialCompletePopup* OpenCompletePopup() const {
    for (const auto& entry : PopupManager::Instance()->ActivePopups()) {
      if (auto* popup = dynamic_cast<TutorialCompletePopup*>(entry.Popup.Get())) return popup;
    }
    return nullptr;
  }
  std::string LoadedScenes() {
    std::string names;
    for (engine::Scene* scene : app.Scenes().LoadedScenes()) names += (names.empty() ? "" : " ") + scene->Name();
    return names;
  }

  static constexpr double kFrame = 1.0 / 60;
  services::Analytics analytics;
  simkit::Runner* runner = nullptr;
  TutorialController* tutorial = nullptr;
  std::optional<Sim::TutorialRoute> route;
};

// What the screen shows right after a step's event.
struct Seen {
  Step step{};
  std::string bottom;
  std::set<int32_t> arrows;  // the followed arrows 5 and 9 left out
  bool moveFinger = false;
  bool attackFinger = false;
  bool talkShown = false;
  std::string talk;
  bool bossIcon = false;
  bool shieldFinder = false;
  bool diamondFinder = false;
  bool endProcess = false;
  bool operator==(const Seen&) const = default;
};

std::ostream& operator<<(std::ostream& out, const Seen& s) {
  out << "step " << static_cast<int32_t>(s.step) << " bottom \"" << s.bottom << "\" arrows {";
  for (int32_t a : s.arrows) out << a << ' ';
  return out << "} fingers " << s.moveFinger << s.attackFinger << " talk " << s.talkShown << " \"" << s.talk << "\" boss "
             << s.bossIcon << " processes " << s.shieldFinder << s.diamondFinder << s.endProcess;
}

TEST_F(TutorialTest, TheRouteGoesThroughEveryStepTheRefusedReportIsRetriedAndThePopupLeadsToTheLobby) {
  // The first report is refused (a soft result) with items that must not be granted; the retry
  // succeeds and grants its own.
  server.AnswerOnce("/tutorialComplete", {.Status = 200, .Body = R"({"result":103,"items":[{"item_id":1,"count":500}]})"});
  server.AnswerOnce("/tutorialComplete", {.Status = 200, .Body = R"({"result":0,"items":[{"item_id":1,"count":100}]})"});
  const int32_t gold = UserData::Gold();
  Load();
  // Start-up: the minimap hidden, the first instruction, arrow 0 and the move hint.
  EXPECT_FALSE(app.FindObject("MiniMap"));
  EXPECT_EQ(BottomText(), Text("Tutorial1"));
  EXPECT_EQ(ShownArrows(), std::set<int32_t>{0});
  EXPECT_TRUE(tutorial->MoveFinger->ActiveSelf());
  EXPECT_FALSE(tutorial->AttackFinger->ActiveSelf());
  EXPECT_TRUE(tutorial->TalkPanel->GetGameObject().ActiveSelf());
  EXPECT_FALSE(tutorial->TalkPanel->SpeechBubble->GetGameObject().ActiveSelf());
  EXPECT_EQ(Logged(services::Analytics::EventTutorialBegin), 1);
  EXPECT_EQ(Logged(services::Analytics::EventTutorialComplete), 0);

  // Each step seen by a listener after the controller's own.
  std::vector<Seen> seen;
  bool arrow5BeforeView = false, arrow5OffTarget = false, arrow9OffTarget = false;
  views::Subscribe<Sim::EventTutorialStepChangedEvent>(runner->Events(), *tutorial, [&](const auto& e) {
    Seen s;
    s.step = e.Step;
    s.bottom = BottomText();
    s.arrows = ShownArrows();
    s.arrows.erase(5);
    s.arrows.erase(9);
    s.moveFinger = tutorial->MoveFinger->ActiveSelf();
    s.attackFinger = tutorial->AttackFinger->ActiveSelf();
    TalkPanel& talk = *tutorial->TalkPanel;
    s.talkShown = talk.SpeechBubble->GetGameObject().ActiveSelf() && talk.Icon->GetGameObject().ActiveSelf();
    s.talk = talk.Text->Value;
    s.bossIcon = talk.Icon->Sprite == talk.BossNPCSprite;
    s.shieldFinder = tutorial->IsProcessRunning(TutorialController::kShieldNPCFindProcess);
    s.diamondFinder = tutorial->IsProcessRunning(TutorialController::kDiamondItemFindProcess);
    s.endProcess = tutorial->IsProcessRunning(TutorialController::kTutorialEndProcess);
    seen.push_back(s);
  });
  PlayRoute();

  // Up to the end, watching the followed arrows every frame: arrow 5 never shown before the view
  // exists, and always where the view stood at the end of one of the last three frames (the view
  // moves after the routines, and the finder works every second frame).
  std::vector<engine::Vector3> shieldAt;
  for (int i = 0; i < 20 * 60 * 60 && Predicted().Global()->TutorialStep != static_cast<int16_t>(Step::End); ++i) {
    Frame();
    const engine::GameObject& arrow5 = *tutorial->Arrows[5];
    if (arrow5.ActiveSelf()) {
      if (!tutorial->ShieldNPC()) {
        arrow5BeforeView = true;
      } else {
        shieldAt.push_back(tutorial->ShieldNPC()->Position());
        const auto recent = shieldAt.end() - std::min<std::ptrdiff_t>(3, std::ssize(shieldAt));
        if (std::find(recent, shieldAt.end(), arrow5.Position()) == shieldAt.end()) arrow5OffTarget = true;
      }
    } else if (tutorial->ShieldNPC()) {
      shieldAt.push_back(tutorial->ShieldNPC()->Position());
    }
    const engine::GameObject& arrow9 = *tutorial->Arrows[9];
    if (arrow9.ActiveSelf() && (!tutorial->DiamondItem() || tutorial->DiamondItem()->Name() != "Item(Clone)")) {
      arrow9OffTarget = true;
    }
  }
  ASSERT_EQ(Predicted().Global()->TutorialStep, static_cast<int16_t>(Step::End));
  ASSERT_EQ(seen.size(), 16u);


  const std::string none;
  // clang-format off
  const std::vector<Seen> expected = {
      {Step::RobotPowerItemPick, Text("Tutorial2"),   {0},  false, false, false, none, false, false, false, false},
      {Step::Attack,             Text("Tutorial4"),   {},   false, true,  false, none, false, false, false, false},
      {Step::NPCDoorApproch_1,   "",                  {1},  false, false, false, none, false, false, false, false},
      {Step::NPCTalk_1,          "",                  {2},  false, false, true,  Text("Tutorial3"), false, false, false, false},
      {Step::NPCBattle_1,        Text("Tutorial4_1"), {2},  false, false, true,  Text("Tutorial3"), false, false, false, false},
      {Step::PilotPowerItemPick, Text("Tutorial5"),   {3},  false, false, true,  Text("Tutorial3"), false, false, false, false},
      {Step::NPCDoorApproch_2,   "",                  {4},  false, false, true,  Text("Tutorial3"), false, false, false, false},
      {Step::NPCTalk_2,          "",                  {},   false, false, true,  Text("Tutorial6"), false, true,  false, false},
      {Step::NPCBattle_2,        Text("Tutorial7"),   {},   false, false, true,  Text("Tutorial6"), false, true,  false, false},
      {Step::ShieldItemPick,     Text("Tutorial8"),   {6},  false, false, true,  Text("Tutorial6"), false, false, false, false},
      {Step::NPCDoorApproch_3,   "",                  {7},  false, false, true,  Text("Tutorial6"), false, false, false, false},
      {Step::NPCTalk_3,          "",                  {8},  false, false, true,  Text("Tutorial9"), true,  false, false, false},
      {Step::NPCBattle_3,        Text("Tutorial10"),  {},   false, false, true,  Text("Tutorial9"), true,  false, false, false},
      {Step::DiamondItemPick,    Text("Tutorial11"),  {},   false, false, true,  Text("Tutorial9"), true,  false, true,  false},
      {Step::EndDoorApproch,     Text("Tutorial12"),  {10}, false, false, true,  Text("Tutorial9"), true,  false, false, false},
      {Step::End,                Text("Tutorial13"),  {10}, false, false, true,  Text("Tutorial9"), true,  false, false, true},
  };
  // clang-format on
  for (size_t i = 0; i < expected.size(); ++i) {
    // The route's taps never touch the screen: each talk stays up until the next one.
    EXPECT_EQ(seen[i], expected[i]) << "event " << i;
  }
  EXPECT_FALSE(arrow5BeforeView);
  EXPECT_FALSE(arrow5OffTarget);
  EXPECT_FALSE(arrow9OffTarget);
  EXPECT_NE(tutorial->ShieldNPC(), nullptr);
  EXPECT_NE(tutorial->DiamondItem(), nullptr);
  EXPECT_FALSE(tutorial->Arrows[5]->ActiveSelf());
  EXPECT_FALSE(tutorial->Arrows[9]->ActiveSelf());

  // The report: refused, nothing granted, the error box after a second.
  Frames(30);
  EXPECT_EQ(server.Requests().size(), 1u);
  EXPECT_FALSE(OpenCommonPopup());
  Frames(40);
  CommonPopup* retry = OpenCommonPopup();
  ASSERT_NE(retry, nullptr);
  EXPECT_EQ(retry->CaptionText->Value, Text("TextTutorialCompleteFail"));
  EXPECT_EQ(retry->ConfirmText->Value, Text("ButtonRetry"));
  EXPECT_FALSE(retry->CancelButton->GetGameObject().ActiveSelf());
  Frames(60);  // it waits for the player
  EXPECT_EQ(UserData::Gold(), gold);
  EXPECT_EQ(server.Requests().size(), 1u);
  EXPECT_FALSE(OpenCompletePopup());
  EXPECT_EQ(Logged(services::Analytics::EventTutorialComplete), 0);

  // The retry: granted, and after a second the completion popup.
  ui::EventSystem::Of(app).Click(retry->ConfirmButton->GetGameObject());
  Frames(10);
  const auto requests = server.Requests();
  ASSERT_EQ(requests.size(), 2u);
  for (const auto& request : requests) {
    EXPECT_EQ(request.Path, "/tutorialComplete");
    EXPECT_EQ(nlohmann::json::parse(request.Body)["selected_robot"], 105);  // the Marine
  }
  EXPECT_EQ(UserData::Gold(), gold + 100);
  EXPECT_FALSE(OpenCompletePopup());
  Frames(60);
  TutorialCompletePopup* done = OpenCompletePopup();
  ASSERT_NE(done, nullptr);
  EXPECT_EQ(Logged(services::Analytics::EventTutorialComplete), 1);
  Frames(30);
  EXPECT_EQ(LoadedScenes(), "Tutorial");  // it waits for the player
  EXPECT_FALSE(simkit::Runner::All().empty());

  // Its confirm: the runners gone and the lobby through the bridge.
  ui::EventSystem::Of(app).Click(done->ConfirmButton->GetGameObject());
  EXPECT_EQ(PopupManager::Instance()->ActivePopupCount(), 0);
  Frame();
  EXPECT_TRUE(simkit::Runner::All().empty());
  Frames(6);
  EXPECT_EQ(LoadedScenes(), "SceneBridge Lobby");
  SceneBridge::Instance()->IsWaitNextSceneOpen = false;
  Frames(2);
  EXPECT_EQ(LoadedScenes(), "Lobby");
  EXPECT_EQ(UserData::Gold(), gold + 100);
}

TEST_F(TutorialTest, TheMoveHintGoesBeyondThreeFromTheStartEvenBeforeTheFirstStep) {
  Load();
  Frames(2);  // the local player's view names the followed entity
  IngameController* controller = IngameController::Instance();
  ASSERT_FALSE(controller->CurrentReference().IsNone());
  simkit::FPVector2& at = Predicted().Get<simkit::Transform2D>(controller->CurrentReference()).Position;
  ASSERT_EQ(at, TutorialController::kStartPoint);
  // Exactly 3.0 away keeps it; a little further removes it, with the tutorial still at its start.
  at = {simkit::FP::FromInt(-10), simkit::FP::FromInt(-37)};
  app.Step(0);
  EXPECT_TRUE(tutorial->MoveFinger->ActiveSelf());
  at.Y = at.Y + simkit::FP::FromRaw(256);
  app.Step(0);
  EXPECT_FALSE(tutorial->MoveFinger->ActiveSelf());
  EXPECT_EQ(Predicted().Global()->TutorialStep, static_cast<int16_t>(Step::Move));
  // Coming back does not bring it back.
  at = TutorialController::kStartPoint;
  app.Step(0);
  EXPECT_FALSE(tutorial->MoveFinger->ActiveSelf());
}

TEST_F(TutorialTest, ATalkStaysForItsFirstTwoSecondsWhateverTheTaps) {
  Load();
  TalkPanel& talk = *tutorial->TalkPanel;
  Sim::EventTutorialStepChangedEvent e;
  e.Step = Step::NPCTalk_1;
  tutorial->OnTutorialStepChanged(e);
  EXPECT_FLOAT_EQ(talk.TextTime(), 2.0f);
  EXPECT_EQ(talk.Icon->Sprite, talk.NormalNPCSprite);
  auto shown = [&] { return talk.Icon->GetGameObject().ActiveSelf() && talk.SpeechBubble->GetGameObject().ActiveSelf(); };
  ui::EventSystem& events = ui::EventSystem::Of(app);
  // Taps all through the first 2 s (on 1/10 s frames) leave it up.
  for (int i = 0; i < 20; ++i) {
    events.Tap({640, 360});
    app.Step(0.1);
    ASSERT_TRUE(shown()) << "frame " << i;
  }
  EXPECT_LE(talk.TextTime(), 0.0f);
  app.Step(0.1);  // no touch: it stays
  EXPECT_TRUE(shown());
  events.Tap({640, 360});
  app.Step(0.1);
  EXPECT_FALSE(shown());

  // A new talk (the boss's) shows it again for another 2 s.
  e.Step = Step::NPCTalk_3;
  tutorial->OnTutorialStepChanged(e);
  EXPECT_TRUE(shown());
  EXPECT_EQ(talk.Icon->Sprite, talk.BossNPCSprite);
  EXPECT_EQ(talk.Text->Value, Text("Tutorial9"));
  events.Tap({640, 360});
  app.Step(0.1);
  EXPECT_TRUE(shown());
}

TEST_F(TutorialTest, ArrowFiveWaitsForTheShieldMonstersViewAndStepsOutsideTheTableChangeNothing) {
  Load();
  Frames(2);
  // Steps 0, -1 and 17 leave every widget as it is.
  const std::string bottom = BottomText();
  const std::set<int32_t> arrows = ShownArrows();
  for (int32_t value : {0, -1, 17}) {
    Sim::EventTutorialStepChangedEvent e;
    e.Step = static_cast<Step>(value);
    tutorial->OnTutorialStepChanged(e);
  }
  EXPECT_EQ(BottomText(), bottom);
  EXPECT_EQ(ShownArrows(), arrows);

  // A shield monster whose view is made only at the end of the coming frame; the run stands still.
  MatchConnection::Instance()->SetEnabled(false);
  Sim::Frame& f = Predicted();
  f.ForEach<Sim::NPC>([&](simkit::EntityRef e, Sim::NPC& npc) {
    if (npc.Type == Sim::NPCType::ShieldNPC) f.Destroy(e);
  });
  const simkit::EntityRef shield = simkit::CreateEntity(f, "Resources/DB/NPC|EntityPrototype");
  f.Get<Sim::NPC>(shield).Type = Sim::NPCType::ShieldNPC;
  f.Get<simkit::Transform2D>(shield).Position = {simkit::FP::FromInt(-20), simkit::FP::FromInt(-30)};
  Sim::EventTutorialStepChangedEvent e;
  e.Step = Step::NPCTalk_2;
  tutorial->OnTutorialStepChanged(e);
  EXPECT_TRUE(tutorial->IsProcessRunning(TutorialController::kShieldNPCFindProcess));
  EXPECT_FALSE(tutorial->Arrows[5]->ActiveSelf());
  EXPECT_EQ(tutorial->ShieldNPC(), nullptr);
  app.Step(kFrame);  // the view appears after the finder's turn
  views::EntityView* view = IngameController::Instance()->EntityViewUpdater->GetView(shield);
  ASSERT_NE(view, nullptr);
  Frames(2);
  EXPECT_EQ(tutorial->ShieldNPC(), &view->GetGameObject());
  EXPECT_TRUE(tutorial->Arrows[5]->ActiveSelf());
  EXPECT_EQ(tutorial->Arrows[5]->Position(), (engine::Vector3{-20, 0, -30}));

  // It follows the monster on every second frame, and stops with the shield step.
  f.Get<simkit::Transform2D>(shield).Position = {simkit::FP::FromInt(-22), simkit::FP::FromInt(-30)};
  Frames(3);  // the view moves at the end of the first, the arrow follows in one of the next two
  EXPECT_EQ(tutorial->Arrows[5]->Position(), (engine::Vector3{-22, 0, -30}));
  e.Step = Step::ShieldItemPick;
  tutorial->OnTutorialStepChanged(e);
  EXPECT_FALSE(tutorial->IsProcessRunning(TutorialController::kShieldNPCFindProcess));
  EXPECT_FALSE(tutorial->Arrows[5]->ActiveSelf());
  f.Get<simkit::Transform2D>(shield).Position = {simkit::FP::FromInt(5), simkit::FP::FromInt(5)};
  Frames(4);
  EXPECT_FALSE(tutorial->Arrows[5]->ActiveSelf());
}

TEST_F(TutorialTest, AnItemsViewIsNamedAsTheDiamondFinderLooksForIt) {
  engine::GameObject* view = app.Instantiate("Prefabs/EntityViews/Item");
  ASSERT_NE(view, nullptr);
  EXPECT_EQ(view->Name(), TutorialController::kItemObjectName);
}

TEST_F(TutorialTest, TheCompletionPopupClosesBeforeItsCallbackAndForgetsItOnItsNextUse) {
  Load();
  auto* popup = PopupManager::Instance()->ShowPopup<TutorialCompletePopup>();
  ASSERT_NE(popup, nullptr);
  int32_t calls = 0;
  int32_t openDuringCall = -1;
  popup->ShowPopup([&] {
    ++calls;
    openDuringCall = PopupManager::Instance()->ActivePopupCount();
  });
  app.Step(kFrame);  // its Start hooks up the button
  ASSERT_TRUE(ui::EventSystem::Of(app).Click(popup->ConfirmButton->GetGameObject()));
  EXPECT_EQ(calls, 1);
  EXPECT_EQ(openDuringCall, 0);
  auto* again = PopupManager::Instance()->ShowPopup<TutorialCompletePopup>();
  ASSERT_EQ(again, popup);  // the pooled copy
  app.Step(kFrame);
  ui::EventSystem::Of(app).Click(again->ConfirmButton->GetGameObject());
  EXPECT_EQ(calls, 1);
  EXPECT_EQ(PopupManager::Instance()->ActivePopupCount(), 0);
}

TEST(SpeechBubbleTest, ShowsExactlyThePointersOfTheGivenSide) {
  engine::App app{enginetest::ManualConfig()};
  engine::GameObject* parent = app.CreateObject("Canvas");
  SpeechBubble* bubble = SpeechBubble::Build(*parent, SpeechBubble::DirectionType::Left);
  // A second pointer on the top side.
  engine::GameObject* extra = app.CreateObject("Top2", &bubble->GetGameObject());
  bubble->DirectionObejcts.push_back({SpeechBubble::DirectionType::Top, extra});
  using D = SpeechBubble::DirectionType;
  for (D side : {D::Top, D::Bottom, D::Left, D::Right}) {
    bubble->SetDirection(side);
    for (const auto& pointer : bubble->DirectionObejcts)
      EXPECT_EQ(pointer.DirectionObject->ActiveSelf(), pointer.DirectionType == side) << pointer.DirectionObject->Name();
  }
}

TEST(BottomTextPanelTest, ANewTextReplaysTheTextsShowing) {
  engine::App app{enginetest::ManualConfig()};
  BottomTextPanel* panel = BottomTextPanel::Build(*app.CreateObject("Canvas"));
  struct Counter : engine::Behaviour {
    int32_t enables = 0;
    void OnEnable() override { ++enables; }
  };
  auto* counter = panel->Text->GetGameObject().AddComponent<Counter>();
  ASSERT_EQ(counter->enables, 1);
  panel->SetText("Move with the joystick.");
  EXPECT_EQ(counter->enables, 2);
  EXPECT_EQ(panel->Text->Value, "Move with the joystick.");
  panel->SetText("");
  EXPECT_EQ(counter->enables, 3);
  EXPECT_EQ(panel->Text->Value, "");
}

}  // namespace
