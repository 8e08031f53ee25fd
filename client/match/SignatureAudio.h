#pragma once
// Where the lobby's controller takes the audio source of a unit's signature sound. The lobby sits
// above the match client, so it registers a hand-over here when it is built and clears it when it
// goes; a presentation's OnSignature(playSound = true) plays its sound only while one is
// registered, and hands the playing source over so that the lobby keeps at most one playing.
#include <functional>

#include "platform/audio/AudioSource.h"

namespace Krothals {

class SignatureAudio {
 public:
  using HandOver = std::function<void(audio::AudioSource*)>;

  // Registers the lobby controller's hand-over, replacing any earlier one; an empty function
  // clears it.
  static void SetLobbyController(HandOver handOver);
  static void Clear();
  static bool HasLobbyController();
  // Gives `source` to the registered controller; nothing without one.
  static void Hand(audio::AudioSource* source);

 private:
  static HandOver& current();
};

}  // namespace Krothals
