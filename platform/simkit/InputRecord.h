#pragma once
// One player's input for one tick as the session holds and sends it: the game's network form (at
// most MaxBytes bytes; no bytes is the zero record, every button up), whether the record may be
// repeated for a later tick whose input is late, and the mark of a set-up record that lands on this
// tick (its length and xxHash64; the bytes travel separately).
#include <array>
#include <cstdint>
#include <cstring>
#include <span>

namespace simkit {

struct InputRecord {
  static constexpr size_t MaxBytes = 64;

  uint8_t Size = 0;
  bool Repeatable = false;
  bool HasPlayerData = false;
  uint32_t PlayerDataLength = 0;
  uint64_t PlayerDataHash = 0;
  std::array<uint8_t, MaxBytes> Bytes{};

  std::span<const uint8_t> Data() const { return {Bytes.data(), Size}; }
  // False (and the record unchanged) when the bytes do not fit.
  bool SetData(std::span<const uint8_t> data) {
    if (data.size() > MaxBytes) return false;
    Size = static_cast<uint8_t>(data.size());
    if (!data.empty()) std::memcpy(Bytes.data(), data.data(), data.size());
    std::memset(Bytes.data() + Size, 0, MaxBytes - Size);
    return true;
  }
  // The record a late tick is predicted with: this one without its mark when repeatable, else
  // the zero record.
  InputRecord Prediction() const {
    if (!Repeatable) return {};
    InputRecord r = *this;
    r.HasPlayerData = false;
    r.PlayerDataLength = 0;
    r.PlayerDataHash = 0;
    return r;
  }
  bool operator==(const InputRecord& o) const {
    return Size == o.Size && Repeatable == o.Repeatable && HasPlayerData == o.HasPlayerData &&
           PlayerDataLength == o.PlayerDataLength && PlayerDataHash == o.PlayerDataHash &&
           std::memcmp(Bytes.data(), o.Bytes.data(), Size) == 0;
  }
};

}  // namespace simkit
