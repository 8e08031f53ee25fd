#pragma once
// Music and interface sounds of the client.
//
// SoundManager is the app-lifetime manager of sound; its object carries the audio listener, so its
// position is where the world is heard. Music is chosen by the scenes: every object that wants a
// piece carries a BackgroundMusic component, and the one enabled last plays. When the choice
// changes, the old piece fades out linearly (a full-volume piece over fadeTime seconds) and the
// new one starts, without a fade-in, marginTime seconds before the old one falls silent. Fades
// and delays run on unscaled time, so music goes on changing while the game is paused.
//
// The user's settings switch whole mixer groups: "BGMVolume" on the music mixer and "SfxVolume" on
// the effect mixer are 0 dB when on and -80 dB when off. They are read from the key-value store
// ("setting_bgm", "setting_sfx") when the manager starts: stored settings count only once
// "setting_bgm" has been saved, and a missing "setting_sfx" then counts as off.
#include <memory>
#include <string_view>
#include <vector>

#include "PathAttribute.h"
#include "SuperObject.h"
#include "platform/audio/AudioMixer.h"
#include "platform/audio/AudioSource.h"
#include "platform/engine/AudioClip.h"
#include "platform/engine/Behaviour.h"
#include "platform/engine/Ref.h"
#include "platform/engine/Resources.h"
#include "platform/engine/Vector3.h"

namespace Krothals {

class SoundManager final : public SuperObject::Behaviour<SoundManager> {
 public:
  static constexpr PathAttribute<SoundManager> TemplatePath{"Prefabs/System/SoundManager"};
  static constexpr std::string_view MusicVolumeParameter = "BGMVolume";
  static constexpr std::string_view EffectVolumeParameter = "SfxVolume";
  static constexpr float OnDecibels = 0;
  static constexpr float OffDecibels = -80;
  static constexpr std::string_view SettingBGMKey = "setting_bgm";
  static constexpr std::string_view SettingSfxKey = "setting_sfx";

  // Seconds a full-volume piece takes to fade to silence.
  float fadeTime = 1.8f;
  // The new piece starts this long before the old one is silent.
  float marginTime = 0.3f;

  std::shared_ptr<audio::AudioMixer> MusicMixer;
  std::shared_ptr<audio::AudioMixer> EffectMixer;
  audio::AudioMixerGroup* MusicMixerGroup = nullptr;
  audio::AudioMixerGroup* EffectMixerGroup = nullptr;

  // Plays `clip` once, flat, on a new source on the manager's object routed to the effect group;
  // the source is removed once it has stopped. None when the manager's object cannot play.
  audio::AudioSource* PlayEffect(std::shared_ptr<const engine::AudioClip> clip);
  // Chooses the music again from BackgroundMusic::Top().
  void UpdateBackgroundMusic();
  // Moves the manager's object, and with it the listener.
  void SetListenerPosition(engine::Vector3 position);

  // The chosen piece (none: silence), whether it has been started and the time left before it
  // starts; the pieces fading out; the effect sources still listed.
  audio::AudioSource* CurrentMusicSource() const { return currentMusicSource.Get(); }
  bool CurrentMusicIsPlayed() const { return currentMusicIsPlayed; }
  float CurrentMusicSourceDelay() const { return currentMusicSourceDelay; }
  const std::vector<engine::Ref<audio::AudioSource>>& PreviousMusicSources() const { return previousMusicSources; }
  const std::vector<engine::Ref<audio::AudioSource>>& EffectSources() const { return audioSources; }

  // The live manager, or none; never builds one.
  static SoundManager* Live() { return live.Get(); }

  // The authored template: the manager, its listener, and the two mixers with their groups.
  static void BuildTemplate(engine::GameObject& root);

 protected:
  void Awake() override;
  void Start() override;
  void Update() override;
  void OnDestroy() override;

 private:
  audio::AudioSource* addSource(audio::AudioMixerGroup* group);
  static void destroySource(audio::AudioSource* source);

  std::vector<engine::Ref<audio::AudioSource>> audioSources;
  engine::Ref<audio::AudioSource> currentMusicSource;
  float currentMusicSourceDelay = 0;
  bool currentMusicIsPlayed = true;
  std::vector<engine::Ref<audio::AudioSource>> previousMusicSources;
  inline static engine::Ref<SoundManager> live;
};

// A scene's wish for a piece of music. Enabled components stack in enabling order; the top one
// plays. One without a clip silences the music (after the fade) while it is on top.
class BackgroundMusic : public engine::Behaviour {
 public:
  std::shared_ptr<const engine::AudioClip> Clip;
  bool IsLoop = true;
  // Switching to this piece stops the old one at once and starts this one at once.
  bool StartWithoutFade = false;

  // The enabled components in enabling order, process-wide; the last one, or none.
  static std::vector<BackgroundMusic*> Components();
  static BackgroundMusic* Top();

 protected:
  void OnEnable() override;
  void OnDisable() override;

 private:
  // Refs, so that a component gone without its OnDisable (its App ended) is never read.
  inline static std::vector<engine::Ref<BackgroundMusic>> components;
};

// Registers the sound templates ("Prefabs/System/SoundManager", "Prefabs/SoundObject").
void AddSoundTemplates(engine::Resources& resources);

}  // namespace Krothals
