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
  const auto high = static_cast<uint64_t>(n >> 64);
  if (high == 0) return ISqrt64(static_cast<uint64_t>(n));
  // The same scheme with the extended-precision root (a 64-bit mantissa: within a unit or two of
  // the answer), corrected by exact 128-bit products; no division.
  constexpr uint64_t kRootMax = ~uint64_t{0};  // floor(sqrt(2^128 - 1))
  const long double guess = std::sqrt(static_cast<long double>(n));
  uint64_t r = guess >= 18446744073709551615.0L ? kRootMax : static_cast<uint64_t>(guess);
  using U128 = unsigned __int128;
  while (static_cast<U128>(r) * r > n) --r;
  while (r < kRootMax && static_cast<U128>(r + 1) * (r + 1) <= n) ++r;
  return r;
}

FP Sqrt(FP v) {
  if (v.RawValue <= 0) return FP::FromRaw(0);
  return FP::FromRaw(static_cast<int64_t>(ISqrt128(static_cast<unsigned __int128>(v.RawValue) << FP::Precision)));
}

}  // namespace simkit::FPMath
