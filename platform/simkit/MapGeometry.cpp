#include "MapGeometry.h"

#include <charconv>
#include <nlohmann/json.hpp>

#include "FPDecimal.h"
#include "Map.h"
#include "PhysicsLayers.h"
#include "ShapeGeometry2D.h"

namespace simkit {

namespace {

struct Failure {
  std::string Message;
};

[[noreturn]] void Fail(const std::string& field, const std::string& reason) { throw Failure{field + ": " + reason}; }

void CheckKeys(const nlohmann::json& object, const std::string& field, std::initializer_list<std::string_view> allowed) {
  if (!object.is_object()) Fail(field, "must be an object");
  for (auto it = object.begin(); it != object.end(); ++it) {
    if (std::find(allowed.begin(), allowed.end(), it.key()) == allowed.end()) Fail(field + "." + it.key(), "unknown field");
  }
}

FP ReadFP(const nlohmann::json& v, const std::string& field) {
  if (v.is_number_integer()) {
    const auto i = v.get<int64_t>();
    if (i > (int64_t{1} << 46) || i < -(int64_t{1} << 46)) Fail(field, "number out of range");
    return FP::FromInt(i);
  }
  if (v.is_number_float()) {
    // The shortest text that reads back as the same double is the authored decimal.
    char text[64];
    const auto [end, ec] = std::to_chars(text, text + sizeof text, v.get<double>());
    if (ec != std::errc()) Fail(field, "unreadable number");
    Result<FP> fp = FPFromDecimal(std::string_view(text, static_cast<size_t>(end - text)));
    if (!fp) Fail(field, fp.Error());
    return fp.Value();
  }
  Fail(field, "must be a number");
}

int32_t ReadInt(const nlohmann::json& v, const std::string& field, int64_t lo, int64_t hi) {
  if (!v.is_number_integer()) Fail(field, "must be an integer");
  const auto i = v.get<int64_t>();
  if (i < lo || i > hi) Fail(field, "must be " + std::to_string(lo) + " to " + std::to_string(hi));
  return static_cast<int32_t>(i);
}

// The common forms of a nav mesh's entries read without naming their fields: a vertex of two
// integers, a triangle of three in-range indices. False for any other form, which the named readers
// then take (with the same result, or the error naming the field).
bool ReadIntegerVertex(const nlohmann::json& v, FPVector2& out) {
  if (!v.is_object() || v.size() != 2) return false;
  const auto x = v.find("X");
  const auto y = v.find("Y");
  if (x == v.end() || y == v.end() || !x->is_number_integer() || !y->is_number_integer()) return false;
  constexpr int64_t limit = int64_t{1} << 46;
  const auto xi = x->get<int64_t>();
  const auto yi = y->get<int64_t>();
  if (xi > limit || xi < -limit || yi > limit || yi < -limit) return false;
  out = {FP::FromInt(xi), FP::FromInt(yi)};
  return true;
}

bool ReadPlainTriangle(const nlohmann::json& t, NavMeshTriangle& out) {
  if (!t.is_object() || t.size() > 2) return false;
  const auto vertices = t.find("Vertices");
  if (vertices == t.end() || !vertices->is_array() || vertices->size() != 3) return false;
  const auto region = t.find("Region");
  if (t.size() == 2 && region == t.end()) return false;
  int32_t index[3];
  for (int k = 0; k < 3; ++k) {
    const nlohmann::json& i = (*vertices)[static_cast<size_t>(k)];
    if (!i.is_number_integer() || i.get<int64_t>() < 0 || i.get<int64_t>() > INT32_MAX) return false;
    index[k] = static_cast<int32_t>(i.get<int64_t>());
  }
  out = NavMeshTriangle{};
  out.A = index[0];
  out.B = index[1];
  out.C = index[2];
  if (region != t.end()) {
    if (!region->is_number_integer() || region->get<int64_t>() < 0 || region->get<int64_t>() > 63) return false;
    out.Region = static_cast<int32_t>(region->get<int64_t>());
  }
  return true;
}

FPVector2 ReadVector(const nlohmann::json& v, const std::string& field) {
  CheckKeys(v, field, {"X", "Y"});
  if (!v.contains("X") || !v.contains("Y")) Fail(field, "needs X and Y");
  return {ReadFP(v["X"], field + ".X"), ReadFP(v["Y"], field + ".Y")};
}

const nlohmann::json& ArrayAt(const nlohmann::json& object, const char* key, const std::string& field) {
  const nlohmann::json& a = object.at(key);
  if (!a.is_array()) Fail(field, "must be an array");
  return a;
}

Shape2D ReadShape(const nlohmann::json& v, const std::string& field) {
  CheckKeys(v, field, {"Type", "Radius", "Extents"});
  if (!v.contains("Type") || !v["Type"].is_string()) Fail(field + ".Type", "must be \"Point\", \"Circle\" or \"Box\"");
  const std::string type = v["Type"].get<std::string>();
  if (type == "Point") {
    if (v.contains("Radius") || v.contains("Extents")) Fail(field, "a point has no size");
    return Shape2D::MakePoint();
  }
  if (type == "Circle") {
    if (!v.contains("Radius") || v.contains("Extents")) Fail(field, "a circle has a Radius and no Extents");
    const FP r = ReadFP(v["Radius"], field + ".Radius");
    if (r.RawValue < 0) Fail(field + ".Radius", "must not be negative");
    return Shape2D::MakeCircle(r);
  }
  if (type == "Box") {
    if (!v.contains("Extents") || v.contains("Radius")) Fail(field, "a box has Extents (half extents) and no Radius");
    const FPVector2 e = ReadVector(v["Extents"], field + ".Extents");
    if (e.X.RawValue < 0 || e.Y.RawValue < 0) Fail(field + ".Extents", "must not be negative");
    return Shape2D::MakeBox(e);
  }
  Fail(field + ".Type", "must be \"Point\", \"Circle\" or \"Box\"");
}

StaticCollider2D ReadStatic(const nlohmann::json& v, const std::string& field) {
  CheckKeys(v, field, {"Position", "Rotation", "Layer", "IsTrigger", "Tag", "Shape"});
  StaticCollider2D c;
  if (!v.contains("Position")) Fail(field, "needs a Position");
  if (!v.contains("Shape")) Fail(field, "needs a Shape");
  c.Position = ReadVector(v["Position"], field + ".Position");
  if (v.contains("Rotation")) c.Rotation = ReadFP(v["Rotation"], field + ".Rotation");
  c.Shape = ReadShape(v["Shape"], field + ".Shape");
  if (v.contains("Layer")) {
    const nlohmann::json& layer = v["Layer"];
    if (layer.is_string()) {
      c.Layer = PhysicsLayers::IndexOf(layer.get<std::string>());
      if (c.Layer < 0) Fail(field + ".Layer", "no layer is named \"" + layer.get<std::string>() + "\"");
    } else {
      c.Layer = ReadInt(layer, field + ".Layer", 0, PhysicsLayers::Count - 1);
    }
  }
  if (v.contains("IsTrigger")) {
    if (!v["IsTrigger"].is_boolean()) Fail(field + ".IsTrigger", "must be true or false");
    c.IsTrigger = v["IsTrigger"].get<bool>();
  }
  if (v.contains("Tag")) {
    if (!v["Tag"].is_string()) Fail(field + ".Tag", "must be a string");
    c.Tag = v["Tag"].get<std::string>();
  }
  return c;
}

NavMesh ReadNavMesh(const nlohmann::json& v, const std::string& field, int32_t gridSize) {
  CheckKeys(v, field, {"Name", "Vertices", "Triangles"});
  std::string name;
  if (v.contains("Name")) {
    if (!v["Name"].is_string()) Fail(field + ".Name", "must be a string");
    name = v["Name"].get<std::string>();
  }
  std::vector<FPVector2> vertices;
  std::vector<NavMeshTriangle> triangles;
  if (v.contains("Vertices")) {
    const auto& a = ArrayAt(v, "Vertices", field + ".Vertices");
    vertices.reserve(a.size());
    for (size_t i = 0; i < a.size(); ++i) {
      FPVector2 vertex;
      if (!ReadIntegerVertex(a[i], vertex)) vertex = ReadVector(a[i], field + ".Vertices[" + std::to_string(i) + "]");
      vertices.push_back(vertex);
    }
  }
  if (v.contains("Triangles")) {
    const auto& a = ArrayAt(v, "Triangles", field + ".Triangles");
    triangles.reserve(a.size());
    for (size_t i = 0; i < a.size(); ++i) {
      NavMeshTriangle plain;
      if (ReadPlainTriangle(a[i], plain)) {
        triangles.push_back(plain);
        continue;
      }
      const std::string f = field + ".Triangles[" + std::to_string(i) + "]";
      CheckKeys(a[i], f, {"Vertices", "Region"});
      if (!a[i].contains("Vertices") || !a[i]["Vertices"].is_array() || a[i]["Vertices"].size() != 3)
        Fail(f + ".Vertices", "must be three vertex indices");
      NavMeshTriangle t;
      const auto& iv = a[i]["Vertices"];
      t.A = ReadInt(iv[0], f + ".Vertices[0]", 0, INT32_MAX);
      t.B = ReadInt(iv[1], f + ".Vertices[1]", 0, INT32_MAX);
      t.C = ReadInt(iv[2], f + ".Vertices[2]", 0, INT32_MAX);
      if (a[i].contains("Region")) t.Region = ReadInt(a[i]["Region"], f + ".Region", 0, 63);
      triangles.push_back(t);
    }
  }
  Result<NavMesh> mesh = NavMesh::Create(std::move(name), std::move(vertices), std::move(triangles), gridSize);
  if (!mesh) Fail(field, mesh.Error());
  return std::move(mesh).Value();
}

}  // namespace

std::string ReadMapGeometry(const nlohmann::json& mapObject, Map& map) {
  try {
    if (!mapObject.is_object()) Fail("map", "must be an object");
    if (mapObject.contains("WorldSizeX")) map.WorldSizeX = ReadInt(mapObject["WorldSizeX"], "WorldSizeX", 0, 1 << 20);
    if (mapObject.contains("WorldSizeY")) map.WorldSizeY = ReadInt(mapObject["WorldSizeY"], "WorldSizeY", 0, 1 << 20);
    if (mapObject.contains("GridSize")) map.GridSize = ReadInt(mapObject["GridSize"], "GridSize", 0, 1 << 20);
    map.StaticColliders.clear();
    if (mapObject.contains("StaticColliders")) {
      const auto& a = ArrayAt(mapObject, "StaticColliders", "StaticColliders");
      for (size_t i = 0; i < a.size(); ++i)
        map.StaticColliders.push_back(ReadStatic(a[i], "StaticColliders[" + std::to_string(i) + "]"));
    }
    map.NavMeshes.clear();
    if (mapObject.contains("NavMeshes")) {
      const auto& a = ArrayAt(mapObject, "NavMeshes", "NavMeshes");
      for (size_t i = 0; i < a.size(); ++i)
        map.NavMeshes.push_back(ReadNavMesh(a[i], "NavMeshes[" + std::to_string(i) + "]", map.GridSize));
    }
  } catch (const Failure& f) {
    return f.Message;
  }
  BuildMapGeometry(map);
  return {};
}

void BuildMapGeometry(Map& map) {
  map.StaticBroadPhase =
      std::make_shared<const StaticBroadPhase2D>(map.StaticColliders, map.WorldSizeX, map.WorldSizeY, map.GridSize);
}

int32_t FindStaticOverlap(const Map& map, FPVector2 center, const Shape2D& shape, uint32_t layerMask) {
  const geometry::Pose2D pose = geometry::Pose2D::Unrotated(center);
  for (size_t i = 0; i < map.StaticColliders.size(); ++i) {
    const StaticCollider2D& c = map.StaticColliders[i];
    if (c.Layer < 0 || c.Layer >= PhysicsLayers::Count || ((layerMask >> c.Layer) & 1u) == 0) continue;
    if (geometry::Overlap(pose, shape, geometry::Pose2D::Of(c.Position, c.Rotation), c.Shape)) return static_cast<int32_t>(i);
  }
  return -1;
}

}  // namespace simkit
