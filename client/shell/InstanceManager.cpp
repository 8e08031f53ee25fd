#include "InstanceManager.h"

#include <fmt/core.h>

#include "platform/engine/App.h"
#include "platform/engine/Log.h"

namespace Krothals {

namespace {

uint64_t nextIdentity = 1;

// The cache's key: paths compare ordinally ignoring ASCII case, as the engine's resources do.
std::string CacheKey(std::string_view path) {
  std::string key(path);
  for (char& c : key) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return key;
}

}  // namespace

void InstanceManager::Awake() {
  identity = nextIdentity++;
  engine::App& app = GetApp();
  deactivatedObjectContainer = app.CreateObject("Deactivated Objects", &GetGameObject());
  deactivatedObjectContainer->SetActive(false);
  sceneUnloaded = app.Scenes().SceneUnloaded.Add([this](engine::Scene& scene) { onSceneUnloaded(scene); });
}

void InstanceManager::OnDestroy() {
  GetApp().Scenes().SceneUnloaded.Remove(sceneUnloaded);
  SuperObject::Behaviour<InstanceManager>::OnDestroy();
}

std::shared_ptr<engine::Resource> InstanceManager::cachedResource(std::string_view path) {
  std::string key = CacheKey(path);
  if (auto it = sourceLists.find(key); it != sourceLists.end()) return it->second;
  std::shared_ptr<engine::Resource> loaded = GetApp().Resources().LoadResource(path);
  sourceLists.emplace(std::move(key), loaded);
  return loaded;
}

void InstanceManager::logWrongType(std::string_view path, const engine::Resource& found, const std::string& wanted) {
  engine::Log::Error(fmt::format("Resource \"{}\" is a {}, not a {}", path, TypeName(typeid(found)), wanted));
}

void InstanceManager::logNoComponent(std::string_view path, const std::string& wanted) {
  engine::Log::Error(fmt::format("No {} from the template \"{}\"", wanted, path));
}

engine::GameObject* InstanceManager::GetFromResources(std::string_view path) {
  std::shared_ptr<engine::Template> source = GetResource<engine::Template>(path);
  return source ? GetFromSource(source) : nullptr;
}

void InstanceManager::GetFromResources(engine::Ref<engine::GameObject>& object, std::string_view path) {
  if (!object) object = GetFromResources(path);
}

engine::GameObject* InstanceManager::GetFromSource(const std::shared_ptr<const engine::Template>& source) {
  if (!source) return nullptr;
  ManagedInstance* marker = nullptr;
  {
    // References into the map stay valid while it grows; the vector is not held past the engine
    // calls below, which may take copies themselves.
    Pool& pool = objectLists[source.get()];
    if (!pool.Source) pool.Source = source;
    for (size_t i = pool.Copies.size(); i-- > 0;) {
      ManagedInstance* m = pool.Copies[i].Get();
      if (!m) {
        pool.Copies.erase(pool.Copies.begin() + static_cast<std::ptrdiff_t>(i));
        continue;
      }
      if (!m->taken) {
        marker = m;
        break;
      }
    }
  }
  if (!marker) {
    engine::GameObject* copy = GetApp().Instantiate(source);
    if (!copy) return nullptr;
    marker = copy->AddComponent<ManagedInstance>();
    marker->owner = identity;
    objectLists[source.get()].Copies.emplace_back(marker);
  }
  marker->taken = true;
  engine::GameObject& copy = marker->GetGameObject();
  copy.SetParent(nullptr, false);
  return &copy;
}

void InstanceManager::Return(engine::GameObject* object) {
  engine::GameObject* holder = deactivatedObjectContainer.Get();
  if (object && holder) giveBack(*object, *holder);
}

void InstanceManager::giveBack(engine::GameObject& object, engine::GameObject& holder) {
  // Reverse pre-order: the last child's tree first, the object itself last. Moving a child away
  // leaves the indices of the earlier ones as they were.
  for (int32_t i = object.ChildCount(); i-- > 0;) {
    if (i < object.ChildCount()) giveBack(*object.Child(i), holder);
  }
  ManagedInstance* marker = object.GetComponent<ManagedInstance>();
  if (marker && marker->owner == identity && marker->taken) {
    marker->taken = false;
    object.SetParent(&holder, false);
  }
}

void InstanceManager::Return(engine::Ref<engine::GameObject>& object) {
  Return(object.Get());
  object.Reset();
}

void InstanceManager::ReturnOrDestroy(engine::GameObject* object) {
  if (!object) return;
  if (object->GetComponent<ManagedInstance>()) {
    if (InstanceManager* manager = Instance()) manager->Return(object);
  } else {
    engine::Destroy(object);
  }
}

void InstanceManager::onSceneUnloaded(engine::Scene& scene) {
  engine::GameObject* holder = deactivatedObjectContainer.Get();
  if (!holder) return;
  // Collected first: moving a copy calls its OnDisable, which may use the pool.
  std::vector<engine::Ref<ManagedInstance>> leaving;
  for (const auto& [source, pool] : objectLists) {
    for (const engine::Ref<ManagedInstance>& copy : pool.Copies) {
      const ManagedInstance* m = copy.Get();
      if (m && m->taken && m->GetGameObject().GetScene() == &scene) leaving.push_back(copy);
    }
  }
  for (const engine::Ref<ManagedInstance>& copy : leaving) {
    ManagedInstance* m = copy.Get();
    if (!m || !m->taken) continue;
    m->taken = false;
    m->GetGameObject().SetParent(holder, false);
  }
}

}  // namespace Krothals
