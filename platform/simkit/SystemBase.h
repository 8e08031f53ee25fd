#pragma once
// A system of the fixed list a match runs. Systems hold no state of their own: everything lives in
// the frame. The list's order is fixed; system i runs while bit i of the frame's system bits is set.
//
// Calls, in order:
//   OnInit(frame)   once when the match starts, for every system in list order, whatever its bit
//   Update(frame)   every tick, for each system whose bit is set when its turn comes (a switch made
//                   by an earlier system in the same tick takes effect in that tick)
#include <string_view>

namespace simkit {

class Frame;

class SystemBase {
 public:
  virtual ~SystemBase() = default;
  virtual std::string_view Name() const = 0;
  virtual void OnInit(Frame&) {}
  virtual void Update(Frame&) {}
};

}  // namespace simkit
