#pragma once
// An animator: its controller's parameters (triggers, bools, floats, ints), a speed, and the
// state each layer plays, with its normalized time (0 at the state's start, 1 after one length),
// which advances with the scaled frame time times Speed.
//
// Every call that asks something of the animator is kept in History, in order, for tests. With a
// controller, only its parameters hold values: setting another logs a warning (the call is still
// in History). Without a controller nothing plays and nothing holds a value, silently: models
// made in tests need no controller for their triggers to be seen. A trigger stays set until
// ResetTrigger or until a transition it lets through is taken. Setting a controller starts over
// from its defaults and each layer's first state.
//
// Transitions: once per frame, after the times advance, a layer that is not in a transition takes
// the first of its controller's transitions that leaves its state and whose conditions hold. The
// target becomes the layer's next state, from its start, and both advance until the transition's
// duration has passed (scaled, times Speed); then the next state is the current one. A duration of
// 0 changes the state at once. Play ends a layer's transition.
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "AnimatorController.h"
#include "platform/engine/Behaviour.h"

namespace render {

struct AnimatorCall {
  enum class Kind { SetTrigger, ResetTrigger, SetBool, SetFloat, SetInteger, Play, SetController };
  Kind What;
  std::string Name;  // parameter, state or controller
  float Value = 0;   // bool 0/1, float, int; for Play the layer
  bool operator==(const AnimatorCall&) const = default;
};

struct AnimatorStateInfo {
  std::string Name;  // empty when the layer plays nothing
  float NormalizedTime = 0;
  float Length = 0;
  bool IsName(std::string_view name) const { return !Name.empty() && Name == name; }
};

class Animator : public engine::Behaviour {
 public:
  float Speed = 1;

  const std::shared_ptr<const AnimatorController>& Controller() const { return controller_; }
  void SetController(std::shared_ptr<const AnimatorController> controller);

  bool HasParameter(std::string_view name) const;
  void SetTrigger(std::string_view name);
  void ResetTrigger(std::string_view name);
  bool IsTriggerSet(std::string_view name) const { return value(name) != 0; }
  void SetBool(std::string_view name, bool value);
  bool GetBool(std::string_view name) const { return value(name) != 0; }
  void SetFloat(std::string_view name, float value);
  float GetFloat(std::string_view name) const { return value(name); }
  void SetInteger(std::string_view name, int32_t value);
  int32_t GetInteger(std::string_view name) const { return static_cast<int32_t>(value(name)); }

  // Plays `state` on `layer` (-1: the first layer that has it) from `normalizedTime`. An unknown
  // state logs a warning and changes nothing.
  void Play(std::string_view state, int32_t layer = -1, float normalizedTime = 0);
  AnimatorStateInfo GetCurrentStateInfo(int32_t layer) const;
  // The state a transition on `layer` is entering; empty when the layer is in none.
  AnimatorStateInfo GetNextStateInfo(int32_t layer) const;
  bool IsInTransition(int32_t layer) const { return !GetNextStateInfo(layer).Name.empty(); }
  int32_t LayerCount() const { return static_cast<int32_t>(layers_.size()); }

  const std::vector<AnimatorCall>& History() const { return history_; }
  // The names given to SetTrigger, in order.
  std::vector<std::string> Triggers() const;
  void ClearHistory() { history_.clear(); }

 protected:
  void Update() override;

 private:
  struct Playing {
    const AnimatorController::State* State = nullptr;
    float NormalizedTime = 0;
    const AnimatorController::State* Next = nullptr;  // the transition's target, if any
    float NextNormalizedTime = 0;
    float TransitionTime = 0;  // seconds into the transition, times Speed
    float TransitionDuration = 0;
  };
  void step(size_t layer, float dt);
  void startTransition(size_t layer);
  bool holds(const AnimatorController::Condition& condition) const;
  void setParameter(AnimatorCall::Kind kind, std::string_view name, float value);
  float value(std::string_view name) const;

  std::shared_ptr<const AnimatorController> controller_;
  std::map<std::string, float, std::less<>> values_;
  std::vector<Playing> layers_;
  std::vector<AnimatorCall> history_;
};

}  // namespace render
