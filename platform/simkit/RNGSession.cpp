#include "RNGSession.h"

namespace simkit {

RNGSession RNGSession::FromSeed(int32_t seed) {
  RNGSession rng;
  rng.State = 0;
  rng.Inc = (StreamSequence << 1) | 1u;
  rng.Next();
  rng.State += static_cast<uint64_t>(static_cast<int64_t>(seed));
  rng.Next();
  return rng;
}

uint32_t RNGSession::Next() {
  const uint64_t old = State;
  State = old * Multiplier + Inc;
  const uint32_t xorshifted = static_cast<uint32_t>(((old >> 18) ^ old) >> 27);
  const uint32_t rot = static_cast<uint32_t>(old >> 59);
  return (xorshifted >> rot) | (xorshifted << ((32u - rot) & 31u));
}

FP RNGSession::NextFP() { return FP::FromRaw(static_cast<int64_t>(Next() >> 16)); }

int32_t RNGSession::Next(int32_t a, int32_t b) {
  if (a == b) return a;
  const int64_t lo = a < b ? a : b;
  const int64_t hi = a < b ? b : a;
  const uint64_t span = static_cast<uint64_t>(hi - lo);  // 1 .. 2^32 - 1
  const uint64_t offset = (static_cast<uint64_t>(Next()) * span) >> 32;
  return static_cast<int32_t>(lo + static_cast<int64_t>(offset));
}

FP RNGSession::Next(FP a, FP b) {
  if (a == b) return a;
  const FP lo = a < b ? a : b;
  const FP hi = a < b ? b : a;
  // Differences of raw values wrap in unsigned arithmetic to the true span (< 2^64).
  const uint64_t span = static_cast<uint64_t>(hi.RawValue) - static_cast<uint64_t>(lo.RawValue);
  const uint64_t fraction = Next() >> 16;
  const uint64_t offset =
      static_cast<uint64_t>((static_cast<unsigned __int128>(span) * fraction) >> 16);
  return FP::FromRaw(static_cast<int64_t>(static_cast<uint64_t>(lo.RawValue) + offset));
}

}  // namespace simkit
