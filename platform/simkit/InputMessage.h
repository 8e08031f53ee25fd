#pragma once
// The messages a multiplayer session exchanges. Every message starts with its kind and the
// sender's actor number; all integers are little-endian.
//
// Inputs (unreliable, every frame to every peer):
//   u8 kind = 1, i32 sender, i32 ack (the receiver's newest tick of which the sender holds every
//   record, 0 for none), i32 senderTick (the sender's newest simulated tick, for pacing),
//   i32 checksumTick, u64 checksum (a verified tick of the sender and its frame checksum; tick 0
//   for none), u8 slotCount, slotCount × u8 slot, i32 firstTick, u8 tickCount, then tickCount ×
//   slotCount records, each: u8 flags (1 repeatable, 2 player data), [u32 length, u64 hash when
//   flag 2], u8 size, size bytes.
// Player data (reliable): u8 kind = 2, i32 sender, u8 slot, i32 tick, u32 length, bytes.
// Leave report (reliable): u8 kind = 3, i32 sender, i32 leaver, i32 lastHeld (newest tick of the
//   leaver's input the sender holds whole), u8 count, count × (u8 slot, i32 tick, record).
// Leave tick (reliable, from the master): u8 kind = 4, i32 sender, i32 leaver, i32 lastTick.
//
// Decoding checks every length against the bytes before reading; a message that does not decode
// whole, or that carries more than the limits below, is refused.
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "InputRecord.h"

namespace simkit {

enum class MessageKind : uint8_t { Inputs = 1, PlayerData = 2, LeaveReport = 3, LeaveTick = 4 };

struct InputsMessage {
  static constexpr int32_t MaxSlots = 32;
  static constexpr int32_t MaxTicks = 64;
  int32_t Sender = 0;
  int32_t Ack = 0;
  int32_t SenderTick = 0;
  int32_t ChecksumTick = 0;
  uint64_t Checksum = 0;
  std::vector<uint8_t> Slots;
  int32_t FirstTick = 0;
  int32_t TickCount = 0;
  std::vector<InputRecord> Records;  // tick-major: Records[(tick - FirstTick) * Slots.size() + i]
};

struct PlayerDataMessage {
  static constexpr uint32_t MaxBytes = 8192;
  int32_t Sender = 0;
  int32_t Slot = 0;
  int32_t Tick = 0;
  std::vector<uint8_t> Bytes;
};

struct LeaveReportMessage {
  struct Entry {
    int32_t Slot;
    int32_t Tick;
    InputRecord Record;
  };
  static constexpr int32_t MaxEntries = 255;
  int32_t Sender = 0;
  int32_t Leaver = 0;
  int32_t LastHeld = 0;
  std::vector<Entry> Entries;
};

struct LeaveTickMessage {
  int32_t Sender = 0;
  int32_t Leaver = 0;
  int32_t LastTick = 0;
};

// The kind of a message, or nothing for an empty one or an unknown kind.
std::optional<MessageKind> KindOf(std::span<const uint8_t> bytes);

void Encode(const InputsMessage& m, std::vector<uint8_t>& out);
void Encode(const PlayerDataMessage& m, std::vector<uint8_t>& out);
void Encode(const LeaveReportMessage& m, std::vector<uint8_t>& out);
void Encode(const LeaveTickMessage& m, std::vector<uint8_t>& out);

// Each fills `out` and returns true only when the bytes are one whole message of its kind.
bool Decode(std::span<const uint8_t> bytes, InputsMessage& out);
bool Decode(std::span<const uint8_t> bytes, PlayerDataMessage& out);
bool Decode(std::span<const uint8_t> bytes, LeaveReportMessage& out);
bool Decode(std::span<const uint8_t> bytes, LeaveTickMessage& out);

}  // namespace simkit
