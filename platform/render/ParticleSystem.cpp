/*
 * Tracks whether a particle system plays and for how long: Play starts the clock, Update advances
 * it and ends a non-looping run, and Stop or disabling ends it too.
 */
#include "ParticleSystem.h"

#include "platform/engine/App.h"

namespace render {

void ParticleSystem::Play(bool withChildren) {
  if (withChildren) {
    // Passing false keeps each system from walking its own children again.
    for (ParticleSystem* p : GetGameObject().GetComponentsInChildren<ParticleSystem>()) p->Play(false);
    return;
  }
  ++Plays;
  playing_ = true;
  time_ = 0;
}

void ParticleSystem::Stop(bool withChildren) {
  if (withChildren) {
    for (ParticleSystem* p : GetGameObject().GetComponentsInChildren<ParticleSystem>(true)) p->Stop(false);
    return;
  }
  ++Stops;
  playing_ = false;
}

void ParticleSystem::OnEnable() {
  if (PlayOnAwake) Play(false);
}

void ParticleSystem::Update() {
  if (!playing_) return;
  time_ += static_cast<float>(GetApp().Time().DeltaTime());
  if (!Loop && time_ >= Duration) playing_ = false;
}

}  // namespace render
