#pragma once
// A component with lifecycle calls. The engine calls, in this order:
//
//   Awake              once, when the behaviour first exists on an object active in the hierarchy:
//                      inside AddComponent, Instantiate or the scene load that made it (for a
//                      template or scene, after the whole tree is built), or later when the object
//                      becomes active
//   OnEnable           after Awake, and whenever it becomes enabled on an active object again
//   Start              once, in the first start phase after it was first enabled (one enabled by
//                      another's Start is started in that same phase), before its first Update
//   Update             every frame while enabled, in the per-frame phase
//   LateUpdate         every frame while enabled, after routines and timed calls
//   OnDisable          when its own flag or its object's activity (its own or an ancestor's) turns
//                      it off, and before OnDestroy; its routines stop then
//   OnDestroy          when its destruction takes effect (end of frame, or scene unload), if it
//                      had its Awake
//   OnApplicationQuit  when the App quits, on every awake behaviour of an active object
//   OnApplicationPause when the application goes to the background (true) or comes back (false)
//                      (App::SetApplicationPaused), on every awake behaviour of an active object
//
// Objects are visited parent first (pre-order), components in the order they were added.
// An exception thrown by one of these calls is logged as an error and the engine carries on as if
// the call had returned.
#include <cstdint>
#include <functional>
#include <vector>

#include "Component.h"
#include "Routine.h"
#include "RoutineHandle.h"

namespace engine {

namespace detail {
struct RoutineTask;
}

class Behaviour : public Component {
 public:
  bool Enabled() const { return enabled_; }
  void SetEnabled(bool enabled);
  // True between OnEnable and OnDisable.
  bool IsActiveAndEnabled() const { return notifiedEnabled_; }

  // Runs `routine` on this behaviour now, up to its first wait (Routine.h). Refused, with an error
  // logged and an empty handle, while the behaviour is disabled, inactive, destroyed or not awake.
  RoutineHandle StartRoutine(Routine routine);
  // Stops a routine started on this behaviour; others' handles are ignored.
  void StopRoutine(const RoutineHandle& routine);
  void StopAllRoutines();

  // Timed calls: `call` runs in the timed-call phase of the first frame whose scaled time is at
  // least `delaySeconds` later than now. They run whatever the behaviour's enabled state or its
  // object's activity, and are dropped when it is destroyed.
  using TimedCallId = int64_t;
  TimedCallId Invoke(std::function<void()> call, double delaySeconds);
  void CancelInvoke(TimedCallId id);
  void CancelInvoke();
  bool IsInvoking() const;

 protected:
  Behaviour() = default;

  virtual void Awake() {}
  virtual void OnEnable() {}
  virtual void Start() {}
  virtual void Update() {}
  virtual void LateUpdate() {}
  virtual void OnDisable() {}
  virtual void OnDestroy() {}
  virtual void OnApplicationQuit() {}
  virtual void OnApplicationPause(bool paused) { (void)paused; }

 private:
  friend class App;
  friend class GameObject;
  friend class RoutineScheduler;
  Behaviour* asBehaviour() override { return this; }
  bool canHostRoutines() const;

  bool enabled_ = true;
  bool awake_ = false;
  bool notifiedEnabled_ = false;  // OnEnable called, OnDisable not since
  bool started_ = false;
  bool startQueued_ = false;
  bool inBuild_ = false;  // made by a template or scene builder that has not returned yet
  int32_t frameIndex_ = -1;  // slot in the App's per-frame list, -1 when not in it
  std::vector<detail::RoutineTask*> routines_;
};

}  // namespace engine
