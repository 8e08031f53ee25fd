#include "platform/audio/AudioSource.h"

#include <gtest/gtest.h>

#include <memory>

#include "platform/audio/AudioMixer.h"
#include "platform/engine/App.h"
#include "platform/engine/Log.h"
#include "tests/platform/engine/EngineTestSupport.h"

using namespace audio;

namespace {

constexpr double kFrame = enginetest::kFrame;

class AudioSourceTest : public ::testing::Test {
 protected:
  engine::App app{enginetest::ManualConfig()};
  AudioSource* source = app.CreateObject("Speaker")->AddComponent<AudioSource>();
  std::shared_ptr<engine::AudioClip> clip = std::make_shared<engine::AudioClip>(1.0);
};

TEST_F(AudioSourceTest, ANonLoopingSourceStopsAfterItsClipLengthOnUnscaledTime) {
  source->Clip = clip;
  app.Time().SetTimeScale(0);  // a paused game: sound goes on
  source->Play();
  EXPECT_TRUE(source->IsPlaying());
  for (int i = 0; i < 3; ++i) app.Step(kFrame);
  EXPECT_TRUE(source->IsPlaying());
  EXPECT_DOUBLE_EQ(source->Time(), 0.75);
  app.Step(kFrame);
  EXPECT_FALSE(source->IsPlaying());
  EXPECT_EQ(source->Plays, 1);
}

TEST_F(AudioSourceTest, ALoopingSourceWrapsAndStopOrDisableEndsIt) {
  source->Clip = std::make_shared<engine::AudioClip>(0.5);
  source->Loop = true;
  app.Step(kFrame);
  source->Play();
  for (int i = 0; i < 3; ++i) app.Step(kFrame);
  EXPECT_TRUE(source->IsPlaying());
  EXPECT_DOUBLE_EQ(source->Time(), 0.25);
  source->SetEnabled(false);
  EXPECT_FALSE(source->IsPlaying());
  engine::LogCapture capture;
  source->Play();  // refused while disabled
  EXPECT_FALSE(source->IsPlaying());
  EXPECT_EQ(capture.Texts(engine::LogLevel::Warning).size(), 1u);
}

TEST_F(AudioSourceTest, WithoutAClipNothingPlays) {
  source->Play();
  EXPECT_FALSE(source->IsPlaying());
  EXPECT_EQ(source->Plays, 1);
}

TEST(AudioMixerTest, ParametersInDecibelsSetTheGroupsGain) {
  AudioMixer mixer("Music");
  AudioMixerGroup& music = mixer.AddGroup("BGM", "BGMVolume");
  AudioMixerGroup& plain = mixer.AddGroup("Plain");
  EXPECT_EQ(mixer.FindGroup("BGM"), &music);
  EXPECT_EQ(mixer.GetFloat("BGMVolume"), 0.0f);
  EXPECT_FLOAT_EQ(music.Gain(), 1);

  EXPECT_TRUE(mixer.SetFloat("BGMVolume", -20));
  EXPECT_FLOAT_EQ(music.Gain(), 0.1f);
  EXPECT_TRUE(mixer.SetFloat("BGMVolume", -80));
  EXPECT_EQ(mixer.GetFloat("BGMVolume"), -80.0f);
  EXPECT_EQ(music.Gain(), 0);
  EXPECT_EQ(plain.Gain(), 1);
  EXPECT_FALSE(mixer.SetFloat("SfxVolume", 0));  // not exposed here
  EXPECT_EQ(mixer.GetFloat("SfxVolume"), std::nullopt);

  engine::App app{enginetest::ManualConfig()};
  auto* source = app.CreateObject("Music")->AddComponent<AudioSource>();
  source->OutputGroup = &music;
  source->SetVolume(0.5f);
  EXPECT_EQ(source->EffectiveVolume(), 0);
  mixer.SetFloat("BGMVolume", 0);
  EXPECT_FLOAT_EQ(source->EffectiveVolume(), 0.5f);
}

TEST(AudioListenerTest, ItHearsFromItsObjectsWorldPosition) {
  engine::App app{enginetest::ManualConfig()};
  engine::GameObject* rig = app.CreateObject("Rig");
  rig->SetPosition({10, 0, 5});
  auto* listener = app.CreateObject("Listener", rig)->AddComponent<AudioListener>();
  listener->GetGameObject().SetLocalPosition({1, 2, 3});
  EXPECT_EQ(listener->Position(), (engine::Vector3{11, 2, 8}));
}

}  // namespace
