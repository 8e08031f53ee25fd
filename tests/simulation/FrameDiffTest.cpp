// Naming the first difference of two frames: the serializer's field map over the game's records.
#include "platform/simkit/FrameDiff.h"

#include <gtest/gtest.h>

#include "simulation/model/Character.h"
#include "simulation/model/Frame.h"
#include "simulation/model/Player.h"

namespace {

using simkit::EntityRef;

struct Pair {
  std::shared_ptr<const simkit::FrameLayout> layout = Sim::Frame::MakeLayout(simkit::KitSettings::Default());
  Sim::Frame a{layout}, b{layout};
  Pair() {
    for (int i = 0; i < 3; ++i) {
      EntityRef e = a.Create();
      auto& c = a.Add<Sim::Character>(e);
      c.EntityRef = e;
      c.Buffs(a.AllocateList<Sim::CharacterBuff>(4));
      Sim::CharacterBuff buff;
      buff.Value = simkit::FP::FromInt(i);
      a.ResolveList(c.Buffs()).Add(buff);
      a.ResolveList(c.Buffs()).Add(buff);
    }
    b.CopyFrom(a);
  }
};

TEST(FrameDiffTest, RecordingTheFieldMapLeavesTheBytesAlone) {
  Pair p;
  std::vector<uint8_t> plain, recorded;
  simkit::FieldMap map;
  plain.resize(p.a.Serialize(plain));
  recorded.resize(p.a.Serialize(recorded, &map));
  EXPECT_EQ(plain, recorded);
  EXPECT_FALSE(map.Entries().empty());
  EXPECT_FALSE(simkit::CompareFrames(p.a, p.b).has_value());
}

TEST(FrameDiffTest, NamesComponentGlobalsAndBuffFieldsAndTheFirstDifferingEntity) {
  struct Case {
    const char* name;
    std::function<void(Sim::Frame&)> change;
    std::string component;
    int32_t entity;
    std::string field;
  };
  const std::vector<Case> cases = {
      {"component", [](Sim::Frame& f) { f.Get<Sim::Character>(EntityRef{2, 1}).HP = 5; }, "Character", 2, "HP"},
      {"store entity list", [](Sim::Frame& f) { f.Add<Sim::Player>(EntityRef{1, 1}); }, "entity table (Player)", 1, ""},
      {"input slot", [](Sim::Frame& f) { f.Global()->input()[3].Fire.Pressed = 9; }, "_globals_", -1, "input[3].Fire"},
      {"buff", [](Sim::Frame& f) {
         auto buffs = f.ResolveList(f.Get<Sim::Character>(EntityRef{1, 1}).Buffs());
         buffs[1].Time = simkit::NullableFP::Of(simkit::FP::FromInt(1));
       }, "CharacterBuff", 1, "[1].Time"},
      {"entity table", [](Sim::Frame& f) { f.Destroy(EntityRef{1, 1}); }, "entity table", 1, ""},
  };
  for (const Case& c : cases) {
    Pair p;
    c.change(p.b);
    auto d = simkit::CompareFrames(p.a, p.b);
    ASSERT_TRUE(d.has_value()) << c.name;
    EXPECT_EQ(d->Component, c.component) << c.name;
    EXPECT_EQ(d->Entity, c.entity) << c.name;
    EXPECT_EQ(d->Field, c.field) << c.name << ": " << d->Describe();
  }
}

TEST(FrameDiffTest, CullingFlagsLiveInTheEntityTableOfPredictedFramesOnly) {
  Pair p;
  EXPECT_FALSE(p.a.IsCulled(EntityRef{0, 1}));
  p.b.SetCullable(EntityRef{0, 1}, true);
  EXPECT_NE(p.a.CalculateChecksum(), p.b.CalculateChecksum());
  EXPECT_TRUE(p.b.SetCulled(EntityRef{0, 1}, true));
  EXPECT_TRUE(p.b.IsCulled(EntityRef{0, 1}));
  EXPECT_TRUE(p.b.Exists(EntityRef{0, 1}));
  Sim::Frame loaded(p.layout);
  EXPECT_EQ(loaded.Load(p.b.Serialize()), "");
  EXPECT_TRUE(loaded.IsCulled(EntityRef{0, 1}));
  p.b.SetCullable(EntityRef{0, 1}, false);  // no longer cullable: no longer culled
  EXPECT_FALSE(p.b.IsCulled(EntityRef{0, 1}));
  EXPECT_EQ(p.a.CalculateChecksum(), p.b.CalculateChecksum());
}

}  // namespace
