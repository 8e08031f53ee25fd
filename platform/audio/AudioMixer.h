#pragma once
// An audio mixer: output groups that sources play into, and exposed parameters in decibels (a
// group's volume among them). Authored content; code sets and reads the parameters by name.
//
// A group's gain is the linear factor of its volume parameter, when it has one: 0 dB is 1, -20 dB
// is 0.1, and -80 dB or less is silence.
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace audio {

class AudioMixer;

class AudioMixerGroup {
 public:
  AudioMixerGroup(AudioMixer& mixer, std::string name, std::string volumeParameter)
      : mixer_(mixer), name_(std::move(name)), volumeParameter_(std::move(volumeParameter)) {}

  const std::string& Name() const { return name_; }
  AudioMixer& Mixer() const { return mixer_; }
  const std::string& VolumeParameter() const { return volumeParameter_; }
  float Gain() const;

 private:
  AudioMixer& mixer_;
  std::string name_;
  std::string volumeParameter_;
};

class AudioMixer {
 public:
  explicit AudioMixer(std::string name) : name_(std::move(name)) {}
  AudioMixer(const AudioMixer&) = delete;
  AudioMixer& operator=(const AudioMixer&) = delete;

  const std::string& Name() const { return name_; }

  // Declares a parameter with its starting value.
  void ExposeParameter(std::string name, float decibels = 0);
  // A group whose volume follows `volumeParameter` (exposed here when it is not yet); none names
  // no parameter. The group lives as long as the mixer.
  AudioMixerGroup& AddGroup(std::string name, std::string volumeParameter = {});
  AudioMixerGroup* FindGroup(std::string_view name) const;

  // False, with nothing changed, for a parameter that is not exposed.
  bool SetFloat(std::string_view name, float decibels);
  std::optional<float> GetFloat(std::string_view name) const;

  // Linear gain of a level in decibels.
  static float DecibelsToGain(float decibels);

 private:
  std::string name_;
  std::map<std::string, float, std::less<>> parameters_;
  std::vector<std::unique_ptr<AudioMixerGroup>> groups_;
};

}  // namespace audio
