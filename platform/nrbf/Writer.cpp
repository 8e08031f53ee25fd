#include "platform/nrbf/Writer.h"

#include <cstring>
#include <deque>
#include <string>
#include <string_view>
#include <unordered_map>

namespace nrbf {
namespace {

struct Failure {
  std::string Message;
};

// Objects deeper than this are written at the top level after the current one, so a long chain
// of references cannot exhaust the stack.
constexpr size_t kMaxInlineDepth = 32;

class StreamWriter {
 public:
  explicit StreamWriter(const Graph& graph)
      : g_(graph),
        objectIds_(graph.Objects.size(), 0),
        written_(graph.Objects.size(), false),
        classIds_(graph.Classes.size(), 0),
        libraryIds_(graph.Libraries.size(), 0) {}

  std::vector<uint8_t> Run() {
    if (g_.Root >= g_.Objects.size()) Fail("the root is not an object of the graph");
    out_.reserve(64 + g_.Text.size() + g_.Values.size() * 5);
    const int32_t rootId = IdOf(g_.Root);
    U8(static_cast<uint8_t>(RecordType::SerializedStreamHeader));
    I32(rootId);
    I32(-1);
    I32(1);
    I32(0);
    pending_.push_back(g_.Root);
    while (!pending_.empty()) {
      const uint32_t index = pending_.front();
      pending_.pop_front();
      if (!written_[index]) WriteObject(index, 0);
    }
    U8(static_cast<uint8_t>(RecordType::MessageEnd));
    return std::move(out_);
  }

 private:
  [[noreturn]] void Fail(std::string message) { throw Failure{std::move(message)}; }

  void U8(uint8_t v) { out_.push_back(v); }
  void U16(uint16_t v) {
    U8(static_cast<uint8_t>(v));
    U8(static_cast<uint8_t>(v >> 8));
  }
  void U32(uint32_t v) {
    const uint8_t b[4] = {static_cast<uint8_t>(v), static_cast<uint8_t>(v >> 8), static_cast<uint8_t>(v >> 16),
                          static_cast<uint8_t>(v >> 24)};
    out_.insert(out_.end(), b, b + 4);
  }
  void I32(int32_t v) { U32(static_cast<uint32_t>(v)); }
  void U64(uint64_t v) {
    U32(static_cast<uint32_t>(v));
    U32(static_cast<uint32_t>(v >> 32));
  }
  void String(std::string_view text) {
    size_t length = text.size();
    do {
      uint8_t b = length & 0x7F;
      length >>= 7;
      if (length != 0) b |= 0x80;
      U8(b);
    } while (length != 0);
    out_.insert(out_.end(), text.begin(), text.end());
  }

  int32_t IdOf(uint32_t object) {
    if (objectIds_[object] == 0) objectIds_[object] = nextId_++;
    return objectIds_[object];
  }

  void EnsureLibrary(int32_t library) {
    if (library < 0) return;
    if (static_cast<size_t>(library) >= g_.Libraries.size()) Fail("library index out of range");
    if (libraryIds_[library] != 0) return;
    libraryIds_[library] = nextId_++;
    U8(static_cast<uint8_t>(RecordType::BinaryLibrary));
    I32(libraryIds_[library]);
    String(g_.Libraries[library].Name);
  }

  void EnsureLibraries(const MemberType& type) {
    if (type.Binary == BinaryType::Class) EnsureLibrary(type.Library);
  }

  void AdditionalInfo(const MemberType& type) {
    switch (type.Binary) {
      case BinaryType::Primitive:
      case BinaryType::PrimitiveArray: U8(static_cast<uint8_t>(type.Primitive)); break;
      case BinaryType::SystemClass: String(type.ClassName); break;
      case BinaryType::Class:
        String(type.ClassName);
        I32(libraryIds_[type.Library]);
        break;
      case BinaryType::String:
      case BinaryType::Object:
      case BinaryType::ObjectArray:
      case BinaryType::StringArray: break;
    }
  }

  void Primitive(const Value& v, PrimitiveType type) {
    if (v.Kind != ValueKind::Primitive || v.Type != type) {
      Fail("a value that is not " + std::string(PrimitiveName(type)) + " where the metadata declares one");
    }
    switch (type) {
      case PrimitiveType::Boolean:
      case PrimitiveType::Byte:
      case PrimitiveType::SByte: U8(static_cast<uint8_t>(v.Bits)); break;
      case PrimitiveType::Int16:
      case PrimitiveType::UInt16: U16(static_cast<uint16_t>(v.Bits)); break;
      case PrimitiveType::Int32:
      case PrimitiveType::UInt32:
      case PrimitiveType::Single: U32(static_cast<uint32_t>(v.Bits)); break;
      case PrimitiveType::Int64:
      case PrimitiveType::UInt64:
      case PrimitiveType::Double:
      case PrimitiveType::TimeSpan:
      case PrimitiveType::DateTime: U64(v.Bits); break;
      case PrimitiveType::Char: Char(static_cast<uint32_t>(v.Bits)); break;
      case PrimitiveType::Decimal:
        if (v.Bits + v.Object > g_.Text.size()) Fail("decimal text out of range");
        String(g_.DecimalText(v));
        break;
      case PrimitiveType::None: Fail("no primitive type");
    }
  }

  void Char(uint32_t cp) {
    if (cp < 0x80) {
      U8(static_cast<uint8_t>(cp));
    } else if (cp < 0x800) {
      U8(static_cast<uint8_t>(0xC0 | (cp >> 6)));
      U8(static_cast<uint8_t>(0x80 | (cp & 0x3F)));
    } else if (cp < 0x10000) {
      U8(static_cast<uint8_t>(0xE0 | (cp >> 12)));
      U8(static_cast<uint8_t>(0x80 | ((cp >> 6) & 0x3F)));
      U8(static_cast<uint8_t>(0x80 | (cp & 0x3F)));
    } else if (cp <= 0x10FFFF) {
      U8(static_cast<uint8_t>(0xF0 | (cp >> 18)));
      U8(static_cast<uint8_t>(0x80 | ((cp >> 12) & 0x3F)));
      U8(static_cast<uint8_t>(0x80 | ((cp >> 6) & 0x3F)));
      U8(static_cast<uint8_t>(0x80 | (cp & 0x3F)));
    } else {
      Fail("Char beyond U+10FFFF");
    }
  }

  // A value written as a record: null, a boxed primitive, a reference or an object inline.
  void ValueRecord(const Value& v, size_t depth) {
    switch (v.Kind) {
      case ValueKind::Null: U8(static_cast<uint8_t>(RecordType::ObjectNull)); return;
      case ValueKind::Primitive:
        U8(static_cast<uint8_t>(RecordType::MemberPrimitiveTyped));
        U8(static_cast<uint8_t>(v.Type));
        Primitive(v, v.Type);
        return;
      case ValueKind::Object: break;
    }
    if (v.Object >= g_.Objects.size()) Fail("a reference to an object outside the graph");
    const Object& object = g_.Objects[v.Object];
    if (objectIds_[v.Object] == 0 && object.Kind == ObjectKind::String) {
      auto it = strings_.find(g_.StringOf(object));
      if (it != strings_.end()) {
        objectIds_[v.Object] = it->second;
        written_[v.Object] = true;  // the record with equal text stands for it
      }
    }
    if (objectIds_[v.Object] != 0 || depth >= kMaxInlineDepth) {
      U8(static_cast<uint8_t>(RecordType::MemberReference));
      I32(IdOf(v.Object));
      if (!written_[v.Object]) pending_.push_back(v.Object);
      return;
    }
    WriteObject(v.Object, depth + 1);
  }

  void Elements(const Object& object, size_t depth) {
    for (size_t i = 0; i < object.Count;) {
      const Value& v = g_.Values[object.First + i];
      if (!v.IsNull()) {
        ValueRecord(v, depth);
        ++i;
        continue;
      }
      size_t run = 1;
      while (i + run < object.Count && g_.Values[object.First + i + run].IsNull()) ++run;
      if (run == 1) {
        U8(static_cast<uint8_t>(RecordType::ObjectNull));
      } else if (run < 256) {
        U8(static_cast<uint8_t>(RecordType::ObjectNullMultiple256));
        U8(static_cast<uint8_t>(run));
      } else {
        U8(static_cast<uint8_t>(RecordType::ObjectNullMultiple));
        I32(static_cast<int32_t>(run));
      }
      i += run;
    }
  }

  void CheckSlots(const Object& object) {
    if (static_cast<size_t>(object.First) + object.Count > g_.Values.size()) Fail("object slots out of range");
  }

  void WriteObject(uint32_t index, size_t depth) {
    written_[index] = true;
    const Object& object = g_.Objects[index];
    switch (object.Kind) {
      case ObjectKind::String: {
        if (static_cast<size_t>(object.First) + object.Count > g_.Text.size()) Fail("string text out of range");
        const int32_t id = IdOf(index);
        U8(static_cast<uint8_t>(RecordType::BinaryObjectString));
        I32(id);
        const std::string_view text = g_.StringOf(object);
        String(text);
        strings_.emplace(text, id);
        return;
      }
      case ObjectKind::Class: WriteClass(index, object, depth); return;
      case ObjectKind::Array: WriteArray(index, object, depth); return;
    }
  }

  void WriteClass(uint32_t index, const Object& object, size_t depth) {
    if (object.Info >= g_.Classes.size()) Fail("class index out of range");
    CheckSlots(object);
    const ClassInfo& info = g_.Classes[object.Info];
    if (object.Count != info.MemberNames.size() || (info.HasTypes && info.MemberTypes.size() != object.Count)) {
      Fail("class " + info.Name + ": members do not match its metadata");
    }
    const bool first = classIds_[object.Info] == 0;
    if (first) {
      EnsureLibrary(info.Library);
      for (const MemberType& type : info.MemberTypes) EnsureLibraries(type);
    }
    const int32_t id = IdOf(index);
    if (!first) {
      U8(static_cast<uint8_t>(RecordType::ClassWithId));
      I32(id);
      I32(classIds_[object.Info]);
    } else {
      const bool system = info.Library < 0;
      RecordType record = info.HasTypes ? (system ? RecordType::SystemClassWithMembersAndTypes : RecordType::ClassWithMembersAndTypes)
                                        : (system ? RecordType::SystemClassWithMembers : RecordType::ClassWithMembers);
      U8(static_cast<uint8_t>(record));
      I32(id);
      String(info.Name);
      I32(static_cast<int32_t>(info.MemberNames.size()));
      for (uint32_t name : info.MemberNames) String(g_.Name(name));
      if (info.HasTypes) {
        for (const MemberType& type : info.MemberTypes) U8(static_cast<uint8_t>(type.Binary));
        for (const MemberType& type : info.MemberTypes) AdditionalInfo(type);
      }
      if (!system) I32(libraryIds_[info.Library]);
      classIds_[object.Info] = id;
    }
    for (size_t i = 0; i < object.Count; ++i) {
      const Value& v = g_.Values[object.First + i];
      if (info.HasTypes && info.MemberTypes[i].Binary == BinaryType::Primitive) {
        Primitive(v, info.MemberTypes[i].Primitive);
      } else {
        ValueRecord(v, depth);
      }
    }
  }

  void WriteArray(uint32_t index, const Object& object, size_t depth) {
    if (object.Info >= g_.Arrays.size()) Fail("array index out of range");
    CheckSlots(object);
    const ArrayInfo& info = g_.Arrays[object.Info];
    const int32_t count = static_cast<int32_t>(object.Count);
    switch (info.Record) {
      case RecordType::ArraySinglePrimitive: {
        U8(static_cast<uint8_t>(info.Record));
        I32(IdOf(index));
        I32(count);
        U8(static_cast<uint8_t>(info.Element.Primitive));
        for (size_t i = 0; i < object.Count; ++i) Primitive(g_.Values[object.First + i], info.Element.Primitive);
        return;
      }
      case RecordType::ArraySingleObject:
      case RecordType::ArraySingleString:
        U8(static_cast<uint8_t>(info.Record));
        I32(IdOf(index));
        I32(count);
        Elements(object, depth);
        return;
      case RecordType::BinaryArray: break;
      default: Fail("array of an unknown record type");
    }
    EnsureLibraries(info.Element);
    U8(static_cast<uint8_t>(RecordType::BinaryArray));
    I32(IdOf(index));
    U8(static_cast<uint8_t>(info.Shape));
    if (info.Lengths.empty()) {
      I32(1);
      I32(count);
    } else {
      size_t total = 1;
      for (int32_t length : info.Lengths) total *= static_cast<size_t>(length);
      if (total != object.Count) Fail("array lengths do not match its elements");
      I32(static_cast<int32_t>(info.Lengths.size()));
      for (int32_t length : info.Lengths) I32(length);
    }
    if (info.Shape == ArrayShape::SingleOffset || info.Shape == ArrayShape::JaggedOffset ||
        info.Shape == ArrayShape::RectangularOffset) {
      const size_t rank = info.Lengths.empty() ? 1 : info.Lengths.size();
      for (size_t r = 0; r < rank; ++r) I32(r < info.LowerBounds.size() ? info.LowerBounds[r] : 0);
    }
    U8(static_cast<uint8_t>(info.Element.Binary));
    AdditionalInfo(info.Element);
    if (info.Element.Binary == BinaryType::Primitive) {
      for (size_t i = 0; i < object.Count; ++i) Primitive(g_.Values[object.First + i], info.Element.Primitive);
    } else {
      Elements(object, depth);
    }
  }

  const Graph& g_;
  std::vector<uint8_t> out_;
  int32_t nextId_ = 1;
  std::vector<int32_t> objectIds_;  // per object: its id once assigned
  std::vector<bool> written_;
  std::vector<int32_t> classIds_;    // per class: id of the object that carried its metadata
  std::vector<int32_t> libraryIds_;  // per library: its id once written
  std::unordered_map<std::string_view, int32_t> strings_;
  std::deque<uint32_t> pending_;
};

}  // namespace

Result<std::vector<uint8_t>> Write(const Graph& graph) {
  try {
    return StreamWriter(graph).Run();
  } catch (const Failure& failure) {
    return Error{failure.Message, 0, {}};
  }
}

}  // namespace nrbf
