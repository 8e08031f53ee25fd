#include "platform/simkit/Frame.h"

#include <gtest/gtest.h>
#include <xxhash.h>

#include <cstddef>
#include <cstring>
#include <vector>

#include "platform/simkit/FrameContext.h"
#include "platform/simkit/Record.h"

using namespace simkit;

// The records have external linkage (a named namespace): their constants, which this file does not
// all use, would warn as unused in an anonymous one.
namespace frame_test {

#define TEST_POSITION_FIELDS(FIELD, ARRAY, GAP) \
  FIELD(0, ::simkit::FP, X)                     \
  FIELD(8, ::simkit::FP, Y)
struct Position {
  SIMKIT_RECORD(Position, TEST_POSITION_FIELDS, 16, 3)
};
SIMKIT_CHECK_LAYOUT(Position);

#define TEST_LINK_FIELDS(FIELD, ARRAY, GAP) \
  FIELD(0, int16_t, Level)                  \
  GAP(2, 2)                                 \
  FIELD(4, ::simkit::Ptr, ListPtr)          \
  FIELD(8, ::simkit::EntityRef, Other)
struct Link {
  SIMKIT_RECORD(Link, TEST_LINK_FIELDS, 16, 5)
};
SIMKIT_CHECK_LAYOUT(Link);

#define TEST_ELEMENT_FIELDS(FIELD, ARRAY, GAP) \
  FIELD(0, int32_t, A)                         \
  GAP(4, 4)                                    \
  FIELD(8, ::simkit::FP, B)
struct Element {
  SIMKIT_RECORD(Element, TEST_ELEMENT_FIELDS, 16, 7)
};
SIMKIT_CHECK_LAYOUT(Element);

#define TEST_GLOBALS_FIELDS(FIELD, ARRAY, GAP)                  \
  FIELD(0, int32_t, Counter)                                   \
  GAP(4, 4)                                                    \
  FIELD(8, ::simkit::AssetRefMap, Map)                         \
  FIELD(16, ::simkit::FP, DeltaTime)                           \
  FIELD(24, ::simkit::NavMeshRegionMask, NavMeshRegions)       \
  FIELD(32, ::simkit::RNGSession, RngSession)                  \
  FIELD(48, ::simkit::FrameMetaData, FrameMetaData)            \
  FIELD(72, ::simkit::BitSet256, Systems)                      \
  FIELD(104, ::simkit::PhysicsSceneSettings, PhysicsSettings)
struct TestGlobals {
  SIMKIT_RECORD(TestGlobals, TEST_GLOBALS_FIELDS, 336, 11)
};
SIMKIT_CHECK_LAYOUT(TestGlobals);

}  // namespace frame_test

namespace {

using namespace frame_test;

std::shared_ptr<const FrameLayout> MakeLayout(int32_t entities = 16, int32_t perStore = 8, int32_t heap = 1024) {
  auto& registry = ComponentRegistry::Instance();
  registry.RegisterComponent<Position>("Position");
  registry.RegisterComponent<Link>("Link");
  registry.RegisterListElement<Element>("Element");
  KitSettings settings;
  settings.EntityCapacity = entities;
  settings.DefaultComponentCapacity = perStore;
  settings.HeapBytes = heap;
  return std::make_shared<const FrameLayout>(settings, GlobalsLayoutFor<TestGlobals>());
}

std::vector<int32_t> VisitOrder(Frame& f) {
  std::vector<int32_t> order;
  f.ForEach<Position>([&](EntityRef e, Position&) { order.push_back(e.Index); });
  return order;
}

bool SameBlock(const Frame& a, const Frame& b) {
  return a.BlockBytes() == b.BlockBytes() && std::memcmp(a.BlockData(), b.BlockData(), a.BlockBytes()) == 0;
}

// A frame with live, destroyed and pending entities, components of both types and lists with a
// freed block between them.
void Populate(Frame& f) {
  std::vector<EntityRef> e;
  for (int i = 0; i < 7; ++i) e.push_back(f.Create());
  for (int i = 0; i < 7; ++i) f.Add<Position>(e[i], {FP::FromInt(i), FP::FromRaw(-i)});
  auto a = f.AllocateList<Element>(3);
  auto b = f.AllocateList<Element>(5);
  auto c = f.AllocateList<Element>(2);
  f.ResolveList(a).Add({1, {}, FP::FromInt(1)});
  f.ResolveList(c).Add({3, {}, FP::FromInt(3)});
  f.ResolveList(c).Add({4, {}, FP::FromRaw(-4)});
  f.FreeList(b);
  f.Add<Link>(e[2], {-2, {}, a.Value, e[5]});
  f.Add<Link>(e[6], {6, {}, c.Value, e[0]});
  f.Destroy(e[1]);
  f.EndOfTick();
  f.Destroy(e[4]);  // still pending
  f.Create();       // reuses slot 1
  f.SetNumber(42);
  f.Rng() = RNGSession::FromSeed(9);
}

}  // namespace

TEST(FrameTest, EntitiesTakeTheLowestFreeSlotAndVersionsGoUp) {
  Frame f(MakeLayout());
  EntityRef a = f.Create(), b = f.Create(), c = f.Create();
  EXPECT_EQ(a, (EntityRef{0, 1}));
  EXPECT_EQ(c, (EntityRef{2, 1}));
  EXPECT_FALSE(f.Exists(EntityRef{}));
  EXPECT_FALSE(f.Exists(EntityRef{1, 0}));  // version 0 never resolves

  EXPECT_TRUE(f.Destroy(b));
  EXPECT_FALSE(f.Exists(b));  // invisible at once
  EXPECT_FALSE(f.Destroy(b));
  EXPECT_EQ(f.Create().Index, 3);  // the slot is not free before the tick ends
  f.EndOfTick();
  EntityRef reused = f.Create();
  EXPECT_EQ(reused, (EntityRef{1, 2}));
  EXPECT_FALSE(f.Exists(b));
  EXPECT_EQ(f.EntityCount(), 4);
}

TEST(FrameTest, CapacitiesStopTheMatchInsteadOfWritingPastTheBlock) {
  Frame f(MakeLayout(4, 2, 64));
  for (int i = 0; i < 4; ++i) f.Create();
  EXPECT_THROW(f.Create(), SimulationError);
  f.Add<Position>(EntityRef{0, 1});
  f.Add<Position>(EntityRef{1, 1});
  EXPECT_THROW(f.Add<Position>(EntityRef{2, 1}), SimulationError);
  EXPECT_THROW(f.Add<Position>(EntityRef{3, 7}), SimulationError);  // stale reference
  f.AllocateList<Element>(2);  // 8 + 8 + 32 = 48 of 64 bytes
  EXPECT_THROW(f.AllocateList<Element>(1), SimulationError);
  EXPECT_THROW(f.Get<Link>(EntityRef{0, 1}), SimulationError);
}

TEST(FrameTest, ComponentsAreVisitedInAscendingEntityIndex) {
  Frame f(MakeLayout());
  std::vector<EntityRef> e;
  for (int i = 0; i < 6; ++i) e.push_back(f.Create());
  for (int i : {4, 1, 5, 0, 2}) f.Add<Position>(e[i], {FP::FromInt(i), {}});
  EXPECT_EQ(VisitOrder(f), (std::vector<int32_t>{0, 1, 2, 4, 5}));
  EXPECT_EQ(f.Get<Position>(e[4]).X, FP::FromInt(4));
  EXPECT_TRUE(f.Remove<Position>(e[1]));
  EXPECT_FALSE(f.Remove<Position>(e[1]));
  EXPECT_EQ(VisitOrder(f), (std::vector<int32_t>{0, 2, 4, 5}));

  // Destroying entities, the current one included, and adding one below the cursor while iterating.
  std::vector<int32_t> seen;
  f.ForEach<Position>([&](EntityRef entity, Position&) {
    seen.push_back(entity.Index);
    if (entity.Index == 2) {
      f.Destroy(entity);
      f.Destroy(e[4]);
      f.Add<Position>(e[1]);
      f.Add<Position>(e[3]);
    }
  });
  EXPECT_EQ(seen, (std::vector<int32_t>{0, 2, 3, 5}));
  EXPECT_EQ(VisitOrder(f), (std::vector<int32_t>{0, 1, 3, 5}));
}

TEST(FrameTest, HeapListsKeepOrderAndFreedSpaceIsReused) {
  Frame f(MakeLayout());
  auto list = f.AllocateList<Element>(3);
  HeapList<Element> view = f.ResolveList(list);
  for (int i = 1; i <= 3; ++i) EXPECT_TRUE(view.Add({i, {}, FP::FromInt(i)}));
  EXPECT_FALSE(view.Add({4, {}, {}}));  // full: nothing changes
  view.RemoveAt(0);
  ASSERT_EQ(view.Count(), 2);
  EXPECT_EQ(view[0].A, 2);
  EXPECT_EQ(view[1].A, 3);
  EXPECT_THROW(view[2], SimulationError);

  auto second = f.AllocateList<Element>(4);
  f.FreeList(list);
  EXPECT_TRUE(list.IsNull());
  EXPECT_FALSE(f.ResolveList(list).IsValid());
  auto third = f.AllocateList<Element>(1);
  EXPECT_EQ(third.Value.Offset, 8);  // first fit: the freed block at the start of the heap
  f.FreeList(second);
  f.FreeList(third);
  EXPECT_EQ(f.HeapBytesInUse(), 0);
  EXPECT_EQ(f.AllocateList<Element>(40).Value.Offset, 8);  // the blocks were merged back
}

TEST(FrameTest, CopyAndSaveLoadReproduceTheFrameByteForByte) {
  auto layout = MakeLayout();
  Frame f(layout);
  Populate(f);
  Frame copy(layout);
  copy.CopyFrom(f);
  EXPECT_TRUE(SameBlock(f, copy));

  std::vector<uint8_t> bytes = f.Serialize();
  Frame loaded(layout);
  ASSERT_EQ(loaded.Load(bytes), "");
  EXPECT_TRUE(SameBlock(f, loaded));
  EXPECT_EQ(loaded.CalculateChecksum(), f.CalculateChecksum());
  EXPECT_EQ(loaded.Serialize(), bytes);
  // The loaded frame behaves like the original: the pending slot frees at the end of the tick.
  loaded.EndOfTick();
  f.EndOfTick();
  EXPECT_EQ(loaded.Create(), f.Create());
  EXPECT_NE(loaded.CalculateChecksum(), copy.CalculateChecksum());
}

// The checksum is xxHash64 of the serialized bytes, whether the frame is small (all of it gathered)
// or holds runs long enough to be hashed where they lie (the entity table, entity indices, a store
// of many values), and whatever the offsets at which the runs meet the hash's stripes.
TEST(FrameTest, ChecksumIsXxHash64OfTheSerializedBytes) {
  for (int32_t entities : {0, 1, 7, 63, 64, 65, 100, 300}) {
    auto layout = MakeLayout(512, 512, 8192);
    Frame f(layout);
    Populate(f);
    for (int32_t i = 0; i < entities; ++i) {
      const EntityRef e = f.Create();
      f.Add<Position>(e, {FP::FromInt(i), FP::FromRaw(i * 7)});
      if (i % 3 == 0) f.Add<Link>(e, {static_cast<int16_t>(i), {}, {}, e});
      if (i % 50 == 0) f.ResolveList(f.AllocateList<Element>(40)).Add({i, {}, FP::FromInt(i)});
    }
    const std::vector<uint8_t> bytes = f.Serialize();
    EXPECT_EQ(f.CalculateChecksum(), XXH64(bytes.data(), bytes.size(), 0)) << entities << " entities";
  }
}

TEST(FrameTest, CopyGivesTheSourceBlockWhateverTheTargetHeld) {
  // Two frames live different random histories (entities made and destroyed, components added
  // and removed, lists allocated and freed, ticks ended); each copy over the other, at every step,
  // must leave a block equal to its source's, byte for byte.
  auto layout = MakeLayout(16, 8, 1024);
  Frame a(layout), b(layout);
  uint64_t state = 12345;
  auto next = [&](uint32_t n) {
    state = state * 6364136223846793005ULL + 1442695040888963407ULL;
    return static_cast<uint32_t>(state >> 33) % n;
  };
  auto step = [&](Frame& f, std::vector<ListPtr<Element>>& lists) {
    std::vector<EntityRef> live;
    for (int32_t i = 0; i < f.EntityIndexBound(); ++i)
      if (EntityRef e = f.EntityAtIndex(i); !e.IsNone()) live.push_back(e);
    const uint32_t what = next(10);
    if (what < 3 || live.empty()) {
      try {
        f.Create();
      } catch (const SimulationError&) {
        // every slot is live or freed only at the end of the tick: nothing changed
      }
    } else if (what < 4 && !live.empty()) {
      f.Destroy(live[next(static_cast<uint32_t>(live.size()))]);
    } else if (what < 6 && !live.empty()) {
      const EntityRef e = live[next(static_cast<uint32_t>(live.size()))];
      if (f.Count<Position>() < 8 || f.Has<Position>(e)) f.Add<Position>(e, {FP::FromInt(static_cast<int32_t>(next(100))), FP::FromRaw(7)});
    } else if (what < 7 && !live.empty()) {
      const EntityRef e = live[next(static_cast<uint32_t>(live.size()))];
      f.Remove<Position>(e);
      f.Remove<Link>(e);
    } else if (what < 8 && !live.empty() && f.Count<Link>() < 8) {
      f.Add<Link>(live[next(static_cast<uint32_t>(live.size()))], {3, {}, {}, live[0]});
    } else if (what < 9 && lists.size() < 6) {
      lists.push_back(f.AllocateList<Element>(static_cast<int32_t>(1 + next(6))));
      f.ResolveList(lists.back()).Add({static_cast<int32_t>(next(50)), {}, FP::FromInt(2)});
    } else if (!lists.empty()) {
      const size_t k = next(static_cast<uint32_t>(lists.size()));
      f.FreeList(lists[k]);
      lists.erase(lists.begin() + static_cast<std::ptrdiff_t>(k));
    }
    if (next(4) == 0) f.EndOfTick();
    f.SetNumber(f.Number() + 1);
  };
  std::vector<ListPtr<Element>> listsA, listsB;
  for (int round = 0; round < 300; ++round) {
    step(a, listsA);
    step(b, listsB);
    if (round % 3 == 0) {
      Frame copy(layout);
      copy.CopyFrom(b);  // over a fresh frame, then over a used one
      copy.CopyFrom(a);
      ASSERT_TRUE(SameBlock(copy, a)) << round;
      copy.CopyFrom(b);
      ASSERT_TRUE(SameBlock(copy, b)) << round;
    }
  }
  b.CopyFrom(a);
  EXPECT_TRUE(SameBlock(a, b));
  EXPECT_EQ(a.CalculateChecksum(), b.CalculateChecksum());
}

TEST(FrameTest, LoadRefusesBytesThatAreNotAFrameOfThisLayout) {
  auto layout = MakeLayout();
  Frame f(layout);
  Populate(f);
  const std::vector<uint8_t> bytes = f.Serialize();
  Frame target(layout);
  for (size_t n = 0; n < bytes.size(); ++n) {
    EXPECT_NE(target.Load(std::span(bytes.data(), n)), "") << n;
  }
  std::vector<uint8_t> longer = bytes;
  longer.push_back(0);
  EXPECT_NE(target.Load(longer), "");
  // A store count beyond the capacity (the first store's count follows the entity table).
  std::vector<uint8_t> bad = bytes;
  const size_t storeCount = 8 + 8 * 7;
  bad[storeCount] = 200;
  EXPECT_NE(target.Load(bad), "");
  Frame other(MakeLayout(8));  // fewer entity slots than the snapshot uses is fine; more is not
  EXPECT_EQ(other.Load(bytes), "");
  Frame small(MakeLayout(4));
  EXPECT_NE(small.Load(bytes), "");
  EXPECT_EQ(target.EntityCount(), 0);  // a refused load leaves an empty frame
}
