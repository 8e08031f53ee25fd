#pragma once
// The component prototypes of entity prototypes, filed by component type.
#include <vector>

#include "platform/simkit/EntityPrototype.h"
#include "simulation/prototypes/Prototypes.h"

namespace Sim::Prototypes {

// One list per game component. The kit's own component types (transforms, physics bodies and
// colliders, navigation agents, views ...) get their lists with their prototypes.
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
  };
};

inline void FlatEntityPrototypeContainer::Collect(const simkit::ComponentPrototypeList& prototypes) {
  StoreVisitor visitor(*this);
  for (const auto& prototype : prototypes) prototype->Dispatch(visitor);
}

}  // namespace Sim::Prototypes
