#include "SuperObject.h"

#include <fmt/core.h>

namespace Krothals {

SuperObject* SuperObject::Instance() {
  if (SuperObject* live = instance.Get()) return live;
  engine::App* app = engine::App::Current();
  if (!app) return nullptr;
  const std::string_view path = *PathAttribute<SuperObject>::GetPath();
  engine::GameObject* copy = app->Instantiate(path);
  if (!copy) {
    engine::Log::Error(fmt::format("SuperObject template not found: {}", path));
    return nullptr;
  }
  app->Scenes().DontDestroyOnLoad(copy);
  SuperObject* root = copy->GetComponent<SuperObject>();
  if (!root) {
    engine::Log::Error("SuperObject component not found!");
    // The next read tries again with a fresh copy; this one must not pile up.
    engine::Destroy(copy);
    return nullptr;
  }
  instance = root;
  return root;
}

void SuperObject::OnRuntimeInitialize() { Instance(); }

void SuperObject::BuildTemplate(engine::GameObject& root) { root.AddComponent<SuperObject>(); }

engine::GameObject* SuperObject::ManagerParent(engine::App& app) {
  if (SuperObject* root = Instance()) return &root->GetGameObject();
  if (!holder) {
    holder = app.CreateObject("Managers");
    app.Scenes().DontDestroyOnLoad(holder.Get());
  }
  return holder.Get();
}

}  // namespace Krothals
