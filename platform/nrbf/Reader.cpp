/*
 * Decodes a serialized .NET binary object stream held in memory into a Graph, in one forward pass
 * and then a pass over the references. Read() builds a StreamReader, whose Run() takes the header,
 * then hands each top-level record to ReadObject(), which recurses through ReadMembers(),
 * ReadElements() and ReadValue(). Objects, value slots and text go into flat arrays of the graph
 * and refer to each other by index, because those arrays move as they grow. References are queued
 * and filled in by ResolveFixups() once all ids are known. A failed check throws Failure, which
 * ends the whole read.
 */
#include "platform/nrbf/Reader.h"

#include <algorithm>
#include <limits>
#include <string>
#include <unordered_map>
#include <utility>

#include "platform/nrbf/Utf8.h"

namespace nrbf {
namespace {

// Thrown inside the reader only; Read() turns it into an Error. It carries the failing record,
// since unwinding restores the context of the records around it.
struct Failure {
  std::string Message;
  size_t Offset;
  uint8_t Record;
};

// What a slot may hold: anything (untyped members, object elements), or what its declared
// binary type allows.
struct Expect {
  // While false, Fits() accepts any object and the two fields below are not looked at.
  bool Typed = false;
  BinaryType Binary = BinaryType::Object;
  PrimitiveType Primitive = PrimitiveType::None;
};

Expect ExpectOf(const MemberType& type) { return {true, type.Binary, type.Primitive}; }

std::string Describe(Expect e) {
  switch (e.Binary) {
    case BinaryType::String: return "a string";
    case BinaryType::SystemClass:
    case BinaryType::Class: return "a class object or array";
    case BinaryType::ObjectArray: return "an object array";
    case BinaryType::StringArray: return "a string array";
    case BinaryType::PrimitiveArray: return "an array of " + std::string(PrimitiveName(e.Primitive));
    case BinaryType::Primitive:
    case BinaryType::Object: break;
  }
  return "an object";
}

// Object id -> index, open addressing. Ids are never 0, so 0 marks a free slot.
class IdMap {
 public:
  // Keeps at least two slots per expected id: for 100 ids the capacity doubles from 16 to 256, the
  // first power of two not below 200.
  void Reserve(size_t count) {
    size_t capacity = 16;
    while (capacity < count * 2) capacity *= 2;
    Rehash(capacity);
  }

  // False when `id` is present already.
  bool Insert(int32_t id, uint32_t value) {
    // Grows before the table is more than half full, so a free slot is left to end the probe loops
    // here and in Find(). This also makes the first table of an empty map.
    if ((size_ + 1) * 2 > slots_.size()) Rehash(std::max<size_t>(16, slots_.size() * 2));
    for (size_t i = Home(id);; i = (i + 1) & mask_) {
      // An id of 0 would match a free slot here and be reported as a duplicate, so NewObject()
      // rejects it first.
      if (slots_[i].id == id) return false;
      if (slots_[i].id == 0) {
        slots_[i] = {id, value};
        ++size_;
        return true;
      }
    }
  }

  const uint32_t* Find(int32_t id) const {
    if (id == 0 || slots_.empty()) return nullptr;  // 0 marks free slots: no object has it
    for (size_t i = Home(id);; i = (i + 1) & mask_) {
      if (slots_[i].id == id) return &slots_[i].value;
      if (slots_[i].id == 0) return nullptr;
    }
  }

 private:
  struct Slot {
    int32_t id;
    uint32_t value;
  };

  // The multiplier is odd, so consecutive ids land in different slots until the table's length is
  // used up. The mask acts as a modulo because the capacity is a power of two.
  size_t Home(int32_t id) const { return (static_cast<uint32_t>(id) * 2654435769u) & mask_; }

  // Reinserts each used slot, since its home position depends on mask_. size_ restarts at 0
  // because Insert() counts the entries again. The new capacity must hold them at half load, or
  // Insert() would call back into here.
  void Rehash(size_t capacity) {
    std::vector<Slot> old = std::move(slots_);
    slots_.assign(capacity, Slot{0, 0});
    mask_ = capacity - 1;
    size_ = 0;
    for (const Slot& slot : old) {
      if (slot.id != 0) Insert(slot.id, slot.value);
    }
  }

  std::vector<Slot> slots_;
  size_t mask_ = 0;
  size_t size_ = 0;
};

// Holds the read position, the graph being built and the id tables for one stream. A reference
// into Values, Objects or Classes may dangle once a nested record has been read, so code here
// keeps indexes across such reads. An instance serves one Run(), which moves the graph out.
class StreamReader {
 public:
  StreamReader(std::span<const uint8_t> bytes, const ReadOptions& options)
      : data_(bytes.data()), size_(bytes.size()), options_(options) {
    // With the default 64 slots per byte, a stream of 100 bytes may use 64 * 100 + 4096 = 10496
    // slots. The upper limit below keeps slot indexes within uint32_t.
    const size_t slots = options.MaxSlotsPerByte * size_ + 4096;
    maxSlots_ = std::min<size_t>(slots, std::numeric_limits<uint32_t>::max() / 2);
  }

  Graph Run() {
    if (size_ > std::numeric_limits<int32_t>::max()) Fail("stream longer than 2 GiB");
    // First guesses from the stream's length; the arrays still grow if they prove short. A stream
    // of 800 bytes starts with room for 104 objects and 204 values.
    g_.Objects.reserve(size_ / 8 + 4);
    g_.Values.reserve(size_ / 4 + 4);
    g_.Text.reserve(size_);
    objectIds_.Reserve(size_ / 16 + 4);

    // The header is read by hand, not through NextRecord(), so the context for error messages is
    // set here.
    recordStart_ = 0;
    recordType_ = static_cast<uint8_t>(RecordType::SerializedStreamHeader);
    if (U8() != 0) Fail("the stream does not begin with a SerializedStreamHeader");
    const int32_t rootId = I32();
    I32();  // header id: not used by object streams
    const int32_t major = I32();
    const int32_t minor = I32();
    if (major != 1 || minor != 0) Fail("version " + std::to_string(major) + "." + std::to_string(minor) + ", not 1.0");

    // A stream that stops without a MessageEnd fails in U8(), so the loop ends by that record or
    // by an error.
    for (;;) {
      const uint8_t type = NextRecord();
      if (type == static_cast<uint8_t>(RecordType::MessageEnd)) break;
      if (!IsObjectRecord(type)) Fail("not allowed outside a value");
      ReadObject(type, 0);
    }
    ResolveFixups();

    // Resolving may have left the context at a reference; a missing root concerns the header, so
    // the error points there.
    recordStart_ = 0;
    recordType_ = static_cast<uint8_t>(RecordType::SerializedStreamHeader);
    const uint32_t* root = objectIds_.Find(rootId);
    if (!root) Fail("root object id " + std::to_string(rootId) + " is not in the stream");
    g_.Root = *root;
    return std::move(g_);
  }

  size_t RecordStart() const { return recordStart_; }
  uint8_t CurrentRecord() const { return recordType_; }

 private:
  struct Fixup {
    uint32_t Slot;
    int32_t Id;
    // Start of the MemberReference record, so a failure found after the whole stream is read still
    // points at it.
    uint32_t Offset;
    Expect Want;
  };

  // Restores the failing-record context when a nested record is done.
  struct RecordScope {
    StreamReader& r;
    size_t start;
    uint8_t type;
    // Placed around each nested record, so that a later failure in the parent, such as a primitive
    // member cut short, names the parent's record and not the last child's.
    explicit RecordScope(StreamReader& reader) : r(reader), start(reader.recordStart_), type(reader.recordType_) {}
    ~RecordScope() {
      r.recordStart_ = start;
      r.recordType_ = type;
    }
  };

  [[noreturn]] void Fail(std::string message) { throw Failure{std::move(message), recordStart_, recordType_}; }

  size_t Remaining() const { return size_ - pos_; }

  // Must precede each read of data_. It compares with the bytes left, a difference that cannot
  // wrap because pos_ never passes size_.
  void Need(size_t n) {
    if (n > size_ - pos_) [[unlikely]] NeedFailed(n);
  }

  [[noreturn]] __attribute__((noinline)) void NeedFailed(size_t n) {
    Fail("needs " + std::to_string(n) + " bytes at offset " + std::to_string(pos_) + ", " +
         std::to_string(Remaining()) + " remain");
  }

  uint8_t U8() {
    Need(1);
    return data_[pos_++];
  }
  uint16_t U16() {
    Need(2);
    const uint16_t v = static_cast<uint16_t>(data_[pos_] | (data_[pos_ + 1] << 8));
    pos_ += 2;
    return v;
  }
  uint32_t U32() {
    Need(4);
    // Assembled lowest byte first, so the result does not depend on the host's byte order: 01 02
    // 00 00 gives 1 + 512 = 513. Widening before the shift keeps a top byte of 0x80 or more out of
    // int's sign bit.
    const uint32_t v = static_cast<uint32_t>(data_[pos_]) | (static_cast<uint32_t>(data_[pos_ + 1]) << 8) |
                       (static_cast<uint32_t>(data_[pos_ + 2]) << 16) |
                       (static_cast<uint32_t>(data_[pos_ + 3]) << 24);
    pos_ += 4;
    return v;
  }
  int32_t I32() { return static_cast<int32_t>(U32()); }
  uint64_t U64() {
    // A statement of its own, because C++ does not fix the order in which the operands of | are
    // evaluated and the low half comes first.
    const uint64_t low = U32();
    return low | (static_cast<uint64_t>(U32()) << 32);
  }

  // A count that must not be negative.
  size_t Count(const char* what) {
    // This bounds the count from below; callers still compare it with the bytes, slots or elements
    // left.
    const int32_t n = I32();
    if (n < 0) Fail(std::string(what) + " " + std::to_string(n) + " is negative");
    return static_cast<size_t>(n);
  }

  // LengthPrefixedString: a 7-bit encoded byte count (at most 5 bytes, below 2^31) and UTF-8.
  std::string_view RawString() {
    uint32_t length = 0;
    for (int shift = 0;; shift += 7) {
      const uint8_t b = U8();
      // The fifth byte supplies bits 28 to 30, so it may be at most 7; a continuation bit there
      // fails the same test.
      if (shift == 28 && b > 0x07) Fail("string length prefix is over 2^31 or longer than 5 bytes");
      // Seven bits per byte, lowest group first: AC 02 gives 0x2C + (2 << 7) = 44 + 256 = 300.
      length |= static_cast<uint32_t>(b & 0x7F) << shift;
      if ((b & 0x80) == 0) break;
    }
    Need(length);
    // A view into the input, without a copy, so it is valid as long as the caller's span.
    std::string_view text(reinterpret_cast<const char*>(data_ + pos_), length);
    pos_ += length;
    return text;
  }

  // Serves names, which are kept as separate strings; string values and decimals go through
  // StringToText().
  std::string String() {
    std::string_view raw = RawString();
    if (IsValidUtf8(raw)) return std::string(raw);
    std::string repaired;
    AppendRepairedUtf8(repaired, raw);
    return repaired;
  }

  // Appends the string's text to the graph; returns its offset and sets `length`.
  uint32_t StringToText(uint32_t& length) {
    std::string_view raw = RawString();
    const auto offset = static_cast<uint32_t>(g_.Text.size());
    if (IsValidUtf8(raw)) {
      g_.Text.append(raw);
    } else {
      AppendRepairedUtf8(g_.Text, raw);
    }
    // Measured after the append, since repair can change the length: a stray byte FF is one byte
    // in the stream and three as U+FFFD.
    length = static_cast<uint32_t>(g_.Text.size() - offset);
    return offset;
  }

  // Reads the next record type, reading any BinaryLibrary records that come before it.
  uint8_t NextRecord() {
    for (;;) {
      // Set again for each library record, so a failure in one names it rather than the value that
      // follows.
      recordStart_ = pos_;
      recordType_ = static_cast<uint8_t>(RecordType::SerializedStreamHeader);
      const uint8_t type = U8();
      recordType_ = type;
      if (type != static_cast<uint8_t>(RecordType::BinaryLibrary)) return type;
      ReadLibrary();
    }
  }

  void ReadLibrary() {
    const int32_t id = I32();
    std::string name = String();
    // The stored index is the position that push_back() below fills, so nothing may be added to
    // Libraries in between.
    if (!libraryIds_.emplace(id, static_cast<uint32_t>(g_.Libraries.size())).second) {
      Fail("library id " + std::to_string(id) + " is used twice");
    }
    g_.Libraries.push_back({std::move(name)});
  }

  int32_t LibraryIndex(int32_t id) {
    auto it = libraryIds_.find(id);
    // Looked up at once, unlike object references: a library must stand before the first record
    // that uses it.
    if (it == libraryIds_.end()) Fail("library id " + std::to_string(id) + " names no library read before");
    return static_cast<int32_t>(it->second);
  }

  static bool IsObjectRecord(uint8_t type) {
    return (type >= 1 && type <= 7) || (type >= 15 && type <= 17);
  }

  // Reserves `n` value slots against the budget and returns the first.
  uint32_t ClaimSlots(size_t n) {
    if (n > maxSlots_ - g_.Values.size()) {
      Fail(std::to_string(n) + " members or elements exceed what a stream of " + std::to_string(size_) +
           " bytes may hold");
    }
    const auto first = static_cast<uint32_t>(g_.Values.size());
    // Creates the new slots as null and may move Values. The block is claimed before its contents
    // are read, so the slots of nested objects land after it.
    g_.Values.resize(g_.Values.size() + n);
    return first;
  }

  // Registers the object before its members or elements are read, so a parent has a lower index
  // than what is nested in it. `info` indexes Classes or Arrays according to `kind`, and strings
  // pass 0. The caller fills in First and Count.
  uint32_t NewObject(ObjectKind kind, int32_t id, uint32_t info) {
    if (id == 0) Fail("object id 0");
    if (g_.Objects.size() >= options_.MaxObjects) Fail("more than " + std::to_string(options_.MaxObjects) + " objects");
    const auto index = static_cast<uint32_t>(g_.Objects.size());
    if (!objectIds_.Insert(id, index)) Fail("object id " + std::to_string(id) + " is used twice");
    Object object;
    object.Kind = kind;
    object.Id = id;
    object.Offset = static_cast<uint32_t>(recordStart_);
    object.Info = info;
    g_.Objects.push_back(object);
    return index;
  }

  PrimitiveType ReadPrimitiveType() {
    const uint8_t type = U8();
    if (!IsValidPrimitive(type)) Fail("primitive type " + std::to_string(type) + " is not a member type");
    return static_cast<PrimitiveType>(type);
  }

  // Packs each type into the 64 bits of a Value. Signed integers are sign-extended and unsigned
  // ones zero-extended, while floating-point, TimeSpan and DateTime values keep their raw bits. An
  // SByte FF becomes -1 with all 64 bits set; a Byte FF becomes 255.
  Value ReadPrimitive(PrimitiveType type) {
    Value v;
    v.Kind = ValueKind::Primitive;
    v.Type = type;
    switch (type) {
      // Any nonzero byte counts as true and is stored as 1.
      case PrimitiveType::Boolean: v.Bits = U8() != 0 ? 1 : 0; break;
      case PrimitiveType::Byte: v.Bits = U8(); break;
      case PrimitiveType::SByte: v.Bits = static_cast<uint64_t>(static_cast<int64_t>(static_cast<int8_t>(U8()))); break;
      case PrimitiveType::Int16: v.Bits = static_cast<uint64_t>(static_cast<int64_t>(static_cast<int16_t>(U16()))); break;
      case PrimitiveType::UInt16: v.Bits = U16(); break;
      case PrimitiveType::Int32: v.Bits = static_cast<uint64_t>(static_cast<int64_t>(I32())); break;
      case PrimitiveType::UInt32:
      case PrimitiveType::Single: v.Bits = U32(); break;
      case PrimitiveType::Int64:
      case PrimitiveType::UInt64:
      case PrimitiveType::Double:
      case PrimitiveType::TimeSpan:
      case PrimitiveType::DateTime: v.Bits = U64(); break;
      case PrimitiveType::Char: v.Bits = ReadChar(); break;
      case PrimitiveType::Decimal: {
        uint32_t length = 0;
        // A decimal stays text: Bits holds its offset in the graph's Text and Object its length in
        // bytes.
        v.Bits = StringToText(length);
        v.Object = length;
        break;
      }
      case PrimitiveType::None: Fail("no primitive type");
    }
    return v;
  }

  // A Char is one UTF-8 encoded character.
  uint32_t ReadChar() {
    const size_t start = pos_;
    const uint8_t lead = U8();
    // The lead byte decides the length. A stray continuation byte counts as two here and is then
    // rejected by the UTF-8 check.
    size_t length = lead < 0x80 ? 1 : lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : 2;
    Need(length - 1);
    pos_ += length - 1;
    std::string_view bytes(reinterpret_cast<const char*>(data_ + start), length);
    if (!IsValidUtf8(bytes)) Fail("Char is not one UTF-8 character");
    if (length == 1) return lead;
    // The mask drops the length bits of the lead byte, and each further byte adds six bits. For E2
    // 82 AC the mask is 0x0F: 2, then 2 * 64 + 2 = 130, then 130 * 64 + 0x2C = 0x20AC.
    uint32_t cp = lead & (0x7F >> length);
    for (size_t i = 1; i < length; ++i) cp = (cp << 6) | (static_cast<uint8_t>(bytes[i]) & 0x3F);
    return cp;
  }

  MemberType ReadAdditionalInfo(BinaryType binary) {
    MemberType type;
    type.Binary = binary;
    switch (binary) {
      case BinaryType::Primitive:
      case BinaryType::PrimitiveArray: type.Primitive = ReadPrimitiveType(); break;
      case BinaryType::SystemClass: type.ClassName = String(); break;
      case BinaryType::Class:
        type.ClassName = String();
        type.Library = LibraryIndex(I32());
        break;
      case BinaryType::String:
      case BinaryType::Object:
      case BinaryType::ObjectArray:
      case BinaryType::StringArray: break;
    }
    return type;
  }

  BinaryType ReadBinaryType() {
    const uint8_t type = U8();
    if (type > 7) Fail("binary type " + std::to_string(type) + " is unknown");
    return static_cast<BinaryType>(type);
  }

  // ReadValue() applies this to nested objects and ResolveFixups() to references, so both ways of
  // filling a slot obey the same rule. For class slots the kind is compared, not the class name.
  bool Fits(const Object& object, Expect want) const {
    if (!want.Typed) return true;
    switch (want.Binary) {
      case BinaryType::Object: return true;
      case BinaryType::String: return object.Kind == ObjectKind::String;
      case BinaryType::SystemClass:
      case BinaryType::Class: return object.Kind != ObjectKind::String;  // arrays of classes are typed so too
      case BinaryType::ObjectArray:
      case BinaryType::StringArray:
      case BinaryType::PrimitiveArray: {
        if (object.Kind != ObjectKind::Array) return false;
        // Arrays are told apart by element type: a slot declared as an Int32 array refuses an
        // array of Int64.
        const MemberType& element = g_.Arrays[object.Info].Element;
        if (want.Binary == BinaryType::ObjectArray) return element.Binary == BinaryType::Object;
        if (want.Binary == BinaryType::StringArray) return element.Binary == BinaryType::String;
        return element.Binary == BinaryType::Primitive && element.Primitive == want.Primitive;
      }
      // Such slots hold raw bytes, which ReadMembers() and ReadPrimitiveElements() take without a
      // record.
      case BinaryType::Primitive: return false;
    }
    return false;
  }

  // Reads one value record into `slot`. Null runs are the caller's (arrays only).
  void ReadValue(uint8_t type, uint32_t slot, Expect want, size_t depth) {
    switch (static_cast<RecordType>(type)) {
      case RecordType::ClassWithId:
      case RecordType::SystemClassWithMembers:
      case RecordType::ClassWithMembers:
      case RecordType::SystemClassWithMembersAndTypes:
      case RecordType::ClassWithMembersAndTypes:
      case RecordType::BinaryObjectString:
      case RecordType::BinaryArray:
      case RecordType::ArraySinglePrimitive:
      case RecordType::ArraySingleObject:
      case RecordType::ArraySingleString: {
        // Limits the recursion from ReadObject() through its contents back to here. Top-level
        // objects have depth 0, so with MaxDepth 64 a value at depth 64 is read and one at 65
        // fails. Strings count as a level too.
        if (depth + 1 > options_.MaxDepth) Fail("records nested deeper than " + std::to_string(options_.MaxDepth));
        const size_t start = recordStart_;
        const uint32_t index = ReadObject(type, depth + 1);
        if (!Fits(g_.Objects[index], want)) {
          recordStart_ = start;
          recordType_ = type;
          Fail("a slot declared as " + Describe(want) + " holds a " + std::string(RecordName(type)));
        }
        g_.Values[slot] = Value::Ref(index);
        return;
      }
      case RecordType::MemberPrimitiveTyped: {
        // A primitive with its own record fits an untyped or Object slot; where a primitive is
        // declared, its bytes stand without a record.
        if (want.Typed && want.Binary != BinaryType::Object) Fail("a primitive in a slot declared as " + Describe(want));
        g_.Values[slot] = ReadPrimitive(ReadPrimitiveType());
        return;
      }
      case RecordType::MemberReference: {
        const int32_t id = I32();
        // The slot stays null until ResolveFixups(), as the target may not have been read yet.
        fixups_.push_back({slot, id, static_cast<uint32_t>(recordStart_), want});
        return;
      }
      // A null is accepted whatever type the slot declares.
      case RecordType::ObjectNull: g_.Values[slot] = Value::Null(); return;
      default: break;
    }
    // A null run lands here when it stands in a class member, where one record fills one slot.
    Fail("not a value record");
  }

  // Members declared primitive are bare bytes with no record type in front, so the class's type
  // list alone tells how to read them. The others, and all members of a class without types, come
  // as records.
  void ReadMembers(uint32_t classIndex, uint32_t first, size_t count, size_t depth) {
    const bool typed = g_.Classes[classIndex].HasTypes;
    for (size_t i = 0; i < count; ++i) {
      const auto slot = static_cast<uint32_t>(first + i);
      if (typed) {
        // By index each time: nested records may add classes and move the vector.
        const MemberType& type = g_.Classes[classIndex].MemberTypes[i];
        if (type.Binary == BinaryType::Primitive && type.Primitive == PrimitiveType::Int32) {
          g_.Values[slot] = Value::Int32(I32());
          continue;
        }
        if (type.Binary == BinaryType::Primitive) {
          g_.Values[slot] = ReadPrimitive(type.Primitive);
          continue;
        }
        // Copied out before the read: `type` refers into Classes, which a nested class record may
        // reallocate.
        const Expect want = ExpectOf(type);
        RecordScope scope(*this);
        ReadValue(NextRecord(), slot, want, depth);
      } else {
        RecordScope scope(*this);
        ReadValue(NextRecord(), slot, Expect{}, depth);
      }
    }
  }

  // Elements written as records, with runs of nulls.
  void ReadElements(uint32_t first, size_t count, Expect want, size_t depth) {
    // Counts slots, not records, since one null run may cover several.
    size_t i = 0;
    while (i < count) {
      RecordScope scope(*this);
      const uint8_t type = NextRecord();
      if (type == static_cast<uint8_t>(RecordType::ObjectNullMultiple256) ||
          type == static_cast<uint8_t>(RecordType::ObjectNullMultiple)) {
        const size_t run = type == static_cast<uint8_t>(RecordType::ObjectNullMultiple256) ? U8() : Count("null count");
        // With 10 elements and `i` at 7, a run of 3 ends the array and a run of 4 fails. A run of
        // 0 would fill no slot and is refused.
        if (run == 0 || run > count - i) {
          Fail("run of " + std::to_string(run) + " nulls where " + std::to_string(count - i) + " elements remain");
        }
        i += run;  // the slots were created null
        continue;
      }
      ReadValue(type, static_cast<uint32_t>(first + i), want, depth);
      ++i;
    }
  }

  void ReadPrimitiveElements(uint32_t first, size_t count, PrimitiveType type) {
    // Writes into the slots in place, with the same kind, type and bits that ReadPrimitive() gives
    // for a Single.
    if (type == PrimitiveType::Single) {
      for (size_t i = 0; i < count; ++i) {
        Value& v = g_.Values[first + i];
        v.Kind = ValueKind::Primitive;
        v.Type = PrimitiveType::Single;
        v.Bits = U32();
      }
      return;
    }
    for (size_t i = 0; i < count; ++i) g_.Values[first + i] = ReadPrimitive(type);
  }

  // Checks that `count` primitives can be in the remaining bytes.
  void CheckPrimitiveCount(size_t count, PrimitiveType type) {
    // Char and Decimal report size 0 but take at least one byte each, and the 1 keeps the division
    // below defined. With 100 bytes left, 25 Int32 pass and 26 fail, while up to 100 Chars pass.
    const size_t size = std::max<size_t>(PrimitiveSize(type), 1);
    if (count > Remaining() / size) {
      Fail(std::to_string(count) + " elements of " + std::string(PrimitiveName(type)) + " exceed the " +
           std::to_string(Remaining()) + " bytes that remain");
    }
  }

  // Lets arrays with the same record and element type use one ArrayInfo, so many small arrays do
  // not each add one. The comparison leaves out ClassName and Library, which is why
  // ReadBinaryArray() shares an entry just where the class name is empty.
  uint32_t SharedArrayInfo(RecordType record, const MemberType& element) {
    for (const auto& [key, index] : sharedArrays_) {
      if (key.first == record && key.second.Binary == element.Binary && key.second.Primitive == element.Primitive) {
        return index;
      }
    }
    ArrayInfo info;
    info.Record = record;
    info.Element = element;
    const uint32_t index = g_.AddArrayInfo(std::move(info));
    sharedArrays_.push_back({{record, element}, index});
    return index;
  }

  // Expects the type byte to be consumed already and returns the new object's index. Arrays and
  // classes follow one order: id and header fields, NewObject(), ClaimSlots(), then the contents,
  // which may nest further objects.
  uint32_t ReadObject(uint8_t type, size_t depth) {
    switch (static_cast<RecordType>(type)) {
      case RecordType::BinaryObjectString: {
        const int32_t id = I32();
        uint32_t length = 0;
        const uint32_t offset = StringToText(length);
        const uint32_t index = NewObject(ObjectKind::String, id, 0);
        // For a string, First and Count are a byte range in Text; for arrays and classes they are
        // a range of slots in Values.
        g_.Objects[index].First = offset;
        g_.Objects[index].Count = length;
        return index;
      }
      case RecordType::ArraySinglePrimitive: {
        const int32_t id = I32();
        const size_t length = Count("array length");
        const PrimitiveType element = ReadPrimitiveType();
        // Comes ahead of ClaimSlots(), so a length the stream cannot back fails before slots are
        // made for it.
        CheckPrimitiveCount(length, element);
        const uint32_t index = NewObject(ObjectKind::Array, id, SharedArrayInfo(RecordType::ArraySinglePrimitive, MemberType::Of(element)));
        const uint32_t first = ClaimSlots(length);
        g_.Objects[index].First = first;
        g_.Objects[index].Count = static_cast<uint32_t>(length);
        ReadPrimitiveElements(first, length, element);
        return index;
      }
      case RecordType::ArraySingleObject:
      case RecordType::ArraySingleString: {
        const int32_t id = I32();
        const size_t length = Count("array length");
        const bool strings = type == static_cast<uint8_t>(RecordType::ArraySingleString);
        const MemberType element = MemberType::Of(strings ? BinaryType::String : BinaryType::Object);
        const uint32_t index = NewObject(ObjectKind::Array, id, SharedArrayInfo(static_cast<RecordType>(type), element));
        const uint32_t first = ClaimSlots(length);
        g_.Objects[index].First = first;
        g_.Objects[index].Count = static_cast<uint32_t>(length);
        // String arrays check each non-null element against String; the empty Expect of object
        // arrays lets in any value record.
        ReadElements(first, length, strings ? Expect{true, BinaryType::String, PrimitiveType::None} : Expect{}, depth);
        return index;
      }
      case RecordType::BinaryArray: return ReadBinaryArray(depth);
      case RecordType::ClassWithId:
      case RecordType::SystemClassWithMembers:
      case RecordType::ClassWithMembers:
      case RecordType::SystemClassWithMembersAndTypes:
      case RecordType::ClassWithMembersAndTypes: return ReadClass(static_cast<RecordType>(type), depth);
      default: break;
    }
    Fail("not an object record");
  }

  // Handles the array record that gives its own shape, rank, lengths and element type. Several
  // dimensions are stored flat: the elements fill one block of slots in stream order, and the
  // lengths stay in ArrayInfo.
  uint32_t ReadBinaryArray(size_t depth) {
    const int32_t id = I32();
    const uint8_t shapeByte = U8();
    if (shapeByte > 5) Fail("array shape " + std::to_string(shapeByte) + " is unknown");
    const auto shape = static_cast<ArrayShape>(shapeByte);
    const size_t rank = Count("rank");
    const bool multi = shape == ArrayShape::Rectangular || shape == ArrayShape::RectangularOffset;
    // More than one dimension is allowed for the rectangular shapes alone; a jagged array has one
    // dimension. The rank is bounded before Lengths and LowerBounds are sized by it.
    if (rank == 0 || (!multi && rank != 1) || rank > 32) Fail("rank " + std::to_string(rank) + " for this array shape");
    ArrayInfo info;
    info.Record = RecordType::BinaryArray;
    info.Shape = shape;
    info.Lengths.resize(rank);
    size_t total = 1;
    for (size_t r = 0; r < rank; ++r) {
      const size_t length = Count("array length");
      info.Lengths[r] = static_cast<int32_t>(length);
      // Once the product passes the budget it is held at maxSlots_ + 1, so it cannot overflow and
      // ClaimSlots() refuses it. With a budget of 10496, lengths 200 and 100 give 200, then 200 >
      // 10496 / 100 = 104, hence 10497. A length of 0 in any dimension makes the total 0.
      total = length == 0 ? 0 : (total > maxSlots_ / length ? maxSlots_ + 1 : total * length);
    }
    if (shape == ArrayShape::SingleOffset || shape == ArrayShape::JaggedOffset || shape == ArrayShape::RectangularOffset) {
      info.LowerBounds.resize(rank);
      // Lower bounds may be negative and do not affect the element count, hence I32() and not
      // Count().
      for (size_t r = 0; r < rank; ++r) info.LowerBounds[r] = I32();
    }
    info.Element = ReadAdditionalInfo(ReadBinaryType());
    const bool primitive = info.Element.Binary == BinaryType::Primitive;
    if (primitive) CheckPrimitiveCount(total, info.Element.Primitive);
    // This and the element type are copied now, because `info` may be moved from below.
    const Expect want = ExpectOf(info.Element);
    const PrimitiveType element = info.Element.Primitive;
    uint32_t arrayIndex;
    // A shared entry carries no Lengths; the length of such an array is the object's Count.
    if (shape == ArrayShape::Single && info.Element.ClassName.empty()) {
      arrayIndex = SharedArrayInfo(RecordType::BinaryArray, info.Element);
    } else {
      arrayIndex = g_.AddArrayInfo(std::move(info));
    }
    const uint32_t index = NewObject(ObjectKind::Array, id, arrayIndex);
    const uint32_t first = ClaimSlots(total);
    g_.Objects[index].First = first;
    g_.Objects[index].Count = static_cast<uint32_t>(total);
    if (primitive) {
      ReadPrimitiveElements(first, total, element);
    } else {
      ReadElements(first, total, want, depth);
    }
    return index;
  }

  // A full record brings the class's name, members and perhaps their types, and adds a ClassInfo.
  // A ClassWithId record reuses the layout of an earlier one and brings just its own id and
  // values.
  uint32_t ReadClass(RecordType type, size_t depth) {
    const int32_t id = I32();
    uint32_t classIndex;
    if (type == RecordType::ClassWithId) {
      const int32_t metadataId = I32();
      // The metadata id is the object id of an instance that had a full record. Ids of ClassWithId
      // instances are not in this table.
      const uint32_t* found = classIds_.Find(metadataId);
      if (!found) Fail("metadata id " + std::to_string(metadataId) + " names no class read before");
      classIndex = *found;
    } else {
      ClassInfo info;
      info.Name = String();
      const size_t count = Count("member count");
      // Every member needs at least one byte of name.
      if (count > Remaining()) Fail(std::to_string(count) + " members exceed the remaining bytes");
      info.MemberNames.reserve(count);
      for (size_t i = 0; i < count; ++i) info.MemberNames.push_back(g_.Intern(String()));
      info.HasTypes = type == RecordType::SystemClassWithMembersAndTypes || type == RecordType::ClassWithMembersAndTypes;
      if (info.HasTypes) {
        Need(count);
        std::vector<BinaryType> binaries(count);
        // The stream lists all binary types first and then the additional infos in the same order,
        // hence two loops.
        for (size_t i = 0; i < count; ++i) binaries[i] = ReadBinaryType();
        info.MemberTypes.reserve(count);
        for (size_t i = 0; i < count; ++i) info.MemberTypes.push_back(ReadAdditionalInfo(binaries[i]));
      }
      if (type == RecordType::ClassWithMembers || type == RecordType::ClassWithMembersAndTypes) {
        info.Library = LibraryIndex(I32());
      }
      classIndex = g_.AddClass(std::move(info));
    }
    const uint32_t index = NewObject(ObjectKind::Class, id, classIndex);
    // Must come before ReadMembers(): a list node may hold the next node as a ClassWithId that
    // names this very record. NewObject() has refused 0 and duplicates by now, so the result needs
    // no check.
    if (type != RecordType::ClassWithId) classIds_.Insert(id, classIndex);
    const size_t count = g_.Classes[classIndex].MemberNames.size();
    const uint32_t first = ClaimSlots(count);
    g_.Objects[index].First = first;
    g_.Objects[index].Count = static_cast<uint32_t>(count);
    ReadMembers(classIndex, first, count, depth);
    return index;
  }

  void ResolveFixups() {
    for (const Fixup& f : fixups_) {
      // No record is being read at this stage, so the context is set by hand to the reference
      // itself.
      recordStart_ = f.Offset;
      recordType_ = static_cast<uint8_t>(RecordType::MemberReference);
      const uint32_t* index = objectIds_.Find(f.Id);
      if (!index) Fail("object id " + std::to_string(f.Id) + " is not in the stream");
      if (!Fits(g_.Objects[*index], f.Want)) {
        Fail("object id " + std::to_string(f.Id) + " is not " + Describe(f.Want) + " as its slot requires");
      }
      // Several slots may get the same index, and a slot may refer to the object that contains it,
      // so the graph can hold shared objects and cycles.
      g_.Values[f.Slot] = Value::Ref(*index);
    }
  }

  const uint8_t* data_;
  size_t size_;
  size_t pos_ = 0;
  // Held by reference, so the options must outlive the reader; Read() uses both within one call.
  const ReadOptions& options_;
  size_t maxSlots_ = 0;
  size_t recordStart_ = 0;
  uint8_t recordType_ = 0;
  Graph g_;
  IdMap objectIds_;  // stream id -> object index
  IdMap classIds_;   // id of a full class record -> class index
  std::unordered_map<int32_t, uint32_t> libraryIds_;  // library id -> library index
  std::vector<std::pair<std::pair<RecordType, MemberType>, uint32_t>> sharedArrays_;
  std::vector<Fixup> fixups_;
};

}  // namespace

Result<Graph> Read(std::span<const uint8_t> bytes, const ReadOptions& options) {
  // Built outside the try block, as the out-of-memory handler still asks it for its position.
  StreamReader reader(bytes, options);
  try {
    return reader.Run();
  } catch (const Failure& failure) {
    return Error{failure.Message, failure.Offset, std::string(RecordName(failure.Record))};
  } catch (const std::bad_alloc&) {
    // The RecordScopes have unwound by now, so for a nested record this names the top-level record
    // around it.
    return Error{"out of memory", reader.RecordStart(), std::string(RecordName(reader.CurrentRecord()))};
  }
}

}  // namespace nrbf
