#include "Animator.h"

#include <fmt/core.h>

#include "platform/engine/App.h"
#include "platform/engine/Log.h"

namespace render {

void Animator::SetController(std::shared_ptr<const AnimatorController> controller) {
  history_.push_back({AnimatorCall::Kind::SetController, controller ? controller->Name : std::string(), 0});
  controller_ = std::move(controller);
  values_.clear();
  layers_.clear();
  if (!controller_) return;
  for (const auto& p : controller_->Parameters) {
    values_[p.Name] = p.Type == AnimatorController::ParameterType::Trigger ? 0.0f : p.Default;
  }
  for (const auto& layer : controller_->Layers) {
    layers_.push_back(Playing{layer.States.empty() ? nullptr : &layer.States.front(), 0});
  }
}

bool Animator::HasParameter(std::string_view name) const { return values_.find(name) != values_.end(); }

float Animator::value(std::string_view name) const {
  const auto it = values_.find(name);
  return it == values_.end() ? 0.0f : it->second;
}

void Animator::setParameter(AnimatorCall::Kind kind, std::string_view name, float value) {
  history_.push_back({kind, std::string(name), value});
  if (!controller_) return;
  auto it = values_.find(name);
  if (it == values_.end()) {
    engine::Log::Warning(fmt::format("Animator of \"{}\": parameter \"{}\" does not exist", Name(), name));
    return;
  }
  it->second = value;
}

void Animator::SetTrigger(std::string_view name) { setParameter(AnimatorCall::Kind::SetTrigger, name, 1); }
void Animator::ResetTrigger(std::string_view name) { setParameter(AnimatorCall::Kind::ResetTrigger, name, 0); }
void Animator::SetBool(std::string_view name, bool value) { setParameter(AnimatorCall::Kind::SetBool, name, value ? 1.0f : 0.0f); }
void Animator::SetFloat(std::string_view name, float value) { setParameter(AnimatorCall::Kind::SetFloat, name, value); }
void Animator::SetInteger(std::string_view name, int32_t value) {
  setParameter(AnimatorCall::Kind::SetInteger, name, static_cast<float>(value));
}

void Animator::Play(std::string_view state, int32_t layer, float normalizedTime) {
  history_.push_back({AnimatorCall::Kind::Play, std::string(state), static_cast<float>(layer)});
  if (!controller_) return;
  const auto& layers = controller_->Layers;
  for (size_t l = 0; l < layers.size(); ++l) {
    if (layer >= 0 && static_cast<size_t>(layer) != l) continue;
    for (const auto& s : layers[l].States) {
      if (s.Name != state) continue;
      layers_[l] = Playing{&s, normalizedTime};
      return;
    }
  }
  engine::Log::Warning(fmt::format("Animator of \"{}\": state \"{}\" could not be found", Name(), state));
}

AnimatorStateInfo Animator::GetCurrentStateInfo(int32_t layer) const {
  if (layer < 0 || static_cast<size_t>(layer) >= layers_.size() || !layers_[static_cast<size_t>(layer)].State) return {};
  const Playing& p = layers_[static_cast<size_t>(layer)];
  return {p.State->Name, p.NormalizedTime, p.State->Length};
}

AnimatorStateInfo Animator::GetNextStateInfo(int32_t layer) const {
  if (layer < 0 || static_cast<size_t>(layer) >= layers_.size() || !layers_[static_cast<size_t>(layer)].Next) return {};
  const Playing& p = layers_[static_cast<size_t>(layer)];
  return {p.Next->Name, p.NextNormalizedTime, p.Next->Length};
}

std::vector<std::string> Animator::Triggers() const {
  std::vector<std::string> names;
  for (const auto& call : history_) {
    if (call.What == AnimatorCall::Kind::SetTrigger) names.push_back(call.Name);
  }
  return names;
}

namespace {

void advance(const AnimatorController::State* state, float& normalizedTime, float dt) {
  if (state && state->Length > 0) normalizedTime += dt / state->Length;
}

}  // namespace

void Animator::Update() {
  const float dt = static_cast<float>(GetApp().Time().DeltaTime()) * Speed;
  for (size_t l = 0; l < layers_.size(); ++l) step(l, dt);
}

void Animator::step(size_t layer, float dt) {
  Playing& p = layers_[layer];
  advance(p.State, p.NormalizedTime, dt);
  if (p.Next) {
    advance(p.Next, p.NextNormalizedTime, dt);
    p.TransitionTime += dt;
    if (p.TransitionTime < p.TransitionDuration) return;
    p = Playing{p.Next, p.NextNormalizedTime};
  }
  startTransition(layer);
}

bool Animator::holds(const AnimatorController::Condition& condition) const {
  const auto it = values_.find(condition.Parameter);
  if (it == values_.end()) return false;
  return condition.When == AnimatorController::Condition::Mode::If ? it->second != 0 : it->second == 0;
}

void Animator::startTransition(size_t layer) {
  const AnimatorController::Layer& authored = controller_->Layers[layer];
  Playing& p = layers_[layer];
  for (const AnimatorController::Transition& t : authored.Transitions) {
    const bool leaves = t.From.empty() ? !p.State || p.State->Name != t.To : p.State && p.State->Name == t.From;
    if (!leaves) continue;
    bool all = true;
    for (const auto& condition : t.Conditions) all = all && holds(condition);
    if (!all) continue;
    const AnimatorController::State* target = nullptr;
    for (const auto& s : authored.States)
      if (!target && s.Name == t.To) target = &s;
    if (!target) continue;
    // The triggers that let it through are spent.
    for (const auto& condition : t.Conditions) {
      for (const auto& parameter : controller_->Parameters)
        if (parameter.Name == condition.Parameter && parameter.Type == AnimatorController::ParameterType::Trigger)
          values_[parameter.Name] = 0;
    }
    if (t.Duration <= 0)
      p = Playing{target, 0};
    else
      p = Playing{p.State, p.NormalizedTime, target, 0, 0, t.Duration};
    return;
  }
}

}  // namespace render
