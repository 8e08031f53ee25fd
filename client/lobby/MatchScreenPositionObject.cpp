#include "MatchScreenPositionObject.h"

#include "platform/engine/App.h"
#include "platform/engine/Sprite.h"

namespace Krothals {

ui::Vector2 MatchScreenPositionObject::Position() const {
  const ui::RectTransform* rect = Rect();
  return rect ? rect->AnchoredPosition : ui::Vector2{};
}

void MatchScreenPositionObject::SetPosition(ui::Vector2 position) {
  if (ui::RectTransform* rect = Rect()) rect->AnchoredPosition = position;
}

void MatchScreenPositionObject::SetBorder(ui::Color color) {
  if (ui::Image* border = Border.Get()) border->SetColor(color);
}

void MatchScreenPositionObject::SetIcon(const std::string& path) {
  if (ui::Image* icon = Icon.Get()) icon->SetSprite(GetApp().Resources().Load<engine::Sprite>(path));
}

void MatchScreenPositionObject::BuildTemplate(engine::GameObject& root) {
  engine::App& app = root.GetApp();
  root.AddComponent<ui::RectTransform>()->SizeDelta = {40, 40};
  auto* self = root.AddComponent<MatchScreenPositionObject>();
  auto* border = root.AddComponent<ui::Image>();
  border->RaycastTarget = false;
  self->Border = border;
  engine::GameObject* icon = app.CreateObject("Icon", &root);
  icon->AddComponent<ui::RectTransform>()->SizeDelta = {34, 34};
  auto* image = icon->AddComponent<ui::Image>();
  image->RaycastTarget = false;
  self->Icon = image;
}

std::shared_ptr<const engine::Template> MatchScreenPositionObject::MakeTemplate() {
  return std::make_shared<engine::Template>(BuildTemplate);
}

}  // namespace Krothals
