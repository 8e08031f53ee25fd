#pragma once
// A recorded match: its set-up and every verified tick's confirmed input, enough to play it back
// to the same frames.
//
// File layout (little-endian):
//   "KRPL", u32 version, i64 tick length (raw FP), i32 player count, i32 checksum interval N,
//   u64 content hash (of the loaded content; 0 when none), u32 config length, the config bytes,
//   i32 tick count, then per tick 1..count: each slot's record (see ByteIO.h), u8 player-data
//   count, each as u8 slot, u32 length, bytes; after every N-th tick and after the last one, u64
//   the frame checksum of that tick; last, u64 xxHash64 of every byte before it.
// Reading checks, before simulating anything: the magic and version, that the file holds whole
// what its header and ticks declare (short file), the file hash, then the content hash; every size
// is checked against the bytes left before anything is allocated.
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "InputRecord.h"

namespace simkit {

enum class ReplayError { None, ShortFile, NotAReplay, WrongVersion, BadFileHash, ForeignContent, Malformed };

struct Replay {
  static constexpr uint32_t Version = 1;
  static constexpr int32_t MaxPlayers = 256;
  static constexpr uint32_t MaxPlayerDataBytes = 8192;

  struct PlayerData {
    int32_t Tick;
    int32_t Slot;
    std::vector<uint8_t> Bytes;
  };
  struct Checksum {
    int32_t Tick;
    uint64_t Value;
  };

  int64_t TickLengthRaw = 0;
  int32_t PlayerCount = 0;
  int32_t ChecksumInterval = 60;
  uint64_t ContentHash = 0;
  std::vector<uint8_t> Config;
  int32_t TickCount = 0;
  std::vector<InputRecord> Records;   // tick-major: Records[(tick - 1) * PlayerCount + slot]
  std::vector<PlayerData> Data;       // ascending tick, then slot
  std::vector<Checksum> Checksums;    // ascending tick

  const InputRecord& RecordOf(int32_t tick, int32_t slot) const {
    return Records[static_cast<size_t>(tick - 1) * static_cast<size_t>(PlayerCount) + static_cast<size_t>(slot)];
  }
  // The checksum recorded for `tick`, if any.
  std::optional<uint64_t> ChecksumAt(int32_t tick) const;

  std::vector<uint8_t> ToBytes() const;
};

struct ReplayLoad {
  ReplayError Error = ReplayError::None;
  std::string Message;  // "" when loaded
  std::optional<Replay> Value;
  explicit operator bool() const { return Error == ReplayError::None; }
};

// `expectedContentHash`: the hash of the content loaded here; a replay recorded over other
// content is refused.
ReplayLoad ReadReplay(std::span<const uint8_t> bytes, uint64_t expectedContentHash);

}  // namespace simkit
