#include "MiniMap.h"

#include "IngameController.h"
#include "platform/engine/App.h"
#include "platform/simkit/FrameAssets.h"
#include "platform/simkit/Map.h"
#include "platform/simkit/Runner.h"
#include "platform/simkit/Transform2D.h"
#include "platform/ui/Image.h"
#include "platform/ui/RectTransform.h"
#include "simulation/model/Character.h"
#include "simulation/model/Train.h"

namespace Krothals {

namespace {

constexpr float kDegreesPerRadian = 57.29578f;

void SetLocal(engine::GameObject* object, ui::Vector2 position) {
  if (!object) return;
  if (auto* rect = object->GetComponent<ui::RectTransform>()) {
    rect->SetLocalPosition(position);
  } else {
    object->SetLocalPosition({position.X, position.Y, 0});
  }
}

ui::Vector2 GetLocal(engine::GameObject* object) {
  if (!object) return {};
  if (auto* rect = object->GetComponent<ui::RectTransform>()) return rect->LocalPosition();
  return {object->LocalPosition().X, object->LocalPosition().Y};
}

void SetSize(engine::GameObject* object, float size) {
  if (auto* rect = object ? object->GetComponent<ui::RectTransform>() : nullptr) rect->SizeDelta = {size, size};
}

ui::Vector2 Scaled(simkit::FPVector2 v, float scale) { return {v.X.AsFloat() * scale, v.Y.AsFloat() * scale}; }

}  // namespace

void MiniMap::Start() { siblingIndex = GetGameObject().SiblingIndex(); }

void MiniMap::Update() {
  simkit::Runner* runner = simkit::Runner::Default();
  if (!runner || runner->Stopped()) return;
  UpdateMap(static_cast<Sim::Frame&>(runner->PredictedFrame()));
}

float MiniMap::Scale(Sim::Frame& frame) const {
  const ui::Button* big = Big.Get();
  const auto* rect = big ? big->GetComponent<ui::RectTransform>() : nullptr;
  const simkit::Map* map = frame.Context() && frame.Context()->Assets ? simkit::FindAsset<simkit::Map>(frame, frame.Map()) : nullptr;
  if (!rect || !map || map->WorldSizeX <= 0) return 1;
  return rect->SizeDelta.X / static_cast<float>(map->WorldSizeX);
}

void MiniMap::UpdateMap(Sim::Frame& frame) {
  const float scale = Scale(frame);
  IngameController* controller = IngameController::Instance();
  const simkit::EntityRef viewed = controller ? controller->CurrentReference() : simkit::EntityRef{};
  const auto* transform = frame.TryGet<simkit::Transform2D>(viewed);
  if (frame.Has<Sim::Character>(viewed) && transform) {
    SetLocal(PlayerIcon.Get(), Scaled(transform->Position, scale));
    const Sim::_globals_& g = *frame.Global();
    const ui::Vector2 centre = Scaled(g.DangerZoneCenter, scale);
    SetLocal(DangerZone1.Get(), centre);
    SetLocal(DangerZone2.Get(), centre);
    SetLocal(DangerZone1_Map.Get(), ui::Vector2{} - GetLocal(DangerZone1.Get()));
    const float diameter = g.DangerZoneRadius.AsFloat() * 2 * scale;
    SetSize(DangerZone1.Get(), diameter * 1.05f);
    SetSize(DangerZone2.Get(), diameter * 1.1f);
    if (!IsExpand && Big) SetLocal(&Big->GetGameObject(), ui::Vector2{} - GetLocal(PlayerIcon.Get()));
  }
  frame.ForEach<Sim::Train>([&](simkit::EntityRef e, Sim::Train& train) {
    if (train.TrainIndex != 0) return;
    const auto* t = frame.TryGet<simkit::Transform2D>(e);
    engine::GameObject* icon = TrainIcon.Get();
    if (!t || !icon) return;
    SetLocal(icon, Scaled(t->Position, scale));
    icon->SetLocalEulerAngles({0, 0, t->Rotation.AsFloat() * kDegreesPerRadian});
  });
}

void MiniMap::Toggle_MapSize() {
  IsExpand = !IsExpand;
  ui::Button* small = Small.Get();
  ui::Button* big = Big.Get();
  if (IsExpand) {
    if (small) small->GetGameObject().SetActive(false);
    if (big) {
      big->GetGameObject().SetParent(&GetGameObject(), true);
      SetLocal(&big->GetGameObject(), {});
    }
    GetGameObject().SetSiblingIndex(siblingIndex + 1);
  } else {
    if (small) small->GetGameObject().SetActive(true);
    if (big && small) big->GetGameObject().SetParent(&small->GetGameObject(), true);
    GetGameObject().SetSiblingIndex(siblingIndex);
  }
}

MiniMap* MiniMap::Build(engine::GameObject& parent) {
  engine::App& app = parent.GetApp();
  auto child = [&](const char* name, engine::GameObject* under, ui::Vector2 size) {
    engine::GameObject* o = app.CreateObject(name, under);
    o->AddComponent<ui::RectTransform>()->SizeDelta = size;
    return o;
  };
  engine::GameObject* root = child("MiniMap", &parent, {240, 240});
  engine::GameObject* small = child("Small", root, {240, 240});
  small->AddComponent<ui::Image>();
  small->AddComponent<MiniMapWindow>();
  engine::GameObject* big = child("Big", small, {600, 600});
  big->AddComponent<ui::Image>();
  auto* map = root->AddComponent<MiniMap>();
  map->Small = small->AddComponent<ui::Button>();
  map->Big = big->AddComponent<ui::Button>();
  engine::GameObject* zone1 = child("DangerZone1", big, {0, 0});
  map->DangerZone1 = zone1;
  map->DangerZone1_Map = child("DangerZone1_Map", zone1, {600, 600});
  map->DangerZone2 = child("DangerZone2", big, {0, 0});
  map->TrainIcon = child("TrainIcon", big, {16, 16});
  map->PlayerIcon = child("PlayerIcon", big, {16, 16});
  engine::Ref<MiniMap> self(map);
  map->Small->OnClick.Add([self] {
    if (self) self->Toggle_MapSize();
  });
  map->Big->OnClick.Add([self] {
    if (self) self->Toggle_MapSize();
  });
  return map;
}

}  // namespace Krothals
