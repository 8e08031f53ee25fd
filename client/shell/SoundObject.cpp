#include "SoundObject.h"

#include "InstanceManager.h"

namespace Krothals {

void SoundObject::BuildTemplate(engine::GameObject& root) {
  auto* source = root.AddComponent<audio::AudioSource>();
  root.AddComponent<SoundObject>()->AudioSource = source;
}

SoundObject* SoundObject::PlaySound(std::shared_ptr<const engine::AudioClip> clip) {
  InstanceManager* pool = InstanceManager::Instance();
  if (!pool) return nullptr;
  auto* sound = pool->GetFromResources<SoundObject>(TemplatePath);
  if (!sound) return nullptr;
  sound->StartRoutine(sound->play(std::move(clip)));
  return sound;
}

SoundObject* SoundObject::PlaySoundAtPosition(std::shared_ptr<const engine::AudioClip> clip, engine::Vector3 position) {
  SoundObject* sound = PlaySound(std::move(clip));
  if (sound) sound->GetGameObject().SetPosition(position);
  return sound;
}

SoundObject* SoundObject::PlaySoundInTransform(std::shared_ptr<const engine::AudioClip> clip, engine::GameObject& parent) {
  SoundObject* sound = PlaySound(std::move(clip));
  if (!sound) return nullptr;
  sound->GetGameObject().SetParent(&parent, false);
  sound->GetGameObject().SetLocalPosition(engine::Vector3{});
  return sound;
}

engine::Routine SoundObject::play(std::shared_ptr<const engine::AudioClip> clip) {
  const double length = clip ? clip->Length : 0;
  if (audio::AudioSource* source = AudioSource.Get()) {
    source->Clip = std::move(clip);
    source->Play();
  }
  co_await engine::WaitRealSeconds(length);
  if (InstanceManager* pool = InstanceManager::Instance()) pool->Return(&GetGameObject());
}

}  // namespace Krothals
