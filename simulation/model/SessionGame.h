#pragma once
// The game's side of the kit's session: its input record in the network form.
#include "platform/simkit/LocalSession.h"
#include "simulation/model/Input.h"

namespace Sim {

class SessionGame final : public simkit::SessionGame {
 public:
  size_t MaxInputBytes() const override { return Input::MAX_ENCODED_BYTES; }
  // Decodes with Input::Read and stores through Frame::SetPlayerInput into the player's slot.
  void ApplyInput(simkit::Frame& frame, simkit::PlayerRef player, simkit::BitStream& input) override;
};

}  // namespace Sim
