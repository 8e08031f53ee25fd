#include "EntityViewTemplates.h"

#include <fmt/format.h>

#include <algorithm>
#include <memory>
#include <string_view>

#include "Character.h"
#include "Door.h"
#include "Item.h"
#include "MaterialTextureSequencer.h"
#include "NPC.h"
#include "PilotClientData.h"
#include "PilotPresentationTemplates.h"
#include "Player.h"
#include "Projectile.h"
#include "RobotAnimatorSetter.h"
#include "RobotClientData.h"
#include "RobotPresentationTemplates.h"
#include "SubObject.h"
#include "Train.h"
#include "client/shell/AutoDestroyWithLifetime.h"
#include "platform/engine/App.h"
#include "platform/engine/AudioClip.h"
#include "platform/engine/Layers.h"
#include "platform/engine/TriggerBox.h"
#include "platform/render/Animator.h"
#include "platform/render/AnimatorController.h"
#include "platform/render/Material.h"
#include "platform/render/ParticleSystem.h"
#include "platform/render/Renderer.h"
#include "platform/render/Shader.h"
#include "platform/render/TrailRenderer.h"
#include "platform/views/EntityView.h"

namespace Krothals {

namespace {

constexpr const char* kUnitShader = "Shader Graphs/IngameUnit";

using Params = std::vector<std::pair<const char*, render::AnimatorController::ParameterType>>;
constexpr auto Trigger = render::AnimatorController::ParameterType::Trigger;
constexpr auto Bool = render::AnimatorController::ParameterType::Bool;

std::shared_ptr<const render::AnimatorController> Controller(std::string name, const Params& params,
                                                             std::vector<std::string> states) {
  auto controller = std::make_shared<render::AnimatorController>();
  controller->Name = std::move(name);
  for (const auto& [param, type] : params) controller->Parameters.push_back({param, type, 0});
  render::AnimatorController::Layer layer{"Base Layer", {}, {}};
  for (std::string& state : states) layer.States.push_back({std::move(state), 1.0f});
  // A model that walks blends between "Idle" and "Walk" by "IsWalking".
  const auto has = [&](const char* state) {
    return std::any_of(layer.States.begin(), layer.States.end(), [&](const auto& s) { return s.Name == state; });
  };
  const bool walks = std::any_of(params.begin(), params.end(), [](const auto& p) { return std::string_view(p.first) == "IsWalking"; });
  if (walks && has("Idle") && has("Walk")) {
    using Mode = render::AnimatorController::Condition::Mode;
    layer.Transitions.push_back({"Idle", "Walk", {{"IsWalking", Mode::If}}, 0.25f});
    layer.Transitions.push_back({"Walk", "Idle", {{"IsWalking", Mode::IfNot}}, 0.25f});
  }
  controller->Layers.push_back(std::move(layer));
  return controller;
}

std::shared_ptr<const render::Shader> UnitShader(engine::App& app) {
  if (auto shader = render::Shader::Find(app, kUnitShader)) return shader;
  AddEntityViewShaders(app);
  return render::Shader::Find(app, kUnitShader);
}

// A renderer with its own "_Color"/"_Flash" material named `material`.
template <class R>
R* AddRenderer(engine::GameObject& object, const std::string& material) {
  auto* renderer = object.AddComponent<R>();
  renderer->SharedMaterials.push_back(std::make_shared<render::Material>(UnitShader(object.GetApp()), material));
  return renderer;
}

engine::GameObject& Child(engine::GameObject& parent, std::string name) {
  return *parent.GetApp().CreateObject(std::move(name), &parent);
}

render::Animator* AddAnimator(engine::GameObject& object, std::shared_ptr<const render::AnimatorController> controller) {
  auto* animator = object.AddComponent<render::Animator>();
  animator->SetController(std::move(controller));
  return animator;
}


// The stand-in robot: the joints the views and presentations look for, an animator with the
// robot's parameters and a body with its own material.
void BuildRobot(engine::GameObject& root, const std::string& name) {
  const Params params{{"Attack", Trigger},   {"Skill", Trigger},          {"AttackSpecial", Trigger},
                      {"SkillOff", Trigger}, {"IsWalking", Bool},         {"IsAttackAiming", Bool},
                      {"IsStunned", Bool},   {"IsActiveSkill", Bool}};
  auto game = Controller(name + "_Game", params, {"Idle", "Walk", "Signature"});
  auto* animator = AddAnimator(root, game);
  auto* setter = root.AddComponent<RobotAnimatorSetter>();
  setter->Animator = animator;
  setter->GameAnimator = std::move(game);
  Params lobby = params;
  lobby.emplace_back("Signature", Trigger);  // the result panels' pose
  setter->LobbyAnimator = Controller(name + "_Lobby", lobby, {"Idle", "Walk", "Signature"});
  auto* presentation = AddRobotPresentation(root, name);
  presentation->Animator = animator;
  presentation->SignatureSound = std::make_shared<engine::AudioClip>(1.5);
  AddRenderer<render::SkinnedMeshRenderer>(Child(root, "body_geo"), name + "_Body");
  engine::GameObject& rootJoint = Child(root, "root_jnt");
  engine::GameObject& upper = Child(rootJoint, "upperBody_jnt");
  Child(upper, "chest_jnt");
  Child(upper, "gun_l_jnt");
  Child(upper, "gun_r_jnt");
  Child(upper, "cannon_jnt");
  Child(rootJoint, "anchor_jnt");
  for (const char* wheel : {"wheel_b_jnt", "wheel_f_l_jnt", "wheel_f_r_jnt"}) Child(rootJoint, wheel);
}

void BuildPilot(engine::GameObject& root, const std::string& name) {
  // "AttackSpecial" and "SkillOff": the Sniper's siege shot and siege end, which it plays on its rider too.
  const Params params{{"Attack", Trigger},      {"Skill", Trigger},   {"PilotSkill", Trigger},
                      {"IsWalking", Bool},      {"IsStunned", Bool},  {"IsAiming", Bool},
                      {"IsActiveRobotSkill", Bool}, {"AttackSpecial", Trigger}, {"SkillOff", Trigger}};
  auto* animator = AddAnimator(root, Controller(name + "_Default", params, {"Idle", "Walk", "Signature"}));
  AddPilotPresentation(root, name)->Animator = animator;
  auto* setter = root.AddComponent<PilotAnimatorSetter>();
  setter->Animator = animator;
  Params lobby = params;
  lobby.emplace_back("Signature", Trigger);  // the result panels' pose
  for (int32_t robot : {101, 102, 103, 104, 105, 106}) {
    setter->PilotAnimatorDatas.push_back(
        {static_cast<Sim::RobotType>(robot), Controller(fmt::format("{}_Game_{}", name, robot), params, {"Idle", "Walk", "Signature"}),
         Controller(fmt::format("{}_Lobby_{}", name, robot), lobby, {"Idle", "Walk", "Signature"})});
  }
  setter->PilotOnlyAnimator = Controller(name + "_PilotOnly", lobby, {"Idle", "Walk", "Signature"});
  AddRenderer<render::SkinnedMeshRenderer>(Child(root, "body_geo"), name + "_Body");
  Child(root, "elbow_r_jnt");
}

void BuildNPC(engine::GameObject& root, Sim::NPCType type, const std::string& name) {
  AddAnimator(root, Controller(name,
                               {{"Initialize", Trigger},
                                {"Attack", Trigger},
                                {"Signature", Trigger},
                                {"IsWalking", Bool},
                                {"IsStunned", Bool}},
                               {"Idle", "Walk"}));
  AddRenderer<render::SkinnedMeshRenderer>(Child(root, "body_geo"), name + "_Body");
  auto* setter = root.AddComponent<NPCMaterialSetter>();
  const std::string item = NPCMaterialSetter::ItemChildName(type);
  if (item.empty()) return;
  AddRenderer<render::SkinnedMeshRenderer>(Child(root, item), item + "_Default");
  for (int32_t level = 1; level <= 4; ++level)
    setter->Materials.push_back(std::make_shared<render::Material>(UnitShader(root.GetApp()), fmt::format("{}_Lv{}", item, level)));
}

void BuildItem(engine::GameObject& root, const std::string& name) {
  AddRenderer<render::MeshRenderer>(Child(root, "item_geo"), name);
  Child(root, "glow_effect").AddComponent<render::ParticleSystem>();
  engine::GameObject& shine = Child(root, "shine_geo");
  auto* sequencer = shine.AddComponent<MaterialTextureSequencer>();
  sequencer->Renderer = AddRenderer<render::MeshRenderer>(shine, name + "_Shine");
}

void BuildProjectile(engine::GameObject& root) {
  root.AddComponent<ProjectileClientData>();
  AddRenderer<render::MeshRenderer>(Child(root, "projectile_geo"), root.Name());
  Child(root, "trail").AddComponent<render::TrailRenderer>();
}

// A character's view: the model root, the footsteps and the water waves.
void BuildCharacterView(engine::GameObject& root) {
  root.SetLayer(engine::Layers::Character);
  root.AddComponent<views::EntityView>();
  engine::GameObject& prefabRoot = Child(root, "PrefabRoot");
  root.AddComponent<Character>()->PrefabRoot = &prefabRoot;
  auto* steps = Child(root, "footStep_effect").AddComponent<render::ParticleSystem>();
  steps->GetGameObject().SetActive(false);
  Child(root, "wave_01_effect").AddComponent<render::ParticleSystem>();
}

}  // namespace

void MakeOneShotEffect(engine::GameObject& root, float seconds) {
  auto* particles = root.AddComponent<render::ParticleSystem>();
  particles->Loop = false;
  particles->Duration = seconds;
  root.AddComponent<AutoDestroyWithLifetime>()->Lifetime = seconds;
}

engine::Template::Builder OneShotEffect(float seconds) {
  return [seconds](engine::GameObject& root) { MakeOneShotEffect(root, seconds); };
}

void AddEntityViewShaders(engine::App& app) {
  render::ShaderLibrary& shaders = render::ShaderLibrary::Of(app);
  const std::map<std::string, render::PropertyValue, std::less<>> properties{
      {"_Color", engine::Color::White()}, {"_Flash", engine::Color::Black()}};
  if (!shaders.Find(kUnitShader)) shaders.Add(kUnitShader, properties);
  if (!shaders.Find(Character::kPetrificationShader)) shaders.Add(Character::kPetrificationShader, properties);
}

const std::vector<std::string>& RobotModelNames() {
  static const std::vector<std::string> names{"Sharpshooter", "Sharpshooter_1", "Cannoneer", "Cannoneer_1",
                                              "Guardian",     "Guardian_1",     "Speedster", "Speedster_1",
                                              "Marine",       "Marine_1",       "Sniper",    "Sniper_1"};
  return names;
}

const std::vector<std::string>& PilotModelNames() {
  static const std::vector<std::string> names{"Medusa", "Medusa_1",   "Frank",    "Frank_1",    "Bomber",   "Bomber_1",
                                              "Vampire", "Vampire_1", "Werewolf", "Werewolf_1", "Succubus", "Succubus_1"};
  return names;
}

void AddEntityViewTemplates(engine::Resources& resources) {
  // The views.
  resources.AddTemplate("Prefabs/EntityViews/Player", [](engine::GameObject& root) {
    BuildCharacterView(root);
    root.AddComponent<Player>();
  });
  resources.AddTemplate("Prefabs/EntityViews/NPC", [](engine::GameObject& root) {
    BuildCharacterView(root);
    root.AddComponent<NPC>();
  });
  resources.AddTemplate("Prefabs/EntityViews/Item", [](engine::GameObject& root) {
    root.SetLayer(engine::Layers::Item);
    root.AddComponent<views::EntityView>();
    root.AddComponent<Item>()->pickAudioClip = std::make_shared<engine::AudioClip>(0.4);
  });
  resources.AddTemplate("Prefabs/EntityViews/Projectile", [](engine::GameObject& root) {
    root.SetLayer(engine::Layers::Projectile);
    root.AddComponent<views::EntityView>();
    root.AddComponent<Projectile>();
  });
  resources.AddTemplate("Prefabs/EntityViews/CurveProjectile", [](engine::GameObject& root) {
    root.SetLayer(engine::Layers::Projectile);
    root.AddComponent<views::EntityView>();
    root.AddComponent<CurveProjectile>();
  });
  resources.AddTemplate("Prefabs/EntityViews/Train", [](engine::GameObject& root) {
    root.SetLayer(engine::Layers::Train);
    root.AddComponent<views::EntityView>();
    root.AddComponent<Train>();
  });
  resources.AddTemplate("Prefabs/EntityViews/Door", [](engine::GameObject& root) {
    root.SetLayer(engine::Layers::Environment);
    root.AddComponent<views::EntityView>();
    engine::GameObject& model = Child(root, "door_geo");
    AddAnimator(model, Controller("Door", {{"IsOpen", Bool}}, {"Closed", "Open"}));
    AddRenderer<render::MeshRenderer>(model, "Door");
    root.AddComponent<Door>();
  });
  resources.AddTemplate("Prefabs/EntityViews/SubObject", [](engine::GameObject& root) {
    root.AddComponent<views::EntityView>();
    root.AddComponent<SubObject>();
  });

  // Units.
  for (const std::string& name : RobotModelNames())
    resources.AddTemplate(Player::kRobotPath + name, [name](engine::GameObject& root) { BuildRobot(root, name); });
  for (const std::string& name : PilotModelNames())
    resources.AddTemplate(Player::kPilotPath + name, [name](engine::GameObject& root) { BuildPilot(root, name); });
  for (Sim::NPCType type : {Sim::NPCType::RobotPowerNPC, Sim::NPCType::PilotPowerNPC, Sim::NPCType::ShieldNPC, Sim::NPCType::BossNPC}) {
    static constexpr const char* kNames[] = {"", "RobotPowerNPC", "PilotPowerNPC", "ShieldNPC", "BossNPC"};
    const std::string name = kNames[static_cast<int32_t>(type)];
    resources.AddTemplate(NPC::kModelPath + name, [type, name](engine::GameObject& root) { BuildNPC(root, type, name); });
  }

  // Items.
  std::vector<std::string> items{"HealKit", "Crown"};
  for (int32_t level = 1; level <= 4; ++level)
    for (const char* kind : {"Shield", "RobotPower", "PilotPower"}) items.push_back(fmt::format("{}{}", kind, level));
  for (const std::string& name : items)
    resources.AddTemplate(Item::kModelPath + name, [name](engine::GameObject& root) { BuildItem(root, name); });

  // Shots.
  for (const char* name : {"BossAttack", "CannoneerAttack", "GearPowerAttack", "KrothalPowerAttack", "SharpshooterAttack",
                           "SniperAttack", "SuccubusSkill", "VampireSkill"})
    resources.AddTemplate(std::string(Projectile::kModelPath) + name, BuildProjectile);

  // Trains and their cargo. The head car carries the collider the railway's signal lights watch
  // for (a box whose object's name holds "Head"), the size of the car's body in the simulation.
  for (const char* name : {"Head", "Normal"})
    resources.AddTemplate(std::string(Train::kBodyPath) + name, [name = std::string(name)](engine::GameObject& root) {
      AddRenderer<render::MeshRenderer>(Child(root, "train_geo"), "Train" + name);
      if (name != "Head") return;
      auto* collider = Child(root, Train::kHeadColliderName).AddComponent<engine::TriggerBox>();
      collider->Center = {0, 1.5f, 0};
      collider->Size = {3, 3, 8};
    });
  resources.AddTemplate(TrainContainer::TemplatePath, [](engine::GameObject& root) {
    AddRenderer<render::MeshRenderer>(Child(root, "container_geo"), "Container");
    root.AddComponent<TrainContainer>();
  });

  // Sub-objects.
  resources.AddTemplate(std::string(SubObject::kModelPath) + "bomberPassive_effect", OneShotEffect(2));
  resources.AddTemplate(std::string(SubObject::kModelPath) + "bomberSkill", [](engine::GameObject& root) {
    AddAnimator(root, Controller("bomberSkill", {{"Warning", Trigger}}, {"Idle", "Warning"}));
    AddRenderer<render::MeshRenderer>(Child(root, "mine_geo"), "BomberMine");
    Child(root, "Shadow").AddComponent<render::SpriteRenderer>();
  });

  // Effects.
  for (const char* path : {Character::kHealEffectPath, Character::kFireDamageEffectPath, Player::kDeadEffectPath,
                           Train::kLuggageEffectPath, "Prefabs/Effects/krothalPowerFire_effect", "Prefabs/Effects/boss_fire_effect"})
    resources.AddTemplate(path, OneShotEffect(1.5f));

  AddRobotPresentationTemplates(resources);

  // Sounds.
  for (const char* path : {"Audios/NPCs/sfx_npc1_shoot", "Audios/NPCs/sfx_npc2_shoot", "Audios/NPCs/sfx_npc3_shoot"})
    resources.AddLoader(path, [] { return std::make_shared<engine::AudioClip>(0.5); });

  // The pilots' effects and sounds.
  AddPilotPresentationTemplates(resources);
}

}  // namespace Krothals
