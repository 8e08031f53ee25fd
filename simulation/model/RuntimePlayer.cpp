/*
 * Carries a player's set-up record to and from bytes. Both byte-array functions go through
 * SerializeUserData, so encoding and decoding agree on the field order.
 */
#include "RuntimePlayer.h"

namespace Sim {

void RuntimePlayer::Serialize(simkit::BitStream& stream) { SerializeUserData(stream); }

void RuntimePlayer::SerializeUserData(simkit::BitStream& stream) {
  // The order of these calls is the wire format; moving one breaks exchange with peers that still
  // use the old order.
  stream.Serialize(Name);
  stream.Serialize(RobotType);
  stream.Serialize(RobotLevel);
  stream.Serialize(RobotSkin);
  stream.Serialize(RobotTrophy);
  stream.Serialize(PilotType);
  stream.Serialize(PilotLevel);
  stream.Serialize(PilotSkin);
  stream.Serialize(PilotTrophy);
  stream.Serialize(StartPosition);
}

simkit::Result<std::vector<uint8_t>> RuntimePlayer::ToByteArray(const RuntimePlayer& player) {
  simkit::BitStream stream = simkit::BitStream::ForWriting(MaxEncodedBytes);
  RuntimePlayer copy = player;  // Serialize takes a mutable record (it also reads)
  copy.SerializeUserData(stream);
  // One check after the last field covers them all, which relies on the stream remembering an
  // earlier failure.
  if (stream.Failed()) {
    return simkit::Result<std::vector<uint8_t>>::Fail("RuntimePlayer cannot be encoded: " +
                                                      stream.Error());
  }
  return stream.UsedBytes();
}

simkit::Result<RuntimePlayer> RuntimePlayer::FromByteArray(std::span<const uint8_t> bytes) {
  simkit::BitStream stream = simkit::BitStream::ForReading(bytes);
  RuntimePlayer player;
  // Reading overwrites the defaults field by field.
  player.SerializeUserData(stream);
  if (stream.Failed()) {
    return simkit::Result<RuntimePlayer>::Fail("RuntimePlayer bytes refused: " + stream.Error());
  }
  return player;
}

}  // namespace Sim
