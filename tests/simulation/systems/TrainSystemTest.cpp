// The train: rail arithmetic on a small square railway, and the train of a Solo match on Map1
// with the real content (movement, hits, the cargo container and its Power Crown).
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "platform/simkit/AssetId.h"
#include "platform/simkit/PhysicsBody2D.h"
#include "platform/simkit/PhysicsCollider2D.h"
#include "platform/simkit/PhysicsLayers.h"
#include "platform/simkit/SimulationError.h"
#include "platform/simkit/Transform2D.h"
#include "simulation/HeadlessMatch.h"
#include "simulation/content/ContentLoader.h"
#include "simulation/model/Character.h"
#include "simulation/model/Events.h"
#include "simulation/model/Item.h"
#include "simulation/model/Train.h"
#include "simulation/rules/CharacterRules.h"
#include "simulation/rules/Utilities.h"
#include "simulation/systems/TrainSystem.h"

namespace {

using simkit::EntityRef;
using simkit::FP;
using simkit::FPVector2;
using Sim::TrainSystem;
using Data = Sim::RailwayPositionSpec::PositionData;

// One unit is 65536 raw, and the cast cuts off the rest: 0.1 becomes 6553, not 6553.6.
FP F(double v) { return FP::FromRaw(static_cast<int64_t>(v * 65536.0)); }  // test values only
FPVector2 V(double x, double y) { return {F(x), F(y)}; }

// A square of side 3: (0,0) -> (0,3) -> (3,3) -> (3,0) -> back.
const std::vector<Data> kSquare = {{V(0, 0), F(3)}, {V(0, 3), F(3)}, {V(3, 3), F(3)}, {V(3, 0), F(3)}};

TEST(TrainRailTest, OffsetsMoveAlongTheLoopBothWays) {
  struct Case {
    int32_t Index;
    double Delta, Offset;
    int32_t WantIndex;
    double WantDelta;
  };
  // A delta is a fraction of its segment, an offset is a distance. From halfway along segment 0,
  // an offset of 3 uses up the 1.5 left there and puts the other 1.5 into segment 1, which is 0.5
  // of it. Going back 9 from point 0 crosses segments 3, 2 and 1 and ends at the start of 1.
  const Case cases[] = {
      {0, 0, 1.5, 0, 0.5},   {0, 0.5, 3, 1, 0.5},  {3, 0.5, 3, 0, 0.5},  // forward, across the end
      {0, 0.5, -3, 3, 0.5},  {0, 0, -9, 1, 0},     {2, 0.25, 0, 2, 0.25},  // backward, across 0; none
      {1, 0, 12, 0, 1},  // a whole lap, ending at the end of segment 0
  };
  for (const Case& c : cases) {
    // Starts at an index no case expects, so a call that leaves the output untouched fails.
    int32_t index = -1;
    FP delta;
    TrainSystem::GetOffsetedRailwayDelta(kSquare, c.Index, F(c.Delta), F(c.Offset), index, delta);
    EXPECT_EQ(index, c.WantIndex) << c.Index << " " << c.Delta << " " << c.Offset;
    EXPECT_NEAR(delta.RawValue, F(c.WantDelta).RawValue, 2) << c.Index << " " << c.Delta << " " << c.Offset;
  }
  // Index 1 at 0.5 is (1.5, 3); 1.5 units lead to the corner (3, 3) and the other 1.5 down to (3,
  // 1.5).
  EXPECT_EQ(TrainSystem::GetOffsetedRailwayPosition(kSquare, 1, F(0.5), F(3)), V(3, 1.5));
}

// The rail walk as written, one segment at a time, to compare the lap skipping with.
void WalkSegmentBySegment(const std::vector<Data>& railway, int32_t index, FP delta, FP offset, int32_t& outIndex,
                          FP& outDelta) {
  const int32_t n = static_cast<int32_t>(railway.size());
  const auto length = [&](int32_t i) { return railway[static_cast<size_t>(i)].Length; };
  if (offset > FP{}) {
    for (;;) {
      const FP rest = length(index) * (simkit::FPConst::_1 - delta);
      if (rest >= offset) {
        delta += offset / length(index);
        break;
      }
      index = index + 1 >= n ? 0 : index + 1;
      delta = FP{};
      offset -= rest;
    }
  } else if (offset < FP{}) {
    for (;;) {
      const FP covered = delta * length(index);
      if (covered >= -offset) break;
      offset += covered;
      index = index <= 0 ? n - 1 : index - 1;
      delta = simkit::FPConst::_1;
    }
    delta -= (-offset) / length(index);
  }
  outIndex = index;
  outDelta = delta;
}

TEST(TrainRailTest, LongOffsetsGiveTheSegmentWalksResultWithoutWalkingEveryLap) {
  // Uneven segments, so a lap is no round number.
  const std::vector<Data> uneven = {{V(0, 0), FP::FromRaw(200001)}, {V(0, 3), FP::FromRaw(65537)},
                                    {V(3, 3), FP::FromRaw(1000003)}, {V(3, 0), FP::FromRaw(7)}};
  uint64_t state = 12345;
  const auto next = [&] {
    state = state * 6364136223846793005ULL + 1442695040888963407ULL;
    return state >> 33;
  };
  for (const auto* railway : {&kSquare, &uneven}) {
    for (int i = 0; i < 400; ++i) {
      const int32_t index = static_cast<int32_t>(next() % railway->size());
      // Fractions past 1 too: a car's place after a long tick.
      const FP delta = FP::FromRaw(static_cast<int64_t>(next() % (4 * 65536)));
      // Up to some thousand laps either way, exact laps included.
      FP offset = FP::FromRaw(static_cast<int64_t>(next() % (1ULL << 34)) - (1LL << 33));
      if (i % 10 == 0) offset = FP::FromRaw(static_cast<int64_t>(i) * 4 * 3 * 65536);
      int32_t wantIndex = 0, gotIndex = 0;
      FP wantDelta, gotDelta;
      WalkSegmentBySegment(*railway, index, delta, offset, wantIndex, wantDelta);
      TrainSystem::GetOffsetedRailwayDelta(*railway, index, delta, offset, gotIndex, gotDelta);
      ASSERT_EQ(gotIndex, wantIndex) << index << " " << delta.RawValue << " " << offset.RawValue;
      ASSERT_EQ(gotDelta, wantDelta) << index << " " << delta.RawValue << " " << offset.RawValue;
    }
  }
  // A fraction or an offset so far out that walking it would take hours ends all the same.
  int32_t index = 0;
  FP delta;
  TrainSystem::GetOffsetedRailwayDelta(kSquare, 0, FP::FromRaw(int64_t{1} << 50), F(4.5), index, delta);
  EXPECT_GE(delta, FP{});
  EXPECT_LE(delta, simkit::FPConst::_1);
  TrainSystem::GetOffsetedRailwayDelta(kSquare, 2, FP{}, FP::FromRaw(-(int64_t{1} << 60)), index, delta);
  EXPECT_GE(delta, FP{});
  EXPECT_LE(delta, simkit::FPConst::_1);
}

TEST(TrainRailTest, ASegmentWithoutLengthStopsTheMatchInsteadOfLooping) {
  const std::vector<Data> broken = {{V(0, 0), F(3)}, {V(0, 3), FP{}}, {V(3, 3), F(3)}};
  int32_t index = 0;
  FP delta;
  // Going forward, segment 0 uses 3 of the 5 units and the walk reaches the empty segment 1 with 2
  // left. The second call enters the same segment from behind, from the start of segment 2.
  EXPECT_THROW(TrainSystem::GetOffsetedRailwayDelta(broken, 0, FP{}, F(5), index, delta), simkit::SimulationError);
  EXPECT_THROW(TrainSystem::GetOffsetedRailwayDelta(broken, 2, FP{}, F(-5), index, delta), simkit::SimulationError);
}

TEST(TrainRailTest, ACarSitsBetweenItsPointsAheadAndBehindFacingForward) {
  Sim::Train train{};
  // This is the point (1.5, 3). The car is placed midway between the rail points 4.5 ahead and 4.5
  // behind, not on the rail point itself, so around these corners it ends up at (1.5, 0), on the
  // opposite side.
  train.CurrentIndex = 1;
  train.CurrentDelta = F(0.5);
  simkit::Transform2D t{};
  TrainSystem::UpdateTrainPosition(kSquare, train, t);
  // 4.5 ahead is (3, 0), 4.5 behind is (0, 0).
  EXPECT_EQ(t.Position, V(1.5, 0));
  EXPECT_EQ(t.Rotation, Sim::Utilities::GetAngle(V(3, 0)));
}

// The car's place is the middle of its points 4.5 ahead and behind, each component halved toward
// zero (odd negative sums round up), on a railway off the axes.
TEST(TrainRailTest, TheMiddleOfACarIsHalvedTowardZero) {
  const std::vector<Data> slanted = {{V(-3, -7), F(5)}, {V(-7, -4), F(5)}, {V(-11, -1), F(10)}};  // a 5-5-10 triangle
  int oddNegative = 0;
  for (int64_t raw = 0; raw < 65536; raw += 997) {
    Sim::Train train{};
    train.CurrentIndex = 1;
    train.CurrentDelta = FP::FromRaw(raw);
    simkit::Transform2D t{};
    TrainSystem::UpdateTrainPosition(slanted, train, t);
    const FPVector2 a = TrainSystem::GetOffsetedRailwayPosition(slanted, 1, train.CurrentDelta, F(4.5));
    const FPVector2 b = TrainSystem::GetOffsetedRailwayPosition(slanted, 1, train.CurrentDelta, F(-4.5));
    const int64_t x = (a.X + b.X).RawValue, y = (a.Y + b.Y).RawValue;
    EXPECT_EQ(t.Position, (FPVector2{FP::FromRaw(x / 2), FP::FromRaw(y / 2)})) << raw;
    oddNegative += (x < 0 && x % 2 != 0) + (y < 0 && y % 2 != 0);
  }
  EXPECT_GT(oddNegative, 0);
}

class TrainSystemTest : public ::testing::Test {
 protected:
  static std::shared_ptr<const simkit::AssetDB> Content() {
    // Shared by all tests of the fixture, so the content directory is read once; a failed load is
    // kept as null.
    static std::shared_ptr<const simkit::AssetDB> db = [] {
      auto loaded = Sim::Content::LoadContentDirectory(KROTHALS_CONTENT_DIR);
      if (!loaded) ADD_FAILURE() << loaded.Error();
      return loaded ? loaded.Value() : nullptr;
    }();
    return db;
  }
  static Sim::RuntimeConfig Config() {
    Sim::RuntimeConfig config;
    config.Seed = 9;
    config.GameMode = Sim::GameMode::Solo;
    config.Map.Id = *simkit::AssetIdOfPath("Resources/DB/Map1");
    return config;
  }

  explicit TrainSystemTest(std::shared_ptr<const simkit::AssetDB> content = Content())
      : match_(Config(), std::move(content)), f(match_.CurrentFrame()) {}

  void StepToPlaying() {
    // The cap of 400 ticks makes a match that never starts playing fail the check below instead of
    // hanging.
    for (int i = 0; i < 400 && f.Global()->GameState != Sim::GameState::Playing; ++i) match_.Step();
    ASSERT_EQ(f.Global()->GameState, Sim::GameState::Playing);
  }
  std::vector<EntityRef> Cars() {
    std::vector<EntityRef> cars;
    // The tests index this list directly, [0] for the head and [1] for the car behind it, so they
    // rely on the visiting order matching TrainIndex; the first fixture test checks that it does.
    f.ForEach<Sim::Train>([&](EntityRef e, Sim::Train&) { cars.push_back(e); });
    return cars;
  }
  TrainSystem::Railway Rail() { return TrainSystem::RailwayOf(f); }
  int32_t Layer(EntityRef e) { return f.Get<simkit::PhysicsCollider2D>(e).Layer; }
  EntityRef AddCharacter(FPVector2 position, int32_t hp) {
    const EntityRef e = f.Create();
    Sim::Character& c = f.Add<Sim::Character>(e);
    c.EntityRef = e;
    c.HP = c.MaxHP = hp;
    c.Buffs(f.AllocateList<Sim::CharacterBuff>(8));
    f.Add<simkit::Transform2D>(e, simkit::Transform2D{position, FP{}});
    f.Add<simkit::PhysicsBody2D>(e);
    simkit::PhysicsCollider2D collider{};
    collider.Layer = simkit::PhysicsLayers::Character;
    collider.Shape = simkit::Shape2D::MakeCircle(F(0.5));
    f.Add<simkit::PhysicsCollider2D>(e, collider);
    return e;
  }
  EntityRef CreateContainerSurely() {
    for (int i = 0; i < 50 && f.Global()->TrainContainerNumber == 0; ++i) {
      // A try can come to nothing, so it is repeated until the container number is set. The skip
      // count is put back to 10 each time because a low count rules a container out, as the checks
      // after a destruction show.
      f.Global()->CreateContainerSkipCount = 10;
      TrainSystem::CreateContainer(f);
    }
    for (const EntityRef e : Cars())
      if (f.Get<Sim::Train>(e).TrainIndex == f.Global()->TrainContainerNumber) return e;
    return EntityRef::None();
  }
  template <class E>
  std::vector<const E*> Raised() {
    // The pointers lead into the frame's own event list, so they are to be read before the match
    // steps again. Comparing the Id first is what makes the static cast valid.
    std::vector<const E*> out;
    for (const auto& e : f.RaisedEvents())
      if (e->Id() == E::ID) out.push_back(static_cast<const E*>(e.get()));
    return out;
  }

  // Declared before f, because members are built in this order and f is bound to this match's
  // frame.
  Sim::HeadlessMatch match_;
  Sim::Frame& f;
};

TEST_F(TrainSystemTest, FourCarsStartNineApartBehindTheHeadAtPointZero) {
  const std::vector<EntityRef> cars = Cars();
  ASSERT_EQ(cars.size(), 4u);
  ASSERT_GE(Rail().size(), 2u);
  EXPECT_EQ(f.Global()->CreateContainerSkipCount, 10);
  for (int32_t i = 0; i < 4; ++i) {
    const Sim::Train& train = f.Get<Sim::Train>(cars[static_cast<size_t>(i)]);
    EXPECT_EQ(train.TrainIndex, i);
    EXPECT_EQ(train.TrainType, i == 0 ? Sim::TrainType::Head : Sim::TrainType::Normal);
    EXPECT_EQ(Layer(cars[static_cast<size_t>(i)]), i == 0 ? simkit::PhysicsLayers::HighObstacle : simkit::PhysicsLayers::Car);
    int32_t index = 0;
    FP delta;
    // The expected places are worked out from point 0 going backwards: 0, -9, -18 and -27 units
    // for cars 0 to 3.
    TrainSystem::GetOffsetedRailwayDelta(Rail(), 0, FP{}, F(-9.0 * i), index, delta);
    EXPECT_EQ(train.CurrentIndex, index);
    EXPECT_EQ(train.CurrentDelta, delta);
    simkit::Transform2D want{};
    TrainSystem::UpdateTrainPosition(Rail(), train, want);
    EXPECT_EQ(f.Get<simkit::Transform2D>(cars[static_cast<size_t>(i)]).Position, want.Position);
  }
}

TEST_F(TrainSystemTest, TheTrainRunsOnlyWhilePlayingAtItsSpeed) {
  const EntityRef head = Cars()[0];
  match_.Step();
  EXPECT_EQ(f.Get<Sim::Train>(head).CurrentDelta, FP{});  // Ready: the train waits
  StepToPlaying();
  // A copy, not a reference: the component moves on with each step while this has to keep the
  // starting place.
  const Sim::Train before = f.Get<Sim::Train>(head);
  const FP dt = f.Global()->DeltaTime;
  const int ticks = 600;
  for (int i = 0; i < ticks; ++i) match_.Step();
  // The distance covered from the first Playing tick's place, within the rounding of each tick.
  const Sim::Train after = f.Get<Sim::Train>(head);
  int32_t index = 0;
  FP delta;
  // One large offset is compared with 600 small ones, each rounded by itself. The index must match
  // exactly; the delta may drift by 400 raw, about 0.006 of a segment.
  TrainSystem::GetOffsetedRailwayDelta(Rail(), before.CurrentIndex, before.CurrentDelta,
                                       TrainSystem::moveSpeed * dt * FP::FromInt(ticks), index, delta);
  EXPECT_EQ(after.CurrentIndex, index);
  EXPECT_NEAR(after.CurrentDelta.RawValue, delta.RawValue, 400);  // about 0.03 units after 90
  // The transform shows the place reached in the tick before.
  match_.Step();
  simkit::Transform2D want{};
  TrainSystem::UpdateTrainPosition(Rail(), after, want);
  EXPECT_EQ(f.Get<simkit::Transform2D>(head).Position, want.Position);
  EXPECT_EQ(f.Get<simkit::Transform2D>(head).Rotation, want.Rotation);
}

TEST_F(TrainSystemTest, ACarHitsACharacterOnceAndSparesTheVanishedAndTheProtected) {
  StepToPlaying();
  const EntityRef head = Cars()[1];  // a car on layer 12: it does not push characters out
  const FPVector2 at = f.Get<simkit::Transform2D>(head).Position;
  // All three stand 0.1 to the right of the car's centre, so they overlap it alike and the
  // knockback has a clear direction, +X. Only their buffs set them apart.
  const EntityRef plain = AddCharacter(at + V(0.1, 0), 2000);
  const EntityRef vanished = AddCharacter(at + V(0.1, 0), 2000);
  const EntityRef guarded = AddCharacter(at + V(0.1, 0), 2000);
  Sim::Characters::AddBuff(f, vanished, Sim::CharacterBuffType::Disappear, vanished, simkit::NullableFP::Of(F(4)), FP{});
  Sim::Characters::AddBuff(f, guarded, Sim::CharacterBuffType::IgnoreTrain, head, simkit::NullableFP::Of(F(4)), FP{});
  match_.Step();
  Sim::Character& c = f.Get<Sim::Character>(plain);
  // A hit takes 600 of the 2000. It also leaves the IgnoreTrain buff checked next, which is why
  // the 20 further ticks at the end, with the car still close, cost nothing more.
  EXPECT_EQ(c.HP, 1400);
  EXPECT_TRUE(Sim::Characters::IsBuffExists(f, c, Sim::CharacterBuffType::IgnoreTrain));
  EXPECT_NEAR(c.KnockbackPower.Magnitude().RawValue, TrainSystem::knockbackPower.RawValue, 4600);  // 70 within 0.1%
  EXPECT_GT(c.KnockbackPower.X, FP{});  // away from the car
  const auto effects = Raised<Sim::EventEffectEvent>();
  int32_t hits = 0;
  for (const auto* e : effects) hits += e->EffectType == Sim::EffectType::GuardianAttackHit;
  // Three characters overlap the car but one effect is raised, so the two spared ones do not even
  // show a hit.
  EXPECT_EQ(hits, 1);
  EXPECT_EQ(f.Get<Sim::Character>(vanished).HP, 2000);
  EXPECT_EQ(f.Get<Sim::Character>(guarded).HP, 2000);
  for (int i = 0; i < 20; ++i) match_.Step();
  EXPECT_EQ(f.Get<Sim::Character>(plain).HP, 1400);
}

TEST_F(TrainSystemTest, TheHeadCarHitsACharacterItPushesAside) {
  StepToPlaying();
  const EntityRef head = Cars()[0];  // layer 11: it blocks, so the character is pushed out of it
  const simkit::Transform2D& t = f.Get<simkit::Transform2D>(head);
  // Just ahead of the car's front (half length 4 along its +Y), in its path.
  const EntityRef victim = AddCharacter(t.Position + t.Up() * F(4.6), 2000);
  bool hit = false;
  for (int i = 0; i < 60 && !hit; ++i) {
    match_.Step();
    hit = f.Get<Sim::Character>(victim).HP < 2000;
  }
  EXPECT_TRUE(hit);
  // Remembers the health after the first hit instead of a fixed number, as this test is about the
  // hit not repeating.
  const int32_t hp = f.Get<Sim::Character>(victim).HP;
  for (int i = 0; i < 20; ++i) match_.Step();
  EXPECT_EQ(f.Get<Sim::Character>(victim).HP, hp);  // once: the hit leaves it protected for a while
}

TEST_F(TrainSystemTest, ADestroyedContainerDropsOnePowerCrownAndResetsTheCounters) {
  StepToPlaying();
  const EntityRef car = CreateContainerSurely();
  ASSERT_FALSE(car.IsNone());
  const int16_t number = f.Global()->TrainContainerNumber;
  // Numbers 1 to 3 are the cars behind the head; 0, the head's own index, stands for no container.
  EXPECT_GE(number, 1);
  EXPECT_LE(number, 3);
  {
    // The car itself becomes the container by gaining a Character component. The block ends this
    // reference before the destruction below removes that component.
    const Sim::Character& container = f.Get<Sim::Character>(car);
    EXPECT_EQ(container.Type, Sim::CharacterType::Object);
    EXPECT_EQ(container.HP, 1000);
    EXPECT_EQ(container.MaxHP, 1000);
    EXPECT_EQ(container.EntityRef, car);
    EXPECT_EQ(Layer(car), simkit::PhysicsLayers::Blocker);
    bool created = false;
    for (const auto* e : Raised<Sim::EventCharacterEvent>())
      created |= e->Target == car && e->EventType == Sim::CharacterEventType::CreateContainer;
    EXPECT_TRUE(created);
  }
  // Copied before the damage, so the crown is measured against the place where the container was
  // destroyed.
  const simkit::Transform2D t = f.Get<simkit::Transform2D>(car);
  const EntityRef attacker = AddCharacter(t.Position + Sim::Utilities::GetRight(t.Rotation) * F(3), 1000);
  Sim::Characters::OnDamaged(f, car, attacker, 1000);
  // The car has lost its Character by now, so a second hit must neither drop another crown nor
  // disturb the counters checked below.
  Sim::Characters::OnDamaged(f, car, attacker, 1000);  // nothing left to destroy
  EXPECT_EQ(f.Global()->TrainContainerNumber, 0);
  EXPECT_EQ(f.Global()->CreateContainerSkipCount, 0);
  EXPECT_EQ(Layer(car), simkit::PhysicsLayers::Car);
  EXPECT_FALSE(f.Has<Sim::Character>(car));
  std::vector<Sim::Item> crowns;
  f.ForEach<Sim::Item>([&](EntityRef, Sim::Item& item) {
    if (item.Type == Sim::ItemType::PowerCrown) crowns.push_back(item);
  });
  ASSERT_EQ(crowns.size(), 1u);
  // The crown starts at the car's own position; where it flies to is held apart, in
  // TargetPosition.
  EXPECT_EQ(f.Get<simkit::Transform2D>(crowns[0].EntityRef).Position, t.Position);
  EXPECT_EQ(crowns[0].RootingDuration, FP::FromInt(5));
  // The attacker stands on the container's right: the angle to (container - attacker) is positive,
  // so the crown goes to the right, at most 5 units.
  const FPVector2 thrown = crowns[0].TargetPosition - t.Position;
  EXPECT_LE(thrown.Magnitude(), F(5.001));
  // The dot product of two unit vectors is the cosine of the angle between them, so 0.999 allows
  // about 2.5 degrees off the car's right.
  EXPECT_GT(FPVector2::Dot(thrown.Normalized(), Sim::Utilities::GetRight(t.Rotation)), F(0.999));

  // After a destruction the next two checks never create a container.
  TrainSystem::CreateContainer(f);
  TrainSystem::CreateContainer(f);
  EXPECT_EQ(f.Global()->TrainContainerNumber, 0);
  // Each refused check adds one: 0, 1, 2.
  EXPECT_EQ(f.Global()->CreateContainerSkipCount, 2);
}

TEST_F(TrainSystemTest, OnlyTheHeadLeavingAMultipleOf11PointChecksForAContainer) {
  StepToPlaying();
  f.Global()->CreateContainerSkipCount = 1;  // every check fails and counts
  const EntityRef head = Cars()[0];
  std::vector<int32_t> checkedAt;
  // At the speed seen above, about 90 units in 600 ticks, this covers some 360 units of rail.
  for (int i = 0; i < 2400; ++i) {
    const int16_t skip = f.Global()->CreateContainerSkipCount;
    // Read before the step, since the check belongs to the point being left: when the head goes
    // from 11 to 12, 11 is recorded, while a later read would give 12.
    const int32_t index = f.Get<Sim::Train>(head).CurrentIndex;
    match_.Step();
    if (f.Global()->CreateContainerSkipCount != skip) checkedAt.push_back(index);
    // A container on the train ends the watch, as the count no longer has to change in the same
    // way.
    if (f.Global()->TrainContainerNumber != 0) break;
  }
  ASSERT_FALSE(checkedAt.empty());
  EXPECT_EQ(checkedAt[0] % 11, 0);
  for (const int32_t index : checkedAt) EXPECT_EQ(index % 11, 0);
}


// The head checks for a container only while none lives; once the container is destroyed the
// checks resume from a count of 0, and the first two of them cannot make one.
TEST_F(TrainSystemTest, NoCheckWhileAContainerLivesAndTheChecksResumeAfterItsDestruction) {
  StepToPlaying();
  const EntityRef car = CreateContainerSurely();
  ASSERT_FALSE(car.IsNone());
  const int16_t number = f.Global()->TrainContainerNumber;
  f.Global()->CreateContainerSkipCount = 1;  // a check now would fail and count
  const EntityRef head = Cars()[0];
  int passed = 0;  // multiples of 11 the head has left
  for (int i = 0; i < 900; ++i) {
    const int32_t index = f.Get<Sim::Train>(head).CurrentIndex;
    match_.Step();
    passed += index % 11 == 0 && f.Get<Sim::Train>(head).CurrentIndex != index;
  }
  ASSERT_GE(passed, 2);
  EXPECT_EQ(f.Global()->CreateContainerSkipCount, 1);
  EXPECT_EQ(f.Global()->TrainContainerNumber, number);

  Sim::Characters::OnDamaged(f, car, head, 1000);
  ASSERT_EQ(f.Global()->TrainContainerNumber, 0);
  ASSERT_EQ(f.Global()->CreateContainerSkipCount, 0);
  std::vector<int16_t> counts;
  for (int i = 0; i < 2400 && counts.size() < 2; ++i) {
    const int16_t before = f.Global()->CreateContainerSkipCount;
    match_.Step();
    if (f.Global()->CreateContainerSkipCount != before) counts.push_back(f.Global()->CreateContainerSkipCount);
    ASSERT_EQ(f.Global()->TrainContainerNumber, 0);
  }
  EXPECT_EQ(counts, (std::vector<int16_t>{1, 2}));
}

// A check draws a in [0, 100) and makes a container only when a < 10 x count - 10; the car is the
// next draw in [1, 4). So the first two checks after a destruction (counts 0 and 1) never make one
// and the third (count 2) does one time in ten.
TEST_F(TrainSystemTest, AContainerCheckSucceedsBelowTenTimesItsCountLessTen) {
  StepToPlaying();
  struct Case {
    int16_t count;
    int32_t draw;  // the first draw the check will make
    bool created;
  } cases[] = {{0, 0, false}, {1, 0, false}, {2, 9, true}, {2, 10, false}, {3, 19, true}, {3, 20, false},
               {10, 89, true}, {10, 90, false}, {11, 99, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.count) + " " + std::to_string(c.draw));
    f.Global()->TrainContainerNumber = 0;
    for (const EntityRef car : Cars()) f.Remove<Sim::Character>(car);
    // Run the generator on to a state whose next draw is the case's.
    bool found = false;
    for (int i = 0; i < 100000 && !found; ++i) {
      simkit::RNGSession peek = f.Global()->RngSession;
      found = peek.Next(0, 100) == c.draw;
      if (!found) f.Global()->RngSession.Next();
    }
    ASSERT_TRUE(found);
    simkit::RNGSession peek = f.Global()->RngSession;
    peek.Next(0, 100);
    const int32_t car = peek.Next(1, 4);
    f.Global()->CreateContainerSkipCount = c.count;
    TrainSystem::CreateContainer(f);
    EXPECT_EQ(f.Global()->TrainContainerNumber, c.created ? car : 0);
    EXPECT_EQ(f.Global()->CreateContainerSkipCount, c.created ? c.count : c.count + 1);
    int32_t containers = 0;
    for (const EntityRef e : Cars()) containers += f.Has<Sim::Character>(e);
    EXPECT_EQ(containers, c.created ? 1 : 0);
  }
}

// A hit replaces the character's knockback with 70 along the line from the car's centre to it,
// takes 600 (shield first), protects it for 0.5 s and shows the hit where it stands.
TEST_F(TrainSystemTest, AHitKnocksTheCharacterAwayFromTheCarCentreBy70) {
  StepToPlaying();
  const EntityRef car = Cars()[2];
  const FPVector2 at = f.Get<simkit::Transform2D>(car).Position;
  const EntityRef victim = AddCharacter(at + V(3, -4), 2000);
  Sim::Character& c = f.Get<Sim::Character>(victim);
  c.Shield = c.MaxShield = 100;
  c.KnockbackPower = V(-50, 20);  // an older push is replaced, not added to
  f.ReleaseEvents();
  TrainSystem system;
  system.OnCollisionEnter2D(f, simkit::CollisionInfo2D{car, victim, -1, simkit::PhysicsLayers::Character, false});
  const Sim::Character& hit = f.Get<Sim::Character>(victim);
  EXPECT_EQ(hit.KnockbackPower, V(3, -4).Normalized() * FP::FromInt(70));
  EXPECT_EQ(hit.Shield, 0);
  EXPECT_EQ(hit.HP, 1500);
  Sim::CharacterBuff* ignore = nullptr;
  ASSERT_TRUE(Sim::Characters::TryGetBuff(f, hit, Sim::CharacterBuffType::IgnoreTrain, ignore));
  EXPECT_EQ(ignore->Source, car);
  EXPECT_EQ(ignore->Time, simkit::NullableFP::Of(F(0.5)));
  const auto effects = Raised<Sim::EventEffectEvent>();
  ASSERT_EQ(effects.size(), 1u);
  EXPECT_EQ(effects[0]->EffectType, Sim::EffectType::GuardianAttackHit);
  EXPECT_EQ(effects[0]->Position, at + V(3, -4));
  // Protected: the same contact again does nothing.
  system.OnCollisionEnter2D(f, simkit::CollisionInfo2D{car, victim, -1, simkit::PhysicsLayers::Character, false});
  EXPECT_EQ(f.Get<Sim::Character>(victim).HP, 1500);
}

// Map1 with a railway of very unequal segments, one of them shorter than a tick's run.
class UnevenRailTest : public TrainSystemTest {
 protected:
  static std::shared_ptr<const simkit::AssetDB> UnevenContent() {
    static std::shared_ptr<const simkit::AssetDB> db = [] {
      auto files = Sim::Content::ReadContentDirectory(KROTHALS_CONTENT_DIR);
      if (!files) {
        ADD_FAILURE() << files.Error();
        return std::shared_ptr<const simkit::AssetDB>();
      }
      std::vector<Sim::Content::ContentFile> content;
      for (const auto& file : files.Value())
        if (file.Text.find("\"Resources/DB/Map1_RailwayPosition\"") == std::string::npos) content.push_back(file);
      content.push_back({"UnevenRailway.json", R"({
        "path": "Resources/DB/Map1_RailwayPosition", "type": "RailwayPositionSpec",
        "fields": {"PositionDatas": [
          {"Position": {"X": 36, "Y": 0}, "Length": 0.1}, {"Position": {"X": 36, "Y": 0.1}, "Length": 19.9},
          {"Position": {"X": 36, "Y": 20}, "Length": 6}, {"Position": {"X": 30, "Y": 20}, "Length": 20},
          {"Position": {"X": 30, "Y": 0}, "Length": 6}]}})"});
      auto loaded = Sim::Content::LoadContent(content, "test content");
      if (!loaded) ADD_FAILURE() << loaded.Error();
      return loaded ? loaded.Value() : nullptr;
    }();
    return db;
  }
  UnevenRailTest() : TrainSystemTest(UnevenContent()) {}
};

// Each tick a car runs 9 x delta time; on passing the end of its segment the distance left over is
// carried into the next segment (scaled by the two lengths), and it never passes two ends in a tick.
TEST_F(UnevenRailTest, TheRunLeftOverAtASegmentsEndCarriesIntoTheNextOnce) {
  StepToPlaying();
  const auto rail = Rail();
  ASSERT_EQ(rail.size(), 5u);
  const FP step = FP::FromInt(9) * f.Global()->DeltaTime;
  int crossings = 0, intoShort = 0, outOfShortNextTick = 0;
  for (int tick = 0; tick < 900; ++tick) {
    std::vector<std::pair<EntityRef, Sim::Train>> before;
    for (const EntityRef e : Cars()) before.push_back({e, f.Get<Sim::Train>(e)});
    match_.Step();
    for (const auto& [e, was] : before) {
      const Sim::Train& now = f.Get<Sim::Train>(e);
      const FP left = rail[static_cast<size_t>(was.CurrentIndex)].Length;
      const FP delta = was.CurrentDelta + step / left;
      if (delta < FP::FromInt(1)) {
        ASSERT_EQ(now.CurrentIndex, was.CurrentIndex) << tick;
        ASSERT_EQ(now.CurrentDelta, delta) << tick;
        continue;
      }
      const int32_t next = (was.CurrentIndex + 1) % 5;
      ASSERT_EQ(now.CurrentIndex, next) << tick;
      ASSERT_EQ(now.CurrentDelta, left * (delta - FP::FromInt(1)) / rail[static_cast<size_t>(next)].Length) << tick;
      ++crossings;
      intoShort += next == 0;
      outOfShortNextTick += was.CurrentIndex == 0 && was.CurrentDelta >= FP::FromInt(1);
    }
  }
  EXPECT_GT(crossings, 20);
  EXPECT_GT(intoShort, 2);
  // A carry that overfills the short segment waits there for the next tick.
  EXPECT_GT(outOfShortNextTick, 0);
}

}  // namespace

TEST(TrainLongTickTest, ASoloMatchWithAHugeTickLengthStillSteps) {
  // 2^40 raw is some 194 days a tick: each car leaves one segment a tick with its fraction far
  // past 1, and placing the cars stays one lap's work, whatever the tick length.
  auto db = Sim::Content::LoadContentDirectory(KROTHALS_CONTENT_DIR);
  ASSERT_TRUE(db) << db.Error();
  Sim::RuntimeConfig config;
  config.Seed = 9;
  config.GameMode = Sim::GameMode::Solo;
  config.Map.Id = *simkit::AssetIdOfPath("Resources/DB/Map1");
  simkit::KitSettings settings = simkit::KitSettings::Default();
  settings.DeltaTime = FP::FromRaw(int64_t{1} << 40);
  Sim::HeadlessMatch match(config, db.Value(), settings);
  for (int i = 0; i < 10; ++i) match.Step();
  int32_t cars = 0;
  match.CurrentFrame().ForEach<Sim::Train>([&](EntityRef, Sim::Train&) { ++cars; });
  EXPECT_EQ(cars, 4);
}
