#include "BottomTextPanel.h"

#include "platform/engine/App.h"
#include "platform/ui/RectTransform.h"

namespace Krothals {

void BottomTextPanel::SetText(const std::string& text) {
  ui::Text* label = Text.Get();
  if (!label) return;
  engine::GameObject& object = label->GetGameObject();
  object.SetActive(false);
  object.SetActive(true);
  label->Value = text;
}

BottomTextPanel* BottomTextPanel::Build(engine::GameObject& parent) {
  engine::App& app = parent.GetApp();
  engine::GameObject* root = app.CreateObject("BottomTextPanel", &parent);
  auto* rect = root->AddComponent<ui::RectTransform>();
  rect->AnchorMin = {0.5f, 0};
  rect->AnchorMax = {0.5f, 0};
  rect->Pivot = {0.5f, 0};
  rect->AnchoredPosition = {0, 40};
  rect->SizeDelta = {1200, 90};
  engine::GameObject* label = app.CreateObject("Text", root);
  label->AddComponent<ui::RectTransform>()->Stretch();
  auto* panel = root->AddComponent<BottomTextPanel>();
  panel->Text = label->AddComponent<ui::Text>();
  return panel;
}

}  // namespace Krothals
