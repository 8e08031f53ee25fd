#include "Tween.h"

#include <cmath>

namespace tween {

Tween& Tween::SetEase(Ease ease) {
  if (state_) state_->Curve = ease;
  return *this;
}

Tween& Tween::SetDelay(double seconds) {
  if (state_ && !state_->Started) state_->DelayLeft = seconds > 0 ? seconds : 0;
  return *this;
}

Tween& Tween::SetYoyoLoops(int32_t count) {
  if (state_) state_->Loops = count < 0 ? -1 : (count == 0 ? 1 : count);
  return *this;
}

Tween& Tween::SetUnscaled(bool unscaled) {
  if (state_) state_->Unscaled = unscaled;
  return *this;
}

Tween& Tween::OnComplete(std::function<void()> call) {
  if (state_) state_->Completed = std::move(call);
  return *this;
}

Tween& Tween::SetTarget(const void* target) {
  if (state_) {
    state_->Target = target;
    state_->WatchesTarget = false;
    state_->TargetLife.Reset();
  }
  return *this;
}

Tween& Tween::SetTarget(const engine::Object* target) {
  if (state_) {
    state_->Target = target;
    state_->WatchesTarget = target != nullptr;
    state_->TargetLife = const_cast<engine::Object*>(target);
  }
  return *this;
}

void Tween::Kill(bool complete) {
  if (!state_ || state_->Finished) return;
  if (complete) {
    TweenManager::finish(*state_);
  } else {
    state_->Finished = true;
  }
}

Tween TweenManager::add(std::function<void()> capture, std::function<void(float)> apply, double duration) {
  auto s = std::make_shared<detail::TweenState>();
  s->Duration = duration > 0 ? duration : 0;
  s->MadeInFrame = app_.Time().FrameCount();
  s->Capture = std::move(capture);
  s->Apply = std::move(apply);
  tweens_.push_back(s);
  return Tween(std::move(s));
}

namespace {

// Where run `run` (0 first) leaves the value: forward runs end at the end, backward ones at the start.
float RunEnd(int32_t run) { return run % 2 == 0 ? 1.0f : 0.0f; }

}  // namespace

void TweenManager::finish(detail::TweenState& s) {
  if (s.Finished) return;
  if (!s.Started) {
    s.Started = true;
    s.Capture();
  }
  s.Apply(s.Loops < 0 ? 1.0f : RunEnd(s.Loops - 1));
  s.Finished = true;
  // Moved out first: the call may make or kill tweens, this one included.
  if (std::function<void()> call = std::move(s.Completed)) call();
}

void TweenManager::advance(detail::TweenState& s, double dt) {
  if (s.DelayLeft > 0) {
    s.DelayLeft -= dt;
    if (s.DelayLeft > 0) return;
    dt = -s.DelayLeft;  // what is left of this frame after the delay
    s.DelayLeft = 0;
  }
  if (!s.Started) {
    s.Started = true;
    s.Capture();
  }
  s.Position += dt;
  if (s.Duration <= 0) {
    finish(s);
    return;
  }
  const double runs = std::floor(s.Position / s.Duration);
  if (s.Loops >= 0 && runs >= s.Loops) {
    finish(s);
    return;
  }
  const auto run = static_cast<int64_t>(runs);
  const auto t = static_cast<float>((s.Position - runs * s.Duration) / s.Duration);
  s.Apply(Evaluate(s.Curve, run % 2 == 0 ? t : 1 - t));
}

void TweenManager::AfterUpdate() {
  const engine::Time& time = app_.Time();
  const int64_t frame = time.FrameCount();
  // Tweens made meanwhile (by a completion call) wait for the next frame.
  const size_t count = tweens_.size();
  for (size_t i = 0; i < count; ++i) {
    std::shared_ptr<detail::TweenState> s = tweens_[i];
    if (s->Finished || s->MadeInFrame == frame) continue;
    if (s->WatchesTarget && !s->TargetLife) {
      s->Finished = true;
      continue;
    }
    advance(*s, s->Unscaled ? time.UnscaledDeltaTime() : time.DeltaTime());
  }
  std::erase_if(tweens_, [](const std::shared_ptr<detail::TweenState>& s) { return s->Finished; });
}

int32_t TweenManager::Kill(const void* target, bool complete) {
  int32_t killed = 0;
  // A copy: completion calls may make tweens.
  const std::vector<std::shared_ptr<detail::TweenState>> all = tweens_;
  for (const auto& s : all) {
    if (s->Finished || s->Target != target) continue;
    ++killed;
    Tween(s).Kill(complete);
  }
  return killed;
}

int32_t TweenManager::Count(const void* target) const {
  int32_t n = 0;
  for (const auto& s : tweens_) n += !s->Finished && s->Target == target ? 1 : 0;
  return n;
}

int32_t TweenManager::Count() const {
  int32_t n = 0;
  for (const auto& s : tweens_) n += s->Finished ? 0 : 1;
  return n;
}

Tween LocalMove(engine::GameObject& object, engine::Vector3 end, double duration) {
  engine::Ref<engine::GameObject> ref(&object);
  return To<engine::Vector3>(
             object.GetApp(), [ref] { return ref->LocalPosition(); },
             [ref](engine::Vector3 v) { ref->SetLocalPosition(v); }, end, duration)
      .SetTarget(static_cast<const engine::Object*>(&object));
}

Tween Move(engine::GameObject& object, engine::Vector3 end, double duration) {
  engine::Ref<engine::GameObject> ref(&object);
  return To<engine::Vector3>(
             object.GetApp(), [ref] { return ref->Position(); }, [ref](engine::Vector3 v) { ref->SetPosition(v); },
             end, duration)
      .SetTarget(static_cast<const engine::Object*>(&object));
}

Tween Scale(engine::GameObject& object, engine::Vector3 end, double duration) {
  engine::Ref<engine::GameObject> ref(&object);
  return To<engine::Vector3>(
             object.GetApp(), [ref] { return ref->LocalScale(); },
             [ref](engine::Vector3 v) { ref->SetLocalScale(v); }, end, duration)
      .SetTarget(static_cast<const engine::Object*>(&object));
}

}  // namespace tween
