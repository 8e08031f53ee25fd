#pragma once
// Trigger volumes: a TriggerBox is a box on a scene object that tells when another box begins or
// stops overlapping it. There is no physics behind it: boxes never push each other.
//
// The box is Center and Size in its object's space, so it moves, turns and scales with the object;
// the overlap test uses each box's world bounds (the world-axis box around its eight corners).
// Once per frame, right after the per-frame phase (AfterUpdate), every pair of enabled boxes on
// active objects is tested; a pair that began overlapping raises OnTriggerEnter, one that stopped
// raises OnTriggerExit, on the components of each of the two objects that implement TriggerHandler,
// each told of the other box (whose object's name tells what entered). Two boxes on one object are
// never a pair. A box that is disabled, deactivated or destroyed while overlapping others leaves
// them: they get OnTriggerExit at once; its own object's handlers hear nothing.
#include <vector>

#include "App.h"
#include "AppSystem.h"
#include "Behaviour.h"
#include "Ref.h"
#include "Vector3.h"

namespace engine {

class TriggerBox;

class TriggerHandler {
 public:
  virtual ~TriggerHandler() = default;
  virtual void OnTriggerEnter(TriggerBox& other) = 0;
  virtual void OnTriggerExit(TriggerBox& other) = 0;
};

class TriggerBox : public Behaviour {
 public:
  Vector3 Center;
  Vector3 Size = Vector3::One();

  // The world bounds, lowest and highest corner.
  void WorldBounds(Vector3& min, Vector3& max) const;
  // The boxes it overlaps now, as of the last test (live ones only).
  std::vector<TriggerBox*> Overlapping() const;

 protected:
  void OnEnable() override;
  void OnDisable() override;
};

class TriggerWorld final : public AppSystem {
 public:
  explicit TriggerWorld(App&) {}
  static TriggerWorld& Of(App& app) { return app.System<TriggerWorld>(); }

  // Tests every pair and raises the notices (AppSystem.h: once per frame).
  void AfterUpdate() override;
  int32_t BoxCount() const { return static_cast<int32_t>(boxes_.size()); }

 private:
  friend class TriggerBox;
  struct Pair {
    Ref<TriggerBox> A;
    Ref<TriggerBox> B;
  };
  void add(TriggerBox& box);
  void remove(TriggerBox& box);
  struct Bounds {
    Vector3 Min;
    Vector3 Max;
  };
  static bool overlaps(const Bounds& a, const Bounds& b);
  static void notify(TriggerBox& at, TriggerBox& other, bool entered);

  std::vector<Ref<TriggerBox>> boxes_;
  std::vector<Pair> pairs_;
  std::vector<Bounds> bounds_;  // scratch of AfterUpdate, one per box
};

}  // namespace engine
