// The robots' presentations over an exercise run held by the test: each robot's attack and skill
// timeline (triggers, sounds and effects in order, with their delays on the stepped engine clock),
// the stun cut, the Cannoneer settled with its attack cool-down, the Speedster's dash and wheels,
// the Marine's anchor and water, the Sniper's siege look, stick icon and arrow; and, without a
// match, the robot models' presentation per type, the controller swap and the signature sound.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "MatchTestSupport.h"
#include "client/match/EntityViewTemplates.h"
#include "client/match/IngameController.h"
#include "client/match/LocalInput.h"
#include "client/match/MatchConnection.h"
#include "client/match/MatchScenes.h"
#include "client/match/PilotClientData.h"
#include "client/match/Player.h"
#include "client/match/RobotAnimatorSetter.h"
#include "client/match/RobotClientData.h"
#include "client/match/RobotPresentations.h"
#include "client/match/SignatureAudio.h"
#include "client/match/Thumbstick.h"
#include "client/server/ClientStartup.h"
#include "client/shell/AutoDestroyWithLifetime.h"
#include "client/shell/SoundManager.h"
#include "client/shell/SoundObject.h"
#include "platform/audio/AudioSource.h"
#include "platform/engine/Random.h"
#include "platform/render/Animator.h"
#include "platform/render/ParticleSystem.h"
#include "platform/simkit/PhysicsBody2D.h"
#include "platform/ui/Image.h"
#include "simulation/model/Character.h"
#include "simulation/model/Player.h"
#include "simulation/rules/CharacterRules.h"

using namespace Krothals;
using simkit::EntityRef;
using simkit::FP;

namespace {

// What the presentations did, in the order they did it: animator triggers of the watched
// animators, and every effect or sound object as it is switched on.
class Journal {
 public:
  // At is in seconds on the engine clock since the last Restart. What stays empty from the moment
  // an object is switched on until its text is resolved, but its place in the list is fixed at
  // once, so late naming does not disturb the order.
  struct Entry {
    double At;
    std::string What;
  };

  // The markers are added inside template builders and hold no link to the fixture, so they find
  // the journal through this one pointer. It is null outside a journal's lifetime, and a second
  // journal alive at the same time would take it over.
  static Journal*& Current() {
    static Journal* current = nullptr;
    return current;
  }

  explicit Journal(engine::App& app) : app(app) { Current() = this; }
  ~Journal() { Current() = nullptr; }

  // Seen starts at 0, so calls already in the animator's history are noted at the next flush
  // unless a Restart drops them. Do not clear the history of a watched animator: Seen would stay
  // past its end, and new triggers would be skipped until the history had grown that long again.
  void Watch(render::Animator* animator, std::string prefix) { watched.push_back({animator, std::move(prefix), 0}); }
  // From now on times count from 0, and what happened before is dropped.
  void Restart() {
    // Flushing first moves Seen past the old triggers; without it they would turn up after the
    // restart as if newly set. Entries and objects are emptied together because each Pending holds
    // an index into entries.
    flush();
    entries.clear();
    objects.clear();
    origin = app.Time().TimeSinceStart();
  }
  void Switched(engine::GameObject& object, bool sound) {
    // Triggers set before this object came on are written first, which keeps the order between
    // triggers and effects true even when both fall in the same frame.
    flush();
    entries.push_back({now(), {}});
    objects.push_back({&object, sound, entries.size() - 1});
  }
  // Notes the triggers set since the last look.
  void Poll() { flush(); }
  // Hands the entries over but keeps the pending objects, whose indexes then point at nothing.
  // Restart before recording again, or an old index could match a new entry.
  std::vector<Entry> Take() {
    flush();
    resolve();
    return std::exchange(entries, {});
  }
  // The object of the last entry whose text is `what`.
  engine::GameObject* Object(const std::string& what) {
    // Goes from newest to oldest, so among copies with the same text the last one switched on is
    // returned. Nothing is found after a Take, and the result is also null when the matching
    // object itself is gone.
    resolve();
    for (auto it = objects.rbegin(); it != objects.rend(); ++it)
      if (entries.size() > it->Index && entries[it->Index].What == what) return it->Object.Get();
    return nullptr;
  }

 private:
  struct Watched {
    engine::Ref<render::Animator> Animator;
    std::string Prefix;
    size_t Seen;
  };
  struct Pending {
    engine::Ref<engine::GameObject> Object;
    bool Sound;
    size_t Index;
  };

  double now() const { return app.Time().TimeSinceStart() - origin; }
  // An entry gets the time of this look, not of the SetTrigger call, so Poll has to follow each
  // step for the times to be right. Between two looks the animators are read in the order they
  // were watched: a robot's triggers are listed before its pilot's, whichever was set first.
  void flush() {
    for (Watched& w : watched) {
      render::Animator* a = w.Animator.Get();
      if (!a) continue;
      const auto& history = a->History();
      for (; w.Seen < history.size(); ++w.Seen)
        if (history[w.Seen].What == render::AnimatorCall::Kind::SetTrigger)
          entries.push_back({now(), w.Prefix + "trigger " + history[w.Seen].Name});
    }
  }
  // Names are read once the caller has placed the object (and the sound has its clip).
  void resolve() {
    // A text is made once and then kept, so a later change of parent or clip does not alter it. An
    // object that is gone before its first resolve leaves an empty text, which matches no expected
    // entry.
    for (Pending& p : objects) {
      if (p.Index >= entries.size() || !entries[p.Index].What.empty()) continue;
      engine::GameObject* o = p.Object.Get();
      if (!o) continue;
      if (p.Sound) {
        auto* source = o->GetComponent<audio::AudioSource>();
        entries[p.Index].What = "sound " + (source && source->Clip ? source->Clip->Name() : std::string("?"));
      } else {
        std::string name = o->Name();
        // Seven is the length of "(Clone)". The parent's name is not shortened, so a shield placed
        // under a Guardian copy reads "effect gear_0003_shield_effect@Guardian(Clone)".
        if (name.ends_with("(Clone)")) name.resize(name.size() - 7);
        entries[p.Index].What = "effect " + name + "@" + (o->Parent() ? o->Parent()->Name() : "top");
      }
    }
  }

  engine::App& app;
  double origin = 0;
  std::vector<Watched> watched;
  std::vector<Entry> entries;
  std::vector<Pending> objects;
};

class Switched : public engine::Behaviour {
 public:
  bool Sound = false;

 protected:
  // Runs at each switching on, so an object that is hidden and shown again adds another entry.
  // Sound is handed over here, so it must have been set by then.
  void OnEnable() override {
    if (Journal* journal = Journal::Current()) journal->Switched(GetGameObject(), Sound);
  }
};

// The registered template at `path`, with a Switched marker added to each copy.
void Mark(engine::App& app, const std::string& path, bool sound = false) {
  // The old builder is copied into the new one, so the wrapper does not need the original template
  // to stay alive. Marking a path twice would put two markers on each copy and double its entries.
  auto original = app.Resources().Load<engine::Template>(path);
  ASSERT_NE(original, nullptr) << path;
  app.Resources().AddTemplate(path, [builder = original->GetBuilder(), sound](engine::GameObject& root) {
    builder(root);
    root.AddComponent<Switched>()->Sound = sound;
  });
}

// The registered template at `path` authored at a local placement of its own.
void Author(engine::App& app, const std::string& path, engine::Vector3 position, engine::Vector3 rotation) {
  // The fixture's constructor has already marked the effect templates by the time a test calls
  // this, so the builder wrapped here still adds the marker. Call it before the effect is made:
  // copies made earlier keep their old placement.
  auto original = app.Resources().Load<engine::Template>(path);
  ASSERT_NE(original, nullptr) << path;
  app.Resources().AddTemplate(path, [builder = original->GetBuilder(), position, rotation](engine::GameObject& root) {
    builder(root);
    root.SetLocalPosition(position);
    root.SetLocalEulerAngles(rotation);
  });
}

using Timeline = std::vector<std::pair<double, std::string>>;

constexpr double kStep = 1.0 / 1024;  // exact in binary: the clock adds up without drift
// A wait of 0.111 s ends between frames 113 and 114 and is seen at 114/1024 = 0.1113 s. The margin
// is about ten frames: room for several chained waits that each round up, yet far less than the
// 0.1 s between the closest shots of a volley.
constexpr double kTolerance = 0.01;    // a routine resumes at the first frame at or after its wait

class RobotPresentationTest : public matchtest::HeldSoloMatchTest {
 protected:
  RobotPresentationTest() {
    // The lobby controller is static state, so one left by an earlier test in the same process is
    // dropped first.
    SignatureAudio::Clear();
    // The markers go in before a match or a model exists, because copies built from an unmarked
    // template would be missing from the journal.
    for (const char* path :
         {RobotClientData_Sharpshooter::kFireEffectPath, RobotClientData_Sharpshooter::kFootSlideEffectPath,
          RobotClientData_Sharpshooter::kAttackUpEffectPath, RobotClientData_Cannoneer::kFireEffectPath,
          RobotClientData_Cannoneer::kSettleEffectPath, RobotClientData_Cannoneer::kPassiveEffectPath,
          RobotClientData_Guardian::kSwingEffectPath, RobotClientData_Guardian::kShieldEffectPath,
          RobotClientData_Speedster::kFireEffectPath, RobotClientData_Speedster::kSpeedEffectPath,
          RobotClientData_Marine::kAttackEffectPath, RobotClientData_Sniper::kFireEffectPath,
          RobotClientData_Sniper::kSiegeFireEffectPath})
      Mark(app, path);
    Mark(app, SoundObject::TemplatePath, true);
  }
  ~RobotPresentationTest() override {
    SignatureAudio::Clear();
    // Pick scripts the shared generator, which outlives the test, so the next test starts from a
    // plain seed and not from a leftover value.
    engine::Random::Shared().Seed(7);
  }

  // An ASSERT in here returns from this helper alone, not from the test that called it. The tests
  // look up entity views right afterwards, so the views have to exist once these two steps are
  // done.
  void StartMatch() {
    LoadHeldSoloMatch();
    ASSERT_FALSE(bots.empty());
    app.Step(0.25);
    app.Step(0.25);
  }
  Sim::Frame& Frame() { return VerifiedFrame(); }
  Sim::Frame& Predicted() { return PredictedFrame(); }
  void AddBuff(EntityRef e, Sim::CharacterBuffType type, FP value = {}) {
    EditFrames([&](Sim::Frame& f) { ASSERT_TRUE(Sim::Characters::AddBuff(f, e, type, e, simkit::NullableFP{}, value)); });
  }
  void RemoveBuff(EntityRef e, Sim::CharacterBuffType type) {
    EditFrames([&](Sim::Frame& f) { Sim::Characters::RemoveBuff(f, e, type); });
  }
  // Null while the match has no view updater and for an entity without a player view. Bind reports
  // that as a failure but carries on with a model that has no parent.
  views::EntityView* ViewOf(EntityRef e) {
    Player* player = controller->EntityViewUpdater ? controller->EntityViewUpdater->GetView<Player>(e) : nullptr;
    return player ? player->GetGameObject().GetComponent<views::EntityView>() : nullptr;
  }

  // A robot model `name` with a Frank on its chest, both bound to the view of `e`, as the player
  // view binds its own; their animators are watched ("pilot " for the pilot's).
  struct Unit {
    engine::GameObject* Model = nullptr;
    RobotClientData* Robot = nullptr;
    PilotClientData* Pilot = nullptr;
  };
  // Robot and pilot components must both exist before either Initialize, as each is given the
  // other. If the model cannot be made, the unit comes back with all its pointers null. Several
  // units may hang under one view, and the journal does not tell them apart, so a test should let
  // one act at a time.
  Unit Bind(const std::string& name, EntityRef e) {
    Unit unit;
    views::EntityView* view = ViewOf(e);
    EXPECT_NE(view, nullptr);
    unit.Model = InstantiatePlain(app, Player::kRobotPath + name, view ? &view->GetGameObject() : nullptr);
    if (!unit.Model) return unit;
    unit.Robot = unit.Model->GetComponent<RobotClientData>();
    engine::GameObject* pilot = InstantiatePlain(app, std::string(Player::kPilotPath) + "Frank", unit.Model->FindInDescendants("chest_jnt"));
    unit.Pilot = pilot ? pilot->GetComponent<PilotClientData>() : nullptr;
    unit.Robot->Initialize(view, unit.Pilot);
    unit.Pilot->Initialize(view, unit.Robot);
    journal.Watch(unit.Robot->Animator.Get(), "");
    journal.Watch(unit.Pilot->Animator.Get(), "pilot ");
    return unit;
  }
  // Hands the verified frame to the presentation directly, so a change made through EditFrames
  // reaches this robot without a step of the clock. Player and character are read from the same
  // entity.
  void Update(const Unit& unit, EntityRef e) {
    unit.Robot->OnUpdate(Frame(), Frame().Get<Sim::Player>(e), Frame().Get<Sim::Character>(e));
  }
  // The next random pick ("...0{0}" sounds) is `value`, whatever was scripted before.
  static void Pick(int32_t value) {
    // Seeding first matters because a robot whose sound has no number can leave the scripted value
    // unused, and it would then reach the next case. With 2 the Sharpshooter's attack plays
    // sfx_skill_rev02, with 1 it plays sfx_skill_rev01.
    engine::Random::Shared().Seed(7);
    engine::Random::Shared().Script({static_cast<double>(value)});
  }
  // Steps the clock in small frames for `seconds`.
  void Run(double seconds) {
    // Rounds up to whole frames: 0.8 s takes 820 steps and ends at 0.8008 s, because 819 steps
    // reach only 0.7998 s.
    for (double t = 0; t < seconds; t += kStep) {
      app.Step(kStep);
      journal.Poll();
    }
  }
  static void ExpectTimeline(const std::vector<Journal::Entry>& seen, const Timeline& expected, const std::string& label) {
    // Fatal, because the loop below indexes both lists by the same number.
    ASSERT_EQ(seen.size(), expected.size()) << label << " first: " << (seen.empty() ? "" : seen.front().What);
    for (size_t i = 0; i < seen.size(); ++i) {
      EXPECT_EQ(seen[i].What, expected[i].second) << label << " #" << i;
      // An entry may be late by the tolerance but not early, so a routine that resumes a frame
      // before its wait is over fails. The 1e-9 only takes up rounding.
      EXPECT_GE(seen[i].At, expected[i].first - 1e-9) << label << " " << seen[i].What;
      EXPECT_LE(seen[i].At, expected[i].first + kTolerance) << label << " " << seen[i].What;
    }
  }

  // A member of the derived fixture is destroyed before the base class part, so objects switched
  // on while the base shuts down find no current journal.
  Journal journal{app};
};

// Sends each event through OnPlayerEvent, so the choice of handler by event type is covered as
// well; the tests below mostly call the attack and skill handlers directly. Entries that share a
// time must also come in the order listed.
TEST_F(RobotPresentationTest, EveryRobotsAttackAndSkillTimeline) {
  StartMatch();
  struct Case {
    const char* robot;
    bool attack;
    Timeline expected;
  };
  const std::string l = "effect gear_0001_fire_effect@gun_l_jnt", r = "effect gear_0001_fire_effect@gun_r_jnt";
  const std::string gl = "effect gear_0005_fire_effect@gun_l_jnt", gr = "effect gear_0005_fire_effect@gun_r_jnt";
  const std::string swing = "effect swing_effect@upperBody_jnt";
  const std::vector<Case> cases{
      {"Sharpshooter", true,
       {{0, "trigger Attack"}, {0, "sound sfx_skill_rev02"}, {0, l}, {0.111, r}, {0.222, l}, {0.333, r}, {0.444, l}, {0.555, r}}},
      {"Sharpshooter", false,
       {{0, "trigger Skill"},
        {0, "effect footSlide_effect@Sharpshooter(Clone)"},
        {0, "effect gear_0001_attackUp_effect@gun_l_jnt"},
        {0, "effect gear_0001_attackUp_effect@gun_r_jnt"},
        {0, "sound sfx_skill_sliding"}}},
      {"Cannoneer", true, {{0, "trigger Attack"}, {0, "effect cannonFire_effect@cannon_jnt"}, {0, "sound sfx_skill_he_shoot02"}}},
      {"Cannoneer", false, {{0, "trigger Skill"}, {0, "sound sfx_skill_jump"}}},
      {"Guardian", true, {{0, "trigger Attack"}, {0, "sound sfx_skill_punch"}, {0.2, swing}, {0.63, swing}}},
      {"Guardian", false, {{0, "trigger Skill"}, {0, "sound sfx_skill_shield"}, {0, "effect gear_0003_shield_effect@Guardian(Clone)"}}},
      {"Speedster", true,
       {{0, "trigger Attack"}, {0, "sound sfx_skill_machineGun"}, {0, gl}, {0, gr}, {0.1, gl}, {0.1, gr}, {0.2, gl}, {0.2, gr},
        {0.3, gl}, {0.3, gr}}},
      {"Speedster", false, {{0, "trigger Skill"}, {0, "sound sfx_skill_bike"}, {0, "effect speed_01_effect@Speedster(Clone)"}}},
      {"Marine", true, {{0, "trigger Attack"}, {0, "sound sfx_skill_marine_Shoot"}, {0, "effect marineAttack_effect@upperBody_jnt"}}},
      {"Marine", false, {{0, "trigger Skill"}, {0, "sound sfx_skill_marine_pull"}}},
      // Off siege: the normal shot, its trigger on the robot and on the pilot; the skill turns it on.
      {"Sniper", true,
       {{0, "effect sniperFire_effect@top"}, {0, "sound sfx_skill_sniper_shootNormal"}, {0, "trigger Attack"}, {0, "pilot trigger Attack"}}},
      {"Sniper", false, {{0, "sound sfx_skill_sniper_siegeOn"}, {0, "trigger Skill"}, {0, "pilot trigger Skill"}}},
  };
  for (const Case& c : cases) {
    const std::string label = std::string(c.robot) + (c.attack ? " attack" : " skill");
    Unit unit = Bind(c.robot, bots[0]);
    ASSERT_NE(unit.Robot, nullptr) << label;
    // Comes after Bind so that whatever binding switched on or triggered is not counted as part of
    // the attack or skill.
    journal.Restart();
    Pick(2);
    unit.Robot->OnPlayerEvent(c.attack ? Sim::PlayerEventType::RobotAttack : Sim::PlayerEventType::RobotSkill, {}, 0);
    journal.Poll();
    // Outlasts the latest expected step, the Guardian's second swing at 0.63 s, so a surplus shot
    // shortly after the end shows up as a wrong count.
    Run(0.8);
    ExpectTimeline(journal.Take(), c.expected, label);
    engine::Destroy(unit.Model);
    // One frame passes after the destroy, so the old model is gone before the next one is bound to
    // the same view.
    app.Step(kStep);
  }
}

TEST_F(RobotPresentationTest, ShotsAndSwingsSitWhereTheirJointsAim) {
  // Placed effects: what a timeline does not set stays as the effect was authored.
  const engine::Vector3 muzzle{0.2f, 0, 0.7f}, tilt{0, 0, 30};
  Author(app, RobotClientData_Sharpshooter::kFireEffectPath, muzzle, {0, 45, 0});
  Author(app, RobotClientData_Marine::kAttackEffectPath, {1, 2, 3}, tilt);
  StartMatch();
  // A quaternion and its negative stand for the same rotation, hence the absolute value of the dot
  // product. For unit quaternions a difference of 1e-4 from 1 allows about 1.6 degrees between the
  // two.
  auto same = [](engine::Quaternion a, engine::Quaternion b) {
    return std::abs(std::abs(a.X * b.X + a.Y * b.Y + a.Z * b.Z + a.W * b.W) - 1) < 1e-4f;
  };
  Unit sharpshooter = Bind("Sharpshooter", bots[0]);
  journal.Restart();
  sharpshooter.Robot->OnPlayerEventRobotAttack({}, 0);
  // Ends at about 0.120 s, after the right gun's first shot at 0.111 s and before the left gun's
  // next one at 0.222 s, so exactly one shot per gun can be found.
  Run(0.12);
  engine::GameObject* left = journal.Object("effect gear_0001_fire_effect@gun_l_jnt");
  engine::GameObject* right = journal.Object("effect gear_0001_fire_effect@gun_r_jnt");
  ASSERT_TRUE(left && right);
  // The authored turn of 45 degrees is replaced by the attack's own, one for each gun, while the
  // authored muzzle position below is kept.
  EXPECT_TRUE(same(left->LocalRotation(), engine::Quaternion::Euler(0, -90, 0)));
  EXPECT_TRUE(same(right->LocalRotation(), engine::Quaternion::Euler(0, -270, 0)));
  EXPECT_EQ(left->LocalPosition(), muzzle);
  EXPECT_EQ(right->LocalPosition(), muzzle);
  EXPECT_TRUE(left->ActiveSelf());

  Unit marine = Bind("Marine", bots[0]);
  journal.Restart();
  marine.Robot->OnPlayerEventRobotAttack({}, 0);
  engine::GameObject* splash = journal.Object("effect marineAttack_effect@upperBody_jnt");
  ASSERT_NE(splash, nullptr);
  // The other way round from the Sharpshooter: here the attack sets the position, and the authored
  // tilt is what has to survive.
  EXPECT_EQ(splash->LocalPosition(), (engine::Vector3{0, -0.6f, 0}));
  EXPECT_TRUE(same(splash->LocalRotation(), engine::Quaternion::Euler(tilt)));

  Unit guardian = Bind("Guardian", bots[0]);
  journal.Restart();
  guardian.Robot->OnPlayerEventRobotAttack({}, 0);
  Run(0.21);
  engine::GameObject* first = journal.Object("effect swing_effect@upperBody_jnt");
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(first->LocalPosition(), (engine::Vector3{-1.18f, 0.5f, 0.25f}));
  EXPECT_TRUE(same(first->LocalRotation(), engine::Quaternion::Euler(90, 0, -160)));
  // Brings the clock to about 0.66 s, past the second swing at 0.63 s. Object now returns that
  // newer copy; had the second swing not come, the lookup could not give a new object and the
  // check against the first would fail.
  Run(0.45);
  engine::GameObject* second = journal.Object("effect swing_effect@upperBody_jnt");
  ASSERT_NE(second, nullptr);
  ASSERT_NE(second, first);
  EXPECT_EQ(second->LocalPosition(), (engine::Vector3{1.18f, 0.5f, 0.25f}));
  EXPECT_TRUE(same(second->LocalRotation(), engine::Quaternion::Euler(270, 0, 35)));

  // The Sniper's shot starts under the upper body, one unit down, then stands on its own there.
  Unit sniper = Bind("Sniper", bots[0]);
  // With the model turned, a shot that kept no world rotation from the joint when it left its
  // parent would face the wrong way and fail the last check.
  sniper.Model->SetLocalEulerAngles({0, 40, 0});
  journal.Restart();
  sniper.Robot->OnPlayerEventRobotAttack({}, 0);
  engine::GameObject* shot = journal.Object("effect sniperFire_effect@top");
  ASSERT_NE(shot, nullptr);
  engine::GameObject* upper = sniper.Model->FindInDescendants("upperBody_jnt");
  // Worked out without a step after the attack, so the joint has not moved since the shot was
  // placed.
  const engine::Vector3 expected = upper->TransformPoint({0, -1, 0});
  EXPECT_NEAR(shot->Position().X, expected.X, 1e-4f);
  EXPECT_NEAR(shot->Position().Y, expected.Y, 1e-4f);
  EXPECT_NEAR(shot->Position().Z, expected.Z, 1e-4f);
  EXPECT_TRUE(same(shot->Rotation(), upper->Rotation()));
}

TEST_F(RobotPresentationTest, AStunCutsTheKeptAttackTimeline) {
  StartMatch();
  // The stun begins after the first shots (between the Guardian's swings) and cuts the rest.
  struct Case {
    const char* robot;
    double stunAt;
    std::vector<std::string> expected;
  };
  const std::vector<Case> cases{
      {"Sharpshooter", 0.15,
       {"trigger Attack", "sound sfx_skill_rev01", "effect gear_0001_fire_effect@gun_l_jnt", "effect gear_0001_fire_effect@gun_r_jnt"}},
      {"Guardian", 0.3, {"trigger Attack", "sound sfx_skill_punch", "effect swing_effect@upperBody_jnt"}},
      {"Speedster", 0.15,
       {"trigger Attack", "sound sfx_skill_machineGun", "effect gear_0005_fire_effect@gun_l_jnt", "effect gear_0005_fire_effect@gun_r_jnt",
        "effect gear_0005_fire_effect@gun_l_jnt", "effect gear_0005_fire_effect@gun_r_jnt"}},
  };
  const EntityRef bot = bots[0];
  for (const Case& c : cases) {
    Unit unit = Bind(c.robot, bot);
    journal.Restart();
    Pick(1);
    unit.Robot->OnPlayerEventRobotAttack({}, 0);
    // At 0.15 s the Sharpshooter has fired at 0 and 0.111 s but not at 0.222 s, and the Speedster
    // at 0 and 0.1 s but not at 0.2 s. At 0.3 s the Guardian is between its swings at 0.2 and 0.63
    // s.
    Run(c.stunAt);
    AddBuff(bot, Sim::CharacterBuffType::Stun);
    Update(unit, bot);
    EXPECT_TRUE(unit.Robot->Animator->GetBool("IsStunned")) << c.robot;
    // Long enough for the remaining shots to have come if the timeline were still running.
    Run(0.8);
    std::vector<std::string> seen;
    for (const Journal::Entry& e : journal.Take()) seen.push_back(e.What);
    EXPECT_EQ(seen, c.expected) << c.robot;
    RemoveBuff(bot, Sim::CharacterBuffType::Stun);
    Update(unit, bot);
    EXPECT_FALSE(unit.Robot->Animator->GetBool("IsStunned")) << c.robot;
    engine::Destroy(unit.Model);
    app.Step(kStep);
  }

  // A stunned robot's next attack plays whole once the stun is over.
  Unit guardian = Bind("Guardian", bot);
  journal.Restart();
  guardian.Robot->OnPlayerEventRobotAttack({}, 0);
  Run(0.8);
  // Four entries: the trigger, the punch sound and both swings.
  EXPECT_EQ(journal.Take().size(), 4u);

  // A second attack takes the kept place without stopping the first timeline, and a stun cuts
  // only the kept one: the first attack's second swing (0.63 s) still comes, the second's (0.73 s)
  // does not.
  journal.Restart();
  guardian.Robot->OnPlayerEventRobotAttack({}, 0);
  Run(0.1);
  guardian.Robot->OnPlayerEventRobotAttack({}, 0);
  // The clock is now at about 0.35 s: each attack has made its first swing, at 0.2 and 0.3 s, and
  // neither has made its second. The stun has to fall in this gap to tell the two timelines apart.
  Run(0.25);
  AddBuff(bot, Sim::CharacterBuffType::Stun);
  Update(guardian, bot);
  Run(0.8);
  const std::string swing = "effect swing_effect@upperBody_jnt";
  ExpectTimeline(journal.Take(),
                 {{0, "trigger Attack"},
                  {0, "sound sfx_skill_punch"},
                  {0.1, "trigger Attack"},
                  {0.1, "sound sfx_skill_punch"},
                  {0.2, swing},
                  {0.3, swing},
                  {0.63, swing}},
                 "two attacks, then a stun");
}

TEST_F(RobotPresentationTest, TheCannoneerSettlesAndAnAttackHidesItsAttackUpForASecond) {
  StartMatch();
  const EntityRef bot = bots[0];
  Unit unit = Bind("Cannoneer", bot);
  auto* cannoneer = dynamic_cast<RobotClientData_Cannoneer*>(unit.Robot);
  ASSERT_NE(cannoneer, nullptr);
  ASSERT_TRUE(cannoneer->skillEffect && cannoneer->passiveEffect);
  EXPECT_EQ(cannoneer->skillEffect->Parent(), unit.Model);
  EXPECT_EQ(cannoneer->passiveEffect->Parent()->Name(), "cannon_jnt");
  EXPECT_EQ(cannoneer->passiveEffect->LocalPosition(), RobotClientData_Cannoneer::kPassiveEffectPosition);
  // A second Initialize makes no second copy.
  cannoneer->Initialize(ViewOf(bot), unit.Pilot);
  // The two are the settle effect and the passive effect, counted while inactive. No fire effect
  // exists yet, as nothing has been fired, so a higher count means that Initialize made its copies
  // again.
  EXPECT_EQ(unit.Model->GetComponentsInChildren<Switched>(true).size(), 2u);

  auto looks = [&] { return std::pair{cannoneer->skillEffect->ActiveSelf(), cannoneer->passiveEffect->ActiveSelf()}; };
  // The buff must have been added before, since a failed lookup is a fatal assertion. It is looked
  // up again in each edited frame, because each frame holds a buff of its own.
  auto setSubTime = [&](double seconds) {
    EditFrames([&](Sim::Frame& f) {
      Sim::CharacterBuff* buff = nullptr;
      ASSERT_TRUE(Sim::Characters::TryGetBuff(f, f.Get<Sim::Character>(bot), Sim::CharacterBuffType::CannoneerPassive, buff));
      buff->SubTime = FP::FromFloat(static_cast<float>(seconds));
    });
  };
  app.Step(kStep);
  EXPECT_EQ(looks(), std::pair(false, false));
  AddBuff(bot, Sim::CharacterBuffType::CannoneerPassive);
  setSubTime(0.99);
  app.Step(kStep);
  EXPECT_EQ(looks(), std::pair(false, false)) << "not yet a second";
  // The limit is inclusive: exactly one second already counts as settled.
  setSubTime(1.0);
  app.Step(kStep);
  EXPECT_EQ(looks(), std::pair(true, true)) << "settled";

  // Settled, an attack hides the attack-up look for one second of engine time.
  cannoneer->OnPlayerEventRobotAttack({}, 0);
  EXPECT_FLOAT_EQ(cannoneer->effectCooldown, 1);
  // The two runs end at about 0.950 s and 1.011 s, on either side of the one second. The settle
  // effect has to stay on throughout; only the attack-up effect goes off.
  Run(0.95);
  EXPECT_EQ(looks(), std::pair(true, false));
  Run(0.06);
  EXPECT_EQ(looks(), std::pair(true, true));
  EXPECT_LE(cannoneer->effectCooldown, 0);

  RemoveBuff(bot, Sim::CharacterBuffType::CannoneerPassive);
  app.Step(kStep);
  EXPECT_EQ(looks(), std::pair(false, false));
}

TEST_F(RobotPresentationTest, TheSpeedstersWheelsTurnOnlyWhileItMoves) {
  StartMatch();
  const EntityRef bot = bots[0];
  Unit unit = Bind("Speedster", bot);
  auto* speedster = dynamic_cast<RobotClientData_Speedster*>(unit.Robot);
  ASSERT_NE(speedster, nullptr);
  ASSERT_NE(speedster->SkillDurationSound.Get(), nullptr);
  EXPECT_EQ(speedster->wheels[0]->Name(), "wheel_b_jnt");
  EXPECT_EQ(speedster->wheels[1]->Name(), "wheel_f_l_jnt");
  EXPECT_EQ(speedster->wheels[2]->Name(), "wheel_f_r_jnt");
  // Makes the dash effect exist before the cases, which then check only whether it is shown.
  speedster->OnPlayerEventRobotSkill({}, 0);
  ASSERT_NE(speedster->skillEffect.Get(), nullptr);

  struct Case {
    bool dashing;
    int32_t velocityX;
    float degrees;  // per 1/64 s frame
    bool effectAndSound;
  };
  const Case cases[] = {
      {true, 0, 0, false},  // the dash while standing still: no turn, no dash look
      {true, 3, 4000.0f / 64, true},
      {false, 3, 1000.0f / 64, false},
      {false, 0, 0, false},
  };
  for (const Case& c : cases) {
    const std::string label = std::string(c.dashing ? "dashing" : "not dashing") + " at " + std::to_string(c.velocityX);
    // Removed in each case before it may be added again, so no case inherits the dash of the one
    // before.
    RemoveBuff(bot, Sim::CharacterBuffType::SpeedsterSpecial);
    if (c.dashing) AddBuff(bot, Sim::CharacterBuffType::SpeedsterSpecial);
    EditFrames([&](Sim::Frame& f) { f.Get<simkit::PhysicsBody2D>(bot).Velocity = simkit::FPVector2{FP::FromInt(c.velocityX), FP{}}; });
    // Set back each time, or the turn of earlier cases would be added to the angle read here.
    for (const auto& wheel : speedster->wheels) wheel->SetLocalRotation(engine::Quaternion::Identity());
    app.Step(1.0 / 64);
    Update(unit, bot);
    for (const auto& wheel : speedster->wheels) {
      const engine::Vector3 turned = wheel->LocalEulerAngles();
      EXPECT_NEAR(turned.X, c.degrees, 0.01f) << label;
      EXPECT_NEAR(turned.Y, 0, 0.01f) << label;
    }
    // Both animators follow the buff alone, so the dash pose holds even at a standstill. The
    // effect and the sound below need the dash and movement together.
    EXPECT_EQ(unit.Robot->Animator->GetBool("IsActiveSkill"), c.dashing) << label;
    EXPECT_EQ(unit.Pilot->Animator->GetBool("IsActiveRobotSkill"), c.dashing) << label;
    EXPECT_EQ(speedster->skillEffect->ActiveSelf(), c.effectAndSound) << label;
    EXPECT_EQ(speedster->SkillDurationSound->Enabled(), c.effectAndSound) << label;
    if (c.effectAndSound) {
      EXPECT_TRUE(speedster->SkillDurationSound->IsPlaying()) << label;
    }
  }

  // Disabled in the middle of a dash and a volley: the sound goes silent and the volley stops.
  AddBuff(bot, Sim::CharacterBuffType::SpeedsterSpecial);
  EditFrames([&](Sim::Frame& f) { f.Get<simkit::PhysicsBody2D>(bot).Velocity = simkit::FPVector2{FP::FromInt(3), FP{}}; });
  Update(unit, bot);
  ASSERT_TRUE(speedster->SkillDurationSound->Enabled());
  // The update above has just shown the dash effect again, which the journal notes as an entry;
  // restarting here keeps it out of the count below.
  journal.Restart();
  speedster->OnPlayerEventRobotAttack({}, 0);
  speedster->SetEnabled(false);
  // Covers the times of the remaining volleys at 0.1, 0.2 and 0.3 s, so a routine that outlived
  // the component would add entries.
  Run(0.5);
  EXPECT_FALSE(speedster->SkillDurationSound->Enabled());
  EXPECT_EQ(journal.Take().size(), 4u) << "the trigger, the sound and the first volley only";
}

TEST_F(RobotPresentationTest, TheMarinesAnchorReachesOutAtItsRestingHeightAndTheWaterFollowsInWater) {
  StartMatch();
  const EntityRef bot = bots[0];
  Unit unit = Bind("Marine", bot);
  auto* marine = dynamic_cast<RobotClientData_Marine*>(unit.Robot);
  ASSERT_NE(marine, nullptr);
  ASSERT_NE(marine->anchorObject.Get(), nullptr);
  ASSERT_FALSE(marine->waterEffects.empty());
  engine::GameObject& anchor = *marine->anchorObject;
  // Tilted, so that reaching out along the anchor's own axis would change its height.
  anchor.SetLocalPosition({0, 0.5f, 1});
  // The anchor was just moved by hand, so the remembered base has to be moved with it; the robot
  // reaches out from this position and returns to it.
  marine->anchorBasePosition = anchor.LocalPosition();
  anchor.Parent()->SetLocalEulerAngles({-30, 0, 0});
  // Measured after the tilt, since tilting the parent moves the anchor too. On an otherwise level
  // model, reaching 3 units along an axis tilted by 30 degrees would change the height by 1.5, far
  // outside the tolerance.
  const float restingHeight = anchor.Position().Y;

  AddBuff(bot, Sim::CharacterBuffType::MarineSkillState, FP::FromInt(3));
  Update(unit, bot);
  EXPECT_NEAR(anchor.Position().Y, restingHeight, 1e-4f);
  // Measured from where the resting point lies in the world now, not from the anchor's local
  // position, which the reach itself changes.
  const engine::Vector3 reached = anchor.Position() - anchor.Parent()->TransformPoint(marine->anchorBasePosition);
  EXPECT_GT(std::sqrt(reached.X * reached.X + reached.Z * reached.Z), 2.5f);
  RemoveBuff(bot, Sim::CharacterBuffType::MarineSkillState);
  Update(unit, bot);
  // Compared exactly: the base position has to be put back as it was, not approached by reversing
  // the reach.
  EXPECT_EQ(anchor.LocalPosition(), marine->anchorBasePosition);

  for (bool inWater : {true, false}) {
    EditFrames([&](Sim::Frame& f) { f.Get<Sim::Character>(bot).InWater = inWater; });
    Update(unit, bot);
    for (const auto& water : marine->waterEffects) EXPECT_EQ(water->EmissionEnabled, inWater);
  }
}

TEST_F(RobotPresentationTest, TheSniperSiegeLookForAllAndTheStickOnlyForTheViewedPlayer) {
  StartMatch();
  LocalInput* input = LocalInput::Instance();
  ASSERT_NE(input, nullptr);
  ui::Image* handle = input->Fire2Thumbstick->HandleImage.Get();
  ASSERT_NE(handle, nullptr);
  // The stick checks below rest on this: the local player must be the one being viewed.
  ASSERT_EQ(controller->CurrentReference(), local);
  const EntityRef bot = bots[0];
  Unit own = Bind("Sniper", local);
  Unit other = Bind("Sniper", bot);
  auto* ownSniper = dynamic_cast<RobotClientData_Sniper*>(own.Robot);
  auto* otherSniper = dynamic_cast<RobotClientData_Sniper*>(other.Robot);
  ASSERT_TRUE(ownSniper && otherSniper);
  ASSERT_TRUE(ownSniper->skillOnArrow && otherSniper->skillOnArrow && ownSniper->sniperShieldAnimator);
  // The arrow hangs under the stick's handle and not under the robot model, so destroying the
  // model does not by itself take the arrow along. The end of this test checks that it still goes.
  EXPECT_EQ(ownSniper->skillOnArrow->Parent(), &handle->GetGameObject());
  EXPECT_FALSE(ownSniper->skillOnArrow->ActiveSelf());
  const std::string before = handle->SpriteName;

  // Another player's Sniper turning siege on leaves the local stick alone.
  otherSniper->OnPlayerEventRobotSkill({}, 0);
  EXPECT_EQ(handle->SpriteName, before);
  EXPECT_FALSE(otherSniper->skillOnArrow->ActiveSelf());
  // The viewed player's: the "off" icon and its arrow.
  ownSniper->OnPlayerEventRobotSkill({}, 0);
  // The icon shows what the next press will do: once siege is on, the button offers to turn it
  // off.
  EXPECT_EQ(handle->SpriteName, "SniperSkillOff");
  EXPECT_TRUE(ownSniper->skillOnArrow->ActiveSelf());
  EXPECT_FALSE(otherSniper->skillOnArrow->ActiveSelf());

  // The siege look follows the buff, for every Sniper.
  AddBuff(local, Sim::CharacterBuffType::SniperSpecial);
  AddBuff(bot, Sim::CharacterBuffType::SniperSpecial);
  Update(own, local);
  Update(other, bot);
  EXPECT_TRUE(ownSniper->isSkillOn);
  EXPECT_TRUE(ownSniper->sniperShieldAnimator->GetBool("IsSkillOn"));
  EXPECT_TRUE(otherSniper->sniperShieldAnimator->GetBool("IsSkillOn"));

  // In siege: the siege shot, and the skill turns it off.
  journal.Restart();
  // No step lies between the two calls, so both land at time 0. The attack's triggers still come
  // before the skill's sound, because that sound's switching on flushes them first.
  ownSniper->OnPlayerEventRobotAttack({}, 0);
  ownSniper->OnPlayerEventRobotSkill({}, 0);
  ExpectTimeline(journal.Take(),
                 {{0, "effect sniperSkillFire_effect@top"},
                  {0, "sound sfx_skill_sniper_shootSiege"},
                  {0, "trigger AttackSpecial"},
                  {0, "pilot trigger AttackSpecial"},
                  {0, "sound sfx_skill_sniper_siegeOff"},
                  {0, "trigger SkillOff"},
                  {0, "pilot trigger SkillOff"}},
                 "siege");
  EXPECT_EQ(handle->SpriteName, "SniperSkill");
  EXPECT_FALSE(ownSniper->skillOnArrow->ActiveSelf());
  // Only the local player's buff is taken away, so the other Sniper's shield must stay up; each
  // follows its own entity.
  RemoveBuff(local, Sim::CharacterBuffType::SniperSpecial);
  Update(own, local);
  EXPECT_FALSE(ownSniper->sniperShieldAnimator->GetBool("IsSkillOn"));
  EXPECT_TRUE(otherSniper->sniperShieldAnimator->GetBool("IsSkillOn"));

  // Each Sniper's arrow goes with its model.
  const int32_t arrows = handle->GetGameObject().ChildCount();
  engine::Destroy(other.Model);
  app.Step(kStep);
  EXPECT_EQ(handle->GetGameObject().ChildCount(), arrows - 1);
  EXPECT_NE(ownSniper->skillOnArrow.Get(), nullptr);
}

TEST_F(RobotPresentationTest, ASnipersRiderGetsOneAttackPerShot) {
  Krothals::UnitData robot(Sim::RobotType::Sniper, 3, 40);
  // Chosen before StartMatch, so that the match builds the local player's view with a Sniper.
  UserData::UnitDatas[0] = robot;
  UserData::SelectedRobotIndex = robot.Id;
  StartMatch();
  Player* view = controller->EntityViewUpdater->GetView<Player>(local);
  ASSERT_NE(view, nullptr);
  ASSERT_NE(dynamic_cast<RobotClientData_Sniper*>(view->Robot()), nullptr);
  // Both histories are cleared so that the lists compared below hold this one attack and nothing
  // from the start of the match.
  view->Pilot()->Animator->ClearHistory();
  view->RobotAnimator()->ClearHistory();
  Sim::EventPlayerEvent attack;
  attack.Source = local;
  attack.EventType = Sim::PlayerEventType::RobotAttack;
  // Goes through the runner's events and so reaches the view itself, unlike the tests that call
  // the robot. The Sniper sets the pilot's trigger on its own, so a pilot also answering the same
  // event would show "Attack" twice.
  runner->Events().Deliver(attack);
  EXPECT_EQ(view->Pilot()->Animator->Triggers(), std::vector<std::string>{"Attack"});
  EXPECT_EQ(view->RobotAnimator()->Triggers(), std::vector<std::string>{"Attack"});
}

// ---- The models and the lobby's side, without a match.

TEST_F(RobotPresentationTest, EachRobotModelCarriesItsTypesPresentationAndBothControllers) {
  // Tells the presentations apart by their dynamic type; a model that carries only the plain class
  // gives "base" and matches no name.
  auto type = [](RobotClientData* p) -> std::string {
    if (dynamic_cast<RobotClientData_Sharpshooter*>(p)) return "Sharpshooter";
    if (dynamic_cast<RobotClientData_Cannoneer*>(p)) return "Cannoneer";
    if (dynamic_cast<RobotClientData_Guardian*>(p)) return "Guardian";
    if (dynamic_cast<RobotClientData_Speedster*>(p)) return "Speedster";
    if (dynamic_cast<RobotClientData_Marine*>(p)) return "Marine";
    if (dynamic_cast<RobotClientData_Sniper*>(p)) return "Sniper";
    return "base";
  };
  for (const std::string& name : RobotModelNames()) {
    engine::GameObject* model = InstantiatePlain(app, Player::kRobotPath + name, nullptr);
    ASSERT_NE(model, nullptr) << name;
    auto* presentation = model->GetComponent<RobotClientData>();
    ASSERT_NE(presentation, nullptr) << name;
    // The type is the part of the model's name before the first underscore. Without an underscore
    // find gives npos, and substr then returns the whole name.
    EXPECT_EQ(type(presentation), name.substr(0, name.find('_'))) << name;
    auto* setter = model->GetComponent<RobotAnimatorSetter>();
    ASSERT_NE(setter, nullptr) << name;
    ASSERT_EQ(setter->Animator.Get(), presentation->Animator.Get()) << name;
    setter->SetRobotAnimator(false);
    EXPECT_EQ(presentation->Animator->Controller(), setter->LobbyAnimator) << name;
    setter->SetRobotAnimator(true);
    EXPECT_EQ(presentation->Animator->Controller(), setter->GameAnimator) << name;
    // If both controllers were the same, the two swap checks above would pass without proving
    // anything.
    EXPECT_NE(setter->GameAnimator, setter->LobbyAnimator) << name;
    engine::Destroy(model);
  }
}

TEST_F(RobotPresentationTest, TheSignatureSoundGoesToTheLobbyControllerAndOnlyWhenOneIsThere) {
  engine::GameObject* model = InstantiatePlain(app, std::string(Player::kRobotPath) + "Guardian", nullptr);
  ASSERT_NE(model, nullptr);
  auto* robot = model->GetComponent<RobotClientData>();
  SoundManager* sound = SoundManager::Instance();
  ASSERT_NE(sound, nullptr);
  // The number of effect sources before the first call; it has to be unchanged after a signature
  // with no lobby controller.
  const size_t sources = sound->EffectSources().size();

  // Without a lobby controller: the pose only.
  robot->OnSignature(true);
  EXPECT_EQ(robot->Animator->GetCurrentStateInfo(0).Name, "Signature");
  EXPECT_EQ(sound->EffectSources().size(), sources);

  std::vector<audio::AudioSource*> handed;
  SignatureAudio::SetLobbyController([&](audio::AudioSource* source) { handed.push_back(source); });
  // With false nothing is handed over, even though a controller is now set.
  robot->OnSignature(false);
  EXPECT_TRUE(handed.empty());
  robot->OnSignature(true);
  ASSERT_EQ(handed.size(), 1u);
  ASSERT_NE(handed[0], nullptr);
  EXPECT_EQ(handed[0]->Clip, robot->SignatureSound);
  // Either the source is still playing or it has been played once, so the check does not depend on
  // how long the clip lasts.
  EXPECT_TRUE(handed[0]->IsPlaying() || handed[0]->Plays == 1);

  // No clip, no sound (and nothing handed over).
  robot->SignatureSound = nullptr;
  robot->OnSignature(true);
  EXPECT_EQ(handed.size(), 1u);
  // The controller captures the local vector by reference, so it is dropped while that vector
  // still exists; the fixture's own Clear runs only after the test body has ended.
  SignatureAudio::Clear();
  EXPECT_FALSE(SignatureAudio::HasLobbyController());
}

}  // namespace
