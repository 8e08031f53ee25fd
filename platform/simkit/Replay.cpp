#include "Replay.h"

#include <algorithm>

#include "ByteIO.h"
#include "XxHash.h"

namespace simkit {

namespace {

constexpr uint8_t kMagic[4] = {'K', 'R', 'P', 'L'};
// magic, version, tick length, player count, interval, content hash, config length, tick count
constexpr size_t kHeaderBytes = 4 + 4 + 8 + 4 + 4 + 8 + 4 + 4;

ReplayLoad Failure(ReplayError error, std::string message) {
  ReplayLoad load;
  load.Error = error;
  load.Message = "replay: " + std::move(message);
  return load;
}

bool ChecksumAfter(int32_t tick, int32_t count, int32_t interval) { return tick % interval == 0 || tick == count; }

}  // namespace

std::optional<uint64_t> Replay::ChecksumAt(int32_t tick) const {
  auto it = std::lower_bound(Checksums.begin(), Checksums.end(), tick,
                             [](const Checksum& c, int32_t t) { return c.Tick < t; });
  if (it == Checksums.end() || it->Tick != tick) return std::nullopt;
  return it->Value;
}

std::vector<uint8_t> Replay::ToBytes() const {
  std::vector<uint8_t> out;
  ByteWriter w(out);
  w.Bytes(kMagic);
  w.U32(Version);
  w.U64(static_cast<uint64_t>(TickLengthRaw));
  w.I32(PlayerCount);
  w.I32(ChecksumInterval);
  w.U64(ContentHash);
  w.U32(static_cast<uint32_t>(Config.size()));
  w.Bytes(Config);
  w.I32(TickCount);
  size_t data = 0, checksum = 0;
  for (int32_t tick = 1; tick <= TickCount; ++tick) {
    for (int32_t slot = 0; slot < PlayerCount; ++slot) WriteRecord(w, RecordOf(tick, slot));
    size_t end = data;
    while (end < Data.size() && Data[end].Tick == tick) ++end;
    w.U8(static_cast<uint8_t>(end - data));
    for (; data < end; ++data) {
      w.U8(static_cast<uint8_t>(Data[data].Slot));
      w.U32(static_cast<uint32_t>(Data[data].Bytes.size()));
      w.Bytes(Data[data].Bytes);
    }
    if (ChecksumAfter(tick, TickCount, ChecksumInterval)) {
      const bool have = checksum < Checksums.size() && Checksums[checksum].Tick == tick;
      w.U64(have ? Checksums[checksum++].Value : 0);
    }
  }
  w.U64(XXH64(out.data(), out.size(), 0));
  return out;
}

ReplayLoad ReadReplay(std::span<const uint8_t> bytes, uint64_t expectedContentHash) {
  if (bytes.size() < kHeaderBytes + 8) return Failure(ReplayError::ShortFile, "file too short for a replay header");
  if (!std::equal(kMagic, kMagic + 4, bytes.begin())) return Failure(ReplayError::NotAReplay, "not a replay file");
  ByteReader r(bytes.first(bytes.size() - 8));
  uint8_t magic[4];
  r.Bytes(magic, 4);
  const uint32_t version = r.U32();
  if (version != Replay::Version)
    return Failure(ReplayError::WrongVersion, "version " + std::to_string(version) + " is not supported (expected " +
                                                  std::to_string(Replay::Version) + ")");
  Replay replay;
  replay.TickLengthRaw = static_cast<int64_t>(r.U64());
  replay.PlayerCount = r.I32();
  replay.ChecksumInterval = r.I32();
  replay.ContentHash = r.U64();
  const uint32_t configLength = r.U32();
  if (configLength > r.Remaining()) return Failure(ReplayError::ShortFile, "file ends inside the set-up record");
  if (replay.PlayerCount < 1 || replay.PlayerCount > Replay::MaxPlayers || replay.ChecksumInterval < 1 ||
      replay.TickLengthRaw <= 0)
    return Failure(ReplayError::Malformed, "bad header");
  replay.Config.resize(configLength);
  r.Bytes(replay.Config.data(), configLength);
  replay.TickCount = r.I32();
  if (!r.Ok()) return Failure(ReplayError::ShortFile, "file ends inside the header");
  if (replay.TickCount < 0) return Failure(ReplayError::Malformed, "negative tick count");
  // Each tick takes at least 2 bytes per slot and one for its player-data count.
  const uint64_t checksums = replay.TickCount == 0 ? 0 : replay.TickCount / replay.ChecksumInterval + 1;
  const uint64_t least = uint64_t(replay.TickCount) * (2 * uint64_t(replay.PlayerCount) + 1) + 8 * checksums;
  if (least > r.Remaining())
    return Failure(ReplayError::ShortFile, "file too short for " + std::to_string(replay.TickCount) + " ticks");
  // The ticks, read before the file hash is judged: a file cut short is a short file, not a bad hash.
  std::string malformed;
  replay.Records.resize(static_cast<size_t>(replay.TickCount) * static_cast<size_t>(replay.PlayerCount));
  for (int32_t tick = 1; tick <= replay.TickCount && r.Ok() && malformed.empty(); ++tick) {
    for (int32_t slot = 0; slot < replay.PlayerCount && malformed.empty(); ++slot) {
      if (!ReadRecord(r, replay.Records[static_cast<size_t>(tick - 1) * replay.PlayerCount + slot]) && r.Ok())
        malformed = "bad input record at tick " + std::to_string(tick);
    }
    const uint8_t data = r.U8();
    for (uint8_t i = 0; i < data && r.Ok() && malformed.empty(); ++i) {
      const uint8_t slot = r.U8();
      const uint32_t length = r.U32();
      if (!r.Ok() || length > r.Remaining()) break;
      if (slot >= replay.PlayerCount || length > Replay::MaxPlayerDataBytes) {
        malformed = "bad player data at tick " + std::to_string(tick);
        break;
      }
      Replay::PlayerData d{tick, slot, std::vector<uint8_t>(length)};
      r.Bytes(d.Bytes.data(), length);
      replay.Data.push_back(std::move(d));
    }
    if (malformed.empty() && ChecksumAfter(tick, replay.TickCount, replay.ChecksumInterval))
      replay.Checksums.push_back({tick, r.U64()});
    if (!r.Ok() && malformed.empty()) return Failure(ReplayError::ShortFile, "file ends inside tick " + std::to_string(tick));
  }
  uint64_t stored = 0;
  for (int i = 0; i < 8; ++i) stored |= uint64_t{bytes[bytes.size() - 8 + i]} << (8 * i);
  if (stored != XXH64(bytes.data(), bytes.size() - 8, 0)) return Failure(ReplayError::BadFileHash, "file hash does not match");
  if (!malformed.empty()) return Failure(ReplayError::Malformed, malformed);
  if (!r.AtEnd()) return Failure(ReplayError::Malformed, "trailing bytes after the last tick");
  if (replay.ContentHash != expectedContentHash)
    return Failure(ReplayError::ForeignContent, "recorded with different content");
  ReplayLoad load;
  load.Value = std::move(replay);
  return load;
}

}  // namespace simkit
