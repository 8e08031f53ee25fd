/*
 * Defines how component prototypes fill a new component and how they later connect it to other
 * entities. Materialize runs first and leaves entity references at none; SetEntityRefs then needs
 * the component to be on the entity already, since it reads it from the frame. Character has its
 * own versions because its buffs live in a frame list, while the other components share one macro.
 */
#include "simulation/prototypes/Prototypes.h"

namespace Sim::Prototypes {

namespace {

// The component's record on the entity, its links resolved by the prototype, written back.
template <class P>
void ResolveComponent(const P& prototype, simkit::Frame& frame, simkit::EntityRef entity, const MapEntityLookup& lookup) {
  // This is a copy, so the resolved links are lost unless it is added back below.
  typename P::RecordType component = frame.Get<typename P::RecordType>(entity);
  prototype.ResolveFields(frame, component, lookup);
  frame.Add(entity, component);
}

}  // namespace

void Character_Prototype::Materialize(simkit::Frame& frame, Character& result, const Context& context) const {
  MaterializeFields(frame, result, context);
  // A list of exactly the listed buffs; none listed leaves BuffsPtr null (the creating rule
  // allocates the list it needs).
  if (Buffs.empty()) return;
  auto list = frame.AllocateList<CharacterBuff>(static_cast<int32_t>(Buffs.size()));
  auto buffs = frame.ResolveList(list);
  for (const CharacterBuff_Prototype& prototype : Buffs) {
    CharacterBuff buff{};
    prototype.Materialize(frame, buff, context);
    buffs.Add(buff);
  }
  // The record keeps only the list's handle; the buffs themselves stay in the frame.
  result.Buffs(list);
}

void Character_Prototype::SetEntityRefs(simkit::Frame& frame, simkit::EntityRef entity,
                                        const MapEntityLookup& lookup) const {
  Character component = frame.Get<Character>(entity);
  ResolveFields(frame, component, lookup);
  auto buffs = frame.ResolveList(component.Buffs());
  // Entries are paired by index, so this must run before the list is reordered. With 3 buffs in
  // the frame and 2 in the prototype, only the first 2 are resolved.
  const int32_t count = std::min(buffs.Count(), static_cast<int32_t>(Buffs.size()));
  for (int32_t i = 0; i < count; ++i) Buffs[static_cast<size_t>(i)].SetEntityRefs(frame, buffs[i], lookup);
  frame.Add(entity, component);
}

// Get and Add run even for a component without links, such as Train.
#define SIM_PLAIN_COMPONENT_PROTOTYPE(Component)                                                              \
  void Component##_Prototype::Materialize(simkit::Frame& frame, Component& result, const Context& context) const { \
    MaterializeFields(frame, result, context);                                                                 \
  }                                                                                                            \
  void Component##_Prototype::SetEntityRefs(simkit::Frame& frame, simkit::EntityRef entity,                    \
                                            const MapEntityLookup& lookup) const {                             \
    ResolveComponent(*this, frame, entity, lookup);                                                            \
  }

SIM_PLAIN_COMPONENT_PROTOTYPE(CurveProjectile)
SIM_PLAIN_COMPONENT_PROTOTYPE(Door)
SIM_PLAIN_COMPONENT_PROTOTYPE(Item)
SIM_PLAIN_COMPONENT_PROTOTYPE(NPC)
SIM_PLAIN_COMPONENT_PROTOTYPE(Player)
SIM_PLAIN_COMPONENT_PROTOTYPE(Projectile)
SIM_PLAIN_COMPONENT_PROTOTYPE(SubObject)
SIM_PLAIN_COMPONENT_PROTOTYPE(Train)

#undef SIM_PLAIN_COMPONENT_PROTOTYPE

}  // namespace Sim::Prototypes
