#include "EventEffectTemplates.h"

#include <memory>
#include <string>

#include "EntityViewTemplates.h"
#include "EventsListener.h"
#include "IngameVoiceController.h"
#include "client/shell/AutoDestroyWithLifetime.h"
#include "client/shell/SoundManager.h"
#include "platform/engine/AudioClip.h"
#include "platform/engine/GameObject.h"
#include "platform/render/ParticleSystem.h"

namespace Krothals {

namespace {

// Seconds of the power-crown music: the crown's time in the simulation.
constexpr float kPowerCrownSeconds = 20;

// The effects that events give a lifetime (Time above 0) loop until it ends; the others play once
// and end themselves.
bool TakesEventLifetime(Sim::EffectType type) {
  return type == Sim::EffectType::PowerCrown || type == Sim::EffectType::SuccubusBuff;
}

engine::Template::Builder EffectBuilder(Sim::EffectType type) {
  return [type](engine::GameObject& root) {
    if (TakesEventLifetime(type)) {
      root.AddComponent<render::ParticleSystem>();
      return;
    }
    MakeOneShotEffect(root, type == Sim::EffectType::Poison || type == Sim::EffectType::Slow ? 1.0f : 1.5f);
  };
}

}  // namespace

void AddEventEffectTemplates(engine::Resources& resources) {
  for (const EventsListener::EffectEntry& entry : EventsListener::EffectTable())
    resources.AddTemplate(std::string(EventsListener::EffectFolder) + entry.Name, EffectBuilder(entry.Type));

  // The music replaces the scene's own while the crown lasts, and gives way to it when it ends.
  auto crownMusic = std::make_shared<engine::AudioClip>(kPowerCrownSeconds);
  resources.AddTemplate(EventsListener::PowerCrownMusicPath, [crownMusic](engine::GameObject& root) {
    auto* music = root.AddComponent<BackgroundMusic>();
    music->Clip = crownMusic;
    music->IsLoop = false;
    music->StartWithoutFade = true;
    root.AddComponent<AutoDestroyWithLifetime>()->Lifetime = kPowerCrownSeconds;
  });

  resources.AddLoader(EventsListener::ShowdownSoundPath, [] { return std::make_shared<engine::AudioClip>(1.5); });
  for (Sim::PilotType pilot : {Sim::PilotType::Medusa, Sim::PilotType::Frank, Sim::PilotType::Bomber, Sim::PilotType::Vampire,
                               Sim::PilotType::Werewolf, Sim::PilotType::Succubus}) {
    for (const std::string& clip : IngameVoiceController::ClipNames(pilot))
      resources.AddLoader(std::string(IngameVoiceController::VoiceFolder) + clip,
                          [] { return std::make_shared<engine::AudioClip>(1.2); });
  }
}

}  // namespace Krothals
