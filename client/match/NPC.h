#pragma once
// The view of an NPC: its pooled model by NPC type with the material of its item level, walking
// and stun, the action timeline (sounds and effects) and the explosion when it is gone; and the
// component on NPC models that sets the material of the item the NPC carries.
#include <memory>
#include <vector>

#include "Character.h"
#include "platform/engine/Behaviour.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Ref.h"
#include "platform/engine/Routine.h"
#include "platform/render/Animator.h"
#include "platform/render/Material.h"
#include "platform/render/Renderer.h"
#include "platform/views/EntityView.h"
#include "simulation/model/Enums.h"
#include "simulation/model/Events.h"

namespace Krothals {

class NPCMaterialSetter : public engine::Behaviour {
 public:
  // Authored: the material of each item level (index = level - 1).
  std::vector<std::shared_ptr<render::Material>> Materials;

  // The model's child of the NPC type ("gearPower_geo", "krothalPower_geo", "shield_geo"): hidden
  // below level 1; otherwise shown with the level's material. A level beyond Materials keeps the
  // model's material (logged once per setter).
  void SetMaterial(Sim::NPCType type, int32_t itemLevel);
  static const char* ItemChildName(Sim::NPCType type);

  render::SkinnedMeshRenderer* ItemMesh() const { return itemMesh.Get(); }

 private:
  engine::Ref<render::SkinnedMeshRenderer> itemMesh;
  bool warnedLevel = false;
};

class NPC : public engine::Behaviour {
 public:
  static constexpr const char* kModelPath = "Prefabs/NPCs/";
  static constexpr const char* kDeadEffectPath = "Prefabs/Effects/explosion_dead";

  engine::GameObject* NpcObject() const { return npcObject.Get(); }
  render::Animator* ModelAnimator() const { return animator.Get(); }

 protected:
  void Awake() override;
  void OnDisable() override;
  void Update() override;
  void OnDestroy() override;

 private:
  void onInstantiated(views::EntityView& view);
  void onDestroyed(views::EntityView& view);
  void onAction(const Sim::EventNPCActionEvent& e);
  void returnModel();
  static engine::Routine playAction(NPC* self, Sim::NPCType type);

  engine::Ref<views::EntityView> entityView;
  engine::Ref<Krothals::Character> character;
  engine::Ref<render::Animator> animator;
  engine::Ref<engine::GameObject> npcObject;
  int64_t instantiatedId = 0;
  int64_t destroyedId = 0;
};

}  // namespace Krothals
