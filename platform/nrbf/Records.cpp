/*
 * Names the stream's record and primitive types for error messages, and tells the reader which
 * primitive type bytes are acceptable and how many bytes a value takes. The functions keep no
 * state and work from fixed tables and switches, so a new enumerator needs an entry in each one
 * that covers its kind.
 */
#include "platform/nrbf/Records.h"

namespace nrbf {

std::string_view RecordName(uint8_t type) {
  // Indexed by the type byte, so the order must follow the values of RecordType: 9 gives
  // MemberReference, and 18 is the first byte without an entry.
  static constexpr std::string_view names[] = {
      "SerializedStreamHeader", "ClassWithId", "SystemClassWithMembers", "ClassWithMembers",
      "SystemClassWithMembersAndTypes", "ClassWithMembersAndTypes", "BinaryObjectString", "BinaryArray",
      "MemberPrimitiveTyped", "MemberReference", "ObjectNull", "MessageEnd", "BinaryLibrary",
      "ObjectNullMultiple256", "ObjectNullMultiple", "ArraySinglePrimitive", "ArraySingleObject",
      "ArraySingleString"};
  if (type < std::size(names)) return names[type];
  return "unknown record";
}

std::string_view RecordName(RecordType type) { return RecordName(static_cast<uint8_t>(type)); }

std::string_view PrimitiveName(PrimitiveType type) {
  switch (type) {
    case PrimitiveType::Boolean: return "Boolean";
    case PrimitiveType::Byte: return "Byte";
    case PrimitiveType::Char: return "Char";
    case PrimitiveType::Decimal: return "Decimal";
    case PrimitiveType::Double: return "Double";
    case PrimitiveType::Int16: return "Int16";
    case PrimitiveType::Int32: return "Int32";
    case PrimitiveType::Int64: return "Int64";
    case PrimitiveType::SByte: return "SByte";
    case PrimitiveType::Single: return "Single";
    case PrimitiveType::TimeSpan: return "TimeSpan";
    case PrimitiveType::DateTime: return "DateTime";
    case PrimitiveType::UInt16: return "UInt16";
    case PrimitiveType::UInt32: return "UInt32";
    case PrimitiveType::UInt64: return "UInt64";
    case PrimitiveType::None: break;
  }
  return "no primitive";
}

// Guards the cast in the reader's ReadPrimitiveType(), where 0 would mean no type and 4 has no
// enumerator.
bool IsValidPrimitive(uint8_t type) { return type >= 1 && type <= 16 && type != 4; }

size_t PrimitiveSize(PrimitiveType type) {
  switch (type) {
    case PrimitiveType::Boolean:
    case PrimitiveType::Byte:
    case PrimitiveType::SByte: return 1;
    case PrimitiveType::Int16:
    case PrimitiveType::UInt16: return 2;
    case PrimitiveType::Int32:
    case PrimitiveType::UInt32:
    case PrimitiveType::Single: return 4;
    case PrimitiveType::Int64:
    case PrimitiveType::UInt64:
    case PrimitiveType::Double:
    case PrimitiveType::TimeSpan:
    case PrimitiveType::DateTime: return 8;
    case PrimitiveType::Char:
    case PrimitiveType::Decimal:
    case PrimitiveType::None: break;
  }
  // For Char and Decimal this means a varying size, so CheckPrimitiveCount() raises it to 1 before
  // dividing.
  return 0;
}

}  // namespace nrbf
