#include "FPVector2.h"

#include "FPMath.h"

namespace simkit {

FP FPVector2::Magnitude() const { return FPMath::Sqrt(SqrMagnitude()); }

FPVector2 FPVector2::Normalized() const {
  FP length = Magnitude();
  if (length.RawValue == 0) return {};
  return {X / length, Y / length};
}

FPVector2 FPVector2::ClampMagnitude(FPVector2 v, FP maxLength) {
  if (v.SqrMagnitude() <= maxLength * maxLength) return v;
  return v.Normalized() * maxLength;
}

FPVector2 FPVector2::MoveTowards(FPVector2 current, FPVector2 target, FP maxDistance) {
  FPVector2 delta = target - current;
  FP distance = delta.Magnitude();
  if (distance <= maxDistance || distance.RawValue == 0) return target;
  return current + delta / distance * maxDistance;
}

FPVector2 FPVector2::Rotate(FPVector2 v, FP radians) {
  __int128 s = FPMath::Sin(radians).RawValue;
  __int128 c = FPMath::Cos(radians).RawValue;
  // |component| < 2^63 and |sin|, |cos| <= 2^16: each sum is below 2^80.
  __int128 x = v.X.RawValue * c - v.Y.RawValue * s;
  __int128 y = v.X.RawValue * s + v.Y.RawValue * c;
  // Nearest raw value, ties away from zero, so Rotate(-v, a) == -Rotate(v, a).
  auto round = [](__int128 sum) {
    constexpr __int128 half = __int128{1} << (FP::Precision - 1);
    __int128 magnitude = ((sum < 0 ? -sum : sum) + half) >> FP::Precision;
    return FP::FromRaw(static_cast<int64_t>(sum < 0 ? -magnitude : magnitude));
  };
  return {round(x), round(y)};
}

namespace {

// Cross (a.X b.Y - a.Y b.X) and dot products of the raw values, exact in 128 bits. Each product is
// at most 2^126, so a sum of two can reach 2^127: when any product exceeds 2^125 all four are halved
// first (only the ratio of cross to dot matters for the angle).
struct CrossDot {
  __int128 Cross;
  __int128 Dot;
};
CrossDot ExactCrossDot(FPVector2 a, FPVector2 b) {
  __int128 xy = static_cast<__int128>(a.X.RawValue) * b.Y.RawValue;
  __int128 yx = static_cast<__int128>(a.Y.RawValue) * b.X.RawValue;
  __int128 xx = static_cast<__int128>(a.X.RawValue) * b.X.RawValue;
  __int128 yy = static_cast<__int128>(a.Y.RawValue) * b.Y.RawValue;
  constexpr __int128 limit = __int128{1} << 125;
  auto large = [&](__int128 p) { return p > limit || p < -limit; };
  if (large(xy) || large(yx) || large(xx) || large(yy)) {
    xy >>= 1;
    yx >>= 1;
    xx >>= 1;
    yy >>= 1;
  }
  return {xy - yx, xx + yy};
}

}  // namespace

FP FPVector2::Radians(FPVector2 a, FPVector2 b) {
  CrossDot p = ExactCrossDot(a, b);
  return FPMath::Atan2Wide(p.Cross < 0 ? -p.Cross : p.Cross, p.Dot);
}

FP FPVector2::RadiansSigned(FPVector2 a, FPVector2 b) {
  CrossDot p = ExactCrossDot(a, b);
  return FPMath::Atan2Wide(p.Cross, p.Dot);
}

}  // namespace simkit
