#pragma once
// The map asset: a level's placed entities, created when a match on the map starts (the entity
// prototype system). World size, static colliders and the navigation mesh join this record with
// the physics and navigation layers.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "Asset.h"
#include "BroadPhase2D.h"
#include "EntityPrototype.h"
#include "NavMesh.h"
#include "PhysicsStaticCollider2D.h"

namespace simkit {

// One entity placed on the map.
struct MapEntity {
  // The entity prototype it was placed from.
  std::string Prototype;
  AssetRefEntityPrototype PrototypeRef;
  // That prototype's components with this entity's field overrides applied. Their entity links
  // are map-entity links into Map::Entities.
  ComponentPrototypeList Components;
};

class Map final : public Asset {
 public:
  std::vector<MapEntity> Entities;
  // The client scene that shows this map; empty for a map no client scene shows.
  std::string Scene;

  // Physics and navigation geometry (read by ReadMapGeometry, MapGeometry.h).
  // Full width and height of the world in units; the world is the rectangle
  // [-WorldSizeX/2, WorldSizeX/2] x [-WorldSizeY/2, WorldSizeY/2], centred on the origin.
  int32_t WorldSizeX = 0;
  int32_t WorldSizeY = 0;
  // Cell edge, in units, of the static colliders' grid and the navigation meshes' lookup grids.
  int32_t GridSize = 0;
  std::vector<StaticCollider2D> StaticColliders;
  // Rules use the first one.
  std::vector<NavMesh> NavMeshes;
  // The grid over StaticColliders, built by BuildMapGeometry; without it queries test every static.
  std::shared_ptr<const StaticBroadPhase2D> StaticBroadPhase;
};

// Creates every placed entity of the map in list order, then resolves their map-entity links;
// returns the created entities in the map's order.
std::vector<EntityRef> CreateMapEntities(Frame& frame, const Map& map);

}  // namespace simkit
