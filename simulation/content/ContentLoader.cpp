#include "simulation/content/ContentLoader.h"

#include <algorithm>
#include <charconv>
#include <filesystem>
#include <fstream>
#include <functional>
#include <locale>
#include <sstream>
#include <string_view>

#include <nlohmann/json.hpp>

#include "platform/simkit/AssetId.h"
#include "platform/simkit/FPDecimal.h"
#include "platform/simkit/KitPrototypes.h"
#include "platform/simkit/Map.h"
#include "platform/simkit/MapGeometry.h"
#include "platform/simkit/PhysicsLayers.h"
#include "platform/simkit/SimulationConfig.h"
#include "simulation/authoring/SpecAssets.h"
#include "simulation/content/FieldReader.h"
#include "simulation/content/ScriptContentChecks.h"
#include "simulation/prototypes/Prototypes.h"
#include "simulation/specs/SpecPaths.h"

namespace Sim::Content {

namespace {

using Prototypes::Character_Prototype;
using simkit::AssetError;

constexpr size_t kMaxFileBytes = 16u << 20;

// ---- component prototypes by name

struct ComponentReader {
  std::string_view Name;
  // Reads the fields of `node` over a copy of `base` (or over the defaults when base is null).
  std::shared_ptr<simkit::ComponentPrototype> (*Read)(const JsonNode& node, const Where& where,
                                                      const simkit::ComponentPrototype* base);
  // The first map-entity link above `limit`, as in FindLinkAbove.
  bool (*LinkAbove)(const simkit::ComponentPrototype& prototype, int32_t limit, const std::string& path,
                    std::string& field, int32_t& link);
};

// Rules on a prototype's values beyond their form.
template <class P>
void CheckComponent(const P&, const Where&) {}
void CheckComponent(const simkit::PhysicsCollider2D_Prototype& p, const Where& where) {
  if (p.Layer < 0 || p.Layer >= simkit::PhysicsLayers::Count)
    where.Member("Layer").Fail(std::to_string(p.Layer) + " is not a layer (0 to 31)");
}
void CheckComponent(const simkit::PhysicsCallbacks2D_Prototype& p, const Where& where) {
  constexpr int32_t all = simkit::PhysicsCallbackFlags::OnTriggerEnter | simkit::PhysicsCallbackFlags::OnCollisionEnter;
  if ((p.Flags & ~all) != 0)
    where.Member("Flags").Fail(std::to_string(p.Flags) + " has bits besides 1 (trigger enter) and 2 (collision enter)");
}

void CheckComponent(const simkit::View_Prototype& p, const Where& where) {
  if (p.Template.empty()) where.Member("Template").Fail("expected the view template's path");
  if (!simkit::AssetIdOfPath(p.Template)) where.Member("Template").Fail("\"" + p.Template + "\" hashes to id 0");
}

template <class P>
std::shared_ptr<simkit::ComponentPrototype> ReadComponent(const JsonNode& node, const Where& where,
                                                          const simkit::ComponentPrototype* base) {
  auto prototype = base ? std::make_shared<P>(static_cast<const P&>(*base)) : std::make_shared<P>();
  ReadPrototypeFields(node, where, *prototype);
  CheckComponent(*prototype, where);
  return prototype;
}

template <class P>
bool ComponentLinkAbove(const simkit::ComponentPrototype& prototype, int32_t limit, const std::string& path,
                        std::string& field, int32_t& link) {
  return FindLinkAbove(static_cast<const P&>(prototype), limit, path, field, link);
}

template <class P>
constexpr ComponentReader ReaderOf() {
  return {P::Name, &ReadComponent<P>, &ComponentLinkAbove<P>};
}

// In the order of the component registration (the kit's first); an entity's components are added
// in it.
constexpr ComponentReader kComponents[] = {
    ReaderOf<simkit::Transform2D_Prototype>(),        ReaderOf<simkit::PhysicsBody2D_Prototype>(),
    ReaderOf<simkit::PhysicsCollider2D_Prototype>(),  ReaderOf<simkit::PhysicsCallbacks2D_Prototype>(),
    ReaderOf<simkit::NavMeshPathfinder_Prototype>(), ReaderOf<simkit::View_Prototype>(),
    ReaderOf<Prototypes::Character_Prototype>(), ReaderOf<Prototypes::CurveProjectile_Prototype>(),
    ReaderOf<Prototypes::Door_Prototype>(),      ReaderOf<Prototypes::Item_Prototype>(),
    ReaderOf<Prototypes::NPC_Prototype>(),       ReaderOf<Prototypes::Player_Prototype>(),
    ReaderOf<Prototypes::Projectile_Prototype>(), ReaderOf<Prototypes::SubObject_Prototype>(),
    ReaderOf<Prototypes::Train_Prototype>(),
};

const ComponentReader* FindComponentReader(std::string_view name) {
  for (const ComponentReader& reader : kComponents) {
    if (reader.Name == name) return &reader;
  }
  return nullptr;
}

size_t ComponentOrder(std::string_view name) {
  for (size_t i = 0; i < std::size(kComponents); ++i) {
    if (kComponents[i].Name == name) return i;
  }
  return std::size(kComponents);
}

std::string ComponentNames() {
  std::string names;
  for (const ComponentReader& reader : kComponents) names += (names.empty() ? "" : ", ") + std::string(reader.Name);
  return names;
}

void SortComponents(simkit::ComponentPrototypeList& components) {
  std::stable_sort(components.begin(), components.end(), [](const auto& a, const auto& b) {
    return ComponentOrder(a->ComponentName()) < ComponentOrder(b->ComponentName());
  });
}

// Refuses a link above `entities` (the number of placed entities the prototype can link to).
void CheckLinks(const ComponentReader& reader, const simkit::ComponentPrototype& prototype, int32_t entities,
                const Where& where, bool onMap) {
  std::string field;
  int32_t link = 0;
  if (!reader.LinkAbove(prototype, entities, where.Field(), field, link)) return;
  const Where at(where.File(), field, nullptr);
  if (onMap)
    at.Fail("link " + std::to_string(link) + " is beyond the map's " + std::to_string(entities) + " entities");
  at.Fail("link " + std::to_string(link) + ": an entity prototype has no map entities to link to (write 0)");
}

// ---- files

struct ParsedFile {
  std::string Name;
  JsonNode Root;
  std::string Path;
  std::string Type;
};

template <class Spec>
std::shared_ptr<simkit::Asset> ReadSpec(ObjectReader& top) {
  Authoring::SpecAsset<Spec> asset;
  ObjectReader fields(top.Required("fields"), top.At("fields"));
  asset.Read(fields);
  return asset.Settings;
}

using SpecReader = std::shared_ptr<simkit::Asset> (*)(ObjectReader& top);

struct SpecType {
  std::string_view Name;
  SpecReader Read;
};

constexpr SpecType kSpecTypes[] = {
    {"RobotSpec", &ReadSpec<RobotSpec>},
    {"PilotSpec", &ReadSpec<PilotSpec>},
    {"SkillSpec", &ReadSpec<SkillSpec>},
    {"SkillEventSpec", &ReadSpec<SkillEventSpec>},
    {"ProjectileSpec", &ReadSpec<ProjectileSpec>},
    {"NPCSpec", &ReadSpec<NPCSpec>},
    {"SpawnPositionSpec", &ReadSpec<SpawnPositionSpec>},
    {"RailwayPositionSpec", &ReadSpec<RailwayPositionSpec>},
    {"BushGroupSpec", &ReadSpec<BushGroupSpec>},
};

std::string TypeNames() {
  std::string names;
  for (const SpecType& type : kSpecTypes) names += std::string(type.Name) + ", ";
  return names + "SimulationConfig, EntityPrototype, Map";
}

// Bounds of a simulation configuration's capacities: a capacity of 0 ends every match that needs
// one, and a larger one than these is no capacity a match of this game can use (content/README.md
// derives the shipped values from the rules).
constexpr int32_t kMaxEntityCapacity = 1 << 16;
constexpr int32_t kMinHeapBytes = 64;
constexpr int32_t kMaxHeapBytes = 16 << 20;

int32_t ReadCapacity(ObjectReader& reader, std::string_view name, int32_t low, int32_t high, const std::string& what) {
  int32_t value = 0;
  reader.Read(name, value);
  if (value < low || value > high)
    reader.At(name).Fail(std::to_string(value) + " is not a " + what + " (" + std::to_string(low) + " to " +
                         std::to_string(high) + ")");
  return value;
}

// {"fields": {"EntityCapacity": n, "HeapBytes": n, "ComponentCapacities": {component name: n}}};
// ComponentCapacities may leave stores out, which keep the kit's default.
std::shared_ptr<simkit::Asset> ReadSimulationConfig(ObjectReader& top) {
  auto config = std::make_shared<simkit::SimulationConfig>();
  ObjectReader fields(top.Required("fields"), top.At("fields"));
  config->EntityCapacity = ReadCapacity(fields, "EntityCapacity", 1, kMaxEntityCapacity, "capacity of entities");
  config->HeapBytes = ReadCapacity(fields, "HeapBytes", kMinHeapBytes, kMaxHeapBytes, "heap size in bytes");
  if (config->HeapBytes % 8 != 0) fields.At("HeapBytes").Fail(std::to_string(config->HeapBytes) + " is not a multiple of 8");
  const JsonNode& stores = fields.Required("ComponentCapacities");
  const Where storesAt = fields.At("ComponentCapacities");
  if (stores.Type != JsonNode::Kind::Object) storesAt.Fail("expected an object of capacities by component name");
  ObjectReader capacities(stores, storesAt);
  for (const auto& member : stores.Members) {
    const std::string& name = member.first;
    if (!FindComponentReader(name)) storesAt.Member(name).Fail("unknown component (expected one of " + ComponentNames() + ")");
    // A store never holds more components than there are entities.
    config->ComponentCapacities[name] =
        ReadCapacity(capacities, name, 1, config->EntityCapacity, "store capacity of at most EntityCapacity");
  }
  capacities.Finish();
  fields.Finish();
  return config;
}

std::shared_ptr<simkit::Asset> ReadEntityPrototype(ObjectReader& top) {
  auto prototype = std::make_shared<simkit::EntityPrototype>();
  const JsonNode& components = top.Required("components");
  const Where where = top.At("components");
  if (components.Type != JsonNode::Kind::Object) where.Fail("expected an object of components");
  for (const auto& [name, fields] : components.Members) {
    const ComponentReader* reader = FindComponentReader(name);
    if (!reader) where.Member(name).Fail("unknown component (expected one of " + ComponentNames() + ")");
    auto component = reader->Read(fields, where.Member(name), nullptr);
    CheckLinks(*reader, *component, 0, where.Member(name), false);
    prototype->Components.push_back(std::move(component));
  }
  SortComponents(prototype->Components);
  return prototype;
}

// The map's physics and navigation keys, read by the kit's geometry reader (MapGeometry.h).
constexpr std::string_view kGeometryKeys[] = {"WorldSizeX", "WorldSizeY", "GridSize", "StaticColliders", "NavMeshes"};

// The double nearest to a JSON number's text, or false. Through the C locale's strtod (by the stream)
// rather than std::from_chars, which libc++ 14 lacks for doubles; both round to nearest.
bool ReadDouble(const std::string& text, double& value) {
  std::istringstream in(text);
  in.imbue(std::locale::classic());
  in >> value;
  return !in.fail() && in.peek() == std::char_traits<char>::eof();
}

// Where a value of the geometry sits below its key, named only when something fails: the geometry
// holds thousands of values, and naming each one's field would cost more than reading it.
struct GeometryPath {
  const Where* Top = nullptr;
  const GeometryPath* Parent = nullptr;
  bool IsMember = false;
  std::string_view Key;  // a member's key
  size_t Index = 0;      // an array element's index

  Where Resolve() const {
    if (!Parent) return *Top;
    const Where above = Parent->Resolve();
    return IsMember ? above.Member(Key) : above.Index(Index);
  }
  [[noreturn]] void Fail(const std::string& reason) const { Resolve().Fail(reason); }
};

// `node` as nlohmann JSON for the kit's geometry reader, which takes a decimal as a double and
// converts it from the double's shortest text. That text reads as the authored value whenever the
// double keeps the authored digits (up to 15 significant ones); a decimal whose value would change
// on the way is refused here rather than read as a neighbour.
nlohmann::json ToKitJson(const JsonNode& node, const GeometryPath& where) {
  switch (node.Type) {
    case JsonNode::Kind::Null:
      return nullptr;
    case JsonNode::Kind::Bool:
      return node.Boolean;
    case JsonNode::Kind::Integer: {
      int64_t value = 0;
      const char* end = node.Text.data() + node.Text.size();
      const auto [ptr, ec] = std::from_chars(node.Text.data(), end, value);
      if (ec != std::errc() || ptr != end) where.Fail(node.Text + " is out of range");
      return value;
    }
    case JsonNode::Kind::Decimal: {
      double value = 0;
      const bool read = ReadDouble(node.Text, value);
      char shortest[64];
      const auto written = std::to_chars(shortest, shortest + sizeof shortest, value);
      const auto authored = simkit::FPFromDecimal(node.Text);
      const auto carried = simkit::FPFromDecimal(std::string_view(shortest, static_cast<size_t>(written.ptr - shortest)));
      if (!read || written.ec != std::errc() || authored.Ok() != carried.Ok() ||
          (authored.Ok() && authored.Value() != carried.Value()))
        where.Fail("\"" + node.Text + "\" has more digits than a map's geometry keeps (at most 15 significant)");
      return value;
    }
    case JsonNode::Kind::String:
      return node.Text;
    case JsonNode::Kind::Array: {
      nlohmann::json array = nlohmann::json::array();
      auto& elements = array.get_ref<nlohmann::json::array_t&>();
      elements.reserve(node.Elements.size());
      for (size_t i = 0; i < node.Elements.size(); ++i)
        elements.push_back(ToKitJson(node.Elements[i], GeometryPath{where.Top, &where, false, {}, i}));
      return array;
    }
    case JsonNode::Kind::Object: {
      nlohmann::json object = nlohmann::json::object();
      for (const auto& [key, value] : node.Members) object[key] = ToKitJson(value, GeometryPath{where.Top, &where, true, key, 0});
      return object;
    }
  }
  where.Fail("unreadable value");
}

void ReadMapGeometry(ObjectReader& top, const JsonNode& root, simkit::Map& map) {
  nlohmann::json geometry = nlohmann::json::object();
  for (std::string_view key : kGeometryKeys) {
    const JsonNode* node = root.Find(key);
    if (!node) continue;
    top.Required(key);
    const Where at = top.At(key);
    geometry[std::string(key)] = ToKitJson(*node, GeometryPath{&at, nullptr, false, {}, 0});
  }
  const std::string error = simkit::ReadMapGeometry(geometry, map);
  if (!error.empty()) throw AssetError(top.At().File() + ": " + error);
  // The kit takes 0 for its default cell; authored content names its grid's cell size.
  if (root.Find("GridSize") && map.GridSize <= 0)
    top.At("GridSize").Fail(std::to_string(map.GridSize) + " must be above 0 (the navigation grid's cell size)");
}

std::shared_ptr<simkit::Asset> ReadMap(ObjectReader& top, const JsonNode& root, const simkit::AssetDB::Builder& builder) {
  auto map = std::make_shared<simkit::Map>();
  ReadMapGeometry(top, root, *map);
  if (root.Find("Scene")) {
    top.Read("Scene", map->Scene);
    if (map->Scene.empty()) top.At("Scene").Fail("expected the name of a scene");
  }
  const JsonNode& entities = top.Required("entities");
  const Where where = top.At("entities");
  if (entities.Type != JsonNode::Kind::Array) where.Fail("expected an array of placed entities");
  const auto count = static_cast<int32_t>(entities.Elements.size());
  for (size_t i = 0; i < entities.Elements.size(); ++i) {
    const Where at = where.Index(i);
    ObjectReader entity(entities.Elements[i], at);
    simkit::MapEntity placed;
    placed.Prototype = ReadAssetPath(entity.Required("prototype"), at.Member("prototype"));
    if (placed.Prototype.empty()) at.Member("prototype").Fail("a placed entity needs its prototype");
    const auto* prototype = dynamic_cast<const simkit::EntityPrototype*>(builder.Find(placed.Prototype));
    if (!prototype) at.Member("prototype").Fail("no entity prototype \"" + placed.Prototype + "\"");
    placed.PrototypeRef.Id = prototype->Id;
    placed.Components = prototype->Components;
    const JsonNode& overrides = entity.Required("components");
    const Where overridesAt = at.Member("components");
    if (overrides.Type != JsonNode::Kind::Object) overridesAt.Fail("expected an object of component overrides");
    for (const auto& member : overrides.Members) {
      const std::string& name = member.first;  // named, not bound: a lambda below captures it
      const JsonNode& fields = member.second;
      const Where componentAt = overridesAt.Member(name);
      const ComponentReader* reader = FindComponentReader(name);
      if (!reader) componentAt.Fail("unknown component (expected one of " + ComponentNames() + ")");
      auto base = std::find_if(placed.Components.begin(), placed.Components.end(),
                               [&](const auto& c) { return c->ComponentName() == name; });
      if (base == placed.Components.end()) componentAt.Fail("the prototype \"" + placed.Prototype + "\" has no " + name);
      auto component = reader->Read(fields, componentAt, base->get());
      CheckLinks(*reader, *component, count, componentAt, true);
      *base = std::move(component);
    }
    entity.Finish();
    map->Entities.push_back(std::move(placed));
  }
  return map;
}

// ---- checks across assets

const simkit::Asset& Existing(const simkit::AssetDB::Builder& builder, std::string_view path) {
  return *builder.Find(path);  // RequiredAssetPaths are checked first
}

template <class T>
const T& Get(const simkit::AssetDB::Builder& builder, std::string_view path) {
  return dynamic_cast<const T&>(Existing(builder, path));
}

struct RequiredAsset {
  std::string Path;
  std::string_view TypeName;
  bool (*IsType)(const simkit::Asset&);
};

template <class T>
RequiredAsset Required(std::string path, std::string_view typeName) {
  return {std::move(path), typeName, [](const simkit::Asset& a) { return dynamic_cast<const T*>(&a) != nullptr; }};
}

const std::vector<RequiredAsset>& RequiredAssets() {
  static const std::vector<RequiredAsset> required = [] {
    std::vector<RequiredAsset> r;
    for (int robot : {101, 102, 103, 105, 106}) r.push_back(Required<RobotSpec>(SpecPaths::Robot(robot), "RobotSpec"));
    for (int pilot = 1; pilot <= 6; ++pilot) r.push_back(Required<PilotSpec>(SpecPaths::Pilot(pilot), "PilotSpec"));
    r.push_back(Required<NPCSpec>(std::string(SpecPaths::NPCList), "NPCSpec"));
    r.push_back(Required<NPCSpec>(std::string(SpecPaths::TutorialNPCList), "NPCSpec"));
    for (std::string_view map : {SpecPaths::Map1, SpecPaths::MapTutorial}) {
      r.push_back(Required<simkit::Map>(std::string(map), "Map"));
      r.push_back(Required<SpawnPositionSpec>(SpecPaths::SpawnPosition(map), "SpawnPositionSpec"));
    }
    r.push_back(Required<RailwayPositionSpec>(SpecPaths::RailwayPosition(SpecPaths::Map1), "RailwayPositionSpec"));
    r.push_back(Required<simkit::SimulationConfig>(std::string(SpecPaths::SimulationConfig), "SimulationConfig"));
    for (const char* entity : {"Player", "NPC", "Item", "Train", "Door", "SubObject", "Projectile", "CurveProjectile"})
      r.push_back(Required<simkit::EntityPrototype>(SpecPaths::EntityPrototype(entity), "EntityPrototype"));
    return r;
  }();
  return required;
}

void CheckRequired(const simkit::AssetDB::Builder& builder, const std::string& origin) {
  for (const RequiredAsset& required : RequiredAssets()) {
    const simkit::Asset* asset = builder.Find(required.Path);
    if (!asset) throw AssetError(origin + ": " + required.Path + ": missing (every match may ask for it)");
    if (!required.IsType(*asset))
      throw AssetError(builder.SourceOf(asset->Id) + ": type: " + required.Path + " must be a " +
                       std::string(required.TypeName));
  }
}

void CheckReferences(const simkit::AssetDB::Builder& builder, const std::vector<PendingReference>& references) {
  for (const PendingReference& ref : references) {
    const simkit::Asset* asset = builder.Find(ref.Path);
    const Where where(ref.File, ref.Field, nullptr);
    if (!asset) where.Fail("no asset \"" + ref.Path + "\"");
    if (!ref.IsType(*asset)) where.Fail("\"" + ref.Path + "\" is not a " + std::string(ref.TypeName));
  }
}

// What a match of `mode` reads of its map: the spawn points, with enough item points for the items
// the mode places (Solo: 20, 4 and 1 robot-power and pilot-power points, 10, 2 and 1 shield points;
// Tutorial: one level-1 robot-power point), and in Solo the railway. `Assets` is the database or
// its builder.
template <class Assets>
std::string MapModeError(const Assets& assets, std::string_view mapPath, GameMode mode) {
  const simkit::Asset* asset = assets.Find(mapPath);
  if (!dynamic_cast<const simkit::Map*>(asset)) return std::string(mapPath) + ": not a map asset";
  const std::string spawnPath = SpecPaths::SpawnPosition(mapPath);
  const auto* spawn = dynamic_cast<const SpawnPositionSpec*>(assets.Find(spawnPath));
  if (!spawn) return std::string(mapPath) + ": no spawn points (" + spawnPath + ", a SpawnPositionSpec)";
  const std::string modeName = mode == GameMode::Solo ? "a Solo match" : "a tutorial match";
  if (mode == GameMode::Solo) {
    const std::string railwayPath = SpecPaths::RailwayPosition(mapPath);
    if (!dynamic_cast<const RailwayPositionSpec*>(assets.Find(railwayPath)))
      return std::string(mapPath) + ": no railway (" + railwayPath + ", a RailwayPositionSpec), which " + modeName + " runs its train on";
  }
  struct Need {
    const char* Field;
    const std::vector<simkit::FPVector2>& Points;
    size_t Count;
  };
  const std::vector<Need> needs =
      mode == GameMode::Solo
          ? std::vector<Need>{{"RobotPowerLevel1Positions", spawn->RobotPowerLevel1Positions, 20},
                              {"RobotPowerLevel2Positions", spawn->RobotPowerLevel2Positions, 4},
                              {"RobotPowerLevel3Positions", spawn->RobotPowerLevel3Positions, 1},
                              {"PilotPowerLevel1Positions", spawn->PilotPowerLevel1Positions, 20},
                              {"PilotPowerLevel2Positions", spawn->PilotPowerLevel2Positions, 4},
                              {"PilotPowerLevel3Positions", spawn->PilotPowerLevel3Positions, 1},
                              {"ShieldLevel1Positions", spawn->ShieldLevel1Positions, 10},
                              {"ShieldLevel2Positions", spawn->ShieldLevel2Positions, 2},
                              {"ShieldLevel3Positions", spawn->ShieldLevel3Positions, 1}}
          : std::vector<Need>{{"RobotPowerLevel1Positions", spawn->RobotPowerLevel1Positions, 1}};
  for (const Need& need : needs) {
    if (need.Points.size() >= need.Count) continue;
    return assets.SourceOf(spawn->Id) + ": fields." + need.Field + ": " + std::to_string(need.Points.size()) + " points, " +
           std::string(mapPath) + " places " + std::to_string(need.Count) + " in " + modeName;
  }
  return {};
}

std::string IdText(uint64_t id) {
  static constexpr char kDigits[] = "0123456789abcdef";
  std::string text = "0x";
  for (int shift = 60; shift >= 0; shift -= 4) text += kDigits[(id >> shift) & 15];
  return text;
}

// An FP as a decimal with up to 4 places, rounded, for messages.
std::string DecimalText(simkit::FP value) {
  const int64_t raw = value.RawValue;
  const uint64_t magnitude = raw < 0 ? 0 - static_cast<uint64_t>(raw) : static_cast<uint64_t>(raw);
  const uint64_t tenThousandths = (magnitude * 10000 + 32768) >> 16;
  std::string text = (raw < 0 ? "-" : "") + std::to_string(tenThousandths / 10000);
  std::string fraction = std::to_string(10000 + tenThousandths % 10000).substr(1);
  while (!fraction.empty() && fraction.back() == '0') fraction.pop_back();
  return fraction.empty() ? text : text + "." + fraction;
}

std::string PointText(simkit::FPVector2 p) { return "(" + DecimalText(p.X) + ", " + DecimalText(p.Y) + ")"; }

// Where characters and items are placed must be walkable: on the map's first navigation mesh and
// clear of walls and blockers (layers 11 and 16) by the safe-spawn radius of 1.
void CheckSpawnPoints(const simkit::AssetDB::Builder& builder, const simkit::Map& map, const SpawnPositionSpec& spawn) {
  const std::pair<const char*, const std::vector<simkit::FPVector2>*> lists[] = {
      {"PlayerPositions", &spawn.PlayerPositions},
      {"NPCPositions", &spawn.NPCPositions},
      {"RobotPowerLevel1Positions", &spawn.RobotPowerLevel1Positions},
      {"RobotPowerLevel2Positions", &spawn.RobotPowerLevel2Positions},
      {"RobotPowerLevel3Positions", &spawn.RobotPowerLevel3Positions},
      {"PilotPowerLevel1Positions", &spawn.PilotPowerLevel1Positions},
      {"PilotPowerLevel2Positions", &spawn.PilotPowerLevel2Positions},
      {"PilotPowerLevel3Positions", &spawn.PilotPowerLevel3Positions},
      {"ShieldLevel1Positions", &spawn.ShieldLevel1Positions},
      {"ShieldLevel2Positions", &spawn.ShieldLevel2Positions},
      {"ShieldLevel3Positions", &spawn.ShieldLevel3Positions},
  };
  const std::string& file = builder.SourceOf(spawn.Id);
  if (map.NavMeshes.empty())
    throw AssetError(builder.SourceOf(map.Id) + ": NavMeshes: " + map.Path + " has spawn points (" + spawn.Path +
                     ") but no navigation mesh");
  const simkit::NavMesh& mesh = map.NavMeshes.front();
  const simkit::NavMeshRegionMask anyRegion{~uint64_t{0}};
  const simkit::Shape2D clearance = simkit::Shape2D::MakeCircle(simkit::FP::FromInt(1));
  for (const auto& [name, points] : lists) {
    for (size_t i = 0; i < points->size(); ++i) {
      const simkit::FPVector2 p = (*points)[i];
      const std::string at = file + ": fields." + name + "[" + std::to_string(i) + "]: " + PointText(p);
      simkit::FPVector2 nearest;
      if (!mesh.FindNearestPoint(p, anyRegion, nearest) || nearest != p)
        throw AssetError(at + " is off the navigation mesh of " + map.Path);
      const int32_t wall = simkit::FindStaticOverlap(map, p, clearance, simkit::PhysicsLayers::BlockingMask);
      if (wall >= 0)
        throw AssetError(at + " lies within 1 of StaticColliders[" + std::to_string(wall) + "] (layer " +
                         std::to_string(map.StaticColliders[static_cast<size_t>(wall)].Layer) + ") of " + map.Path);
    }
  }
}

// A railway is a loop: each point's Length is the distance to the next point, the last point's to
// the first, within 0.01.
void CheckRailway(const simkit::AssetDB::Builder& builder, const RailwayPositionSpec& railway) {
  const std::string& file = builder.SourceOf(railway.Id);
  const auto& points = railway.PositionDatas;
  if (points.size() < 2)
    throw AssetError(file + ": fields.PositionDatas: " + std::to_string(points.size()) + " points, a railway needs at least 2");
  constexpr int64_t kTolerance = 655;  // 0.01 in raw FP, rounded down
  for (size_t i = 0; i < points.size(); ++i) {
    const size_t next = (i + 1) % points.size();
    const simkit::FP distance = simkit::FPVector2::Distance(points[i].Position, points[next].Position);
    const int64_t off = points[i].Length.RawValue - distance.RawValue;
    if (off > kTolerance || off < -kTolerance)
      throw AssetError(file + ": fields.PositionDatas[" + std::to_string(i) + "].Length: " + DecimalText(points[i].Length) +
                       ", but point " + std::to_string(next) + " lies " + DecimalText(distance) + " away");
  }
}

void CheckMaps(const simkit::AssetDB::Builder& builder, const std::vector<std::string>& mapPaths) {
  // The maps the client starts each mode on.
  for (auto [map, mode] : {std::pair{SpecPaths::Map1, GameMode::Solo}, {SpecPaths::MapTutorial, GameMode::Tutorial}}) {
    const std::string error = MapModeError(builder, map, mode);
    if (!error.empty()) throw AssetError(error);
  }

  // Each NPC list stands its rows on distinct points of its map.
  for (auto [list, map] : {std::pair{SpecPaths::NPCList, SpecPaths::Map1}, {SpecPaths::TutorialNPCList, SpecPaths::MapTutorial}}) {
    const auto& npcs = Get<NPCSpec>(builder, list);
    const auto& spawn = Get<SpawnPositionSpec>(builder, SpecPaths::SpawnPosition(map));
    if (npcs.Items.size() > spawn.NPCPositions.size())
      throw AssetError(builder.SourceOf(npcs.Id) + ": fields.Items: " + std::to_string(npcs.Items.size()) + " rows, more than the " +
                       std::to_string(spawn.NPCPositions.size()) + " NPCPositions of " + spawn.Path);
  }

  // Every map's points and railway fit its geometry.
  for (const std::string& path : mapPaths) {
    const auto* map = dynamic_cast<const simkit::Map*>(builder.Find(path));
    if (!map) continue;
    if (const auto* spawn = dynamic_cast<const SpawnPositionSpec*>(builder.Find(SpecPaths::SpawnPosition(path))))
      CheckSpawnPoints(builder, *map, *spawn);
    if (const auto* railway = dynamic_cast<const RailwayPositionSpec*>(builder.Find(SpecPaths::RailwayPosition(path))))
      CheckRailway(builder, *railway);
  }
}

void Load(const std::vector<ContentFile>& files, const std::string& origin, simkit::AssetDB::Builder& builder) {
  std::vector<ParsedFile> parsed;
  parsed.reserve(files.size());
  for (const ContentFile& file : files) {
    auto root = ParseJson(file.Text);
    if (!root) throw AssetError(file.Name + ": (file): " + root.Error());
    ParsedFile p{file.Name, std::move(root).Value(), {}, {}};
    parsed.push_back(std::move(p));
  }

  std::vector<PendingReference> references;
  // Maps start from their placed entities' prototypes, so they are read once everything else is.
  for (int pass = 0; pass < 2; ++pass) {
    for (ParsedFile& file : parsed) {
      ObjectReader top(file.Root, Where(file.Name, "", &references));
      if (pass == 0) {
        top.Read("path", file.Path);
        top.Read("type", file.Type);
      } else {
        top.Required("path");
        top.Required("type");
      }
      const bool isMap = file.Type == "Map";
      if ((pass == 1) != isMap) continue;
      std::shared_ptr<simkit::Asset> asset;
      if (isMap) {
        asset = ReadMap(top, file.Root, builder);
      } else if (file.Type == "EntityPrototype") {
        asset = ReadEntityPrototype(top);
      } else if (file.Type == "SimulationConfig") {
        asset = ReadSimulationConfig(top);
      } else {
        for (const SpecType& type : kSpecTypes) {
          if (type.Name == file.Type) asset = type.Read(top);
        }
        if (!asset) top.At("type").Fail("\"" + file.Type + "\" is not one of " + TypeNames());
      }
      top.Finish();
      asset->Path = file.Path;
      builder.Add(std::move(asset), file.Name);
    }
  }
  CheckReferences(builder, references);
  CheckRequired(builder, origin);
  std::vector<std::string> maps;
  for (const ParsedFile& file : parsed) {
    if (file.Type == "Map") maps.push_back(file.Path);
  }
  CheckMaps(builder, maps);
  CheckScriptContent(builder);
}

}  // namespace

std::string MapSetupError(const simkit::AssetDB& assets, uint64_t mapId, GameMode mode) {
  const simkit::Asset* asset = assets.Find(mapId);
  if (!asset) return "no map asset with id " + IdText(mapId);
  return MapModeError(assets, asset->Path, mode);
}

const std::vector<std::string>& RequiredAssetPaths() {
  static const std::vector<std::string> paths = [] {
    std::vector<std::string> p;
    for (const RequiredAsset& r : RequiredAssets()) p.push_back(r.Path);
    return p;
  }();
  return paths;
}

simkit::Result<std::vector<ContentFile>> ReadContentDirectory(const std::string& directory) {
  namespace fs = std::filesystem;
  using R = simkit::Result<std::vector<ContentFile>>;
  const fs::path root = fs::path(directory) / "Resources";
  std::error_code ec;
  if (!fs::is_directory(root, ec)) return R::Fail(directory + ": Resources: no such folder");
  std::vector<fs::path> paths;
  for (fs::recursive_directory_iterator it(root, ec), end; !ec && it != end; it.increment(ec)) {
    if (it->is_regular_file(ec) && it->path().extension() == ".json") paths.push_back(it->path());
  }
  if (ec) return R::Fail(directory + ": Resources: " + ec.message());
  std::sort(paths.begin(), paths.end());
  std::vector<ContentFile> files;
  for (const fs::path& path : paths) {
    const std::string name = path.string();
    const auto size = fs::file_size(path, ec);
    if (ec) return R::Fail(name + ": (file): " + ec.message());
    if (size > kMaxFileBytes) return R::Fail(name + ": (file): larger than " + std::to_string(kMaxFileBytes) + " bytes");
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    if (!in && !in.eof()) return R::Fail(name + ": (file): cannot be read");
    files.push_back({name, text.str()});
  }
  return files;
}

simkit::Result<std::shared_ptr<const simkit::AssetDB>> LoadContent(const std::vector<ContentFile>& files,
                                                                   const std::string& origin) {
  using R = simkit::Result<std::shared_ptr<const simkit::AssetDB>>;
  try {
    simkit::AssetDB::Builder builder;
    Load(files, origin, builder);
    return builder.Build();
  } catch (const AssetError& e) {
    return R::Fail(e.what());
  }
}

simkit::Result<std::shared_ptr<const simkit::AssetDB>> LoadContentDirectory(const std::string& directory) {
  auto files = ReadContentDirectory(directory);
  if (!files) return simkit::Result<std::shared_ptr<const simkit::AssetDB>>::Fail(files.Error());
  return LoadContent(files.Value(), directory);
}

}  // namespace Sim::Content
