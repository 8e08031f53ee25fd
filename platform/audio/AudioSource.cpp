#include "AudioSource.h"

#include <cmath>

#include <fmt/core.h>

#include "platform/engine/App.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Log.h"

namespace audio {

void AudioSource::Play() {
  if (!IsActiveAndEnabled()) {
    engine::Log::Warning(fmt::format("Audio source of \"{}\" cannot play while disabled", Name()));
    return;
  }
  ++Plays;
  time_ = 0;
  playing_ = Clip != nullptr;
  // The frame in which Play is called does not count: the sound starts now.
  playFrame_ = GetApp().Time().FrameCount();
}

void AudioSource::Stop() {
  ++Stops;
  playing_ = false;
  time_ = 0;
}

void AudioSource::OnDisable() {
  if (playing_) Stop();
}

void AudioSource::Update() {
  engine::Time& t = GetApp().Time();
  if (!playing_ || t.FrameCount() == playFrame_) return;
  time_ += t.UnscaledDeltaTime();
  const double length = Clip ? Clip->Length : 0;
  if (time_ < length) return;
  if (Loop && length > 0) {
    time_ = std::fmod(time_, length);
  } else {
    playing_ = false;
    time_ = length;
  }
}

engine::Vector3 AudioListener::Position() const { return GetGameObject().Position(); }

}  // namespace audio
