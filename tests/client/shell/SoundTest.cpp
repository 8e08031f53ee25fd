#include "client/shell/SoundManager.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "ShellTestSupport.h"
#include "client/shell/InstanceManager.h"
#include "client/shell/SelectableSound.h"
#include "client/shell/SoundObject.h"
#include "client/shell/SoundRegister.h"
#include "platform/engine/Random.h"
#include "platform/ui/Button.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/EventSystem.h"
#include "platform/ui/Image.h"
#include "platform/ui/RectTransform.h"

using namespace Krothals;
using engine::AudioClip;
using engine::GameObject;

namespace {

std::shared_ptr<const AudioClip> Clip(double length) { return std::make_shared<AudioClip>(length); }

class SoundTest : public shelltest::ShellTest {
 protected:
  SoundTest() { app.Scenes().LoadScene("Title"); }

  BackgroundMusic* Music(const std::string& name, std::shared_ptr<const AudioClip> clip, bool withoutFade = false) {
    GameObject* object = app.CreateObject(name);
    object->SetActive(false);
    auto* music = object->AddComponent<BackgroundMusic>();
    music->Clip = std::move(clip);
    music->StartWithoutFade = withoutFade;
    object->SetActive(true);
    return music;
  }
  SoundManager& Manager() { return *SoundManager::Instance(); }

  std::shared_ptr<const AudioClip> songA = Clip(120);
  std::shared_ptr<const AudioClip> songB = Clip(90);
};

TEST_F(SoundTest, ANewPieceStartsOneAndAHalfSecondsAfterTheSwitchWhileTheOldFadesOverOnePointEight) {
  Music("SceneA", songA);
  Frames();
  audio::AudioSource* a = Manager().CurrentMusicSource();
  ASSERT_NE(a, nullptr);
  EXPECT_TRUE(a->IsPlaying());
  EXPECT_TRUE(a->Loop);
  EXPECT_EQ(a->OutputGroup, Manager().MusicMixerGroup);

  app.Time().SetTimeScale(0);  // music goes on changing while the game is paused
  Music("SceneB", songB);
  audio::AudioSource* b = Manager().CurrentMusicSource();
  ASSERT_NE(b, a);
  EXPECT_EQ(b->Clip, songB);
  EXPECT_FLOAT_EQ(Manager().CurrentMusicSourceDelay(), 1.5f);
  EXPECT_FALSE(Manager().CurrentMusicIsPlayed());
  engine::Ref<audio::AudioSource> fading = a;

  Frames(4);  // 1.0 s
  EXPECT_FALSE(b->IsPlaying());
  EXPECT_NEAR(a->Volume(), 1 - 1.0 / 1.8, 1e-5);
  Frames(1);  // 1.25 s
  EXPECT_FALSE(b->IsPlaying());
  Frames(1);  // 1.5 s
  EXPECT_TRUE(b->IsPlaying());
  EXPECT_EQ(b->Volume(), 1.0f);  // no fade-in
  EXPECT_EQ(b->Plays, 1);
  Frames(1);  // 1.75 s: still audible
  ASSERT_TRUE(fading);
  EXPECT_GT(a->Volume(), 0);
  EXPECT_TRUE(a->IsPlaying());
  Frames(1);  // 2.0 s: past the 1.8 s fade
  EXPECT_TRUE(Manager().PreviousMusicSources().empty());
  Frames(1);
  EXPECT_FALSE(fading);
}

TEST_F(SoundTest, DisablingTheNewTopWithinTheFadeRestartsTheOldPieceOnAFreshSourceLater) {
  Music("SceneA", songA);
  Frames();
  engine::Ref<audio::AudioSource> firstA = Manager().CurrentMusicSource();
  BackgroundMusic* b = Music("SceneB", songB);
  Frames(2);
  engine::Ref<audio::AudioSource> neverStarted = Manager().CurrentMusicSource();

  b->GetGameObject().SetActive(false);
  EXPECT_EQ(BackgroundMusic::Top()->Name(), "SceneA");
  audio::AudioSource* secondA = Manager().CurrentMusicSource();
  ASSERT_NE(secondA, nullptr);
  EXPECT_NE(secondA, firstA.Get());
  EXPECT_EQ(secondA->Clip, songA);
  // The unstarted piece joins the fading list at full volume and sets the delay.
  EXPECT_EQ(Manager().PreviousMusicSources().size(), 2u);
  EXPECT_FLOAT_EQ(Manager().CurrentMusicSourceDelay(), 1.5f);

  Frames(5);
  EXPECT_FALSE(secondA->IsPlaying());
  EXPECT_FALSE(neverStarted);
  EXPECT_EQ(firstA->Plays, 1);  // not revived
  Frames(1);
  EXPECT_TRUE(secondA->IsPlaying());
}

TEST_F(SoundTest, StartWithoutFadeSwitchesAtOnceAndTheSameClipKeepsPlaying) {
  Music("SceneA", songA);
  Frames();
  audio::AudioSource* a = Manager().CurrentMusicSource();

  Music("SameSong", songA);
  EXPECT_EQ(Manager().CurrentMusicSource(), a);
  EXPECT_TRUE(Manager().PreviousMusicSources().empty());

  Music("SceneB", songB, true);
  audio::AudioSource* b = Manager().CurrentMusicSource();
  EXPECT_FALSE(a->IsPlaying());
  EXPECT_TRUE(b->IsPlaying());
  EXPECT_TRUE(Manager().PreviousMusicSources().empty());
  EXPECT_TRUE(Manager().CurrentMusicIsPlayed());
}

TEST_F(SoundTest, AMusicWithoutClipFallsSilentAfterTheFade) {
  Music("SceneA", songA);
  Frames();
  Music("Silence", nullptr);
  EXPECT_EQ(Manager().CurrentMusicSource(), nullptr);
  EXPECT_EQ(Manager().PreviousMusicSources().size(), 1u);
  Frames(8);
  EXPECT_TRUE(Manager().PreviousMusicSources().empty());
  EXPECT_EQ(Manager().CurrentMusicSource(), nullptr);
}

TEST_F(SoundTest, StoredSettingsSwitchTheMixerGroups) {
  struct Case {
    const char* name;
    int bgm;  // -1: not stored
    int sfx;
    float music;
    float effects;
  };
  for (const Case& c : {Case{"never saved", -1, -1, 0, 0}, Case{"both on", 1, 1, 0, 0}, Case{"music off, sfx missing", 0, -1, -80, -80},
                        Case{"effects off", 1, 0, 0, -80}}) {
    SCOPED_TRACE(c.name);
    app.Prefs().DeleteAll();
    if (c.bgm >= 0) app.Prefs().SetInt("setting_bgm", c.bgm);
    if (c.sfx >= 0) app.Prefs().SetInt("setting_sfx", c.sfx);
    SoundManager& manager = Manager();
    Frames();  // Start
    EXPECT_EQ(manager.MusicMixer->GetFloat("BGMVolume"), c.music);
    EXPECT_EQ(manager.EffectMixer->GetFloat("SfxVolume"), c.effects);
    engine::Destroy(&manager.GetGameObject());
    Frames();
  }
}

TEST_F(SoundTest, WithSoundOffSourcesPlayAtNoVolume) {
  app.Prefs().SetInt("setting_bgm", 0);
  Music("SceneA", songA);
  Frames();
  audio::AudioSource* music = Manager().CurrentMusicSource();
  audio::AudioSource* effect = Manager().PlayEffect(Clip(2));
  EXPECT_TRUE(music->IsPlaying());
  EXPECT_TRUE(effect->IsPlaying());
  EXPECT_EQ(music->EffectiveVolume(), 0);
  EXPECT_EQ(effect->EffectiveVolume(), 0);
}

TEST_F(SoundTest, EffectsAreRemovedOnceTheyStop) {
  audio::AudioSource* effect = Manager().PlayEffect(Clip(0.5));
  audio::AudioSource* silent = Manager().PlayEffect(nullptr);
  EXPECT_EQ(effect->OutputGroup, Manager().EffectMixerGroup);
  EXPECT_FALSE(effect->Loop);
  engine::Ref<audio::AudioSource> effectRef = effect, silentRef = silent;
  EXPECT_EQ(Manager().EffectSources().size(), 2u);
  Frames();
  EXPECT_EQ(Manager().EffectSources().size(), 1u);  // the one without a clip goes at once
  Frames(3);
  EXPECT_TRUE(Manager().EffectSources().empty());
  EXPECT_FALSE(effectRef);
  EXPECT_FALSE(silentRef);
}

TEST_F(SoundTest, OneShotsGoBackToThePoolAfterTheirClipInRealTime) {
  app.Time().SetTimeScale(0);
  SoundObject* first = SoundObject::PlaySound(Clip(1));
  ASSERT_NE(first, nullptr);
  EXPECT_TRUE(first->AudioSource->IsPlaying());
  EXPECT_TRUE(first->GetGameObject().ActiveInHierarchy());
  Frames(3);
  EXPECT_TRUE(first->GetGameObject().ActiveInHierarchy());
  Frames(1);
  EXPECT_FALSE(first->GetGameObject().ActiveInHierarchy());  // given back

  GameObject* target = app.CreateObject("Target");
  target->SetPosition({5, 0, 2});
  SoundObject* again = SoundObject::PlaySoundAtPosition(Clip(1), {1, 2, 3});
  EXPECT_EQ(again, first);
  EXPECT_EQ(again->GetGameObject().Position(), (engine::Vector3{1, 2, 3}));
  SoundObject* following = SoundObject::PlaySoundInTransform(Clip(1), *target);
  EXPECT_NE(following, first);
  EXPECT_EQ(following->GetGameObject().Parent(), target);
  EXPECT_EQ(following->GetGameObject().Position(), (engine::Vector3{5, 0, 2}));
}

TEST_F(SoundTest, AOneShotDisabledBeforeItsEndIsNotGivenBack) {
  GameObject* parent = app.CreateObject("Parent");
  SoundObject* sound = SoundObject::PlaySoundInTransform(Clip(1), *parent);
  Frames();
  parent->SetActive(false);
  Frames(8);
  EXPECT_EQ(sound->GetGameObject().Parent(), parent);
  EXPECT_FALSE(sound->AudioSource->IsPlaying());
  // The pool makes a new copy for the next sound.
  EXPECT_NE(SoundObject::PlaySound(Clip(1)), sound);
}

TEST_F(SoundTest, ARegisterPlaysOneStartSoundItsTimedSoundsAndADestroySound) {
  auto start0 = Clip(5), start1 = Clip(5), start2 = Clip(5), later = Clip(5), end = Clip(5);
  GameObject* object = app.CreateObject("Robot");
  object->SetActive(false);
  auto* sounds = object->AddComponent<SoundRegister>();
  sounds->StartSounds = {start0, start1, start2};
  sounds->TimeSounds = {{1.0f, later}};
  sounds->DestroySounds = {end};
  engine::Random::Shared().Script({2});
  object->SetActive(true);

  auto playing = [&] {
    std::vector<SoundObject*> found;
    for (engine::Scene* scene : {&app.Scenes().ActiveScene(), &app.Scenes().PersistentScene()}) {
      for (GameObject* o : scene->RootObjects()) {
        for (SoundObject* s : o->GetComponentsInChildren<SoundObject>()) found.push_back(s);
      }
    }
    return found;
  };
  std::vector<SoundObject*> now = playing();
  ASSERT_EQ(now.size(), 1u);
  EXPECT_EQ(now[0]->AudioSource->Clip, start2);
  EXPECT_EQ(now[0]->GetGameObject().Parent(), object);

  object->SetPosition({4, 0, 4});
  Frames(4);
  SoundObject* timed = nullptr;
  for (SoundObject* s : playing()) {
    if (s->AudioSource->Clip == later) timed = s;
  }
  ASSERT_NE(timed, nullptr);
  EXPECT_EQ(timed->GetGameObject().Position(), (engine::Vector3{4, 0, 4}));

  object->SetActive(false);
  SoundObject* last = nullptr;
  for (SoundObject* s : playing()) {
    if (s->AudioSource->Clip == end) last = s;
  }
  ASSERT_NE(last, nullptr);
  EXPECT_EQ(last->GetGameObject().Position(), (engine::Vector3{4, 0, 4}));
  EXPECT_EQ(last->GetGameObject().Parent(), nullptr);
}

TEST_F(SoundTest, AClickPlaysTheSoundOnlyOnAnInteractableControl) {
  GameObject* canvas = app.CreateObject("Canvas");
  canvas->AddComponent<ui::Canvas>();
  GameObject* button = app.CreateObject("Button", canvas);
  button->AddComponent<ui::RectTransform>();
  button->AddComponent<ui::Image>();
  auto* control = button->AddComponent<ui::Button>();
  auto* sound = button->AddComponent<SelectableSound>();
  sound->Clip = Clip(0.5);
  EXPECT_EQ(sound->GetSelectable(), control);

  ASSERT_TRUE(ui::EventSystem::Of(app).Click(*button));
  ASSERT_EQ(Manager().EffectSources().size(), 1u);
  EXPECT_EQ(Manager().EffectSources()[0]->Clip, sound->Clip);

  control->Interactable = false;
  ui::EventSystem::Of(app).Click(*button);
  EXPECT_EQ(Manager().EffectSources().size(), 1u);
}

TEST_F(SoundTest, ASceneChangeHandsTheMusicToTheNextSceneAndPlaysTheDestroySounds) {
  Music("TitleMusic", songA);
  GameObject* robot = app.CreateObject("Robot");
  robot->AddComponent<SoundRegister>()->DestroySounds = {Clip(3)};
  Frames();
  engine::Ref<audio::AudioSource> titleSource = Manager().CurrentMusicSource();
  sceneContent = [this](const std::string& scene) {
    if (scene == "Lobby") Music("LobbyMusic", songB);
  };
  app.Scenes().LoadScene("Lobby");
  Frames();
  ASSERT_NE(Manager().CurrentMusicSource(), nullptr);
  EXPECT_EQ(Manager().CurrentMusicSource()->Clip, songB);
  EXPECT_EQ(BackgroundMusic::Components().size(), 1u);
  Frames(8);
  EXPECT_FALSE(titleSource);
  EXPECT_TRUE(Manager().CurrentMusicSource()->IsPlaying());
}

TEST_F(SoundTest, TheListenerIsTheManagersObject) {
  Manager().SetListenerPosition({3, 0, -2});
  auto* listener = Manager().GetComponent<audio::AudioListener>();
  ASSERT_NE(listener, nullptr);
  EXPECT_EQ(listener->Position(), (engine::Vector3{3, 0, -2}));
}

}  // namespace
