// Trigger boxes: enter and exit notices by the other box's name as objects move, turn and scale,
// both sides told, a box that goes away leaving the others, and no pair on one object.
#include "platform/engine/TriggerBox.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "EngineTestSupport.h"
#include "platform/engine/App.h"

using namespace engine;
using enginetest::kFrame;

namespace {

class Listener : public Behaviour, public TriggerHandler {
 public:
  explicit Listener(std::vector<std::string>& journal) : journal_(journal) {}
  void OnTriggerEnter(TriggerBox& other) override { journal_.push_back(Name() + " enter " + other.Name()); }
  void OnTriggerExit(TriggerBox& other) override { journal_.push_back(Name() + " exit " + other.Name()); }

 private:
  std::vector<std::string>& journal_;
};

class TriggerBoxTest : public ::testing::Test {
 protected:
  GameObject* Box(std::string name, Vector3 at, Vector3 size = Vector3::One()) {
    GameObject* o = app.CreateObject(std::move(name));
    o->SetPosition(at);
    o->AddComponent<TriggerBox>()->Size = size;
    o->AddComponent<Listener>(journal);
    return o;
  }
  // The notices of one frame, then forgotten.
  std::vector<std::string> Frame() {
    app.Step(kFrame);
    std::vector<std::string> taken;
    taken.swap(journal);
    return taken;
  }

  // Before the App: boxes destroyed with it still tell the others that they leave.
  std::vector<std::string> journal;
  App app{enginetest::ManualConfig()};
};

using Lines = std::vector<std::string>;

TEST_F(TriggerBoxTest, EnterAndExitComeOnceEachToBothSidesAsABoxPassesThrough) {
  GameObject* light = Box("SignalLight", {0, 0, 0}, {2, 2, 2});
  GameObject* car = Box("TrainHead", {-5, 0, 0});
  EXPECT_EQ(Frame(), Lines{});
  car->SetPosition({-1.4f, 0, 0});  // edges 1 apart: overlapping
  EXPECT_EQ(Frame(), (Lines{"SignalLight enter TrainHead", "TrainHead enter SignalLight"}));
  car->SetPosition({0.5f, 0, 0});
  EXPECT_EQ(Frame(), Lines{});  // still inside: no new notice
  car->SetPosition({1.5f, 0, 0});  // touching edges only: out
  EXPECT_EQ(Frame(), (Lines{"SignalLight exit TrainHead", "TrainHead exit SignalLight"}));
  EXPECT_TRUE(light->GetComponent<TriggerBox>()->Overlapping().empty());
}

TEST_F(TriggerBoxTest, TheBoxMovesTurnsAndScalesWithItsObjectAndItsCentre) {
  GameObject* light = Box("Light", {0, 0, 0});
  GameObject* car = Box("Car", {3, 0, 0}, {4, 1, 1});
  // Long along x: reaches from 1 to 5, short of the light's 0.5.
  EXPECT_EQ(Frame(), Lines{});
  car->SetLocalScale({1.5f, 1, 1});  // 6 long: from 0 to 6
  EXPECT_EQ(Frame().size(), 2u);
  car->SetLocalScale(Vector3::One());
  car->SetEulerAngles({0, 90, 0});  // turned along z: x from 2.5 to 3.5
  EXPECT_EQ(Frame(), (Lines{"Light exit Car", "Car exit Light"}));
  car->SetEulerAngles({0, 0, 0});
  car->GetComponent<TriggerBox>()->Center = {-1.5f, 0, 0};  // from -0.5 to 3.5
  EXPECT_EQ(Frame(), (Lines{"Light enter Car", "Car enter Light"}));
  EXPECT_EQ(light->GetComponent<TriggerBox>()->Overlapping(), std::vector<TriggerBox*>{car->GetComponent<TriggerBox>()});
}

TEST_F(TriggerBoxTest, ABoxThatGoesAwayLeavesTheOthersAtOnce) {
  Box("Light", {0, 0, 0});
  GameObject* car = Box("TrainHead", {0, 0, 0});
  GameObject* other = Box("TrainHead2", {0, 0, 0});
  Frame();
  car->GetComponent<TriggerBox>()->SetEnabled(false);
  EXPECT_EQ(journal, (Lines{"Light exit TrainHead", "TrainHead2 exit TrainHead"}));
  journal.clear();
  EXPECT_EQ(Frame(), Lines{});
  car->GetComponent<TriggerBox>()->SetEnabled(true);
  EXPECT_EQ(Frame(), (Lines{"Light enter TrainHead", "TrainHead enter Light", "TrainHead2 enter TrainHead",
                            "TrainHead enter TrainHead2"}));
  other->SetActive(false);
  journal.clear();
  app.Destroy(car);
  // The destroy takes effect at the end of the frame; the inactive box had left already.
  EXPECT_EQ(Frame(), Lines{"Light exit TrainHead"});
  EXPECT_EQ(Frame(), Lines{});
  EXPECT_EQ(TriggerWorld::Of(app).BoxCount(), 1);
}

TEST_F(TriggerBoxTest, BoxesOnOneObjectAreNoPairAndDisabledHandlersHearNothing) {
  GameObject* both = Box("Both", {0, 0, 0});
  both->AddComponent<TriggerBox>();
  EXPECT_EQ(Frame(), Lines{});
  GameObject* near = Box("Near", {0, 0, 0});
  near->GetComponent<Listener>()->SetEnabled(false);
  // Both boxes of "Both" pair with "Near": two notices on "Both", none from the silent side.
  EXPECT_EQ(Frame(), (Lines{"Both enter Near", "Both enter Near"}));
}

}  // namespace
