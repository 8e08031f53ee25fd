#include "SceneManager.h"

#include <fmt/core.h>

#include <algorithm>

#include "App.h"
#include "GameObject.h"
#include "Log.h"

namespace engine {

namespace {

std::shared_ptr<AsyncOperation> Failed() {
  auto op = std::make_shared<AsyncOperation>();
  op->Complete(false);
  return op;
}

}  // namespace

SceneManager::SceneManager(App& app) : app_(app) {
  persistent_.reset(new Scene(0, "DontDestroyOnLoad", ""));
  persistent_->loaded_ = true;
  // An App starts in an untitled scene, so that objects made before the first load have a home.
  scenes_.push_back(std::unique_ptr<Scene>(new Scene(nextHandle_++, "", "")));
  scenes_.back()->loaded_ = true;
  active_ = scenes_.back().get();
}

SceneManager::~SceneManager() = default;

void SceneManager::Register(std::string name, Builder builder) { builders_[std::move(name)] = std::move(builder); }

bool SceneManager::IsRegistered(std::string_view name) const { return builders_.find(name) != builders_.end(); }

void SceneManager::LoadScene(std::string_view name, LoadSceneMode mode) {
  enqueueLoad(name, mode);
  if (!app_.InStep()) {
    while (processNext()) {
    }
  }
}

std::shared_ptr<AsyncOperation> SceneManager::LoadSceneAsync(std::string_view name, LoadSceneMode mode) {
  return enqueueLoad(name, mode);
}

std::shared_ptr<AsyncOperation> SceneManager::UnloadSceneAsync(std::string_view name) {
  Scene* scene = GetSceneByName(name);
  if (!scene) {
    Log::Error(fmt::format("Scene \"{}\" cannot be unloaded: it is not loaded", name));
    return Failed();
  }
  return enqueueUnload(*scene);
}

std::shared_ptr<AsyncOperation> SceneManager::UnloadSceneAsync(Scene& scene) {
  if (&scene == persistent_.get() || !scene.loaded_ || scene.unloading_) {
    Log::Error(fmt::format("Scene \"{}\" cannot be unloaded: it is not a loaded scene", scene.name_));
    return Failed();
  }
  return enqueueUnload(scene);
}

std::shared_ptr<AsyncOperation> SceneManager::enqueueLoad(std::string_view name, LoadSceneMode mode) {
  if (!IsRegistered(name)) {
    Log::Error(fmt::format("Scene \"{}\" cannot be loaded: no scene of that name is registered", name));
    return Failed();
  }
  auto op = std::make_shared<AsyncOperation>();
  pending_.push_back(Pending{true, std::string(name), mode, 0, op});
  return op;
}

std::shared_ptr<AsyncOperation> SceneManager::enqueueUnload(Scene& scene) {
  auto op = std::make_shared<AsyncOperation>();
  pending_.push_back(Pending{false, scene.name_, LoadSceneMode::Single, scene.handle_, op});
  return op;
}

bool SceneManager::SetActiveScene(Scene& scene) {
  if (&scene == persistent_.get() || !scene.loaded_ || scene.unloading_) return false;
  active_ = &scene;
  return true;
}

Scene* SceneManager::GetSceneByName(std::string_view name) const {
  for (const auto& s : scenes_) {
    if (s->loaded_ && !s->unloading_ && s->name_ == name) return s.get();
  }
  return nullptr;
}

std::vector<Scene*> SceneManager::LoadedScenes() const {
  std::vector<Scene*> loaded;
  for (const auto& s : scenes_) {
    if (s->loaded_ && !s->unloading_) loaded.push_back(s.get());
  }
  return loaded;
}

Scene* SceneManager::loadedByHandle(int32_t handle) const {
  for (const auto& s : scenes_) {
    if (s->handle_ == handle && s->loaded_ && !s->unloading_) return s.get();
  }
  return nullptr;
}

void SceneManager::DontDestroyOnLoad(GameObject* object) {
  if (!object || object->destroyed_) return;
  if (object->parent_) {
    Log::Warning(fmt::format("DontDestroyOnLoad of \"{}\" ignored: only a top-level object can be kept",
                             object->name_));
    return;
  }
  if (object->scene_ == persistent_.get()) return;
  std::unique_ptr<GameObject> owned = object->detach();
  object->scene_ = persistent_.get();
  persistent_->roots_.push_back(std::move(owned));
}

bool SceneManager::processNext() {
  if (pending_.empty()) return false;
  Pending p = std::move(pending_.front());
  pending_.pop_front();
  if (p.Load) {
    load(p);
  } else {
    unload(p);
  }
  return true;
}

void SceneManager::load(Pending& p) {
  const Builder builder = builders_.find(p.Name)->second;
  scenes_.push_back(std::unique_ptr<Scene>(new Scene(nextHandle_++, p.Name, "Scenes/" + p.Name)));
  Scene& scene = *scenes_.back();
  if (p.Mode == LoadSceneMode::Single) {
    // The new scene is active from here, so that what the unload handlers make lands in it.
    active_ = &scene;
    for (Scene* old : LoadedScenes()) unloadNow(*old);
  }
  scene.loaded_ = true;
  Scene* outer = building_;
  building_ = &scene;
  app_.beginBuild();
  try {
    builder(scene);
  } catch (const std::exception& e) {
    Log::Error(fmt::format("Scene \"{}\": its builder threw: {}", p.Name, e.what()));
  } catch (...) {
    Log::Error(fmt::format("Scene \"{}\": its builder threw", p.Name));
  }
  building_ = outer;
  app_.endBuild();
  p.Op->Complete(true);
  if (!firstLoadDone_) {
    firstLoadDone_ = true;
    app_.RunStartupHooks();
  }
}

void SceneManager::unload(Pending& p) {
  Scene* scene = loadedByHandle(p.Handle);
  if (!scene) {
    Log::Warning(fmt::format("Scene \"{}\" was unloaded before its unload came due", p.Name));
    p.Op->Complete(false);
    return;
  }
  if (LoadedScenes().size() == 1) {
    Log::Error(fmt::format("Scene \"{}\" cannot be unloaded: it is the last loaded scene", p.Name));
    p.Op->Complete(false);
    return;
  }
  unloadNow(*scene);
  p.Op->Complete(true);
}

void SceneManager::unloadNow(Scene& scene) {
  scene.unloading_ = true;
  if (active_ == &scene) {
    const std::vector<Scene*> others = LoadedScenes();
    if (!others.empty()) active_ = others.front();
  }
  try {
    SceneUnloaded.Invoke(scene);
  } catch (const std::exception& e) {
    Log::Error(fmt::format("Scene \"{}\": an unload handler threw: {}", scene.name_, e.what()));
  } catch (...) {
    Log::Error(fmt::format("Scene \"{}\": an unload handler threw", scene.name_));
  }
  while (!scene.roots_.empty()) app_.destroyNow(*scene.roots_.front());
  scene.loaded_ = false;
  auto it = std::find_if(scenes_.begin(), scenes_.end(), [&](const auto& s) { return s.get() == &scene; });
  unloaded_.push_back(std::move(*it));
  scenes_.erase(it);
}

void SceneManager::destroyAll() {
  for (Scene* s : LoadedScenes()) {
    while (!s->roots_.empty()) app_.destroyNow(*s->roots_.front());
  }
  while (!persistent_->roots_.empty()) app_.destroyNow(*persistent_->roots_.front());
}

}  // namespace engine
