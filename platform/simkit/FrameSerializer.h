#pragma once
// The byte stream that frame snapshots and checksums are made of. One object writes or reads,
// by its direction, so each type has one serialization routine for both.
//
// Encoding: little-endian, every value at its natural width with no padding: int16 2 bytes, int32
// and enumerations 4, FP 8 (raw), vectors component by component, the kit's value types (entity
// and player references, QBoolean, Ptr, NullableFP, Button, bit sets, random state) as their
// fields in declaration order. Records go field by field in layout order, skipping their gaps.
#include <bit>
#include <cstdint>
#include <cstring>
#include <string>
#include <type_traits>

#include "Xxh64Stream.h"

namespace simkit {

static_assert(std::endian::native == std::endian::little, "the frame encoding assumes a little-endian host");

class FrameSerializer;

// What a stretch of a serialized frame holds. Entity is an entity index, Type a component store or
// heap-list element type, Element an element's position in its heap list; -1 where none applies.
struct FieldSpan {
  enum class Kind : uint8_t {
    Header,          // the frame number
    EntityCount,     // how many entity slots follow
    EntitySlot,      // one entry of the entity table (version, state)
    StoreCount,      // a component store's count
    StoreEntities,   // a store's entity indices
    Component,       // one component of one entity
    Globals,         // the globals record
    HeapBlockCount,  // the number of heap blocks
    HeapBlock,       // a heap block's description (offset, size, type, count, capacity)
    HeapElement,     // one element of a heap list
  };
  Kind What = Kind::Header;
  int32_t Type = -1;
  int32_t Entity = -1;
  int32_t Element = -1;
  int32_t Block = -1;  // heap offset of the list (its Ptr value) for heap spans
};

// Told, while a frame is written, which byte range [begin, end) holds what. Used only for desync
// reports; a serializer without one records nothing.
class FieldRecorder {
 public:
  virtual ~FieldRecorder() = default;
  virtual void Record(size_t begin, size_t end, const FieldSpan& span) = 0;
};

// A type with its own routine: static void Serialize(T&, FrameSerializer&).
template <class T>
concept HasSerialize = requires(T& value, FrameSerializer& s) { T::Serialize(value, s); };

class FrameSerializer {
 public:
  static FrameSerializer ForWriting(uint8_t* buffer, size_t capacity) { return FrameSerializer(buffer, capacity, true); }
  static FrameSerializer ForReading(const uint8_t* data, size_t size) {
    return FrameSerializer(const_cast<uint8_t*>(data), size, false);
  }
  // Writing into `hash` (checksums) instead of a buffer holding every byte: small values gather in
  // `buffer` (at least SinkBufferBytes), whose whole stripes go to the hash whenever it fills, so
  // each stretch is hashed while it is still in the cache. The buffer holds a few kB: the hash
  // then reads words whose stores have long completed (read back at once, a word that straddles
  // two of a gather's stores stalls the load), and fills are few. Runs of SinkDirectBytes or more are
  // hashed straight from their memory. Digest gives xxHash64 of the bytes written, in order, as a
  // buffer would hold them. A smaller buffer fails the stream.
  static constexpr size_t SinkDirectBytes = 512;
  static constexpr size_t SinkBufferBytes = 8192 + 2 * Xxh64Stream::StripeBytes;
  // After a drain fewer than a stripe's bytes stay, and anything shorter than SinkDirectBytes fits.
  static_assert(SinkBufferBytes >= SinkDirectBytes + Xxh64Stream::StripeBytes);
  static FrameSerializer ForHash(Xxh64Stream& hash, uint8_t* buffer, size_t capacity) {
    FrameSerializer s(buffer, capacity, true);
    if (capacity >= SinkBufferBytes) {
      s.sink_ = &hash;
    } else {
      s.Fail("frame serializer: hash buffer too small");
    }
    return s;
  }
  uint64_t Digest() const { return sink_ ? sink_->Digest(data_, used_) : 0; }

  // An optional recorder of what each written byte range holds (see FieldRecorder).
  void SetRecorder(FieldRecorder* recorder) { recorder_ = recorder; }
  FieldRecorder* Recorder() const { return recorder_; }
  void Record(size_t begin, const FieldSpan& span) {
    if (recorder_) recorder_->Record(begin, position_, span);
  }

  bool Writing() const { return writing_; }
  bool Reading() const { return !writing_; }
  size_t Position() const { return position_; }
  // Reading past the end or writing past the capacity fails the stream; reads then yield zeros.
  bool Failed() const { return !error_.empty(); }
  const std::string& Error() const { return error_; }
  void Fail(std::string reason) {
    if (error_.empty()) error_ = std::move(reason);
  }

  void Bytes(void* value, size_t size) {
    // Hashing, a short value that fits goes straight into the buffer: inline, so that a value of
    // a known size is one store.
    if (sink_ && size < SinkDirectBytes && used_ + size <= size_) {
      std::memcpy(data_ + used_, value, size);
      used_ += size;
      position_ += size;
      return;
    }
    OtherBytes(value, size);
  }

 private:
  [[gnu::noinline]] void OtherBytes(void* value, size_t size) {
    if (sink_) {
      SinkBytes(value, size);
      return;
    }
    if (position_ + size > size_ || Failed()) {
      Fail(writing_ ? "frame serializer: buffer full" : "frame serializer: read past the end");
      if (!writing_) std::memset(value, 0, size);
      return;
    }
    if (writing_) {
      std::memcpy(data_ + position_, value, size);
    } else {
      std::memcpy(value, data_ + position_, size);
    }
    position_ += size;
  }

 public:
  // Writing: room for the next `size` bytes, to be filled and then committed with Commit(size);
  // null when the stream has failed, reads, or lacks the room (use Bytes then).
  uint8_t* Reserve(size_t size) {
    if (sink_) {
      if (used_ + size > size_) Drain();
      return used_ + size <= size_ ? data_ + used_ : nullptr;
    }
    if (!writing_ || Failed() || position_ + size > size_) return nullptr;
    return data_ + position_;
  }
  // Writing: how many bytes the pointer of the last successful Reserve has room for.
  size_t Room() const { return size_ - (sink_ ? used_ : position_); }
  void Commit(size_t size) {
    if (sink_) used_ += size;
    position_ += size;
  }


  // Records and types with their own routine, fixed arrays element by element, plain values as
  // their bytes.
  template <class T>
  void Stream(T& value) {
    if constexpr (HasSerialize<T>) {
      T::Serialize(value, *this);
    } else if constexpr (std::is_array_v<T>) {
      for (auto& element : value) Stream(element);
    } else {
      static_assert(std::is_trivially_copyable_v<T> && std::has_unique_object_representations_v<T>,
                    "plain values are streamed as their bytes and must have no padding");
      Bytes(&value, sizeof(T));
    }
  }

 private:
  FrameSerializer(uint8_t* data, size_t size, bool writing) : data_(data), size_(size), writing_(writing) {}

  // The buffer's whole stripes to the hash; the bytes of a stripe begun stay at the buffer's start.
  void Drain() {
    constexpr size_t stripe = Xxh64Stream::StripeBytes;
    const size_t stripes = used_ / stripe;
    if (stripes == 0) return;
    sink_->Stripes(data_, stripes);
    used_ -= stripes * stripe;
    std::memcpy(data_, data_ + stripes * stripe, used_);
  }

  void SinkBytes(const void* value, size_t size) {
    constexpr size_t stripe = Xxh64Stream::StripeBytes;
    position_ += size;
    if (size < SinkDirectBytes) {
      if (used_ + size > size_) Drain();
      std::memcpy(data_ + used_, value, size);
      used_ += size;
      return;
    }
    // The begun stripe is completed from the run, the run's whole stripes are hashed where they
    // lie, and the few bytes after them start the next stripe.
    Drain();
    auto* p = static_cast<const uint8_t*>(value);
    if (used_ > 0) {
      const size_t fill = stripe - used_;
      std::memcpy(data_ + used_, p, fill);
      sink_->Stripes(data_, 1);
      p += fill;
      size -= fill;
    }
    const size_t stripes = size / stripe;
    sink_->Stripes(p, stripes);
    used_ = size - stripes * stripe;
    std::memcpy(data_, p + stripes * stripe, used_);
  }

  uint8_t* data_;
  size_t size_;
  size_t position_ = 0;
  bool writing_;
  std::string error_;
  FieldRecorder* recorder_ = nullptr;
  Xxh64Stream* sink_ = nullptr;
  size_t used_ = 0;  // hashing: bytes gathered in the buffer, not hashed yet
};

}  // namespace simkit
