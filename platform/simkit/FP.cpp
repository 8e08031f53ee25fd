#include "FP.h"

#include <bit>
#include <cmath>

namespace simkit::FPMath {

namespace {

// The floor of the square root: the hardware's double-precision root as a first guess (within a
// few units of the answer for any 64-bit n), then corrected by exact integer tests, so the result
// is the exact floor whatever the guess's rounding.
uint64_t ISqrt64(uint64_t n) {
  if (n < 2) return n;
  uint64_t r = static_cast<uint64_t>(std::sqrt(static_cast<double>(n)));
  constexpr uint64_t kRootMax = 0xffffffffULL;  // floor(sqrt(2^64 - 1))
  if (r > kRootMax) r = kRootMax;
  while (r * r > n) --r;
  while (r < kRootMax && (r + 1) * (r + 1) <= n) ++r;
  return r;
}

}  // namespace

uint64_t ISqrt128(unsigned __int128 n) {
  uint64_t high = static_cast<uint64_t>(n >> 64);
  if (high == 0) return ISqrt64(static_cast<uint64_t>(n));
  int bits = 128 - std::countl_zero(high);
  unsigned __int128 x = static_cast<unsigned __int128>(1) << ((bits + 1) / 2);
  for (;;) {
    unsigned __int128 y = (x + n / x) >> 1;
    if (y >= x) return static_cast<uint64_t>(x);
    x = y;
  }
}

FP Sqrt(FP v) {
  if (v.RawValue <= 0) return FP::FromRaw(0);
  return FP::FromRaw(static_cast<int64_t>(ISqrt128(static_cast<unsigned __int128>(v.RawValue) << FP::Precision)));
}

}  // namespace simkit::FPMath
