#pragma once
// A sound player on an object: a clip, looping or not, a volume and the mixer group it plays into.
//
// Playback runs on unscaled time, so sound goes on while the game is paused (time scale 0): from
// the frame after Play, each frame moves Time on by the frame's unscaled length; a clip that does
// not loop stops once Time reaches its length, a looping one wraps around. Play without a clip
// plays nothing; Play on a disabled source or inactive object is refused with a warning; disabling
// a playing source stops it. Plays and Stops count what was asked, for tests.
#include <cstdint>
#include <memory>

#include "AudioMixer.h"
#include "platform/engine/AudioClip.h"
#include "platform/engine/Behaviour.h"
#include "platform/engine/Vector3.h"

namespace audio {

class AudioSource : public engine::Behaviour {
 public:
  std::shared_ptr<const engine::AudioClip> Clip;
  bool Loop = false;
  // Nothing: straight to the output.
  AudioMixerGroup* OutputGroup = nullptr;

  float Volume() const { return volume_; }
  // Clamped to [0, 1].
  void SetVolume(float volume) { volume_ = volume >= 0 ? (volume <= 1 ? volume : 1) : 0; }

  void Play();
  void Stop();
  bool IsPlaying() const { return playing_; }
  // Seconds into the clip.
  double Time() const { return time_; }
  // Volume times the output group's gain: what reaches the listener.
  float EffectiveVolume() const { return volume_ * (OutputGroup ? OutputGroup->Gain() : 1.0f); }

  int32_t Plays = 0;
  int32_t Stops = 0;

 protected:
  void OnDisable() override;
  void Update() override;

 private:
  float volume_ = 1;
  bool playing_ = false;
  double time_ = 0;
  int64_t playFrame_ = -1;
};

// Where the world is heard from: its object's world position.
class AudioListener : public engine::Component {
 public:
  engine::Vector3 Position() const;
};

}  // namespace audio
