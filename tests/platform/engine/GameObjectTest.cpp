#include "platform/engine/GameObject.h"

#include <gtest/gtest.h>

#include <cmath>

#include "EngineTestSupport.h"
#include "platform/engine/App.h"
#include "platform/engine/Log.h"

using namespace engine;
using enginetest::kFrame;

namespace {

void ExpectNear(Vector3 actual, Vector3 expected, float tolerance = 1e-4f) {
  EXPECT_NEAR(actual.X, expected.X, tolerance);
  EXPECT_NEAR(actual.Y, expected.Y, tolerance);
  EXPECT_NEAR(actual.Z, expected.Z, tolerance);
}

class GameObjectTest : public ::testing::Test {
 protected:
  App app{enginetest::ManualConfig()};
};

class Marker : public Behaviour {
 public:
  explicit Marker(int id) : Id(id) {}
  int Id;
};
class SpecialMarker : public Marker {
 public:
  SpecialMarker() : Marker(99) {}
};

TEST_F(GameObjectTest, FindsByPathAndNameIncludingInactiveBelow) {
  GameObject* root = app.CreateObject("Root");
  GameObject* panel = app.CreateObject("Panel", root);
  GameObject* title = app.CreateObject("Title", panel);
  app.CreateObject("Title", root);  // a second "Title", later in pre-order
  panel->SetActive(false);

  EXPECT_EQ(root->Find("Panel/Title"), title);
  EXPECT_EQ(root->Find("Panel/Missing"), nullptr);
  EXPECT_EQ(root->Find(""), nullptr);
  EXPECT_EQ(root->FindInDescendants("Title"), title);
  EXPECT_EQ(&title->Root(), root);
  EXPECT_TRUE(title->IsDescendantOf(*root));
  EXPECT_FALSE(root->IsDescendantOf(*root));

  // From the top level, only active objects.
  EXPECT_EQ(app.FindObject("Root/Panel/Title"), nullptr);
  EXPECT_EQ(app.FindObject("Title"), root->Child(1));
  panel->SetActive(true);
  EXPECT_EQ(app.FindObject("/Root/Panel/Title"), title);
  EXPECT_EQ(app.FindObject("Title"), title);
}

TEST_F(GameObjectTest, ComponentsByTypeInPreOrder) {
  GameObject* root = app.CreateObject("Root");
  GameObject* a = app.CreateObject("A", root);
  GameObject* a1 = app.CreateObject("A1", a);
  GameObject* b = app.CreateObject("B", root);
  a->AddComponent<Marker>(1);
  a1->AddComponent<SpecialMarker>();
  b->AddComponent<Marker>(2);
  a->SetActive(false);

  auto ids = [](const std::vector<Marker*>& found) {
    std::vector<int> out;
    for (Marker* m : found) out.push_back(m->Id);
    return out;
  };
  EXPECT_EQ(ids(root->GetComponentsInChildren<Marker>(true)), (std::vector<int>{1, 99, 2}));
  EXPECT_EQ(ids(root->GetComponentsInChildren<Marker>()), (std::vector<int>{2}));
  EXPECT_EQ(root->GetComponentInChildren<Marker>()->Id, 2);
  EXPECT_EQ(root->GetComponentInChildren<Marker>(true)->Id, 1);
  EXPECT_EQ(root->GetComponentInChildren<SpecialMarker>(true)->Id, 99);
  EXPECT_EQ(a1->GetComponentInParent<Marker>()->Id, 99);
  EXPECT_EQ(a1->GetComponentInParent<Marker>(), a1->GetComponent<Marker>());
  EXPECT_EQ(b->GetComponent<SpecialMarker>(), nullptr);
  EXPECT_EQ(a->GetComponents<Marker>().size(), 1u);
}

TEST_F(GameObjectTest, SiblingOrder) {
  GameObject* root = app.CreateObject("Root");
  GameObject* a = app.CreateObject("A", root);
  GameObject* b = app.CreateObject("B", root);
  GameObject* c = app.CreateObject("C", root);
  c->SetAsFirstSibling();
  EXPECT_EQ(root->Child(0), c);
  EXPECT_EQ(a->SiblingIndex(), 1);
  a->SetAsLastSibling();
  EXPECT_EQ(root->Child(1), b);
  EXPECT_EQ(root->Child(2), a);
  b->SetSiblingIndex(0);
  EXPECT_EQ(root->Child(0), b);
  EXPECT_EQ(root->Child(1), c);
  // Reparenting appends as the last child.
  GameObject* d = app.CreateObject("D");
  d->SetParent(root);
  EXPECT_EQ(d->SiblingIndex(), 3);
}

TEST_F(GameObjectTest, WorldAndLocalPlacementThroughTheTree) {
  GameObject* parent = app.CreateObject("Parent");
  parent->SetLocalPosition({10, 0, 0});
  parent->SetLocalEulerAngles({0, 90, 0});
  parent->SetLocalScale({2, 2, 2});
  GameObject* child = app.CreateObject("Child", parent);
  child->SetLocalPosition({1, 0, 0});
  // (1,0,0) scaled to (2,0,0), turned 90 degrees about up to (0,0,-2), moved by (10,0,0).
  ExpectNear(child->Position(), {10, 0, -2});
  ExpectNear(child->LossyScale(), {2, 2, 2});
  ExpectNear(parent->InverseTransformPoint({10, 0, -2}), {1, 0, 0});

  child->SetPosition({10, 4, 0});
  ExpectNear(child->LocalPosition(), {0, 2, 0});
  child->SetRotation(Quaternion::Identity());
  ExpectNear(child->LocalEulerAngles(), {0, 270, 0});

  // Keeping world placement when moving to another parent or the top level.
  GameObject* other = app.CreateObject("Other");
  other->SetLocalPosition({0, 0, 5});
  child->SetLocalPosition({1, 0, 0});
  child->SetLocalRotation(Quaternion::Identity());
  const Vector3 world = child->Position();
  child->SetParent(other);
  ExpectNear(child->Position(), world);
  ExpectNear(child->LocalPosition(), {10, 0, -7});
  ExpectNear(child->EulerAngles(), {0, 90, 0});
  ExpectNear(child->LossyScale(), {2, 2, 2});
  child->SetParent(nullptr);
  ExpectNear(child->Position(), world);
  ExpectNear(child->LocalScale(), {2, 2, 2});

  // Keeping local placement instead.
  child->SetParent(parent, false);
  ExpectNear(child->LocalPosition(), {10, 0, -2});
  ExpectNear(child->Position(), parent->TransformPoint({10, 0, -2}));
}

TEST_F(GameObjectTest, EulerAnglesRoundTrip) {
  const Vector3 cases[] = {{30, 45, 60}, {0, 90, 0}, {350, 10, 200}, {0, 0, 359}, {90, 30, 0}};
  for (const Vector3& e : cases) {
    const Vector3 back = Quaternion::Euler(e).EulerAngles();
    // Compare the rotations: Euler angles at the poles are not unique (and less exact in floats).
    const Vector3 p{0.3f, -0.7f, 1.1f};
    ExpectNear(Quaternion::Euler(back) * p, Quaternion::Euler(e) * p, 1e-3f);
  }
  ExpectNear(Quaternion::Euler(30, 45, 60).EulerAngles(), {30, 45, 60});
  ExpectNear(Quaternion::Euler(0, 90, 0) * Vector3::Right(), {0, 0, -1});
  ExpectNear(Quaternion::Euler(90, 0, 0) * Vector3::Forward(), {0, -1, 0});
}

TEST_F(GameObjectTest, LookRotationTurnsForwardOntoTheDirectionWithUpAsNearAsItCan) {
  const Vector3 forwards[] = {{1, 0, 0}, {0, -1, 1}, {-3, 2, -5}, {0, 0, -1}};
  for (const Vector3& f : forwards) {
    const Quaternion q = Quaternion::LookRotation(f, Vector3::Up());
    const float length = std::sqrt(Vector3::Dot(f, f));
    ExpectNear(q * Vector3::Forward(), f * (1 / length));
    const Vector3 up = q * Vector3::Up();
    EXPECT_NEAR(Vector3::Dot(up, q * Vector3::Forward()), 0, 1e-5f);
    EXPECT_GT(up.Y, 0);  // up stays on the upper side
  }
  // Any rotation is given back from its own forward and up.
  const Quaternion turn = Quaternion::Euler(30, 200, 10);
  const Quaternion again = Quaternion::LookRotation(turn * Vector3::Forward(), turn * Vector3::Up());
  const Vector3 p{0.3f, -0.7f, 1.1f};
  ExpectNear(again * p, turn * p);
  // Degenerate cases: no forward, and an up along the forward.
  EXPECT_EQ(Quaternion::LookRotation(Vector3::Zero()), Quaternion::Identity());
  ExpectNear(Quaternion::LookRotation({0, 2, 0}, Vector3::Up()) * Vector3::Forward(), {0, 1, 0});
}

TEST_F(GameObjectTest, ParentingRefusesCycles) {
  LogCapture log;
  GameObject* root = app.CreateObject("Root");
  GameObject* child = app.CreateObject("Child", root);
  root->SetParent(child);
  EXPECT_EQ(root->Parent(), nullptr);
  root->SetParent(root);
  EXPECT_EQ(root->Parent(), nullptr);
  EXPECT_EQ(child->Parent(), root);
  EXPECT_EQ(log.Texts(LogLevel::Error).size(), 2u);
}

TEST_F(GameObjectTest, RefsTestFalseOnceTheObjectIsGone) {
  GameObject* o = app.CreateObject("A");
  Marker* m = o->AddComponent<Marker>(1);
  Ref<GameObject> object(o);
  Ref<Marker> marker(m);
  Ref<Behaviour> asBase = marker;
  Ref<Component> copy = asBase;
  EXPECT_EQ(asBase.As<Marker>(), marker);
  EXPECT_EQ(marker->Id, 1);
  Destroy(o);
  EXPECT_TRUE(object);
  EXPECT_TRUE(copy);
  app.Step(kFrame);
  EXPECT_FALSE(object);
  EXPECT_FALSE(marker);
  EXPECT_FALSE(copy);
  EXPECT_EQ(object.Get(), nullptr);
  EXPECT_TRUE(marker == nullptr);
  EXPECT_EQ(Ref<Marker>(), marker);
}

}  // namespace
