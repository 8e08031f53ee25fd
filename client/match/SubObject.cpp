#include "SubObject.h"

#include "Character.h"
#include "IngameController.h"
#include "Player.h"
#include "platform/engine/App.h"
#include "platform/render/Renderer.h"
#include "simulation/model/SubObject.h"

namespace Krothals {

void SubObject::Awake() {
  entityView = GetComponent<views::EntityView>();
  if (views::EntityView* view = entityView.Get())
    instantiatedId = view->EntityInstantiated.Add([this](views::EntityView&) {
      // A pooled view bound to another sub-object shows that one's model.
      if (engine::GameObject* old = model.Get()) {
        old->SetParent(nullptr, false);
        engine::Destroy(old);
      }
      model.Reset();
      animator.Reset();
      pendingBuild = true;
    });
}

void SubObject::OnDestroy() {
  if (views::EntityView* view = entityView.Get()) view->EntityInstantiated.Remove(instantiatedId);
}

void SubObject::build() {
  views::EntityView* view = entityView.Get();
  Sim::Frame* frame = PredictedFrameOf(view);
  const auto* sub = frame ? frame->TryGet<Sim::SubObject>(view->EntityRef()) : nullptr;
  if (!sub) return;
  if (sub->Type == Sim::SubObjectType::BomberPassive) {
    if (engine::GameObject* effect = InstantiatePlain(GetApp(), std::string(kModelPath) + "bomberPassive_effect", nullptr))
      effect->SetPosition(GetGameObject().Position());
  } else if (sub->Type == Sim::SubObjectType::BomberSkill) {
    engine::GameObject* mine = InstantiatePlain(GetApp(), std::string(kModelPath) + "bomberSkill", &GetGameObject());
    if (!mine) return;
    model = mine;
    animator = mine->GetComponentInChildren<render::Animator>(true);
    IngameController* controller = IngameController::Instance();
    const bool own = controller && sub->EntityRef == controller->CurrentReference();
    if (engine::GameObject* shadow = mine->Find("Shadow"))
      if (auto* sprite = shadow->GetComponent<render::SpriteRenderer>())
        sprite->Color = own ? engine::Color{0, 1, 0, 1} : engine::Color{1, 0, 0, 1};
  }
}

void SubObject::Update() {
  views::EntityView* view = entityView.Get();
  if (!PredictedFrameOf(view)) return;
  if (pendingBuild) {
    pendingBuild = false;
    build();
  }
  Sim::Frame* frame = PredictedFrameOf(view);
  const auto* sub = frame->TryGet<Sim::SubObject>(view->EntityRef());
  render::Animator* a = animator.Get();
  if (a && sub && sub->Type == Sim::SubObjectType::BomberSkill && sub->LifeTime.RawValue <= 65536) a->SetTrigger("Warning");
}

}  // namespace Krothals
