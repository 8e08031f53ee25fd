#pragma once
// Little-endian byte writing and bounds-checked reading for the session's messages and replays,
// and the wire form of an input record: u8 flags (1 repeatable, 2 player data), [u32 length,
// u64 hash when flag 2], u8 size, size bytes.
#include <cstdint>
#include <cstring>
#include <span>
#include <vector>

#include "InputRecord.h"

namespace simkit {


class ByteWriter {
 public:
  explicit ByteWriter(std::vector<uint8_t>& out) : out_(out) { out_.clear(); }
  void U8(uint8_t v) { out_.push_back(v); }
  void U32(uint32_t v) {
    for (int i = 0; i < 4; ++i) out_.push_back(static_cast<uint8_t>(v >> (8 * i)));
  }
  void I32(int32_t v) { U32(static_cast<uint32_t>(v)); }
  void U64(uint64_t v) {
    for (int i = 0; i < 8; ++i) out_.push_back(static_cast<uint8_t>(v >> (8 * i)));
  }
  void Bytes(std::span<const uint8_t> b) { out_.insert(out_.end(), b.begin(), b.end()); }

 private:
  std::vector<uint8_t>& out_;
};

// Every read checks the remaining length first; after a failed read everything reads as zero and
// Ok() stays false.
class ByteReader {
 public:
  explicit ByteReader(std::span<const uint8_t> in) : in_(in) {}
  bool Ok() const { return ok_; }
  bool AtEnd() const { return ok_ && at_ == in_.size(); }
  size_t Remaining() const { return in_.size() - at_; }
  uint8_t U8() { return static_cast<uint8_t>(take(1)); }
  uint32_t U32() { return static_cast<uint32_t>(take(4)); }
  int32_t I32() { return static_cast<int32_t>(U32()); }
  uint64_t U64() { return take(8); }
  bool Bytes(uint8_t* into, size_t n) {
    if (!ok_ || n > Remaining()) return ok_ = false;
    if (n == 0) return true;  // `into` may be the null data() of an empty buffer
    std::memcpy(into, in_.data() + at_, n);
    at_ += n;
    return true;
  }

 private:
  uint64_t take(size_t n) {
    if (!ok_ || n > Remaining()) {
      ok_ = false;
      return 0;
    }
    uint64_t v = 0;
    for (size_t i = 0; i < n; ++i) v |= uint64_t{in_[at_ + i]} << (8 * i);
    at_ += n;
    return v;
  }
  std::span<const uint8_t> in_;
  size_t at_ = 0;
  bool ok_ = true;
};

inline constexpr uint8_t kRecordRepeatable = 1;
inline constexpr uint8_t kRecordPlayerData = 2;

inline void WriteRecord(ByteWriter& w, const InputRecord& r) {
  w.U8(static_cast<uint8_t>((r.Repeatable ? kRecordRepeatable : 0) | (r.HasPlayerData ? kRecordPlayerData : 0)));
  if (r.HasPlayerData) {
    w.U32(r.PlayerDataLength);
    w.U64(r.PlayerDataHash);
  }
  w.U8(r.Size);
  w.Bytes(r.Data());
}

inline bool ReadRecord(ByteReader& r, InputRecord& out) {
  out = {};
  const uint8_t flags = r.U8();
  if (flags & ~(kRecordRepeatable | kRecordPlayerData)) return false;
  out.Repeatable = flags & kRecordRepeatable;
  out.HasPlayerData = flags & kRecordPlayerData;
  if (out.HasPlayerData) {
    out.PlayerDataLength = r.U32();
    out.PlayerDataHash = r.U64();
  }
  const uint8_t size = r.U8();
  if (!r.Ok() || size > InputRecord::MaxBytes) return false;
  out.Size = size;
  return r.Bytes(out.Bytes.data(), size);
}

}  // namespace simkit
