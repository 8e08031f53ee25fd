#include "BitStream.h"

#include <bit>
#include <cstring>
#include <utility>

#include "Utf8.h"

namespace simkit {

BitStream BitStream::ForWriting(size_t capacityBytes) {
  BitStream stream;
  stream.writing_ = true;
  stream.buffer_.assign(capacityBytes, 0);
  stream.capacityBits_ = capacityBytes * 8;
  return stream;
}

BitStream BitStream::ForReading(std::span<const uint8_t> bytes) {
  BitStream stream;
  stream.writing_ = false;
  stream.input_ = bytes;
  stream.capacityBits_ = bytes.size() * 8;
  return stream;
}

void BitStream::Fail(std::string reason) {
  if (failed_) return;
  failed_ = true;
  error_ = std::move(reason);
}

std::vector<uint8_t> BitStream::UsedBytes() const {
  const size_t count = (position_ + 7) / 8;
  if (writing_) return {buffer_.begin(), buffer_.begin() + static_cast<std::ptrdiff_t>(count)};
  return {input_.begin(), input_.begin() + static_cast<std::ptrdiff_t>(count)};
}

std::span<const uint8_t> BitStream::UsedSpan() const {
  const size_t count = (position_ + 7) / 8;
  return writing_ ? std::span<const uint8_t>(buffer_.data(), count) : input_.first(count);
}

void BitStream::RestartWriting(size_t capacityBytes) {
  writing_ = true;
  failed_ = false;
  error_.clear();
  buffer_.assign(capacityBytes, 0);
  input_ = {};
  capacityBits_ = capacityBytes * 8;
  position_ = 0;
}

bool BitStream::ReserveFailed(size_t bits) {
  if (failed_) return false;
  Fail((writing_ ? "writing " : "reading ") + std::to_string(bits) + " bits at bit " + std::to_string(position_) +
       " runs past the end of " + std::to_string(capacityBits_ / 8) + " bytes");
  return false;
}

void BitStream::FailBitCount(int bits) { Fail("bit count " + std::to_string(bits) + " is outside 1..32"); }

static_assert(std::endian::native == std::endian::little, "the bit stream's word path assumes a little-endian host");

void BitStream::WriteBitsNearEnd(uint32_t value, int bits) {
  while (bits > 0) {
    const size_t byte = position_ >> 3;
    const int offset = static_cast<int>(position_ & 7);
    const int take = bits < 8 - offset ? bits : 8 - offset;
    const uint32_t mask = ((1u << take) - 1u) << offset;
    buffer_[byte] = static_cast<uint8_t>((buffer_[byte] & ~mask) | ((value << offset) & mask));
    value >>= take;
    bits -= take;
    position_ += static_cast<size_t>(take);
  }
}

uint32_t BitStream::ReadBitsNearEnd(int bits) {
  uint32_t value = 0;
  int filled = 0;
  while (filled < bits) {
    const size_t byte = position_ >> 3;
    const int offset = static_cast<int>(position_ & 7);
    const int take = bits - filled < 8 - offset ? bits - filled : 8 - offset;
    const uint32_t part = (static_cast<uint32_t>(input_[byte]) >> offset) & ((1u << take) - 1u);
    value |= part << filled;
    filled += take;
    position_ += static_cast<size_t>(take);
  }
  return value;
}

void BitStream::Serialize(int32_t& value) {
  uint32_t raw = static_cast<uint32_t>(value);
  SerializeBits(raw, 32);
  if (Reading()) value = static_cast<int32_t>(raw);
}

void BitStream::Serialize(bool& value) {
  uint32_t raw = value ? 1u : 0u;
  SerializeBits(raw, 1);
  if (Reading()) value = raw != 0;
}

void BitStream::Serialize(uint64_t& value) {
  // Both words or neither: a value is never half written.
  if (!Reserve(64)) {
    if (Reading()) value = 0;
    return;
  }
  uint32_t low = static_cast<uint32_t>(value);
  uint32_t high = static_cast<uint32_t>(value >> 32);
  SerializeBits(low, 32);
  SerializeBits(high, 32);
  if (Reading()) value = (static_cast<uint64_t>(high) << 32) | low;
}

void BitStream::Serialize(FP& value) {
  uint64_t raw = static_cast<uint64_t>(value.RawValue);
  Serialize(raw);
  if (Reading()) value = FP::FromRaw(static_cast<int64_t>(raw));
}

void BitStream::Serialize(FPVector2& value) {
  Serialize(value.X);
  Serialize(value.Y);
}

void BitStream::Serialize(std::optional<std::string>& value) {
  if (writing_) {
    if (failed_) return;
    if (value && value->size() > MaxStringBytes) {
      Fail("string of " + std::to_string(value->size()) + " bytes is longer than " +
           std::to_string(MaxStringBytes));
      return;
    }
    const size_t bits = value ? 1 + 16 + value->size() * 8 : 1;
    if (!Reserve(bits)) return;
    bool present = value.has_value();
    Serialize(present);
    if (!present) return;
    uint32_t count = static_cast<uint32_t>(value->size());
    SerializeBits(count, 16);
    for (char c : *value) WriteBits(static_cast<uint8_t>(c), 8);
    return;
  }

  bool present = false;
  Serialize(present);
  uint32_t count = 0;
  if (present) SerializeBits(count, 16);
  if (failed_ || !present) {
    value.reset();
    return;
  }
  if (static_cast<size_t>(count) * 8 > RemainingBits()) {
    Fail("string of " + std::to_string(count) + " bytes at bit " + std::to_string(position_) +
         " runs past the end of " + std::to_string(capacityBits_ / 8) + " bytes");
    value.reset();
    return;
  }
  std::string raw(count, '\0');
  if ((position_ & 7) == 0) {
    if (count > 0) std::memcpy(raw.data(), input_.data() + position_ / 8, count);
    position_ += static_cast<size_t>(count) * 8;
  } else {
    for (char& c : raw) c = static_cast<char>(ReadBits(8));
  }
  value = SanitizeUtf8(raw);
}

}  // namespace simkit
