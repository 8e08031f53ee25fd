#pragma once
// The scenes of an App: registered builders by name, loading and unloading, the active scene and
// the persistent scene.
//
// Loading runs the scene's builder, which makes its objects (they join the scene being built);
// their behaviours get Awake and OnEnable once the builder has returned. Loading "Single" first
// unloads every loaded scene (the persistent one excepted); "Additive" keeps them and leaves the
// active scene as it is. Unloading raises SceneUnloaded with the scene while its objects still
// exist (a handler may move one under a persistent object to keep it), then destroys what is left
// of it. When the active scene is unloaded, the first other loaded scene becomes active; the last
// loaded scene cannot be unloaded. The persistent scene is never active and never unloaded.
//
// Timing: scene operations run at the end of the frame, in the order they were asked for, after
// the frame's destroys; an asynchronous operation is done from then on, so a routine waiting on
// it resumes in the next frame. LoadScene asked outside App::Step (start-up, tests) runs at once.
// The start-up hooks (App::AddStartupHook) run once the first scene loaded from a builder is up.
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "AsyncOperation.h"
#include "Event.h"
#include "Scene.h"

namespace engine {

class App;
class GameObject;

enum class LoadSceneMode { Single, Additive };

class SceneManager {
 public:
  using Builder = std::function<void(Scene& scene)>;

  SceneManager(const SceneManager&) = delete;
  SceneManager& operator=(const SceneManager&) = delete;
  ~SceneManager();

  void Register(std::string name, Builder builder);
  bool IsRegistered(std::string_view name) const;

  // An unknown scene name logs an error and gives an operation that is done without success.
  void LoadScene(std::string_view name, LoadSceneMode mode = LoadSceneMode::Single);
  std::shared_ptr<AsyncOperation> LoadSceneAsync(std::string_view name, LoadSceneMode mode = LoadSceneMode::Single);
  // The first loaded scene of that name. One that is not loaded logs an error (done, no success).
  std::shared_ptr<AsyncOperation> UnloadSceneAsync(std::string_view name);
  std::shared_ptr<AsyncOperation> UnloadSceneAsync(Scene& scene);

  Scene& ActiveScene() const { return *active_; }
  // Refused (false) for the persistent scene and for a scene that is not loaded.
  bool SetActiveScene(Scene& scene);
  Scene* GetSceneByName(std::string_view name) const;
  // Loaded scenes in load order, the persistent scene excluded.
  std::vector<Scene*> LoadedScenes() const;
  Scene& PersistentScene() const { return *persistent_; }
  // Moves a top-level object (and its tree) into the persistent scene, where it outlives every
  // scene change. A child object is left where it is, with a warning.
  void DontDestroyOnLoad(GameObject* object);

  // Raised for each scene being unloaded, before its objects are destroyed.
  Event<Scene&> SceneUnloaded;

 private:
  friend class App;
  friend class GameObject;
  explicit SceneManager(App& app);

  struct Pending {
    bool Load;
    std::string Name;
    LoadSceneMode Mode;
    int32_t Handle;
    std::shared_ptr<AsyncOperation> Op;
  };

  std::shared_ptr<AsyncOperation> enqueueLoad(std::string_view name, LoadSceneMode mode);
  std::shared_ptr<AsyncOperation> enqueueUnload(Scene& scene);
  // Runs the oldest pending operation; false when there was none.
  bool processNext();
  void load(Pending& p);
  void unload(Pending& p);
  void unloadNow(Scene& scene);
  Scene& targetForNewRoot() const { return building_ ? *building_ : *active_; }
  Scene* loadedByHandle(int32_t handle) const;
  void destroyAll();
  void freeUnloaded() { unloaded_.clear(); }

  App& app_;
  std::map<std::string, Builder, std::less<>> builders_;
  std::vector<std::unique_ptr<Scene>> scenes_;  // loaded, in load order
  std::unique_ptr<Scene> persistent_;
  std::vector<std::unique_ptr<Scene>> unloaded_;  // kept to the end of the frame
  Scene* active_ = nullptr;
  Scene* building_ = nullptr;
  std::deque<Pending> pending_;
  int32_t nextHandle_ = 1;
  bool firstLoadDone_ = false;
};

}  // namespace engine
