#include "Item.h"

#include "Character.h"
#include "IngameController.h"
#include "MaterialTextureSequencer.h"
#include "Player.h"
#include "client/shell/Extensions.h"
#include "client/shell/InstanceManager.h"
#include "client/shell/SoundObject.h"
#include "platform/engine/Layers.h"
#include "platform/render/ParticleSystem.h"
#include "platform/render/Renderer.h"
#include "simulation/model/Character.h"
#include "simulation/model/Player.h"
#include "simulation/specs/Consts.h"

namespace Krothals {

std::string Item::ModelName(const Sim::Item& item) {
  switch (item.Type) {
    case Sim::ItemType::Shield:
      return "Shield" + std::to_string(item.Level);
    case Sim::ItemType::RobotPower:
      return "RobotPower" + std::to_string(item.Level);
    case Sim::ItemType::PilotPower:
      return "PilotPower" + std::to_string(item.Level);
    case Sim::ItemType::HealKit:
      return "HealKit";
    case Sim::ItemType::PowerCrown:
      return "Crown";
  }
  return {};
}

bool Item::IsPickableFor(const Sim::Item& item, const Sim::Player& player, const Sim::Character& character,
                         bool current) {
  switch (item.Type) {
    case Sim::ItemType::Shield:
      return character.ShieldLevel < item.Level;
    case Sim::ItemType::RobotPower:
      return character.RobotPowerLevel < item.Level;
    case Sim::ItemType::PilotPower:
      return character.PilotPowerLevel < item.Level;
    case Sim::ItemType::HealKit:
      return player.HealKitCount < Sim::Consts::HealKitMaxCount;
    case Sim::ItemType::PowerCrown:
      return current;
  }
  return current;
}

void Item::Awake() {
  entityView = GetComponent<views::EntityView>();
  if (views::EntityView* view = entityView.Get()) {
    instantiatedId = view->EntityInstantiated.Add([this](views::EntityView& v) { onInstantiated(v); });
    destroyedId = view->EntityDestroyed.Add([this](views::EntityView& v) { onDestroyed(v); });
  }
}

void Item::OnDestroy() {
  if (views::EntityView* view = entityView.Get()) {
    view->EntityInstantiated.Remove(instantiatedId);
    view->EntityDestroyed.Remove(destroyedId);
  }
}

void Item::returnModel() {
  // A view being destroyed takes its model with it.
  if (GetGameObject().IsDestroyed()) return;
  if (InstanceManager* pool = InstanceManager::Instance()) pool->Return(itemObject);
  itemObject.Reset();
}

void Item::OnDisable() {
  SetPickable(true);
  returnModel();
}

void Item::onInstantiated(views::EntityView& view) {
  SetPickable(true);
  returnModel();
  materials.clear();
  Sim::Frame* frame = BoundFrameOf(&view);
  const auto* item = frame ? frame->TryGet<Sim::Item>(view.EntityRef()) : nullptr;
  if (!item) return;
  engine::GameObject* model = TakePooled(kModelPath + ModelName(*item), &GetGameObject());
  if (!model) return;
  itemObject = model;
  SceneObjectExtensions::SetLayerRecursively(*model, GetGameObject().Layer());
  // Effects draw on the default layer whatever the item's.
  for (render::ParticleSystem* particles : model->GetComponentsInChildren<render::ParticleSystem>(true))
    SceneObjectExtensions::SetLayerRecursively(particles->GetGameObject(), engine::Layers::Default);
  for (MaterialTextureSequencer* sequencer : model->GetComponentsInChildren<MaterialTextureSequencer>(true))
    SceneObjectExtensions::SetLayerRecursively(sequencer->GetGameObject(), engine::Layers::Default);
  for (render::Renderer* renderer : GetGameObject().GetComponentsInChildren<render::Renderer>(true)) {
    render::Material* material = renderer->GetMaterial();
    if (material && material->HasProperty("_Color")) materials.push_back(renderer->SharedMaterials[0]);
  }
}

void Item::Update() {
  views::EntityView* view = entityView.Get();
  Sim::Frame* frame = BoundFrameOf(view);
  IngameController* controller = IngameController::Instance();
  if (!frame || !controller) return;
  const auto* item = frame->TryGet<Sim::Item>(view->EntityRef());
  const auto* player = frame->TryGet<Sim::Player>(controller->CurrentReference());
  const auto* character = frame->TryGet<Sim::Character>(controller->CurrentReference());
  if (!item || !player || !character) return;
  SetPickable(IsPickableFor(*item, *player, *character, isPickable));
}

void Item::SetPickable(bool value) {
  if (value == isPickable) return;
  isPickable = value;
  const float alpha = value ? 1.0f : kUnpickableAlpha;
  for (const std::shared_ptr<render::Material>& material : materials) {
    engine::Color colour = material->GetMainColor();
    colour.A = alpha;
    material->SetMainColor(colour);
  }
  const float scale = value ? 1.0f : kUnpickableScale;
  GetGameObject().SetLocalScale(engine::Vector3{scale, scale, scale});
}

void Item::onDestroyed(views::EntityView&) {
  if (pickAudioClip) SoundObject::PlaySoundAtPosition(pickAudioClip, GetGameObject().Position());
}

}  // namespace Krothals
