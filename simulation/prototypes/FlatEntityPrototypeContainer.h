#pragma once
// The component prototypes of entity prototypes, filed by component type.
#include <vector>

#include "platform/simkit/EntityPrototype.h"
#include "platform/simkit/KitPrototypes.h"
#include "simulation/prototypes/Prototypes.h"

namespace Sim::Prototypes {

// One list per component type: the game's, then the kit's that have prototypes (transforms,
// physics bodies, colliders and contact callbacks, path finders, views).
class FlatEntityPrototypeContainer {
 public:
  std::vector<const Character_Prototype*> Character;
  std::vector<const CurveProjectile_Prototype*> CurveProjectile;
  std::vector<const Door_Prototype*> Door;
  std::vector<const Item_Prototype*> Item;
  std::vector<const NPC_Prototype*> NPC;
  std::vector<const Player_Prototype*> Player;
  std::vector<const Projectile_Prototype*> Projectile;
  std::vector<const SubObject_Prototype*> SubObject;
  std::vector<const Train_Prototype*> Train;
  std::vector<const simkit::Transform2D_Prototype*> Transform2D;
  std::vector<const simkit::PhysicsBody2D_Prototype*> PhysicsBody2D;
  std::vector<const simkit::PhysicsCollider2D_Prototype*> PhysicsCollider2D;
  std::vector<const simkit::PhysicsCallbacks2D_Prototype*> PhysicsCallbacks2D;
  std::vector<const simkit::NavMeshPathfinder_Prototype*> NavMeshPathfinder;
  std::vector<const simkit::View_Prototype*> View;

  // Files each prototype of the list into the list of its type, in order (the lists point into
  // `prototypes`, which must outlive them). Prototypes of other types are left out.
  void Collect(const simkit::ComponentPrototypeList& prototypes);

  class StoreVisitor final : public ComponentPrototypeVisitor {
   public:
    explicit StoreVisitor(FlatEntityPrototypeContainer& storage) : Storage(storage) {}
    FlatEntityPrototypeContainer& Storage;

    void Visit(const Character_Prototype& p) override { Storage.Character.push_back(&p); }
    void Visit(const CurveProjectile_Prototype& p) override { Storage.CurveProjectile.push_back(&p); }
    void Visit(const Door_Prototype& p) override { Storage.Door.push_back(&p); }
    void Visit(const Item_Prototype& p) override { Storage.Item.push_back(&p); }
    void Visit(const NPC_Prototype& p) override { Storage.NPC.push_back(&p); }
    void Visit(const Player_Prototype& p) override { Storage.Player.push_back(&p); }
    void Visit(const Projectile_Prototype& p) override { Storage.Projectile.push_back(&p); }
    void Visit(const SubObject_Prototype& p) override { Storage.SubObject.push_back(&p); }
    void Visit(const Train_Prototype& p) override { Storage.Train.push_back(&p); }
    void Visit(const simkit::Transform2D_Prototype& p) override { Storage.Transform2D.push_back(&p); }
    void Visit(const simkit::PhysicsBody2D_Prototype& p) override { Storage.PhysicsBody2D.push_back(&p); }
    void Visit(const simkit::PhysicsCollider2D_Prototype& p) override { Storage.PhysicsCollider2D.push_back(&p); }
    void Visit(const simkit::PhysicsCallbacks2D_Prototype& p) override { Storage.PhysicsCallbacks2D.push_back(&p); }
    void Visit(const simkit::NavMeshPathfinder_Prototype& p) override { Storage.NavMeshPathfinder.push_back(&p); }
    void Visit(const simkit::View_Prototype& p) override { Storage.View.push_back(&p); }
  };
};

inline void FlatEntityPrototypeContainer::Collect(const simkit::ComponentPrototypeList& prototypes) {
  StoreVisitor visitor(*this);
  for (const auto& prototype : prototypes) prototype->Dispatch(visitor);
}

}  // namespace Sim::Prototypes
