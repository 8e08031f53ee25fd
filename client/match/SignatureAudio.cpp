#include "SignatureAudio.h"

#include <utility>

namespace Krothals {

SignatureAudio::HandOver& SignatureAudio::current() {
  static HandOver handOver;
  return handOver;
}

void SignatureAudio::SetLobbyController(HandOver handOver) { current() = std::move(handOver); }

void SignatureAudio::Clear() { current() = nullptr; }

bool SignatureAudio::HasLobbyController() { return static_cast<bool>(current()); }

void SignatureAudio::Hand(audio::AudioSource* source) {
  // A copy, so that a hand-over that replaces or clears itself does not destroy the running call.
  if (HandOver handOver = current()) handOver(source);
}

}  // namespace Krothals
