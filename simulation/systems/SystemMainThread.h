#pragma once
// Base of the game's systems: the kit's system calls, with the game's frame.
#include "platform/simkit/SystemBase.h"
#include "simulation/model/Frame.h"

namespace Sim {

class SystemMainThread : public simkit::SystemBase {
 public:
  void OnInit(simkit::Frame& f) final { OnInit(static_cast<Frame&>(f)); }
  void Update(simkit::Frame& f) final { Update(static_cast<Frame&>(f)); }

  virtual void OnInit(Frame&) {}
  virtual void Update(Frame&) {}
};

}  // namespace Sim
