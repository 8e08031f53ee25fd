#pragma once
// What each client sends for its own player once the match has started: name, robot and pilot
// with their levels, skins and trophies, and the start point chosen before the match. Carried to
// every peer as a byte array in the kit's bit stream.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "platform/simkit/BitStream.h"
#include "platform/simkit/FPVector2.h"
#include "platform/simkit/Result.h"
#include "simulation/model/Enums.h"

namespace Sim {

struct RuntimePlayer {
  static constexpr size_t MaxEncodedBytes = 8192;

  std::optional<std::string> Name = std::string();  // display name; empty text by default
  simkit::FPVector2 StartPosition;                  // raw FP, (0, 0) by default
  Sim::RobotType RobotType = Sim::RobotType::Sharpshooter;
  int32_t RobotLevel = 1;
  int32_t RobotSkin = 0;
  int32_t RobotTrophy = 0;
  Sim::PilotType PilotType = Sim::PilotType::Medusa;
  int32_t PilotLevel = 1;
  int32_t PilotSkin = 0;
  int32_t PilotTrophy = 0;

  bool operator==(const RuntimePlayer&) const = default;

  // Exactly SerializeUserData.
  void Serialize(simkit::BitStream& stream);
  // Name, RobotType, RobotLevel, RobotSkin, RobotTrophy, PilotType, PilotLevel, PilotSkin,
  // PilotTrophy, then StartPosition last (although it is declared second).
  void SerializeUserData(simkit::BitStream& stream);

  // Encodes into at most MaxEncodedBytes bytes; an error for a name over 65535 bytes or a record
  // too large for the buffer.
  static simkit::Result<std::vector<uint8_t>> ToByteArray(const RuntimePlayer& player);
  // Decodes bytes from a peer into a record that starts from the defaults; an error for
  // truncated bytes. Bytes after the record are ignored.
  static simkit::Result<RuntimePlayer> FromByteArray(std::span<const uint8_t> bytes);
};

}  // namespace Sim
