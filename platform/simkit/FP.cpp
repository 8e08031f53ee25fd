#include "FP.h"

#include <bit>

namespace simkit::FPMath {

namespace {

uint64_t ISqrt64(uint64_t n) {
  if (n < 2) return n;
  // Start above the root (2^ceil(bits/2)) and run Newton's iteration down to the floor.
  int bits = 64 - std::countl_zero(n);
  uint64_t x = uint64_t{1} << ((bits + 1) / 2);
  for (;;) {
    uint64_t y = (x + n / x) >> 1;
    if (y >= x) return x;
    x = y;
  }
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
