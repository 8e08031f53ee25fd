#include "Behaviour.h"

#include <algorithm>

#include "App.h"
#include "GameObject.h"

namespace engine {

void Behaviour::SetEnabled(bool enabled) {
  if (enabled_ == enabled) return;
  enabled_ = enabled;
  GetApp().reconcile(*this);
}

bool Behaviour::canHostRoutines() const {
  const GameObject& o = GetGameObject();
  return awake_ && enabled_ && !inBuild_ && IsAlive() && !o.destroyed_ && o.ActiveInHierarchy();
}

RoutineHandle Behaviour::StartRoutine(Routine routine) { return GetApp().scheduler_.Start(*this, std::move(routine)); }

void Behaviour::StopRoutine(const RoutineHandle& routine) { GetApp().scheduler_.Stop(routine, this); }

void Behaviour::StopAllRoutines() { GetApp().scheduler_.StopAll(*this); }

Behaviour::TimedCallId Behaviour::Invoke(std::function<void()> call, double delaySeconds) {
  App& app = GetApp();
  if (!IsAlive() || GetGameObject().destroyed_) return 0;
  return app.timedCalls_.Add(*this, app.Time().TimeSinceStart() + std::max(0.0, delaySeconds), std::move(call));
}

void Behaviour::CancelInvoke(TimedCallId id) { GetApp().timedCalls_.Cancel(*this, id); }

void Behaviour::CancelInvoke() { GetApp().timedCalls_.CancelAll(*this); }

bool Behaviour::IsInvoking() const { return GetApp().timedCalls_.HasAny(*this); }

}  // namespace engine
