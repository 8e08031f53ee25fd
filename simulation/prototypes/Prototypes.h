/*
 * Turns prototype data into simulation records in two passes driven by the same field lists. In
 * the first pass MaterializeFields converts each listed field through the MaterializeField
 * overload that fits its pair of types, and links become empty references. In the second,
 * ResolveFields walks the lists again with a map lookup and changes only the references, going
 * down into nested records and arrays. Component prototypes also take part in a visitor scheme, so
 * code holding a mixed list can reach each one by its concrete type. Nested record prototypes have
 * no dispatch and are reached only through the prototype that contains them.
 */
#pragma once
// The prototypes of the game's components and nested records: the default values an entity
// prototype gives each component, written into a new component by Materialize.
//
// A prototype has one field per field of its record, with the same name, in declaration order.
// The types follow the record's, except: an entity reference is a map-entity link (the map's
// placed-entity index + 1, 0 for none); an enumeration is its enumeration prototype; a nested
// record is its record prototype; a fixed array is a list of element prototypes (made with the
// array's length, materialized up to that length); the character's buff list is a list of buff
// prototypes (empty by default).
//
// Each prototype's fields are one list macro, expanded into the members, the field visitor (which
// the content reader uses), Materialize and SetEntityRefs, so they cannot drift apart:
//   FIELD(Type, Name)           a field; the record's field of the same name receives it
//   ARRAY(Type, Name, Length)   a list made with Length elements; the record's fixed array Name()
//   LIST(Type, Name)            a list without a record field of that name, handled by hand
#include <cstdint>
#include <string_view>
#include <type_traits>
#include <vector>

#include "platform/simkit/EntityPrototype.h"
#include "platform/simkit/EntityRef.h"
#include "platform/simkit/FP.h"
#include "platform/simkit/FPVector2.h"
#include "platform/simkit/Frame.h"
#include "platform/simkit/KitPrototypes.h"
#include "platform/simkit/Record.h"
#include "platform/simkit/ValueTypes.h"
#include "simulation/model/AssetRefs.h"
#include "simulation/model/BotData.h"
#include "simulation/model/Character.h"
#include "simulation/model/CharacterBuff.h"
#include "simulation/model/CurveProjectile.h"
#include "simulation/model/Door.h"
#include "simulation/model/Enums.h"
#include "simulation/model/Input.h"
#include "simulation/model/Item.h"
#include "simulation/model/ItemRootData.h"
#include "simulation/model/NPC.h"
#include "simulation/model/Player.h"
#include "simulation/model/Projectile.h"
#include "simulation/model/SkillAction.h"
#include "simulation/model/SubObject.h"
#include "simulation/model/Train.h"

namespace Sim::Prototypes {

using Context = simkit::PrototypeMaterializationContext;
using simkit::MapEntityLink;
using simkit::MapEntityLookup;

// ---- enumeration prototypes: the enumeration's int32 value

template <class E>
struct EnumPrototype {
  using Enum = E;
  // Kept as a plain integer so that any number can be stored; nothing checks that it is a declared
  // enumerator. The default is whichever enumerator has the value 0, if there is one.
  int32_t Value = 0;

  // Implicit on purpose of use: the enumeration overload of MaterializeField assigns the prototype
  // straight to the record's field and relies on this conversion.
  constexpr operator E() const { return static_cast<E>(Value); }
  // The reverse direction, for setting a prototype field from code: an enumerator with the value 2
  // gives a prototype whose Value is 2.
  static constexpr EnumPrototype Of(E value) { return {static_cast<int32_t>(value)}; }
  // Compares the stored integers, so two prototypes with the same undeclared number are equal as
  // well.
  constexpr bool operator==(const EnumPrototype&) const = default;
};

using AimingGuideType_Prototype = EnumPrototype<AimingGuideType>;
using BotState_Prototype = EnumPrototype<BotState>;
using CharacterBuffType_Prototype = EnumPrototype<CharacterBuffType>;
using CharacterType_Prototype = EnumPrototype<CharacterType>;
using ExtraType_Prototype = EnumPrototype<ExtraType>;
using FireState_Prototype = EnumPrototype<FireState>;
using ItemType_Prototype = EnumPrototype<ItemType>;
using NPCState_Prototype = EnumPrototype<NPCState>;
using NPCType_Prototype = EnumPrototype<NPCType>;
using PilotType_Prototype = EnumPrototype<PilotType>;
using RobotType_Prototype = EnumPrototype<RobotType>;
using SkillEventType_Prototype = EnumPrototype<SkillEventType>;
using SubObjectType_Prototype = EnumPrototype<SubObjectType>;
using TrainType_Prototype = EnumPrototype<TrainType>;

// ---- field conversions shared by every prototype

// Plain fields are copied.
template <class T>
void MaterializeField(simkit::Frame&, const T& prototype, T& result, const Context&) {
  // Chosen only when the prototype field and the record field have the same type, as with numbers,
  // vectors and asset references. A pair of differing types without an overload of its own fails
  // to compile instead of being converted silently.
  result = prototype;
}
// Entity references start as none; SetEntityRefs resolves them.
inline void MaterializeField(simkit::Frame&, const MapEntityLink&, simkit::EntityRef& result, const Context&) {
  // The link's value is ignored here because this pass has no MapEntityLookup to turn it into an
  // entity. It stays in the prototype, and ResolveField reads it from there in the second pass.
  result = simkit::EntityRef::None();
}
// The same-type overload cannot match here, since the prototype wraps the enumeration. The
// assignment goes through EnumPrototype's conversion operator.
template <class E>
void MaterializeField(simkit::Frame&, const EnumPrototype<E>& prototype, E& result, const Context&) {
  result = prototype;
}
// Nested records by their own prototype.
template <class P, class R>
  requires requires(const P& p, simkit::Frame& f, R& r, const Context& c) { p.Materialize(f, r, c); }
// Applies to a prototype whose Materialize accepts the record, for instance Input_Prototype inside
// BotData_Prototype. The call may recurse: Player materializes its BotData, which in turn
// materializes its Input.
void MaterializeField(simkit::Frame& frame, const P& prototype, R& result, const Context& context) {
  prototype.Materialize(frame, result, context);
}
// A fixed array takes at most its length of elements; the rest stays zero.
template <class P, class R>
void MaterializeArray(simkit::Frame& frame, const std::vector<P>& prototype, simkit::FixedArray<R> result,
                      const Context& context) {
  // The list can be resized after it is made, so its size need not equal the record's length. Five
  // elements for an array of 3 write indexes 0 to 2 and drop the rest; one element writes index 0
  // only. Slots past the count are not touched, so they are zero only if the caller passed a
  // zeroed record.
  const size_t count = std::min(prototype.size(), static_cast<size_t>(result.Length));
  // Going through MaterializeField for each element lets one function serve arrays of links, asset
  // references and nested records alike.
  for (size_t i = 0; i < count; ++i) MaterializeField(frame, prototype[i], result[static_cast<int32_t>(i)], context);
}

// The fallback for fields that hold no link; it lets the field lists be expanded in full without
// marking which fields need resolving. It also accepts a nested record prototype that has no
// SetEntityRefs. If a link is added to such a record, for example SkillAction, its prototype needs
// a SetEntityRefs too, or the reference stays none without any compile error.
template <class P, class R>
void ResolveField(simkit::Frame&, const P&, R&, const MapEntityLookup&) {}
// Preferred over the fallback because it is not a template and matches the types exactly. Links
// are one-based, so a link of 3 means the placed entity at index 2.
inline void ResolveField(simkit::Frame&, const MapEntityLink& link, simkit::EntityRef& result,
                         const MapEntityLookup& lookup) {
  result = lookup.Resolve(link);
}
template <class P, class R>
  requires requires(const P& p, simkit::Frame& f, R& r, const MapEntityLookup& l) { p.SetEntityRefs(f, r, l); }
// Both this and the fallback match a nested record prototype, and the constraint makes this one
// win. It requires the SetEntityRefs form that takes the record itself; the component form takes
// an entity and does not belong in a field list.
void ResolveField(simkit::Frame& frame, const P& prototype, R& result, const MapEntityLookup& lookup) {
  prototype.SetEntityRefs(frame, result, lookup);
}
template <class P, class R>
void ResolveArray(simkit::Frame& frame, const std::vector<P>& prototype, simkit::FixedArray<R> result,
                  const MapEntityLookup& lookup) {
  // Same limit as in MaterializeArray, so both passes cover the same slots and element i of the
  // prototype always belongs to element i of the record.
  const size_t count = std::min(prototype.size(), static_cast<size_t>(result.Length));
  for (size_t i = 0; i < count; ++i) ResolveField(frame, prototype[i], result[static_cast<int32_t>(i)], lookup);
}

}  // namespace Sim::Prototypes

// The braces give numbers and other plain values a zero start, so a field that the content does
// not mention has a defined value.
#define SIM_PROTO_DECLARE_FIELD(Type, Name) Type Name{};
// The parentheses matter: they ask for Length elements, while braces could be read as a list
// holding the single value Length. For Actions with length 3 this gives three default elements
// that can be filled by index.
#define SIM_PROTO_DECLARE_ARRAY(Type, Name, Length) std::vector<Type> Name = std::vector<Type>(Length);
// Starts empty, unlike an array, because the list has no length fixed by the record.
#define SIM_PROTO_DECLARE_LIST(Type, Name) std::vector<Type> Name;
// The name is the spelling of the field itself, so renaming a field also changes the name that
// visitors receive. Going through self lets the same code serve constant and writable prototypes.
#define SIM_PROTO_VISIT_FIELD(Type, Name) visit(#Name, self.Name);
// Hands over the whole vector in one call rather than its elements, so the visitor decides how to
// walk it and may change its size.
#define SIM_PROTO_VISIT_ARRAY(Type, Name, Length) visit(#Name, self.Name);
// The bare name is the prototype's own member and result.Name is the record's. The overload is
// picked from these two types at compile time.
#define SIM_PROTO_MATERIALIZE_FIELD(Type, Name) ::Sim::Prototypes::MaterializeField(frame, Name, result.Name, context);
// Fixed arrays are reached through an accessor function on the record, hence the parentheses after
// the name that the field version lacks.
#define SIM_PROTO_MATERIALIZE_ARRAY(Type, Name, Length) \
  ::Sim::Prototypes::MaterializeArray(frame, Name, result.Name(), context);
// Expanded for each plain field, with or without a link; most of these calls land on the empty
// fallback.
#define SIM_PROTO_RESOLVE_FIELD(Type, Name) ::Sim::Prototypes::ResolveField(frame, Name, result.Name, lookup);
#define SIM_PROTO_RESOLVE_ARRAY(Type, Name, Length) ::Sim::Prototypes::ResolveArray(frame, Name, result.Name(), lookup);
// Stands in for LIST in both passes. Such a list is still declared and visited, so its content can
// be read, but nothing is copied to the record until the owning prototype does so itself.
#define SIM_PROTO_NOTHING(...)

// Members of a prototype of record R with field list LIST.
#define SIM_PROTOTYPE_MEMBERS(R, LIST)                                                                  \
  LIST(SIM_PROTO_DECLARE_FIELD, SIM_PROTO_DECLARE_ARRAY, SIM_PROTO_DECLARE_LIST)                        \
  using RecordType = R;                                                                                 \
  template <class S, class V>                                                                           \
  static void VisitFields(S& self, V&& visit) {                                                         \
    LIST(SIM_PROTO_VISIT_FIELD, SIM_PROTO_VISIT_ARRAY, SIM_PROTO_VISIT_FIELD)                           \
  }                                                                                                     \
  void MaterializeFields(simkit::Frame& frame, R& result, const Context& context) const {               \
    (void)frame;                                                                                        \
    (void)context;                                                                                      \
    LIST(SIM_PROTO_MATERIALIZE_FIELD, SIM_PROTO_MATERIALIZE_ARRAY, SIM_PROTO_NOTHING)                   \
  }                                                                                                     \
  void ResolveFields(simkit::Frame& frame, R& result, const MapEntityLookup& lookup) const {            \
    (void)frame;                                                                                        \
    (void)result;                                                                                       \
    (void)lookup;                                                                                       \
    LIST(SIM_PROTO_RESOLVE_FIELD, SIM_PROTO_RESOLVE_ARRAY, SIM_PROTO_NOTHING)                           \
  }

namespace Sim::Prototypes {

// ---- record prototypes

#define SIM_INPUT_PROTOTYPE_FIELDS(FIELD, ARRAY, LIST) \
  FIELD(simkit::FPVector2, MovementVector)             \
  FIELD(FireState_Prototype, FireState)                \
  FIELD(simkit::FP, FireAngle)                         \
  FIELD(simkit::FP, FireMagnitude)                     \
  FIELD(simkit::Button, Fire)                          \
  FIELD(simkit::Button, HealKit)

// Has no SetEntityRefs because none of its fields is a link; resolving a BotData passes over its
// Input through the empty fallback.
struct Input_Prototype {
  SIM_PROTOTYPE_MEMBERS(Input, SIM_INPUT_PROTOTYPE_FIELDS)
  void Materialize(simkit::Frame& frame, Input& result, const Context& context) const {
    MaterializeFields(frame, result, context);
  }
};

// Input must be defined above this list, as it is held by value. FollowEntity is the field that
// makes a second pass necessary for bot data.
#define SIM_BOTDATA_PROTOTYPE_FIELDS(FIELD, ARRAY, LIST)     \
  FIELD(simkit::QBoolean, IsBot)                             \
  FIELD(int32_t, BotIndex)                                   \
  FIELD(Input_Prototype, Input)                              \
  FIELD(BotState_Prototype, State)                           \
  FIELD(simkit::FPVector2, TargetPosition)                   \
  FIELD(MapEntityLink, FollowEntity)                         \
  FIELD(simkit::QBoolean, IsFolloweeVisible)                 \
  FIELD(simkit::FP, ChaseBlockTime)                          \
  FIELD(simkit::FP, GlobalCooltime)                          \
  FIELD(simkit::FP, RobotAttackBanTime)                      \
  FIELD(simkit::FP, PilotSkillBanTime)                       \
  FIELD(simkit::FPVector2, PathfindErrorPreventPosition)     \
  FIELD(simkit::FP, PathfindErrorPreventTime)                \
  FIELD(simkit::FP, PathfindErrorPerventStateTime)

struct BotData_Prototype {
  SIM_PROTOTYPE_MEMBERS(BotData, SIM_BOTDATA_PROTOTYPE_FIELDS)
  void Materialize(simkit::Frame& frame, BotData& result, const Context& context) const {
    MaterializeFields(frame, result, context);
  }
  // Takes the record by reference because bot data is part of a Player and has no entity of its
  // own to look up. The changes reach the frame when the Player copy that contains it is added
  // back.
  void SetEntityRefs(simkit::Frame& frame, BotData& result, const MapEntityLookup& lookup) const {
    ResolveFields(frame, result, lookup);
  }
};

#define SIM_CHARACTERBUFF_PROTOTYPE_FIELDS(FIELD, ARRAY, LIST) \
  FIELD(CharacterBuffType_Prototype, Type)                     \
  FIELD(MapEntityLink, Source)                                 \
  FIELD(MapEntityLink, SubEntity)                              \
  FIELD(simkit::FP, Value)                                     \
  FIELD(simkit::NullableFP, Time)                              \
  FIELD(simkit::FP, SubTime)

// Used for the entries of a character's buff list. Source and SubEntity are none after Materialize
// and are set when Character_Prototype::SetEntityRefs walks the list in the frame.
struct CharacterBuff_Prototype {
  SIM_PROTOTYPE_MEMBERS(CharacterBuff, SIM_CHARACTERBUFF_PROTOTYPE_FIELDS)
  void Materialize(simkit::Frame& frame, CharacterBuff& result, const Context& context) const {
    MaterializeFields(frame, result, context);
  }
  void SetEntityRefs(simkit::Frame& frame, CharacterBuff& result, const MapEntityLookup& lookup) const {
    ResolveFields(frame, result, lookup);
  }
};

#define SIM_ITEMROOTDATA_PROTOTYPE_FIELDS(FIELD, ARRAY, LIST) \
  FIELD(MapEntityLink, EntityRef)                             \
  FIELD(int16_t, Index)                                       \
  FIELD(simkit::FP, Time)

// A Player holds two of these in an array. Resolving goes from ResolveArray through ResolveField
// to SetEntityRefs for each element, and only EntityRef changes; Index and Time keep their
// materialized values.
struct ItemRootData_Prototype {
  SIM_PROTOTYPE_MEMBERS(ItemRootData, SIM_ITEMROOTDATA_PROTOTYPE_FIELDS)
  void Materialize(simkit::Frame& frame, ItemRootData& result, const Context& context) const {
    MaterializeFields(frame, result, context);
  }
  void SetEntityRefs(simkit::Frame& frame, ItemRootData& result, const MapEntityLookup& lookup) const {
    ResolveFields(frame, result, lookup);
  }
};

// The order differs from the record's memory layout, where CastAngle comes before RawValue and
// Value. That is harmless because fields are matched by name, but code that visits the fields sees
// them in this order.
#define SIM_SKILLACTION_PROTOTYPE_FIELDS(FIELD, ARRAY, LIST) \
  FIELD(SkillEventType_Prototype, EventType)                 \
  FIELD(simkit::FP, Value)                                   \
  FIELD(simkit::FP, RawValue)                                \
  FIELD(simkit::FP, CastAngle)                               \
  FIELD(simkit::NullableFP, BuffDuration)

struct SkillAction_Prototype {
  SIM_PROTOTYPE_MEMBERS(SkillAction, SIM_SKILLACTION_PROTOTYPE_FIELDS)
  void Materialize(simkit::Frame& frame, SkillAction& result, const Context& context) const {
    MaterializeFields(frame, result, context);
  }
};

// ---- component prototypes

class Character_Prototype;
// The component classes are declared ahead because the visitor names them in its parameters, while
// their Dispatch bodies need the complete visitor.
class CurveProjectile_Prototype;
class Door_Prototype;
class Item_Prototype;
class NPC_Prototype;
class Player_Prototype;
class Projectile_Prototype;
class SubObject_Prototype;
class Train_Prototype;

// The game's visitor of component prototypes (Dispatch calls the method of the prototype's type);
// it visits the kit's component prototypes too.
class ComponentPrototypeVisitor : public simkit::KitComponentPrototypeVisitor {
 public:
  using simkit::KitComponentPrototypeVisitor::Visit;
  // The using declaration above keeps the kit's overloads callable, which the overloads declared
  // here would otherwise hide. The empty bodies let a visitor override only the types it cares
  // about. A new component needs an overload here for its Dispatch to call, and a collecting
  // visitor such as StoreVisitor needs a matching override, or that component is skipped silently.
  virtual void Visit(const Character_Prototype&) {}
  virtual void Visit(const CurveProjectile_Prototype&) {}
  virtual void Visit(const Door_Prototype&) {}
  virtual void Visit(const Item_Prototype&) {}
  virtual void Visit(const NPC_Prototype&) {}
  virtual void Visit(const Player_Prototype&) {}
  virtual void Visit(const Projectile_Prototype&) {}
  virtual void Visit(const SubObject_Prototype&) {}
  virtual void Visit(const Train_Prototype&) {}
};

// The members every component prototype shares: name, materialization, link resolution, dispatch.
#define SIM_COMPONENT_PROTOTYPE(Component, LIST)                                                          \
 public:                                                                                                  \
  SIM_PROTOTYPE_MEMBERS(Component, LIST)                                                                  \
  static constexpr std::string_view Name = #Component;                                                    \
  std::string_view ComponentName() const override { return Name; }                                       \
  void Materialize(simkit::Frame& frame, Component& result, const Context& context) const override;       \
  void SetEntityRefs(simkit::Frame& frame, simkit::EntityRef entity, const MapEntityLookup& lookup)       \
      const override;                                                                                     \
  void Dispatch(simkit::ComponentPrototypeVisitorBase& visitor) const override {                          \
    if (auto* game = dynamic_cast<ComponentPrototypeVisitor*>(&visitor)) game->Visit(*this);              \
  }

// Buffs is declared as a LIST, so neither generated pass touches it. Moving it to FIELD or ARRAY
// would demand a direct conversion to the record, which keeps a handle to a frame list instead of
// the elements.
#define SIM_CHARACTER_PROTOTYPE_FIELDS(FIELD, ARRAY, LIST) \
  FIELD(MapEntityLink, EntityRef)                          \
  FIELD(CharacterType_Prototype, Type)                     \
  FIELD(simkit::QBoolean, IsDead)                          \
  FIELD(int32_t, HP)                                       \
  FIELD(int32_t, MaxHP)                                    \
  FIELD(int16_t, ShieldLevel)                              \
  FIELD(int32_t, Shield)                                   \
  FIELD(int32_t, MaxShield)                                \
  FIELD(simkit::FP, ShieldRestoreWaitTime)                 \
  FIELD(simkit::FP, ShieldRestoreRepeatTime)               \
  FIELD(int16_t, RobotPowerLevel)                          \
  FIELD(int16_t, PilotPowerLevel)                          \
  FIELD(int16_t, BushIndex)                                \
  FIELD(simkit::FP, ForceVisibleTime)                      \
  FIELD(simkit::QBoolean, InWater)                         \
  FIELD(int16_t, BuildingIndex)                            \
  FIELD(int32_t, DangerZoneTickCount)                      \
  FIELD(simkit::FPVector2, KnockbackPower)                 \
  LIST(CharacterBuff_Prototype, Buffs)

class Character_Prototype final : public simkit::ComponentPrototypeOf<Character> {
  // Dispatch tests the visitor's type at run time; one that is not a game visitor is ignored
  // without an error. The public section opened by the macro also covers anything added after it
  // in the class.
  SIM_COMPONENT_PROTOTYPE(Character, SIM_CHARACTER_PROTOTYPE_FIELDS)
};

#define SIM_CURVEPROJECTILE_PROTOTYPE_FIELDS(FIELD, ARRAY, LIST) \
  FIELD(MapEntityLink, Source)                                   \
  FIELD(simkit::FPVector2, Velocity)                             \
  FIELD(simkit::FP, Time)                                        \
  FIELD(ExtraType_Prototype, ExtraType)                          \
  FIELD(simkit::FP, LifeTime)                                    \
  FIELD(simkit::FP, Radius)                                      \
  FIELD(simkit::FP, Distance)                                    \
  ARRAY(SkillAction_Prototype, Actions, 3)                       \
  FIELD(AssetRefProjectileSpec, ProjectileSpec)

// Actions is filled through the record's Actions() accessor, one SkillAction_Prototype per slot.
// ProjectileSpec has the same type on both sides and is copied as it is, and Source is the only
// link to resolve.
class CurveProjectile_Prototype final : public simkit::ComponentPrototypeOf<CurveProjectile> {
  SIM_COMPONENT_PROTOTYPE(CurveProjectile, SIM_CURVEPROJECTILE_PROTOTYPE_FIELDS)
};

#define SIM_DOOR_PROTOTYPE_FIELDS(FIELD, ARRAY, LIST) \
  FIELD(MapEntityLink, EntityRef)                     \
  FIELD(int32_t, DoorIndex)                           \
  FIELD(simkit::QBoolean, IsOpen)

// EntityRef is the only field the second pass changes; DoorIndex and IsOpen are final after the
// first.
class Door_Prototype final : public simkit::ComponentPrototypeOf<Door> {
  SIM_COMPONENT_PROTOTYPE(Door, SIM_DOOR_PROTOTYPE_FIELDS)
};

#define SIM_ITEM_PROTOTYPE_FIELDS(FIELD, ARRAY, LIST) \
  FIELD(MapEntityLink, EntityRef)                     \
  FIELD(ItemType_Prototype, Type)                     \
  FIELD(int16_t, Level)                               \
  FIELD(int16_t, Index)                               \
  FIELD(simkit::FP, RootingDuration)                  \
  FIELD(simkit::FPVector2, TargetPosition)

// Level and Index are 16-bit as in the record. The same-type copy requires that match, so widening
// one side alone stops the build.
class Item_Prototype final : public simkit::ComponentPrototypeOf<Item> {
  SIM_COMPONENT_PROTOTYPE(Item, SIM_ITEM_PROTOTYPE_FIELDS)
};

// SkillEventSpecs shows an array whose elements are plain values: each asset reference is copied
// by the same-type overload, and the second pass runs over the three slots without effect.
#define SIM_NPC_PROTOTYPE_FIELDS(FIELD, ARRAY, LIST)  \
  FIELD(NPCType_Prototype, Type)                      \
  FIELD(simkit::FP, MoveSpeed)                        \
  FIELD(simkit::FP, PatrolRange)                      \
  FIELD(simkit::FP, SearchRange)                      \
  FIELD(simkit::FP, ChaseRange)                       \
  FIELD(int32_t, ActiveSkill)                         \
  FIELD(simkit::FP, StateTime)                        \
  FIELD(simkit::FP, ActionTime)                       \
  FIELD(simkit::FP, ActionCooldown)                   \
  FIELD(AssetRefSkillSpec, SkillSpec)                 \
  ARRAY(AssetRefSkillEventSpec, SkillEventSpecs, 3)   \
  FIELD(NPCState_Prototype, State)                    \
  FIELD(simkit::FPVector2, CenterPosition)            \
  FIELD(simkit::FPVector2, TargetPosition)            \
  FIELD(MapEntityLink, FollowEntity)                  \
  FIELD(simkit::QBoolean, IsFolloweeVisible)

// CenterPosition and TargetPosition are copied unchanged, while FollowEntity waits for the map
// lookup.
class NPC_Prototype final : public simkit::ComponentPrototypeOf<NPC> {
  SIM_COMPONENT_PROTOTYPE(NPC, SIM_NPC_PROTOTYPE_FIELDS)
};

// FireState_Prototype serves AimingFireState, FireState and FireStatePrevious, each with a value
// of its own. BotData carries further fields of its own, so a visitor has to descend into it to
// see them.
#define SIM_PLAYER_PROTOTYPE_FIELDS(FIELD, ARRAY, LIST)  \
  FIELD(MapEntityLink, EntityRef)                        \
  FIELD(simkit::PlayerRef, PlayerRef)                    \
  FIELD(AssetRefRobotSpec, RobotSpec)                    \
  FIELD(RobotType_Prototype, RobotType)                  \
  FIELD(int16_t, RobotLevel)                             \
  FIELD(int32_t, RobotSkin)                              \
  FIELD(PilotType_Prototype, PilotType)                  \
  FIELD(int16_t, PilotLevel)                             \
  FIELD(int32_t, PilotSkin)                              \
  FIELD(BotData_Prototype, BotData)                      \
  FIELD(simkit::QBoolean, IsAiming)                      \
  FIELD(FireState_Prototype, AimingFireState)            \
  FIELD(AimingGuideType_Prototype, AimingGuideType)      \
  FIELD(simkit::FP, AimingGuideSize)                     \
  FIELD(simkit::FP, AimingAngle)                         \
  FIELD(simkit::FP, AimingDistance)                      \
  FIELD(FireState_Prototype, FireState)                  \
  FIELD(FireState_Prototype, FireStatePrevious)          \
  FIELD(simkit::FP, FireStateAngle)                      \
  FIELD(simkit::FP, FireStateDistance)                   \
  FIELD(simkit::FP, FireStateTime)                       \
  FIELD(simkit::FP, RobotAttackCooldown)                 \
  FIELD(simkit::FP, RobotSkillCooldown)                  \
  FIELD(simkit::FP, PilotSkillCooldown)                  \
  FIELD(simkit::FP, PilotPassiveSkillCooldown)           \
  FIELD(simkit::FP, RotationLockTime)                    \
  FIELD(simkit::FP, UpperAngle)                          \
  FIELD(simkit::FP, UpperRelativeAngle)                  \
  FIELD(simkit::FP, UpperTargetAngle)                    \
  FIELD(simkit::FP, UpperTargetTime)                     \
  FIELD(int16_t, HealKitCount)                           \
  FIELD(simkit::FP, HealKitTime)                         \
  ARRAY(ItemRootData_Prototype, ItemRootDatas, 2)        \
  FIELD(int16_t, Rank)                                   \
  FIELD(int16_t, KillCount)                              \
  FIELD(int32_t, TotalDamage)                            \
  FIELD(int16_t, UsedHealKitCount)

// One SetEntityRefs call reads the Player once, resolves its EntityRef, the FollowEntity inside
// BotData and the EntityRef of both ItemRootDatas, then writes the record back once.
class Player_Prototype final : public simkit::ComponentPrototypeOf<Player> {
  SIM_COMPONENT_PROTOTYPE(Player, SIM_PLAYER_PROTOTYPE_FIELDS)
};

#define SIM_PROJECTILE_PROTOTYPE_FIELDS(FIELD, ARRAY, LIST) \
  FIELD(MapEntityLink, Source)                              \
  FIELD(simkit::FPVector2, Velocity)                        \
  FIELD(simkit::FP, Time)                                   \
  FIELD(simkit::QBoolean, IsHoming)                         \
  ARRAY(MapEntityLink, Entities, 5)                         \
  ARRAY(SkillAction_Prototype, Actions, 3)                  \
  FIELD(AssetRefProjectileSpec, ProjectileSpec)

// Entities is an array of links, so its five slots are set to none first and resolved one by one
// later. If the content shortens the list to 2, slots 2 to 4 are left alone in both passes.
class Projectile_Prototype final : public simkit::ComponentPrototypeOf<Projectile> {
  SIM_COMPONENT_PROTOTYPE(Projectile, SIM_PROJECTILE_PROTOTYPE_FIELDS)
};

#define SIM_SUBOBJECT_PROTOTYPE_FIELDS(FIELD, ARRAY, LIST) \
  FIELD(MapEntityLink, EntityRef)                          \
  FIELD(SubObjectType_Prototype, Type)                     \
  FIELD(simkit::FP, LifeTime)                              \
  FIELD(int32_t, HP)                                       \
  FIELD(int32_t, MaxHP)                                    \
  ARRAY(SkillAction_Prototype, Actions, 3)

// The owner is given as a link, so EntityRef is none until the second pass; code that needs the
// owner has to run after it.
class SubObject_Prototype final : public simkit::ComponentPrototypeOf<SubObject> {
  SIM_COMPONENT_PROTOTYPE(SubObject, SIM_SUBOBJECT_PROTOTYPE_FIELDS)
};

#define SIM_TRAIN_PROTOTYPE_FIELDS(FIELD, ARRAY, LIST) \
  FIELD(TrainType_Prototype, TrainType)                \
  FIELD(int32_t, CurrentIndex)                         \
  FIELD(simkit::FP, CurrentDelta)                      \
  FIELD(int16_t, TrainIndex)

// Contains no link, so the second pass leaves its values as they were. TrainIndex comes last here
// but first in the record, again matched by name.
class Train_Prototype final : public simkit::ComponentPrototypeOf<Train> {
  SIM_COMPONENT_PROTOTYPE(Train, SIM_TRAIN_PROTOTYPE_FIELDS)
};

#undef SIM_COMPONENT_PROTOTYPE

}  // namespace Sim::Prototypes
