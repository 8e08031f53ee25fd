// The entity views: made from the prototype's template, bound to the verified or the predicted
// frame, placed at their entities, pooled and reused, with their notices in order.
#include "platform/views/EntityViewUpdater.h"

#include <gtest/gtest.h>

#include "platform/engine/Log.h"
#include "tests/platform/views/ViewsTestScene.h"

namespace {

using simkit::EntityRef;
using simkit::FP;
using simkit::FPVector2;
using simkit::ViewBindMode;
using viewstest::Scene;

FPVector2 At(int32_t x, int32_t y) { return {FP::FromInt(x), FP::FromInt(y)}; }

TEST(EntityViewUpdaterTest, ViewsComeAndGoWithTheirEntitiesAndAreReusedFromThePool) {
  Scene s;
  const EntityRef a = s.Create(*s.predicted, "Unit", At(3, -4));
  const EntityRef b = s.Create(*s.predicted, "Unit");
  s.Refresh();
  // Each view is active (Awake, OnEnable) before its notice; entities in ascending index.
  EXPECT_EQ(s.journal.Take(), "Unit#1.OnEnable Unit#1.Instantiated(0) Unit#2.OnEnable Unit#2.Instantiated(1)");
  ASSERT_EQ(s.updater->ViewCount(), 2);
  views::EntityView* viewA = s.updater->GetView(a);
  ASSERT_NE(viewA, nullptr);
  EXPECT_EQ(viewA->EntityRef(), a);
  EXPECT_EQ(viewA->BindMode(), ViewBindMode::Predicted);
  EXPECT_EQ(viewA->BoundFrame(), s.predicted.get());
  EXPECT_EQ(viewA->GetGameObject().LocalPosition(), (engine::Vector3{3, 0, -4}));
  EXPECT_EQ(viewA->GetGameObject().Parent(), &s.updater->GetGameObject());

  // Nothing changes: no notices; a move is followed.
  s.predicted->Get<simkit::Transform2D>(b).Position = At(1, 2);
  s.predicted->Get<simkit::Transform2D>(b).Rotation = FP::FromRaw(102944);  // pi/2, turned clockwise seen from above
  s.Refresh();
  EXPECT_EQ(s.journal.Take(), "");
  EXPECT_EQ(s.updater->GetView(b)->GetGameObject().LocalPosition(), (engine::Vector3{1, 0, 2}));
  EXPECT_NEAR(s.updater->GetView(b)->GetGameObject().LocalEulerAngles().Y, 270.0f, 0.01f);

  // a goes and c comes in the same frame: c takes a's object back from the pool.
  s.Destroy(*s.predicted, a);
  const EntityRef c = s.Create(*s.predicted, "Unit", At(5, 5));
  EXPECT_EQ(c.Index, a.Index);
  EXPECT_NE(c, a);
  s.Refresh();
  EXPECT_EQ(s.journal.Take(), "Unit#1.Destroyed(0) Unit#1.OnDisable Unit#1.OnEnable Unit#1.Instantiated(0)");
  EXPECT_EQ(s.updater->GetView(a), nullptr);
  EXPECT_EQ(s.updater->GetView(c), viewA);
  EXPECT_EQ(viewA->EntityRef(), c);
  EXPECT_EQ(viewA->GetGameObject().LocalPosition(), (engine::Vector3{5, 0, 5}));

  // Losing the View component (a death) ends the view as the entity's end does.
  s.predicted->Remove<simkit::View>(b);
  s.Refresh();
  EXPECT_EQ(s.journal.Take(), "Unit#2.Destroyed(1) Unit#2.OnDisable");
  EXPECT_EQ(s.updater->GetView(b), nullptr);
  EXPECT_EQ(s.updater->PooledCount("Prefabs/EntityViews/Unit"), 1);
  EXPECT_FALSE(s.updater->GetGameObject().Find("EntityViewPool")->ActiveSelf());
  EXPECT_EQ(s.journal.Serials, 2);

  // Reset (the runner shuts down): every view gets its notice and the frames are forgotten.
  s.updater->Reset();
  EXPECT_EQ(s.journal.Take(), "Unit#1.Destroyed(0) Unit#1.OnDisable");
  EXPECT_EQ(s.updater->ViewCount(), 0);
  EXPECT_EQ(s.updater->PooledCount("Prefabs/EntityViews/Unit"), 2);
  EXPECT_EQ(s.updater->PredictedFrame(), nullptr);
}

TEST(EntityViewUpdaterTest, EachViewReadsTheFrameOfItsBindMode) {
  Scene s;
  // The gate exists in the predicted frame only: a verified-bound view waits for the verified one.
  const EntityRef predictedGate = s.Create(*s.predicted, "Gate", At(1, 1));
  s.Refresh();
  EXPECT_EQ(s.updater->GetView(predictedGate), nullptr);
  EXPECT_EQ(s.journal.Take(), "");

  const EntityRef gate = s.Create(*s.verified, "Gate", At(2, 2));
  s.Refresh();
  EXPECT_EQ(s.journal.Take(), "Gate#1.OnEnable Gate#1.Instantiated(0)");
  views::EntityView* view = s.updater->GetView(gate);
  ASSERT_NE(view, nullptr);
  EXPECT_EQ(view->BoundFrame(), s.verified.get());
  EXPECT_EQ(view->PredictedFrame(), s.predicted.get());
  EXPECT_EQ(view->GetGameObject().LocalPosition(), (engine::Vector3{2, 0, 2}));
  // A view of the verified frame is placed from it, whatever the predicted frame says.
  s.predicted->Get<simkit::Transform2D>(predictedGate).Position = At(9, 9);
  s.Refresh();
  EXPECT_EQ(view->GetGameObject().LocalPosition(), (engine::Vector3{2, 0, 2}));
}

TEST(EntityViewUpdaterTest, APredictedViewFollowsARollback) {
  Scene s;
  const EntityRef unit = s.Create(*s.verified, "Unit", At(0, 0));
  s.Rollback();
  // Prediction: the unit moves, and a shot appears that the verified run will not confirm.
  s.predicted->Get<simkit::Transform2D>(unit).Position = At(4, 0);
  const EntityRef shot = s.Create(*s.predicted, "Unit", At(6, 0));
  EXPECT_EQ(shot.Index, 1);
  s.Refresh();
  EXPECT_EQ(s.journal.Take(), "Unit#1.OnEnable Unit#1.Instantiated(0) Unit#2.OnEnable Unit#2.Instantiated(1)");
  views::EntityView* unitView = s.updater->GetView(unit);
  EXPECT_EQ(unitView->GetGameObject().LocalPosition(), (engine::Vector3{4, 0, 0}));

  // The verified tick went otherwise: the unit moved less, and the new prediction made a mine
  // where the shot was. Same slot and version, but another view template: a fresh view.
  s.verified->Get<simkit::Transform2D>(unit).Position = At(1, 0);
  s.Rollback();
  const EntityRef mine = s.Create(*s.predicted, "Mine", At(-3, 0));
  EXPECT_EQ(mine, shot);
  s.Refresh();
  EXPECT_EQ(s.journal.Take(), "Unit#2.Destroyed(1) Unit#2.OnDisable Mine#3.OnEnable Mine#3.Instantiated(1)");
  EXPECT_EQ(s.updater->GetView(unit), unitView);  // the unit keeps its view, corrected
  EXPECT_EQ(unitView->GetGameObject().LocalPosition(), (engine::Vector3{1, 0, 0}));
  EXPECT_EQ(s.updater->GetView(mine)->GetGameObject().LocalPosition(), (engine::Vector3{-3, 0, 0}));
  EXPECT_EQ(s.updater->PooledCount("Prefabs/EntityViews/Unit"), 1);

  // A prediction without the mine: its view goes; the pooled shot view comes back for a new shot.
  s.Rollback();
  s.Create(*s.predicted, "Unit", At(7, 0));
  s.Refresh();
  EXPECT_EQ(s.journal.Take(), "Mine#3.Destroyed(1) Mine#3.OnDisable Unit#2.OnEnable Unit#2.Instantiated(1)");
  EXPECT_EQ(s.updater->ViewCount(), 2);
}

TEST(EntityViewUpdaterTest, AnEntityWhoseTemplateIsMissingHasNoViewAndIsReportedOnce) {
  Scene s;
  engine::LogCapture log;
  const EntityRef ghost = s.Create(*s.predicted, "Ghost");
  s.Create(*s.predicted, "Ghost");
  s.predicted->Add<simkit::View>(s.Create(*s.predicted, "Unit"), simkit::View{.Template = 12345, .BindMode = ViewBindMode::Predicted});
  s.Refresh();
  s.Refresh();
  EXPECT_EQ(s.updater->GetView(ghost), nullptr);
  EXPECT_EQ(s.updater->ViewCount(), 0);
  ASSERT_EQ(log.Messages().size(), 2u);
  EXPECT_EQ(log.Messages()[0].Text, "No view template \"Prefabs/EntityViews/Missing\"; its entities have no view");
  EXPECT_EQ(log.Messages()[1].Text, "No entity prototype names the view template of id 0000000000003039; its entities have no view");
}

TEST(EntityViewUpdaterTest, ATemplateWithoutAnEntityViewGetsOne) {
  Scene s;
  s.app.Resources().AddTemplate("Prefabs/EntityViews/Unit", [](engine::GameObject&) {});
  const EntityRef unit = s.Create(*s.predicted, "Unit");
  s.Refresh();
  views::EntityView* view = s.updater->GetView(unit);
  ASSERT_NE(view, nullptr);
  EXPECT_EQ(view->EntityRef(), unit);
  EXPECT_EQ(s.updater->GetView<views::EntityView>(unit), view);
}

}  // namespace
