#pragma once
// A per-App part of a toolkit that is no scene object: the tween manager, the event system, the
// screen's facts. App::System<T>() makes one T (constructed with the App) on first use and hands
// out the same one from then on; the systems are destroyed with the App, after its objects.
//
// AfterUpdate runs once per frame, right after the per-frame phase (Update) and before routines,
// on every system in the order they were made; one made during that pass joins from the next
// frame on.
namespace engine {

class AppSystem {
 public:
  AppSystem() = default;
  AppSystem(const AppSystem&) = delete;
  AppSystem& operator=(const AppSystem&) = delete;
  virtual ~AppSystem() = default;

  virtual void AfterUpdate() {}
};

}  // namespace engine
