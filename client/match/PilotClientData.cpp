#include "PilotClientData.h"

#include <fmt/format.h>

#include "IngameController.h"
#include "IngameVoiceController.h"
#include "Player.h"
#include "RobotClientData.h"
#include "SignatureAudio.h"
#include "client/shell/SoundManager.h"
#include "platform/engine/App.h"
#include "platform/engine/Log.h"
#include "platform/render/ParticleSystem.h"
#include "simulation/rules/CharacterRules.h"

namespace Krothals {

void PilotClientData::Initialize(views::EntityView* view, RobotClientData* robot) {
  entityView = view;
  robotClientData = robot;
}

void PilotClientData::OnUpdate(Sim::Frame& frame, const Sim::Player&, const Sim::Character& character) {
  const bool stunned = Sim::Characters::IsStunned(frame, character);
  if (stunned && skillCoroutine) {
    StopRoutine(skillCoroutine);
    skillCoroutine = {};
  }
  render::Animator* animator = Animator.Get();
  if (!animator) return;
  animator->SetBool("IsStunned", stunned);
  // Walk sync: a pilot whose animator is entering "Walk" while the robot walks takes the robot's
  // step phase at once, so both step together.
  RobotClientData* robot = robotClientData.Get();
  render::Animator* robotAnimator = robot ? robot->Animator.Get() : nullptr;
  if (!robotAnimator) return;
  const render::AnimatorStateInfo robotState = robotAnimator->GetCurrentStateInfo(0);
  if (robotState.IsName("Walk") && animator->GetNextStateInfo(0).IsName("Walk"))
    animator->Play("Walk", 0, robotState.NormalizedTime);
}

void PilotClientData::OnPlayerEventRobotAttack(engine::Vector3, float) {
  RobotClientData* robot = robotClientData.Get();
  if (robot && robot->DrivesPilotTriggers()) return;
  if (render::Animator* animator = Animator.Get()) animator->SetTrigger("Attack");
}

void PilotClientData::OnPlayerEventRobotSkill(engine::Vector3, float) {
  RobotClientData* robot = robotClientData.Get();
  if (robot && robot->DrivesPilotTriggers()) return;
  if (render::Animator* animator = Animator.Get()) animator->SetTrigger("Skill");
}

void PilotClientData::OnPlayerEventPilotSkill(engine::Vector3, float) {
  if (render::Animator* animator = Animator.Get()) animator->SetTrigger("PilotSkill");
}

void PilotClientData::OnSignature(bool playSound, bool) {
  playSignaturePose();
  playSignatureSound(playSound);
}

bool PilotClientData::IsViewedPlayer() const {
  const views::EntityView* view = entityView.Get();
  const IngameController* controller = IngameController::Instance();
  return view && controller && !view->EntityRef().IsNone() && controller->CurrentReference() == view->EntityRef();
}

void PilotClientData::playSound(const char* path) { PlaySoundIn(path, GetGameObject()); }

void PilotClientData::playSkillVoice(Sim::PilotType pilot) {
  if (!IsViewedPlayer()) return;
  if (IngameVoiceController* voices = IngameVoiceController::Instance()) voices->PlayVoice(VoiceType::SkillShot, pilot);
}

engine::GameObject* PilotClientData::placeEffect(const char* path, engine::Vector3 position, float angle) {
  engine::GameObject* effect = TakePooledAt(path, position);
  if (!effect) return nullptr;
  effect->SetEulerAngles(engine::Vector3{0, angle * Player::kRadiansToDegrees, 0});
  effect->SetActive(true);
  return effect;
}

void PilotClientData::playSignaturePose() {
  if (render::Animator* animator = Animator.Get()) animator->Play("Signature", -1, 0);
}

void PilotClientData::playSignatureSound(bool playSound) {
  if (!playSound || !SignatureAudio::HasLobbyController() || SignatureSound.empty()) return;
  const auto pick = GetApp().Random().Range(0, static_cast<int32_t>(SignatureSound.size()));
  const std::shared_ptr<const engine::AudioClip>& clip = SignatureSound[static_cast<size_t>(pick)];
  SoundManager* sound = SoundManager::Instance();
  if (!clip || !sound) return;
  SignatureAudio::Hand(sound->PlayEffect(clip));
}

void PilotClientData::playLobbyEffect(engine::Ref<engine::GameObject>& effect, const char* path) {
  if (!effect) effect = InstantiatePlain(GetApp(), path, &GetGameObject());
  engine::GameObject* copy = effect.Get();
  if (!copy) return;
  if (auto* particles = copy->GetComponentInChildren<render::ParticleSystem>(true)) particles->Play();
}

void PilotClientData::OnPlayerEvent(Sim::PlayerEventType type, engine::Vector3 position, float angle) {
  switch (type) {
    case Sim::PlayerEventType::RobotAttack:
      OnPlayerEventRobotAttack(position, angle);
      break;
    case Sim::PlayerEventType::RobotSkill:
      OnPlayerEventRobotSkill(position, angle);
      break;
    case Sim::PlayerEventType::PilotSkill:
      OnPlayerEventPilotSkill(position, angle);
      break;
    default:
      break;
  }
}

void PilotAnimatorSetter::SetPilotAnimator(Sim::RobotType robotType, AnimatorType type) {
  if (type != AnimatorType::Ingame && type != AnimatorType::Lobby) return;
  if (PilotAnimatorDatas.empty()) {
    if (!warnedEmpty) engine::Log::Warning(fmt::format("Pilot animators of \"{}\": the list is empty", GetGameObject().Name()));
    warnedEmpty = true;
    return;
  }
  const PilotAnimatorData* chosen = nullptr;
  for (const PilotAnimatorData& data : PilotAnimatorDatas) {
    if (data.RobotType == robotType) {
      chosen = &data;
      break;
    }
  }
  if (!chosen) {
    // Every pilot is meant to list every robot it can ride; one that does not still gets a
    // controller that plays.
    chosen = &PilotAnimatorDatas.front();
    if (warnedRobotTypes.insert(robotType).second)
      engine::Log::Warning(fmt::format("Pilot animators of \"{}\": no entry for robot type {}, the first entry is used",
                                       GetGameObject().Name(), static_cast<int32_t>(robotType)));
  }
  set(type == AnimatorType::Ingame ? chosen->GameAnimator : chosen->LobbyAnimator);
}

void PilotAnimatorSetter::SetPilotOnlyAnimator() { set(PilotOnlyAnimator); }

void PilotAnimatorSetter::Refresh(render::Animator* animator) {
  Animator = animator;
  currentAnimator = animator ? animator->Controller() : nullptr;
}

void PilotAnimatorSetter::set(std::shared_ptr<const render::AnimatorController> controller) {
  if (render::Animator* animator = Animator.Get()) animator->SetController(controller);
  currentAnimator = std::move(controller);
}

}  // namespace Krothals
