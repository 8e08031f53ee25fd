#pragma once
// What an animator plays: its parameters with their kinds and defaults, and its layers of states
// with their lengths. Authored content; headless there are no transitions between states: a state
// changes when code plays one (Animator::Play).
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
  struct Layer {
    std::string Name;
    std::vector<State> States;  // the first is where the layer starts
  };

  std::string Name;
  std::vector<Parameter> Parameters;
  std::vector<Layer> Layers;
};

}  // namespace render
