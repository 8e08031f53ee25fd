#include "TalkPanel.h"

#include "platform/engine/App.h"
#include "platform/ui/EventSystem.h"
#include "platform/ui/RectTransform.h"

namespace Krothals {

void TalkPanel::setShown(bool shown) {
  if (ui::Image* icon = Icon.Get()) icon->GetGameObject().SetActive(shown);
  if (Krothals::SpeechBubble* bubble = SpeechBubble.Get()) bubble->GetGameObject().SetActive(shown);
}

void TalkPanel::SetTalk(Sim::NPCType npcType, const std::string& text) {
  textTime = textMinTime;
  setShown(false);
  if (ui::Image* icon = Icon.Get()) icon->SetSprite(npcType == Sim::NPCType::BossNPC ? BossNPCSprite : NormalNPCSprite);
  if (ui::Text* label = Text.Get()) label->Value = text;
  setShown(true);
}

void TalkPanel::Update() {
  // The touch is judged by the time left when the frame began: a touch in the frame in which the
  // time runs out is still too early.
  if (textTime <= 0) {
    if (ui::EventSystem::Of(GetApp()).PressedThisFrame()) setShown(false);
  } else {
    textTime -= static_cast<float>(GetApp().Time().DeltaTime());
  }
}

TalkPanel* TalkPanel::Build(engine::GameObject& parent) {
  engine::App& app = parent.GetApp();
  engine::GameObject* root = app.CreateObject("TalkPanel", &parent);
  root->AddComponent<ui::RectTransform>()->Stretch();

  engine::GameObject* icon = app.CreateObject("Icon", root);
  auto* iconRect = icon->AddComponent<ui::RectTransform>();
  iconRect->AnchoredPosition = {-420, 260};
  iconRect->SizeDelta = {180, 180};
  auto* image = icon->AddComponent<ui::Image>();
  image->RaycastTarget = false;
  icon->SetActive(false);

  Krothals::SpeechBubble* bubble = SpeechBubble::Build(*root, SpeechBubble::DirectionType::Left);
  auto* bubbleRect = bubble->GetGameObject().GetComponent<ui::RectTransform>();
  bubbleRect->AnchoredPosition = {0, 260};
  // Taps go through to the controls below: any touch closes the talk, wherever it lands.
  if (auto* back = bubble->GetGameObject().GetComponent<ui::Image>()) back->RaycastTarget = false;
  for (const auto& pointer : bubble->DirectionObejcts) {
    if (engine::GameObject* o = pointer.DirectionObject.Get()) o->GetComponent<ui::Image>()->RaycastTarget = false;
  }
  bubble->GetGameObject().SetActive(false);

  auto* panel = root->AddComponent<TalkPanel>();
  panel->Icon = image;
  panel->SpeechBubble = bubble;
  panel->Text = bubble->Text;
  panel->NormalNPCSprite = app.Resources().Load<engine::Sprite>(kNormalNPCSpritePath);
  panel->BossNPCSprite = app.Resources().Load<engine::Sprite>(kBossNPCSpritePath);
  return panel;
}

}  // namespace Krothals
