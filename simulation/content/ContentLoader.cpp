#include "simulation/content/ContentLoader.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string_view>

#include "platform/simkit/Map.h"
#include "simulation/authoring/SpecAssets.h"
#include "simulation/content/FieldReader.h"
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

template <class P>
std::shared_ptr<simkit::ComponentPrototype> ReadComponent(const JsonNode& node, const Where& where,
                                                          const simkit::ComponentPrototype* base) {
  auto prototype = base ? std::make_shared<P>(static_cast<const P&>(*base)) : std::make_shared<P>();
  ReadPrototypeFields(node, where, *prototype);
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

// In the order of the game's component registration; an entity's components are added in it.
constexpr ComponentReader kComponents[] = {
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
  return names + "EntityPrototype, Map";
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

std::shared_ptr<simkit::Asset> ReadMap(ObjectReader& top, const simkit::AssetDB::Builder& builder) {
  auto map = std::make_shared<simkit::Map>();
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
    for (const auto& [name, fields] : overrides.Members) {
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

void RequireAtLeast(const simkit::AssetDB::Builder& builder, const SpawnPositionSpec& spawn, const char* field,
                    size_t size, size_t needed, std::string_view map) {
  if (size >= needed) return;
  throw AssetError(builder.SourceOf(spawn.Id) + ": fields." + field + ": " + std::to_string(size) + " points, " +
                   std::string(map) + " places " + std::to_string(needed));
}

void CheckMaps(const simkit::AssetDB::Builder& builder) {
  // Items placed on the Solo map by kind and level; the tutorial places one level-1 robot power.
  const auto& solo = Get<SpawnPositionSpec>(builder, SpecPaths::SpawnPosition(SpecPaths::Map1));
  const std::string_view map1 = SpecPaths::Map1;
  RequireAtLeast(builder, solo, "RobotPowerLevel1Positions", solo.RobotPowerLevel1Positions.size(), 20, map1);
  RequireAtLeast(builder, solo, "RobotPowerLevel2Positions", solo.RobotPowerLevel2Positions.size(), 4, map1);
  RequireAtLeast(builder, solo, "RobotPowerLevel3Positions", solo.RobotPowerLevel3Positions.size(), 1, map1);
  RequireAtLeast(builder, solo, "PilotPowerLevel1Positions", solo.PilotPowerLevel1Positions.size(), 20, map1);
  RequireAtLeast(builder, solo, "PilotPowerLevel2Positions", solo.PilotPowerLevel2Positions.size(), 4, map1);
  RequireAtLeast(builder, solo, "PilotPowerLevel3Positions", solo.PilotPowerLevel3Positions.size(), 1, map1);
  RequireAtLeast(builder, solo, "ShieldLevel1Positions", solo.ShieldLevel1Positions.size(), 10, map1);
  RequireAtLeast(builder, solo, "ShieldLevel2Positions", solo.ShieldLevel2Positions.size(), 2, map1);
  RequireAtLeast(builder, solo, "ShieldLevel3Positions", solo.ShieldLevel3Positions.size(), 1, map1);
  const auto& tutorial = Get<SpawnPositionSpec>(builder, SpecPaths::SpawnPosition(SpecPaths::MapTutorial));
  RequireAtLeast(builder, tutorial, "RobotPowerLevel1Positions", tutorial.RobotPowerLevel1Positions.size(), 1,
                 SpecPaths::MapTutorial);

  const auto& railway = Get<RailwayPositionSpec>(builder, SpecPaths::RailwayPosition(SpecPaths::Map1));
  if (railway.PositionDatas.size() < 2)
    throw AssetError(builder.SourceOf(railway.Id) + ": fields.PositionDatas: " + std::to_string(railway.PositionDatas.size()) +
                     " points, a railway needs at least 2");

  // Each NPC list stands its rows on distinct points of its map.
  for (auto [list, map] : {std::pair{SpecPaths::NPCList, SpecPaths::Map1}, {SpecPaths::TutorialNPCList, SpecPaths::MapTutorial}}) {
    const auto& npcs = Get<NPCSpec>(builder, list);
    const auto& spawn = Get<SpawnPositionSpec>(builder, SpecPaths::SpawnPosition(map));
    if (npcs.Items.size() > spawn.NPCPositions.size())
      throw AssetError(builder.SourceOf(npcs.Id) + ": fields.Items: " + std::to_string(npcs.Items.size()) + " rows, more than the " +
                       std::to_string(spawn.NPCPositions.size()) + " NPCPositions of " + spawn.Path);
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
        asset = ReadMap(top, builder);
      } else if (file.Type == "EntityPrototype") {
        asset = ReadEntityPrototype(top);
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
  CheckMaps(builder);
}

}  // namespace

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
