#pragma once
// A kit-only match for the physics and navigation tests: a frame with the kit's components, a map
// in an asset database, and the two kit systems plus a recorder of contact signals.
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/simkit/AssetDB.h"
#include "platform/simkit/Frame.h"
#include "platform/simkit/FrameContext.h"
#include "platform/simkit/KitComponents.h"
#include "platform/simkit/KitSystems.h"
#include "platform/simkit/Map.h"
#include "platform/simkit/MapGeometry.h"
#include "platform/simkit/NavMeshPathfinder.h"
#include "platform/simkit/PhysicsBody2D.h"
#include "platform/simkit/PhysicsCallbacks2D.h"
#include "platform/simkit/PhysicsCollider2D.h"
#include "platform/simkit/PhysicsSignals2D.h"
#include "platform/simkit/Record.h"
#include "platform/simkit/Simulation.h"
#include "platform/simkit/Transform2D.h"

namespace physics_test {

using namespace simkit;

#define PHYSICS_TEST_GLOBALS_FIELDS(FIELD, ARRAY, GAP)        \
  FIELD(0, ::simkit::AssetRefMap, Map)                       \
  FIELD(8, ::simkit::FP, DeltaTime)                          \
  FIELD(16, ::simkit::NavMeshRegionMask, NavMeshRegions)     \
  FIELD(24, ::simkit::RNGSession, RngSession)                \
  FIELD(40, ::simkit::FrameMetaData, FrameMetaData)          \
  FIELD(64, ::simkit::BitSet256, Systems)                    \
  FIELD(96, ::simkit::PhysicsSceneSettings, PhysicsSettings)
struct Globals {
  SIMKIT_RECORD(Globals, PHYSICS_TEST_GLOBALS_FIELDS, 328, 17)
};
SIMKIT_CHECK_LAYOUT(Globals);

// What a contact signal delivered, in delivery order.
struct Signalled {
  bool Trigger;
  ContactInfo2D Info;
  int32_t Tick;
};

// Records every contact signal; an optional hook runs inside the handler (to destroy, move ...).
class Recorder final : public SystemBase, public ISignalOnTriggerEnter2D, public ISignalOnCollisionEnter2D {
 public:
  std::string_view Name() const override { return "Recorder"; }
  void OnTriggerEnter2D(Frame& f, const TriggerInfo2D& info) override {
    Log.push_back({true, info, f.Number()});
    if (Hook) Hook(f, info);
  }
  void OnCollisionEnter2D(Frame& f, const CollisionInfo2D& info) override {
    Log.push_back({false, info, f.Number()});
    if (Hook) Hook(f, info);
  }
  std::vector<Signalled> Log;
  std::function<void(Frame&, const ContactInfo2D&)> Hook;
};

// Runs the test's rules each tick, after the kit systems and the recorder.
class RulesSystem final : public SystemBase {
 public:
  explicit RulesSystem(std::function<void(Frame&)>* rules) : rules_(rules) {}
  std::string_view Name() const override { return "Rules"; }
  void Update(Frame& f) override {
    if (*rules_) (*rules_)(f);
  }

 private:
  std::function<void(Frame&)>* rules_;
};

inline FP F(double v) { return FP::FromRaw(static_cast<int64_t>(v * 65536.0)); }  // test literals only
inline FPVector2 V(double x, double y) { return {F(x), F(y)}; }

inline StaticCollider2D StaticBox(FPVector2 at, FPVector2 half, int32_t layer, FP rotation = {}, bool trigger = false,
                                  std::string tag = {}) {
  StaticCollider2D c;
  c.Position = at, c.Rotation = rotation, c.Shape = Shape2D::MakeBox(half), c.Layer = layer, c.IsTrigger = trigger;
  c.Tag = std::move(tag);
  return c;
}
inline StaticCollider2D StaticCircle(FPVector2 at, FP radius, int32_t layer, bool trigger = false) {
  StaticCollider2D c;
  c.Position = at, c.Shape = Shape2D::MakeCircle(radius), c.Layer = layer, c.IsTrigger = trigger;
  return c;
}

class Scene {
 public:
  // `map` is filled by the caller before Start (statics, meshes); BuildMapGeometry runs in Start.
  explicit Scene(int32_t entities = 256) {
    RegisterKitComponents();
    KitSettings settings;
    settings.EntityCapacity = entities;
    settings.DefaultComponentCapacity = entities;
    settings.HeapBytes = 64 * 1024;
    layout = std::make_shared<const FrameLayout>(settings, GlobalsLayoutFor<Globals>());
    map = std::make_shared<Map>();
    map->Path = "Resources/DB/PhysicsTestMap";
    map->WorldSizeX = 200, map->WorldSizeY = 200, map->GridSize = 10;
  }

  void Start(int32_t seed = 1) {
    BuildMapGeometry(*map);
    AssetDB::Builder builder;
    builder.Add(map, "test");
    std::vector<std::unique_ptr<SystemBase>> systems;
    systems.push_back(std::make_unique<PhysicsSystem2D>());
    systems.push_back(std::make_unique<NavigationSystem>());
    auto recorder = std::make_unique<Recorder>();
    this->recorder = recorder.get();
    systems.push_back(std::move(recorder));
    systems.push_back(std::make_unique<RulesSystem>(&rules));
    context = std::make_unique<FrameContext>(layout, std::move(systems));
    context->Assets = builder.Build();
    frame = std::make_unique<Frame>(layout);
    simulation = std::make_unique<Simulation>(*context);
    StartParameters p;
    p.Seed = seed;
    p.Map = AssetRefMap{map->Id};
    simulation->Start(*frame, p);
  }
  void Step(int ticks = 1) {
    for (int i = 0; i < ticks; ++i) simulation->Step(*frame);
  }

  // A circle character with a dynamic body on layer 8.
  EntityRef Character(FPVector2 at, FP radius = F(0.5), FPVector2 velocity = {}) {
    const EntityRef e = frame->Create();
    frame->Add<Transform2D>(e, {at, {}});
    PhysicsBody2D body{};
    body.Velocity = velocity;
    frame->Add<PhysicsBody2D>(e, body);
    PhysicsCollider2D c{};
    c.Layer = 8, c.Shape = Shape2D::MakeCircle(radius);
    frame->Add<PhysicsCollider2D>(e, c);
    return e;
  }
  // A collider without a body.
  EntityRef Collider(FPVector2 at, Shape2D shape, int32_t layer, bool trigger = false, int32_t callbacks = 0, FP rotation = {}) {
    const EntityRef e = frame->Create();
    frame->Add<Transform2D>(e, {at, rotation});
    PhysicsCollider2D c{};
    c.Layer = layer, c.IsTrigger = trigger, c.Shape = shape;
    frame->Add<PhysicsCollider2D>(e, c);
    if (callbacks) frame->Add<PhysicsCallbacks2D>(e, {callbacks, {}});
    return e;
  }

  std::shared_ptr<const FrameLayout> layout;
  std::shared_ptr<Map> map;
  std::unique_ptr<FrameContext> context;
  std::unique_ptr<Frame> frame;
  std::unique_ptr<Simulation> simulation;
  Recorder* recorder = nullptr;
  std::function<void(Frame&)> rules;
};

}  // namespace physics_test
