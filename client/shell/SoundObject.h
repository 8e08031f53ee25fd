#pragma once
// A pooled one-shot sound in the world: a copy of "Prefabs/SoundObject" taken from the pool plays
// a clip once and gives itself back once the clip's length has passed in real time. Disabling the
// object first (a parent deactivated) stops the sound and keeps the object out of the pool; a
// parent that is destroyed takes it along.
#include <memory>

#include "platform/audio/AudioSource.h"
#include "platform/engine/AudioClip.h"
#include "platform/engine/Behaviour.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Ref.h"
#include "platform/engine/Routine.h"
#include "platform/engine/Vector3.h"

namespace Krothals {

class SoundObject : public engine::Behaviour {
 public:
  static constexpr const char* TemplatePath = "Prefabs/SoundObject";

  // The source on the template.
  engine::Ref<audio::AudioSource> AudioSource;

  // Plays `clip` on a pooled sound object; none when the pool has no copy to give.
  static SoundObject* PlaySound(std::shared_ptr<const engine::AudioClip> clip);
  // PlaySound, then placed at `position`.
  static SoundObject* PlaySoundAtPosition(std::shared_ptr<const engine::AudioClip> clip, engine::Vector3 position);
  // PlaySound, then parented under `parent` (local values kept) at its origin, so the sound
  // follows it.
  static SoundObject* PlaySoundInTransform(std::shared_ptr<const engine::AudioClip> clip, engine::GameObject& parent);

  static void BuildTemplate(engine::GameObject& root);

 private:
  engine::Routine play(std::shared_ptr<const engine::AudioClip> clip);
};

}  // namespace Krothals
