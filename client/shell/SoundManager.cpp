#include "SoundManager.h"

#include <algorithm>

#include "SoundObject.h"
#include "platform/engine/App.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/KeyValueStore.h"

namespace Krothals {

namespace {

float volumeOf(bool on) { return on ? SoundManager::OnDecibels : SoundManager::OffDecibels; }

}  // namespace

void SoundManager::BuildTemplate(engine::GameObject& root) {
  root.AddComponent<audio::AudioListener>();
  auto* manager = root.AddComponent<SoundManager>();
  manager->MusicMixer = std::make_shared<audio::AudioMixer>("BGM");
  manager->MusicMixer->ExposeParameter(std::string(MusicVolumeParameter), OnDecibels);
  manager->MusicMixerGroup = &manager->MusicMixer->AddGroup("Master", std::string(MusicVolumeParameter));
  manager->EffectMixer = std::make_shared<audio::AudioMixer>("SFX");
  manager->EffectMixer->ExposeParameter(std::string(EffectVolumeParameter), OnDecibels);
  manager->EffectMixerGroup = &manager->EffectMixer->AddGroup("Master", std::string(EffectVolumeParameter));
}

void SoundManager::Awake() { live = this; }

void SoundManager::OnDestroy() {
  if (live.Get() == this) live.Reset();
  SuperObject::Behaviour<SoundManager>::OnDestroy();
}

void SoundManager::Start() {
  // Both on until the settings have been saved once.
  bool isOnBGM = true;
  bool isOnSfx = true;
  const engine::KeyValueStore& store = GetApp().Prefs();
  if (store.HasKey(SettingBGMKey)) {
    isOnBGM = store.GetInt(SettingBGMKey) == 1;
    isOnSfx = store.GetInt(SettingSfxKey, 0) == 1;
  }
  if (MusicMixer) MusicMixer->SetFloat(MusicVolumeParameter, volumeOf(isOnBGM));
  if (EffectMixer) EffectMixer->SetFloat(EffectVolumeParameter, volumeOf(isOnSfx));
}

audio::AudioSource* SoundManager::addSource(audio::AudioMixerGroup* group) {
  auto* source = GetGameObject().AddComponent<audio::AudioSource>();
  source->OutputGroup = group;
  return source;
}

void SoundManager::destroySource(audio::AudioSource* source) {
  if (!source) return;
  source->Stop();  // silent now; the component itself goes at the end of the frame
  engine::Destroy(source);
}

audio::AudioSource* SoundManager::PlayEffect(std::shared_ptr<const engine::AudioClip> clip) {
  audio::AudioSource* source = addSource(EffectMixerGroup);
  source->Clip = std::move(clip);
  source->Loop = false;
  source->Play();
  audioSources.emplace_back(source);
  return source;
}

void SoundManager::UpdateBackgroundMusic() {
  BackgroundMusic* top = BackgroundMusic::Top();
  audio::AudioSource* current = currentMusicSource.Get();
  if (top && current && current->Clip == top->Clip) return;  // the same piece plays on

  const bool noFade = top && top->StartWithoutFade;
  if (current) {
    if (noFade) {
      destroySource(current);
    } else {
      previousMusicSources.emplace_back(current);
    }
    currentMusicIsPlayed = true;
    currentMusicSource.Reset();
  }
  if (!top || !top->Clip) return;

  audio::AudioSource* source = addSource(MusicMixerGroup);
  source->Clip = top->Clip;
  source->Loop = top->IsLoop;
  currentMusicSource = source;
  if (noFade) {
    source->Play();
    currentMusicIsPlayed = true;
    return;
  }
  float delay = 0;
  for (const auto& fading : previousMusicSources) {
    if (const audio::AudioSource* s = fading.Get()) delay = std::max(delay, s->Volume() * fadeTime - marginTime);
  }
  currentMusicSourceDelay = delay;
  currentMusicIsPlayed = false;
}

void SoundManager::SetListenerPosition(engine::Vector3 position) { GetGameObject().SetPosition(position); }

void SoundManager::Update() {
  const float dt = static_cast<float>(GetApp().Time().UnscaledDeltaTime());
  if (!currentMusicIsPlayed) {
    currentMusicSourceDelay -= dt;
    if (currentMusicSourceDelay <= 0) {
      if (audio::AudioSource* current = currentMusicSource.Get()) current->Play();
      currentMusicIsPlayed = true;
    }
  }
  for (size_t i = audioSources.size(); i-- > 0;) {
    audio::AudioSource* source = audioSources[i].Get();
    if (source && source->IsPlaying()) continue;
    destroySource(source);
    audioSources.erase(audioSources.begin() + static_cast<std::ptrdiff_t>(i));
  }
  for (size_t i = previousMusicSources.size(); i-- > 0;) {
    audio::AudioSource* source = previousMusicSources[i].Get();
    const float volume = source ? source->Volume() - (fadeTime > 0 ? dt / fadeTime : 1.0f) : 0;
    if (source && volume > 0 && source->IsPlaying()) {
      source->SetVolume(volume);
      continue;
    }
    destroySource(source);
    previousMusicSources.erase(previousMusicSources.begin() + static_cast<std::ptrdiff_t>(i));
  }
}

std::vector<BackgroundMusic*> BackgroundMusic::Components() {
  std::vector<BackgroundMusic*> enabled;
  for (const auto& component : components) {
    if (BackgroundMusic* live = component.Get()) enabled.push_back(live);
  }
  return enabled;
}

BackgroundMusic* BackgroundMusic::Top() {
  while (!components.empty() && !components.back()) components.pop_back();
  return components.empty() ? nullptr : components.back().Get();
}

void BackgroundMusic::OnEnable() {
  components.emplace_back(this);
  if (SoundManager* manager = SoundManager::Instance()) manager->UpdateBackgroundMusic();
}

void BackgroundMusic::OnDisable() {
  std::erase_if(components, [this](const engine::Ref<BackgroundMusic>& c) { return !c || c.Get() == this; });
  // A manager that has gone (the restart destroys it) is not built again just to fall silent.
  if (SoundManager* manager = SoundManager::Live()) manager->UpdateBackgroundMusic();
}

void AddSoundTemplates(engine::Resources& resources) {
  resources.AddTemplate(SoundManager::TemplatePath.Path, SoundManager::BuildTemplate);
  resources.AddTemplate(SoundObject::TemplatePath, SoundObject::BuildTemplate);
}

}  // namespace Krothals
