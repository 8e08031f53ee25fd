#pragma once
#include "simulation/systems/SystemMainThread.h"

namespace Sim {

// Match progress. At start-up it switches the systems on or off by mode; a Solo match then waits
// in Ready until GameTime exceeds 3 s, and turns Playing with the match systems on. All its state
// is in the globals (GameState, GameTime).
class GameProgressSystem final : public SystemMainThread {
 public:
  std::string_view Name() const override { return "GameProgressSystem"; }
  void OnInit(Frame& f) override;
  void Update(Frame& f) override;

  // Length of the Ready countdown (raw 196608); Playing starts once GameTime is strictly greater.
  static constexpr simkit::FP ReadyTime = simkit::FP::FromRaw(3 * 65536);
};

}  // namespace Sim
