#pragma once
// The match set-up shared by all peers: seed, map, simulation configuration, mode, the room's rank
// class and the bots. Carried between peers as a byte array in the kit's bit stream.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "platform/simkit/AssetRef.h"
#include "platform/simkit/BitStream.h"
#include "platform/simkit/FPVector2.h"
#include "platform/simkit/Result.h"
#include "simulation/model/Enums.h"

namespace Sim {

struct RuntimeConfig {
  // Room for an encoded record; ten bots with ordinary names use a small part of it.
  static constexpr size_t MaxEncodedBytes = 1024;
  // Fewest bits a bot entry takes on the wire: presence bit of the name, robot (32), pilot (32)
  // and start point (128).
  static constexpr size_t MinBotEntryBits = 1 + 32 + 32 + 128;

  int32_t Seed = 0;                                   // seed of the frame's random generator
  simkit::AssetRefMap Map;                            // map to play; none by default
  simkit::AssetRefSimulationConfig SimulationConfig;  // kit's simulation configuration
  Sim::GameMode GameMode = Sim::GameMode::Tutorial;
  int32_t RoomRankClass = 0;  // a RankClass value: -2 .. 0
  int32_t AICount = 0;        // number of bots
  // The four bot arrays are parallel, by bot index, and meant to hold AICount entries each.
  std::vector<std::optional<std::string>> AIName;  // nullopt: no name (distinct from "")
  std::vector<Sim::RobotType> AIRobotType;
  std::vector<Sim::PilotType> AIPilotType;
  std::vector<simkit::FPVector2> AIStartPosition;

  bool operator==(const RuntimeConfig&) const = default;

  // Seed, Map, SimulationConfig (ids as two 32-bit words, low first), then SerializeUserData.
  // Writes or reads by the stream's direction.
  void Serialize(simkit::BitStream& stream);
  // GameMode, RoomRankClass, AICount (32 bits each), then for each bot: name, robot, pilot,
  // start point. Before the bots every bot array whose length differs from AICount is resized to
  // it (new entries: no name, type 0, (0, 0); surplus dropped), in both directions.
  // Fails the stream, leaving the arrays untouched, for a negative AICount, an AICount whose
  // entries cannot fit in the remaining bits, or (read or written) a GameMode that is neither
  // Tutorial nor Solo.
  void SerializeUserData(simkit::BitStream& stream);

  // Encodes into at most MaxEncodedBytes bytes. As the encoding does, it resizes the bot arrays of
  // `config` to AICount (so arrays longer than AICount are left truncated). An error when the
  // record cannot be encoded whole: negative AICount, a name over 65535 bytes, too large for the
  // buffer, an unknown GameMode.
  static simkit::Result<std::vector<uint8_t>> ToByteArray(RuntimeConfig& config);
  // Decodes bytes from a peer into a record that starts from the defaults; an error for
  // truncated or inconsistent bytes. Bytes after the record are ignored.
  static simkit::Result<RuntimeConfig> FromByteArray(std::span<const uint8_t> bytes);
};

}  // namespace Sim
