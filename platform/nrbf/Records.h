#pragma once
// The enumerations of the MS-NRBF wire format: record types, member binary types, primitive types
// and binary array kinds, with their sizes and names.
#include <cstddef>
#include <cstdint>
#include <string_view>

namespace nrbf {

enum class RecordType : uint8_t {
  SerializedStreamHeader = 0,
  ClassWithId = 1,
  SystemClassWithMembers = 2,
  ClassWithMembers = 3,
  SystemClassWithMembersAndTypes = 4,
  ClassWithMembersAndTypes = 5,
  BinaryObjectString = 6,
  BinaryArray = 7,
  MemberPrimitiveTyped = 8,
  MemberReference = 9,
  ObjectNull = 10,
  MessageEnd = 11,
  BinaryLibrary = 12,
  ObjectNullMultiple256 = 13,
  ObjectNullMultiple = 14,
  ArraySinglePrimitive = 15,
  ArraySingleObject = 16,
  ArraySingleString = 17,
};

// BinaryTypeEnum: how a member or array element is written.
enum class BinaryType : uint8_t {
  Primitive = 0,  // raw bytes of a PrimitiveType, no record
  String = 1,
  Object = 2,
  SystemClass = 3,
  Class = 4,
  ObjectArray = 5,
  StringArray = 6,
  PrimitiveArray = 7,
};

// PrimitiveTypeEnum. 4 is unused; Null and String occur only in method-call records, which this
// codec does not handle.
enum class PrimitiveType : uint8_t {
  None = 0,
  Boolean = 1,
  Byte = 2,
  Char = 3,
  Decimal = 5,
  Double = 6,
  Int16 = 7,
  Int32 = 8,
  Int64 = 9,
  SByte = 10,
  Single = 11,
  TimeSpan = 12,
  DateTime = 13,
  UInt16 = 14,
  UInt32 = 15,
  UInt64 = 16,
};

// BinaryArrayTypeEnum of a BinaryArray record.
enum class ArrayShape : uint8_t {
  Single = 0,
  Jagged = 1,
  Rectangular = 2,
  SingleOffset = 3,
  JaggedOffset = 4,
  RectangularOffset = 5,
};

// Name of a record type byte, "record 0x.." for unknown ones.
std::string_view RecordName(uint8_t type);
std::string_view RecordName(RecordType type);
std::string_view PrimitiveName(PrimitiveType type);

// True for the primitive types a member or array may hold (1..3, 5..16).
bool IsValidPrimitive(uint8_t type);

// Bytes of a fixed-size primitive; 0 for Char (1..4 bytes of UTF-8) and Decimal (a
// length-prefixed string), whose size depends on the value.
size_t PrimitiveSize(PrimitiveType type);

}  // namespace nrbf
