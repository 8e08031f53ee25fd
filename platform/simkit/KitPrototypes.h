#pragma once
// Prototypes of the kit's own components, so that an entity prototype can give an entity its
// transform, physics body, collider, contact callbacks, path finder and view like any game
// component.
//
// Each has the authored fields of its component under the component's field names, a field
// visitor (VisitFields, as the game's prototypes have, for content readers) and Materialize, which
// writes them into a zeroed component. None holds entity links, so SetEntityRefs leaves the
// component as it is. Dispatch calls KitComponentPrototypeVisitor::Visit for its type; a game's
// visitor derives from that class to file kit prototypes too.
#include <cstdint>
#include <string>
#include <string_view>

#include "EntityPrototype.h"
#include "FP.h"
#include "FPVector2.h"
#include "NavMeshPathfinder.h"
#include "PhysicsBody2D.h"
#include "PhysicsCallbacks2D.h"
#include "PhysicsCollider2D.h"
#include "Shape2D.h"
#include "Transform2D.h"
#include "ValueTypes.h"
#include "View.h"

namespace simkit {

class Transform2D_Prototype;
class PhysicsBody2D_Prototype;
class PhysicsCollider2D_Prototype;
class PhysicsCallbacks2D_Prototype;
class NavMeshPathfinder_Prototype;
class View_Prototype;

class KitComponentPrototypeVisitor : public ComponentPrototypeVisitorBase {
 public:
  virtual void Visit(const Transform2D_Prototype&) {}
  virtual void Visit(const PhysicsBody2D_Prototype&) {}
  virtual void Visit(const PhysicsCollider2D_Prototype&) {}
  virtual void Visit(const PhysicsCallbacks2D_Prototype&) {}
  virtual void Visit(const NavMeshPathfinder_Prototype&) {}
  virtual void Visit(const View_Prototype&) {}
};

// The members every kit prototype shares; `Component` is also the registered component name.
template <class Self, class Component>
class KitComponentPrototype : public ComponentPrototypeOf<Component> {
 public:
  using RecordType = Component;

  std::string_view ComponentName() const override { return Self::Name; }
  void SetEntityRefs(Frame&, EntityRef, const MapEntityLookup&) const override {}
  void Dispatch(ComponentPrototypeVisitorBase& visitor) const override {
    if (auto* kit = dynamic_cast<KitComponentPrototypeVisitor*>(&visitor)) kit->Visit(static_cast<const Self&>(*this));
  }
};

// Where the entity starts: position and rotation (radians).
class Transform2D_Prototype final : public KitComponentPrototype<Transform2D_Prototype, Transform2D> {
 public:
  static constexpr std::string_view Name = "Transform2D";
  FPVector2 Position;
  FP Rotation;

  template <class S, class V>
  static void VisitFields(S& self, V&& visit) {
    visit("Position", self.Position);
    visit("Rotation", self.Rotation);
  }
  void Materialize(Frame&, Transform2D& result, const PrototypeMaterializationContext&) const override {
    result.Position = Position;
    result.Rotation = Rotation;
  }
};

class PhysicsBody2D_Prototype final : public KitComponentPrototype<PhysicsBody2D_Prototype, PhysicsBody2D> {
 public:
  static constexpr std::string_view Name = "PhysicsBody2D";
  PhysicsBodyKind Kind = PhysicsBodyKind::Dynamic;
  FPVector2 Velocity;

  template <class S, class V>
  static void VisitFields(S& self, V&& visit) {
    visit("Kind", self.Kind);
    visit("Velocity", self.Velocity);
  }
  void Materialize(Frame&, PhysicsBody2D& result, const PrototypeMaterializationContext&) const override {
    result.Kind = Kind;
    result.Velocity = Velocity;
  }
};

// Layer 0 to 31 (PhysicsLayers.h); the shape is centred on the transform.
class PhysicsCollider2D_Prototype final : public KitComponentPrototype<PhysicsCollider2D_Prototype, PhysicsCollider2D> {
 public:
  static constexpr std::string_view Name = "PhysicsCollider2D";
  int32_t Layer = 0;
  QBoolean IsTrigger;
  Shape2D Shape;

  template <class S, class V>
  static void VisitFields(S& self, V&& visit) {
    visit("Layer", self.Layer);
    visit("IsTrigger", self.IsTrigger);
    visit("Shape", self.Shape);
  }
  void Materialize(Frame&, PhysicsCollider2D& result, const PrototypeMaterializationContext&) const override {
    result.Layer = Layer;
    result.IsTrigger = IsTrigger;
    result.Shape = Shape;
  }
};

// Flags: PhysicsCallbackFlags bits.
class PhysicsCallbacks2D_Prototype final
    : public KitComponentPrototype<PhysicsCallbacks2D_Prototype, PhysicsCallbacks2D> {
 public:
  static constexpr std::string_view Name = "PhysicsCallbacks2D";
  int32_t Flags = 0;

  template <class S, class V>
  static void VisitFields(S& self, V&& visit) {
    visit("Flags", self.Flags);
  }
  void Materialize(Frame&, PhysicsCallbacks2D& result, const PrototypeMaterializationContext&) const override {
    result.Flags = Flags;
  }
};

// The regions the entity may walk (region 0 always); it starts without a target or a path.
class NavMeshPathfinder_Prototype final : public KitComponentPrototype<NavMeshPathfinder_Prototype, NavMeshPathfinder> {
 public:
  static constexpr std::string_view Name = "NavMeshPathfinder";
  NavMeshRegionMask RegionMask;

  template <class S, class V>
  static void VisitFields(S& self, V&& visit) {
    visit("RegionMask", self.RegionMask);
  }
  void Materialize(Frame&, NavMeshPathfinder& result, const PrototypeMaterializationContext&) const override {
    result.RegionMask = RegionMask;
  }
};

// The view template's path ("Prefabs/..."; empty: no view) and the frame the view reads. The
// component holds the path's id; a path whose id would be 0 leaves the entity without a view.
class View_Prototype final : public KitComponentPrototype<View_Prototype, View> {
 public:
  static constexpr std::string_view Name = "View";
  std::string Template;
  ViewBindMode BindMode = ViewBindMode::Verified;

  template <class S, class V>
  static void VisitFields(S& self, V&& visit) {
    visit("Template", self.Template);
    visit("BindMode", self.BindMode);
  }
  void Materialize(Frame&, View& result, const PrototypeMaterializationContext&) const override;
};

}  // namespace simkit
