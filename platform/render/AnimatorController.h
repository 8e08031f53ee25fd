#pragma once
// What an animator plays: its parameters with their kinds and defaults, and its layers of states
// with their lengths and the transitions between them. A state changes when code plays one
// (Animator::Play) or when a transition's conditions hold (Animator.h).
#include <string>
#include <vector>

namespace render {

struct AnimatorController {
  enum class ParameterType { Float, Int, Bool, Trigger };
  struct Parameter {
    std::string Name;
    ParameterType Type = ParameterType::Trigger;
    float Default = 0;  // a bool's default is true when not 0
  };
  struct State {
    std::string Name;
    float Length = 1;  // seconds at speed 1
  };
  // A condition on a bool (true for If, false for IfNot) or a trigger (set, for If).
  struct Condition {
    enum class Mode { If, IfNot };
    std::string Parameter;
    Mode When = Mode::If;
  };
  // From `From` (empty: any state but `To`) to `To` once every condition holds, blending over
  // Duration seconds at speed 1.
  struct Transition {
    std::string From;
    std::string To;
    std::vector<Condition> Conditions;
    float Duration = 0.25f;
  };
  struct Layer {
    std::string Name;
    std::vector<State> States;  // the first is where the layer starts
    std::vector<Transition> Transitions{};  // the first that applies is taken
  };

  std::string Name;
  std::vector<Parameter> Parameters;
  std::vector<Layer> Layers;
};

}  // namespace render
