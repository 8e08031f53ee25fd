#include "simulation/content/FieldReader.h"

#include <cerrno>
#include <cstdlib>
#include <limits>

#include "platform/simkit/AssetId.h"
#include "platform/simkit/FPDecimal.h"

namespace Sim::Content {

namespace {

std::string Got(const JsonNode& node) { return ", got " + std::string(node.KindName()); }

// An integer within [min, max].
int64_t ReadInteger(const JsonNode& node, const Where& where, int64_t min, int64_t max, std::string_view range) {
  if (node.Type != JsonNode::Kind::Integer) where.Fail("expected an integer (" + std::string(range) + ")" + Got(node));
  // The text is the integer's decimal digits; beyond int64 it is out of range anyway.
  errno = 0;
  char* end = nullptr;
  const long long value = std::strtoll(node.Text.c_str(), &end, 10);
  if (errno == ERANGE || *end != '\0' || value < min || value > max)
    where.Fail(node.Text + " is out of the " + std::string(range) + " range");
  return value;
}

}  // namespace

Where Where::Member(std::string_view key) const {
  return Where(*file_, field_.empty() ? std::string(key) : field_ + "." + std::string(key), references_);
}

Where Where::Index(size_t i) const { return Where(*file_, field_ + "[" + std::to_string(i) + "]", references_); }

void Where::Fail(const std::string& reason) const {
  throw simkit::AssetError(*file_ + ": " + (field_.empty() ? std::string("(file)") : field_) + ": " + reason);
}

void ReadValue(const JsonNode& node, const Where& where, int16_t& out) {
  out = static_cast<int16_t>(ReadInteger(node, where, INT16_MIN, INT16_MAX, "int16"));
}

void ReadValue(const JsonNode& node, const Where& where, int32_t& out) {
  out = static_cast<int32_t>(ReadInteger(node, where, INT32_MIN, INT32_MAX, "int32"));
}

void ReadValue(const JsonNode& node, const Where& where, bool& out) {
  if (node.Type != JsonNode::Kind::Bool) where.Fail("expected true or false" + Got(node));
  out = node.Boolean;
}

void ReadValue(const JsonNode& node, const Where& where, simkit::FP& out) {
  if (!node.IsNumber()) where.Fail("expected a number" + Got(node));
  auto value = simkit::FPFromDecimal(node.Text);
  if (!value) where.Fail(value.Error());
  out = value.Value();
}

void ReadValue(const JsonNode& node, const Where& where, simkit::FPVector2& out) {
  if (node.Type != JsonNode::Kind::Object) where.Fail("expected {\"X\": number, \"Y\": number}" + Got(node));
  ObjectReader reader(node, where);
  simkit::FPVector2 v;
  reader.Read("X", v.X);
  reader.Read("Y", v.Y);
  reader.Finish();
  out = v;
}

void ReadValue(const JsonNode& node, const Where& where, simkit::NullableFP& out) {
  if (node.Type == JsonNode::Kind::Null) {
    out = simkit::NullableFP::Empty();
    return;
  }
  simkit::FP value;
  ReadValue(node, where, value);
  out = simkit::NullableFP::Of(value);
}

void ReadValue(const JsonNode& node, const Where& where, simkit::QBoolean& out) {
  bool value = false;
  ReadValue(node, where, value);
  out = simkit::QBoolean(value);
}

void ReadValue(const JsonNode& node, const Where& where, simkit::PlayerRef& out) {
  out.Raw = static_cast<int32_t>(ReadInteger(node, where, 0, INT32_MAX, "player slot + 1, 0 or more"));
}

void ReadValue(const JsonNode& node, const Where& where, simkit::Button& out) {
  if (node.Type != JsonNode::Kind::Object) where.Fail("expected {\"Released\", \"Pressed\", \"Updated\"}" + Got(node));
  ObjectReader reader(node, where);
  simkit::Button b;
  reader.Read("Released", b.Released);
  reader.Read("Pressed", b.Pressed);
  reader.Read("Updated", b.Updated);
  reader.Finish();
  out = b;
}

void ReadValue(const JsonNode& node, const Where& where, simkit::MapEntityLink& out) {
  out.Value = static_cast<int32_t>(ReadInteger(node, where, 0, INT32_MAX, "map-entity link, 0 or more"));
}

void ReadValue(const JsonNode& node, const Where& where, simkit::Shape2D& out) {
  if (node.Type != JsonNode::Kind::Object) where.Fail("expected a shape {\"Type\": ...}" + Got(node));
  ObjectReader reader(node, where);
  std::string type;
  reader.Read("Type", type);
  if (type == "Point") {
    out = simkit::Shape2D::MakePoint();
  } else if (type == "Circle") {
    simkit::FP radius;
    reader.Read("Radius", radius);
    if (radius.RawValue < 0) reader.At("Radius").Fail("must not be negative");
    out = simkit::Shape2D::MakeCircle(radius);
  } else if (type == "Box") {
    simkit::FPVector2 extents;
    reader.Read("Extents", extents);
    if (extents.X.RawValue < 0 || extents.Y.RawValue < 0) reader.At("Extents").Fail("must not be negative");
    out = simkit::Shape2D::MakeBox(extents);
  } else {
    reader.At("Type").Fail("\"" + type + "\" is not one of Point, Circle, Box");
  }
  reader.Finish();
}

void ReadValue(const JsonNode& node, const Where& where, simkit::NavMeshRegionMask& out) {
  out.Bits = static_cast<uint64_t>(ReadInteger(node, where, 0, INT64_MAX, "region bits, 0 or more"));
}

void ReadValue(const JsonNode& node, const Where& where, std::string& out) {
  if (node.Type != JsonNode::Kind::String) where.Fail("expected a string" + Got(node));
  out = node.Text;
}

std::string ReadAssetPath(const JsonNode& node, const Where& where) {
  if (node.Type == JsonNode::Kind::Null) return {};
  if (node.Type != JsonNode::Kind::String) where.Fail("expected an asset path or null" + Got(node));
  if (node.Text.empty()) where.Fail("empty asset path (write null for none)");
  return node.Text;
}

uint64_t IdOfPath(const std::string& path, const Where& where) {
  auto id = simkit::AssetIdOfPath(path);
  if (!id) where.Fail("path \"" + path + "\" hashes to id 0");
  return *id;
}

ObjectReader::ObjectReader(const JsonNode& node, Where where) : node_(node), where_(std::move(where)) {
  if (node.Type != JsonNode::Kind::Object) where_.Fail("expected an object" + Got(node));
}

const JsonNode& ObjectReader::Required(std::string_view name) {
  const JsonNode* member = node_.Find(name);
  if (!member) where_.Member(name).Fail("missing");
  asked_.emplace_back(name);
  return *member;
}

void ObjectReader::Finish() const {
  for (const auto& [key, value] : node_.Members) {
    bool known = false;
    for (const std::string& name : asked_) known = known || name == key;
    if (!known) where_.Member(key).Fail("unknown field");
  }
}

}  // namespace Sim::Content
