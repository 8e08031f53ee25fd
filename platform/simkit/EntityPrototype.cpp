#include "EntityPrototype.h"

#include "Map.h"

namespace simkit {

EntityRef CreateEntity(Frame& frame, const ComponentPrototypeList& components,
                       const PrototypeMaterializationContext& context) {
  const EntityRef entity = frame.Create();
  for (const auto& component : components) component->AddToEntity(frame, entity, context);
  return entity;
}

EntityRef CreateEntity(Frame& frame, const EntityPrototype& prototype) {
  PrototypeMaterializationContext context;
  context.EntityPrototype = prototype.Id;
  return CreateEntity(frame, prototype.Components, context);
}

std::vector<EntityRef> CreateMapEntities(Frame& frame, const Map& map) {
  std::vector<EntityRef> created;
  created.reserve(map.Entities.size());
  for (size_t i = 0; i < map.Entities.size(); ++i) {
    PrototypeMaterializationContext context;
    context.MapEntityIndex = static_cast<int32_t>(i);
    created.push_back(CreateEntity(frame, map.Entities[i].Components, context));
  }
  // Links may point at any placed entity, earlier or later: resolve once all exist.
  const MapEntityLookup lookup(created);
  for (size_t i = 0; i < map.Entities.size(); ++i) {
    for (const auto& component : map.Entities[i].Components) component->SetEntityRefs(frame, created[i], lookup);
  }
  return created;
}

}  // namespace simkit
