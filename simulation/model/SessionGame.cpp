/*
 * Passes decoded network input to the game's frame; the session's frames must be Sim::Frame
 * objects.
 */
#include "simulation/model/SessionGame.h"

#include "simulation/model/Frame.h"

namespace Sim {

void SessionGame::ApplyInput(simkit::Frame& frame, simkit::PlayerRef player, simkit::BitStream& input) {
  static_cast<Frame&>(frame).SetPlayerInput(player.Slot(), Input::Read(input));
}

}  // namespace Sim
