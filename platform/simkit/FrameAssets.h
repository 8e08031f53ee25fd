#pragma once
// The rules' way to the match's assets: typed lookups through the frame's context.
//
//   const Sim::RobotSpec* spec = simkit::FindAsset<Sim::RobotSpec>(frame, "Resources/DB/Tables/Robot101");
//   const Sim::ProjectileSpec* shot = simkit::FindAsset(frame, projectile.ProjectileSpec);
//
// Each answers null for a missing asset or one of another type; a frame without a context or a
// context without a database stops the match.
#include <cstdint>
#include <string_view>

#include "AssetDB.h"
#include "EntityPrototype.h"
#include "Frame.h"
#include "FrameContext.h"
#include "SimulationError.h"

namespace simkit {

inline const AssetDB& FrameAssetDB(const Frame& frame) {
  const FrameContext* context = frame.Context();
  if (!context || !context->Assets) throw SimulationError("the frame has no asset database");
  return *context->Assets;
}

template <class T>
const T* FindAsset(const Frame& frame, std::string_view path) {
  return FrameAssetDB(frame).FindAsset<T>(path);
}
template <class T>
const T* FindAsset(const Frame& frame, uint64_t id) {
  return FrameAssetDB(frame).FindAsset<T>(id);
}
template <class T, AssetRefLike Ref>
const T* FindAsset(const Frame& frame, const Ref& ref) {
  return FrameAssetDB(frame).FindAsset<T>(ref);
}
// A reference that names its asset type (Ref::AssetType).
template <AssetRefLike Ref>
  requires requires { typename Ref::AssetType; }
const typename Ref::AssetType* FindAsset(const Frame& frame, const Ref& ref) {
  return FrameAssetDB(frame).FindAsset<typename Ref::AssetType>(ref);
}

// Creates an entity from the prototype at `path`; a missing prototype stops the match.
inline EntityRef CreateEntity(Frame& frame, std::string_view prototypePath) {
  const EntityPrototype* prototype = FindAsset<EntityPrototype>(frame, prototypePath);
  if (!prototype) throw SimulationError("no entity prototype " + std::string(prototypePath));
  return CreateEntity(frame, *prototype);
}

}  // namespace simkit
