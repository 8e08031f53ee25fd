// The small widgets of the match controls: the frame image of a power level and the grade flash.
#include <gtest/gtest.h>

#include <memory>

#include "client/match/ButtonGradeEffect.h"
#include "client/match/ImageWithFrames.h"
#include "platform/engine/App.h"
#include "platform/ui/Image.h"
#include "tests/platform/engine/EngineTestSupport.h"

using namespace Krothals;

namespace {

class ControlWidgetsTest : public ::testing::Test {
 protected:
  engine::App app{enginetest::ManualConfig()};
};

TEST_F(ControlWidgetsTest, FramesShowOneSpriteOfTheListAndHideWithoutOne) {
  engine::GameObject* object = app.CreateObject("Frames");
  auto* image = object->AddComponent<ui::Image>();
  auto* frames = object->AddComponent<ImageWithFrames>();
  frames->Image = image;
  auto a = std::make_shared<engine::Sprite>(10, 10);
  auto b = std::make_shared<engine::Sprite>(10, 10);
  frames->Frames = {a, b, a};

  EXPECT_EQ(frames->Frame(), -1);  // no sprite yet
  frames->SetFrame(1);
  EXPECT_EQ(image->Sprite, b);
  EXPECT_TRUE(image->Enabled());
  EXPECT_EQ(frames->Frame(), 1);
  frames->SetFrame(2);
  EXPECT_EQ(frames->Frame(), 0);  // the first entry holding the sprite
  for (int32_t outside : {-1, 3, 1 << 30}) {
    frames->SetFrame(1);
    frames->SetFrame(outside);
    EXPECT_EQ(image->Sprite, nullptr) << outside;
    EXPECT_FALSE(image->Enabled()) << outside;
    EXPECT_EQ(frames->Frame(), -1) << outside;
  }
  // A sprite from elsewhere is not a frame.
  image->SetSprite(std::make_shared<engine::Sprite>(4, 4));
  EXPECT_EQ(frames->Frame(), -1);
  // Without an image there is nothing to show.
  frames->Image = nullptr;
  frames->SetFrame(0);
  EXPECT_EQ(frames->Frame(), -1);
}

TEST_F(ControlWidgetsTest, GradeEffectTintsEveryImageUnderIt) {
  engine::GameObject* root = app.CreateObject("Effect");
  auto* effect = root->AddComponent<ButtonGradeEffect>();
  auto* own = root->AddComponent<ui::Image>();
  engine::GameObject* child = app.CreateObject("Glow", root);
  auto* glow = child->AddComponent<ui::Image>();
  child->SetActive(false);
  const ui::Color red{1, 0, 0, 1}, blue{0, 0, 1, 1};
  effect->gradeColors = {red, blue};

  effect->SetColor();
  EXPECT_EQ(own->GetColor(), (ui::Color{1, 1, 1, 150.0f / 255.0f}));
  EXPECT_EQ(glow->GetColor(), own->GetColor());
  effect->SetColor(2);
  EXPECT_EQ(own->GetColor(), blue);
  EXPECT_EQ(glow->GetColor(), blue);
  // Grades without a colour leave the tint as it is.
  for (int32_t grade : {0, 3, -1}) {
    effect->SetColor(grade);
    EXPECT_EQ(own->GetColor(), blue) << grade;
  }
  effect->SetColor(1);
  EXPECT_EQ(glow->GetColor(), red);
}

}  // namespace
