#include <gtest/gtest.h>

#include <cstring>

#include "simulation/HeadlessMatch.h"
#include "simulation/model/Character.h"
#include "simulation/model/Item.h"
#include "simulation/model/Player.h"
#include "simulation/model/Projectile.h"

using simkit::EntityRef;
using simkit::FP;

namespace {

// A frame with characters and their buff lists, items and shots, some of them destroyed: the
// state a match's rules produce, made by a fixed script.
void Populate(Sim::Frame& f) {
  for (int i = 0; i < 6; ++i) {
    EntityRef e = f.Create();
    Sim::Character& c = f.Add<Sim::Character>(e);
    c.EntityRef = e;
    c.HP = c.MaxHP = 1000 + i;
    c.Type = i == 5 ? Sim::CharacterType::Object : Sim::CharacterType::Normal;
    c.KnockbackPower = {FP::FromRaw(-i), FP::FromRaw(i * 3)};
    if (c.Type == Sim::CharacterType::Normal) {
      c.Buffs(f.AllocateList<Sim::CharacterBuff>(i < 4 ? 8 : 4));
      auto buffs = f.ResolveList(c.Buffs());
      for (int b = 0; b < i + 1; ++b) {
        Sim::CharacterBuff buff;
        buff.Type = b % 2 ? Sim::CharacterBuffType::PowerCrown : Sim::CharacterBuffType::Stun;
        buff.Source = e;
        buff.Value = FP::FromInt(b);
        buff.Time = b == 0 ? simkit::NullableFP::Empty() : simkit::NullableFP::Of(FP::FromRaw(b * 1092));
        buffs.Add(buff);
      }
    }
    if (i < 4) {
      Sim::Player& p = f.Add<Sim::Player>(e);
      p.EntityRef = e;
      p.PlayerRef = simkit::PlayerRef::FromSlot(i);
      p.RobotType = Sim::RobotType::Guardian;
      p.Rank = static_cast<int16_t>(-i);
      p.BotData.IsBot = i >= 2;
    }
  }
  for (int i = 0; i < 4; ++i) {
    EntityRef e = f.Create();
    Sim::Item& item = f.Add<Sim::Item>(e);
    item.EntityRef = e;
    item.Type = static_cast<Sim::ItemType>(i);
    item.Level = static_cast<int16_t>(i + 1);
  }
  EntityRef shot = f.Create();
  f.Add<Sim::Projectile>(shot).Actions()[0].EventType = Sim::SkillEventType::Attack;
  // A death: the character keeps its entity, its buff list is freed.
  Sim::Character& dead = f.Get<Sim::Character>(EntityRef{1, 1});
  auto deadBuffs = dead.Buffs();
  f.FreeList(deadBuffs);
  dead.Buffs(deadBuffs);
  dead.IsDead = true;
  f.Destroy(EntityRef{7, 1});  // an item picked up
  f.Destroy(shot);
}

Sim::RuntimeConfig SoloConfig() {
  Sim::RuntimeConfig config;
  config.Seed = 5;
  config.GameMode = Sim::GameMode::Solo;
  return config;
}

}  // namespace

TEST(FrameChecksumTest, PopulatedFrameHasAPinnedChecksum) {
  Sim::HeadlessMatch match(SoloConfig());
  Sim::Frame& f = match.CurrentFrame();
  Populate(f);
  for (int i = 0; i < 200; ++i) match.Step();
  f.Global()->input()[4].MovementVector = {FP::FromInt(1), FP::FromRaw(-1)};
  // Any change to the frame encoding, the layouts or the start-up moves this value; such a change
  // must be deliberate and update it.
  EXPECT_EQ(f.CalculateChecksum(), 0x2b1c82511317afa2ull);
}

TEST(FrameChecksumTest, SaveLoadAndCopyKeepTheGameFrameExactly) {
  Sim::HeadlessMatch match(SoloConfig());
  Sim::Frame& f = match.CurrentFrame();
  Populate(f);
  const std::vector<uint8_t> bytes = f.Serialize();
  Sim::Frame loaded(f.SharedLayout());
  ASSERT_EQ(loaded.Load(bytes), "");
  EXPECT_EQ(std::memcmp(loaded.BlockData(), f.BlockData(), f.BlockBytes()), 0);
  Sim::Frame copy(f.SharedLayout());
  copy.CopyFrom(f);
  EXPECT_EQ(copy.CalculateChecksum(), f.CalculateChecksum());
  EXPECT_EQ(f.ResolveList(f.Get<Sim::Character>(EntityRef{3, 1}).Buffs()).Count(), 4);
}

TEST(FrameChecksumTest, SameSetUpSameChecksum) {
  Sim::HeadlessMatch a(SoloConfig()), b(SoloConfig());
  Sim::RuntimeConfig other = SoloConfig();
  other.Seed = 6;
  Sim::HeadlessMatch c(other);
  for (int i = 0; i < 300; ++i) {
    a.Step();
    b.Step();
    c.Step();
  }
  EXPECT_EQ(a.CurrentFrame().CalculateChecksum(), b.CurrentFrame().CalculateChecksum());
  EXPECT_NE(a.CurrentFrame().CalculateChecksum(), c.CurrentFrame().CalculateChecksum());
}
