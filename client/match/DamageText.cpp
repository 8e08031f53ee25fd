#include "DamageText.h"

#include <string>

#include "client/shell/InstanceManager.h"
#include "platform/engine/App.h"
#include "platform/engine/GameObject.h"
#include "platform/ui/RectTransform.h"

namespace Krothals {

ui::Color DamageText::ColorOf(Type type) {
  switch (type) {
    case Type::HurtDamage:
      return {1, 0, 0, 1};
    case Type::Healed:
      return {0, 1, 0, 1};
    case Type::HitDamage:
      break;
  }
  return {1, 1, 1, 1};
}

void DamageText::SetText(int32_t value, Type type) {
  if (ui::Text* t = text.Get()) {
    t->Value = std::to_string(value);
    t->SetColor(ColorOf(type));
  }
  StopRoutine(routine);
  routine = StartRoutine(animate(this));
}

void DamageText::move(float dy) {
  engine::GameObject& object = GetGameObject();
  if (auto* rect = object.GetComponent<ui::RectTransform>()) {
    rect->SetLocalPosition(rect->LocalPosition() + ui::Vector2{0, dy});
  } else {
    engine::Vector3 p = object.LocalPosition();
    p.Y += dy;
    object.SetLocalPosition(p);
  }
}

engine::Routine DamageText::animate(DamageText* self) {
  engine::Time& time = self->GetApp().Time();
  for (double t = 0; t < kRiseSeconds; t += time.DeltaTime()) {
    co_await engine::WaitNextFrame();
    self->move(kRiseSpeed * static_cast<float>(time.DeltaTime()));
  }
  for (double t = 0; t < kFallSeconds; t += time.DeltaTime()) {
    co_await engine::WaitNextFrame();
    self->move(-kFallSpeed * static_cast<float>(time.DeltaTime()));
    if (ui::Text* text = self->text.Get()) {
      ui::Color c = text->GetColor();
      c.A = 1.0f - static_cast<float>(t + time.DeltaTime());
      text->SetColor(c);
    }
  }
  InstanceManager::ReturnOrDestroy(&self->GetGameObject());
}

void DamageText::OnDisable() { routine = {}; }

void DamageText::BuildTemplate(engine::GameObject& root) {
  root.AddComponent<ui::RectTransform>()->SizeDelta = {200, 40};
  auto* self = root.AddComponent<DamageText>();
  engine::GameObject* label = root.GetApp().CreateObject("Text", &root);
  label->AddComponent<ui::RectTransform>()->Stretch();
  self->text = label->AddComponent<ui::Text>();
}

}  // namespace Krothals
