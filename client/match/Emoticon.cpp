#include "Emoticon.h"

#include <string>

#include "IngameController.h"
#include "client/shell/Extensions.h"
#include "client/shell/InstanceManager.h"
#include "platform/engine/App.h"
#include "platform/engine/Event.h"
#include "platform/engine/Resources.h"
#include "platform/render/Camera.h"
#include "platform/tween/Tween.h"
#include "platform/ui/RectTransform.h"

namespace Krothals {

namespace {

// The bubble's authored animation: each time it is enabled it scales its object up from nothing,
// holds, scales it back down, and then raises Completed.
class BubbleAnimation : public engine::Behaviour {
 public:
  engine::Event<> Completed;

 protected:
  void OnEnable() override {
    engine::GameObject& object = GetGameObject();
    tween::Kill(GetApp(), &object);
    object.SetLocalScale(engine::Vector3::Zero());
    tween::Scale(object, engine::Vector3::One(), Emoticon::kPopSeconds).SetEase(tween::Ease::OutBack);
    engine::Ref<BubbleAnimation> self(this);
    tween::Scale(object, engine::Vector3::Zero(), Emoticon::kShrinkSeconds)
        .SetDelay(Emoticon::kPopSeconds + Emoticon::kHoldSeconds)
        .SetEase(tween::Ease::InBack)
        .OnComplete([self] {
          if (self) self->Completed.Invoke();
        });
  }
  void OnDisable() override { tween::Kill(GetApp(), &GetGameObject()); }
};

}  // namespace

void Emoticon::Initialize(engine::GameObject* follow, engine::Vector3 followOffset, int32_t index) {
  IngameController* controller = IngameController::Instance();
  if (engine::GameObject* root = controller ? controller->ThreeDUIRootTransform.Get() : nullptr)
    GetGameObject().SetParent(root, false);
  followObject = follow;
  offset = followOffset;
  if (ui::Image* image = Image.Get()) image->SetSprite(HasImage(index) ? Images[static_cast<size_t>(index)] : nullptr);
}

void Emoticon::UpdatePosition() {
  engine::GameObject* follow = followObject.Get();
  auto* rect = GetComponent<ui::RectTransform>();
  const ui::Canvas* canvas = rect ? rect->RootCanvas() : nullptr;
  if (!follow || !canvas || !render::Camera::Main(GetApp())) return;
  rect->SetLocalPosition(EngineUIExtensions::GetLocalPositionFromWorldPosition(*canvas, follow->Position() + offset));
}

void Emoticon::OnTweenCompleted() {
  followObject.Reset();
  InstanceManager::ReturnOrDestroy(&GetGameObject());
}

void Emoticon::BuildTemplate(engine::GameObject& root) {
  engine::App& app = root.GetApp();
  root.AddComponent<ui::RectTransform>()->SizeDelta = {96, 96};
  auto* self = root.AddComponent<Emoticon>();
  engine::GameObject* bubble = app.CreateObject("Bubble", &root);
  bubble->AddComponent<ui::RectTransform>()->Stretch();
  bubble->AddComponent<ui::Image>()->SetSprite(app.Resources().Load<engine::Sprite>("Sprites/Emoticon/Bubble"));
  engine::GameObject* face = app.CreateObject("Image", bubble);
  auto* faceRect = face->AddComponent<ui::RectTransform>();
  faceRect->SizeDelta = {72, 72};
  faceRect->AnchoredPosition = {0, 6};
  self->Image = face->AddComponent<ui::Image>();
  for (int32_t i = 0; i < kFaceCount; ++i)
    self->Images.push_back(app.Resources().Load<engine::Sprite>(kSpritePath + std::to_string(i)));
  engine::Ref<Emoticon> owner(self);
  bubble->AddComponent<BubbleAnimation>()->Completed.Add([owner] {
    if (owner) owner->OnTweenCompleted();
  });
}

}  // namespace Krothals
