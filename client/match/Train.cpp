#include "Train.h"

#include "Character.h"
#include "Player.h"
#include "client/shell/Extensions.h"
#include "client/shell/InstanceManager.h"
#include "platform/engine/App.h"
#include "platform/simkit/Runner.h"
#include "platform/views/EventSubscription.h"
#include "simulation/model/Character.h"
#include "simulation/model/Train.h"

namespace Krothals {

void TrainContainer::Awake() {
  if (simkit::Runner* runner = simkit::Runner::Default())
    views::Subscribe<Sim::EventCharacterDamaged>(runner->Events(), *this, [this](const Sim::EventCharacterDamaged& e) {
      views::EntityView* view = entityView.Get();
      if (view && e.Target == view->EntityRef()) flashing = Character::kFlashSeconds;
    });
  materialController = SceneObjectExtensions::GetOrAddComponent<MaterialController>(GetGameObject());
  materialController->Initialize(GetGameObject());
}

void TrainContainer::OnEnable() {
  InstanceManager* pool = InstanceManager::Instance();
  if (!pool) return;
  pool->GetFromResources(overHeadUi, OverHeadUI::TemplatePath.Path);
  if (OverHeadUI* bar = overHeadUi.Get()) {
    bar->Initialize(&GetGameObject(), engine::Vector3{0, 0, 4.5f});
    bar->GetGameObject().SetActive(true);
  }
}

void TrainContainer::OnDisable() {
  if (MaterialController* materials = materialController.Get()) materials->Restore();
  if (InstanceManager* pool = InstanceManager::Instance()) pool->Return(overHeadUi);
  overHeadUi.Reset();
}

void TrainContainer::Update() {
  views::EntityView* view = entityView.Get();
  Sim::Frame* frame = PredictedFrameOf(view);
  const auto* car = frame ? frame->TryGet<Sim::Character>(view->EntityRef()) : nullptr;
  if (!car) return;
  if (MaterialController* materials = materialController.Get())
    ApplyHitFlash(*materials, flashing, static_cast<float>(GetApp().Time().DeltaTime()));
  if (OverHeadUI* bar = overHeadUi.Get()) bar->UpdateData(*frame, *car);
}

TrainContainer* Train::Container() const { return GetGameObject().GetComponentInChildren<TrainContainer>(true); }

void Train::Awake() {
  entityView = GetComponent<views::EntityView>();
  if (views::EntityView* view = entityView.Get())
    instantiatedId = view->EntityInstantiated.Add([this](views::EntityView&) {
      // A pooled car view bound to another car takes that car's body.
      if (engine::GameObject* old = body.Get()) {
        old->SetParent(nullptr, false);
        engine::Destroy(old);
      }
      body.Reset();
      pendingBuild = true;
    });
}

void Train::OnDestroy() {
  if (views::EntityView* view = entityView.Get()) view->EntityInstantiated.Remove(instantiatedId);
}

void Train::Update() {
  views::EntityView* view = entityView.Get();
  Sim::Frame* frame = BoundFrameOf(view);
  if (!pendingBuild || !frame) return;
  pendingBuild = false;
  if (!subscribed) {
    subscribed = true;
    if (simkit::Runner* runner = simkit::Runner::Default())
      views::Subscribe<Sim::EventCharacterEvent>(runner->Events(), *this,
                                                 [this](const Sim::EventCharacterEvent& e) { onCharacterEvent(e); });
  }
  if (const auto* train = frame->TryGet<Sim::Train>(view->EntityRef()))
    body = InstantiatePlain(GetApp(), std::string(kBodyPath) + (train->TrainType == Sim::TrainType::Head ? "Head" : "Normal"),
                            &GetGameObject());
}

void Train::onCharacterEvent(const Sim::EventCharacterEvent& e) {
  views::EntityView* view = entityView.Get();
  if (!view || e.Target != view->EntityRef()) return;
  Sim::Frame* frame = BoundFrameOf(view);
  if (e.EventType == Sim::CharacterEventType::CreateContainer) {
    if (!frame || !frame->Has<Sim::Character>(view->EntityRef())) return;
    InstanceManager* pool = InstanceManager::Instance();
    engine::GameObject* container = pool ? pool->GetFromResources(TrainContainer::TemplatePath) : nullptr;
    if (!container) return;
    SceneObjectExtensions::GetOrAddComponent<TrainContainer>(*container)->Initialize(view);
    container->SetParent(&GetGameObject(), false);
    container->SetLocalRotation(engine::Quaternion::Identity());
  } else if (e.EventType == Sim::CharacterEventType::DestroyContainer) {
    TrainContainer* container = Container();
    if (!container) return;
    TakePooledAt(kLuggageEffectPath, GetGameObject().Position());
    if (InstanceManager* pool = InstanceManager::Instance()) pool->Return(container);
  }
}

}  // namespace Krothals
