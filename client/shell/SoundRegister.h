#pragma once
// Sounds of an object's life: one of StartSounds (picked at random) when it is enabled, following
// the object; each TimeSound that many scaled seconds later, where the object then is (dropped if
// it is disabled first); one of DestroySounds when it is disabled, left where it was, so that it
// is heard after the object has gone.
#include <memory>
#include <vector>

#include "platform/engine/AudioClip.h"
#include "platform/engine/Behaviour.h"
#include "platform/engine/Routine.h"

namespace Krothals {

class SoundRegister : public engine::Behaviour {
 public:
  struct TimeSound {
    float Time = 0;  // scaled seconds after the enabling
    std::shared_ptr<const engine::AudioClip> AudioClip;
  };

  std::vector<std::shared_ptr<const engine::AudioClip>> StartSounds;
  std::vector<TimeSound> TimeSounds;
  std::vector<std::shared_ptr<const engine::AudioClip>> DestroySounds;

 protected:
  void OnEnable() override;
  void OnDisable() override;

 private:
  engine::Routine playLater(TimeSound sound);
};

}  // namespace Krothals
