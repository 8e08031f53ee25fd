#pragma once
// Bit stream of the kit: one object either writes values into a fixed-capacity buffer or reads
// them back from bytes, so a record's single Serialize(stream) both encodes and decodes it.
//
// Layout: bits are packed least-significant first. Bit n of the stream is bit n % 8 of byte n / 8,
// and an N-bit value goes in from its least significant bit. Encodings:
//   int32 / enum     32 bits, two's complement (enums by their int32 value)
//   bool             1 bit
//   uint64           two 32-bit words, low word first
//   FP               its raw int64 as two 32-bit words, low word first
//   FPVector2        X then Y
//   optional string  1 presence bit (clear: no string); when set, a 16-bit count of UTF-8 bytes
//                    followed by the bytes, 8 bits each
//
// Errors are sticky: the first failure (writing past the capacity, reading past the end, a string
// count beyond the remaining bytes, a string over 65535 bytes, a bad bit count) records a reason.
// From then on nothing is written, and every read yields zero / false / no string. No access ever
// goes outside the buffer.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <optional>
#include <span>
#include <string>
#include <type_traits>
#include <vector>

#include "FP.h"
#include "FPVector2.h"

namespace simkit {

class BitStream {
 public:
  static constexpr size_t MaxStringBytes = 65535;

  // A writing stream over a zeroed buffer of `capacityBytes` bytes.
  static BitStream ForWriting(size_t capacityBytes);
  // A reading stream over `bytes`. The bytes are not copied: they must outlive the stream.
  static BitStream ForReading(std::span<const uint8_t> bytes);
  static BitStream ForReading(std::vector<uint8_t>&&) = delete;  // would read freed bytes

  bool Writing() const { return writing_; }
  bool Reading() const { return !writing_; }

  bool Failed() const { return failed_; }
  const std::string& Error() const { return error_; }
  // Marks the stream failed (a record's own checks use this too); the first reason is kept.
  void Fail(std::string reason);

  // Bits written or read so far, the buffer's size in bits, and the bits still free / unread.
  size_t BitPosition() const { return position_; }
  size_t BitCapacity() const { return capacityBits_; }
  size_t RemainingBits() const { return capacityBits_ - position_; }

  // The bytes that hold the bits written (or read) so far: the bit count rounded up to whole
  // bytes. Padding bits of the last byte are zero when writing.
  std::vector<uint8_t> UsedBytes() const;
  // The same bytes in place, valid until the stream writes again or is restarted.
  std::span<const uint8_t> UsedSpan() const;
  // Makes this a fresh writing stream, as ForWriting(capacityBytes) makes one, keeping the
  // buffer's storage: a stream written once a tick allocates nothing once warm.
  void RestartWriting(size_t capacityBytes);

  // `bits` in 1..32; when writing only the low `bits` bits of `value` are stored, when reading
  // the upper bits of `value` come back clear.
  void SerializeBits(uint32_t& value, int bits) {
    if (bits < 1 || bits > 32) FailBitCount(bits);
    if (failed_ || !Reserve(static_cast<size_t>(bits))) {
      if (Reading()) value = 0;
      return;
    }
    if (writing_) {
      WriteBits(bits == 32 ? value : value & ((1u << bits) - 1u), bits);
    } else {
      value = ReadBits(bits);
    }
  }
  void Serialize(int32_t& value);
  void Serialize(bool& value);
  void Serialize(uint64_t& value);
  void Serialize(FP& value);
  void Serialize(FPVector2& value);
  // Text read from a stream is repaired to valid UTF-8 (see Utf8.h); the count is of the bytes
  // on the wire, before repair. Writing sends the bytes as they are.
  void Serialize(std::optional<std::string>& value);

  // Any 32-bit enumeration, as its int32 value. Reading stores whatever value arrives: callers
  // that need a known enumerator check it themselves.
  template <class E>
  requires(std::is_enum_v<E> && sizeof(E) == sizeof(int32_t)) void Serialize(E& value) {
    int32_t raw = static_cast<int32_t>(value);
    Serialize(raw);
    if (Reading()) value = static_cast<E>(raw);
  }

 private:
  BitStream() = default;
  // Both assume the range was checked: position_ + bits <= capacityBits_, bits in 1..32. Bits go
  // least significant first into bytes in ascending order: on a little-endian host, the eight
  // bytes from a value's first byte are one 64-bit word holding it at its bit offset, so with
  // eight bytes there a value moves with one load and store; near the end, byte by byte.
  void WriteBits(uint32_t value, int bits) {
    if ((position_ >> 3) + 8 > buffer_.size()) return WriteBitsNearEnd(value, bits);
    uint8_t* at = buffer_.data() + (position_ >> 3);
    const int offset = static_cast<int>(position_ & 7);
    const uint64_t mask = (bits == 32 ? uint64_t{0xffffffff} : (uint64_t{1} << bits) - 1u) << offset;
    uint64_t word = 0;
    std::memcpy(&word, at, 8);
    word = (word & ~mask) | ((static_cast<uint64_t>(value) << offset) & mask);
    std::memcpy(at, &word, 8);
    position_ += static_cast<size_t>(bits);
  }
  uint32_t ReadBits(int bits) {
    if ((position_ >> 3) + 8 > input_.size()) return ReadBitsNearEnd(bits);
    uint64_t word = 0;
    std::memcpy(&word, input_.data() + (position_ >> 3), 8);
    const uint64_t mask = bits == 32 ? uint64_t{0xffffffff} : (uint64_t{1} << bits) - 1u;
    const auto value = static_cast<uint32_t>((word >> (position_ & 7)) & mask);
    position_ += static_cast<size_t>(bits);
    return value;
  }
  void WriteBitsNearEnd(uint32_t value, int bits);
  uint32_t ReadBitsNearEnd(int bits);
  // Checks room for `bits` more bits; fails the stream with a reason when there is none.
  bool Reserve(size_t bits) { return (!failed_ && bits <= RemainingBits()) || ReserveFailed(bits); }
  bool ReserveFailed(size_t bits);
  void FailBitCount(int bits);

  bool writing_ = false;
  bool failed_ = false;
  std::string error_;
  std::vector<uint8_t> buffer_;     // writing: the owned output buffer
  std::span<const uint8_t> input_;  // reading: the caller's bytes
  size_t capacityBits_ = 0;
  size_t position_ = 0;
};

}  // namespace simkit
