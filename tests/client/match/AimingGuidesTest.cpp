// The ground aiming guides: their templates and meshes, the obstacle ray, the tint and the
// degenerate sizes and flight times that leave a guide empty.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>
#include <numbers>

#include "client/match/AimingGuideTemplates.h"
#include "client/match/ArcAimingGuide.h"
#include "client/match/CurveAimingGuide.h"
#include "client/match/LineAimingGuide.h"
#include "client/server/Constants.h"
#include "platform/engine/App.h"
#include "platform/engine/GameObject.h"
#include "platform/render/Renderer.h"
#include "platform/simkit/PhysicsCollider2D.h"
#include "platform/simkit/PhysicsLayers.h"
#include "platform/simkit/Transform2D.h"
#include "simulation/model/Frame.h"
#include "simulation/specs/Consts.h"
#include "tests/platform/engine/EngineTestSupport.h"

using namespace Krothals;
using engine::Vector3;

namespace {

constexpr float kPi = std::numbers::pi_v<float>;
constexpr float kMeter = Sim::Consts::MeterBaseAsFloat;
constexpr float kHeight = Constants::AimingGuideHeight;

// Builds a fixed-point number with 16 fractional bits; the cast drops whatever lies below 1/65536,
// towards zero. The wall sizes used here are exact, for example 1.5 becomes raw 98304, so the
// colliders add no rounding error to the expected ray distances.
simkit::FP F(double v) { return simkit::FP::FromRaw(static_cast<int64_t>(v * 65536.0)); }

// Compares axis by axis, so the tolerance bounds each component and not the length of the
// difference.
void ExpectNear(Vector3 actual, Vector3 expected, float tolerance = 1e-4f) {
  EXPECT_NEAR(actual.X, expected.X, tolerance);
  EXPECT_NEAR(actual.Y, expected.Y, tolerance);
  EXPECT_NEAR(actual.Z, expected.Z, tolerance);
}

class AimingGuidesTest : public ::testing::Test {
 protected:
  // The order matters: InitGen runs before the frame is laid out, and the templates are in the
  // app's resources before a test instantiates one through Take.
  AimingGuidesTest() {
    Sim::Frame::InitGen();
    frame = std::make_unique<Sim::Frame>(Sim::Frame::MakeLayout(simkit::KitSettings{}));
    AddAimingGuideTemplates(app.Resources());
  }

  // A box collider of half extents (hx, hy) at the simulation point (x, y), i.e. world (x, z).
  void Wall(double x, double y, double hx, double hy, int32_t layer) {
    const simkit::EntityRef e = frame->Create();
    frame->Add<simkit::Transform2D>(e, simkit::Transform2D{{F(x), F(y)}, simkit::FP{}});
    simkit::PhysicsCollider2D collider{};
    collider.Layer = layer;
    collider.Shape = simkit::Shape2D::MakeBox({F(hx), F(hy)});
    frame->Add<simkit::PhysicsCollider2D>(e, collider);
  }

  // Instantiates the template registered under the path of T and returns its component, or null
  // when the instantiation gives no object or the object lacks a T. That is why callers assert the
  // result before using it. T must have a path, because it is dereferenced unchecked. The app
  // keeps the object, so the returned pointer is not to be deleted.
  template <class T>
  T* Take(Vector3 at = {}) {
    engine::GameObject* object = app.Instantiate(*PathAttribute<T>::GetPath());
    if (!object) return nullptr;
    object->SetPosition(at);
    return object->GetComponent<T>();
  }

  // Where the band's +z (the aim) points in the world.
  static Vector3 Forward(const engine::GameObject& part) { return part.TransformDirection({0, 0, 1}); }

  // The app is built before the constructor body runs, which therefore can use its resources. The
  // frame starts out null and is made in that body, after InitGen.
  engine::App app{enginetest::ManualConfig()};
  std::unique_ptr<Sim::Frame> frame;
};

TEST_F(AimingGuidesTest, LineIsAUnitQuadBrightAtTheFarEnd) {
  LineAimingGuide* guide = Take<LineAimingGuide>();
  ASSERT_NE(guide, nullptr);
  ASSERT_TRUE(guide->MeshFilter);
  const render::Mesh& mesh = *guide->GeneratedMesh();
  EXPECT_EQ(guide->MeshFilter->Mesh.get(), &mesh);
  // Unit width and unit length from z = 0 let Reposition size the band by scale alone: x becomes
  // the width and z the length, with the near edge staying at the guide.
  const std::vector<Vector3> vertices{{-0.5f, 0, 1}, {0.5f, 0, 1}, {-0.5f, 0, 0}, {0.5f, 0, 0}};
  EXPECT_EQ(mesh.Vertices(), vertices);
  // Both triangles wind so that the cross product of their edges points to +y. The fan, ring and
  // path index orders checked further down do the same, so a changed order would flip a face.
  EXPECT_EQ(mesh.Triangles(), (std::vector<int32_t>{0, 1, 2, 1, 3, 2}));
  ASSERT_EQ(mesh.Colors().size(), 4u);
  const float alphas[] = {0.625f, 0.625f, 0, 0};
  for (size_t i = 0; i < 4; ++i) EXPECT_EQ(mesh.Colors()[i], (engine::Color{1, 1, 1, alphas[i]})) << i;
  EXPECT_EQ(mesh.Bounds(), (render::Bounds{{0, 0, 0.5f}, {1, 0, 1}}));
}

TEST_F(AimingGuidesTest, LineAndCurveStopAtTheFirstHighObstacle) {
  // A wall of layer "High Obstacle" across +x from 3 on, a blocker nearer that the ray ignores,
  // and a wall across +z from 2.5.
  Wall(4, 0, 1, 2, simkit::PhysicsLayers::HighObstacle);
  Wall(1.5, 0, 0.25, 2, simkit::PhysicsLayers::Blocker);
  Wall(0, 3, 2, 0.5, simkit::PhysicsLayers::HighObstacle);
  // Angle is in radians from +z towards +x, so the direction is (sin, cos) in x and z. Expected is
  // the distance left after the ray has been cut at an obstacle.
  struct Case {
    Vector3 From;
    float Angle, Distance, Expected;
  };
  const Case cases[] = {
      {{0, 0, 0}, kPi / 2, 8, 3},      // +x: through the blocker, up to the wall
      {{1, 5, 0}, kPi / 2, 8, 2},      // the height of the guide does not count
      {{0, 0, 0}, 0, 8, 2.5f},         // +z
      {{0, 0, 0}, 0, 2, 2},            // short of the wall
      {{0, 0, 0}, kPi, 8, 8},          // -z: nothing in the way
      {{0, 0, 0}, -kPi / 2, 8, 8},     // -x
      {{0, 0, 0}, kPi / 2, 0, 0},      // no distance, no cast
  };
  LineAimingGuide* line = Take<LineAimingGuide>();
  CurveAimingGuide* curve = Take<CurveAimingGuide>();
  ASSERT_TRUE(line && curve);
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "angle " << c.Angle << " from x " << c.From.X);
    line->GetGameObject().SetPosition(c.From);
    curve->GetGameObject().SetPosition(c.From);
    EXPECT_NEAR(line->GetRayDistance(*frame, c.Angle, c.Distance), c.Expected, 2e-3f);

    line->Reposition(*frame, c.Angle, c.Distance, 2);
    const engine::GameObject& band = line->MeshFilter->GetGameObject();
    ExpectNear(band.LocalPosition(), {0, kHeight, 0});
    // Only the width is converted with kMeter; the length is already in world units. In the last
    // case the band has zero length, yet its direction must still come out as +x.
    ExpectNear(band.LocalScale(), {kMeter * 2, 1, c.Expected}, 2e-3f);
    ExpectNear(Forward(band), {std::sin(c.Angle), 0, std::cos(c.Angle)});

    // No projectile type is set here, so the default one is in play. It must give a positive
    // flight time even at distance 0, since the last case still expects all 64 vertices.
    curve->Reposition(*frame, c.Angle, c.Distance, 1.5f);
    const render::Mesh& path = *curve->CurveMesh();
    ASSERT_EQ(path.Vertices().size(), 64u);
    EXPECT_NEAR(path.Vertices()[63].Z, c.Expected, 2e-3f);
    const engine::GameObject& ring = curve->CircleMeshFilter->GetGameObject();
    // The ring sits where the shortened path lands, not at the requested distance. Its mesh has an
    // outer radius of 1, so the scale is the radius itself.
    ExpectNear(ring.LocalPosition(), {c.Expected * std::sin(c.Angle), kHeight, c.Expected * std::cos(c.Angle)}, 2e-3f);
    ExpectNear(ring.LocalScale(), {kMeter * 1.5f, 1, kMeter * 1.5f});
    ExpectNear(Forward(curve->CurveMeshFilter->GetGameObject()), {std::sin(c.Angle), 0, std::cos(c.Angle)});
  }
}

TEST_F(AimingGuidesTest, ArcSegmentsPerSize) {
  // 32 segments per turn, rounded half away from zero; below half a segment the fan is empty.
  struct Case {
    float Size;
    int32_t Segments;
  };
  const float nan = std::numeric_limits<float>::quiet_NaN();
  const float inf = std::numeric_limits<float>::infinity();
  // A segment spans 11.25 degrees. 5.625 is exactly half of one and gives 1, while 28.125 is 2.5
  // segments and gives 3, where rounding half to even would give 0 and 2. Negative, non-finite and
  // absurdly large sizes must end at 0 and not reach an integer conversion as a count.
  const Case cases[] = {{90, 8},  {360, 32}, {5.625f, 1}, {5.6f, 0}, {16.875f, 2}, {28.125f, 3},
                        {0, 0},   {-90, 0},  {nan, 0},    {inf, 0},  {1e30f, 0}};
  ArcAimingGuide* guide = Take<ArcAimingGuide>();
  ASSERT_NE(guide, nullptr);
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "size " << c.Size);
    EXPECT_EQ(ArcAimingGuide::SegmentCount(c.Size), c.Segments);
    guide->Reposition(*frame, 0.3f, 4, c.Size);
    const render::Mesh& mesh = *guide->GeneratedMesh();
    const size_t n = static_cast<size_t>(c.Segments);
    // A fan of n segments has n + 1 rim vertices plus the centre: 90 degrees gives 8 segments, 10
    // vertices and 24 indices.
    EXPECT_EQ(mesh.Vertices().size(), n == 0 ? 0 : n + 2);
    EXPECT_EQ(mesh.Colors().size(), mesh.Vertices().size());
    EXPECT_EQ(mesh.Triangles().size(), 3 * n);
    for (const Vector3& v : mesh.Vertices()) EXPECT_TRUE(std::isfinite(v.X) && std::isfinite(v.Z));
  }
}

TEST_F(AimingGuidesTest, ArcFanIsCentredOnTheAim) {
  ArcAimingGuide* guide = Take<ArcAimingGuide>();
  ASSERT_NE(guide, nullptr);
  EXPECT_EQ(guide->MeshFilter->Mesh, guide->GeneratedMesh());
  EXPECT_TRUE(guide->GeneratedMesh()->Dynamic);
  EXPECT_TRUE(guide->GeneratedMesh()->Vertices().empty());
  // The mesh itself stays centred on +z whatever the angle; the aim only turns the object that
  // carries it. The rim runs from +45 degrees down in steps of 11.25, so vertex 5 is at 45 - 4 *
  // 11.25 = 0.
  guide->Reposition(*frame, kPi / 2, 6, 90);
  const render::Mesh& mesh = *guide->GeneratedMesh();
  ASSERT_EQ(mesh.Vertices().size(), 10u);
  const float r = std::sqrt(0.5f);
  ExpectNear(mesh.Vertices()[0], {0, 0, 0});
  ExpectNear(mesh.Vertices()[1], {r, 0, r});  // theta 45 degrees: the right edge
  ExpectNear(mesh.Vertices()[5], {0, 0, 1});  // the aim
  ExpectNear(mesh.Vertices()[9], {-r, 0, r});
  EXPECT_EQ(mesh.Colors()[0], (engine::Color{1, 1, 1, 0.625f / 3}));
  EXPECT_EQ(mesh.Colors()[9], (engine::Color{1, 1, 1, 0.625f}));
  EXPECT_EQ(std::vector<int32_t>(mesh.Triangles().begin(), mesh.Triangles().begin() + 6),
            (std::vector<int32_t>{0, 2, 1, 0, 3, 2}));
  // The last triangle is {0, 9, 8}, following the same centre, next, current pattern as the first
  // two.
  EXPECT_EQ(mesh.Triangles().back(), 8);
  ExpectNear(mesh.Bounds().Center, {0, 0, 0.5f});
  ExpectNear(mesh.Bounds().Size, {2 * r, 0, 1});
  // The fan is scaled to the distance, walls or not.
  Wall(2, 0, 0.5f, 2, simkit::PhysicsLayers::HighObstacle);
  // This wall begins at x = 1.5, well inside the distance of 6, and would shorten a line guide;
  // the scale below must remain 6.
  guide->Reposition(*frame, kPi / 2, 6, 90);
  const engine::GameObject& fan = guide->MeshFilter->GetGameObject();
  ExpectNear(fan.LocalPosition(), {0, kHeight, 0});
  ExpectNear(fan.LocalScale(), {6, 1, 6});
  ExpectNear(Forward(fan), {1, 0, 0});
}

TEST_F(AimingGuidesTest, ArcRebuildsOnlyWhenTheSizeChanges) {
  ArcAimingGuide* guide = Take<ArcAimingGuide>();
  ASSERT_NE(guide, nullptr);
  EXPECT_FALSE(guide->LatestSize());
  guide->Reposition(*frame, 0, 4, 60);
  EXPECT_EQ(guide->LatestSize(), 60.0f);
  // The change counter is the witness for a rebuild. Angle and distance may differ between calls,
  // as they go into the transform and not into the vertices.
  const int32_t built = guide->GeneratedMesh()->Changes();
  guide->Reposition(*frame, 1.2f, 9, 60);
  guide->Reposition(*frame, -2, 1, 60);
  EXPECT_EQ(guide->GeneratedMesh()->Changes(), built);
  ExpectNear(guide->MeshFilter->GetGameObject().LocalScale(), {1, 1, 1});
  guide->Reposition(*frame, -2, 1, 120);
  EXPECT_GT(guide->GeneratedMesh()->Changes(), built);
  // 120 / 11.25 is 10.67, rounded to 11 segments, hence 11 + 2 vertices.
  EXPECT_EQ(guide->GeneratedMesh()->Vertices().size(), 13u);
  // A size without a segment builds an empty fan once, and a real size brings it back.
  guide->Reposition(*frame, 0, 4, 2);
  EXPECT_TRUE(guide->GeneratedMesh()->Triangles().empty());
  const int32_t empty = guide->GeneratedMesh()->Changes();
  // The check has to compare sizes and not ask whether the mesh is empty, or a fan without
  // segments would be rebuilt on each call.
  guide->Reposition(*frame, 0.5f, 4, 2);
  EXPECT_EQ(guide->GeneratedMesh()->Changes(), empty);
  guide->Reposition(*frame, 0.5f, 4, 45);
  EXPECT_EQ(guide->GeneratedMesh()->Triangles().size(), 12u);
}

TEST_F(AimingGuidesTest, CurveRingIsSixtyFourVerticesFadingInwards) {
  CurveAimingGuide* guide = Take<CurveAimingGuide>();
  ASSERT_NE(guide, nullptr);
  EXPECT_EQ(guide->CircleMeshFilter->Mesh, guide->CircleMesh());
  EXPECT_EQ(guide->CurveMeshFilter->Mesh, guide->CurveMesh());
  EXPECT_TRUE(guide->CurveMesh()->Dynamic);
  EXPECT_TRUE(guide->CurveMesh()->Vertices().empty());
  const render::Mesh& ring = *guide->CircleMesh();
  // The ring has 32 steps with two vertices each: 2k lies on the outer radius 1 and 2k + 1 on the
  // inner radius 0.5. It closes by sharing the vertices of step 0, so there is no duplicated seam
  // and 32 * 6 = 192 indices suffice.
  ASSERT_EQ(ring.Vertices().size(), 64u);
  ASSERT_EQ(ring.Colors().size(), 64u);
  EXPECT_EQ(ring.Triangles().size(), 192u);
  ExpectNear(ring.Vertices()[0], {1, 0, 0});
  ExpectNear(ring.Vertices()[1], {0.5f, 0, 0});
  ExpectNear(ring.Vertices()[16], {0, 0, 1});  // k = 8, a quarter turn
  ExpectNear(ring.Vertices()[17], {0, 0, 0.5f});
  ExpectNear(ring.Vertices()[33], {-0.5f, 0, 0});
  for (size_t i = 0; i < 64; ++i) EXPECT_EQ(ring.Colors()[i].A, i % 2 == 0 ? 0.625f : 0.0f) << i;
  // k = 0 joins the last step (31).
  EXPECT_EQ(std::vector<int32_t>(ring.Triangles().begin(), ring.Triangles().begin() + 12),
            (std::vector<int32_t>{0, 62, 63, 0, 63, 1, 2, 0, 1, 2, 1, 3}));
  ExpectNear(ring.Bounds().Center, {0, 0, 0});
  ExpectNear(ring.Bounds().Size, {2, 0, 2});
}

TEST_F(AimingGuidesTest, CurvePathHeightsAndAlphaPerFlightTime) {
  const float inf = std::numeric_limits<float>::infinity();
  struct Case {
    Sim::ProjectileType Type;
    float Speed, Lifetime, Distance;
    float FlightTime;   // 0: the path is empty
    float MiddleHeight;  // vertex pair 15
  };
  // The heights fit (1 - u) + 16 * T * T * u * (1 - u), with u = 15/31 at pair 15 and T the flight
  // time. T = 1 gives 0.516 + 3.996 = 4.512 and T = 0.5 gives 1.515. Straight and Homing fly for 1
  // whatever their speed and lifetime; CurveBySpeed divides the distance by the speed in world
  // units, here about 2.
  const Case cases[] = {
      {Sim::ProjectileType::Straight, 2, 0.5f, 4.8f, 1, 4.5119667f},
      {Sim::ProjectileType::Homing, 0, 0, 4.8f, 1, 4.5119667f},
      {Sim::ProjectileType::CurveByLifeTime, 2, 0.5f, 4.8f, 0.5f, 1.5150884f},
      {Sim::ProjectileType::CurveBySpeed, 2, 0.5f, 4.8f, 4.8f / (2 * kMeter), 16.499561f},
      // Nothing to fly for: no speed, no lifetime, no distance.
      {Sim::ProjectileType::CurveBySpeed, 0, 0.5f, 4.8f, 0, 0},
      {Sim::ProjectileType::CurveBySpeed, 2, 0.5f, 0, 0, 0},
      {Sim::ProjectileType::CurveByLifeTime, 2, 0, 4.8f, 0, 0},
      {Sim::ProjectileType::CurveByLifeTime, 2, -1, 4.8f, 0, 0},
      {Sim::ProjectileType::CurveByLifeTime, 2, inf, 4.8f, 0, 0},
      // A flight so long that its heights overflow a float: empty too, never a NaN height.
      {Sim::ProjectileType::CurveByLifeTime, 2, 1e19f, 4.8f, 0, 0},
      {Sim::ProjectileType::CurveBySpeed, 1e-20f, 0.5f, 4.8f, 0, 0},
  };
  CurveAimingGuide* guide = Take<CurveAimingGuide>();
  ASSERT_NE(guide, nullptr);
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "type " << static_cast<int>(c.Type) << " speed " << c.Speed << " lifetime "
                                    << c.Lifetime << " distance " << c.Distance);
    guide->ProjectileType = c.Type;
    guide->ProjectileSpeed = c.Speed;
    guide->ProjectileLifetime = c.Lifetime;
    guide->Reposition(*frame, 0.7f, c.Distance, 1);
    const render::Mesh& path = *guide->CurveMesh();
    // One guide serves all cases, so the first empty case follows a full path and also proves that
    // the old vertices and triangles are cleared.
    if (c.FlightTime == 0) {
      EXPECT_TRUE(path.Vertices().empty());
      EXPECT_TRUE(path.Triangles().empty());
      continue;
    }
    EXPECT_NEAR(guide->FlightTime(c.Distance), c.FlightTime, 1e-6f);
    ASSERT_EQ(path.Vertices().size(), 64u);
    ASSERT_EQ(path.Colors().size(), 64u);
    EXPECT_EQ(path.Triangles().size(), 31u * 6);
    ExpectNear(path.Vertices()[0], {-0.5f, 1, 0});
    ExpectNear(path.Vertices()[1], {0.5f, 1, 0});
    ExpectNear(path.Vertices()[62], {-0.5f, 0, c.Distance}, 1e-3f);  // lands after the flight time
    ExpectNear(path.Vertices()[63], {0.5f, 0, c.Distance}, 1e-3f);
    EXPECT_NEAR(path.Vertices()[30].Y, c.MiddleHeight, 1e-3f);
    EXPECT_NEAR(path.Vertices()[30].Z, 15.0f / 31 * c.Distance, 1e-4f);
    EXPECT_EQ(path.Colors()[0].A, 0);
    EXPECT_EQ(path.Colors()[63].A, 0);
    // With 32 pairs none falls on the exact middle, so the peak is 0.625 * 30/31 and the full
    // 0.625 is not reached. Vertex 30 belongs to pair 15 and vertex 33 to pair 16.
    EXPECT_NEAR(path.Colors()[30].A, 0.625f * 30 / 31, 1e-6f);  // the brightest pairs, 15 and 16
    EXPECT_NEAR(path.Colors()[33].A, 0.625f * 30 / 31, 1e-6f);
    EXPECT_EQ(std::vector<int32_t>(path.Triangles().begin(), path.Triangles().begin() + 6),
              (std::vector<int32_t>{2, 1, 0, 2, 3, 1}));
    EXPECT_EQ(path.Triangles().back(), 61);
    EXPECT_NEAR(path.Bounds().Size.Z, c.Distance, 1e-3f);
  }
}

TEST_F(AimingGuidesTest, SetEnabledTintsEveryMaterialOnlyOnAChange) {
  CurveAimingGuide* guide = Take<CurveAimingGuide>();
  ASSERT_NE(guide, nullptr);
  ASSERT_EQ(guide->Materials().size(), 2u);
  for (const char* part : {"Curve", "Circle"}) {
    auto* renderer = guide->GetGameObject().Find(part)->GetComponent<render::MeshRenderer>();
    // The second letter tells the parts apart: "Curve" maps to material 0 and "Circle" to material
    // 1. The order of Materials() is thus part of what is checked.
    EXPECT_EQ(renderer->GetMaterial(), guide->Materials()[part[1] == 'u' ? 0 : 1].get()) << part;
  }
  // A colour that matches neither tint: if it survives a SetEnabled call, that call wrote nothing
  // to the materials.
  const engine::Color marked{0.3f, 0.4f, 0.5f, 0.6f};
  auto mark = [&] {
    for (const auto& m : guide->Materials()) m->SetMainColor(marked);
  };
  auto colours = [&](engine::Color expected) {
    for (const auto& m : guide->Materials()) EXPECT_EQ(m->GetMainColor(), expected);
  };
  EXPECT_TRUE(guide->IsEnabled());
  mark();
  guide->SetEnabled(true);
  colours(marked);
  guide->SetEnabled(false);
  EXPECT_FALSE(guide->IsEnabled());
  colours({1, 0.2f, 0.2f, 1});
  mark();
  guide->SetEnabled(false);
  colours(marked);
  guide->SetEnabled(true);
  colours({1, 1, 1, 1});
  // The tint leaves the behaviour running.
  EXPECT_TRUE(static_cast<engine::Behaviour*>(guide)->Enabled());
}

TEST_F(AimingGuidesTest, DestroyingAGuideLetsItsMeshesGo) {
  LineAimingGuide* line = Take<LineAimingGuide>();
  ArcAimingGuide* arc = Take<ArcAimingGuide>();
  CurveAimingGuide* curve = Take<CurveAimingGuide>();
  ASSERT_TRUE(line && arc && curve);
  // Weak pointers watch the meshes without keeping them alive; a shared pointer held here would
  // make the final check fail.
  const std::weak_ptr<render::Mesh> meshes[] = {line->GeneratedMesh(), arc->GeneratedMesh(), curve->CurveMesh(),
                                                curve->CircleMesh()};
  for (engine::GameObject* object : {&line->GetGameObject(), &arc->GetGameObject(), &curve->GetGameObject()})
    engine::Destroy(object);
  // The check waits for a step, so the destruction need not be complete when Destroy returns. The
  // guide pointers must not be used after this.
  app.Step(1.0 / 60);
  for (const auto& mesh : meshes) EXPECT_TRUE(mesh.expired());
}

}  // namespace
