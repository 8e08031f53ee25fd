#include "RobotPresentationTemplates.h"

#include <fmt/format.h>

#include <memory>
#include <string_view>

#include "EntityViewTemplates.h"
#include "RobotClientData.h"
#include "RobotPresentations.h"
#include "platform/audio/AudioSource.h"
#include "platform/engine/App.h"
#include "platform/engine/AudioClip.h"
#include "platform/engine/Sprite.h"
#include "platform/render/Animator.h"
#include "platform/render/AnimatorController.h"
#include "platform/render/ParticleSystem.h"
#include "platform/ui/Image.h"
#include "platform/ui/RectTransform.h"

namespace Krothals {

namespace {

// An effect that stays with the model it is copied under and loops while active.
void LastingEffect(engine::GameObject& root) { root.AddComponent<render::ParticleSystem>(); }

void AddClip(engine::Resources& resources, const std::string& path, double seconds) {
  resources.AddLoader(path, [seconds] { return std::make_shared<engine::AudioClip>(seconds); });
}

void BuildSniperShield(engine::GameObject& root) {
  auto controller = std::make_shared<render::AnimatorController>();
  controller->Name = "SniperShield";
  controller->Parameters.push_back({"IsSkillOn", render::AnimatorController::ParameterType::Bool, 0});
  controller->Layers.push_back({"Base Layer", {{"Off", 1}, {"On", 1}}});
  root.AddComponent<render::Animator>()->SetController(std::move(controller));
  root.GetApp().CreateObject("shield_effect", &root)->AddComponent<render::ParticleSystem>();
}

void BuildSniperArrow(engine::GameObject& root) {
  root.AddComponent<ui::RectTransform>()->Stretch();
  auto* image = root.AddComponent<ui::Image>();
  image->SetSprite(std::make_shared<engine::Sprite>(128, 128));
  image->RaycastTarget = false;
}

}  // namespace

RobotClientData* AddRobotPresentation(engine::GameObject& root, const std::string& name) {
  const std::string_view type = std::string_view(name).substr(0, name.find('_'));
  if (type == "Sharpshooter") return root.AddComponent<RobotClientData_Sharpshooter>();
  if (type == "Cannoneer") return root.AddComponent<RobotClientData_Cannoneer>();
  if (type == "Guardian") return root.AddComponent<RobotClientData_Guardian>();
  if (type == "Marine") return root.AddComponent<RobotClientData_Marine>();
  if (type == "Sniper") return root.AddComponent<RobotClientData_Sniper>();
  if (type == "Speedster") {
    auto* speedster = root.AddComponent<RobotClientData_Speedster>();
    // The dash's engine sound: a looping source, off until the robot dashes and moves.
    auto* sound = root.GetApp().CreateObject("skillDuration_sound", &root)->AddComponent<audio::AudioSource>();
    sound->Clip = std::make_shared<engine::AudioClip>(2.0);
    sound->Loop = true;
    sound->SetEnabled(false);
    speedster->SkillDurationSound = sound;
    return speedster;
  }
  return root.AddComponent<RobotClientData>();
}

void AddRobotPresentationTemplates(engine::Resources& resources) {
  // Effects taken from the pool, each ending itself.
  for (const char* path :
       {RobotClientData_Sharpshooter::kFireEffectPath, RobotClientData_Sharpshooter::kFootSlideEffectPath,
        RobotClientData_Sharpshooter::kAttackUpEffectPath, RobotClientData_Cannoneer::kFireEffectPath,
        RobotClientData_Guardian::kSwingEffectPath, RobotClientData_Guardian::kShieldEffectPath,
        RobotClientData_Speedster::kFireEffectPath, RobotClientData_Marine::kAttackEffectPath,
        RobotClientData_Sniper::kFireEffectPath, RobotClientData_Sniper::kSiegeFireEffectPath})
    resources.AddTemplate(path, OneShotEffect(1));

  // Effects copied once under a model and kept with it.
  for (const char* path : {RobotClientData_Cannoneer::kSettleEffectPath, RobotClientData_Cannoneer::kPassiveEffectPath,
                           RobotClientData_Speedster::kSpeedEffectPath})
    resources.AddTemplate(path, LastingEffect);
  resources.AddTemplate(RobotClientData_Marine::kWaterEffectPath, [](engine::GameObject& root) {
    for (const char* name : {"water_splash", "water_trail"})
      root.GetApp().CreateObject(name, &root)->AddComponent<render::ParticleSystem>();
  });
  resources.AddTemplate(RobotClientData_Sniper::kShieldPath, BuildSniperShield);

  // The siege arrow over the robot-skill stick and the stick's siege icon.
  resources.AddTemplate(RobotClientData_Sniper::kArrowPath, BuildSniperArrow);
  resources.AddLoader(RobotClientData_Sniper::kSiegeOnIcon, [] { return std::make_shared<engine::Sprite>(128, 128); });

  // Clips.
  for (int32_t pick = 1; pick <= 3; ++pick) {
    AddClip(resources, fmt::format("Audios/Robots/sfx_skill_rev0{}", pick), 0.7);
    AddClip(resources, fmt::format("Audios/Robots/sfx_skill_he_shoot0{}", pick), 0.8);
  }
  for (const char* name : {"sliding", "jump", "punch", "shield", "machineGun", "bike", "marine_Shoot", "marine_pull",
                           "sniper_shootSiege", "sniper_shootNormal", "sniper_siegeOff", "sniper_siegeOn"})
    AddClip(resources, std::string("Audios/Robots/sfx_skill_") + name, 0.8);
}

}  // namespace Krothals
