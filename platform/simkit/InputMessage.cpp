/*
 * Converts the four session messages to and from bytes. KindOf looks at the first byte so that a
 * caller can pick the matching Decode, which checks the kind again through Header. Each Encode and
 * Decode pair must keep the same field order and widths, since the stream carries no field names.
 * A Decode writes into its output as it reads, so after a false result the output may be partly
 * filled and must not be used.
 */
#include "InputMessage.h"

#include <cstring>

#include "ByteIO.h"

namespace simkit {

namespace {

bool Header(ByteReader& r, MessageKind kind, int32_t& sender) {
  if (r.U8() != static_cast<uint8_t>(kind)) return false;
  sender = r.I32();
  return r.Ok();
}

}  // namespace

std::optional<MessageKind> KindOf(std::span<const uint8_t> bytes) {
  // The bounds mirror the values of MessageKind, so a new kind must also raise the upper one or it
  // is reported as unknown.
  if (bytes.empty() || bytes[0] < 1 || bytes[0] > 4) return std::nullopt;
  return static_cast<MessageKind>(bytes[0]);
}

void Encode(const InputsMessage& m, std::vector<uint8_t>& out) {
  ByteWriter w(out);
  w.U8(static_cast<uint8_t>(MessageKind::Inputs));
  w.I32(m.Sender);
  w.I32(m.Ack);
  w.I32(m.SenderTick);
  w.I32(m.ChecksumTick);
  w.U64(m.Checksum);
  // Slot and tick counts travel as single bytes; the caller keeps them within MaxSlots and
  // MaxTicks, beyond which Decode refuses the message.
  w.U8(static_cast<uint8_t>(m.Slots.size()));
  for (uint8_t slot : m.Slots) w.U8(slot);
  w.I32(m.FirstTick);
  w.U8(static_cast<uint8_t>(m.TickCount));
  // Records must hold TickCount × Slots.size() entries. With two slots, index 5 is the second slot
  // at FirstTick + 2.
  for (int32_t i = 0; i < m.TickCount * static_cast<int32_t>(m.Slots.size()); ++i) WriteRecord(w, m.Records[i]);
}

bool Decode(std::span<const uint8_t> bytes, InputsMessage& out) {
  ByteReader r(bytes);
  if (!Header(r, MessageKind::Inputs, out.Sender)) return false;
  out.Ack = r.I32();
  out.SenderTick = r.I32();
  out.ChecksumTick = r.I32();
  out.Checksum = r.U64();
  const uint8_t slots = r.U8();
  if (!r.Ok() || slots > InputsMessage::MaxSlots || slots > r.Remaining()) return false;
  out.Slots.resize(slots);
  for (uint8_t& slot : out.Slots) slot = r.U8();
  out.FirstTick = r.I32();
  out.TickCount = r.U8();
  // Ticks of input start at 1, while 0 in Ack or ChecksumTick means none. A TickCount of 0 passes,
  // leaving a message without records.
  if (!r.Ok() || out.TickCount > InputsMessage::MaxTicks || out.FirstTick < 1 || out.Ack < 0 || out.ChecksumTick < 0)
    return false;
  // Each record takes at least two bytes: refuse counts the bytes cannot hold before sizing.
  const size_t records = static_cast<size_t>(out.TickCount) * slots;
  // The two bytes are a record's flags and size. At both limits, 64 × 32 = 2048 records need at
  // least 4096 bytes.
  if (records * 2 > r.Remaining()) return false;
  out.Records.resize(records);
  for (InputRecord& record : out.Records)
    if (!ReadRecord(r, record)) return false;
  return r.AtEnd();
}

void Encode(const PlayerDataMessage& m, std::vector<uint8_t>& out) {
  ByteWriter w(out);
  w.U8(static_cast<uint8_t>(MessageKind::PlayerData));
  w.I32(m.Sender);
  w.U8(static_cast<uint8_t>(m.Slot));
  w.I32(m.Tick);
  w.U32(static_cast<uint32_t>(m.Bytes.size()));
  w.Bytes(m.Bytes);
}

bool Decode(std::span<const uint8_t> bytes, PlayerDataMessage& out) {
  ByteReader r(bytes);
  if (!Header(r, MessageKind::PlayerData, out.Sender)) return false;
  out.Slot = r.U8();
  out.Tick = r.I32();
  const uint32_t length = r.U32();
  // The length must match the rest of the message exactly, and it is checked before the resize so
  // that a false length cannot cause a large allocation.
  if (!r.Ok() || out.Tick < 1 || length > PlayerDataMessage::MaxBytes || length != r.Remaining()) return false;
  out.Bytes.resize(length);
  return r.Bytes(out.Bytes.data(), length) && r.AtEnd();
}

void Encode(const LeaveReportMessage& m, std::vector<uint8_t>& out) {
  ByteWriter w(out);
  w.U8(static_cast<uint8_t>(MessageKind::LeaveReport));
  w.I32(m.Sender);
  w.I32(m.Leaver);
  w.I32(m.LastHeld);
  w.U8(static_cast<uint8_t>(m.Entries.size()));
  for (const auto& e : m.Entries) {
    w.U8(static_cast<uint8_t>(e.Slot));
    w.I32(e.Tick);
    WriteRecord(w, e.Record);
  }
}

bool Decode(std::span<const uint8_t> bytes, LeaveReportMessage& out) {
  ByteReader r(bytes);
  if (!Header(r, MessageKind::LeaveReport, out.Sender)) return false;
  out.Leaver = r.I32();
  out.LastHeld = r.I32();
  const uint8_t count = r.U8();
  // Seven bytes is the smallest entry: slot 1, tick 4 and an empty record 2, so a count of 3 needs
  // at least 21.
  if (!r.Ok() || out.LastHeld < 0 || static_cast<size_t>(count) * 7 > r.Remaining()) return false;
  out.Entries.resize(count);
  for (auto& e : out.Entries) {
    e.Slot = r.U8();
    e.Tick = r.I32();
    if (!r.Ok() || e.Tick < 1 || !ReadRecord(r, e.Record)) return false;
  }
  return r.AtEnd();
}

void Encode(const LeaveTickMessage& m, std::vector<uint8_t>& out) {
  ByteWriter w(out);
  w.U8(static_cast<uint8_t>(MessageKind::LeaveTick));
  w.I32(m.Sender);
  w.I32(m.Leaver);
  w.I32(m.LastTick);
}

bool Decode(std::span<const uint8_t> bytes, LeaveTickMessage& out) {
  ByteReader r(bytes);
  if (!Header(r, MessageKind::LeaveTick, out.Sender)) return false;
  out.Leaver = r.I32();
  out.LastTick = r.I32();
  // LastTick may be 0, unlike an entry's tick, which starts at 1.
  return r.AtEnd() && out.LastTick >= 0;
}

}  // namespace simkit
