#include "AudioMixer.h"

#include <cmath>

namespace audio {

float AudioMixerGroup::Gain() const {
  if (volumeParameter_.empty()) return 1;
  const std::optional<float> db = mixer_.GetFloat(volumeParameter_);
  return db ? AudioMixer::DecibelsToGain(*db) : 1.0f;
}

void AudioMixer::ExposeParameter(std::string name, float decibels) { parameters_[std::move(name)] = decibels; }

AudioMixerGroup& AudioMixer::AddGroup(std::string name, std::string volumeParameter) {
  if (!volumeParameter.empty() && !parameters_.contains(volumeParameter)) ExposeParameter(volumeParameter);
  groups_.push_back(std::make_unique<AudioMixerGroup>(*this, std::move(name), std::move(volumeParameter)));
  return *groups_.back();
}

AudioMixerGroup* AudioMixer::FindGroup(std::string_view name) const {
  for (const auto& g : groups_) {
    if (g->Name() == name) return g.get();
  }
  return nullptr;
}

bool AudioMixer::SetFloat(std::string_view name, float decibels) {
  const auto it = parameters_.find(name);
  if (it == parameters_.end()) return false;
  it->second = decibels;
  return true;
}

std::optional<float> AudioMixer::GetFloat(std::string_view name) const {
  const auto it = parameters_.find(name);
  if (it == parameters_.end()) return std::nullopt;
  return it->second;
}

float AudioMixer::DecibelsToGain(float decibels) {
  if (decibels <= -80) return 0;
  return std::pow(10.0f, decibels / 20.0f);
}

}  // namespace audio
