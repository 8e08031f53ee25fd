#include "SoundRegister.h"

#include "SoundObject.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Random.h"

namespace Krothals {

namespace {

std::shared_ptr<const engine::AudioClip> pick(const std::vector<std::shared_ptr<const engine::AudioClip>>& clips) {
  return clips[static_cast<size_t>(engine::Random::Shared().Range(0, static_cast<int32_t>(clips.size())))];
}

}  // namespace

void SoundRegister::OnEnable() {
  if (!StartSounds.empty()) SoundObject::PlaySoundInTransform(pick(StartSounds), GetGameObject());
  for (const TimeSound& sound : TimeSounds) StartRoutine(playLater(sound));
}

void SoundRegister::OnDisable() {
  if (!DestroySounds.empty()) SoundObject::PlaySoundAtPosition(pick(DestroySounds), GetGameObject().Position());
}

engine::Routine SoundRegister::playLater(TimeSound sound) {
  co_await engine::WaitSeconds(sound.Time);
  SoundObject::PlaySoundAtPosition(sound.AudioClip, GetGameObject().Position());
}

}  // namespace Krothals
