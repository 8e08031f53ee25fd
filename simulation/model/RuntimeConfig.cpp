/*
 * Carries the match set-up to and from bytes with one routine for both directions. ToByteArray and
 * FromByteArray open the stream and turn its failure into an error result; Serialize handles the
 * ids and leaves mode and bots to SerializeUserData.
 */
#include "RuntimeConfig.h"

#include <utility>

namespace Sim {

namespace {

template <class T>
void ResizeTo(std::vector<T>& array, size_t count) {
  if (array.size() != count) array.resize(count);
}

}  // namespace

void RuntimeConfig::Serialize(simkit::BitStream& stream) {
  stream.Serialize(Seed);
  stream.Serialize(Map.Id);
  stream.Serialize(SimulationConfig.Id);
  SerializeUserData(stream);
}

void RuntimeConfig::SerializeUserData(simkit::BitStream& stream) {
  stream.Serialize(GameMode);
  // Checked before anything else is handled, so an unknown mode stops the record ahead of the bot
  // arrays.
  if (GameMode != Sim::GameMode::Tutorial && GameMode != Sim::GameMode::Solo) {
    stream.Fail("GameMode " + std::to_string(static_cast<int32_t>(GameMode)) +
                " is neither Tutorial (0) nor Solo (1)");
    return;
  }
  stream.Serialize(RoomRankClass);
  stream.Serialize(AICount);
  // After a failed read AICount cannot be relied on, so it is not used.
  if (stream.Failed()) return;
  if (AICount < 0) {
    stream.Fail("AICount " + std::to_string(AICount) + " is negative");
    return;
  }
  // Checked before any resize, so a hostile count never allocates.
  const size_t count = static_cast<size_t>(AICount);
  // An entry takes at least 193 bits, so 1000 remaining bits admit 5 bots (965 bits) and refuse 6.
  // When writing, the limit is the room left in the buffer.
  if (count > stream.RemainingBits() / MinBotEntryBits) {
    stream.Fail("AICount " + std::to_string(AICount) + " needs at least " +
                std::to_string(count * MinBotEntryBits) + " bits but " +
                std::to_string(stream.RemainingBits()) + " remain");
    return;
  }
  ResizeTo(AIName, count);
  ResizeTo(AIRobotType, count);
  ResizeTo(AIPilotType, count);
  ResizeTo(AIStartPosition, count);
  // The check above counts only the minimum per entry, so longer names can still exhaust the
  // stream midway.
  for (size_t i = 0; i < count && !stream.Failed(); ++i) {
    stream.Serialize(AIName[i]);
    stream.Serialize(AIRobotType[i]);
    stream.Serialize(AIPilotType[i]);
    stream.Serialize(AIStartPosition[i]);
  }
}

simkit::Result<std::vector<uint8_t>> RuntimeConfig::ToByteArray(RuntimeConfig& config) {
  simkit::BitStream stream = simkit::BitStream::ForWriting(MaxEncodedBytes);
  config.Serialize(stream);
  if (stream.Failed()) {
    return simkit::Result<std::vector<uint8_t>>::Fail("RuntimeConfig cannot be encoded: " +
                                                      stream.Error());
  }
  return stream.UsedBytes();
}

simkit::Result<RuntimeConfig> RuntimeConfig::FromByteArray(std::span<const uint8_t> bytes) {
  simkit::BitStream stream = simkit::BitStream::ForReading(bytes);
  RuntimeConfig config;
  config.Serialize(stream);
  // On failure the partly filled local record is dropped and the caller gets only the error.
  if (stream.Failed()) {
    return simkit::Result<RuntimeConfig>::Fail("RuntimeConfig bytes refused: " + stream.Error());
  }
  return config;
}

}  // namespace Sim
