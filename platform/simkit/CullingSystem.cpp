#include "CullingSystem.h"

#include "Frame.h"
#include "FrameContext.h"

namespace simkit {

namespace {

// Whether `p` lies outside the circle, exactly: squares of raw values in 128 bits cannot overflow.
bool Outside(FPVector2 p, FPVector2 center, FP radius) {
  const __int128 dx = static_cast<__int128>(p.X.RawValue) - center.X.RawValue;
  const __int128 dy = static_cast<__int128>(p.Y.RawValue) - center.Y.RawValue;
  const __int128 r = radius.RawValue;
  // Each square fits in 2^128 / 4; their sum fits unsigned.
  const unsigned __int128 distance = static_cast<unsigned __int128>(dx * dx) + static_cast<unsigned __int128>(dy * dy);
  return distance > static_cast<unsigned __int128>(r * r);
}

}  // namespace

void CullingSystem::Update(Frame& frame) {
  const FrameContext* context = frame.Context();
  if (!context || !context->Hooks.Culling.Active) return;
  const CullingState& area = context->Hooks.Culling;
  const FrameHooks::PositionFn& position = context->Hooks.Position;
  const int32_t bound = frame.EntityIndexBound();
  for (int32_t i = 0; i < bound; ++i) {
    const EntityRef entity = frame.EntityAtIndex(i);
    if (entity.IsNone() || !frame.IsCullable(entity)) continue;
    FPVector2 at;
    const bool culled = position && position(frame, entity, at) && Outside(at, area.Center, area.Radius);
    frame.SetCulled(entity, culled);
  }
}

}  // namespace simkit
