// Throughput of the fixed-point core and its trigonometry, in ns per operation: every iteration runs
// one operation on the next of 4096 pre-generated inputs (fixed seed), so the figures include no
// input generation.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <random>
#include <vector>

#include "platform/simkit/FP.h"
#include "platform/simkit/FPMath.h"

using simkit::FP;
namespace FPMath = simkit::FPMath;

namespace {

constexpr size_t kCount = 4096;  // a power of two, so the index wraps with a mask

// Raw values uniform in [lo, hi].
std::vector<FP> Inputs(uint64_t seed, int64_t lo, int64_t hi) {
  std::mt19937_64 rng(seed);
  std::uniform_int_distribution<int64_t> dist(lo, hi);
  std::vector<FP> out(kCount);
  for (FP& v : out) v = FP::FromRaw(dist(rng));
  return out;
}

// Raw values with a uniformly random bit length and sign: every magnitude up to 2^47 rad.
std::vector<FP> WholeRangeInputs(uint64_t seed) {
  std::mt19937_64 rng(seed);
  std::vector<FP> out(kCount);
  for (FP& v : out) {
    int bits = static_cast<int>(rng() % 63) + 1;
    int64_t raw = static_cast<int64_t>(rng() >> (64 - bits));
    v = FP::FromRaw(rng() & 1 ? -raw : raw);
  }
  return out;
}

constexpr int64_t kGameRange = int64_t{1000} << 16;  // +-1000, a typical world coordinate
constexpr int64_t kFourPi = 823550;

template <typename Op>
void RunUnary(benchmark::State& state, const std::vector<FP>& a, Op op) {
  size_t i = 0;
  for (auto _ : state) {
    benchmark::DoNotOptimize(op(a[i]));
    i = (i + 1) & (kCount - 1);
  }
  state.SetItemsProcessed(state.iterations());
}

template <typename Op>
void RunBinary(benchmark::State& state, const std::vector<FP>& a, const std::vector<FP>& b, Op op) {
  size_t i = 0;
  for (auto _ : state) {
    benchmark::DoNotOptimize(op(a[i], b[i]));
    i = (i + 1) & (kCount - 1);
  }
  state.SetItemsProcessed(state.iterations());
}

void BM_Multiply(benchmark::State& state) {
  static const std::vector<FP> a = Inputs(1, -kGameRange, kGameRange), b = Inputs(2, -kGameRange, kGameRange);
  RunBinary(state, a, b, [](FP x, FP y) { return x * y; });
}
BENCHMARK(BM_Multiply);

void BM_Divide(benchmark::State& state) {
  static const std::vector<FP> a = Inputs(3, -kGameRange, kGameRange), b = Inputs(4, 1, kGameRange);
  RunBinary(state, a, b, [](FP x, FP y) { return x / y; });
}
BENCHMARK(BM_Divide);

void BM_Sqrt(benchmark::State& state) {
  static const std::vector<FP> a = Inputs(5, 0, kGameRange * 1000);
  RunUnary(state, a, [](FP x) { return FPMath::Sqrt(x); });
}
BENCHMARK(BM_Sqrt);

void BM_Sin(benchmark::State& state) {
  static const std::vector<FP> a = Inputs(6, -kFourPi, kFourPi);
  RunUnary(state, a, [](FP x) { return FPMath::Sin(x); });
}
BENCHMARK(BM_Sin);

void BM_SinWholeRange(benchmark::State& state) {
  static const std::vector<FP> a = WholeRangeInputs(7);
  RunUnary(state, a, [](FP x) { return FPMath::Sin(x); });
}
BENCHMARK(BM_SinWholeRange);

void BM_Cos(benchmark::State& state) {
  static const std::vector<FP> a = Inputs(8, -kFourPi, kFourPi);
  RunUnary(state, a, [](FP x) { return FPMath::Cos(x); });
}
BENCHMARK(BM_Cos);

void BM_Tan(benchmark::State& state) {
  static const std::vector<FP> a = Inputs(9, -kFourPi, kFourPi);
  RunUnary(state, a, [](FP x) { return FPMath::Tan(x); });
}
BENCHMARK(BM_Tan);

void BM_Atan2(benchmark::State& state) {
  static const std::vector<FP> y = Inputs(10, -kGameRange, kGameRange), x = Inputs(11, -kGameRange, kGameRange);
  RunBinary(state, y, x, [](FP a, FP b) { return FPMath::Atan2(a, b); });
}
BENCHMARK(BM_Atan2);

void BM_Asin(benchmark::State& state) {
  static const std::vector<FP> a = Inputs(12, -65536, 65536);
  RunUnary(state, a, [](FP x) { return FPMath::Asin(x); });
}
BENCHMARK(BM_Asin);

}  // namespace
