#include "NPC.h"

#include <fmt/format.h>

#include "Player.h"
#include "client/shell/Extensions.h"
#include "client/shell/InstanceManager.h"
#include "platform/engine/Log.h"
#include "platform/simkit/PhysicsBody2D.h"
#include "platform/simkit/Runner.h"
#include "platform/views/EventSubscription.h"
#include "simulation/model/NPC.h"
#include "simulation/rules/CharacterRules.h"

namespace Krothals {

namespace {

const char* NPCTypeName(Sim::NPCType type) {
  switch (type) {
    case Sim::NPCType::RobotPowerNPC:
      return "RobotPowerNPC";
    case Sim::NPCType::PilotPowerNPC:
      return "PilotPowerNPC";
    case Sim::NPCType::ShieldNPC:
      return "ShieldNPC";
    case Sim::NPCType::BossNPC:
      return "BossNPC";
  }
  return "";
}

}  // namespace

const char* NPCMaterialSetter::ItemChildName(Sim::NPCType type) {
  switch (type) {
    case Sim::NPCType::RobotPowerNPC:
      return "gearPower_geo";
    case Sim::NPCType::PilotPowerNPC:
      return "krothalPower_geo";
    case Sim::NPCType::ShieldNPC:
      return "shield_geo";
    default:
      return "";
  }
}

void NPCMaterialSetter::SetMaterial(Sim::NPCType type, int32_t itemLevel) {
  const std::string_view name = ItemChildName(type);
  engine::GameObject* child = name.empty() ? nullptr : GetGameObject().FindInDescendants(name);
  if (!child) return;
  itemMesh = child->GetComponent<render::SkinnedMeshRenderer>();
  if (itemLevel < 1) {
    child->SetActive(false);
    return;
  }
  // A pooled model may come back from an NPC without the item.
  if (!child->ActiveSelf()) child->SetActive(true);
  if (static_cast<size_t>(itemLevel) > Materials.size()) {
    if (!warnedLevel) {
      warnedLevel = true;
      engine::Log::Warning(fmt::format("{}: no material for item level {} ({} authored)", GetGameObject().Name(), itemLevel,
                                       Materials.size()));
    }
    return;
  }
  if (render::SkinnedMeshRenderer* mesh = itemMesh.Get()) mesh->SetMaterial(Materials[static_cast<size_t>(itemLevel - 1)]);
}

void NPC::Awake() {
  entityView = GetComponent<views::EntityView>();
  character = GetComponent<Krothals::Character>();
  if (simkit::Runner* runner = simkit::Runner::Default())
    views::Subscribe<Sim::EventNPCActionEvent>(runner->Events(), *this,
                                               [this](const Sim::EventNPCActionEvent& e) { onAction(e); });
  if (views::EntityView* view = entityView.Get()) {
    instantiatedId = view->EntityInstantiated.Add([this](views::EntityView& v) { onInstantiated(v); });
    destroyedId = view->EntityDestroyed.Add([this](views::EntityView& v) { onDestroyed(v); });
  }
}

void NPC::OnDestroy() {
  if (views::EntityView* view = entityView.Get()) {
    view->EntityInstantiated.Remove(instantiatedId);
    view->EntityDestroyed.Remove(destroyedId);
  }
}

void NPC::returnModel() {
  // A view being destroyed takes its model with it.
  if (GetGameObject().IsDestroyed()) return;
  if (InstanceManager* pool = InstanceManager::Instance()) pool->Return(npcObject);
  npcObject.Reset();
  animator.Reset();
}

void NPC::OnDisable() { returnModel(); }

void NPC::onInstantiated(views::EntityView& view) {
  returnModel();
  Sim::Frame* frame = BoundFrameOf(&view);
  if (!frame) return;
  const auto* npc = frame->TryGet<Sim::NPC>(view.EntityRef());
  const auto* state = frame->TryGet<Sim::Character>(view.EntityRef());
  if (!npc || !state) return;
  Krothals::Character* characterView = character.Get();
  engine::GameObject* prefabRoot = characterView ? characterView->PrefabRoot.Get() : nullptr;
  engine::GameObject* model =
      TakePooled(std::string(kModelPath) + NPCTypeName(npc->Type), prefabRoot ? prefabRoot : &GetGameObject());
  if (!model) return;
  npcObject = model;
  int32_t level = 0;
  bool setMaterial = true;
  switch (npc->Type) {
    case Sim::NPCType::RobotPowerNPC:
      level = state->RobotPowerLevel;
      break;
    case Sim::NPCType::PilotPowerNPC:
      level = state->PilotPowerLevel;
      break;
    case Sim::NPCType::ShieldNPC:
      level = state->ShieldLevel;
      break;
    case Sim::NPCType::BossNPC:
      setMaterial = false;
      break;
  }
  if (setMaterial)
    if (NPCMaterialSetter* setter = model->GetComponent<NPCMaterialSetter>()) setter->SetMaterial(npc->Type, level);
  animator = model->GetComponentInChildren<render::Animator>(true);
  if (render::Animator* a = animator.Get()) a->SetTrigger("Initialize");
  if (characterView) characterView->UpdateReferences();
  SceneObjectExtensions::SetLayerRecursively(*model, GetGameObject().Layer());
}

void NPC::Update() {
  views::EntityView* view = entityView.Get();
  Sim::Frame* frame = BoundFrameOf(view);
  render::Animator* a = animator.Get();
  if (!frame || !a) return;
  const simkit::EntityRef self = view->EntityRef();
  const auto* body = frame->TryGet<simkit::PhysicsBody2D>(self);
  if (!frame->Has<Sim::NPC>(self) || !body) return;
  a->SetBool("IsWalking", body->Velocity.Magnitude() > simkit::FP{});
  const auto* state = frame->TryGet<Sim::Character>(self);
  a->SetBool("IsStunned", state && Sim::Characters::IsStunned(*frame, *state));
}

void NPC::onAction(const Sim::EventNPCActionEvent& e) {
  views::EntityView* view = entityView.Get();
  if (!view || e.Source != view->EntityRef()) return;
  if (render::Animator* a = animator.Get()) a->SetTrigger("Attack");
  Sim::Frame* predicted = PredictedFrameOf(view);
  const auto* npc = predicted ? predicted->TryGet<Sim::NPC>(view->EntityRef()) : nullptr;
  if (npc) StartRoutine(playAction(this, npc->Type));
}

engine::Routine NPC::playAction(NPC* self, Sim::NPCType type) {
  engine::GameObject& view = self->GetGameObject();
  switch (type) {
    case Sim::NPCType::RobotPowerNPC:
      PlaySoundIn("Audios/NPCs/sfx_npc1_shoot", view);
      break;
    case Sim::NPCType::PilotPowerNPC:
      PlaySoundIn("Audios/NPCs/sfx_npc2_shoot", view);
      co_await engine::WaitSeconds(0.3);
      TakePooled("Prefabs/Effects/krothalPowerFire_effect", &view);
      break;
    case Sim::NPCType::ShieldNPC:
      co_await engine::WaitSeconds(0.15);
      TakePooled("Prefabs/Effects/heal_effect", &view);
      break;
    case Sim::NPCType::BossNPC:
      PlaySoundIn("Audios/NPCs/sfx_npc3_shoot", view);
      co_await engine::WaitSeconds(0.45);
      TakePooled("Prefabs/Effects/boss_fire_effect", &view);
      break;
  }
}

void NPC::onDestroyed(views::EntityView&) { TakePooledAt(kDeadEffectPath, GetGameObject().Position()); }

}  // namespace Krothals
