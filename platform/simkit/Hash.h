#pragma once
// The kit's 32-bit hashes of values (wrapping arithmetic throughout):
// - a 32-bit integer or enumeration hashes as its value; a 16-bit integer as its bit pattern in
//   both halves of the word; a 64-bit value (FP raw, asset ids) folds as low word ^ high word;
// - a value made of parts (vectors, references, buttons, arrays) starts at 0 and takes each part
//   in order as h = h * 31 + hash(part);
// - a record starts from its type's seed and takes its fields in ordinal order of their names
//   (arrays and the input table by their plain accessor names), h = h * 31 + hash(field).
#include <cstdint>
#include <type_traits>

#include "AssetRef.h"
#include "EntityRef.h"
#include "FP.h"
#include "FPVector2.h"
#include "FPVector3.h"
#include "RNGSession.h"
#include "ValueTypes.h"

namespace simkit {

constexpr uint32_t Fold64(uint64_t v) { return static_cast<uint32_t>(v) ^ static_cast<uint32_t>(v >> 32); }
constexpr uint32_t HashCombine(uint32_t h, uint32_t part) { return h * 31u + part; }

constexpr uint32_t HashOf(int16_t v) {
  uint32_t bits = static_cast<uint16_t>(v);
  return bits | (bits << 16);
}
constexpr uint32_t HashOf(int32_t v) { return static_cast<uint32_t>(v); }
constexpr uint32_t HashOf(uint32_t v) { return v; }
constexpr uint32_t HashOf(int64_t v) { return Fold64(static_cast<uint64_t>(v)); }
constexpr uint32_t HashOf(uint64_t v) { return Fold64(v); }
template <class E>
  requires std::is_enum_v<E>
constexpr uint32_t HashOf(E v) {
  return static_cast<uint32_t>(static_cast<int32_t>(v));
}
constexpr uint32_t HashOf(FP v) { return HashOf(v.RawValue); }
constexpr uint32_t HashOf(FPVector2 v) { return HashCombine(HashCombine(0, HashOf(v.X)), HashOf(v.Y)); }
constexpr uint32_t HashOf(FPVector3 v) {
  return HashCombine(HashCombine(HashCombine(0, HashOf(v.X)), HashOf(v.Y)), HashOf(v.Z));
}
constexpr uint32_t HashOf(EntityRef v) { return HashCombine(HashCombine(0, HashOf(v.Index)), HashOf(v.Version)); }
constexpr uint32_t HashOf(PlayerRef v) { return HashOf(v.Raw); }
constexpr uint32_t HashOf(QBoolean v) { return HashOf(v.Value); }
constexpr uint32_t HashOf(Ptr v) { return HashOf(v.Offset); }
constexpr uint32_t HashOf(NullableFP v) { return HashCombine(HashCombine(0, HashOf(v.HasValue)), HashOf(v.Value)); }
constexpr uint32_t HashOf(Button v) {
  return HashCombine(HashCombine(HashCombine(0, HashOf(v.Released)), HashOf(v.Pressed)), HashOf(v.Updated));
}
constexpr uint32_t HashOf(const BitSet256& v) {
  uint32_t h = 0;
  for (uint64_t word : v.Bits) h = HashCombine(h, Fold64(word));
  return h;
}
constexpr uint32_t HashOf(AssetRefMap v) { return Fold64(v.Id); }
constexpr uint32_t HashOf(AssetRefSimulationConfig v) { return Fold64(v.Id); }
constexpr uint32_t HashOf(NavMeshRegionMask v) { return Fold64(v.Bits); }
constexpr uint32_t HashOf(const RNGSession& v) { return HashCombine(HashCombine(0, Fold64(v.State)), Fold64(v.Inc)); }
constexpr uint32_t HashOf(const FrameMetaData& v) {
  uint32_t h = 0;
  for (int32_t part : {v.LiveEntities, v.PendingFree, v.UsedSlots, v.FirstFreeSlot, v.DestroyedTotal, v.CreatedTotal})
    h = HashCombine(h, HashOf(part));
  return h;
}
constexpr uint32_t HashOf(const PhysicsSceneSettings& v) {
  uint32_t h = 0;
  for (int64_t word : v.Words) h = HashCombine(h, HashOf(word));
  return h;
}

// Records (anything with GetHashCode) and fixed arrays.
template <class T>
  requires requires(const T& t) { t.GetHashCode(); }
constexpr uint32_t HashOf(const T& v) {
  return static_cast<uint32_t>(v.GetHashCode());
}
template <class T, size_t N>
constexpr uint32_t HashOf(const T (&array)[N]) {
  uint32_t h = 0;
  for (const T& element : array) h = HashCombine(h, HashOf(element));
  return h;
}

}  // namespace simkit
