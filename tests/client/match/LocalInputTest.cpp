// The match controls over an exercise run on this device: touch scripts turned into the input
// records the kit polls, the same scripts from the mouse and the keys, pending clicks and releases
// across polls, the heal press, auto aim, and the after-frame work (cooldowns, castability, item
// covers, power-level frames with their flash and sound, the heal counter, the move marker and the
// aiming guide).
#include "client/match/LocalInput.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <ostream>
#include <string>
#include <vector>

#include "MatchTestSupport.h"
#include "client/match/AimingGuide.h"
#include "client/match/ButtonGradeEffect.h"
#include "client/match/CurveAimingGuide.h"
#include "client/match/FixedPoint.h"
#include "client/match/IngameController.h"
#include "client/match/KeyboardMouseInput.h"
#include "client/match/MatchConnection.h"
#include "client/match/MatchScenes.h"
#include "client/server/ClientStartup.h"
#include "client/server/UserData.h"
#include "client/shell/SoundManager.h"
#include "platform/views/EntityView.h"
#include "platform/views/EntityViewUpdater.h"
#include "platform/audio/AudioSource.h"
#include "platform/simkit/BitStream.h"
#include "platform/simkit/FrameAssets.h"
#include "platform/simkit/Transform2D.h"
#include "platform/ui/EventSystem.h"
#include "simulation/model/Character.h"
#include "simulation/rules/CharacterRules.h"
#include "simulation/rules/PlayerRules.h"
#include "simulation/scripts/Robots.h"
#include "simulation/specs/ProjectileSpec.h"
#include "simulation/specs/SkillSpec.h"
#include "simulation/specs/SpecPaths.h"

using namespace Krothals;
using simkit::EntityRef;
using simkit::FP;

namespace {

// The parts of a record the controls write, raw fixed point.
struct Record {
  Sim::FireState FireState = Sim::FireState::None;
  int64_t Angle = 0;
  int64_t Magnitude = 0;
  bool Fire = false;
  bool Heal = false;
  int64_t MoveX = 0;
  int64_t MoveY = 0;
  bool operator==(const Record&) const = default;
};

std::ostream& operator<<(std::ostream& out, const Record& r) {
  return out << "{state " << static_cast<int32_t>(r.FireState) << " angle " << r.Angle << " magnitude " << r.Magnitude
             << (r.Fire ? " fire" : "") << (r.Heal ? " heal" : "") << " move " << r.MoveX << "," << r.MoveY << "}";
}

Record From(const Sim::Input& input) {
  return Record{input.FireState,          input.FireAngle.RawValue,         input.FireMagnitude.RawValue, input.Fire.IsDown(),
                input.HealKit.IsDown(),   input.MovementVector.X.RawValue,  input.MovementVector.Y.RawValue};
}

Record Aimed(Sim::FireState state, float angle, float magnitude, bool fire) {
  return Record{state, FixedPoint::FromFloat(angle).RawValue, FixedPoint::FromFloat(magnitude).RawValue, fire};
}

Record AutoAimed(Sim::FireState state, std::pair<FP, FP> aim) { return Record{state, aim.first.RawValue, aim.second.RawValue, true}; }

// The magnitude of a Fixed stick whose handle travels `raw` of its way, dead zone 36 / radius.
float MagnitudeAt(float raw, int32_t inputRadius) {
  const float dead = Thumbstick::DeadZoneRadius / static_cast<float>(inputRadius);
  return std::pow((raw - dead) / (1 - dead), Thumbstick::kMagnitudeExponent);
}

class LocalInputTest : public matchtest::ServerHolder, public matchtest::MatchTest {
 protected:
  LocalInputTest() {
    SetUpClient(app);
    SetUpMatch(app);
    matchtest::EmptyEntityViewTemplates(app);
    SignedInAccount();
  }

  // A local exercise run held still after every player is in, followed by the controller, with
  // both power items and heal kits in hand so that every stick takes touches.
  void StartMatch() {
    UserData::IsExcerciseGame = true;
    app.Scenes().LoadScene("Game");
    app.Step(1.0 / 60);
    MatchConnection::Instance()->SetEnabled(false);  // it would advance the runners each frame
    runner = simkit::Runner::Default();
    ASSERT_NE(runner, nullptr);
    runner->Update(200.0 / 60);
    Predicted().ForEach<Sim::Player>([&](EntityRef e, Sim::Player& p) {
      if (p.PlayerRef == simkit::PlayerRef::FromSlot(0)) local = e;
    });
    ASSERT_FALSE(local.IsNone());
    input = LocalInput::Instance();
    ASSERT_NE(input, nullptr);
    SetLevels(1, 1);
    Edit([](Sim::Frame& f, EntityRef e) { f.Get<Sim::Player>(e).HealKitCount = 2; });
    IngameController::Instance()->SetCurrentReference(local);
    app.Step(0.25);
    for (Thumbstick* s : {input->Fire1Thumbstick.Get(), input->Fire2Thumbstick.Get(), input->Fire3Thumbstick.Get()}) {
      ASSERT_TRUE(s->IsEnabled()) << s->Name();
      ASSERT_TRUE(s->HasItem()) << s->Name();
    }
  }
  Sim::Frame& Predicted() { return static_cast<Sim::Frame&>(runner->PredictedFrame()); }
  // Changes the local player in both frames the controls may read.
  void Edit(const std::function<void(Sim::Frame&, EntityRef)>& change) {
    auto& verified = static_cast<Sim::Frame&>(runner->VerifiedFrame());
    change(verified, local);
    if (&verified != &Predicted()) change(Predicted(), local);
  }
  void SetLevels(int16_t robot, int16_t pilot) {
    Edit([=](Sim::Frame& f, EntityRef e) {
      f.Get<Sim::Character>(e).RobotPowerLevel = robot;
      f.Get<Sim::Character>(e).PilotPowerLevel = pilot;
    });
  }
  // One poll of the local slot through the kit's callbacks, decoded from the network form.
  Record Poll() {
    simkit::BitStream out = simkit::BitStream::ForWriting(Sim::Input::MAX_ENCODED_BYTES);
    simkit::InputPoll poll;
    poll.Player = simkit::PlayerRef::FromSlot(0);
    poll.Out = &out;
    runner->Game().OnPollInput(poll);
    EXPECT_TRUE(poll.Repeatable);
    const std::vector<uint8_t> bytes = out.UsedBytes();
    simkit::BitStream in = simkit::BitStream::ForReading(bytes);
    return From(Sim::Input::Read(in));
  }
  ui::EventSystem& Events() { return ui::EventSystem::Of(app); }
  static ui::Vector2 OriginOnScreen(const Thumbstick& stick) { return stick.StickPositionToScreen(stick.OriginPosition()); }

  simkit::Runner* runner = nullptr;
  LocalInput* input = nullptr;
  EntityRef local;
};

// A touch script: steps on one stick, offsets in canvas units from its origin (one pixel each on
// the test's screen).
struct Step {
  enum Kind { Down, Move, Up, Hold, Disable, Poll } What;
  ui::Vector2 At;
};

enum class Source { Touch, Mouse };

struct Script {
  const char* Name;
  // 1, 2, 3: the fire sticks; 2 is made a Button first.
  int32_t Stick;
  std::vector<Step> Steps;
  // What each Poll step reads, from the controls after binding.
  std::function<std::vector<Record>(LocalInput&)> Expected;
  // Whether the mouse can play it: mouse touches start at the stick's origin.
  bool FromOrigin = true;
};

std::vector<Record> Play(LocalInput& input, engine::App& app, const Script& script, Source source,
                         const std::function<Record()>& poll) {
  Thumbstick* sticks[] = {input.Fire1Thumbstick.Get(), input.Fire2Thumbstick.Get(), input.Fire3Thumbstick.Get()};
  Thumbstick& stick = *sticks[script.Stick - 1];
  ui::EventSystem& events = ui::EventSystem::Of(app);
  // The mouse presses an empty part of the screen, above the controls and beside the minimap.
  const ui::Vector2 mouseAt{1040, 690};
  const int32_t pointer = source == Source::Touch ? 0 : (script.Stick == 2 ? ui::EventSystem::MouseRight : ui::EventSystem::MouseLeft);
  const ui::Vector2 base = source == Source::Touch ? stick.StickPositionToScreen(stick.OriginPosition()) : mouseAt;
  if (source == Source::Mouse && script.Stick == 3) events.KeyDown(ui::KeyCode::LeftShift);
  std::vector<Record> polled;
  for (const Step& step : script.Steps) {
    switch (step.What) {
      case Step::Down:
        events.PointerDown(pointer, base + step.At);
        if (source == Source::Mouse) {
          EXPECT_EQ(stick.TouchPointer(), pointer) << script.Name;
        }
        break;
      case Step::Move: events.PointerMove(pointer, base + step.At); break;
      case Step::Up: events.PointerUp(pointer, base + step.At); break;
      case Step::Hold: app.Step(1.5); break;
      case Step::Disable: stick.SetIsEnabled(false); break;
      case Step::Poll: polled.push_back(poll()); break;
    }
  }
  events.ReleaseAllKeys();
  stick.SetIsEnabled(true);
  return polled;
}

TEST_F(LocalInputTest, TouchScriptsGiveTheRecordsTheKitPollsAndTheMouseGivesTheSame) {
  StartMatch();
  // Fire2 as a Button: a skill without a range.
  input->BindAimingGuide(input->Fire2Thumbstick.Get(), nullptr, Sim::FireState::RobotSkill,
                         [](const Sim::Player& p) { return p.RobotSkillCooldown; });
  ASSERT_EQ(input->Fire2Thumbstick->Input, Thumbstick::InputType::Button);
  ASSERT_EQ(input->Fire1Thumbstick->Position, Thumbstick::PositionType::Fixed);
  const int32_t radius1 = input->Fire1Thumbstick->InputRadius;
  const float handle1 = static_cast<float>(input->Fire1Thumbstick->HandleRadius);
  using S = Step;
  const Record none{};
  const auto attack = Sim::FireState::RobotAttack;
  const Script scripts[] = {
      {"tap", 1, {{S::Down, {0, 0}}, {S::Up, {0, 0}}, {S::Poll, {}}, {S::Poll, {}}},
       [&](LocalInput& in) { return std::vector<Record>{AutoAimed(attack, in.GetAutoAimData(attack)), none}; }},
      {"tap held over a second", 1, {{S::Down, {0, 0}}, {S::Hold, {}}, {S::Up, {5, 5}}, {S::Poll, {}}},
       [&](LocalInput& in) { return std::vector<Record>{AutoAimed(attack, in.GetAutoAimData(attack))}; }},
      {"release in the dead zone", 1, {{S::Down, {0, 0}}, {S::Move, {0, 20}}, {S::Up, {0, 20}}, {S::Poll, {}}},
       [&](LocalInput&) { return std::vector<Record>{none}; }},
      {"aimed release", 1, {{S::Down, {0, 0}}, {S::Move, {0, 50}}, {S::Move, {0.8f * handle1, 0}}, {S::Up, {0.8f * handle1, 0}},
        {S::Poll, {}}, {S::Poll, {}}},
       [&](LocalInput&) {
         return std::vector<Record>{Aimed(attack, std::atan2(-1.0f, 0.0f), MagnitudeAt(0.8f, radius1), true), none};
       }},
      {"aiming, then the release on the next poll", 1,
       {{S::Down, {0, 0}}, {S::Move, {0, 0.8f * handle1}}, {S::Poll, {}}, {S::Up, {0, 0.8f * handle1}}, {S::Poll, {}}},
       [&](LocalInput&) {
         const float m = MagnitudeAt(0.8f, radius1);
         return std::vector<Record>{Aimed(attack, 0, m, false), Aimed(attack, 0, m, true)};
       }},
      {"Button dragged", 2, {{S::Down, {0, 0}}, {S::Move, {60, 0}}, {S::Move, {60, 60}}, {S::Up, {60, 60}}, {S::Poll, {}}},
       [&](LocalInput& in) {
         return std::vector<Record>{AutoAimed(Sim::FireState::RobotSkill, in.GetAutoAimData(Sim::FireState::RobotSkill))};
       }},
      {"pilot skill aimed", 3, {{S::Down, {0, 0}}, {S::Move, {0, -200}}, {S::Up, {0, -200}}, {S::Poll, {}}},
       [&](LocalInput&) { return std::vector<Record>{Aimed(Sim::FireState::PilotSkill, std::atan2(-0.0f, -1.0f), 1, true)}; }},
      {"disabled mid-touch", 1,
       {{S::Down, {0, 0}}, {S::Move, {0, 0.8f * handle1}}, {S::Disable, {}}, {S::Move, {0, 10}}, {S::Up, {0, 10}}, {S::Poll, {}}},
       [&](LocalInput&) { return std::vector<Record>{Aimed(attack, 0, MagnitudeAt(0.8f, radius1), true)}; }},
      {"beyond the input radius", 1,
       {{S::Down, {0.75f * static_cast<float>(radius1), 0.75f * static_cast<float>(radius1)}}, {S::Up, {0, 0}}, {S::Poll, {}}},
       [&](LocalInput&) { return std::vector<Record>{none}; }, false},
      {"a Fixed touch beyond the handle aims at once", 1,
       {{S::Down, {0, handle1 + 20}}, {S::Poll, {}}, {S::Up, {0, handle1 + 20}}, {S::Poll, {}}},
       [&](LocalInput&) { return std::vector<Record>{Aimed(attack, 0, 1, false), Aimed(attack, 0, 1, true)}; }, false},
  };
  for (const Script& script : scripts) {
    const std::vector<Record> expected = script.Expected(*input);
    const std::vector<Record> touched = Play(*input, app, script, Source::Touch, [this] { return Poll(); });
    EXPECT_EQ(touched, expected) << script.Name;
    if (!script.FromOrigin) continue;
    const std::vector<Record> clicked = Play(*input, app, script, Source::Mouse, [this] { return Poll(); });
    EXPECT_EQ(clicked, expected) << script.Name << " (mouse)";
  }
}

TEST_F(LocalInputTest, MoveSticksGiveTheDirectionFloatOrFixedAndTheKeysGiveTheSame) {
  StartMatch();
  Thumbstick& move = *input->MoveThumbstick;
  ASSERT_EQ(move.Position, Thumbstick::PositionType::Float);
  const ui::Vector2 origin = OriginOnScreen(move);
  auto drag = [&](ui::Vector2 down, ui::Vector2 to) {
    Events().PointerDown(0, origin + down);
    Events().PointerMove(0, origin + to);
    const Record r = Poll();
    Events().PointerUp(0, origin + to);
    return r;
  };
  auto moving = [](float x, float y) {
    Record r;
    r.MoveX = FixedPoint::FromFloat(x).RawValue;
    r.MoveY = FixedPoint::FromFloat(y).RawValue;
    return r;
  };
  // Float: the background jumps to the touch, so the direction is from there.
  EXPECT_EQ(drag({80, 0}, {80, 60}), moving(0, 1));
  move.Position = Thumbstick::PositionType::Fixed;
  EXPECT_EQ(drag({80, 0}, {80, 60}), moving(0.8f, 0.6f));
  move.Position = Thumbstick::PositionType::Float;
  EXPECT_EQ(Poll(), Record{});  // released: no movement, none pending

  // The keys hold a touch at the origin plus their direction times the handle's travel.
  const float r = static_cast<float>(move.HandleRadius);
  const Record right = drag({0, 0}, {r, 0});
  const float d = r / std::sqrt(2.0f);
  const Record upLeft = drag({0, 0}, {-d, d});
  Events().KeyDown(ui::KeyCode::D);
  EXPECT_EQ(Poll(), right);
  EXPECT_EQ(Poll(), right);  // held: every poll
  Events().KeyUp(ui::KeyCode::D);
  Events().KeyDown(ui::KeyCode::UpArrow);
  Events().KeyDown(ui::KeyCode::A);
  EXPECT_EQ(Poll(), upLeft);
  Events().KeyDown(ui::KeyCode::D);  // left and right cancel: straight up
  EXPECT_EQ(Poll(), moving(0, 1));
  Events().ReleaseAllKeys();
  EXPECT_FALSE(move.IsHolding());
  EXPECT_EQ(Poll(), Record{});
}

TEST_F(LocalInputTest, PendingReleasesWaitForTheirPollAndShareOneAim) {
  StartMatch();
  Thumbstick& fire1 = *input->Fire1Thumbstick;
  Thumbstick& fire3 = *input->Fire3Thumbstick;
  auto release = [&](Thumbstick& stick, ui::Vector2 to) {
    const ui::Vector2 origin = OriginOnScreen(stick);
    Events().PointerDown(0, origin);
    Events().PointerMove(0, origin + to);
    Events().PointerUp(0, origin + to);
  };
  release(fire3, {0, -200});                                      // pilot skill straight down
  release(fire1, {static_cast<float>(fire1.HandleRadius), 0});    // robot attack to the right, later
  // The robot attack comes first in binding order; both fire with the later release's aim.
  const Record later = Aimed(Sim::FireState::RobotAttack, std::atan2(-1.0f, 0.0f), 1, true);
  EXPECT_EQ(Poll(), later);
  Record second = later;
  second.FireState = Sim::FireState::PilotSkill;
  EXPECT_EQ(Poll(), second);
  EXPECT_EQ(Poll(), Record{});

  // A tap and an aimed release on one stick before a poll: the later one stands.
  const ui::Vector2 origin = OriginOnScreen(fire1);
  Events().PointerDown(0, origin);
  Events().PointerUp(0, origin);
  release(fire1, {0, static_cast<float>(fire1.HandleRadius)});
  EXPECT_EQ(Poll(), Aimed(Sim::FireState::RobotAttack, 0, 1, true));
}

TEST_F(LocalInputTest, TwoHealPressesBeforeAPollAreOneAndTheKeyPressesTheSameButton) {
  StartMatch();
  Record heal;
  heal.Heal = true;
  ASSERT_TRUE(Events().Click(input->HealKitUseButton->GetGameObject()));
  ASSERT_TRUE(Events().Click(input->HealKitUseButton->GetGameObject()));
  EXPECT_EQ(Poll(), heal);
  EXPECT_EQ(Poll(), Record{});
  Events().KeyDown(ui::KeyCode::E);
  Events().KeyUp(ui::KeyCode::E);
  Events().KeyDown(ui::KeyCode::E);
  EXPECT_EQ(Poll(), heal);
  EXPECT_EQ(Poll(), Record{});
  // Without a kit the button takes no press, from either source.
  Edit([](Sim::Frame& f, EntityRef e) { f.Get<Sim::Player>(e).HealKitCount = 0; });
  app.Step(0.25);
  Events().KeyUp(ui::KeyCode::E);
  Events().KeyDown(ui::KeyCode::E);
  Events().Click(input->HealKitUseButton->GetGameObject());
  EXPECT_EQ(Poll(), Record{});
}

TEST_F(LocalInputTest, TheKitPollsTheControlsEveryTickIntoThePlayersSlot) {
  StartMatch();
  const ui::Vector2 origin = OriginOnScreen(*input->Fire1Thumbstick);
  Events().PointerDown(0, origin);
  Events().PointerMove(0, origin + ui::Vector2{0, 100});
  runner->Update(1.0 / 60);
  const Sim::Input aiming = Sim::Players::GetInput(Predicted(), Predicted().Get<Sim::Player>(local));
  EXPECT_EQ(aiming.FireState, Sim::FireState::RobotAttack);
  EXPECT_EQ(aiming.FireMagnitude, FixedPoint::FromFloat(1));
  EXPECT_FALSE(aiming.Fire.IsDown());
  Events().PointerUp(0, origin + ui::Vector2{0, 100});
  runner->Update(1.0 / 60);
  EXPECT_TRUE(Sim::Players::GetInput(Predicted(), Predicted().Get<Sim::Player>(local)).Fire.IsDown());
}

TEST_F(LocalInputTest, AutoAimTakesTheNearestTargetsPlaceInTheRangeOrTheCurrentRotation) {
  StartMatch();
  const auto attack = Sim::FireState::RobotAttack;
  Sim::Frame& frame = Predicted();
  // Everyone else far away: no target, so the character's own rotation at full magnitude.
  frame.ForEach<Sim::Character>([&](EntityRef e, Sim::Character&) {
    if (e == local) return;
    if (auto* t = frame.TryGet<simkit::Transform2D>(e)) t->Position = {FP::FromRaw(int64_t{5000} << 16), FP::FromRaw(int64_t{5000} << 16)};
  });
  frame.Get<simkit::Transform2D>(local).Rotation = FP::FromRaw(40000);
  EXPECT_EQ(input->GetAutoAimData(attack), std::make_pair(FP::FromRaw(40000), FP::FromRaw(65536)));

  // One target in range: its angle, and its place between the spec's distances.
  EntityRef target;
  frame.ForEach<Sim::Player>([&](EntityRef e, Sim::Player&) {
    if (e != local && target.IsNone()) target = e;
  });
  ASSERT_FALSE(target.IsNone());
  const simkit::FPVector2 me = frame.Get<simkit::Transform2D>(local).Position;
  frame.Get<simkit::Transform2D>(target).Position = {me.X + FP::FromRaw(3 << 16), me.Y};
  FP angle, distance;
  ASSERT_TRUE(Sim::Characters::TryGetAutoAimData(frame, frame.Get<Sim::Character>(local), angle, distance));
  const Sim::SkillSpec* spec = nullptr;
  const FP* cooldown = nullptr;
  Sim::PlayerEventType type{};
  Sim::Players::GetSkillData(frame.Get<Sim::Player>(local), attack, spec, cooldown, type);
  ASSERT_NE(spec, nullptr);
  EXPECT_EQ(input->GetAutoAimData(attack), std::make_pair(angle, LocalInput::AutoAimMagnitude(*spec, distance)));

  // The range's span: truncated FP division when positive, 1 otherwise.
  Sim::SkillSpec ranged;
  ranged.DistanceMin = FP::FromRaw(65536);
  ranged.DistanceMax = FP::FromRaw(4 * 65536);
  EXPECT_EQ(LocalInput::AutoAimMagnitude(ranged, FP::FromRaw(2 * 65536)).RawValue, 65536 / 3);
  for (int64_t max : {65536, 0}) {
    Sim::SkillSpec flat;
    flat.DistanceMin = FP::FromRaw(65536);
    flat.DistanceMax = FP::FromRaw(max);
    EXPECT_EQ(LocalInput::AutoAimMagnitude(flat, FP::FromRaw(2 * 65536)).RawValue, 65536) << max;
  }

  // Following nobody: (0, 1), and a tap fires with it.
  IngameController::Instance()->SetCurrentReference(EntityRef{});
  EXPECT_EQ(input->GetAutoAimData(attack), std::make_pair(FP::FromRaw(0), FP::FromRaw(65536)));
  EXPECT_EQ(input->PlayerEntityRef(), EntityRef{});
  EXPECT_EQ(input->MoveMarker(), nullptr);
}

TEST_F(LocalInputTest, PowerLevelsChangeIconsFramesFlashesAndSoundsAndGateTheirSticks) {
  StartMatch();
  Thumbstick& fire1 = *input->Fire1Thumbstick;
  Thumbstick& fire3 = *input->Fire3Thumbstick;
  auto sounds = [] {
    std::vector<std::string> names;
    for (const auto& source : SoundManager::Instance()->EffectSources())
      if (source && source->Clip) names.push_back(source->Clip->Name());
    return names;
  };
  auto flashes = [](engine::GameObject& under) { return under.GetComponentsInChildren<ButtonGradeEffect>(); };
  EXPECT_EQ(fire1.HandleImage->SpriteName, "MarineAttack");
  EXPECT_EQ(fire3.HandleImage->SpriteName, "FrankSkill");
  EXPECT_EQ(input->RobotPowerLevelFireStickImage->Frame(), 1);

  const size_t before = sounds().size();
  SetLevels(4, 2);
  app.Step(0.25);
  EXPECT_EQ(input->RobotPowerLevelFireStickImage->Frame(), 4);
  EXPECT_EQ(input->PilotPowerLevelFireStickImage->Frame(), 2);
  std::vector<ButtonGradeEffect*> robotFlash = flashes(input->RobotPowerLevelFireStickImage->GetGameObject());
  ASSERT_EQ(robotFlash.size(), 2u);  // level 1 at the start, level 4 now
  ButtonGradeEffect* top = robotFlash.back();
  EXPECT_EQ(top->GetComponent<ui::Image>()->GetColor(), top->gradeColors[3]);
  const std::vector<ButtonGradeEffect*> pilotFlash = flashes(input->PilotPowerLevelFireStickImage->GetGameObject());
  ASSERT_FALSE(pilotFlash.empty());
  EXPECT_EQ(pilotFlash.back()->GetComponent<ui::Image>()->GetColor(), pilotFlash.back()->gradeColors[1]);
  std::vector<std::string> played = sounds();
  ASSERT_EQ(played.size(), before + 2);
  EXPECT_EQ(played[before], "sfx_skillUp");         // pilot first, level 2
  EXPECT_EQ(played[before + 1], "sfx_skillUpDia");  // robot, level 4
  app.Step(0.25);
  EXPECT_EQ(sounds().size(), played.size());  // no change, nothing more

  // Level 0: no item, the cover over the stick, and touches pass it by; the robot skill stays.
  SetLevels(0, 0);
  app.Step(0.25);
  EXPECT_FALSE(fire1.HasItem());
  EXPECT_FALSE(fire3.HasItem());
  EXPECT_TRUE(input->Fire2Thumbstick->HasItem());
  EXPECT_TRUE(fire1.NoHaveItemButton->ActiveSelf());
  EXPECT_EQ(input->RobotPowerLevelFireStickImage->Frame(), 0);
  const ui::Vector2 origin = OriginOnScreen(fire1);
  Events().PointerDown(0, origin);
  EXPECT_FALSE(fire1.IsHolding());
  Events().PointerUp(0, origin);
  EXPECT_EQ(Poll(), Record{});
  // Bound again at level 0: the generic icons.
  IngameController::Instance()->SetCurrentReference(EntityRef{});
  IngameController::Instance()->SetCurrentReference(local);
  EXPECT_EQ(fire1.HandleImage->SpriteName, "RobotAttack");
  EXPECT_EQ(fire3.HandleImage->SpriteName, "PilotSkill");
  EXPECT_EQ(input->Fire2Thumbstick->HandleImage->SpriteName, "MarineSkill");
}

TEST_F(LocalInputTest, AfterTheFrameTheCooldownsHealKitMarkerAndGuideFollowThePlayer) {
  StartMatch();
  Edit([](Sim::Frame& f, EntityRef e) {
    Sim::Player& p = f.Get<Sim::Player>(e);
    p.RobotAttackCooldown = FP::FromRaw(32768);
    p.HealKitTime = FP::FromRaw(16384);
    p.HealKitCount = 3;
  });
  app.Step(0.25);
  EXPECT_FLOAT_EQ(input->Fire1Thumbstick->Cooldown(), 0.5f);
  EXPECT_FLOAT_EQ(input->HealKitCooldownImage->FillAmount(), 0.25f);
  EXPECT_EQ(input->HealKitCountText->Value, "3/4");
  // The count rose from 2: one flash under the heal button, at its scale.
  std::vector<ButtonGradeEffect*> flashes = input->HealKitUseButton->GetGameObject().GetComponentsInChildren<ButtonGradeEffect>();
  ASSERT_EQ(flashes.size(), 1u);
  EXPECT_FLOAT_EQ(flashes[0]->GetGameObject().LocalScale().X, LocalInput::kHealEffectScale);
  EXPECT_EQ(flashes[0]->GetComponent<ui::Image>()->GetColor(), ButtonGradeEffect::kNeutralColor);
  Edit([](Sim::Frame& f, EntityRef e) { f.Get<Sim::Player>(e).HealKitCount = 1; });
  app.Step(0.25);
  EXPECT_EQ(input->HealKitCountText->Value, "1/4");
  EXPECT_EQ(input->HealKitUseButton->GetGameObject().GetComponentsInChildren<ButtonGradeEffect>().size(), 1u);
  // A counter text that is not a number flashes nothing.
  auto healFlashes = [&] { return input->HealKitUseButton->GetGameObject().GetComponentsInChildren<ButtonGradeEffect>().size(); };
  const size_t shown = healFlashes();
  input->HealKitCountText->Value = "x/4";
  Edit([](Sim::Frame& f, EntityRef e) { f.Get<Sim::Player>(e).HealKitCount = 4; });
  app.Step(0.25);
  EXPECT_EQ(input->HealKitCountText->Value, "4/4");
  EXPECT_LE(healFlashes(), shown);

  // Not castable (stunned): the sticks turn off, and the touch one held ends with its release.
  const ui::Vector2 origin = OriginOnScreen(*input->Fire1Thumbstick);
  Events().PointerDown(0, origin);
  Events().PointerMove(0, origin + ui::Vector2{0, 100});
  Edit([](Sim::Frame& f, EntityRef e) {
    ASSERT_TRUE(Sim::Characters::AddBuff(f, e, Sim::CharacterBuffType::Stun, e, simkit::NullableFP{}, FP{}));
  });
  app.Step(0.25);
  EXPECT_FALSE(input->Fire1Thumbstick->IsEnabled());
  EXPECT_FALSE(input->Fire1Thumbstick->IsHolding());
  EXPECT_EQ(Poll(), Aimed(Sim::FireState::RobotAttack, 0, 1, true));
  Events().PointerUp(0, origin + ui::Vector2{0, 100});
  EXPECT_FALSE(input->Fire2Thumbstick->IsEnabled());
  Edit([](Sim::Frame& f, EntityRef e) { Sim::Characters::RemoveBuff(f, e, Sim::CharacterBuffType::Stun); });
  app.Step(0.25);
  EXPECT_TRUE(input->Fire1Thumbstick->IsEnabled());

  // The move marker: at the player's view, pushed along the move stick by twice its travel.
  engine::GameObject* marker = input->MoveMarker();
  ASSERT_NE(marker, nullptr);
  views::EntityView* view = IngameController::Instance()->EntityViewUpdater->GetView(local);
  ASSERT_NE(view, nullptr);
  const ui::Vector2 moveOrigin = OriginOnScreen(*input->MoveThumbstick);
  Events().PointerDown(0, moveOrigin);
  Events().PointerMove(0, moveOrigin + ui::Vector2{0, 50});
  app.Step(0.25);
  const engine::Vector3 at = view->GetGameObject().Position();
  EXPECT_FLOAT_EQ(marker->Position().X, at.X);
  EXPECT_FLOAT_EQ(marker->Position().Z, at.Z + 1);  // half the travel, times 2
  Events().PointerUp(0, moveOrigin + ui::Vector2{0, 50});
  // Aiming: the player's guide type gives the guide; no aim, no guide.
  Edit([](Sim::Frame& f, EntityRef e) {
    Sim::Player& p = f.Get<Sim::Player>(e);
    p.IsAiming = true;
    p.AimingGuideType = Sim::AimingGuideType::Arc;
  });
  app.Step(0.25);
  ASSERT_NE(input->CurrentAimingGuide(), nullptr);
  EXPECT_NE(input->CurrentAimingGuide()->GetGameObject().Name().find("ArcAimingGuide"), std::string::npos);
  EXPECT_FLOAT_EQ(input->CurrentAimingGuide()->GetGameObject().Position().X, view->GetGameObject().Position().X);
  // Another type: the old guide goes back, the new one comes.
  AimingGuide* arc = input->CurrentAimingGuide();
  Edit([](Sim::Frame& f, EntityRef e) { f.Get<Sim::Player>(e).AimingGuideType = Sim::AimingGuideType::Line; });
  app.Step(0.25);
  ASSERT_NE(input->CurrentAimingGuide(), nullptr);
  EXPECT_NE(input->CurrentAimingGuide(), arc);
  EXPECT_NE(input->CurrentAimingGuide()->GetGameObject().Name().find("LineAimingGuide"), std::string::npos);
  Edit([](Sim::Frame& f, EntityRef e) { f.Get<Sim::Player>(e).IsAiming = false; });
  app.Step(0.25);
  EXPECT_EQ(input->CurrentAimingGuide(), nullptr);
}

TEST_F(LocalInputTest, ACurveGuideTakesTheShotsFlightFromItsProjectileAndShowsTheCooldown) {
  StartMatch();
  // A Cannoneer's attack lobs its shot.
  Edit([](Sim::Frame& f, EntityRef e) {
    Sim::Player& p = f.Get<Sim::Player>(e);
    p.RobotType = Sim::RobotType::Cannoneer;
    p.IsAiming = true;
    p.AimingGuideType = Sim::AimingGuideType::Curve;
    p.RobotAttackCooldown = FP::FromRaw(32768);
    p.AimingDistance = FP::FromRaw(5 * 65536);
    Sim::Input aim{};
    aim.FireState = Sim::FireState::RobotAttack;
    f.SetPlayerInput(p.PlayerRef.Slot(), aim);
  });
  app.Step(0.25);
  auto* curve = dynamic_cast<CurveAimingGuide*>(input->CurrentAimingGuide());
  ASSERT_NE(curve, nullptr);
  const Sim::SkillSpec* spec = Sim::Robots::Get(Sim::RobotType::Cannoneer)->AttackSpec;
  ASSERT_NE(spec, nullptr);
  const auto* projectile = simkit::FindAsset<Sim::ProjectileSpec>(Predicted(), Sim::SpecPaths::Projectile(spec->Projectile));
  ASSERT_NE(projectile, nullptr);
  EXPECT_EQ(curve->ProjectileType, projectile->Type);
  EXPECT_EQ(curve->ProjectileLifetime, projectile->LifeTime.AsFloat());
  EXPECT_EQ(curve->ProjectileSpeed, projectile->Speed.AsFloat());
  EXPECT_FALSE(curve->IsEnabled());  // the attack cools down
  Edit([](Sim::Frame& f, EntityRef e) { f.Get<Sim::Player>(e).RobotAttackCooldown = FP{}; });
  app.Step(0.25);
  EXPECT_TRUE(curve->IsEnabled());
}

}  // namespace
