#pragma once
// The game's side of the kit's session: its input record in the network form.
#include "platform/simkit/LocalSession.h"
#include "simulation/model/Input.h"

namespace Sim {

class SessionGame final : public simkit::SessionGame {
 public:
  // A match holds at most MaxUnits players, humans and bots together (its frames' capacities are
  // worked out for them, content/README.md): `bots` of them are the set-up record's.
  static constexpr int32_t MaxUnits = Input::MAX_COUNT;
  explicit SessionGame(int32_t bots = 0) : bots_(bots < 0 ? 0 : bots) {}

  size_t MaxInputBytes() const override { return Input::MAX_ENCODED_BYTES; }
  int32_t MaxPlayerCount() const override { return MaxUnits - bots_; }
  // Decodes with Input::Read and stores through Frame::SetPlayerInput into the player's slot.
  void ApplyInput(simkit::Frame& frame, simkit::PlayerRef player, simkit::BitStream& input) override;

 private:
  int32_t bots_;
};

}  // namespace Sim
