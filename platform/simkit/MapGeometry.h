#pragma once
// The physics and navigation part of a map asset, read from the map's JSON object by the content
// loader (which prefixes errors with the file):
//
//   "WorldSizeX": 200, "WorldSizeY": 200,   full width and height in units (integers >= 0)
//   "GridSize": 10,                          cell edge of the lookup grids in units (0: 8)
//   "StaticColliders": [
//     {"Position": {"X": 1.5, "Y": -2}, "Rotation": 0.3, "Layer": 11 or "High Obstacle",
//      "IsTrigger": false, "Tag": "3",
//      "Shape": {"Type": "Box", "Extents": {"X": 1.5, "Y": 1}}}      half extents
//     {... "Shape": {"Type": "Circle", "Radius": 2}}, {... "Shape": {"Type": "Point"}}
//   ],
//   "NavMeshes": [
//     {"Name": "Main", "Vertices": [{"X": 0, "Y": 0}, ...], "Triangles": [{"Vertices": [0, 1, 2], "Region": 0}, ...]}
//   ]
// Every key is optional (Rotation 0, IsTrigger false, Tag "", Region 0); present ones must have the
// right form. Numbers become FP exactly from their decimal text (FPDecimal.h).
#include <cstdint>
#include <string>

#include <nlohmann/json_fwd.hpp>

#include "FPVector2.h"
#include "Shape2D.h"

namespace simkit {

class Map;

// Fills the map's geometry fields from `mapObject` and builds its lookup structures; "" when the
// object is well formed, else "FIELD: reason" (FIELD the dotted path, "StaticColliders[3].Layer").
std::string ReadMapGeometry(const nlohmann::json& mapObject, Map& map);

// Builds the map's static-collider grid from its fields (ReadMapGeometry calls it; code that fills
// a Map by hand calls it once done).
void BuildMapGeometry(Map& map);

// The index of the first static collider of the map (triggers included) on a layer of `layerMask`
// that `shape` at `center`, unrotated, overlaps (touching counts, as in queries); -1 for none.
// For checks of authored points, outside any frame.
int32_t FindStaticOverlap(const Map& map, FPVector2 center, const Shape2D& shape, uint32_t layerMask);

}  // namespace simkit
