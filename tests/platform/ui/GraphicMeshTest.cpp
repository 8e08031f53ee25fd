// The mesh a graphic hands the window: one quad by default, an image's drawing rectangle, and a
// graphic's own hook, rebuilt only when something it draws changed.
#include <gtest/gtest.h>

#include <memory>

#include "platform/engine/App.h"
#include "platform/engine/Sprite.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Image.h"
#include "platform/ui/RectTransform.h"
#include "tests/platform/engine/EngineTestSupport.h"

using namespace ui;

namespace {

// Two quads side by side, in the graphic's colour.
class Pair : public Graphic {
 protected:
  void OnPopulateMesh(VertexHelper& vh) override {
    const Rect r = GetPixelAdjustedRect();
    const float middle = r.X + r.Width / 2;
    vh.AddQuad(r.Min(), {middle, r.Max().Y}, GetColor(), {0, 0}, {0.5f, 1});
    vh.AddQuad({middle, r.Y}, r.Max(), GetColor(), {0.5f, 0}, {1, 1});
  }
};

class GraphicMeshTest : public ::testing::Test {
 protected:
  engine::App app{enginetest::ManualConfig()};
  engine::GameObject* canvas = [this] {
    engine::GameObject* o = app.CreateObject("Canvas");
    o->AddComponent<Canvas>();
    return o;
  }();
  template <class G>
  G* Make(Vector2 size) {
    engine::GameObject* o = app.CreateObject("G", canvas);
    o->AddComponent<RectTransform>()->SizeDelta = size;
    return o->AddComponent<G>();
  }
};

TEST_F(GraphicMeshTest, AnImageDrawsOneQuadOverItsDrawingRectangle) {
  auto* image = Make<Image>({200, 100});
  image->SetColor({1, 0, 0, 1});
  const VertexHelper& mesh = image->Mesh();
  ASSERT_EQ(mesh.CurrentVertCount(), 4);
  EXPECT_EQ(mesh.Vertices()[0], (UIVertex{{-100, -50}, {1, 0, 0, 1}, {0, 0}}));
  EXPECT_EQ(mesh.Vertices()[1], (UIVertex{{-100, 50}, {1, 0, 0, 1}, {0, 1}}));
  EXPECT_EQ(mesh.Vertices()[2], (UIVertex{{100, 50}, {1, 0, 0, 1}, {1, 1}}));
  EXPECT_EQ(mesh.Vertices()[3], (UIVertex{{100, -50}, {1, 0, 0, 1}, {1, 0}}));
  EXPECT_EQ(mesh.Indices(), (std::vector<int32_t>{0, 1, 2, 2, 3, 0}));

  // A square sprite with its aspect kept: the middle square of the rectangle.
  image->SetSprite(std::make_shared<engine::Sprite>(10, 10));
  image->PreserveAspect = true;
  image->SetVerticesDirty();
  EXPECT_EQ(image->GetDrawingRect(), (Rect{-50, -50, 100, 100}));
  EXPECT_EQ(image->Mesh().Vertices()[0].Position, (Vector2{-50, -50}));
}

TEST_F(GraphicMeshTest, TheHookRunsOnTheFirstReadAndAgainOnlyAfterAChange) {
  auto* pair = Make<Pair>({100, 20});
  EXPECT_EQ(pair->Mesh().CurrentVertCount(), 8);
  EXPECT_EQ(pair->Mesh().Indices(), (std::vector<int32_t>{0, 1, 2, 2, 3, 0, 4, 5, 6, 6, 7, 4}));
  EXPECT_EQ(pair->MeshBuilds(), 1);
  pair->SetColor(pair->GetColor());  // the same colour
  pair->Mesh();
  EXPECT_EQ(pair->MeshBuilds(), 1);
  pair->SetColor({0, 1, 0, 1});
  EXPECT_EQ(pair->Mesh().Vertices()[5].Color, (Color{0, 1, 0, 1}));
  pair->GetComponent<RectTransform>()->SizeDelta = {50, 20};
  EXPECT_EQ(pair->Mesh().Vertices()[6].Position, (Vector2{25, 10}));
  pair->SetVerticesDirty();
  pair->Mesh();
  EXPECT_EQ(pair->MeshBuilds(), 4);

  VertexHelper vh;
  EXPECT_FALSE(vh.AddTriangle(0, 1, 2));  // no vertices yet
}

}  // namespace
