#include "platform/nrbf/Binding.h"

namespace nrbf {
namespace {

bool IsSingleDimension(const ArrayInfo& info) {
  return info.Lengths.size() <= 1 && info.LowerBounds.empty() &&
         (info.Record != RecordType::BinaryArray || info.Shape == ArrayShape::Single);
}

const Object* ObjectOf(const Graph& graph, const Value& value, ObjectKind kind) {
  if (value.Kind != ValueKind::Object) return nullptr;
  const Object& object = graph.Objects[value.Object];
  return object.Kind == kind ? &object : nullptr;
}

}  // namespace

std::string DescribeValue(const Graph& graph, const Value& value) {
  switch (value.Kind) {
    case ValueKind::Null: return "null";
    case ValueKind::Primitive: return std::string(PrimitiveName(value.Type));
    case ValueKind::Object: break;
  }
  const Object& object = graph.Objects[value.Object];
  switch (object.Kind) {
    case ObjectKind::String: return "a string";
    case ObjectKind::Class: return "a class " + graph.ClassOf(object).Name;
    case ObjectKind::Array: {
      const MemberType& element = graph.ArrayOf(object).Element;
      if (element.Binary == BinaryType::Primitive) return "an array of " + std::string(PrimitiveName(element.Primitive));
      if (element.Binary == BinaryType::String) return "a string array of " + std::to_string(object.Count);
      return "an array";
    }
  }
  return "a value";
}

bool BindColumn(const Graph& graph, const Value& value, int32_t& out) {
  if (value.IsPrimitive(PrimitiveType::Int32)) {
    out = value.AsInt32();
    return true;
  }
  // An enum value stored as a record of its own: one member value__ holding the Int32.
  if (const Object* object = ObjectOf(graph, value, ObjectKind::Class)) {
    const ClassInfo& info = graph.ClassOf(*object);
    if (object->Count == 1 && graph.Name(info.MemberNames[0]) == "value__") {
      const Value& inner = graph.Items(*object)[0];
      if (inner.IsPrimitive(PrimitiveType::Int32)) {
        out = inner.AsInt32();
        return true;
      }
    }
  }
  return false;
}

bool BindColumn(const Graph&, const Value& value, float& out) {
  if (!value.IsPrimitive(PrimitiveType::Single)) return false;
  out = value.AsSingle();
  return true;
}

bool BindColumn(const Graph&, const Value& value, bool& out) {
  if (!value.IsPrimitive(PrimitiveType::Boolean)) return false;
  out = value.AsBoolean();
  return true;
}

bool BindColumn(const Graph& graph, const Value& value, std::optional<std::string>& out) {
  if (value.IsNull()) {
    out.reset();
    return true;
  }
  const Object* object = ObjectOf(graph, value, ObjectKind::String);
  if (!object) return false;
  out.emplace(graph.StringOf(*object));
  return true;
}

bool BindColumn(const Graph& graph, const Value& value, std::optional<std::vector<float>>& out) {
  if (value.IsNull()) {
    out.reset();
    return true;
  }
  const Object* object = ObjectOf(graph, value, ObjectKind::Array);
  if (!object) return false;
  const ArrayInfo& info = graph.ArrayOf(*object);
  if (info.Element.Binary != BinaryType::Primitive || info.Element.Primitive != PrimitiveType::Single ||
      !IsSingleDimension(info)) {
    return false;
  }
  std::vector<float>& values = out.emplace();
  values.reserve(object->Count);
  for (const Value& v : graph.Items(*object)) values.push_back(v.AsSingle());
  return true;
}

std::string ColumnMismatch(const Graph& graph, const Value& value, const int32_t*) {
  return "expected Int32, found " + DescribeValue(graph, value);
}
std::string ColumnMismatch(const Graph& graph, const Value& value, const float*) {
  return "expected Single, found " + DescribeValue(graph, value);
}
std::string ColumnMismatch(const Graph& graph, const Value& value, const bool*) {
  return "expected Boolean, found " + DescribeValue(graph, value);
}
std::string ColumnMismatch(const Graph& graph, const Value& value, const std::optional<std::string>*) {
  return "expected a string, found " + DescribeValue(graph, value);
}
std::string ColumnMismatch(const Graph& graph, const Value& value, const std::optional<std::vector<float>>*) {
  return "expected an array of Single, found " + DescribeValue(graph, value);
}

std::string BindStringArray(const Graph& graph, const Value& value, std::span<std::optional<std::string>> out) {
  const Object* object = ObjectOf(graph, value, ObjectKind::Array);
  if (object && graph.ArrayOf(*object).Element.Binary == BinaryType::String && IsSingleDimension(graph.ArrayOf(*object)) &&
      object->Count == out.size()) {
    const auto items = graph.Items(*object);
    for (size_t i = 0; i < out.size(); ++i) {
      if (items[i].IsNull()) {
        out[i].reset();
      } else if (const Object* text = ObjectOf(graph, items[i], ObjectKind::String)) {
        out[i].emplace(graph.StringOf(*text));
      } else {
        return "element " + std::to_string(i) + " is " + DescribeValue(graph, items[i]);
      }
    }
    return {};
  }
  return "expected a string array of " + std::to_string(out.size()) + ", found " + DescribeValue(graph, value);
}

Value GraphBuilder::Make(const std::optional<std::string>& v) {
  if (!v) return Value::Null();
  return Value::Ref(graph_.AddString(*v));
}

Value GraphBuilder::Make(const std::optional<std::vector<float>>& v) {
  if (!v) return Value::Null();
  if (!singleArray_) {
    ArrayInfo info;
    info.Record = RecordType::ArraySinglePrimitive;
    info.Element = MemberType::Of(PrimitiveType::Single);
    singleArray_ = graph_.AddArrayInfo(std::move(info));
  }
  std::vector<Value> elements;
  elements.reserve(v->size());
  for (float f : *v) elements.push_back(Value::Single(f));
  return Value::Ref(graph_.AddArrayObject(*singleArray_, elements));
}

Value GraphBuilder::MakeStringArray(std::span<const std::optional<std::string>> v) {
  if (!stringArray_) {
    ArrayInfo info;
    info.Record = RecordType::ArraySingleString;
    info.Element = MemberType::Of(BinaryType::String);
    stringArray_ = graph_.AddArrayInfo(std::move(info));
  }
  std::vector<Value> elements;
  elements.reserve(v.size());
  for (const auto& s : v) elements.push_back(Make(s));
  return Value::Ref(graph_.AddArrayObject(*stringArray_, elements));
}

MemberType ColumnType(const int32_t*) { return MemberType::Of(PrimitiveType::Int32); }
MemberType ColumnType(const float*) { return MemberType::Of(PrimitiveType::Single); }
MemberType ColumnType(const bool*) { return MemberType::Of(PrimitiveType::Boolean); }
MemberType ColumnType(const std::optional<std::string>*) { return MemberType::Of(BinaryType::String); }
MemberType ColumnType(const std::optional<std::vector<float>>*) {
  MemberType type = MemberType::Of(BinaryType::PrimitiveArray);
  type.Primitive = PrimitiveType::Single;
  return type;
}

std::string KeyText(int32_t key) { return std::to_string(key); }
std::string KeyText(const std::string& key) { return "\"" + key + "\""; }

bool BindKey(const Value& value, const Graph&, int32_t& out) {
  if (!value.IsPrimitive(PrimitiveType::Int32)) return false;
  out = value.AsInt32();
  return true;
}

bool BindKey(const Value& value, const Graph& graph, std::string& out) {
  const Object* object = ObjectOf(graph, value, ObjectKind::String);
  if (!object) return false;
  out.assign(graph.StringOf(*object));
  return true;
}

}  // namespace nrbf
