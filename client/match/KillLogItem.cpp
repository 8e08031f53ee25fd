#include "KillLogItem.h"

#include "client/shell/InstanceManager.h"
#include "CanvasGroupFade.h"
#include "platform/engine/App.h"
#include "platform/engine/Sprite.h"
#include "platform/tween/Tween.h"
#include "platform/ui/RectTransform.h"

namespace Krothals {

namespace {

void ShowIcon(ui::Image* image, const std::optional<std::string>& path) {
  if (!image) return;
  InstanceManager* cache = InstanceManager::Instance();
  image->SetSprite(path && cache ? cache->GetResource<engine::Sprite>(*path) : nullptr);
}

void ShowSide(const KillLog::Item& side, ui::Image* icon1, engine::GameObject* icon2Group, ui::Image* icon2,
              ui::Text* text) {
  ShowIcon(icon1, side.Icon1);
  ShowIcon(icon2, side.Icon2);
  if (icon2Group) icon2Group->SetActive(side.Icon2.has_value());
  if (text) text->Value = side.Name;
}

}  // namespace

void KillLogItem::Set(const KillLog::Item& left, const KillLog::Item& right) {
  if (ui::CanvasGroup* group = CanvasGroup.Get()) group->Alpha = 0;
  ShowSide(left, LeftIcon1.Get(), LeftIcon2Group.Get(), LeftIcon2.Get(), LeftText.Get());
  ShowSide(right, RightIcon1.Get(), RightIcon2Group.Get(), RightIcon2.Get(), RightText.Get());
}

void KillLogItem::OnEnable() {
  stop();
  if (ui::CanvasGroup* group = CanvasGroup.Get()) {
    FadeCanvasGroup(*group, 1.0f, kFadeInSeconds);
    FadeCanvasGroup(*group, 0.0f, kFadeOutSeconds).SetDelay(kFadeOutDelay);
  }
  timer = StartRoutine(lifetime(this));
}

void KillLogItem::OnDisable() { stop(); }

void KillLogItem::stop() {
  // The routine stops by itself when the row is disabled; the fades do not.
  StopRoutine(timer);
  timer = {};
  if (ui::CanvasGroup* group = CanvasGroup.Get()) tween::Kill(GetApp(), static_cast<const engine::Object*>(group));
}

engine::Routine KillLogItem::lifetime(KillLogItem* self) {
  co_await engine::WaitRealSeconds(kLifetime);
  if (std::shared_ptr<SimpleObjectPool<KillLogItem>> pool = self->Pool.lock()) {
    pool->Return(self);
  } else {
    self->GetGameObject().SetActive(false);  // a row that no pool handed out just goes
  }
}

void KillLogItem::BuildTemplate(engine::GameObject& root) {
  engine::App& app = root.GetApp();
  auto* rect = root.AddComponent<ui::RectTransform>();
  // Hung from the top of the feed's list.
  rect->AnchorMin = rect->AnchorMax = rect->Pivot = {0.5f, 1};
  rect->SizeDelta = {520, 48};
  auto* self = root.AddComponent<KillLogItem>();
  self->CanvasGroup = root.AddComponent<ui::CanvasGroup>();
  self->CanvasGroup->Alpha = 0;
  self->CanvasGroup->BlocksRaycasts = false;  // the feed lies over the match; touches go through

  // One side: the first icon at the outer edge, the second inside it, the name towards the middle.
  auto side = [&](const char* prefix, float direction, engine::Ref<ui::Image>& icon1, engine::Ref<engine::GameObject>& group,
                  engine::Ref<ui::Image>& icon2, engine::Ref<ui::Text>& text) {
    const std::string name(prefix);
    engine::GameObject* first = app.CreateObject(name + "Icon1", &root);
    auto* firstRect = first->AddComponent<ui::RectTransform>();
    firstRect->SizeDelta = {44, 44};
    firstRect->AnchoredPosition = {direction * 236, 0};
    icon1 = first->AddComponent<ui::Image>();
    engine::GameObject* second = app.CreateObject(name + "Icon2Group", &root);
    auto* secondRect = second->AddComponent<ui::RectTransform>();
    secondRect->SizeDelta = {44, 44};
    secondRect->AnchoredPosition = {direction * 188, 0};
    group = second;
    engine::GameObject* secondIcon = app.CreateObject(name + "Icon2", second);
    secondIcon->AddComponent<ui::RectTransform>()->Stretch();
    icon2 = secondIcon->AddComponent<ui::Image>();
    engine::GameObject* label = app.CreateObject(name + "Text", &root);
    auto* labelRect = label->AddComponent<ui::RectTransform>();
    labelRect->SizeDelta = {140, 44};
    labelRect->AnchoredPosition = {direction * 90, 0};
    text = label->AddComponent<ui::Text>();
  };
  side("Left", -1, self->LeftIcon1, self->LeftIcon2Group, self->LeftIcon2, self->LeftText);
  side("Right", 1, self->RightIcon1, self->RightIcon2Group, self->RightIcon2, self->RightText);
}

}  // namespace Krothals
