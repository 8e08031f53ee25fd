#include "FPVector2.h"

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

}  // namespace simkit
