#include "AlertMessage.h"

#include "CanvasGroupFade.h"
#include "platform/engine/App.h"
#include "platform/tween/Tween.h"
#include "platform/ui/RectTransform.h"

namespace Krothals {

void AlertMessage::ShowAlert(const std::string& text) {
  ui::CanvasGroup* group = AlertGroup.Get();
  if (ui::Text* label = AlertText.Get()) label->Value = text;
  if (!group) return;
  engine::App& app = GetApp();
  engine::GameObject& object = group->GetGameObject();
  // The running fades (and the scale-in) have the group as their target.
  tween::Kill(app, static_cast<const engine::Object*>(group));
  tween::Kill(app, &object);
  object.SetLocalScale(engine::Vector3::Zero());
  group->Alpha = 0;
  tween::Scale(object, engine::Vector3::One(), kShowSeconds);
  FadeCanvasGroup(*group, 1.0f, kShowSeconds);
  FadeCanvasGroup(*group, 0.0f, kFadeSeconds).SetDelay(kHoldSeconds);
}

AlertMessage* AlertMessage::Build(engine::GameObject& parent) {
  engine::App& app = parent.GetApp();
  engine::GameObject* root = app.CreateObject("AlertMessage", &parent);
  root->AddComponent<ui::RectTransform>()->Stretch();
  engine::GameObject* group = app.CreateObject("AlertGroup", root);
  group->AddComponent<ui::RectTransform>()->SizeDelta = {800, 120};
  auto* canvasGroup = group->AddComponent<ui::CanvasGroup>();
  canvasGroup->Alpha = 0;
  engine::GameObject* label = app.CreateObject("AlertText", group);
  label->AddComponent<ui::RectTransform>()->Stretch();
  auto* text = label->AddComponent<ui::Text>();
  engine::GameObject* showdown = app.CreateObject("Showdown", root);
  showdown->SetActive(false);
  engine::GameObject* start = app.CreateObject("Start", root);
  start->SetActive(false);
  auto* alert = root->AddComponent<AlertMessage>();
  alert->AlertGroup = canvasGroup;
  alert->AlertText = text;
  alert->Showdown = showdown;
  alert->Start = start;
  return alert;
}

}  // namespace Krothals
