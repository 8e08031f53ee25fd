#pragma once
// The engine of one running client: scene objects and their behaviours, routines, timed calls,
// scenes, resources, time, the key-value store, app facts and the general random source.
//
// Step(dt) runs one frame, in this order:
//   1. time advances by dt (unscaled seconds; scaled by the time scale)
//   2. start: Start of every behaviour enabled since the last start phase
//   3. per-frame: Update of every started, enabled behaviour, then AfterUpdate of the App's
//      systems (AppSystem.h)
//   4. routines: resumed in start order (RoutineScheduler.h)
//   5. timed calls that are due (Behaviour::Invoke)
//   6. late per-frame: LateUpdate
//   7. end of frame: destroys take effect, then scene loads and unloads, then the quit calls
//      (until none is left); then the memory of what was destroyed is freed
// Behaviours that become enabled during a phase join the per-frame calls from the next phase on.
//
// One App is "current" (App::Current) from its construction to its destruction, for the few
// static helpers that cannot be handed one; everything else reaches its App through
// GameObject::GetApp / Component::GetApp. Apps may be made one after another (tests do).
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <typeindex>
#include <vector>

#include "AppInfo.h"
#include "AppSystem.h"
#include "Behaviour.h"
#include "Clock.h"
#include "Component.h"
#include "GameObject.h"
#include "KeyValueStore.h"
#include "Random.h"
#include "Ref.h"
#include "Resources.h"
#include "RoutineScheduler.h"
#include "Scene.h"
#include "SceneManager.h"
#include "TimedCalls.h"
#include "Time.h"

namespace engine {

struct AppConfig {
  // Default: the system clock.
  std::shared_ptr<engine::Clock> Clock;
  // Default: an in-memory store (the client program passes its file store).
  std::unique_ptr<KeyValueStore> Prefs;
  // Default: DefaultAppInfo over the store.
  std::optional<AppInfo> Facts;
  // Default: seeded from the system's entropy source.
  std::optional<uint64_t> RandomSeed;
};

class App {
 public:
  explicit App(AppConfig config = {});
  ~App();
  App(const App&) = delete;
  App& operator=(const App&) = delete;

  // The App made last and not yet destroyed, or none.
  static App* Current();

  void Step(double dt);

  engine::Time& Time() { return time_; }
  engine::SceneManager& Scenes() { return *scenes_; }
  engine::Resources& Resources() { return resources_; }
  RoutineScheduler& Routines() { return scheduler_; }
  KeyValueStore& Prefs() { return *prefs_; }
  void SetPrefs(std::unique_ptr<KeyValueStore> prefs);
  AppInfo& Facts() { return facts_; }
  engine::Random& Random() { return random_; }

  // The App's one T (AppSystem.h), made with this App on first use.
  template <class T>
  T& System() {
    static_assert(std::is_base_of_v<AppSystem, T>);
    const std::type_index type(typeid(T));
    for (const SystemSlot& slot : systems_) {
      if (slot.Type == type) return static_cast<T&>(*slot.Instance);
    }
    auto made = std::make_unique<T>(*this);
    T& instance = *made;
    systems_.push_back(SystemSlot{type, std::move(made)});
    return instance;
  }

  // A new empty object under `parent`, or at the top level of the active scene.
  GameObject* CreateObject(std::string name, GameObject* parent = nullptr);
  // A copy of a template under `parent` (or at the top level), keeping the template's local
  // placement (Template.h). None for a missing template.
  GameObject* Instantiate(const std::shared_ptr<const Template>& source, GameObject* parent = nullptr);
  // The template at `path`, or none when there is no template there.
  GameObject* Instantiate(std::string_view templatePath, GameObject* parent = nullptr);
  // A copy of an object made from a template: built fresh from that template, with the original's
  // name, active flag, layer and local placement. State the original gained since it was made is
  // not copied. None, with an error logged, for an object not made from a template.
  GameObject* Instantiate(const GameObject& original, GameObject* parent = nullptr);
  // The first active object of that name, or at that path from the top level ("Root/Panel",
  // "/Root/Panel"), searching the loaded scenes in load order and then the persistent scene.
  GameObject* FindObject(std::string_view nameOrPath) const;

  // Destruction takes effect at the end of the frame (Behaviour.h for the calls); destroying a
  // gone or already destroyed object, or none, does nothing.
  void Destroy(GameObject* object);
  void Destroy(Component* component);

  // Start-up hooks run after the first scene from a builder has loaded, and again on request.
  void AddStartupHook(std::function<void()> hook);
  void RunStartupHooks();

  // Makes the quit calls (OnApplicationQuit) at the end of the frame (at once outside Step) and
  // raises QuitRequested, which the main loop reads to stop.
  void Quit();
  bool QuitRequested() const { return quitRequested_; }
  // The application went to the background (true) or came back (false): calls OnApplicationPause
  // at once on every awake behaviour of an active object, parents first. A call that does not
  // change the state calls nothing.
  void SetApplicationPaused(bool paused);
  bool ApplicationPaused() const { return paused_; }
  bool InStep() const { return inStep_; }

 private:
  friend class Behaviour;
  friend class GameObject;
  friend class SceneManager;

  // Behaviour lifecycle: brings its calls in line with its state.
  void reconcile(Behaviour& b);
  void call(Behaviour& b, void (Behaviour::*fn)(), const char* what);
  void addToFrameList(Behaviour& b);
  void removeFromFrameList(Behaviour& b);
  void runStarts();
  void runFrameCalls(void (Behaviour::*fn)(), const char* what);
  void runSystems();
  void compactFrameList();
  void refreshActivity(GameObject& top);
  void beginBuild() { ++buildDepth_; }
  void endBuild();
  GameObject* instantiate(const std::shared_ptr<const Template>& source, GameObject* parent,
                          const GameObject* original);
  void destroyNow(GameObject& object);
  void destroyNow(Component& component);
  void retire(Component& component);
  void endOfFrame();
  void runQuitCalls();
  std::vector<Ref<Behaviour>> awakeActiveBehaviours();
  void freeDestroyed();

  App* previous_;
  engine::Time time_;
  RoutineScheduler scheduler_;
  TimedCalls timedCalls_;
  engine::Resources resources_;
  std::unique_ptr<KeyValueStore> prefs_;
  AppInfo facts_;
  engine::Random random_;
  std::unique_ptr<SceneManager> scenes_;

  std::vector<Behaviour*> frameList_;  // started, enabled behaviours; holes (null) until compacted
  bool frameListHoles_ = false;
  std::vector<Behaviour*> startList_;
  int32_t buildDepth_ = 0;
  std::vector<Behaviour*> buildPending_;
  std::vector<GameObject*> activityScratch_;
  struct Doomed {
    Ref<GameObject> Target;
    Ref<Component> Part;
  };
  std::vector<Doomed> destroyQueue_;
  std::vector<Doomed> destroyBatch_;
  std::vector<std::unique_ptr<GameObject>> deadObjects_;
  std::vector<std::unique_ptr<Component>> deadComponents_;
  std::vector<std::function<void()>> startupHooks_;
  bool inStep_ = false;
  bool quitRequested_ = false;
  bool quitPending_ = false;
  bool paused_ = false;
  struct SystemSlot {
    std::type_index Type;
    std::unique_ptr<AppSystem> Instance;
  };
  // Last, so that the systems go first when the App's members are destroyed (after its objects).
  std::vector<SystemSlot> systems_;
};

// Destroys an object (with its tree) or a component at the end of the frame; none is ignored.
void Destroy(GameObject* object);
void Destroy(Component* component);

}  // namespace engine
