#pragma once
// Signals: synchronous calls from one rule into every enabled system that handles them.
//
// A signal is an interface with one method; a system handles it by implementing the interface.
// Each signal interface is registered once per process (RegisterSignal<I>), before the match's
// FrameContext is made; the context then lists, per signal, the systems that implement it in
// system order. Raising walks that list and calls each system whose bit is set at that moment,
// so a disabled system is skipped, and each handler runs to its end before the raiser returns.
#include <cstdint>

#include "EntityRef.h"
#include "Frame.h"
#include "FrameContext.h"
#include "SignalRegistry.h"
#include "SimulationError.h"

namespace simkit {

// Calls `method` with `args` on every enabled system that implements I, in system order.
template <class I, class... P, class... A>
void RaiseSignal(Frame& frame, void (I::*method)(P...), A&&... args) {
  const int32_t index = SignalTypeId<I>::Value;
  if (index < 0) throw SimulationError("signal raised before it was registered");
  for (const SignalHandler& h : frame.Context()->SignalHandlers(index)) {
    if (frame.SystemBits().IsSet(h.System)) (static_cast<I*>(h.Handler)->*method)(args...);
  }
}

// The kit's own signals.

// A player's set-up record arrived: raised at the start of the first tick after it was sent,
// before the systems update, with the frame already holding the record (Frame::PlayerDataOf).
class ISignalOnPlayerDataSet {
 public:
  virtual ~ISignalOnPlayerDataSet() = default;
  virtual void OnPlayerDataSet(Frame& frame, PlayerRef player) = 0;
};

}  // namespace simkit
