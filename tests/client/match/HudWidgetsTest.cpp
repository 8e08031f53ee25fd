// The in-match HUD's widgets on their own: the overhead bar's tick spacing, trailing drain and
// shield part, the tick overlay's quads, the looting pie, the damage number's colours and
// timeline, the banner's animation and the ground marker's badges.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>

#include "MatchTestSupport.h"
#include "client/match/AlertMessage.h"
#include "client/match/DamageText.h"
#include "client/match/GaugeSplitterImage.h"
#include "client/match/HudResources.h"
#include "client/match/Marker.h"
#include "client/match/OverHeadUI.h"
#include "client/match/RootingGauge.h"
#include "client/shell/Extensions.h"
#include "client/shell/InstanceManager.h"
#include "client/shell/SystemTemplates.h"
#include "client/shell/SuperObject.h"
#include "platform/engine/Log.h"
#include "platform/render/Camera.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/RectTransform.h"

using namespace Krothals;

namespace {

class HudWidgetsTest : public matchtest::MatchTest {
 protected:
  HudWidgetsTest() {
    AddSystemTemplates(app.Resources());
    AddHudResources(app.Resources());
    canvas = app.CreateObject("Canvas");
    canvas->AddComponent<ui::Canvas>();
  }
  template <class T>
  T* Take() {
    T* t = InstanceManager::Instance()->GetFromResources<T>(*PathAttribute<T>::GetPath());
    if (t) t->GetGameObject().SetParent(canvas, false);
    return t;
  }
  void Frames(int count, double dt) {
    for (int i = 0; i < count; ++i) app.Step(dt);
  }

  engine::GameObject* canvas = nullptr;
};

TEST_F(HudWidgetsTest, TicksComeEveryFiveHundredPointsWithTheirBorders) {
  // (((max - 1) mod 500) / 499 x 2 + W) / max x 500, W the mask's width.
  struct Case {
    int32_t Max;
    float Width;
    float Spacing;
  };
  const Case cases[] = {{1000, 150, 76},  // just over half the gauge
                        {500, 150, 152},
                        {1200, 150, (199.0f / 499 * 2 + 150) / 1200 * 500},
                        {1, 150, 75000}};
  for (const Case& c : cases) EXPECT_FLOAT_EQ(OverHeadUI::TickSpacing(c.Max, c.Width), c.Spacing) << c.Max;

  OverHeadUI* bar = Take<OverHeadUI>();
  ASSERT_NE(bar, nullptr);
  GaugeSplitterImage& mask = *bar->HealthMaskImage;
  bar->SetHealth(1000, 1000);
  EXPECT_FLOAT_EQ(mask.SplitWidth, OverHeadUI::TickSpacing(1000, mask.GetComponent<ui::RectTransform>()->SizeDelta.X));
  EXPECT_EQ(mask.Mesh().CurrentVertCount(), 4 * 2);  // 150 px of 76 px quads
  // No maximum (a container has no shield): nothing is divided, the gauge stays as it was.
  bar->SetHealth(0, 0);
  EXPECT_FLOAT_EQ(bar->HealthFillImage->FillAmount(), 1.0f);
  bar->SetShield(0, 0);
  EXPECT_FALSE(bar->ShieldGroup->ActiveSelf());
  bar->SetShield(50, 100);
  EXPECT_TRUE(bar->ShieldGroup->ActiveSelf());
  EXPECT_FLOAT_EQ(bar->ShieldFillImage->FillAmount(), 0.5f);
}

TEST_F(HudWidgetsTest, TheTrailingFillDrainsAfterALossRestartsOnTheNextAndJumpsOnAGain) {
  OverHeadUI* bar = Take<OverHeadUI>();
  ASSERT_NE(bar, nullptr);
  ui::Image& back = *bar->HealthBackFillImage;
  bar->SetHealth(1000, 1000);
  Frames(1, 0.125);
  EXPECT_FLOAT_EQ(back.FillAmount(), 1.0f);
  bar->SetHealth(600, 1000);
  EXPECT_FLOAT_EQ(back.FillAmount(), 1.0f);
  Frames(1, 0.125);
  EXPECT_FLOAT_EQ(back.FillAmount(), 0.9f);  // 1 - 2 x 0.125 x 0.4
  Frames(1, 0.125);
  EXPECT_FLOAT_EQ(back.FillAmount(), 0.8f);
  // A second hit: the drain starts again from 0.8 towards 0.4.
  bar->SetHealth(400, 1000);
  Frames(1, 0.125);
  EXPECT_FLOAT_EQ(back.FillAmount(), 0.7f);
  Frames(3, 0.125);
  EXPECT_FLOAT_EQ(back.FillAmount(), 0.4f);  // 0.5 s later it stands at the fill
  // A heal lifts it at once.
  bar->SetHealth(900, 1000);
  EXPECT_FLOAT_EQ(back.FillAmount(), 0.9f);
}

TEST_F(HudWidgetsTest, AShieldLevelOutsideTheSpritesShowsNoneAndLogsOnce) {
  OverHeadUI* bar = Take<OverHeadUI>();
  ASSERT_NE(bar, nullptr);
  bar->SetShieldSprite(2);
  EXPECT_EQ(bar->ShieldGrade->SpriteName, "OverHead_Shield2");
  EXPECT_TRUE(bar->ShieldGradeIcon->GetGameObject().ActiveSelf());
  EXPECT_FLOAT_EQ(bar->ShieldGradeIcon->GetGameObject().LocalScale().X, 0.2f);
  Frames(4, 0.125);
  EXPECT_FLOAT_EQ(bar->ShieldGradeIcon->GetGameObject().LocalScale().X, 1.0f);
  bar->SetShieldSprite(0);
  EXPECT_FALSE(bar->ShieldGradeIcon->GetGameObject().ActiveSelf());
  engine::LogCapture log;
  bar->SetShieldSprite(4);  // the top shield item's level
  EXPECT_EQ(bar->ShieldGrade->SpriteName, "OverHead_Shield4");
  EXPECT_TRUE(log.Texts(engine::LogLevel::Warning).empty());
  bar->SetShieldSprite(9);
  bar->SetShieldSprite(-3);
  EXPECT_EQ(bar->ShieldGrade->Sprite, nullptr);
  EXPECT_EQ(log.Texts(engine::LogLevel::Warning).size(), 1u);
}

TEST_F(HudWidgetsTest, TheTickOverlayLaysQuadsFromTheLeftAndCutsTheLast) {
  engine::GameObject* o = app.CreateObject("Mask", canvas);
  o->AddComponent<ui::RectTransform>()->SizeDelta = {100, 10};
  auto* mask = o->AddComponent<GaugeSplitterImage>();
  mask->SplitWidth = 30;
  // No sprite: a plain image.
  EXPECT_EQ(mask->Mesh().CurrentVertCount(), 4);
  mask->SetSprite(std::make_shared<engine::Sprite>(60, 10));
  const ui::VertexHelper& mesh = mask->Mesh();
  ASSERT_EQ(mesh.CurrentVertCount(), 16);
  ASSERT_EQ(mesh.CurrentIndexCount(), 24);
  // Each quad shows the sprite's rightmost 30 of 60 pixels: u from 0.5 to 1.
  EXPECT_EQ(mesh.Vertices()[0].Position, (ui::Vector2{-50, -5}));
  EXPECT_EQ(mesh.Vertices()[0].UV, (ui::Vector2{0.5f, 0}));
  EXPECT_EQ(mesh.Vertices()[2].Position, (ui::Vector2{-20, 5}));
  EXPECT_EQ(mesh.Vertices()[2].UV, (ui::Vector2{1, 1}));
  // The last quad is cut at the right edge (10 of 30 px): its right u loses 20/30 of the UV width.
  EXPECT_EQ(mesh.Vertices()[14].Position, (ui::Vector2{50, 5}));
  EXPECT_FLOAT_EQ(mesh.Vertices()[14].UV.X, 1 - 20.0f / 30);
  EXPECT_EQ(std::vector<int32_t>(mesh.Indices().end() - 6, mesh.Indices().end()),
            (std::vector<int32_t>{12, 13, 14, 14, 15, 12}));
  // Spacing of 1 or less draws nothing; a sprite 0 pixels wide draws as a plain image.
  mask->SplitWidth = 1;
  mask->SetVerticesDirty();
  EXPECT_EQ(mask->Mesh().CurrentVertCount(), 0);
  mask->SetSprite(std::make_shared<engine::Sprite>(0, 10));
  EXPECT_EQ(mask->Mesh().CurrentVertCount(), 4);
}

TEST_F(HudWidgetsTest, TheLootingPieGrowsBySixteenthsAndIsRebuiltOnlyOnAChange) {
  RootingGauge* gauge = Take<RootingGauge>();
  ASSERT_NE(gauge, nullptr);
  ASSERT_EQ(gauge->MeshFilter->Mesh, gauge->GetMesh());
  const render::Mesh& mesh = *gauge->GetMesh();
  Frames(1, 0.1);
  EXPECT_TRUE(mesh.Vertices().empty());  // fill 0
  gauge->FillAmount = 0.25f;
  Frames(1, 0.1);
  // Centre and rim points 0/16 to 5/16, the last held at a quarter turn: 5 triangles.
  ASSERT_EQ(mesh.Vertices().size(), 7u);
  EXPECT_EQ(mesh.Triangles().size(), 15u);
  EXPECT_EQ(mesh.Colors()[0], (engine::Color{0, 0.6f, 0.785f, 0}));
  EXPECT_NEAR(mesh.Vertices()[6].X, 0, 1e-5);
  EXPECT_FLOAT_EQ(mesh.Vertices()[6].Z, 1.65f);
  EXPECT_FLOAT_EQ(mesh.Vertices()[6].Y, 0.025f);
  EXPECT_EQ((std::vector<int32_t>(mesh.Triangles().begin(), mesh.Triangles().begin() + 3)), (std::vector<int32_t>{0, 2, 1}));
  const int32_t changes = mesh.Changes();
  Frames(3, 0.1);
  EXPECT_EQ(mesh.Changes(), changes);  // the same fill: no rebuild
  gauge->FillAmount = 1;
  Frames(1, 0.1);
  EXPECT_EQ(mesh.Vertices().size(), 18u);  // a full circle of 16 segments
  EXPECT_EQ(mesh.Triangles().size(), 48u);
}

TEST_F(HudWidgetsTest, ADamageNumberRisesThenSinksFadingAndGoesBackToThePool) {
  EXPECT_EQ(DamageText::ColorOf(DamageText::Type::HitDamage), (ui::Color{1, 1, 1, 1}));
  EXPECT_EQ(DamageText::ColorOf(DamageText::Type::HurtDamage), (ui::Color{1, 0, 0, 1}));
  EXPECT_EQ(DamageText::ColorOf(DamageText::Type::Healed), (ui::Color{0, 1, 0, 1}));
  DamageText* text = Take<DamageText>();
  ASSERT_NE(text, nullptr);
  auto* rect = text->GetComponent<ui::RectTransform>();
  text->SetText(120, DamageText::Type::HurtDamage);
  EXPECT_EQ(text->text->Value, "120");
  const double dt = 1.0 / 32;  // exact in binary
  Frames(4, dt);  // up for 0.125 s at 300 per second
  EXPECT_FLOAT_EQ(rect->LocalPosition().Y, 37.5f);
  Frames(9, dt);
  EXPECT_FLOAT_EQ(rect->LocalPosition().Y, 37.5f - 9 * 50 * dt);
  EXPECT_FLOAT_EQ(text->text->GetColor().A, 1 - 9 * dt);
  EXPECT_TRUE(text->GetGameObject().ActiveInHierarchy());
  Frames(1, dt);  // 0.3125 s down: it ends near 0.7 and goes back
  EXPECT_FLOAT_EQ(text->text->GetColor().A, 0.6875f);
  EXPECT_FALSE(text->GetGameObject().ActiveInHierarchy());
}

TEST_F(HudWidgetsTest, ANewBannerRestartsTheAnimation) {
  AlertMessage* alert = AlertMessage::Build(*canvas);
  ui::CanvasGroup& group = *alert->AlertGroup;
  alert->ShowAlert("First");
  EXPECT_EQ(group.GetGameObject().LocalScale().X, 0);
  EXPECT_EQ(group.Alpha, 0);
  Frames(1, 0.25);
  EXPECT_FLOAT_EQ(group.Alpha, 1);
  EXPECT_FLOAT_EQ(group.GetGameObject().LocalScale().X, 1);
  Frames(3, 0.25);  // 1 s
  alert->ShowAlert("Second");
  EXPECT_EQ(alert->AlertText->Value, "Second");
  EXPECT_EQ(group.Alpha, 0);
  Frames(10, 0.25);  // 3.5 s after the first, 2.5 s after the second: still shown
  EXPECT_FLOAT_EQ(group.Alpha, 1);
  Frames(4, 0.25);  // 3.5 s after the second: faded out
  EXPECT_FLOAT_EQ(group.Alpha, 0);
}

TEST_F(HudWidgetsTest, TheMarkerShowsABadgePerLevelAboveZero) {
  Marker* marker = Take<Marker>();
  ASSERT_NE(marker, nullptr);
  marker->SetPowerMarker(0, 2);
  EXPECT_FALSE(marker->RobotPowerMarker->GetGameObject().ActiveSelf());
  EXPECT_TRUE(marker->PilotPowerMarker->GetGameObject().ActiveSelf());
  EXPECT_EQ(marker->PilotPowerMarker->Sprite, marker->PilotPowerSprites[1]);
  EXPECT_EQ(marker->PilotPowerMarker->Sprite->Name(), "Marker_PilotPower2");
  marker->SetAlpha(0.4f);
  EXPECT_EQ(marker->Shadow->Color, (engine::Color{1, 1, 1, 0.4f}));
  EXPECT_EQ(marker->RobotPowerMarker->Color, (engine::Color{1, 1, 1, 0.4f}));
}

TEST_F(HudWidgetsTest, TheBarSitsAtTheScreenPointOfWhatItFollowsAfterEveryFrame) {
  engine::GameObject* eye = app.CreateObject("Camera");
  eye->AddComponent<render::Camera>()->MainCamera = true;
  eye->SetPosition({0, 30, -10});
  eye->SetEulerAngles({70, 0, 0});
  engine::GameObject* followed = app.CreateObject("Character");
  followed->SetPosition({3, 0, 5});
  OverHeadUI* bar = Take<OverHeadUI>();
  ASSERT_NE(bar, nullptr);
  bar->Initialize(followed, {0, 0, 4.5f});
  Frames(1, 0.1);
  const ui::Vector2 expected =
      EngineUIExtensions::GetLocalPositionFromWorldPosition(*canvas->GetComponent<ui::Canvas>(), {3, 0, 9.5f});
  EXPECT_EQ(bar->GetComponent<ui::RectTransform>()->LocalPosition(), expected);
  EXPECT_NE(expected, (ui::Vector2{0, 0}));
  followed->SetPosition({-4, 0, 1});
  Frames(1, 0.1);
  EXPECT_EQ(bar->GetComponent<ui::RectTransform>()->LocalPosition(),
            EngineUIExtensions::GetLocalPositionFromWorldPosition(*canvas->GetComponent<ui::Canvas>(), {-4, 0, 5.5f}));
  EXPECT_FLOAT_EQ(bar->CanvasGroup->Alpha, 1);
  bar->SetVisible(false);
  EXPECT_FLOAT_EQ(bar->CanvasGroup->Alpha, 0);
}

}  // namespace
