#pragma once
// Seeded random generator of a match: PCG32 (64-bit LCG state, XSH-RR output). It lives inside the
// frame's globals and is copied with them byte for byte, so it is a plain 16-byte record with no
// constructor; make one with FromSeed.
#include <cstdint>
#include <type_traits>

#include "FP.h"

namespace simkit {

struct RNGSession {
  uint64_t State;
  uint64_t Inc;  // stream increment, always odd

  // LCG multiplier of PCG32.
  static constexpr uint64_t Multiplier = 6364136223846793005ULL;
  // Stream selector used for every match (initseq of the PCG32 seeding); the seed picks the state.
  static constexpr uint64_t StreamSequence = 0xda3e39cb94b95bdbULL;

  // PCG32 seeding (pcg32_srandom_r) with initstate = seed sign-extended to 64 bits and
  // initseq = StreamSequence.
  static RNGSession FromSeed(int32_t seed);

  // Next 32-bit output; one step.
  uint32_t Next();
  // FP in [0, 1): raw Next() >> 16 (16 random fraction bits); one step.
  FP NextFP();
  // Integer in [lo, hi) where lo = min(a, b), hi = max(a, b): lo + (Next() * (hi - lo)) >> 32,
  // in 64-bit arithmetic. Exactly one step when a != b; a == b returns a and takes no step.
  int32_t Next(int32_t a, int32_t b);
  // FP in [lo, hi) where lo = min(a, b), hi = max(a, b): lo + (hi - lo) * NextFP(), the product
  // taken on raw values as ((hi - lo) * (Next() >> 16)) >> 16 in 128-bit unsigned arithmetic, so
  // any span up to the whole FP range is exact. Exactly one step when a != b; a == b returns a and
  // takes no step.
  FP Next(FP a, FP b);
};

static_assert(sizeof(RNGSession) == 16);
static_assert(std::is_standard_layout_v<RNGSession>);
static_assert(std::is_trivially_copyable_v<RNGSession>);
static_assert(std::is_trivially_default_constructible_v<RNGSession>);

}  // namespace simkit
