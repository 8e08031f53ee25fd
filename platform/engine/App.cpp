#include "App.h"

#include <fmt/core.h>

#include <algorithm>

#include "Log.h"

namespace engine {

namespace {

App* current = nullptr;

void LogThrow(std::string_view what, const std::string& objectName) {
  try {
    throw;
  } catch (const std::exception& e) {
    Log::Error(fmt::format("{} of \"{}\" threw: {}", what, objectName, e.what()));
  } catch (...) {
    Log::Error(fmt::format("{} of \"{}\" threw", what, objectName));
  }
}

std::shared_ptr<engine::Clock> ClockOrSystem(std::shared_ptr<engine::Clock> clock) {
  return clock ? std::move(clock) : std::make_shared<SystemClock>();
}

std::unique_ptr<KeyValueStore> PrefsOrMemory(std::unique_ptr<KeyValueStore> prefs) {
  return prefs ? std::move(prefs) : std::make_unique<MemoryKeyValueStore>();
}

}  // namespace

App::App(AppConfig config)
    : previous_(current),
      time_(ClockOrSystem(std::move(config.Clock))),
      scheduler_(time_),
      prefs_(PrefsOrMemory(std::move(config.Prefs))),
      facts_(config.Facts ? std::move(*config.Facts) : DefaultAppInfo(*prefs_)),
      random_(config.RandomSeed ? engine::Random(*config.RandomSeed) : engine::Random()),
      scenes_(new SceneManager(*this)) {
  current = this;
}

App::~App() {
  // Every object goes, with its OnDisable and OnDestroy, while the App is whole; what those calls
  // make goes in the next round.
  for (;;) {
    scenes_->destroyAll();
    bool left = scenes_->PersistentScene().RootCount() > 0;
    for (Scene* s : scenes_->LoadedScenes()) left = left || s->RootCount() > 0;
    if (!left) break;
  }
  freeDestroyed();
  current = previous_;
}

App* App::Current() { return current; }

void App::SetPrefs(std::unique_ptr<KeyValueStore> prefs) { prefs_ = PrefsOrMemory(std::move(prefs)); }

void App::Step(double dt) {
  if (inStep_) {
    Log::Error("App::Step called from inside a frame; ignored");
    return;
  }
  inStep_ = true;
  time_.beginFrame(dt);
  runStarts();
  runFrameCalls(&Behaviour::Update, "Update");
  runSystems();
  scheduler_.ResumePass();
  timedCalls_.Fire(time_.TimeSinceStart(), [](Behaviour& owner, const std::function<void()>& fn) {
    try {
      fn();
    } catch (...) {
      LogThrow("A timed call", owner.Name());
    }
  });
  runFrameCalls(&Behaviour::LateUpdate, "LateUpdate");
  compactFrameList();
  endOfFrame();
  inStep_ = false;
}

// --- Behaviour lifecycle ---

void App::call(Behaviour& b, void (Behaviour::*fn)(), const char* what) {
  try {
    (b.*fn)();
  } catch (...) {
    LogThrow(what, b.Name());
  }
}

void App::reconcile(Behaviour& b) {
  if (b.inBuild_) return;
  const GameObject& o = b.GetGameObject();
  const bool live = !b.destroyed_ && !o.destroyed_;
  if (!b.awake_) {
    if (!live || !o.activeInHierarchy_) return;
    b.awake_ = true;
    call(b, &Behaviour::Awake, "Awake");
  }
  // Read again: Awake (or a call below, through a nested reconcile) may have changed the state.
  const bool enable = !b.destroyed_ && !o.destroyed_ && b.enabled_ && o.activeInHierarchy_;
  if (enable == b.notifiedEnabled_) return;
  b.notifiedEnabled_ = enable;
  if (enable) {
    if (b.started_) {
      addToFrameList(b);
    } else if (!b.startQueued_) {
      b.startQueued_ = true;
      startList_.push_back(&b);
    }
    call(b, &Behaviour::OnEnable, "OnEnable");
  } else {
    removeFromFrameList(b);
    call(b, &Behaviour::OnDisable, "OnDisable");
    scheduler_.StopAll(b);
  }
}

void App::addToFrameList(Behaviour& b) {
  if (b.frameIndex_ >= 0) return;
  b.frameIndex_ = static_cast<int32_t>(frameList_.size());
  frameList_.push_back(&b);
}

void App::removeFromFrameList(Behaviour& b) {
  if (b.frameIndex_ < 0) return;
  frameList_[static_cast<size_t>(b.frameIndex_)] = nullptr;
  b.frameIndex_ = -1;
  frameListHoles_ = true;
}

void App::compactFrameList() {
  if (!frameListHoles_) return;
  size_t kept = 0;
  for (Behaviour* b : frameList_) {
    if (!b) continue;
    b->frameIndex_ = static_cast<int32_t>(kept);
    frameList_[kept++] = b;
  }
  frameList_.resize(kept);
  frameListHoles_ = false;
}

void App::runStarts() {
  // Behaviours enabled by a Start are started in this same phase.
  for (size_t i = 0; i < startList_.size(); ++i) {
    Behaviour* b = startList_[i];
    if (!b) continue;
    b->startQueued_ = false;
    if (b->started_ || !b->notifiedEnabled_) continue;
    b->started_ = true;
    call(*b, &Behaviour::Start, "Start");
    if (b->notifiedEnabled_) addToFrameList(*b);
  }
  startList_.clear();
}

void App::runFrameCalls(void (Behaviour::*fn)(), const char* what) {
  // Behaviours added meanwhile wait for the next phase; removed ones leave a hole.
  const size_t count = frameList_.size();
  for (size_t i = 0; i < count; ++i) {
    if (Behaviour* b = frameList_[i]) call(*b, fn, what);
  }
}

void App::runSystems() {
  // Systems made meanwhile join from the next frame on; the list may grow under the loop.
  const size_t count = systems_.size();
  for (size_t i = 0; i < count; ++i) {
    try {
      systems_[i].Instance->AfterUpdate();
    } catch (const std::exception& e) {
      Log::Error(fmt::format("AfterUpdate of an App system threw: {}", e.what()));
    } catch (...) {
      Log::Error("AfterUpdate of an App system threw");
    }
  }
}

void App::refreshActivity(GameObject& top) {
  // The scratch list is shared by nested calls: each works on its own tail and cuts it off after.
  const size_t begin = activityScratch_.size();
  top.collectActivityChanges(activityScratch_);
  const size_t end = activityScratch_.size();
  for (size_t i = begin; i < end; ++i) {
    GameObject* o = activityScratch_[i];
    for (size_t c = 0; c < o->components_.size(); ++c) {
      if (Behaviour* b = o->components_[c]->asBehaviour()) reconcile(*b);
    }
  }
  activityScratch_.resize(begin);
}

void App::endBuild() {
  if (--buildDepth_ > 0) return;
  std::vector<Behaviour*> pending = std::move(buildPending_);
  buildPending_.clear();
  // A behaviour destroyed before the builder returned left a hole.
  for (Behaviour* b : pending) {
    if (b) b->inBuild_ = false;
  }
  for (Behaviour* b : pending) {
    if (b) reconcile(*b);
  }
}

// --- Objects ---

GameObject* App::CreateObject(std::string name, GameObject* parent) {
  if (parent && parent->destroyed_) {
    Log::Warning(fmt::format("\"{}\" made at the top level: its parent \"{}\" is destroyed", name, parent->name_));
    parent = nullptr;
  }
  std::unique_ptr<GameObject> object(new GameObject(*this, std::move(name)));
  GameObject* raw = object.get();
  if (parent) {
    raw->parent_ = parent;
    raw->activeInHierarchy_ = parent->activeInHierarchy_;
    parent->children_.push_back(std::move(object));
  } else {
    raw->scene_ = &scenes_->targetForNewRoot();
    raw->scene_->roots_.push_back(std::move(object));
  }
  return raw;
}

GameObject* App::instantiate(const std::shared_ptr<const Template>& source, GameObject* parent,
                             const GameObject* original) {
  beginBuild();
  GameObject* root = CreateObject(original ? original->name_ : source->Name(), parent);
  root->template_ = source;
  try {
    source->GetBuilder()(*root);
    if (original) {
      root->name_ = original->name_;
      root->layer_ = original->layer_;
      root->localPosition_ = original->localPosition_;
      root->localRotation_ = original->localRotation_;
      root->localScale_ = original->localScale_;
      root->SetActive(original->activeSelf_);
    }
    root->name_ += "(Clone)";
  } catch (...) {
    LogThrow("The builder of template \"" + source->Path() + "\"", root->name_);
    // Nothing of the tree has had a call yet, so it goes without any.
    destroyNow(*root);
    root = nullptr;
  }
  endBuild();
  return root;
}

GameObject* App::Instantiate(const std::shared_ptr<const Template>& source, GameObject* parent) {
  if (!source) return nullptr;
  return instantiate(source, parent, nullptr);
}

GameObject* App::Instantiate(std::string_view templatePath, GameObject* parent) {
  return Instantiate(resources_.Load<Template>(templatePath), parent);
}

GameObject* App::Instantiate(const GameObject& original, GameObject* parent) {
  if (!original.template_) {
    Log::Error(fmt::format("\"{}\" cannot be copied: it was not made from a template", original.name_));
    return nullptr;
  }
  return instantiate(original.template_, parent, &original);
}

GameObject* App::FindObject(std::string_view nameOrPath) const {
  std::vector<Scene*> scenes = scenes_->LoadedScenes();
  scenes.push_back(&scenes_->PersistentScene());
  const bool isPath = nameOrPath.find('/') != std::string_view::npos;
  if (isPath) {
    std::string_view path = nameOrPath;
    while (path.starts_with('/')) path.remove_prefix(1);
    const size_t slash = path.find('/');
    const std::string_view first = path.substr(0, slash);
    const std::string_view rest = slash == std::string_view::npos ? std::string_view{} : path.substr(slash + 1);
    for (Scene* s : scenes) {
      for (const auto& root : s->roots_) {
        if (root->name_ != first) continue;
        GameObject* found = rest.empty() ? root.get() : root->Find(rest);
        if (found && found->activeInHierarchy_) return found;
      }
    }
    return nullptr;
  }
  std::vector<GameObject*> walk;
  for (Scene* s : scenes) {
    for (const auto& root : s->roots_) {
      walk.clear();
      root->collectSubtree(walk);
      for (GameObject* o : walk) {
        if (o->activeInHierarchy_ && o->name_ == nameOrPath) return o;
      }
    }
  }
  return nullptr;
}

void App::Destroy(GameObject* object) {
  if (object && object->IsAlive() && !object->destroyed_) destroyQueue_.push_back(Doomed{object, nullptr});
}

void App::Destroy(Component* component) {
  if (component && component->IsAlive() && !component->destroyed_) destroyQueue_.push_back(Doomed{nullptr, component});
}

void Destroy(GameObject* object) {
  if (object) object->GetApp().Destroy(object);
}

void Destroy(Component* component) {
  if (component) component->GetApp().Destroy(component);
}

void App::destroyNow(GameObject& object) {
  if (object.destroyed_) return;
  std::vector<GameObject*> tree;
  object.collectSubtree(tree);
  for (GameObject* o : tree) o->destroyed_ = true;
  for (GameObject* o : tree) {
    for (size_t c = 0; c < o->components_.size(); ++c) {
      if (Behaviour* b = o->components_[c]->asBehaviour()) reconcile(*b);
    }
  }
  for (GameObject* o : tree) {
    for (size_t c = 0; c < o->components_.size(); ++c) {
      Behaviour* b = o->components_[c]->asBehaviour();
      if (b && b->awake_) call(*b, &Behaviour::OnDestroy, "OnDestroy");
    }
  }
  for (GameObject* o : tree) {
    for (auto& c : o->components_) retire(*c);
    o->markDead();
  }
  deadObjects_.push_back(object.detach());
}

void App::destroyNow(Component& component) {
  if (component.destroyed_ || component.owner_->destroyed_) return;
  component.destroyed_ = true;
  if (Behaviour* b = component.asBehaviour()) {
    reconcile(*b);
    if (b->awake_) call(*b, &Behaviour::OnDestroy, "OnDestroy");
  }
  retire(component);
  auto& list = component.owner_->components_;
  auto it = std::find_if(list.begin(), list.end(), [&](const auto& c) { return c.get() == &component; });
  deadComponents_.push_back(std::move(*it));
  list.erase(it);
}

void App::retire(Component& component) {
  component.destroyed_ = true;
  if (Behaviour* b = component.asBehaviour()) {
    scheduler_.StopAll(*b);
    timedCalls_.CancelAll(*b);
    removeFromFrameList(*b);
    if (b->startQueued_) std::replace(startList_.begin(), startList_.end(), b, static_cast<Behaviour*>(nullptr));
    b->startQueued_ = false;
    if (b->inBuild_) std::replace(buildPending_.begin(), buildPending_.end(), b, static_cast<Behaviour*>(nullptr));
  }
  component.markDead();
}

// --- End of frame, quit, start-up ---

void App::endOfFrame() {
  for (;;) {
    if (!destroyQueue_.empty()) {
      std::swap(destroyBatch_, destroyQueue_);
      for (Doomed& d : destroyBatch_) {
        if (GameObject* o = d.Target.Get()) destroyNow(*o);
        if (Component* c = d.Part.Get()) destroyNow(*c);
      }
      destroyBatch_.clear();
      continue;
    }
    if (scenes_->processNext()) continue;
    if (quitPending_) {
      quitPending_ = false;
      runQuitCalls();
      continue;
    }
    break;
  }
  freeDestroyed();
}

void App::freeDestroyed() {
  deadComponents_.clear();
  deadObjects_.clear();
  scenes_->freeUnloaded();
}

void App::AddStartupHook(std::function<void()> hook) { startupHooks_.push_back(std::move(hook)); }

void App::RunStartupHooks() {
  const std::vector<std::function<void()>> hooks = startupHooks_;
  for (const auto& hook : hooks) {
    try {
      hook();
    } catch (const std::exception& e) {
      Log::Error(fmt::format("A start-up hook threw: {}", e.what()));
    } catch (...) {
      Log::Error("A start-up hook threw");
    }
  }
}

void App::Quit() {
  if (quitRequested_) return;
  quitRequested_ = true;
  if (inStep_) {
    quitPending_ = true;
  } else {
    runQuitCalls();
  }
}

std::vector<Ref<Behaviour>> App::awakeActiveBehaviours() {
  std::vector<Scene*> scenes = scenes_->LoadedScenes();
  scenes.push_back(&scenes_->PersistentScene());
  std::vector<GameObject*> objects;
  for (Scene* s : scenes) {
    for (const auto& root : s->roots_) root->collectSubtree(objects);
  }
  std::vector<Ref<Behaviour>> behaviours;
  for (GameObject* o : objects) {
    if (!o->activeInHierarchy_) continue;
    for (auto& c : o->components_) {
      Behaviour* b = c->asBehaviour();
      if (b && b->awake_) behaviours.emplace_back(b);
    }
  }
  return behaviours;
}

void App::runQuitCalls() {
  for (auto& ref : awakeActiveBehaviours()) {
    if (Behaviour* b = ref.Get()) call(*b, &Behaviour::OnApplicationQuit, "OnApplicationQuit");
  }
}

void App::SetApplicationPaused(bool paused) {
  if (paused == paused_) return;
  paused_ = paused;
  for (auto& ref : awakeActiveBehaviours()) {
    Behaviour* b = ref.Get();
    if (!b) continue;
    try {
      b->OnApplicationPause(paused);
    } catch (...) {
      LogThrow("OnApplicationPause", b->Name());
    }
  }
}

}  // namespace engine
