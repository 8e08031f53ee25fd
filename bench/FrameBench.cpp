// Frame copy against memcpy of the same bytes, and the frame checksum (serialize + xxHash64)
// against xxHash64 of a buffer of the serialized frame's size. The frame holds 22 players with 8
// buffs each and 200 other entities.
#include <benchmark/benchmark.h>
#include <xxhash.h>

#include <cstring>
#include <vector>

#include "simulation/HeadlessMatch.h"
#include "simulation/model/Character.h"
#include "simulation/model/Item.h"
#include "simulation/model/Player.h"
#include "simulation/model/Projectile.h"

namespace {

using simkit::EntityRef;
using simkit::FP;

Sim::HeadlessMatch& Match() {
  static Sim::HeadlessMatch* match = [] {
    Sim::RuntimeConfig config;
    config.Seed = 1;
    config.GameMode = Sim::GameMode::Solo;
    auto* m = new Sim::HeadlessMatch(config);
    Sim::Frame& f = m->CurrentFrame();
    for (int i = 0; i < 22; ++i) {
      EntityRef e = f.Create();
      Sim::Character& c = f.Add<Sim::Character>(e);
      c.EntityRef = e;
      c.HP = c.MaxHP = 3000;
      c.Buffs(f.AllocateList<Sim::CharacterBuff>(8));
      auto buffs = f.ResolveList(c.Buffs());
      for (int b = 0; b < 8; ++b) {
        Sim::CharacterBuff buff;
        buff.Type = Sim::CharacterBuffType::MoveSpeed;
        buff.Source = e;
        buff.Value = FP::FromInt(b);
        buff.Time = simkit::NullableFP::Of(FP::FromInt(2));
        buffs.Add(buff);
      }
      Sim::Player& p = f.Add<Sim::Player>(e);
      p.EntityRef = e;
      p.PlayerRef = simkit::PlayerRef::FromSlot(i);
    }
    for (int i = 0; i < 200; ++i) {
      EntityRef e = f.Create();
      if (i % 2) {
        f.Add<Sim::Item>(e).EntityRef = e;
      } else {
        f.Add<Sim::Projectile>(e).Source = EntityRef{i % 22, 1};
      }
    }
    for (int i = 0; i < 10; ++i) m->Step();
    return m;
  }();
  return *match;
}

void FrameCopy(benchmark::State& state) {
  Sim::Frame& source = Match().CurrentFrame();
  Sim::Frame target(source.SharedLayout());
  for (auto _ : state) {
    target.CopyFrom(source);
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(source.BlockBytes()));
}
BENCHMARK(FrameCopy);

void MemcpyOfFrameBytes(benchmark::State& state) {
  Sim::Frame& source = Match().CurrentFrame();
  std::vector<uint8_t> target(source.BlockBytes());
  for (auto _ : state) {
    std::memcpy(target.data(), source.BlockData(), source.BlockBytes());
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(source.BlockBytes()));
}
BENCHMARK(MemcpyOfFrameBytes);

void FrameChecksum(benchmark::State& state) {
  Sim::Frame& frame = Match().CurrentFrame();
  for (auto _ : state) benchmark::DoNotOptimize(frame.CalculateChecksum());
  state.counters["serialized_bytes"] = static_cast<double>(frame.Serialize().size());
}
BENCHMARK(FrameChecksum);

void XXH64OfSerializedSize(benchmark::State& state) {
  const std::vector<uint8_t> bytes = Match().CurrentFrame().Serialize();
  for (auto _ : state) benchmark::DoNotOptimize(XXH64(bytes.data(), bytes.size(), 0));
  state.counters["serialized_bytes"] = static_cast<double>(bytes.size());
}
BENCHMARK(XXH64OfSerializedSize);

}  // namespace
