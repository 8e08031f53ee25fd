#include "SignalLight.h"

#include "platform/engine/GameObject.h"

namespace Krothals {

bool SignalLight::IsHead(const engine::TriggerBox& other) {
  return other.GetGameObject().Name().find("Head") != std::string::npos;
}

void SignalLight::OnTriggerEnter(engine::TriggerBox& other) {
  if (!IsHead(other)) return;
  if (render::Animator* animator = Animator.Get()) animator->SetBool("On", true);
  if (audio::AudioSource* source = AudioSource.Get()) source->Play();
}

void SignalLight::OnTriggerExit(engine::TriggerBox& other) {
  if (!IsHead(other)) return;
  if (render::Animator* animator = Animator.Get()) animator->SetBool("On", false);
  if (audio::AudioSource* source = AudioSource.Get()) source->Stop();
}

}  // namespace Krothals
