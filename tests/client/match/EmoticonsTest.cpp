// Emoticons: the picker's nearest face (the shorter way round, the first of ties), and in an
// online match over the in-process rooms hub a press and release without a drag, a drag towards
// a face, and the bubble over the sender's robot: only for the sender's own view, only while its
// character is seen, never for an index that names no face, replaced by the next one, following
// its robot, gone at the end of its animation, and dropped when its view is reused for another
// entity; a robot in a bush the viewer cannot see into gets none.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "MatchTestSupport.h"
#include "client/match/Character.h"
#include "client/match/Emoticon.h"
#include "client/match/EmoticonPanel.h"
#include "client/match/IngameController.h"
#include "client/match/MatchConnection.h"
#include "client/match/MatchScenes.h"
#include "client/match/Player.h"
#include "client/server/ClientStartup.h"
#include "client/server/UserData.h"
#include "client/shell/CommonPopup.h"
#include "client/shell/Extensions.h"
#include "platform/render/Camera.h"
#include "platform/rooms/LocalHub.h"
#include "platform/services/Analytics.h"
#include "platform/simkit/FrameAssets.h"
#include "platform/ui/EventSystem.h"
#include "platform/ui/RectTransform.h"
#include "platform/views/EntityView.h"
#include "simulation/rules/CharacterRules.h"

using namespace Krothals;
using simkit::EntityRef;

namespace {

std::vector<EmoticonPanel::EmoticonData> Faces(std::vector<float> angles) {
  std::vector<EmoticonPanel::EmoticonData> faces;
  for (float a : angles) faces.push_back({nullptr, nullptr, a});
  return faces;
}

TEST(EmoticonPickerTest, TheNearestFaceIsFoundTheShorterWayRoundAndTheFirstOfEqualOnesWins) {
  struct Case {
    const char* Name;
    std::vector<float> Angles;
    float Pointer;
    int32_t Expected;
  };
  const std::vector<Case> cases{
      {"plain nearest", {0, 90, 180}, 80, 1},
      {"across 0: 350 lies 10 away from 0", {20, 350}, 0, 1},
      {"across 180: -170 lies 15 away from 175", {150, -170}, 175, 1},
      {"a tie keeps the first", {0, 90}, 45, 0},
      {"a tie across 0 keeps the first", {350, 20}, 5, 0},
      {"angles beyond a turn count modulo 360", {45, 400}, 30, 1},
      {"straight left against the ends of atan2", {170, -179}, -180, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    EXPECT_EQ(EmoticonPanel::NearestEmoticon(Faces(c.Angles), c.Pointer), c.Expected);
  }
  EXPECT_EQ(EmoticonPanel::NearestEmoticon({}, 10), std::nullopt);
  EXPECT_FLOAT_EQ(EmoticonPanel::AngularDistance(-90, 90), 180);
  EXPECT_FLOAT_EQ(EmoticonPanel::AngularDistance(NAN, 0), 180);
}

class EmoticonsTest : public matchtest::OnlineMatchTest {
 protected:
  EmoticonsTest() { OpenLobby(); }
  // A rookie's one-player room with bots, counted down, loaded and running.
  void Play() {
    OnlineMatchTest::Play();
    ASSERT_NE(controller, nullptr);
    me = MatchConnection::Instance()->RealtimeClient()->LocalActorNumber();
    ASSERT_FALSE(controller->CurrentReference().IsNone());
    local = View(controller->CurrentReference());
    ASSERT_NE(local, nullptr);
    engine::GameObject* panelObject = app.FindObject("EmoticonPanel");
    ASSERT_NE(panelObject, nullptr);
    panel = panelObject->GetComponent<EmoticonPanel>();
    ASSERT_NE(panel, nullptr);
  }
  Player* View(EntityRef e) const { return controller->EntityViewUpdater->GetView<Player>(e); }
  std::vector<Player*> Views() const {
    std::vector<Player*> views;
    auto& frame = static_cast<Sim::Frame&>(simkit::Runner::Default()->PredictedFrame());
    frame.ForEach<Sim::Player>([&](EntityRef e, Sim::Player&) {
      if (Player* v = View(e)) views.push_back(v);
    });
    return views;
  }
  static std::string Face(const Player* view) {
    const Emoticon* bubble = view->EmoticonObject();
    return bubble && bubble->Image->Sprite ? bubble->Image->Sprite->Name() : std::string();
  }
  void Receive(int32_t actor, rooms::Value data) {
    controller->OnRawEventReceived.Invoke(IngameController::RawEventSendEmoticon, actor, data);
  }

  EmoticonPanel* panel = nullptr;
  Player* local = nullptr;
  int32_t me = 0;
};

TEST_F(EmoticonsTest, AReleaseWithoutADragSendsTheMiddleFaceAndADragSendsTheFaceItPointsAt) {
  Play();
  std::vector<std::pair<int32_t, int32_t>> heard;  // (actor, emoticon)
  controller->OnRawEventReceived.Add(
      [&](uint8_t, int32_t actor, const rooms::Value& data) { heard.emplace_back(actor, std::get<int32_t>(data)); });
  ASSERT_EQ(panel->Emoticons.size(), static_cast<size_t>(Emoticon::kFaceCount));
  EXPECT_EQ(panel->LatestIndex(), 2);
  EXPECT_EQ(panel->Emoticons[2].Background->Frame(), 1);
  EXPECT_EQ(panel->Emoticons[2].Image->GetGameObject().LocalScale(), panel->selectedScale);
  EXPECT_EQ(panel->Emoticons[0].Background->Frame(), 0);
  EXPECT_EQ(panel->Emoticons[0].Image->GetGameObject().LocalScale(), panel->normalScale);

  ui::EventSystem& events = ui::EventSystem::Of(app);
  const ui::Vector2 centre = ui::EventSystem::ScreenCenter(*panel->Button->GetComponent<ui::RectTransform>());
  events.PointerDown(0, centre);
  EXPECT_TRUE(panel->ImagesRoot->ActiveSelf());
  events.PointerUp(0, centre);
  EXPECT_FALSE(panel->ImagesRoot->ActiveSelf());
  Frames(4);
  EXPECT_EQ(heard, (std::vector<std::pair<int32_t, int32_t>>{{me, 2}}));
  EXPECT_EQ(Face(local), "Emoticon2");

  // Straight up is the last face (90 degrees); the accent stays after the release.
  events.Drag(centre, centre + ui::Vector2{0, 200});
  Frames(4);
  EXPECT_EQ(heard.back(), (std::pair<int32_t, int32_t>{me, 4}));
  EXPECT_EQ(panel->LatestIndex(), 4);
  EXPECT_EQ(panel->Emoticons[4].Background->Frame(), 1);
  EXPECT_EQ(panel->Emoticons[2].Background->Frame(), 0);
  EXPECT_EQ(Face(local), "Emoticon4");
  events.Tap(centre);
  Frames(4);
  EXPECT_EQ(heard.back(), (std::pair<int32_t, int32_t>{me, 4}));
}

TEST_F(EmoticonsTest, ABubbleRisesOnlyOverTheSendersSeenRobotAndIgnoresAnIndexWithoutAFace) {
  Play();
  for (int i = 0; i < 40 && Views().size() < 2; ++i) Frames();  // the bots' views come in
  const std::vector<Player*> views = Views();
  ASSERT_GE(views.size(), 2u);
  auto bubbles = [&] {
    int32_t n = 0;
    for (Player* v : views) n += v->EmoticonObject() != nullptr;
    return n;
  };

  Receive(me + 1, int32_t{1});  // an actor that plays no one here; the bots have none
  EXPECT_EQ(bubbles(), 0);
  Receive(me, int32_t{3});
  EXPECT_EQ(bubbles(), 1);
  Emoticon* first = local->EmoticonObject();
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(Face(local), "Emoticon3");
  EXPECT_EQ(first->GetGameObject().Parent(), controller->ThreeDUIRootTransform.Get());
  EXPECT_EQ(first->FollowObject(), &local->GetGameObject());

  // Hostile payloads change nothing: the bubble showing stays.
  for (const rooms::Value& hostile : {rooms::Value{int32_t{-1}}, rooms::Value{int32_t{Emoticon::kFaceCount}},
                                      rooms::Value{int32_t{INT32_MAX}}, rooms::Value{int64_t{1}},
                                      rooms::Value{std::string("1")}, rooms::Value{1.0f}}) {
    Receive(me, hostile);
    EXPECT_EQ(local->EmoticonObject(), first);
    EXPECT_EQ(Face(local), "Emoticon3");
  }
  EXPECT_EQ(bubbles(), 1);

  // A second emoticon replaces the first bubble at once.
  Receive(me, int32_t{0});
  Emoticon* second = local->EmoticonObject();
  ASSERT_NE(second, nullptr);
  EXPECT_NE(second, first);
  EXPECT_EQ(Face(local), "Emoticon0");
  EXPECT_FALSE(first->GetGameObject().ActiveInHierarchy());
  EXPECT_EQ(bubbles(), 1);

  // The bubble stands where the robot's position plus the offset is seen.
  Frames(1);
  ASSERT_NE(render::Camera::Main(app), nullptr);
  auto* rect = second->GetComponent<ui::RectTransform>();
  const ui::Vector2 expected = EngineUIExtensions::GetLocalPositionFromWorldPosition(
      *rect->RootCanvas(), local->GetGameObject().Position() + Player::kEmoticonOffset);
  EXPECT_FLOAT_EQ(rect->LocalPosition().X, expected.X);
  EXPECT_FLOAT_EQ(rect->LocalPosition().Y, expected.Y);

  // At the end of its animation the bubble goes back by itself.
  Frames(static_cast<int>((Emoticon::kPopSeconds + Emoticon::kHoldSeconds + Emoticon::kShrinkSeconds) / kStep) + 4);
  EXPECT_EQ(local->EmoticonObject(), nullptr);
  EXPECT_FALSE(second->GetGameObject().ActiveInHierarchy());

  // Unseen (under Disappear, even by its own player) no bubble rises.
  auto& verified = static_cast<Sim::Frame&>(simkit::Runner::Default()->VerifiedFrame());
  auto& predicted = static_cast<Sim::Frame&>(simkit::Runner::Default()->PredictedFrame());
  for (Sim::Frame* f : {&verified, &predicted}) {
    ASSERT_TRUE(Sim::Characters::AddBuff(*f, controller->CurrentReference(), Sim::CharacterBuffType::Disappear,
                                         controller->CurrentReference(), simkit::NullableFP{}, simkit::FP{}));
  }
  Frames(6);
  ASSERT_FALSE(local->GetComponent<Krothals::Character>()->IsVisible());
  Receive(me, int32_t{1});
  EXPECT_EQ(bubbles(), 0);
}

}  // namespace

TEST_F(EmoticonsTest, AViewReusedForAnotherEntityDropsTheBubbleOfThePlayerItShowedBefore) {
  Play();
  Receive(me, int32_t{1});
  Emoticon* bubble = local->EmoticonObject();
  ASSERT_NE(bubble, nullptr);
  auto& verified = static_cast<Sim::Frame&>(simkit::Runner::Default()->VerifiedFrame());
  auto& predicted = static_cast<Sim::Frame&>(simkit::Runner::Default()->PredictedFrame());
  const EntityRef gone = controller->CurrentReference();
  verified.Destroy(gone);
  if (&predicted != &verified) predicted.Destroy(gone);
  Frames(1);
  const EntityRef next = simkit::CreateEntity(verified, "Resources/DB/Player|EntityPrototype");
  if (&predicted != &verified) {
    ASSERT_EQ(simkit::CreateEntity(predicted, "Resources/DB/Player|EntityPrototype"), next);
  }
  Frames(2);
  ASSERT_EQ(View(next), local);
  EXPECT_EQ(local->EmoticonObject(), nullptr);
  EXPECT_FALSE(bubble->GetGameObject().ActiveInHierarchy());
}

TEST_F(EmoticonsTest, ARobotInABushTheViewerCannotSeeIntoGetsNoBubble) {
  Play();
  for (int i = 0; i < 40 && Views().size() < 2; ++i) Frames();
  EntityRef watched;
  for (Player* v : Views()) {
    if (v != local) watched = v->GetComponent<views::EntityView>()->EntityRef();
  }
  ASSERT_FALSE(watched.IsNone());
  const EntityRef mine = controller->CurrentReference();
  // The run stands still, so that the bush set here stays.
  MatchConnection::Instance()->SetEnabled(false);
  auto& verified = static_cast<Sim::Frame&>(simkit::Runner::Default()->VerifiedFrame());
  auto& predicted = static_cast<Sim::Frame&>(simkit::Runner::Default()->PredictedFrame());
  for (Sim::Frame* f : {&verified, &predicted}) {
    f->Get<Sim::Character>(mine).BushIndex = 3;
    f->Get<Sim::Character>(watched).BushIndex = 0;
    f->Get<Sim::Character>(mine).ForceVisibleTime = simkit::FP{};
  }
  auto* character = local->GetComponent<Krothals::Character>();

  // Watched from a bot outside the bush, the sender's robot is hidden: no bubble.
  controller->SetCurrentReference(watched);
  Frames(6);
  ASSERT_FALSE(character->IsVisible());
  Receive(me, int32_t{1});
  EXPECT_EQ(local->EmoticonObject(), nullptr);

  // Its own player sees it in the bush (half seen): the bubble rises.
  controller->SetCurrentReference(mine);
  Frames(6);
  ASSERT_TRUE(character->IsVisible());
  Receive(me, int32_t{1});
  EXPECT_EQ(Face(local), "Emoticon1");
}
