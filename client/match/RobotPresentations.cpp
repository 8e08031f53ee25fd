#include "RobotPresentations.h"

#include <fmt/format.h>

#include <optional>

#include "Character.h"
#include "IngameController.h"
#include "LocalInput.h"
#include "PilotClientData.h"
#include "Player.h"
#include "Thumbstick.h"
#include "client/shell/InstanceManager.h"
#include "platform/engine/App.h"
#include "platform/engine/Quaternion.h"
#include "platform/engine/Random.h"
#include "platform/engine/Sprite.h"
#include "platform/simkit/PhysicsBody2D.h"
#include "simulation/rules/CharacterRules.h"

namespace Krothals {

namespace {

// The joint `name` under the model, unless the template set one.
void FindJoint(engine::Ref<engine::GameObject>& joint, const engine::GameObject& model, const char* name) {
  if (!joint) joint = model.FindInDescendants(name);
}

// "...0{0}" with 1, 2 or 3.
std::string RandomPick(const char* pattern) {
  return fmt::format(fmt::runtime(pattern), engine::Random::Shared().Range(1, 4));
}

// A pooled effect under `parent`, switched on; the local position and rotation given replace the
// template's, the others stay as the template has them.
engine::GameObject* PlaceEffect(const char* path, engine::GameObject* parent, std::optional<engine::Vector3> position,
                                std::optional<engine::Vector3> rotation) {
  engine::GameObject* effect = TakePooled(path, parent);
  if (!effect) return nullptr;
  if (position) effect->SetLocalPosition(*position);
  if (rotation) effect->SetLocalEulerAngles(*rotation);
  effect->SetActive(true);
  return effect;
}

// A pooled effect under `parent`, keeping the template's local placement.
void TakeEffect(const char* path, engine::GameObject* parent) {
  if (engine::GameObject* effect = TakePooled(path, parent)) effect->SetActive(true);
}

void SetActive(const engine::Ref<engine::GameObject>& object, bool active) {
  if (engine::GameObject* o = object.Get(); o && o->ActiveSelf() != active) o->SetActive(active);
}

void Trigger(const engine::Ref<render::Animator>& animator, const char* name) {
  if (render::Animator* a = animator.Get()) a->SetTrigger(name);
}

bool HasBuff(Sim::Frame& frame, const Sim::Character& character, Sim::CharacterBuffType type) {
  return Sim::Characters::IsBuffExists(frame, character, type);
}

}  // namespace

// Sharpshooter.

void RobotClientData_Sharpshooter::Initialize(views::EntityView* view, PilotClientData* pilot) {
  RobotClientData::Initialize(view, pilot);
  FindJoint(gunLeftJoint, GetGameObject(), "gun_l_jnt");
  FindJoint(gunRightJoint, GetGameObject(), "gun_r_jnt");
}

void RobotClientData_Sharpshooter::OnPlayerEventRobotAttack(engine::Vector3 position, float angle) {
  RobotClientData::OnPlayerEventRobotAttack(position, angle);
  attackCoroutine = StartRoutine(attack(this));
}

engine::Routine RobotClientData_Sharpshooter::attack(RobotClientData_Sharpshooter* self) {
  PlaySoundIn(RandomPick("Audios/Robots/sfx_skill_rev0{}"), self->GetGameObject());
  for (int32_t shot = 1; shot <= kShots; ++shot) {
    if (shot > 1) co_await engine::WaitSeconds(kShotInterval);
    const bool left = shot % 2 == 1;
    PlaceEffect(kFireEffectPath, left ? self->gunLeftJoint.Get() : self->gunRightJoint.Get(), std::nullopt,
                left ? engine::Vector3{0, -90, 0} : engine::Vector3{0, -270, 0});
  }
}

void RobotClientData_Sharpshooter::OnPlayerEventRobotSkill(engine::Vector3 position, float angle) {
  RobotClientData::OnPlayerEventRobotSkill(position, angle);
  TakeEffect(kFootSlideEffectPath, &GetGameObject());
  TakeEffect(kAttackUpEffectPath, gunLeftJoint.Get());
  TakeEffect(kAttackUpEffectPath, gunRightJoint.Get());
  PlaySoundIn("Audios/Robots/sfx_skill_sliding", GetGameObject());
}

// Cannoneer.

void RobotClientData_Cannoneer::Initialize(views::EntityView* view, PilotClientData* pilot) {
  RobotClientData::Initialize(view, pilot);
  engine::GameObject& self = GetGameObject();
  FindJoint(cannonJoint, self, "cannon_jnt");
  if (!skillEffect) skillEffect = InstantiatePlain(GetApp(), kSettleEffectPath, &self);
  if (!passiveEffect) {
    passiveEffect = InstantiatePlain(GetApp(), kPassiveEffectPath, &self);
    if (engine::GameObject* effect = passiveEffect.Get(); effect && cannonJoint) {
      effect->SetParent(cannonJoint.Get(), false);
      effect->SetLocalPosition(kPassiveEffectPosition);
    }
  }
}

void RobotClientData_Cannoneer::OnPlayerEventRobotAttack(engine::Vector3 position, float angle) {
  RobotClientData::OnPlayerEventRobotAttack(position, angle);
  effectCooldown = kAttackEffectCooldown;
  TakeEffect(kFireEffectPath, cannonJoint.Get());
  PlaySoundIn(RandomPick("Audios/Robots/sfx_skill_he_shoot0{}"), GetGameObject());
}

void RobotClientData_Cannoneer::OnPlayerEventRobotSkill(engine::Vector3 position, float angle) {
  RobotClientData::OnPlayerEventRobotSkill(position, angle);
  PlaySoundIn("Audios/Robots/sfx_skill_jump", GetGameObject());
}

void RobotClientData_Cannoneer::Update() {
  views::EntityView* view = entityView.Get();
  Sim::Frame* frame = view ? PredictedFrameOf(view) : nullptr;
  const Sim::Character* character = frame ? frame->TryGet<Sim::Character>(view->EntityRef()) : nullptr;
  if (character) {
    Sim::CharacterBuff* buff = nullptr;
    const bool settled = Sim::Characters::TryGetBuff(*frame, *character, Sim::CharacterBuffType::CannoneerPassive, buff) &&
                         buff->SubTime >= simkit::FP::FromInt(1);
    SetActive(skillEffect, settled);
    SetActive(passiveEffect, settled && effectCooldown <= 0);
  }
  if (effectCooldown > 0) effectCooldown -= static_cast<float>(GetApp().Time().DeltaTime());
}

// Guardian.

void RobotClientData_Guardian::Initialize(views::EntityView* view, PilotClientData* pilot) {
  RobotClientData::Initialize(view, pilot);
  FindJoint(attackJoint, GetGameObject(), "upperBody_jnt");
}

void RobotClientData_Guardian::OnPlayerEventRobotAttack(engine::Vector3 position, float angle) {
  RobotClientData::OnPlayerEventRobotAttack(position, angle);
  attackCoroutine = StartRoutine(attack(this));
}

engine::Routine RobotClientData_Guardian::attack(RobotClientData_Guardian* self) {
  PlaySoundIn("Audios/Robots/sfx_skill_punch", self->GetGameObject());
  co_await engine::WaitSeconds(kFirstSwingDelay);
  PlaceEffect(kSwingEffectPath, self->attackJoint.Get(), engine::Vector3{-1.18f, 0.5f, 0.25f}, engine::Vector3{90, 0, -160});
  co_await engine::WaitSeconds(kSecondSwingDelay);
  PlaceEffect(kSwingEffectPath, self->attackJoint.Get(), engine::Vector3{1.18f, 0.5f, 0.25f}, engine::Vector3{270, 0, 35});
}

void RobotClientData_Guardian::OnPlayerEventRobotSkill(engine::Vector3 position, float angle) {
  RobotClientData::OnPlayerEventRobotSkill(position, angle);
  PlaySoundIn("Audios/Robots/sfx_skill_shield", GetGameObject());
  TakeEffect(kShieldEffectPath, &GetGameObject());
}

// Speedster.

void RobotClientData_Speedster::Initialize(views::EntityView* view, PilotClientData* pilot) {
  RobotClientData::Initialize(view, pilot);
  engine::GameObject& self = GetGameObject();
  FindJoint(gunLeftJoint, self, "gun_l_jnt");
  FindJoint(gunRightJoint, self, "gun_r_jnt");
  static constexpr const char* kWheels[] = {"wheel_b_jnt", "wheel_f_l_jnt", "wheel_f_r_jnt"};
  for (size_t i = 0; i < wheels.size(); ++i) FindJoint(wheels[i], self, kWheels[i]);
}

void RobotClientData_Speedster::OnUpdate(Sim::Frame& frame, const Sim::Player& player, const Sim::Character& character) {
  RobotClientData::OnUpdate(frame, player, character);
  views::EntityView* view = entityView.Get();
  const auto* body = view ? frame.TryGet<simkit::PhysicsBody2D>(view->EntityRef()) : nullptr;
  if (!body) return;
  const bool dashing = HasBuff(frame, character, Sim::CharacterBuffType::SpeedsterSpecial);
  const bool moving = body->Velocity != simkit::FPVector2{};
  if (moving) {
    const float degrees = static_cast<float>(GetApp().Time().DeltaTime()) * (dashing ? kDashWheelSpeed : kWheelSpeed);
    for (const engine::Ref<engine::GameObject>& wheel : wheels) {
      if (engine::GameObject* w = wheel.Get())
        w->SetLocalRotation(w->LocalRotation() * engine::Quaternion::AngleAxis(degrees, engine::Vector3::Right()));
    }
  }
  if (render::Animator* animator = Animator.Get()) animator->SetBool("IsActiveSkill", dashing);
  if (PilotClientData* pilot = pilotClientData.Get(); pilot && pilot->Animator)
    pilot->Animator->SetBool("IsActiveRobotSkill", dashing);
  SetActive(skillEffect, dashing && moving);
  if (audio::AudioSource* sound = SkillDurationSound.Get(); sound && sound->Enabled() != (dashing && moving)) {
    sound->SetEnabled(dashing && moving);
    if (sound->IsActiveAndEnabled()) sound->Play();
  }
}

void RobotClientData_Speedster::OnPlayerEventRobotAttack(engine::Vector3 position, float angle) {
  RobotClientData::OnPlayerEventRobotAttack(position, angle);
  attackCoroutine = StartRoutine(attack(this));
}

engine::Routine RobotClientData_Speedster::attack(RobotClientData_Speedster* self) {
  PlaySoundIn("Audios/Robots/sfx_skill_machineGun", self->GetGameObject());
  for (int32_t volley = 1; volley <= kVolleys; ++volley) {
    if (volley > 1) co_await engine::WaitSeconds(kVolleyInterval);
    PlaceEffect(kFireEffectPath, self->gunLeftJoint.Get(), engine::Vector3{0, 0, 0.5f}, engine::Vector3{});
    PlaceEffect(kFireEffectPath, self->gunRightJoint.Get(), engine::Vector3{0, 0, -0.5f}, engine::Vector3{0, -180, 0});
  }
}

void RobotClientData_Speedster::OnPlayerEventRobotSkill(engine::Vector3 position, float angle) {
  RobotClientData::OnPlayerEventRobotSkill(position, angle);
  PlaySoundIn("Audios/Robots/sfx_skill_bike", GetGameObject());
  if (!skillEffect) skillEffect = InstantiatePlain(GetApp(), kSpeedEffectPath, &GetGameObject());
}

void RobotClientData_Speedster::OnDisable() {
  // The routines stop with the behaviour; the dash's sound goes with them.
  if (audio::AudioSource* sound = SkillDurationSound.Get()) sound->SetEnabled(false);
}

// Marine.

void RobotClientData_Marine::Initialize(views::EntityView* view, PilotClientData* pilot) {
  RobotClientData::Initialize(view, pilot);
  engine::GameObject& self = GetGameObject();
  FindJoint(upperJoint, self, "upperBody_jnt");
  FindJoint(anchorObject, self, "anchor_jnt");
  if (waterEffects.empty()) {
    if (engine::GameObject* water = InstantiatePlain(GetApp(), kWaterEffectPath, &self))
      for (render::ParticleSystem* particles : water->GetComponentsInChildren<render::ParticleSystem>(true))
        waterEffects.emplace_back(particles);
  }
  if (engine::GameObject* anchor = anchorObject.Get()) anchorBasePosition = anchor->LocalPosition();
}

void RobotClientData_Marine::OnUpdate(Sim::Frame& frame, const Sim::Player& player, const Sim::Character& character) {
  RobotClientData::OnUpdate(frame, player, character);
  if (engine::GameObject* anchor = anchorObject.Get()) {
    Sim::CharacterBuff* buff = nullptr;
    if (Sim::Characters::TryGetBuff(frame, character, Sim::CharacterBuffType::MarineSkillState, buff)) {
      anchor->SetLocalPosition(anchorBasePosition + engine::Vector3{0, 0, buff->Value.AsFloat()});
      // The anchor reaches out along the robot's facing but stays at its resting height.
      const engine::GameObject* parent = anchor->Parent();
      const float baseHeight = parent ? parent->TransformPoint(anchorBasePosition).Y : anchorBasePosition.Y;
      engine::Vector3 world = anchor->Position();
      world.Y = baseHeight;
      anchor->SetPosition(world);
    } else {
      anchor->SetLocalPosition(anchorBasePosition);
    }
  }
  for (const engine::Ref<render::ParticleSystem>& water : waterEffects)
    if (render::ParticleSystem* particles = water.Get()) particles->EmissionEnabled = character.InWater;
}

void RobotClientData_Marine::OnPlayerEventRobotAttack(engine::Vector3 position, float angle) {
  RobotClientData::OnPlayerEventRobotAttack(position, angle);
  PlaySoundIn("Audios/Robots/sfx_skill_marine_Shoot", GetGameObject());
  PlaceEffect(kAttackEffectPath, upperJoint.Get(), engine::Vector3{0, -0.6f, 0}, std::nullopt);
}

void RobotClientData_Marine::OnPlayerEventRobotSkill(engine::Vector3 position, float angle) {
  RobotClientData::OnPlayerEventRobotSkill(position, angle);
  PlaySoundIn("Audios/Robots/sfx_skill_marine_pull", GetGameObject());
}

// Sniper.

void RobotClientData_Sniper::Initialize(views::EntityView* view, PilotClientData* pilot) {
  RobotClientData::Initialize(view, pilot);
  isSkillOn = false;
  engine::GameObject& self = GetGameObject();
  FindJoint(upperJoint, self, "upperBody_jnt");
  LocalInput* input = LocalInput::Instance();
  Thumbstick* stick = input ? input->Fire2Thumbstick.Get() : nullptr;
  ui::Image* handle = stick ? stick->HandleImage.Get() : nullptr;
  if (!skillOnArrow && handle) {
    if (engine::GameObject* arrow = InstantiatePlain(GetApp(), kArrowPath, &handle->GetGameObject())) {
      arrow->SetLocalPosition({});
      arrow->SetActive(false);
      skillOnArrow = arrow;
    }
  }
  if (!sniperShieldAnimator) {
    if (engine::GameObject* shield = InstantiatePlain(GetApp(), kShieldPath, &self)) {
      shield->SetLocalPosition({});
      sniperShieldAnimator = shield->GetComponentInChildren<render::Animator>(true);
    }
  }
}

void RobotClientData_Sniper::OnUpdate(Sim::Frame& frame, const Sim::Player& player, const Sim::Character& character) {
  RobotClientData::OnUpdate(frame, player, character);
  const bool siege = HasBuff(frame, character, Sim::CharacterBuffType::SniperSpecial);
  if (siege == isSkillOn) return;
  isSkillOn = siege;
  if (render::Animator* shield = sniperShieldAnimator.Get()) shield->SetBool("IsSkillOn", isSkillOn);
}

void RobotClientData_Sniper::OnPlayerEventRobotAttack(engine::Vector3, float) {
  // The shot leaves from under the upper body and then stays where it was fired.
  if (engine::GameObject* effect = TakePooled(isSkillOn ? kSiegeFireEffectPath : kFireEffectPath, upperJoint.Get())) {
    effect->SetLocalPosition({0, -1, 0});
    effect->SetLocalRotation(engine::Quaternion::Identity());
    effect->SetParent(nullptr, true);
    effect->SetActive(true);
  }
  PlaySoundIn(isSkillOn ? "Audios/Robots/sfx_skill_sniper_shootSiege" : "Audios/Robots/sfx_skill_sniper_shootNormal",
              GetGameObject());
  triggerBoth(isSkillOn ? "AttackSpecial" : "Attack");
}

void RobotClientData_Sniper::OnPlayerEventRobotSkill(engine::Vector3, float) {
  const bool turningOn = !isSkillOn;
  PlaySoundIn(turningOn ? "Audios/Robots/sfx_skill_sniper_siegeOn" : "Audios/Robots/sfx_skill_sniper_siegeOff",
              GetGameObject());
  triggerBoth(turningOn ? "Skill" : "SkillOff");
  IngameController* controller = IngameController::Instance();
  views::EntityView* view = entityView.Get();
  if (!controller || !view || controller->CurrentReference() != view->EntityRef()) return;
  LocalInput* input = LocalInput::Instance();
  InstanceManager* cache = InstanceManager::Instance();
  if (Thumbstick* stick = input ? input->Fire2Thumbstick.Get() : nullptr; stick && cache)
    stick->SetSprite(cache->GetResource<engine::Sprite>(turningOn ? kSiegeOnIcon : kSiegeOffIcon));
  SetActive(skillOnArrow, turningOn);
}

void RobotClientData_Sniper::OnDestroy() {
  if (engine::GameObject* arrow = skillOnArrow.Get()) engine::Destroy(arrow);
  skillOnArrow.Reset();
}

void RobotClientData_Sniper::triggerBoth(const char* trigger) {
  Trigger(Animator, trigger);
  if (PilotClientData* pilot = pilotClientData.Get()) Trigger(pilot->Animator, trigger);
}

}  // namespace Krothals
