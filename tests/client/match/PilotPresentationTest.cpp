// The pilots' presentations in an exercise run on this device: each pilot skill's timeline of
// triggers, sounds, effects and the voice, the stun cutting the kept timelines, the Sniper's rider,
// the Bomber's bomb, the Werewolf's orbs, the walk kept in step with the robot's; and, on models of
// their own, the lobby signature and the animator setter's choice of controller.
#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "MatchTestSupport.h"
#include "client/match/Character.h"
#include "client/match/EntityViewTemplates.h"
#include "client/match/FollowTarget.h"
#include "client/match/IngameController.h"
#include "client/match/IngameVoiceController.h"
#include "client/match/MatchConnection.h"
#include "client/match/PilotClientData.h"
#include "client/match/PilotClientData_Bomber.h"
#include "client/match/PilotClientData_Frank.h"
#include "client/match/PilotClientData_Medusa.h"
#include "client/match/PilotClientData_Succubus.h"
#include "client/match/PilotClientData_Vampire.h"
#include "client/match/PilotClientData_Werewolf.h"
#include "client/match/Player.h"
#include "client/match/SignatureAudio.h"
#include "client/server/ClientStartup.h"
#include "client/shell/InstanceManager.h"
#include "client/shell/SoundManager.h"
#include "client/shell/SoundObject.h"
#include "platform/audio/AudioSource.h"
#include "platform/engine/Log.h"
#include "platform/engine/Scene.h"
#include "platform/render/Animator.h"
#include "platform/render/ParticleSystem.h"
#include "platform/simkit/PhysicsBody2D.h"
#include "simulation/model/Character.h"
#include "simulation/model/CharacterBuff.h"
#include "simulation/model/Player.h"
#include "simulation/rules/CharacterRules.h"
#include "simulation/systems/PlayerSystem.h"
#include "tests/platform/engine/EngineTestSupport.h"

using namespace Krothals;
using simkit::EntityRef;
using simkit::FP;

namespace {

constexpr double kStep = 0.01;

void ExpectNear(engine::Vector3 actual, engine::Vector3 expected) {
  EXPECT_NEAR(actual.X, expected.X, 1e-3f);
  EXPECT_NEAR(actual.Y, expected.Y, 1e-3f);
  EXPECT_NEAR(actual.Z, expected.Z, 1e-3f);
}

// A copy from the object pool, not a plain one.
bool IsPooled(const engine::GameObject* object) {
  return object->GetComponent<InstanceManager::ManagedInstance>() != nullptr;
}

// The yaw in degrees in [0, 360).
float Yaw(engine::Vector3 euler) {
  const float y = std::fmod(euler.Y, 360.0f);
  return y < -1e-3f ? y + 360.0f : y;
}

class PilotPresentationTest : public matchtest::HeldSoloMatchTest {
 protected:
  // What a presentation did, at a time after the event.
  struct Happening {
    double At;
    std::string What;
  };

  PilotPresentationTest() { SignatureAudio::Clear(); }
  ~PilotPresentationTest() override { SignatureAudio::Clear(); }

  void StartMatch() {
    LoadHeldSoloMatch();
    voices = IngameVoiceController::Instance();
    ASSERT_NE(voices, nullptr);
    app.Step(0.25);
  }
  Sim::Frame& Frame() { return VerifiedFrame(); }
  Sim::Frame& Predicted() { return PredictedFrame(); }
  template <class T, class F>
  void Edit(EntityRef e, F change) {
    EditFrames([&](Sim::Frame& frame) { change(frame.Get<T>(e)); });
  }
  void AddBuff(EntityRef e, Sim::CharacterBuffType type, FP subTime = FP{}) {
    for (Sim::Frame* frame : {&Frame(), &Predicted()}) {
      ASSERT_TRUE(Sim::Characters::AddBuff(*frame, e, type, e, simkit::NullableFP{}, FP{}));
      Sim::CharacterBuff* buff = nullptr;
      ASSERT_TRUE(Sim::Characters::TryGetBuff(*frame, frame->Get<Sim::Character>(e), type, buff));
      buff->SubTime = subTime;
      if (&Predicted() == &Frame()) break;
    }
  }
  void RemoveBuff(EntityRef e, Sim::CharacterBuffType type) {
    Sim::Characters::RemoveBuff(Frame(), e, type);
    if (&Predicted() != &Frame()) Sim::Characters::RemoveBuff(Predicted(), e, type);
  }

  // A new player riding `robot` with `pilot`, its view built; the viewed one when `viewed`.
  Player* AddPlayer(Sim::PilotType pilot, Sim::RobotType robot = Sim::RobotType::Marine, bool viewed = true) {
    const EntityRef e = Sim::PlayerSystem::CreatePlayer(Frame(), robot, 1, pilot, 1, {});
    if (&Predicted() != &Frame()) {
      EXPECT_EQ(Sim::PlayerSystem::CreatePlayer(Predicted(), robot, 1, pilot, 1, {}), e);
    }
    app.Step(0.25);
    app.Step(0.25);
    if (viewed) controller->SetCurrentReference(e);
    Player* view = controller->EntityViewUpdater ? controller->EntityViewUpdater->GetView<Player>(e) : nullptr;
    EXPECT_NE(view, nullptr);
    EXPECT_NE(view ? view->Pilot() : nullptr, nullptr);
    return view;
  }
  static EntityRef EntityOf(Player* view) { return view->GetComponent<views::EntityView>()->EntityRef(); }

  void Deliver(Player* view, Sim::PlayerEventType type, simkit::FPVector2 position = {}, FP rotation = {}) {
    Sim::EventPlayerEvent e;
    e.Source = EntityOf(view);
    e.EventType = type;
    e.Position = position;
    e.Rotation = rotation;
    runner->Events().Deliver(e);
  }

  // Records, from now on, the pilot's triggers, the sounds playing in the pilot, the skill-shot
  // voice's cool-down starting, and new effects at the top level or under the pilot.
  void Watch(Player* view) {
    watched = view;
    happenings.clear();
    seen.clear();
    triggersSeen = Triggers().size();
    voiceSeen = false;
    voices->voiceCooltimes[VoiceType::SkillShot] = 0;
    for (engine::GameObject* o : Candidates())
      if (o->ActiveInHierarchy()) seen.insert(o);
    watchStart = app.Time().TimeSinceStart();
  }
  void Look() {
    const double at = app.Time().TimeSinceStart() - watchStart;
    const std::vector<std::string> triggers = Triggers();
    for (size_t i = triggersSeen; i < triggers.size(); ++i) happenings.push_back({at, "Trigger " + triggers[i]});
    triggersSeen = triggers.size();
    // A pooled copy that went back and came out again counts again.
    std::set<engine::GameObject*> present;
    std::vector<Happening> newEffects;
    for (engine::GameObject* o : Candidates()) {
      if (!o->ActiveInHierarchy()) continue;
      present.insert(o);
      if (seen.count(o)) continue;
      if (auto* sound = o->GetComponent<SoundObject>()) {
        audio::AudioSource* source = sound->AudioSource.Get();
        if (source && source->IsPlaying() && source->Clip) happenings.push_back({at, "Sound " + source->Clip->Path()});
      } else if (o->Name().find("effect") != std::string::npos || o->Name().find("_pre") != std::string::npos) {
        newEffects.push_back({at, "Effect " + o->Name()});
        effects[o->Name()] = o;
      }
    }
    seen = std::move(present);
    if (!voiceSeen && voices->voiceCooltimes[VoiceType::SkillShot] > 0) {
      voiceSeen = true;
      happenings.push_back({at, "Voice"});
    }
    happenings.insert(happenings.end(), newEffects.begin(), newEffects.end());
  }
  std::vector<std::string> Triggers() const {
    const render::Animator* animator = watched->Pilot()->Animator.Get();
    return animator ? animator->Triggers() : std::vector<std::string>{};
  }
  // The objects a sound or an effect of the pilot appears as: the pilot's children and the
  // scene's top-level objects.
  std::vector<engine::GameObject*> Candidates() {
    engine::GameObject& pilot = watched->Pilot()->GetGameObject();
    std::vector<engine::GameObject*> found;
    for (int32_t i = 0; i < pilot.ChildCount(); ++i) found.push_back(pilot.Child(i));
    for (engine::GameObject* o : app.Scenes().ActiveScene().RootObjects()) found.push_back(o);
    return found;
  }
  void Run(double seconds) {
    Look();
    const int steps = static_cast<int>(std::lround(seconds / kStep));
    for (int i = 0; i < steps; ++i) {
      app.Step(kStep);
      Look();
    }
  }
  void ExpectHappenings(const std::vector<Happening>& expected) {
    ASSERT_EQ(happenings.size(), expected.size()) << Describe();
    for (size_t i = 0; i < expected.size(); ++i) {
      EXPECT_EQ(happenings[i].What, expected[i].What) << Describe();
      EXPECT_NEAR(happenings[i].At, expected[i].At, kStep * 2.5) << happenings[i].What;
    }
  }
  std::string Describe() const {
    std::string text;
    for (const Happening& h : happenings) text += std::to_string(h.At) + " " + h.What + "\n";
    return text;
  }

  IngameVoiceController* voices = nullptr;
  Player* watched = nullptr;
  std::vector<Happening> happenings;
  std::map<std::string, engine::GameObject*> effects;
  std::set<engine::GameObject*> seen;
  size_t triggersSeen = 0;
  bool voiceSeen = false;
  double watchStart = 0;
};

TEST_F(PilotPresentationTest, EachPilotSkillPlaysItsTimelineAndOnlyTheViewedPlayerHearsTheVoice) {
  StartMatch();
  struct Case {
    Sim::PilotType Pilot;
    std::vector<Happening> Timeline;  // the viewed player's; another's lacks the voice
    double Length;
  };
  const Case cases[] = {
      {Sim::PilotType::Medusa,
       {{0, "Trigger PilotSkill"},
        {0, "Sound Audios/Pilots/sfx_skill_medu_Shoot_01"},
        {0, "Voice"},
        {0.1, "Effect eyeBeam_pre(Clone)"},
        {0.75, "Sound Audios/Pilots/sfx_skill_medu_Shoot_02"},
        {0.75, "Effect eyeBeam_effect(Clone)"}},
       0.9},
      {Sim::PilotType::Frank,
       {{0, "Trigger PilotSkill"}, {0, "Sound Audios/Pilots/sfx_skill_frank_Shoot"}, {0, "Voice"}, {0.2, "Effect fist_effect(Clone)"}},
       0.4},
      {Sim::PilotType::Bomber, {{0, "Trigger PilotSkill"}, {0, "Sound Audios/Pilots/sfx_skill_bomber_Shoot"}, {0, "Voice"}}, 0.4},
      {Sim::PilotType::Vampire, {{0, "Trigger PilotSkill"}, {0, "Sound Audios/Pilots/sfx_skill_vamp_shoot"}, {0, "Voice"}}, 0.4},
      {Sim::PilotType::Werewolf,
       {{0, "Trigger PilotSkill"},
        {0, "Sound Audios/Pilots/sfx_skill_wolf_punch"},
        {0, "Voice"},
        {0, "Effect wereWolfSkill_effect(Clone)"}},
       0.4},
      {Sim::PilotType::Succubus, {{0, "Trigger PilotSkill"}, {0, "Sound Audios/Pilots/sfx_skill_succu_heart"}, {0, "Voice"}}, 0.4},
  };
  // The event at (3, 4) facing -90 degrees in the simulation: the engine's yaw is 90.
  const simkit::FPVector2 at{FP::FromInt(3), FP::FromInt(4)};
  const FP rotation = FP::FromFloat(-1.5707964f);
  for (const Case& c : cases) {
    for (bool viewed : {true, false}) {
      SCOPED_TRACE(std::string(viewed ? "viewed " : "another ") + std::to_string(static_cast<int>(c.Pilot)));
      Player* view = AddPlayer(c.Pilot, Sim::RobotType::Marine, viewed);
      ASSERT_NE(view, nullptr);
      Watch(view);
      Deliver(view, Sim::PlayerEventType::PilotSkill, at, rotation);
      Run(c.Length);
      std::vector<Happening> expected;
      for (const Happening& h : c.Timeline)
        if (viewed || h.What != "Voice") expected.push_back(h);
      ExpectHappenings(expected);

      // Placement: Medusa's beams where the event was, turned its way; Frank's fist riding with
      // the pilot; the Werewolf's punch on the pilot.
      engine::GameObject& pilot = view->Pilot()->GetGameObject();
      for (const char* beam : {"eyeBeam_pre(Clone)", "eyeBeam_effect(Clone)"}) {
        if (!effects.count(beam) || c.Pilot != Sim::PilotType::Medusa) continue;
        ExpectNear(effects[beam]->Position(), engine::Vector3{3, 0, 4});
        EXPECT_NEAR(Yaw(effects[beam]->EulerAngles()), 90.0f, 0.1f);
      }
      if (c.Pilot == Sim::PilotType::Frank) {
        engine::GameObject* fist = effects.at("fist_effect(Clone)");
        ExpectNear(fist->Position(), pilot.Position() + PilotClientData_Frank::kFistOffset);
        EXPECT_NEAR(Yaw(fist->EulerAngles()), 90.0f, 0.1f);
        EXPECT_EQ(fist->GetComponent<FollowTarget>()->Target.Get(), &pilot);
        engine::GameObject* sparks = pilot.Find("franken_electronic_effect(Clone)");
        ASSERT_NE(sparks, nullptr);
        EXPECT_TRUE(IsPooled(sparks));
      }
      if (c.Pilot == Sim::PilotType::Werewolf) {
        engine::GameObject* punch = effects.at("wereWolfSkill_effect(Clone)");
        EXPECT_EQ(punch->Parent(), &pilot);
        ExpectNear(punch->LocalPosition(), engine::Vector3{});
      }
      // Every skill effect comes from the pool.
      for (const auto& [name, effect] : effects) EXPECT_TRUE(IsPooled(effect)) << name;
      effects.clear();
    }
  }
}

TEST_F(PilotPresentationTest, AStunCutsTheKeptSkillTimeline) {
  StartMatch();
  struct Case {
    Sim::PilotType Pilot;
    double StunAfter;
    std::vector<Happening> Timeline;
    bool WithAnimator = true;
  };
  const Case cases[] = {
      // Stunned during the 0.65 s wind-up: no second sound and no beam.
      {Sim::PilotType::Medusa,
       0.3,
       {{0, "Trigger PilotSkill"},
        {0, "Sound Audios/Pilots/sfx_skill_medu_Shoot_01"},
        {0, "Voice"},
        {0.1, "Effect eyeBeam_pre(Clone)"}}},
      // Stunned before the fist: no fist.
      {Sim::PilotType::Frank, 0.1, {{0, "Trigger PilotSkill"}, {0, "Sound Audios/Pilots/sfx_skill_frank_Shoot"}, {0, "Voice"}}},
      // A pilot without an animator is cut all the same.
      {Sim::PilotType::Frank, 0.1, {{0, "Sound Audios/Pilots/sfx_skill_frank_Shoot"}, {0, "Voice"}}, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(static_cast<int>(c.Pilot)) + (c.WithAnimator ? "" : " without an animator"));
    Player* view = AddPlayer(c.Pilot);
    ASSERT_NE(view, nullptr);
    if (!c.WithAnimator) view->Pilot()->Animator = nullptr;
    Watch(view);
    Deliver(view, Sim::PlayerEventType::PilotSkill);
    Run(c.StunAfter);
    AddBuff(EntityOf(view), Sim::CharacterBuffType::Stun);
    Run(1.0);
    ExpectHappenings(c.Timeline);
    if (c.WithAnimator) {
      EXPECT_TRUE(view->Pilot()->Animator->GetBool("IsStunned"));
    }
  }

  // A second skill takes the kept place without stopping the first: the stun cuts only the
  // second, and the first's beam still comes.
  Player* view = AddPlayer(Sim::PilotType::Medusa);
  ASSERT_NE(view, nullptr);
  Watch(view);
  Deliver(view, Sim::PlayerEventType::PilotSkill);
  Run(0.3);
  Deliver(view, Sim::PlayerEventType::PilotSkill);
  Run(0.2);
  AddBuff(EntityOf(view), Sim::CharacterBuffType::Stun);
  Run(1.0);
  ExpectHappenings({{0, "Trigger PilotSkill"},
                    {0, "Sound Audios/Pilots/sfx_skill_medu_Shoot_01"},
                    {0, "Voice"},
                    {0.1, "Effect eyeBeam_pre(Clone)"},
                    {0.3, "Trigger PilotSkill"},
                    {0.3, "Sound Audios/Pilots/sfx_skill_medu_Shoot_01"},
                    {0.4, "Effect eyeBeam_pre(Clone)"},
                    {0.75, "Sound Audios/Pilots/sfx_skill_medu_Shoot_02"},
                    {0.75, "Effect eyeBeam_effect(Clone)"}});
}

TEST_F(PilotPresentationTest, ASnipersRiderGetsOneAttackAndOtherRidersTheirOwnTriggers) {
  StartMatch();
  Player* sniper = AddPlayer(Sim::PilotType::Bomber, Sim::RobotType::Sniper);
  Player* marine = AddPlayer(Sim::PilotType::Bomber, Sim::RobotType::Marine);
  ASSERT_NE(sniper, nullptr);
  ASSERT_NE(marine, nullptr);
  sniper->Pilot()->Animator->ClearHistory();
  marine->Pilot()->Animator->ClearHistory();
  // The Sniper's siege trigger reaches its rider once too.
  Deliver(sniper, Sim::PlayerEventType::RobotAttack);
  Deliver(sniper, Sim::PlayerEventType::RobotSkill);
  Deliver(marine, Sim::PlayerEventType::RobotAttack);
  Deliver(marine, Sim::PlayerEventType::RobotSkill);
  Deliver(marine, Sim::PlayerEventType::UseHealKit);
  EXPECT_EQ(sniper->Pilot()->Animator->Triggers(), (std::vector<std::string>{"Attack", "Skill"}));
  EXPECT_EQ(marine->Pilot()->Animator->Triggers(), (std::vector<std::string>{"Attack", "Skill"}));
}

TEST_F(PilotPresentationTest, TheBombersBombIsInItsHandExactlyWhileThePlayerAims) {
  StartMatch();
  Player* view = AddPlayer(Sim::PilotType::Bomber);
  ASSERT_NE(view, nullptr);
  auto* bomber = dynamic_cast<PilotClientData_Bomber*>(view->Pilot());
  ASSERT_NE(bomber, nullptr);
  engine::GameObject* bomb = bomber->Bomb();
  ASSERT_NE(bomb, nullptr);
  EXPECT_EQ(bomb->Parent()->Name(), "elbow_r_jnt");
  EXPECT_FALSE(IsPooled(bomb));
  ExpectNear(bomb->LocalPosition(), PilotClientData_Bomber::kBombPosition);
  EXPECT_NEAR(bomb->LocalEulerAngles().Z, 59.17f, 0.01f);
  EXPECT_FALSE(bomb->ActiveSelf());
  const EntityRef e = EntityOf(view);
  Edit<Sim::Player>(e, [](auto& p) { p.IsAiming = true; });
  app.Step(0.25);
  EXPECT_TRUE(bomb->ActiveSelf());
  Edit<Sim::Player>(e, [](auto& p) { p.IsAiming = false; });
  app.Step(0.25);
  EXPECT_FALSE(bomb->ActiveSelf());
  // A second bind keeps the one bomb.
  bomber->Initialize(bomber->EntityView(), bomber->Robot());
  EXPECT_EQ(bomber->Bomb(), bomb);
}

TEST_F(PilotPresentationTest, TheWerewolfsOrbsShowItsStacksSpreadEvenlyAndGoOnceTheBuffIsGone) {
  StartMatch();
  Player* view = AddPlayer(Sim::PilotType::Werewolf);
  ASSERT_NE(view, nullptr);
  auto* wolf = dynamic_cast<PilotClientData_Werewolf*>(view->Pilot());
  ASSERT_NE(wolf, nullptr);
  const std::vector<engine::GameObject*> orbs = wolf->SpecialStacks();
  ASSERT_EQ(orbs.size(), 5u);
  engine::GameObject* copy = orbs[0]->Parent();
  EXPECT_EQ(copy->Parent(), nullptr);
  EXPECT_FALSE(IsPooled(copy));
  ExpectNear(copy->Position(), wolf->GetGameObject().Position());
  const EntityRef e = EntityOf(view);

  // Each case starts with every orb turned 33 degrees, so a turn left alone shows.
  struct Case {
    int64_t RawSubTime;
    std::vector<float> Yaws;  // of the shown orbs, in order
  };
  const Case cases[] = {
      {FP::FromInt(2).RawValue, {0, 120, 240}},
      {FP::FromInt(4).RawValue, {0, 72, 144, 216, 288}},
      {FP::FromFloat(2.5f).RawValue, {0, 120, 240}},  // whole stacks only
      {FP::FromFloat(0.5f).RawValue, {0}},
      {FP::RawOne, {0, 180}},      // exactly one stack shows the second orb
      {FP::RawOne - 1, {0}},       // just under it does not
      {1, {0}},                    // the smallest SubTime already turns the orbs
      {0, {33}},                   // none: the first orb shows and keeps its turn
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.RawSubTime);
    for (engine::GameObject* orb : orbs) orb->SetLocalEulerAngles(engine::Vector3{0, 33, 0});
    RemoveBuff(e, Sim::CharacterBuffType::WerewolfSpecial);
    AddBuff(e, Sim::CharacterBuffType::WerewolfSpecial, FP::FromRaw(c.RawSubTime));
    app.Step(0.25);
    for (size_t i = 0; i < orbs.size(); ++i) {
      EXPECT_EQ(orbs[i]->ActiveSelf(), i < c.Yaws.size()) << i;
      if (i < c.Yaws.size()) {
        EXPECT_NEAR(Yaw(orbs[i]->LocalEulerAngles()), c.Yaws[i], 0.05f) << i;
      }
    }
  }

  // A second bind keeps the one set of orbs.
  wolf->Initialize(wolf->EntityView(), wolf->Robot());
  EXPECT_EQ(wolf->SpecialStacks(), orbs);

  // The orbs show and hide with the character.
  AddBuff(e, Sim::CharacterBuffType::Disappear);
  app.Step(0.25);
  EXPECT_FALSE(orbs[0]->GetComponentInChildren<render::ParticleSystem>(true)->EmissionEnabled);
  RemoveBuff(e, Sim::CharacterBuffType::Disappear);
  app.Step(0.25);
  EXPECT_TRUE(orbs[0]->GetComponentInChildren<render::ParticleSystem>(true)->EmissionEnabled);

  // Three stacks, then the buff goes: each shown orb gives way to one disappear effect at its light.
  RemoveBuff(e, Sim::CharacterBuffType::WerewolfSpecial);
  AddBuff(e, Sim::CharacterBuffType::WerewolfSpecial, FP::FromInt(2));
  app.Step(0.25);
  std::vector<engine::Vector3> lights;
  for (size_t i = 0; i < 3; ++i) lights.push_back(orbs[i]->Child(0)->Position());
  RemoveBuff(e, Sim::CharacterBuffType::WerewolfSpecial);
  const auto disappearing = [&] {
    std::vector<engine::GameObject*> found;
    for (engine::GameObject* o : app.Scenes().ActiveScene().RootObjects())
      if (o->ActiveInHierarchy() && o->Name() == "wereWolfBuff_disappear_effect(Clone)") found.push_back(o);
    return found;
  };
  app.Step(0.1);
  const std::vector<engine::GameObject*> gone = disappearing();
  ASSERT_EQ(gone.size(), 3u);
  for (size_t i = 0; i < 3; ++i) ExpectNear(gone[i]->Position(), lights[i]);
  for (engine::GameObject* orb : orbs) EXPECT_FALSE(orb->ActiveSelf());
  app.Step(0.1);
  EXPECT_EQ(disappearing().size(), 3u);
}

TEST_F(PilotPresentationTest, OrbsAreMadeOnlyForTheChildrenTheEffectHas) {
  app.Resources().AddTemplate(PilotClientData_Werewolf::kStackEffect, [](engine::GameObject& root) {
    for (const char* name : {"stack_0", "stack_1"}) root.GetApp().CreateObject(name, &root)->SetActive(false);
  });
  StartMatch();
  Player* view = AddPlayer(Sim::PilotType::Werewolf);
  ASSERT_NE(view, nullptr);
  auto* wolf = dynamic_cast<PilotClientData_Werewolf*>(view->Pilot());
  ASSERT_NE(wolf, nullptr);
  ASSERT_EQ(wolf->SpecialStacks().size(), 2u);
  AddBuff(EntityOf(view), Sim::CharacterBuffType::WerewolfSpecial, FP::FromInt(4));
  app.Step(0.25);
  for (engine::GameObject* orb : wolf->SpecialStacks()) EXPECT_TRUE(orb->ActiveSelf());
  // Without a light the disappear effect comes at the orb itself.
  const engine::Vector3 first = wolf->SpecialStacks()[0]->Position();
  RemoveBuff(EntityOf(view), Sim::CharacterBuffType::WerewolfSpecial);
  app.Step(0.1);
  engine::GameObject* gone = app.FindObject("wereWolfBuff_disappear_effect(Clone)");
  ASSERT_NE(gone, nullptr);
  ExpectNear(gone->Position(), first);
}

TEST_F(PilotPresentationTest, APilotEnteringWalkWhileTheRobotWalksTakesTheRobotsStep) {
  StartMatch();
  Player* view = AddPlayer(Sim::PilotType::Medusa);
  ASSERT_NE(view, nullptr);
  render::Animator* robot = view->RobotAnimator();
  render::Animator* pilot = view->Pilot()->Animator.Get();
  const EntityRef e = EntityOf(view);
  Edit<simkit::PhysicsBody2D>(e, [](auto& b) { b.Velocity = simkit::FPVector2{FP::FromInt(2), FP{}}; });
  for (int i = 0; i < 10; ++i) app.Step(0.05);
  ASSERT_TRUE(robot->GetCurrentStateInfo(0).IsName("Walk"));
  ASSERT_TRUE(pilot->GetCurrentStateInfo(0).IsName("Walk"));

  // The pilot leaves Walk for a moment (a pose played) while the robot walks on: entering Walk
  // again, it jumps to the robot's phase instead of blending in from the start.
  app.Step(0.05);
  pilot->Play("Idle", 0, 0);
  app.Step(0.05);
  app.Step(0.05);
  EXPECT_TRUE(pilot->GetCurrentStateInfo(0).IsName("Walk"));
  EXPECT_FALSE(pilot->IsInTransition(0));
  EXPECT_FLOAT_EQ(pilot->GetCurrentStateInfo(0).NormalizedTime, robot->GetCurrentStateInfo(0).NormalizedTime);

  // A robot that is not in Walk leaves the pilot's own blend alone.
  robot->Play("Signature", 0, 0.5f);
  pilot->Play("Idle", 0, 0);
  for (int i = 0; i < 3; ++i) app.Step(0.05);
  ASSERT_TRUE(robot->GetCurrentStateInfo(0).IsName("Signature"));
  EXPECT_TRUE(pilot->GetCurrentStateInfo(0).IsName("Idle"));
  EXPECT_TRUE(pilot->GetNextStateInfo(0).IsName("Walk"));
}

// ---- On models of their own: the lobby's signature and the animator setter.

class PilotModelTest : public PilotPresentationTest {
 protected:
  engine::GameObject* Model(const std::string& name) {
    engine::GameObject* model = app.Instantiate(std::string(Player::kPilotPath) + name);
    EXPECT_NE(model, nullptr);
    return model;
  }
};

TEST_F(PilotModelTest, TheSignaturePlaysThePoseTheLobbyEffectOnceAndASoundOnlyForALobby) {
  std::vector<audio::AudioSource*> handed;
  for (const char* name : {"Vampire", "Succubus_1", "Medusa"}) {
    SCOPED_TRACE(name);
    engine::GameObject* model = Model(name);
    ASSERT_NE(model, nullptr);
    auto* pilot = model->GetComponent<PilotClientData>();
    ASSERT_NE(pilot, nullptr);
    const bool hasEffect = std::string(name) != "Medusa";
    const char* effectName = std::string(name) == "Vampire" ? "bat_01_effect(Clone)" : "heart_lobby_effect(Clone)";
    const int32_t children = model->ChildCount();

    // No lobby: the pose and the effect, no sound.
    pilot->OnSignature(true, true);
    EXPECT_TRUE(pilot->Animator->GetCurrentStateInfo(0).IsName("Signature"));
    EXPECT_TRUE(SoundManager::Instance()->EffectSources().empty());
    engine::GameObject* effect = hasEffect ? model->Find(effectName) : nullptr;
    if (!hasEffect) {
      EXPECT_EQ(model->ChildCount(), children);
    }
    if (hasEffect) {
      ASSERT_NE(effect, nullptr);
      EXPECT_FALSE(IsPooled(effect));
      EXPECT_EQ(effect->GetComponent<render::ParticleSystem>()->Plays, 1);
    }

    // A lobby: a sound drawn from the list goes to it; the effect is the same copy, played again.
    SignatureAudio::SetLobbyController([&](audio::AudioSource* source) { handed.push_back(source); });
    app.Random().Script({1});
    handed.clear();
    pilot->OnSignature(true, true);
    ASSERT_EQ(handed.size(), 1u);
    ASSERT_NE(handed[0], nullptr);
    EXPECT_EQ(handed[0]->Clip, pilot->SignatureSound[1]);
    if (hasEffect) {
      EXPECT_EQ(model->Find(effectName), effect);
      EXPECT_EQ(effect->GetComponent<render::ParticleSystem>()->Plays, 2);
    }
    // Without the sound or the effect asked: neither; an empty list plays no sound.
    pilot->OnSignature(false, false);
    if (hasEffect) {
      EXPECT_EQ(effect->GetComponent<render::ParticleSystem>()->Plays, 2);
    }
    pilot->SignatureSound.clear();
    pilot->OnSignature(true, false);
    EXPECT_EQ(handed.size(), 1u);
    SignatureAudio::Clear();
    for (int i = 0; i < 5; ++i) app.Step(1);  // the sounds end
  }
}

TEST_F(PilotModelTest, TheAnimatorSetterChoosesByRobotAndPlace) {
  engine::GameObject* model = Model("Frank");
  ASSERT_NE(model, nullptr);
  auto* setter = model->GetComponent<PilotAnimatorSetter>();
  ASSERT_NE(setter, nullptr);
  render::Animator* animator = setter->Animator.Get();
  const auto name = [&] { return animator->Controller()->Name; };

  struct Case {
    Sim::RobotType Robot;
    AnimatorType Type;
    const char* Expected;
  };
  const Case cases[] = {
      {Sim::RobotType::Sniper, AnimatorType::Ingame, "Frank_Game_106"},
      {Sim::RobotType::Guardian, AnimatorType::Lobby, "Frank_Lobby_103"},
      {Sim::RobotType::Marine, AnimatorType::PilotOnly, "Frank_Lobby_103"},            // unchanged
      {Sim::RobotType::Marine, static_cast<AnimatorType>(7), "Frank_Lobby_103"},       // unchanged
  };
  for (const Case& c : cases) {
    setter->SetPilotAnimator(c.Robot, c.Type);
    EXPECT_EQ(name(), c.Expected);
    EXPECT_EQ(setter->CurrentAnimator(), animator->Controller());
  }
  setter->SetPilotOnlyAnimator();
  EXPECT_EQ(name(), "Frank_PilotOnly");

  // A robot the list misses takes the first entry, with one warning per robot type.
  std::erase_if(setter->PilotAnimatorDatas, [](const auto& d) { return d.RobotType == Sim::RobotType::Speedster; });
  {
    engine::LogCapture capture;
    setter->SetPilotAnimator(Sim::RobotType::Speedster, AnimatorType::Ingame);
    EXPECT_EQ(name(), "Frank_Game_101");
    setter->SetPilotAnimator(Sim::RobotType::Speedster, AnimatorType::Lobby);
    EXPECT_EQ(name(), "Frank_Lobby_101");
    setter->SetPilotAnimator(Sim::RobotType::Marine, AnimatorType::Ingame);
    EXPECT_EQ(name(), "Frank_Game_105");
    EXPECT_EQ(capture.Texts(engine::LogLevel::Warning),
              std::vector<std::string>{"Pilot animators of \"Frank(Clone)\": no entry for robot type 104, the first entry is used"});
  }
  // An empty list changes nothing and warns once.
  setter->PilotAnimatorDatas.clear();
  {
    engine::LogCapture capture;
    setter->SetPilotAnimator(Sim::RobotType::Marine, AnimatorType::Lobby);
    setter->SetPilotAnimator(Sim::RobotType::Sniper, AnimatorType::Ingame);
    EXPECT_EQ(name(), "Frank_Game_105");
    EXPECT_EQ(capture.Texts(engine::LogLevel::Warning),
              std::vector<std::string>{"Pilot animators of \"Frank(Clone)\": the list is empty"});
  }
  // Refresh takes another animator and its controller.
  auto* other = model->GetApp().CreateObject("Other")->AddComponent<render::Animator>();
  setter->Refresh(other);
  EXPECT_EQ(setter->Animator.Get(), other);
  EXPECT_EQ(setter->CurrentAnimator(), nullptr);
}

TEST_F(PilotModelTest, EachPilotModelCarriesItsOwnPresentation) {
  for (const std::string& name : PilotModelNames()) {
    SCOPED_TRACE(name);
    engine::GameObject* model = Model(name);
    ASSERT_NE(model, nullptr);
    PilotClientData* pilot = model->GetComponent<PilotClientData>();
    ASSERT_NE(pilot, nullptr);
    const std::string kind = name.substr(0, name.find('_'));
    const bool right = (kind == "Medusa" && dynamic_cast<PilotClientData_Medusa*>(pilot)) ||
                       (kind == "Frank" && dynamic_cast<PilotClientData_Frank*>(pilot)) ||
                       (kind == "Bomber" && dynamic_cast<PilotClientData_Bomber*>(pilot)) ||
                       (kind == "Vampire" && dynamic_cast<PilotClientData_Vampire*>(pilot)) ||
                       (kind == "Werewolf" && dynamic_cast<PilotClientData_Werewolf*>(pilot)) ||
                       (kind == "Succubus" && dynamic_cast<PilotClientData_Succubus*>(pilot));
    EXPECT_TRUE(right);
    EXPECT_EQ(pilot->SignatureSound.size(), 2u);
  }
}

}  // namespace
