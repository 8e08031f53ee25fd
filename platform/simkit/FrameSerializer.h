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

// Takes the written bytes in runs, in order, instead of a buffer holding them all (checksums).
class ByteSink {
 public:
  virtual ~ByteSink() = default;
  virtual void Consume(const void* data, size_t size) = 0;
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
  // Writing to `sink`: small values gather in `buffer` (of `capacity` bytes), which goes to the
  // sink when full; runs of SinkDirectBytes or more go to it straight from their memory. The sink
  // sees every byte once, in the order a buffer would hold them, once Flush has run.
  static FrameSerializer ForSink(ByteSink& sink, uint8_t* buffer, size_t capacity) {
    FrameSerializer s(buffer, capacity, true);
    s.sink_ = &sink;
    return s;
  }
  static constexpr size_t SinkDirectBytes = 2048;
  // Hands the gathered bytes to the sink (nothing without one).
  void Flush() {
    if (sink_ && used_ > 0) sink_->Consume(data_, used_);
    used_ = 0;
  }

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

  // Writing: room for the next `size` bytes, to be filled and then committed with Commit(size);
  // null when the stream has failed, reads, or lacks the room (use Bytes then).
  uint8_t* Reserve(size_t size) {
    if (sink_) {
      if (used_ + size > size_) Flush();
      return size <= size_ ? data_ + used_ : nullptr;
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

  void SinkBytes(const void* value, size_t size) {
    if (size >= SinkDirectBytes) {
      Flush();
      sink_->Consume(value, size);
    } else {
      if (used_ + size > size_) Flush();
      std::memcpy(data_ + used_, value, size);
      used_ += size;
    }
    position_ += size;
  }

  uint8_t* data_;
  size_t size_;
  size_t position_ = 0;
  bool writing_;
  std::string error_;
  FieldRecorder* recorder_ = nullptr;
  ByteSink* sink_ = nullptr;
  size_t used_ = 0;  // sink: bytes gathered in the buffer
};

}  // namespace simkit
