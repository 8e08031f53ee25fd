#pragma once
// A fault that stops the match: a capacity exceeded, a rule touching what does not exist. The
// runner catches it and stops with its message; no write ever goes outside the frame's block.
#include <stdexcept>
#include <string>

namespace simkit {

class SimulationError : public std::runtime_error {
 public:
  explicit SimulationError(const std::string& message) : std::runtime_error(message) {}
};

}  // namespace simkit
