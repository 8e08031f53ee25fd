// Event feedback over an exercise run on this device: alert banners with their players' names,
// the effect-event table (placed, following and parented effects, their lifetimes, the pool when
// the character has no view, the power-crown music), and the pilot voice lines with their delays,
// cool-downs and the reward-panel rule.
#include <gtest/gtest.h>

#include <memory>
#include <numbers>
#include <algorithm>
#include <string>
#include <vector>

#include "MatchTestSupport.h"
#include "client/match/AlertMessage.h"
#include "client/match/Character.h"
#include "client/match/EventsListener.h"
#include "client/match/IngameController.h"
#include "client/match/IngameVoiceController.h"
#include "client/match/MatchConnection.h"
#include "client/match/MatchScenes.h"
#include "client/server/ClientStartup.h"
#include "client/shell/AutoDestroyWithLifetime.h"
#include "client/shell/AutoDestroyWithLifetimeInvoke.h"
#include "client/shell/InstanceManager.h"
#include "client/shell/SoundManager.h"
#include "platform/engine/Random.h"
#include "platform/render/ParticleSystem.h"
#include "simulation/model/Character.h"
#include "simulation/model/NPC.h"
#include "simulation/model/Player.h"

using namespace Krothals;
using simkit::EntityRef;
using simkit::FP;

namespace {

class EventFeedbackTest : public matchtest::HeldSoloMatchTest {
 protected:
  // The held run makes no events of its own: the test delivers them.
  void StartMatch() {
    LoadHeldSoloMatch();
    voices = IngameVoiceController::Instance();
    ASSERT_NE(voices, nullptr);
    ASSERT_GE(bots.size(), 2u);
    Steps(2);
  }
  Sim::Frame& Frame() { return PredictedFrame(); }
  template <class T, class F>
  void Edit(EntityRef e, F change) {
    EditFrames([&](Sim::Frame& frame) { change(frame.Get<T>(e)); });
  }
  void Steps(int count, double seconds = 0.25) {
    for (int i = 0; i < count; ++i) {
      app.Step(seconds);
      watchSounds();
    }
  }
  template <class E>
  void Deliver(const E& e) {
    runner->Events().Deliver(e);
    watchSounds();
  }

  // The clips under "Audios/..." that started playing as effects so far, by path, in order.
  std::vector<std::string> Played(const std::vector<std::string>& paths) {
    std::vector<std::string> names;
    for (const auto& clip : played) {
      for (const std::string& path : paths)
        if (clip == InstanceManager::Instance()->GetResource<engine::AudioClip>(path)) names.push_back(path);
    }
    return names;
  }
  static std::vector<std::string> VoicePaths(Sim::PilotType pilot) {
    std::vector<std::string> paths;
    for (const std::string& clip : IngameVoiceController::ClipNames(pilot))
      paths.push_back(std::string(IngameVoiceController::VoiceFolder) + clip);
    return paths;
  }
  static std::string Voice(const char* clip) { return std::string(IngameVoiceController::VoiceFolder) + clip; }

  void Effect(Sim::EffectType type, EntityRef entity, float time = 0, simkit::FPVector2 position = {}, FP angle = {}) {
    Sim::EventEffectEvent e;
    e.EffectType = type;
    e.EntityRef = entity;
    e.Time = FP::FromFloat(time);
    e.Position = position;
    e.Angle = angle;
    Deliver(e);
  }
  static engine::GameObject* Pooled(const char* name) {
    engine::GameObject* holder = InstanceManager::Instance()->GetGameObject().Find("Deactivated Objects");
    return holder ? holder->Find(std::string(name) + "(Clone)") : nullptr;
  }

  IngameVoiceController* voices = nullptr;

 private:
  void watchSounds() {
    SoundManager* sound = SoundManager::Live();
    if (!sound) return;
    // A source is removed once it has stopped, and a new one may take its address.
    std::erase_if(known, [](const engine::Ref<audio::AudioSource>& s) { return !s; });
    for (const auto& source : sound->EffectSources()) {
      audio::AudioSource* s = source.Get();
      if (!s || std::any_of(known.begin(), known.end(), [s](const auto& k) { return k.Get() == s; })) continue;
      known.emplace_back(s);
      played.push_back(s->Clip);
    }
  }
  std::vector<engine::Ref<audio::AudioSource>> known;
  std::vector<std::shared_ptr<const engine::AudioClip>> played;
};

TEST_F(EventFeedbackTest, AlertBannersNameThePlayerTheBotOrNoOne) {
  StartMatch();
  AlertMessage* alert = AlertMessage::Instance();
  ASSERT_NE(alert, nullptr);
  Sim::Frame& f = Frame();
  const Sim::Player& bot = f.Get<Sim::Player>(bots[1]);
  const std::string botName = *f.RuntimeConfig().AIName[static_cast<size_t>(bot.BotData.BotIndex)];
  ASSERT_FALSE(botName.empty());

  struct Case {
    Sim::AlertType Type;
    EntityRef Entity;
    std::string Name;  // shown in the banner; empty: the text has no name in it
  };
  const std::vector<Case> cases{
      {Sim::AlertType::PickShield, local, "Tester"},
      {Sim::AlertType::MultiKill, bots[1], botName},
      {Sim::AlertType::PickPilotPower, EntityRef::None(), ""},
      {Sim::AlertType::DropShield, bots[1], ""},  // drop banners never carry a name
      {Sim::AlertType::PickShield, bots[0], ""},  // a bot index past the match's bot names: no name
  };
  Edit<Sim::Player>(bots[0], [&](auto& p) { p.BotData.BotIndex = static_cast<int32_t>(f.RuntimeConfig().AIName.size()); });
  for (const Case& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.Type));
    alert->AlertText->Value.clear();
    Sim::EventAlertEvent e;
    e.AlertType = c.Type;
    e.EntityRef = c.Entity;
    Deliver(e);
    const std::string& shown = alert->AlertText->Value;
    EXPECT_FALSE(shown.empty());
    EXPECT_EQ(shown.find("{0}"), std::string::npos);
    if (!c.Name.empty()) {
      EXPECT_NE(shown.find(c.Name), std::string::npos) << shown;
    }
    if (c.Type == Sim::AlertType::DropShield) {
      EXPECT_EQ(shown.find(botName), std::string::npos) << shown;
    }
  }
  EXPECT_EQ(EventsListener::PlayerName(f, EntityRef::None()), "");

  // The pilot-power drop shows nothing; the showdown shows its object and plays its voice.
  alert->AlertText->Value = "before";
  Sim::EventAlertEvent drop;
  drop.AlertType = Sim::AlertType::DropPilotPower;
  Deliver(drop);
  EXPECT_EQ(alert->AlertText->Value, "before");
  EXPECT_FALSE(alert->Showdown->ActiveSelf());
  Sim::EventAlertEvent showdown;
  showdown.AlertType = Sim::AlertType::Showdown;
  Deliver(showdown);
  EXPECT_TRUE(alert->Showdown->ActiveSelf());
  EXPECT_EQ(alert->AlertText->Value, "before");
  EXPECT_EQ(Played({EventsListener::ShowdownSoundPath}), std::vector<std::string>{EventsListener::ShowdownSoundPath});
}

TEST_F(EventFeedbackTest, PlacedEffectsStandAtTheEventWithTheirOffsetAndTakeALifetimeOnlyAboveZero) {
  StartMatch();
  struct Case {
    Sim::EffectType Type;
    const char* Name;
    engine::Vector3 Offset;
  };
  for (const Case& c : {Case{Sim::EffectType::GuardianAttackHit, "hit_blunt_effect", {0, 1, 1}},
                        Case{Sim::EffectType::Slash, "hit_slash_effect", {0, 1.75f, 0}},
                        Case{Sim::EffectType::SniperAttackHit, "hit_pierce_effect", {0, 0.1f, 0}}}) {
    SCOPED_TRACE(c.Name);
    Effect(c.Type, EntityRef::None(), 0, simkit::FPVector2{FP::FromInt(3), FP::FromInt(-4)},
           FP::FromFloat(std::numbers::pi_v<float> / 2));
    engine::GameObject* effect = app.FindObject(std::string(c.Name) + "(Clone)");
    ASSERT_NE(effect, nullptr);
    const engine::Vector3 at = effect->Position();
    EXPECT_NEAR(at.X, 3 + c.Offset.X, 1e-4);
    EXPECT_NEAR(at.Y, c.Offset.Y, 1e-4);
    EXPECT_NEAR(at.Z, -4 + c.Offset.Z, 1e-4);
    EXPECT_NEAR(effect->LocalEulerAngles().Y, 270.0f, 0.01f);  // -90 degrees
    // Time 0 keeps the template's own lifetime.
    EXPECT_FLOAT_EQ(effect->GetComponent<AutoDestroyWithLifetime>()->CurrentLife(), 1.5f);
  }

  // Time above 0 is the lifetime, counted from the effect's start; then it is back in the pool.
  Effect(Sim::EffectType::VampireSkillHit, EntityRef::None(), 4);
  engine::GameObject* tooth = app.FindObject("tooth_01_effect(Clone)");
  ASSERT_NE(tooth, nullptr);
  EXPECT_FLOAT_EQ(tooth->GetComponent<AutoDestroyWithLifetime>()->CurrentLife(), 4.0f);
  Steps(15);
  EXPECT_TRUE(tooth->ActiveInHierarchy());
  Steps(2);
  EXPECT_EQ(Pooled("tooth_01_effect"), tooth);
  // Taken again for an event with Time 0, the copy has the template's lifetime back.
  Effect(Sim::EffectType::VampireSkillHit, EntityRef::None());
  ASSERT_EQ(app.FindObject("tooth_01_effect(Clone)"), tooth);
  EXPECT_FLOAT_EQ(tooth->GetComponent<AutoDestroyWithLifetime>()->CurrentLife(), 1.5f);

  // None shows nothing.
  Effect(Sim::EffectType::None, local);
}

TEST_F(EventFeedbackTest, AttachedEffectsFollowOrRideTheCharacterAndGoBackToThePoolWithoutAView) {
  StartMatch();
  const EntityRef enemy = bots[0];
  Character* enemyView = controller->EntityViewUpdater->GetView<Character>(enemy);
  ASSERT_NE(enemyView, nullptr);

  // Following, with the event's lifetime through a timed give-back, and listed with the character.
  Effect(Sim::EffectType::PowerCrown, enemy, 20);
  engine::GameObject* crown = app.FindObject("fireCrown_effect(Clone)");
  ASSERT_NE(crown, nullptr);
  const engine::Vector3 expected = enemyView->GetGameObject().Position() + engine::Vector3{0, 6, 0};
  EXPECT_NEAR(crown->Position().X, expected.X, 1e-4);
  EXPECT_NEAR(crown->Position().Y, expected.Y, 1e-4);
  EXPECT_NEAR(crown->Position().Z, expected.Z, 1e-4);
  EXPECT_FLOAT_EQ(crown->GetComponent<AutoDestroyWithLifetimeInvoke>()->Lifetime, 20.0f);
  // The crown of another player starts no music.
  EXPECT_EQ(BackgroundMusic::Top() ? BackgroundMusic::Top()->GetGameObject().Name() : "", "");
  Edit<Sim::Character>(enemy, [](auto& c) { c.BushIndex = 4; });  // hidden from the viewer
  Steps(2);
  ASSERT_FALSE(enemyView->IsVisible());
  EXPECT_FALSE(crown->GetComponent<render::ParticleSystem>()->EmissionEnabled);

  // Following with its rotation and the template's lifetime (Time 0).
  Effect(Sim::EffectType::MedusaPassiveSkill, enemy);
  engine::GameObject* cobra = app.FindObject("cobra_effect(Clone)");
  ASSERT_NE(cobra, nullptr);
  EXPECT_NEAR(cobra->LocalEulerAngles().Y, 180.0f, 0.01f);
  EXPECT_EQ(cobra->GetComponent<AutoDestroyWithLifetimeInvoke>(), nullptr);

  // Parented under the model root, at its origin.
  Effect(Sim::EffectType::SuccubusBuff, enemy, 3);
  engine::GameObject* heart = enemyView->PrefabRoot->Find("heart_buff_effect(Clone)");
  ASSERT_NE(heart, nullptr);
  EXPECT_EQ(heart->LocalPosition(), engine::Vector3::Zero());
  Steps(11);
  EXPECT_TRUE(heart->ActiveInHierarchy());
  Steps(2);
  EXPECT_EQ(Pooled("heart_buff_effect"), heart);
  // The same copy for an endless buff (Time 0): the earlier event's lifetime is not kept.
  Effect(Sim::EffectType::SuccubusBuff, enemy);
  ASSERT_EQ(enemyView->PrefabRoot->Find("heart_buff_effect(Clone)"), heart);
  Steps(20);
  EXPECT_TRUE(heart->ActiveInHierarchy());

  // A character without a view: the effect goes straight back to the pool.
  Effect(Sim::EffectType::Poison, EntityRef{9999, 1});
  engine::GameObject* poison = Pooled("poison_effect");
  ASSERT_NE(poison, nullptr);
  EXPECT_FALSE(poison->ActiveInHierarchy());

  // The viewed player's crown starts the pooled power-crown music.
  Effect(Sim::EffectType::PowerCrown, local, 20);
  ASSERT_NE(BackgroundMusic::Top(), nullptr);
  EXPECT_EQ(BackgroundMusic::Top()->GetGameObject().Name(), "BGMPowerCrown(Clone)");
}

TEST_F(EventFeedbackTest, AGivenBackFollowingEffectShowsWithItsNextCharacterOnly) {
  StartMatch();
  const EntityRef hidden = bots[0], shown = bots[1];
  Edit<Sim::Character>(hidden, [](auto& c) { c.BushIndex = 4; });
  Edit<Sim::Character>(shown, [](auto& c) { c.BushIndex = 0; });
  Steps(2);
  Character* hiddenView = controller->EntityViewUpdater->GetView<Character>(hidden);
  Character* shownView = controller->EntityViewUpdater->GetView<Character>(shown);
  ASSERT_FALSE(hiddenView->IsVisible());
  ASSERT_TRUE(shownView->IsVisible());

  // Taken while its character is hidden: hidden at once, then back to the pool after its lifetime.
  Effect(Sim::EffectType::MedusaPassiveSkill, hidden);
  engine::GameObject* cobra = app.FindObject("cobra_effect(Clone)");
  ASSERT_NE(cobra, nullptr);
  EXPECT_FALSE(cobra->GetComponent<render::ParticleSystem>()->EmissionEnabled);
  Steps(8);
  ASSERT_EQ(Pooled("cobra_effect"), cobra);

  // The same copy on a character in view shows, and the first character's changes leave it alone.
  Effect(Sim::EffectType::MedusaPassiveSkill, shown);
  ASSERT_TRUE(cobra->ActiveInHierarchy());
  EXPECT_TRUE(cobra->GetComponent<render::ParticleSystem>()->EmissionEnabled);
  Edit<Sim::Character>(hidden, [](auto& c) { c.BushIndex = 0; });
  Steps(2);
  Edit<Sim::Character>(hidden, [](auto& c) { c.BushIndex = 4; });
  Steps(2);
  ASSERT_FALSE(hiddenView->IsVisible());
  EXPECT_TRUE(cobra->GetComponent<render::ParticleSystem>()->EmissionEnabled);
  EXPECT_EQ(hiddenView->FollowObjects(), std::vector<engine::GameObject*>{});
  EXPECT_EQ(shownView->FollowObjects(), std::vector<engine::GameObject*>{cobra});
}

TEST_F(EventFeedbackTest, VoiceLinesWaitTheirDelayAndCoolDown) {
  StartMatch();
  const auto frank = VoicePaths(Sim::PilotType::Frank);
  Sim::EventCharacterDamaged hurt;
  hurt.Target = local;
  hurt.Source = bots[0];

  // Two hits within 5 s: one line; the next after the cool-down has run out.
  engine::Random::Shared().Script({2, 1});
  Deliver(hurt);
  EXPECT_FLOAT_EQ(voices->voiceCooltimes.at(VoiceType::Hurt), 5.0f);
  Steps(4);
  EXPECT_FLOAT_EQ(voices->voiceCooltimes.at(VoiceType::Hurt), 4.0f);  // falls by frame time
  Deliver(hurt);
  Steps(17);
  Deliver(hurt);
  Steps(1);
  EXPECT_EQ(Played(frank), (std::vector<std::string>{Voice("sfx_hurt_frank_02"), Voice("sfx_hurt_frank_01")}));

  // A kill by the viewed player: the line after 1 s; another 10 s later is silent (30 s).
  Sim::EventCharacterDestroyEvent kill;
  kill.Source = local;
  kill.Target = bots[1];
  Deliver(kill);
  Steps(3);
  EXPECT_EQ(Played(frank).size(), 2u);
  Steps(1);
  EXPECT_EQ(Played(frank).back(), Voice("sfx_kill_frank"));
  Steps(40);
  Deliver(kill);
  Steps(8);
  EXPECT_EQ(Played(frank).size(), 3u);

  // The skill shot: once within 15 s.
  voices->PlayVoice(VoiceType::SkillShot, Sim::PilotType::Frank);
  Steps(40);
  voices->PlayVoice(VoiceType::SkillShot, Sim::PilotType::Frank);
  Steps(1);
  EXPECT_EQ(Played(frank).size(), 4u);
  EXPECT_EQ(Played(frank).back(), Voice("sfx_skill_frank_voice"));
}

TEST_F(EventFeedbackTest, VoicesAreTheViewedPlayersOnly) {
  StartMatch();
  const auto frank = VoicePaths(Sim::PilotType::Frank);
  const EntityRef rival = bots[0];
  const Sim::PilotType rivalPilot = Sim::PilotType::Medusa;  // lines apart from the local Frank's
  Edit<Sim::Player>(rival, [](auto& p) { p.PilotType = Sim::PilotType::Medusa; });
  const auto rivals = VoicePaths(rivalPilot);

  EntityRef npc;
  Frame().ForEach<Sim::NPC>([&](EntityRef e, Sim::NPC&) {
    if (npc.IsNone()) npc = e;
  });
  ASSERT_FALSE(npc.IsNone());

  // Another player's kills, hurts and crown say nothing.
  Sim::EventCharacterDestroyEvent kill;
  kill.Source = rival;
  kill.Target = npc;
  Deliver(kill);
  Sim::EventCharacterDamaged hurt;
  hurt.Target = rival;
  Deliver(hurt);
  Effect(Sim::EffectType::PowerCrown, rival, 20);
  Steps(8);
  EXPECT_TRUE(Played(rivals).empty());
  EXPECT_TRUE(Played(frank).empty());

  // Spectating the rival: its kill (of an NPC too) is now the viewed player's.
  controller->SetCurrentReference(rival);
  Deliver(kill);
  Steps(5);
  EXPECT_EQ(Played(rivals), std::vector<std::string>{Voice("sfx_kill_medu")});
  // Back on the local player: its destruction and crown after their delays.
  controller->SetCurrentReference(local);
  Sim::EventPlayerDestroyEvent destroyed;
  destroyed.Target = local;
  Deliver(destroyed);
  Effect(Sim::EffectType::PowerCrown, local, 20);
  Steps(1, 0.2);
  EXPECT_TRUE(Played(frank).empty());
  Steps(2);
  EXPECT_EQ(Played(frank), (std::vector<std::string>{Voice("sfx_powerCrown_frank"), Voice("sfx_die_frank")}));
}

TEST_F(EventFeedbackTest, OnTheRewardPanelOnlyVictoryPlaysButAWaitingLineStill) {
  StartMatch();
  const auto frank = VoicePaths(Sim::PilotType::Frank);
  voices->PlayVoice(VoiceType::Destroy, Sim::PilotType::Frank);  // 0.5 s delay
  controller->SetCurrentUIState(IngameController::UIState::Reward);
  for (VoiceType type : {VoiceType::Start, VoiceType::SkillShot, VoiceType::Hurt, VoiceType::Kill, VoiceType::PowerCrown})
    voices->PlayVoice(type, Sim::PilotType::Frank);
  voices->PlayVoice(VoiceType::Victory, Sim::PilotType::Frank);
  Steps(8);
  EXPECT_EQ(Played(frank), (std::vector<std::string>{Voice("sfx_win_frank"), Voice("sfx_die_frank")}));
  // Refused lines start no cool-down.
  EXPECT_FLOAT_EQ(voices->voiceCooltimes.at(VoiceType::Kill), 0.0f);
}

TEST_F(EventFeedbackTest, BothHearTheirEventsWhileInactive) {
  StartMatch();
  app.FindObject("EventsListener")->SetActive(false);
  voices->GetGameObject().SetActive(false);
  Sim::EventAlertEvent pick;
  pick.AlertType = Sim::AlertType::PickRobotPower;
  pick.EntityRef = local;
  Deliver(pick);
  EXPECT_NE(AlertMessage::Instance()->AlertText->Value.find("Tester"), std::string::npos);
  Sim::EventCharacterDestroyEvent kill;
  kill.Source = local;
  kill.Target = bots[0];
  Deliver(kill);
  Steps(5);
  EXPECT_EQ(Played(VoicePaths(Sim::PilotType::Frank)), std::vector<std::string>{Voice("sfx_kill_frank")});
}

// A runner started after the match scene is up (an online match): the listeners subscribe to it.
class EventFeedbackOnlineTest : public matchtest::OnlineMatchTest {
 protected:
  EventFeedbackOnlineTest() {
    matchtest::EmptyEntityViewTemplates(app);
    OpenLobby();
  }
};

TEST_F(EventFeedbackOnlineTest, TheListenersHearTheRunnerThatStartsLater) {
  Play();
  simkit::Runner* runner = simkit::Runner::Default();
  auto& frame = static_cast<Sim::Frame&>(runner->PredictedFrame());
  EntityRef local;
  frame.ForEach<Sim::Player>([&](EntityRef e, Sim::Player& p) {
    if (auto record = frame.GetPlayerData(p.PlayerRef); record && record->Name == "Tester") local = e;
  });
  ASSERT_FALSE(local.IsNone());
  controller->SetCurrentReference(local);
  Sim::EventAlertEvent pick;
  pick.AlertType = Sim::AlertType::PickShield;
  pick.EntityRef = local;
  runner->Events().Deliver(pick);
  EXPECT_NE(AlertMessage::Instance()->AlertText->Value.find("Tester"), std::string::npos);
  Sim::EventCharacterDamaged hurt;
  hurt.Target = local;
  runner->Events().Deliver(hurt);
  EXPECT_FLOAT_EQ(IngameVoiceController::Instance()->voiceCooltimes.at(VoiceType::Hurt), 5.0f);
}

TEST(IngameVoiceControllerTest, ClipNamesPerPilotTag) {
  engine::Random random(1);
  EXPECT_EQ(IngameVoiceController::ClipName(VoiceType::Start, Sim::PilotType::Medusa, random), "sfx_start_medu");
  EXPECT_EQ(IngameVoiceController::ClipName(VoiceType::PowerCrown, Sim::PilotType::Vampire, random), "sfx_powerCrown_vamp");
  EXPECT_EQ(IngameVoiceController::ClipName(VoiceType::Victory, Sim::PilotType::Werewolf, random), "sfx_win_wolf");
  EXPECT_EQ(IngameVoiceController::ClipName(VoiceType::Kill, Sim::PilotType::Succubus, random), "sfx_kill_succu");
  EXPECT_EQ(IngameVoiceController::ClipName(VoiceType::Destroy, Sim::PilotType::Bomber, random), "sfx_die_bomber");
  // Any other value has the empty tag.
  EXPECT_EQ(IngameVoiceController::ClipName(VoiceType::Start, static_cast<Sim::PilotType>(0), random), "sfx_start_");
}

}  // namespace
