#include "OverHeadUI.h"

#include <fmt/format.h>

#include <string>

#include "IngameController.h"
#include "client/shell/Extensions.h"
#include "platform/engine/App.h"
#include "platform/engine/Log.h"
#include "platform/render/Camera.h"
#include "platform/tween/Tween.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/RectTransform.h"
#include "simulation/model/Player.h"
#include "simulation/rules/CharacterRules.h"

namespace Krothals {

void OverHeadUI::Initialize(engine::GameObject* follow, engine::Vector3 offsetValue) {
  if (IngameController* controller = IngameController::Instance()) {
    if (engine::GameObject* root = controller->ThreeDUIRootTransform.Get()) GetGameObject().SetParent(root, false);
  }
  followObject = follow;
  offset = offsetValue;
  currentShieldLevel = -1;
  SetVisible(true);
}

void OverHeadUI::SetVisible(bool visible) {
  if (ui::CanvasGroup* group = CanvasGroup.Get()) group->Alpha = visible ? 1.0f : 0.0f;
}

void OverHeadUI::UpdateData(Sim::Frame& frame, const Sim::Character& character) {
  if (Sim::Characters::IsBuffExists(frame, character, Sim::CharacterBuffType::Disappear)) {
    SetHealth(0, character.MaxHP);
  } else {
    SetHealth(character.HP, character.MaxHP);
    SetShield(character.Shield, character.MaxShield);
    SetShieldSprite(character.ShieldLevel);
  }
  if (const auto* player = frame.TryGet<Sim::Player>(character.EntityRef)) {
    if (engine::GameObject* group = LevelGroup.Get()) group->SetActive(true);
    std::string name;
    int32_t level = 0;
    if (auto record = frame.GetPlayerData(player->PlayerRef)) {
      name = record->Name.value_or("");
      level = record->PilotLevel + record->RobotLevel;
    } else {
      const auto& names = frame.RuntimeConfig().AIName;
      const int32_t index = player->BotData.BotIndex;
      if (index >= 0 && static_cast<size_t>(index) < names.size()) name = names[static_cast<size_t>(index)].value_or("");
      level = player->PilotLevel + player->RobotLevel;
    }
    if (ui::Text* text = NameText.Get()) text->Value = name;
    if (ui::Text* text = LevelText.Get()) text->Value = std::to_string(level);
  } else {
    if (engine::GameObject* group = LevelGroup.Get()) group->SetActive(false);
    if (ui::Text* text = NameText.Get()) text->Value.clear();
  }
}

float OverHeadUI::TickSpacing(int32_t max, float maskWidth) {
  const int32_t remainder = (max - 1) % hpSeperateSize;
  return (static_cast<float>(remainder) / (hpSeperateSize - 1) * splitterBorderWidth + maskWidth) / static_cast<float>(max) *
         hpSeperateSize;
}

void OverHeadUI::setGauge(const Gauge& gauge, int32_t value, int32_t max, int32_t& current, engine::RoutineHandle& drain) {
  ui::Image* fill = gauge.Fill.Get();
  if (max > 0) {
    if (fill) fill->SetFillAmount(static_cast<float>(value) / static_cast<float>(max));
    if (GaugeSplitterImage* mask = gauge.Mask.Get()) {
      const auto* rect = mask->GetComponent<ui::RectTransform>();
      const float spacing = TickSpacing(max, rect ? rect->SizeDelta.X : 0);
      if (spacing != mask->SplitWidth) {
        mask->SplitWidth = spacing;
        mask->SetVerticesDirty();
      }
    }
  }
  if (value == current) return;
  current = value;
  ui::Image* back = gauge.BackFill.Get();
  if (!fill || !back) return;
  if (fill->FillAmount() > back->FillAmount()) {
    StopRoutine(drain);
    drain = {};
    back->SetFillAmount(fill->FillAmount());
  } else if (IsActiveAndEnabled()) {
    StopRoutine(drain);
    drain = StartRoutine(processBackFillImageChange(this, gauge.Fill, gauge.BackFill));
  }
}

void OverHeadUI::SetHealth(int32_t value, int32_t max) {
  setGauge({HealthMaskImage, HealthFillImage, HealthBackFillImage}, value, max, currentHP, healthDrain);
}

void OverHeadUI::SetShield(int32_t value, int32_t max) {
  if (engine::GameObject* group = ShieldGroup.Get()) group->SetActive(max > 0);
  setGauge({ShieldMaskImage, ShieldFillImage, ShieldBackFillImage}, value, max, currentShield, shieldDrain);
}

engine::Routine OverHeadUI::processBackFillImageChange(OverHeadUI* self, engine::Ref<ui::Image> fill,
                                                       engine::Ref<ui::Image> backFill) {
  const float start = backFill ? backFill->FillAmount() : 0;
  engine::Time& time = self->GetApp().Time();
  for (double t = 0; t < kDrainSeconds; t += time.DeltaTime()) {
    if (!fill || !backFill) co_return;
    backFill->SetFillAmount(start - 2 * static_cast<float>(t) * (start - fill->FillAmount()));
    co_await engine::WaitNextFrame();
  }
  if (fill && backFill) backFill->SetFillAmount(fill->FillAmount());
}

void OverHeadUI::SetShieldSprite(int32_t level) {
  if (level == currentShieldLevel) return;
  currentShieldLevel = level;
  const bool known = level >= 0 && static_cast<size_t>(level) < ShieldSprites.size() &&
                     static_cast<size_t>(level) < ShieldIconSprites.size();
  if (!known && !warnedShieldLevel) {
    engine::Log::Warning(fmt::format("OverHeadUI: no shield grade sprite for level {}", level));
    warnedShieldLevel = true;
  }
  if (ui::Image* grade = ShieldGrade.Get()) {
    grade->SetSprite(known ? ShieldSprites[static_cast<size_t>(level)] : nullptr);
    grade->SetNativeSize();
  }
  ui::Image* icon = ShieldGradeIcon.Get();
  if (!icon) return;
  icon->SetSprite(known ? ShieldIconSprites[static_cast<size_t>(level)] : nullptr);
  icon->SetNativeSize();
  engine::GameObject& object = icon->GetGameObject();
  object.SetActive(known && level > 0);
  if (!object.ActiveSelf()) return;
  tween::Kill(GetApp(), &object);
  object.SetLocalScale({0.2f, 0.2f, 0.2f});
  tween::Scale(object, engine::Vector3::One(), 0.35).SetEase(tween::Ease::OutElastic);
}

void OverHeadUI::showNotice(const std::shared_ptr<const engine::Sprite>& sprite) {
  ui::Image* notice = ItemNoticeImage.Get();
  if (!notice) return;
  // Off and on again: the authored animation starts over.
  notice->GetGameObject().SetActive(false);
  notice->GetGameObject().SetActive(true);
  notice->SetSprite(sprite);
}

void OverHeadUI::ShowRobotPowerNotice() { showNotice(RobotPowerNoticeSprite); }
void OverHeadUI::ShowPilotPowerNotice() { showNotice(PilotPowerNoticeSprite); }

void OverHeadUI::OnItemNoticeImageTweenCompleted() {
  if (ui::Image* notice = ItemNoticeImage.Get()) notice->GetGameObject().SetActive(false);
}

void OverHeadUI::LateUpdate() {
  engine::GameObject* follow = followObject.Get();
  ui::Text* name = NameText.Get();
  if (!follow || !name) return;
  const auto* nameRect = name->GetComponent<ui::RectTransform>();
  const ui::Canvas* canvas = nameRect ? nameRect->RootCanvas() : nullptr;
  auto* rect = GetGameObject().GetComponent<ui::RectTransform>();
  if (!canvas || !rect || !render::Camera::Main(GetApp())) return;
  const engine::Vector3 p = follow->Position();
  rect->SetLocalPosition(EngineUIExtensions::GetLocalPositionFromWorldPosition(
      *canvas, {p.X + offset.X, p.Y + offset.Y, p.Z + offset.Z}));
}

void OverHeadUI::BuildTemplate(engine::GameObject& root) {
  engine::App& app = root.GetApp();
  engine::Resources& resources = app.Resources();
  root.AddComponent<ui::RectTransform>()->SizeDelta = {160, 60};
  auto* bar = root.AddComponent<OverHeadUI>();
  bar->CanvasGroup = root.AddComponent<ui::CanvasGroup>();
  auto child = [&](const char* name, engine::GameObject* parent, ui::Vector2 size) {
    engine::GameObject* o = app.CreateObject(name, parent);
    o->AddComponent<ui::RectTransform>()->SizeDelta = size;
    return o;
  };
  bar->NameText = child("NameText", &root, {160, 24})->AddComponent<ui::Text>();
  engine::GameObject* levelGroup = child("LevelGroup", &root, {32, 24});
  bar->LevelGroup = levelGroup;
  bar->LevelText = child("LevelText", levelGroup, {32, 24})->AddComponent<ui::Text>();
  const auto tick = resources.Load<engine::Sprite>(kTickSpritePath);
  auto gauge = [&](const char* name, engine::GameObject* parent, engine::Ref<ui::Image>& back, engine::Ref<ui::Image>& fill,
                   engine::Ref<GaugeSplitterImage>& mask) {
    engine::GameObject* g = child(name, parent, {150, 12});
    back = child("BackFill", g, {150, 12})->AddComponent<ui::Image>();
    back->Type = ui::Image::ImageType::Filled;
    back->Method = ui::Image::FillMethod::Horizontal;
    fill = child("Fill", g, {150, 12})->AddComponent<ui::Image>();
    fill->Type = ui::Image::ImageType::Filled;
    fill->Method = ui::Image::FillMethod::Horizontal;
    mask = child("Mask", g, {150, 12})->AddComponent<GaugeSplitterImage>();
    mask->SetSprite(tick);
  };
  gauge("Health", &root, bar->HealthBackFillImage, bar->HealthFillImage, bar->HealthMaskImage);
  engine::GameObject* shieldGroup = child("ShieldGroup", &root, {150, 12});
  bar->ShieldGroup = shieldGroup;
  gauge("Shield", shieldGroup, bar->ShieldBackFillImage, bar->ShieldFillImage, bar->ShieldMaskImage);
  bar->ShieldGrade = child("ShieldGrade", &root, {32, 32})->AddComponent<ui::Image>();
  bar->ShieldGradeIcon = child("ShieldGradeIcon", &root, {32, 32})->AddComponent<ui::Image>();
  for (int32_t level = 0; level < kShieldSpriteCount; ++level) {
    bar->ShieldSprites.push_back(resources.Load<engine::Sprite>(fmt::format("{}{}", kShieldSpritePath, level)));
    bar->ShieldIconSprites.push_back(resources.Load<engine::Sprite>(fmt::format("{}{}", kShieldIconSpritePath, level)));
  }
  engine::GameObject* notice = child("ItemNoticeImage", &root, {48, 48});
  bar->ItemNoticeImage = notice->AddComponent<ui::Image>();
  notice->SetActive(false);
  bar->RobotPowerNoticeSprite = resources.Load<engine::Sprite>(kRobotPowerNoticePath);
  bar->PilotPowerNoticeSprite = resources.Load<engine::Sprite>(kPilotPowerNoticePath);
}

}  // namespace Krothals
