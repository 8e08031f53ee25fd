#pragma once
// The view of an item on the ground: its pooled model by type and level, drawn at half opacity and
// 0.7 scale while the viewed player could not pick it up (it already has that level or more, or
// all its heal kits), and the pick sound when the item is gone.
#include <memory>
#include <string>
#include <vector>

#include "platform/engine/AudioClip.h"
#include "platform/engine/Behaviour.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Ref.h"
#include "platform/render/Material.h"
#include "platform/views/EntityView.h"
#include "simulation/model/Frame.h"
#include "simulation/model/Character.h"
#include "simulation/model/Item.h"
#include "simulation/model/Player.h"

namespace Krothals {

class Item : public engine::Behaviour {
 public:
  static constexpr const char* kModelPath = "Prefabs/Item/";
  static constexpr float kUnpickableAlpha = 0.5f;
  static constexpr float kUnpickableScale = 0.7f;

  // Authored.
  std::shared_ptr<const engine::AudioClip> pickAudioClip;

  // The model's name of an item ("Shield2", "HealKit", "Crown", ...).
  static std::string ModelName(const Sim::Item& item);
  // Whether the viewed player could pick the item up; `current` for a power crown.
  static bool IsPickableFor(const Sim::Item& item, const Sim::Player& player, const Sim::Character& character,
                            bool current);

  void SetPickable(bool value);
  bool IsPickable() const { return isPickable; }
  engine::GameObject* ItemObject() const { return itemObject.Get(); }

 protected:
  void Awake() override;
  void OnDisable() override;
  void Update() override;
  void OnDestroy() override;

 private:
  void onInstantiated(views::EntityView& view);
  void onDestroyed(views::EntityView& view);
  void returnModel();

  engine::Ref<views::EntityView> entityView;
  engine::Ref<engine::GameObject> itemObject;
  std::vector<std::shared_ptr<render::Material>> materials;
  bool isPickable = true;
  int64_t instantiatedId = 0;
  int64_t destroyedId = 0;
};

}  // namespace Krothals
