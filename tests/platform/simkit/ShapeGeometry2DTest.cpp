#include "platform/simkit/ShapeGeometry2D.h"

#include <gtest/gtest.h>

#include "platform/simkit/FPMath.h"

using namespace simkit;
using namespace simkit::geometry;

namespace {

constexpr int64_t kOne = FP::RawOne;
FP R(int64_t raw) { return FP::FromRaw(raw); }
FPVector2 P(int64_t xRaw, int64_t yRaw) { return {R(xRaw), R(yRaw)}; }
const FP kQuarterTurn = FPConst::Pi / 4;

struct OverlapCase {
  const char* Name;
  Shape2D A;
  FPVector2 AtA;
  FP RotA;
  Shape2D B;
  FPVector2 AtB;
  FP RotB;
  bool Expected;
};

TEST(ShapeGeometry2DTest, OverlapTable) {
  const Shape2D unitCircle = Shape2D::MakeCircle(R(kOne));
  const Shape2D unitBox = Shape2D::MakeBox({R(kOne), R(kOne)});
  const Shape2D five = Shape2D::MakeCircle(R(5 * kOne));
  const OverlapCase cases[] = {
      {"circles touching", unitCircle, P(0, 0), {}, unitCircle, P(2 * kOne, 0), {}, true},
      {"circles one raw apart", unitCircle, P(0, 0), {}, unitCircle, P(2 * kOne + 1, 0), {}, false},
      {"circle inside circle", five, P(0, 0), {}, unitCircle, P(kOne, kOne), {}, true},
      {"circle touching box face", unitCircle, P(2 * kOne, 0), {}, unitBox, P(0, 0), {}, true},
      {"circle just off box face", unitCircle, P(2 * kOne + 1, 0), {}, unitBox, P(0, 0), {}, false},
      {"circle touching box corner (3-4-5)", five, P(4 * kOne, 5 * kOne), {}, unitBox, P(0, 0), {}, true},
      {"circle short of box corner", Shape2D::MakeCircle(R(5 * kOne - 1)), P(4 * kOne, 5 * kOne), {}, unitBox, P(0, 0), {}, false},
      {"circle inside box", unitCircle, P(kOne / 2, 0), {}, Shape2D::MakeBox({R(4 * kOne), R(4 * kOne)}), P(0, 0), {}, true},
      {"circle reaching a turned box's corner", Shape2D::MakeCircle(R(kOne / 2)), P(kOne * 18 / 10, 0), {}, unitBox, P(0, 0), kQuarterTurn, true},
      {"same circle, box not turned", Shape2D::MakeCircle(R(kOne / 2)), P(kOne * 18 / 10, 0), {}, unitBox, P(0, 0), {}, false},
      {"circle beyond a turned box's corner", Shape2D::MakeCircle(R(kOne / 2)), P(2 * kOne, 0), {}, unitBox, P(0, 0), kQuarterTurn, false},
      {"boxes touching faces", unitBox, P(0, 0), {}, unitBox, P(2 * kOne, 0), {}, true},
      {"boxes one raw apart", unitBox, P(0, 0), {}, unitBox, P(2 * kOne + 1, 0), {}, false},
      {"turned box corner in a box", unitBox, P(0, 0), kQuarterTurn, unitBox, P(kOne * 23 / 10, 0), {}, true},
      {"turned box corner short of a box", unitBox, P(0, 0), kQuarterTurn, unitBox, P(kOne * 25 / 10, 0), {}, false},
      {"point on box edge", Shape2D::MakePoint(), P(kOne, 0), {}, unitBox, P(0, 0), {}, true},
      {"point just outside box", Shape2D::MakePoint(), P(kOne + 1, 0), {}, unitBox, P(0, 0), {}, false},
      {"point on circle", Shape2D::MakePoint(), P(0, kOne), {}, unitCircle, P(0, 0), {}, true},
      {"shape none", Shape2D{}, P(0, 0), {}, unitCircle, P(0, 0), {}, false},
  };
  for (const OverlapCase& c : cases) {
    const Pose2D a = Pose2D::Of(c.AtA, c.RotA), b = Pose2D::Of(c.AtB, c.RotB);
    EXPECT_EQ(Overlap(a, c.A, b, c.B), c.Expected) << c.Name;
    EXPECT_EQ(Overlap(b, c.B, a, c.A), c.Expected) << c.Name << " (swapped)";
  }
}

struct CastCase {
  const char* Name;
  FPVector2 From, To;
  Shape2D Shape;
  FP Rotation;
  bool Hit;
  int64_t FractionRaw;
};

TEST(ShapeGeometry2DTest, SegmentEntryTable) {
  const Shape2D circle = Shape2D::MakeCircle(R(kOne));
  const Shape2D box = Shape2D::MakeBox({R(kOne), R(2 * kOne)});
  const CastCase cases[] = {
      {"through a circle", P(-5 * kOne, 0), P(5 * kOne, 0), circle, {}, true, 26214},  // enters at 0.4
      {"ends on a circle", P(-5 * kOne, 0), P(-kOne, 0), circle, {}, true, kOne},
      {"ends a raw short of a circle", P(-5 * kOne, 0), P(-kOne - 1, 0), circle, {}, false, 0},
      {"starts inside a circle", P(0, 0), P(5 * kOne, 0), circle, {}, false, 0},
      {"starts on a circle, leaving", P(kOne, 0), P(5 * kOne, 0), circle, {}, false, 0},
      {"starts on a circle, entering", P(-kOne, 0), P(5 * kOne, 0), circle, {}, true, 0},
      {"grazes a circle", P(-5 * kOne, kOne), P(5 * kOne, kOne), circle, {}, true, kOne / 2},
      {"passes a circle", P(-5 * kOne, kOne + 1), P(5 * kOne, kOne + 1), circle, {}, false, 0},
      {"through a box", P(-5 * kOne, 0), P(5 * kOne, 0), box, {}, true, 26214},
      {"through a box turned a quarter", P(-5 * kOne, 0), P(5 * kOne, 0), box, FPConst::PiHalf, true, 19660},  // at x = -2
      {"ends on a box", P(-5 * kOne, 0), P(-kOne, 0), box, {}, true, kOne},
      {"ends a raw short of a box", P(-5 * kOne, 0), P(-kOne - 1, 0), box, {}, false, 0},
      {"along a box's face", P(-5 * kOne, 2 * kOne), P(5 * kOne, 2 * kOne), box, {}, true, 26214},
      {"starts inside a box", P(0, 0), P(5 * kOne, 0), box, {}, false, 0},
      {"starts on a box, leaving", P(kOne, 0), P(5 * kOne, 0), box, {}, false, 0},
      {"starts on a box, entering", P(-kOne, 0), P(5 * kOne, 0), box, {}, true, 0},
      {"misses a box", P(-5 * kOne, 3 * kOne), P(5 * kOne, 3 * kOne), box, {}, false, 0},
      {"zero length", P(-5 * kOne, 0), P(-5 * kOne, 0), box, {}, false, 0},
  };
  for (const CastCase& c : cases) {
    FP fraction = R(-1);
    const bool hit = SegmentEntry(c.From.X.RawValue, c.From.Y.RawValue, c.To.X.RawValue, c.To.Y.RawValue,
                                  Pose2D::Of({}, c.Rotation), c.Shape, fraction);
    EXPECT_EQ(hit, c.Hit) << c.Name;
    // A quarter turn by the truncated pi/2 leaves the box a hair off the axis: allow 2 raw.
    if (hit && c.Hit) {
      EXPECT_NEAR(fraction.RawValue, c.FractionRaw, c.Rotation.RawValue ? 2 : 0) << c.Name;
    }
  }
}

TEST(ShapeGeometry2DTest, PenetrationSeparatesByTheShortestWay) {
  const Shape2D body = Shape2D::MakeCircle(R(kOne / 2));
  const Shape2D wall = Shape2D::MakeBox({R(kOne), R(5 * kOne)});
  int64_t px = 0, py = 0;
  // Overlapping the wall's right face by 0.25: pushed right only.
  ASSERT_TRUE(Penetration(Pose2D::Of(P(kOne * 5 / 4, kOne), {}), body, Pose2D::Of({}, {}), wall, px, py));
  EXPECT_GE(px, kOne / 4);
  EXPECT_LE(px, kOne / 4 + 2);
  EXPECT_EQ(py, 0);
  // Touching is not penetration.
  EXPECT_FALSE(Penetration(Pose2D::Of(P(kOne * 3 / 2, 0), {}), body, Pose2D::Of({}, {}), wall, px, py));
  // After the push the pair no longer penetrates.
  ASSERT_TRUE(Penetration(Pose2D::Of(P(kOne, kOne), {}), body, Pose2D::Of({}, FPConst::Pi / 3), wall, px, py));
  EXPECT_FALSE(Penetration(Pose2D::Of(P(kOne + px, kOne + py), {}), body, Pose2D::Of({}, FPConst::Pi / 3), wall, px, py));
}

}  // namespace
