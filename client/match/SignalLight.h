#pragma once
// A railway signal light: on while a train's head car is in its trigger box (a box whose object's
// name contains "Head"), with its animator's bool "On" and its bell sound; off when the car leaves.
#include "platform/audio/AudioSource.h"
#include "platform/engine/Behaviour.h"
#include "platform/engine/Ref.h"
#include "platform/engine/TriggerBox.h"
#include "platform/render/Animator.h"

namespace Krothals {

class SignalLight : public engine::Behaviour, public engine::TriggerHandler {
 public:
  // Authored.
  engine::Ref<render::Animator> Animator;
  engine::Ref<audio::AudioSource> AudioSource;

  void OnTriggerEnter(engine::TriggerBox& other) override;
  void OnTriggerExit(engine::TriggerBox& other) override;

 private:
  static bool IsHead(const engine::TriggerBox& other);
};

}  // namespace Krothals
