#include "IngameVoiceController.h"

#include "IngameController.h"
#include "client/shell/InstanceManager.h"
#include "client/shell/SoundManager.h"
#include "platform/engine/App.h"
#include "platform/engine/AudioClip.h"
#include "platform/views/EventSubscription.h"
#include "simulation/model/Player.h"

namespace Krothals {

std::string IngameVoiceController::Tag(Sim::PilotType pilot) {
  switch (pilot) {
    case Sim::PilotType::Medusa: return "medu";
    case Sim::PilotType::Frank: return "frank";
    case Sim::PilotType::Bomber: return "bomber";
    case Sim::PilotType::Vampire: return "vamp";
    case Sim::PilotType::Werewolf: return "wolf";
    case Sim::PilotType::Succubus: return "succu";
  }
  return {};
}

namespace {

std::string ClipNameOf(VoiceType type, const std::string& tag, int32_t hurtVariant) {
  switch (type) {
    case VoiceType::Start: return "sfx_start_" + tag;
    case VoiceType::SkillShot: return "sfx_skill_" + tag + "_voice";
    case VoiceType::Hurt: return "sfx_hurt_" + tag + "_0" + std::to_string(hurtVariant);
    case VoiceType::Kill: return "sfx_kill_" + tag;
    case VoiceType::Destroy: return "sfx_die_" + tag;
    case VoiceType::PowerCrown: return "sfx_powerCrown_" + tag;
    case VoiceType::Victory: return "sfx_win_" + tag;
  }
  return {};
}

}  // namespace

std::string IngameVoiceController::ClipName(VoiceType type, Sim::PilotType pilot, engine::Random& random) {
  // Only Hurt draws (one of two variants).
  const int32_t variant = type == VoiceType::Hurt ? random.Range(1, 3) : 1;
  return ClipNameOf(type, Tag(pilot), variant);
}

std::vector<std::string> IngameVoiceController::ClipNames(Sim::PilotType pilot) {
  const std::string tag = Tag(pilot);
  std::vector<std::string> names;
  for (VoiceType type : AllTypes) {
    names.push_back(ClipNameOf(type, tag, 1));
    if (type == VoiceType::Hurt) names.push_back(ClipNameOf(type, tag, 2));
  }
  return names;
}

double IngameVoiceController::Delay(VoiceType type) {
  switch (type) {
    case VoiceType::Start: return 0.5;
    case VoiceType::Kill: return 1.0;
    case VoiceType::Destroy: return 0.5;
    case VoiceType::PowerCrown: return 0.3;
    case VoiceType::SkillShot:
    case VoiceType::Hurt:
    case VoiceType::Victory: return 0;
  }
  return 0;
}

float IngameVoiceController::Cooldown(VoiceType type) {
  switch (type) {
    case VoiceType::SkillShot: return 15.0f;
    case VoiceType::Kill: return 30.0f;
    case VoiceType::Start:
    case VoiceType::Hurt:
    case VoiceType::Destroy:
    case VoiceType::PowerCrown:
    case VoiceType::Victory: return 5.0f;
  }
  return 0;
}

void IngameVoiceController::Awake() {
  SceneInstanceBehaviour<IngameVoiceController>::Awake();
  for (VoiceType type : AllTypes) voiceCooltimes[type] = 0;
}

void IngameVoiceController::Start() {
  subscriptions.Start([this](simkit::EventDispatcher& events) {
    using views::Delivery;
    return std::vector<simkit::EventDispatcher::SubscriptionId>{
        views::Subscribe<Sim::EventCharacterDamaged>(
            events, *this, [this](const auto& e) { OnCharacterDamaged(e); }, Delivery::Always),
        views::Subscribe<Sim::EventPlayerDestroyEvent>(
            events, *this, [this](const auto& e) { OnPlayerDestroy(e); }, Delivery::Always),
        views::Subscribe<Sim::EventCharacterDestroyEvent>(
            events, *this, [this](const auto& e) { OnCharacterDestroy(e); }, Delivery::Always),
        views::Subscribe<Sim::EventEffectEvent>(
            events, *this, [this](const auto& e) { OnEffectEvent(e); }, Delivery::Always),
    };
  });
}

void IngameVoiceController::OnDestroy() {
  subscriptions.Stop();
  SceneInstanceBehaviour<IngameVoiceController>::OnDestroy();
}

void IngameVoiceController::Update() {
  const float dt = static_cast<float>(GetApp().Time().DeltaTime());
  for (auto& [type, left] : voiceCooltimes) {
    if (left > 0) left -= dt;
  }
}

void IngameVoiceController::PlayVoice(VoiceType type, Sim::PilotType pilot) {
  if (type != VoiceType::Victory) {
    IngameController* controller = IngameController::Instance();
    if (controller && controller->CurrentUIState() == IngameController::UIState::Reward) return;
  }
  float& left = voiceCooltimes[type];
  if (left > 0) return;
  left = Cooldown(type);

  const std::string path = std::string(VoiceFolder) + ClipName(type, pilot, engine::Random::Shared());
  // A timed call rather than a routine: it runs while the controller is inactive too, as the
  // events that raise lines do.
  Invoke(
      [path] {
        InstanceManager* cache = InstanceManager::Instance();
        SoundManager* sound = SoundManager::Instance();
        if (cache && sound) sound->PlayEffect(cache->GetResource<engine::AudioClip>(path));
      },
      Delay(type));
}

Sim::Frame* IngameVoiceController::predictedFrame() const {
  simkit::Runner* runner = subscriptions.Runner();
  if (!runner || runner->Stopped()) return nullptr;
  return &static_cast<Sim::Frame&>(runner->PredictedFrame());
}

void IngameVoiceController::playFor(simkit::EntityRef entity, VoiceType type) {
  IngameController* controller = IngameController::Instance();
  if (!controller || entity.IsNone() || entity != controller->CurrentReference()) return;
  Sim::Frame* frame = predictedFrame();
  const Sim::Player* player = frame ? frame->TryGet<Sim::Player>(entity) : nullptr;
  if (player) PlayVoice(type, player->PilotType);
}

void IngameVoiceController::OnCharacterDamaged(const Sim::EventCharacterDamaged& e) { playFor(e.Target, VoiceType::Hurt); }

void IngameVoiceController::OnPlayerDestroy(const Sim::EventPlayerDestroyEvent& e) { playFor(e.Target, VoiceType::Destroy); }

void IngameVoiceController::OnCharacterDestroy(const Sim::EventCharacterDestroyEvent& e) {
  playFor(e.Source, VoiceType::Kill);
}

void IngameVoiceController::OnEffectEvent(const Sim::EventEffectEvent& e) {
  if (e.EffectType == Sim::EffectType::PowerCrown) playFor(e.EntityRef, VoiceType::PowerCrown);
}

}  // namespace Krothals
