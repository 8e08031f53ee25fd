#pragma once
// A particle emitter: whether it plays and emits, and what it was asked (plays, stops, bursts).
// A looping system plays until stopped; one that does not loop stops by itself after Duration
// seconds of scaled time. With PlayOnAwake it starts whenever it is enabled. Play and Stop act on
// the systems below it too unless told otherwise.
#include <cstdint>

#include "platform/engine/Behaviour.h"

namespace render {

class ParticleSystem : public engine::Behaviour {
 public:
  bool Loop = true;
  float Duration = 5;  // seconds
  bool PlayOnAwake = true;
  // Emission on/off: a playing system that does not emit shows no new particles.
  bool EmissionEnabled = true;

  void Play(bool withChildren = true);
  void Stop(bool withChildren = true);
  // Emits `count` particles at once, playing or not.
  void Emit(int32_t count) { Emitted += count; }
  bool IsPlaying() const { return playing_; }
  // Seconds since it last started to play.
  float Time() const { return time_; }

  int32_t Plays = 0;
  int32_t Stops = 0;
  int32_t Emitted = 0;

 protected:
  void OnEnable() override;
  void OnDisable() override { playing_ = false; }
  void Update() override;

 private:
  bool playing_ = false;
  float time_ = 0;
};

}  // namespace render
