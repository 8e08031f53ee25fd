#pragma once
// Entity prototypes: assets that list the default value of each component of an entity. A game
// derives one prototype class per component from ComponentPrototypeOf<T>; the kit creates
// entities from a list of them without knowing the game's types.
//
// Entity links. A prototype placed on a map refers to other placed entities by map-entity link:
// the entity's index in the map's list plus one, 0 for none. Materializing a component sets every
// entity reference to none; SetEntityRefs resolves the links once all of the map's entities exist.
#include <cstdint>
#include <memory>
#include <span>
#include <string_view>
#include <vector>

#include "Asset.h"
#include "EntityRef.h"
#include "Frame.h"

namespace simkit {

// The map's scene-entity index plus one; 0 is none.
struct MapEntityLink {
  int32_t Value = 0;

  constexpr bool IsNone() const { return Value == 0; }
  constexpr bool operator==(const MapEntityLink&) const = default;
};

// The entities created for a map's placed entities, by their index in the map's list.
class MapEntityLookup {
 public:
  MapEntityLookup() = default;
  explicit MapEntityLookup(std::span<const EntityRef> entities) : entities_(entities) {}

  // None for link 0 and for a link beyond the list.
  EntityRef Resolve(MapEntityLink link) const {
    if (link.Value <= 0 || static_cast<size_t>(link.Value) > entities_.size()) return EntityRef::None();
    return entities_[static_cast<size_t>(link.Value) - 1];
  }
  size_t Count() const { return entities_.size(); }

 private:
  std::span<const EntityRef> entities_;
};

// What a component is being materialized for.
struct PrototypeMaterializationContext {
  // The entity prototype asset (0 for a map's placed entity).
  uint64_t EntityPrototype = 0;
  // Index of the placed entity in its map's list, -1 when not created from a map.
  int32_t MapEntityIndex = -1;
};

// Base of a game's prototype visitors (see ComponentPrototype::Dispatch).
class ComponentPrototypeVisitorBase {
 public:
  virtual ~ComponentPrototypeVisitorBase() = default;
};

class ComponentPrototype {
 public:
  virtual ~ComponentPrototype() = default;

  // The component type's registered name ("Character", ...).
  virtual std::string_view ComponentName() const = 0;
  // Materializes the defaults into a zeroed component and sets it on the entity; true when the
  // entity did not have the component before.
  virtual bool AddToEntity(Frame& frame, EntityRef entity, const PrototypeMaterializationContext& context) const = 0;
  // Resolves the prototype's map-entity links into the entity's component (which must exist).
  virtual void SetEntityRefs(Frame& frame, EntityRef entity, const MapEntityLookup& mapEntities) const = 0;
  // Calls the visitor's method for this prototype's type, when the visitor is one of the game's.
  virtual void Dispatch(ComponentPrototypeVisitorBase& visitor) const = 0;
};

// The prototype of component T: AddToEntity materializes into a zeroed T.
template <class T>
class ComponentPrototypeOf : public ComponentPrototype {
 public:
  using ComponentType = T;

  virtual void Materialize(Frame& frame, T& result, const PrototypeMaterializationContext& context) const = 0;

  bool AddToEntity(Frame& frame, EntityRef entity, const PrototypeMaterializationContext& context) const override {
    T value{};
    Materialize(frame, value, context);
    const bool added = !frame.Has<T>(entity);
    frame.Add<T>(entity, value);
    return added;
  }
};

// A reference to an entity prototype asset.
struct AssetRefEntityPrototype {
  uint64_t Id = 0;
  constexpr bool IsValid() const { return Id != 0; }
  constexpr bool operator==(const AssetRefEntityPrototype&) const = default;
};

using ComponentPrototypeList = std::vector<std::shared_ptr<const ComponentPrototype>>;

// An entity prototype asset ("Resources/DB/<Entity>|EntityPrototype").
class EntityPrototype final : public Asset {
 public:
  // At most one per component type.
  ComponentPrototypeList Components;
};

// Creates an entity and adds each component of the list in order; returns the new entity.
EntityRef CreateEntity(Frame& frame, const ComponentPrototypeList& components,
                       const PrototypeMaterializationContext& context = {});
EntityRef CreateEntity(Frame& frame, const EntityPrototype& prototype);

}  // namespace simkit
