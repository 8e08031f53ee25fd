#include "platform/simkit/MapGeometry.h"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "platform/simkit/Map.h"
#include "platform/simkit/Physics2D.h"

using namespace simkit;

namespace {

const char* kMap = R"({
  "WorldSizeX": 100, "WorldSizeY": 80, "GridSize": 10,
  "StaticColliders": [
    {"Position": {"X": 10, "Y": -2.5}, "Rotation": 0.3, "Layer": "High Obstacle",
     "Shape": {"Type": "Box", "Extents": {"X": 1.5, "Y": 1}}},
    {"Position": {"X": 0, "Y": 0}, "Layer": 10, "IsTrigger": true, "Tag": "4", "Shape": {"Type": "Circle", "Radius": 2.25}}
  ],
  "NavMeshes": [
    {"Name": "Main", "Vertices": [{"X": 0, "Y": 0}, {"X": 4, "Y": 0}, {"X": 0, "Y": 4}],
     "Triangles": [{"Vertices": [0, 2, 1], "Region": 2}]}
  ]
})";

TEST(MapGeometryTest, ReadsWorldStaticsAndNavMeshes) {
  Map map;
  ASSERT_EQ(ReadMapGeometry(nlohmann::json::parse(kMap), map), "");
  EXPECT_EQ(map.WorldSizeX, 100);
  EXPECT_EQ(map.WorldSizeY, 80);
  EXPECT_EQ(map.GridSize, 10);
  ASSERT_EQ(map.StaticColliders.size(), 2u);
  const StaticCollider2D& wall = map.StaticColliders[0];
  EXPECT_EQ(wall.Position.Y.RawValue, -163840);
  EXPECT_EQ(wall.Rotation.RawValue, 19661);  // 0.3 x 65536 rounded, exactly from the text
  EXPECT_EQ(wall.Layer, 11);
  EXPECT_EQ(wall.Shape.Type, Shape2DType::Box);
  EXPECT_EQ(wall.Shape.Extents.X.RawValue, 98304);
  EXPECT_FALSE(wall.IsTrigger);
  const StaticCollider2D& bush = map.StaticColliders[1];
  EXPECT_TRUE(bush.IsTrigger);
  EXPECT_EQ(bush.TagAsInt16(), 4);
  EXPECT_EQ(bush.Shape.Radius.RawValue, 147456);
  ASSERT_EQ(map.NavMeshes.size(), 1u);
  EXPECT_EQ(map.NavMeshes[0].Name(), "Main");
  EXPECT_EQ(map.NavMeshes[0].Triangles()[0].Region, 2);
  // The grid is built: queries find the statics through it.
  ASSERT_TRUE(map.StaticBroadPhase);
}

TEST(MapGeometryTest, NamesTheFieldAtFault) {
  const std::pair<const char*, const char*> cases[] = {
      {R"({"WorldSizeX": -1})", "WorldSizeX: must be 0 to 1048576"},
      {R"({"WorldSizeX": 1.5})", "WorldSizeX: must be an integer"},
      {R"({"StaticColliders": {}})", "StaticColliders: must be an array"},
      {R"({"StaticColliders": [{"Position": {"X": 0, "Y": 0}, "Shape": {"Type": "Box", "Extents": {"X": 1, "Y": 1}}, "Layer": "Lava"}]})",
       "StaticColliders[0].Layer: no layer is named \"Lava\""},
      {R"({"StaticColliders": [{"Position": {"X": 0, "Y": 0}, "Shape": {"Type": "Box", "Radius": 1}}]})",
       "StaticColliders[0].Shape: a box has Extents (half extents) and no Radius"},
      {R"({"StaticColliders": [{"Position": {"X": 0}, "Shape": {"Type": "Point"}}]})", "StaticColliders[0].Position: needs X and Y"},
      {R"({"StaticColliders": [{"Position": {"X": 0, "Y": 0}, "Shape": {"Type": "Point"}, "Colour": 1}]})",
       "StaticColliders[0].Colour: unknown field"},
      {R"({"NavMeshes": [{"Vertices": [{"X": 0, "Y": 0}], "Triangles": [{"Vertices": [0, 0, 1]}]}]})",
       "NavMeshes[0]: Triangles[0]: vertex index 1 out of range"},
      {R"({"NavMeshes": [{"Triangles": [{"Vertices": [0, 1]}]}]})", "NavMeshes[0].Triangles[0].Vertices: must be three vertex indices"},
      // An entry at fault after well-formed ones is named by its own index.
      {R"({"NavMeshes": [{"Vertices": [{"X": 0, "Y": 0}, {"X": 1, "Y": 2, "Z": 3}]}]})", "NavMeshes[0].Vertices[1].Z: unknown field"},
      {R"({"NavMeshes": [{"Vertices": [{"X": 0, "Y": 0}, {"X": 70368744177665, "Y": 0}]}]})",
       "NavMeshes[0].Vertices[1].X: number out of range"},
      {R"({"NavMeshes": [{"Vertices": [{"X": 0, "Y": 0}, {"Y": 0}]}]})", "NavMeshes[0].Vertices[1]: needs X and Y"},
      {R"({"NavMeshes": [{"Vertices": [{"X": 0, "Y": 0}, {"X": 1, "Y": 0}, {"X": 0, "Y": 1}],
                          "Triangles": [{"Vertices": [0, 1, 2]}, {"Vertices": [0, 1, 2], "Region": 64}]}]})",
       "NavMeshes[0].Triangles[1].Region: must be 0 to 63"},
      {R"({"NavMeshes": [{"Triangles": [{"Vertices": [0, 1, 2]}, {"Vertices": [0, 1, 2], "Colour": 1}]}]})",
       "NavMeshes[0].Triangles[1].Colour: unknown field"},
      {R"({"NavMeshes": [{"Triangles": [{"Vertices": [0, 1, 2]}, {"Vertices": [0, -1, 2]}]}]})",
       "NavMeshes[0].Triangles[1].Vertices[1]: must be 0 to 2147483647"},
      {R"({"NavMeshes": [{"Triangles": [{"Vertices": [0, 1, 2]}, {"Vertices": [0, 1.0, 2]}]}]})",
       "NavMeshes[0].Triangles[1].Vertices[1]: must be an integer"},
  };
  for (const auto& [text, error] : cases) {
    Map map;
    EXPECT_EQ(ReadMapGeometry(nlohmann::json::parse(text), map), error) << text;
  }
}

}  // namespace
