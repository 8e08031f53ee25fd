#include "SpeechBubble.h"

#include "platform/engine/App.h"
#include "platform/ui/Image.h"
#include "platform/ui/RectTransform.h"

namespace Krothals {

void SpeechBubble::SetDirection(DirectionType direction) {
  for (const DirectionObejct& entry : DirectionObejcts) {
    if (engine::GameObject* object = entry.DirectionObject.Get()) object->SetActive(entry.DirectionType == direction);
  }
}

SpeechBubble* SpeechBubble::Build(engine::GameObject& parent, DirectionType direction) {
  engine::App& app = parent.GetApp();
  engine::GameObject* root = app.CreateObject("SpeechBubble", &parent);
  root->AddComponent<ui::RectTransform>()->SizeDelta = {640, 180};
  root->AddComponent<ui::Image>();
  engine::GameObject* label = app.CreateObject("Text", root);
  auto* labelRect = label->AddComponent<ui::RectTransform>();
  labelRect->Stretch();
  auto* text = label->AddComponent<ui::Text>();

  auto* bubble = root->AddComponent<SpeechBubble>();
  bubble->Text = text;
  struct Side {
    const char* Name;
    DirectionType Type;
    ui::Vector2 At;
  };
  const Side sides[] = {{"Top", DirectionType::Top, {0, 100}},
                        {"Bottom", DirectionType::Bottom, {0, -100}},
                        {"Left", DirectionType::Left, {-330, 0}},
                        {"Right", DirectionType::Right, {330, 0}}};
  for (const Side& side : sides) {
    engine::GameObject* pointer = app.CreateObject(side.Name, root);
    auto* rect = pointer->AddComponent<ui::RectTransform>();
    rect->AnchoredPosition = side.At;
    rect->SizeDelta = {32, 32};
    pointer->AddComponent<ui::Image>();
    bubble->DirectionObejcts.push_back({side.Type, pointer});
  }
  bubble->SetDirection(direction);
  return bubble;
}

}  // namespace Krothals
