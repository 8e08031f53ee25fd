#include "EmoticonPanel.h"

#include <cmath>
#include <string>

#include "Emoticon.h"
#include "IngameController.h"
#include "client/shell/Extensions.h"
#include "platform/engine/App.h"
#include "platform/engine/Resources.h"
#include "platform/engine/Sprite.h"

namespace Krothals {

namespace {

constexpr float kRadiansToDegrees = 57.29578f;

}  // namespace

float EmoticonPanel::AngularDistance(float a, float b) {
  if (!std::isfinite(a) || !std::isfinite(b)) return 180;
  float d = std::fmod(a - b, 360.0f);  // (-360, 360)
  if (d > 180) d -= 360;
  if (d < -180) d += 360;
  return std::fabs(d);
}

std::optional<int32_t> EmoticonPanel::NearestEmoticon(const std::vector<EmoticonData>& emoticons, float angle) {
  std::optional<int32_t> best;
  float bestDistance = 0;
  for (size_t i = 0; i < emoticons.size(); ++i) {
    const float d = AngularDistance(emoticons[i].Angle, angle);
    if (!best || d < bestDistance) {
      best = static_cast<int32_t>(i);
      bestDistance = d;
    }
  }
  return best;
}

void EmoticonPanel::AccentEmoticon(int32_t index) {
  for (size_t i = 0; i < Emoticons.size(); ++i) {
    const bool accented = static_cast<int32_t>(i) == index;
    if (ImageWithFrames* background = Emoticons[i].Background.Get()) background->SetFrame(accented ? 1 : 0);
    if (ui::Image* face = Emoticons[i].Image.Get()) face->GetGameObject().SetLocalScale(accented ? selectedScale : normalScale);
  }
  latestIndex = index;
}

void EmoticonPanel::Start() {
  if (ui::Button* button = Button.Get()) {
    engine::GameObject& object = button->GetGameObject();
    rectTransform = object.GetComponent<ui::RectTransform>();
    ui::EventTrigger* events = SceneObjectExtensions::GetOrAddComponent<ui::EventTrigger>(object);
    trigger = events;
    entries.push_back(events->PointerDown.Add([this](ui::PointerEventData&) { onPointerDown(); }));
    entries.push_back(events->PointerUp.Add([this](ui::PointerEventData&) { onPointerUp(); }));
    entries.push_back(events->Drag.Add([this](ui::PointerEventData& data) { onDrag(data); }));
  }
  AccentEmoticon(static_cast<int32_t>(Emoticons.size() / 2));
}

void EmoticonPanel::OnDestroy() {
  if (ui::EventTrigger* events = trigger.Get()) {
    if (entries.size() == 3) {
      events->PointerDown.Remove(entries[0]);
      events->PointerUp.Remove(entries[1]);
      events->Drag.Remove(entries[2]);
    }
  }
  entries.clear();
}

void EmoticonPanel::onPointerDown() {
  if (engine::GameObject* ring = ImagesRoot.Get()) ring->SetActive(true);
}

void EmoticonPanel::onDrag(const ui::PointerEventData& data) {
  ui::Vector2 local;
  if (const ui::RectTransform* rect = rectTransform.Get()) {
    local = rect->ScreenToLocal(data.Position);
    if (!std::isfinite(local.X) || !std::isfinite(local.Y)) local = {};
  }
  const float angle = std::atan2(local.Y, local.X) * kRadiansToDegrees;
  if (std::optional<int32_t> nearest = NearestEmoticon(Emoticons, angle)) AccentEmoticon(*nearest);
}

void EmoticonPanel::onPointerUp() {
  if (engine::GameObject* ring = ImagesRoot.Get()) ring->SetActive(false);
  if (IngameController* controller = IngameController::Instance())
    controller->SendRawEvent(IngameController::RawEventSendEmoticon, int32_t{latestIndex});
}

EmoticonPanel* EmoticonPanel::Build(engine::GameObject& parent) {
  engine::App& app = parent.GetApp();
  engine::Resources& resources = app.Resources();
  auto child = [&](const char* name, engine::GameObject* under, ui::Vector2 size) {
    engine::GameObject* o = app.CreateObject(name, under);
    o->AddComponent<ui::RectTransform>()->SizeDelta = size;
    return o;
  };
  // At the left edge above the move stick's area, the faces fanned from straight right of it to
  // straight up.
  engine::GameObject* root = child("EmoticonPanel", &parent, {120, 120});
  auto* rootRect = root->GetComponent<ui::RectTransform>();
  rootRect->AnchorMin = rootRect->AnchorMax = {0, 1};
  rootRect->AnchoredPosition = {90, -220};
  engine::GameObject* buttonObject = child("Button", root, {120, 120});
  buttonObject->AddComponent<ui::Image>()->SetSprite(resources.Load<engine::Sprite>("Sprites/Emoticon/Button"));
  auto* panel = root->AddComponent<EmoticonPanel>();
  panel->Button = buttonObject->AddComponent<ui::Button>();
  engine::GameObject* ring = child("ImagesRoot", root, {0, 0});
  panel->ImagesRoot = ring;
  const std::vector<std::shared_ptr<const engine::Sprite>> frames{
      resources.Load<engine::Sprite>("Sprites/Emoticon/Background"),
      resources.Load<engine::Sprite>("Sprites/Emoticon/BackgroundSelected")};
  constexpr float kRadius = 170;
  for (int32_t i = 0; i < Emoticon::kFaceCount; ++i) {
    const float angle = 90.0f * static_cast<float>(i) / static_cast<float>(Emoticon::kFaceCount - 1);
    const std::string name = "Emoticon" + std::to_string(i);
    engine::GameObject* background = child(name.c_str(), ring, {100, 100});
    background->GetComponent<ui::RectTransform>()->AnchoredPosition = {kRadius * std::cos(angle / kRadiansToDegrees),
                                                                        kRadius * std::sin(angle / kRadiansToDegrees)};
    auto* frameImage = background->AddComponent<ui::Image>();
    auto* withFrames = background->AddComponent<ImageWithFrames>();
    withFrames->Image = frameImage;
    withFrames->Frames = frames;
    withFrames->SetFrame(0);
    engine::GameObject* face = child("Image", background, {80, 80});
    auto* faceImage = face->AddComponent<ui::Image>();
    faceImage->SetSprite(resources.Load<engine::Sprite>(Emoticon::kSpritePath + std::to_string(i)));
    faceImage->RaycastTarget = false;
    frameImage->RaycastTarget = false;
    panel->Emoticons.push_back({withFrames, faceImage, angle});
  }
  ring->SetActive(false);
  return panel;
}

}  // namespace Krothals
