#pragma once
// The typed object graph of one MS-NRBF stream: class objects with named members, arrays and
// strings, linked by value slots that hold a primitive, null or a reference to an object. The
// reader fills it from bytes, the writer turns it back into bytes, and table code builds one to
// write. Objects and slots are addressed by index, so a graph copies and moves as plain data.
#include <cstdint>
#include <cstring>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "platform/nrbf/Records.h"

namespace nrbf {

struct Library {
  std::string Name;
};

// How a member (or the elements of an array) is typed in the stream.
struct MemberType {
  BinaryType Binary = BinaryType::Object;
  PrimitiveType Primitive = PrimitiveType::None;  // Primitive and PrimitiveArray
  std::string ClassName;                           // SystemClass and Class
  int32_t Library = -1;                            // Class: index in Graph::Libraries

  static MemberType Of(PrimitiveType primitive) { return {BinaryType::Primitive, primitive, {}, -1}; }
  static MemberType Of(BinaryType binary) { return {binary, PrimitiveType::None, {}, -1}; }
};

// Metadata of a class, shared by every object of that class in the stream.
struct ClassInfo {
  std::string Name;
  int32_t Library = -1;                 // index in Graph::Libraries; -1 for a system class
  bool HasTypes = true;                 // written with member types (records 4 and 5, not 2 and 3)
  std::vector<uint32_t> MemberNames;    // interned member names, in stream order
  std::vector<MemberType> MemberTypes;  // one per member when HasTypes
};

// The part of a class name that names the class itself: after the last '.' and before any
// generic argument list or assembly suffix ("Gen.ShopTable, Gen" and "ShopTable" give "ShopTable").
std::string_view SimpleName(std::string_view className);

// Metadata of an array. One-dimensional arrays without bounds share one record per element type;
// their length is the object's Count.
struct ArrayInfo {
  RecordType Record = RecordType::ArraySingleObject;  // BinaryArray or ArraySingle{Primitive,Object,String}
  ArrayShape Shape = ArrayShape::Single;
  std::vector<int32_t> Lengths;      // BinaryArray: one per rank (the product is the element count)
  std::vector<int32_t> LowerBounds;  // BinaryArray of the *Offset shapes: one per rank
  MemberType Element;                // ArraySinglePrimitive: its primitive; Object / String for 16 / 17
};

enum class ValueKind : uint8_t { Null, Primitive, Object };

// One member or element. Primitives keep their raw value in Bits: integers sign- or zero-extended,
// Single and Double their IEEE bits, Char its code point, DateTime and TimeSpan their 64-bit
// ticks; a Decimal keeps its text in Graph::Text at offset Bits, Object bytes long.
struct Value {
  ValueKind Kind = ValueKind::Null;
  PrimitiveType Type = PrimitiveType::None;
  uint32_t Object = 0;  // Kind Object: index in Graph::Objects
  uint64_t Bits = 0;

  static Value Null() { return {}; }
  static Value Ref(uint32_t object) { return {ValueKind::Object, PrimitiveType::None, object, 0}; }
  static Value Int32(int32_t v) {
    return {ValueKind::Primitive, PrimitiveType::Int32, 0, static_cast<uint64_t>(static_cast<int64_t>(v))};
  }
  static Value Boolean(bool v) { return {ValueKind::Primitive, PrimitiveType::Boolean, 0, v ? 1u : 0u}; }
  static Value Single(float v) {
    uint32_t bits;
    std::memcpy(&bits, &v, 4);
    return {ValueKind::Primitive, PrimitiveType::Single, 0, bits};
  }

  bool IsNull() const { return Kind == ValueKind::Null; }
  bool IsPrimitive(PrimitiveType type) const { return Kind == ValueKind::Primitive && Type == type; }
  int32_t AsInt32() const { return static_cast<int32_t>(Bits); }
  int64_t AsInt64() const { return static_cast<int64_t>(Bits); }
  bool AsBoolean() const { return Bits != 0; }
  float AsSingle() const {
    uint32_t bits = static_cast<uint32_t>(Bits);
    float v;
    std::memcpy(&v, &bits, 4);
    return v;
  }
  double AsDouble() const {
    double v;
    std::memcpy(&v, &Bits, 8);
    return v;
  }
};

enum class ObjectKind : uint8_t { Class, Array, String };

struct Object {
  ObjectKind Kind = ObjectKind::Class;
  int32_t Id = 0;       // object id in the stream (0 for an object built in memory)
  uint32_t Offset = 0;  // byte offset of its record in the stream
  uint32_t Info = 0;    // Class: index in Graph::Classes; Array: index in Graph::Arrays
  uint32_t First = 0;   // Class / Array: first slot in Graph::Values; String: offset in Graph::Text
  uint32_t Count = 0;   // members, elements, or bytes of UTF-8
};

class Graph {
 public:
  std::vector<Object> Objects;
  std::vector<Value> Values;
  std::vector<ClassInfo> Classes;
  std::vector<ArrayInfo> Arrays;
  std::vector<Library> Libraries;
  std::string Text;   // the bytes of every string, back to back
  uint32_t Root = 0;  // index of the root object

  // Member names are interned: each distinct name has one id for the whole graph.
  uint32_t Intern(std::string_view name);
  std::optional<uint32_t> FindName(std::string_view name) const;
  std::string_view Name(uint32_t id) const { return names_[id]; }

  // Members of a class object or elements of an array object.
  std::span<const Value> Items(const Object& object) const {
    return {Values.data() + object.First, object.Count};
  }
  std::string_view StringOf(const Object& object) const { return {Text.data() + object.First, object.Count}; }
  std::string_view DecimalText(const Value& value) const { return {Text.data() + value.Bits, value.Object}; }
  const ClassInfo& ClassOf(const Object& object) const { return Classes[object.Info]; }
  const ArrayInfo& ArrayOf(const Object& object) const { return Arrays[object.Info]; }

  // Position of the member named `nameId` in `info`, or -1.
  static int MemberIndex(const ClassInfo& info, uint32_t nameId);
  // Position of the member named `name` in `info`, or -1.
  int MemberIndex(const ClassInfo& info, std::string_view name) const;

  // Building in memory; each returns the index of what it added.
  uint32_t AddLibrary(std::string name);
  uint32_t AddClass(ClassInfo info);
  uint32_t AddArrayInfo(ArrayInfo info);
  uint32_t AddString(std::string_view text);
  uint32_t AddClassObject(uint32_t classIndex, std::span<const Value> members);
  uint32_t AddArrayObject(uint32_t arrayIndex, std::span<const Value> elements);

 private:
  struct NameHash {
    using is_transparent = void;
    size_t operator()(std::string_view s) const { return std::hash<std::string_view>{}(s); }
  };
  std::vector<std::string> names_;
  std::unordered_map<std::string, uint32_t, NameHash, std::equal_to<>> nameIds_;
};

}  // namespace nrbf
