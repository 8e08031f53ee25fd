#include "EntityViewUpdater.h"

#include <fmt/format.h>

#include <algorithm>

#include "platform/engine/App.h"
#include "platform/engine/Log.h"
#include "platform/simkit/AssetId.h"
#include "platform/simkit/ComponentRegistry.h"
#include "platform/simkit/EntityPrototype.h"
#include "platform/simkit/FrameContext.h"
#include "platform/simkit/KitPrototypes.h"
#include "platform/simkit/Map.h"
#include "platform/simkit/Transform2D.h"

namespace views {

namespace {

constexpr float kDegreesPerRadian = 57.29578f;

// A frame whose layout has a View store (every game that registers the kit's components).
bool HasViewStore(const simkit::Frame& frame) {
  const int32_t id = simkit::ComponentTypeId<simkit::View>::Value;
  return id >= 0 && static_cast<size_t>(id) < frame.Layout().Stores.size();
}

void FileTemplates(const simkit::ComponentPrototypeList& components, std::unordered_map<uint64_t, std::string>& out) {
  for (const auto& component : components) {
    const auto* view = dynamic_cast<const simkit::View_Prototype*>(component.get());
    if (!view || view->Template.empty()) continue;
    if (auto id = simkit::AssetIdOfPath(view->Template)) out.emplace(*id, view->Template);
  }
}

}  // namespace

void EntityViewUpdater::collect(simkit::Frame& frame, simkit::ViewBindMode mode, std::vector<Wanted>& out) const {
  if (!HasViewStore(frame)) return;
  frame.ForEach<simkit::View>([&](simkit::EntityRef entity, simkit::View& view) {
    if (view.BindMode == mode && view.Template != 0) out.push_back({entity, mode, view.Template});
  });
}

void EntityViewUpdater::refreshTemplates(const simkit::Frame& frame) {
  const simkit::FrameContext* context = frame.Context();
  const simkit::AssetDB* db = context ? context->Assets.get() : nullptr;
  if (db == templatesOf_.get()) return;
  templatesOf_ = context ? context->Assets : nullptr;
  templates_.clear();
  if (!db) return;
  for (const simkit::Asset* asset : db->All()) {
    if (const auto* prototype = dynamic_cast<const simkit::EntityPrototype*>(asset)) {
      FileTemplates(prototype->Components, templates_);
    } else if (const auto* map = dynamic_cast<const simkit::Map*>(asset)) {
      for (const auto& placed : map->Entities) FileTemplates(placed.Components, templates_);
    }
  }
}

void EntityViewUpdater::Refresh(simkit::Runner* runner) {
  if (!runner || runner->Stopped()) return;
  Refresh(runner->VerifiedFrame(), runner->PredictedFrame());
}

void EntityViewUpdater::Refresh(simkit::Frame& verified, simkit::Frame& predicted) {
  verified_ = &verified;
  predicted_ = &predicted;
  refreshTemplates(predicted);

  std::vector<Wanted> wanted;
  collect(verified, simkit::ViewBindMode::Verified, wanted);
  collect(predicted, simkit::ViewBindMode::Predicted, wanted);
  std::map<Key, const Wanted*> wantedByKey;
  for (const Wanted& w : wanted) wantedByKey.emplace(Key{w.Entity.Index, w.Entity.Version, w.Mode, w.Template}, &w);

  // Destroyed notices first, so that a view freed here can be reused by a new entity below.
  for (auto it = views_.begin(); it != views_.end();) {
    if (wantedByKey.count(it->first) && it->second) {
      ++it;
      continue;
    }
    engine::Ref<EntityView> view = it->second;
    it = views_.erase(it);
    if (view) release(*view);
  }
  for (const Wanted& w : wanted) {
    const Key key{w.Entity.Index, w.Entity.Version, w.Mode, w.Template};
    if (!views_.count(key)) make(w);
  }
  for (auto& [key, view] : views_) {
    if (EntityView* v = view.Get()) place(*v);
  }
}

void EntityViewUpdater::Reset() {
  // The frames may be gone already: the notices' listeners find none.
  verified_ = nullptr;
  predicted_ = nullptr;
  std::map<Key, engine::Ref<EntityView>> views;
  views.swap(views_);
  for (auto& [key, view] : views) {
    if (EntityView* v = view.Get()) release(*v);
  }
  templatesOf_.reset();
  templates_.clear();
}

EntityView* EntityViewUpdater::GetView(simkit::EntityRef entity) const {
  if (entity.IsNone()) return nullptr;
  auto it = views_.lower_bound(Key{entity.Index, entity.Version, simkit::ViewBindMode::Verified, 0});
  for (; it != views_.end() && std::get<0>(it->first) == entity.Index && std::get<1>(it->first) == entity.Version; ++it) {
    if (EntityView* view = it->second.Get()) return view;
  }
  return nullptr;
}

int32_t EntityViewUpdater::PooledCount(std::string_view templatePath) const {
  const auto id = simkit::AssetIdOfPath(templatePath);
  if (!id) return 0;
  auto it = pool_.find(*id);
  if (it == pool_.end()) return 0;
  return static_cast<int32_t>(std::count_if(it->second.begin(), it->second.end(), [](const auto& o) { return bool(o); }));
}

engine::GameObject& EntityViewUpdater::poolHolder() {
  if (!poolHolder_) {
    engine::GameObject* holder = GetApp().CreateObject("EntityViewPool", &GetGameObject());
    holder->SetActive(false);
    poolHolder_ = holder;
  }
  return *poolHolder_;
}

void EntityViewUpdater::release(EntityView& view) {
  const simkit::EntityRef entity = view.entity_;
  view.OnEntityDestroyed(entity);
  // A listener may have destroyed the view: it then goes at the end of the frame, and its pool
  // entry with it.
  view.entity_ = simkit::EntityRef::None();
  engine::GameObject& object = view.GetGameObject();
  object.SetParent(&poolHolder(), false);
  pool_[view.template_].emplace_back(&object);
}

void EntityViewUpdater::make(const Wanted& wanted) {
  engine::GameObject* object = nullptr;
  auto& free = pool_[wanted.Template];
  while (!free.empty() && !object) {
    object = free.back().Get();
    free.pop_back();
  }
  if (!object) {
    auto path = templates_.find(wanted.Template);
    if (path == templates_.end()) {
      if (warned_.insert(wanted.Template).second)
        engine::Log::Warning(fmt::format("No entity prototype names the view template of id {:016x}; its entities have no view",
                                         wanted.Template));
      return;
    }
    object = GetApp().Instantiate(path->second, &poolHolder());
    if (!object) {
      if (warned_.insert(wanted.Template).second)
        engine::Log::Warning(fmt::format("No view template \"{}\"; its entities have no view", path->second));
      return;
    }
  }
  EntityView* view = object->GetComponent<EntityView>();
  if (!view) view = object->AddComponent<EntityView>();
  view->updater_ = this;
  view->template_ = wanted.Template;
  view->entity_ = wanted.Entity;
  view->mode_ = wanted.Mode;
  views_[Key{wanted.Entity.Index, wanted.Entity.Version, wanted.Mode, wanted.Template}] = view;
  place(*view);
  // Under the updater's object the view becomes active: Awake (the first time) and OnEnable run
  // before the instantiated notice.
  object->SetParent(&GetGameObject(), false);
  view->OnEntityInstantiated(wanted.Entity, wanted.Mode);
}

void EntityViewUpdater::place(EntityView& view) {
  simkit::Frame* frame = view.mode_ == simkit::ViewBindMode::Verified ? verified_ : predicted_;
  if (!frame) return;
  const auto* transform = frame->TryGet<simkit::Transform2D>(view.entity_);
  if (!transform) return;
  engine::GameObject& object = view.GetGameObject();
  object.SetLocalPosition(engine::Vector3{transform->Position.X.AsFloat(), 0.0f, transform->Position.Y.AsFloat()});
  object.SetLocalEulerAngles(engine::Vector3{0.0f, -transform->Rotation.AsFloat() * kDegreesPerRadian, 0.0f});
}

void EntityViewUpdater::OnDestroy() {
  views_.clear();
  pool_.clear();
  verified_ = nullptr;
  predicted_ = nullptr;
}

}  // namespace views
