#pragma once
// Typed reading of content values. Every error is a simkit::AssetError "FILE: FIELD: reason",
// FIELD being the dotted path inside the file ("Items[2].HP", "components.Player.BotData.State").
//
// Values:
//   int16, int32        JSON integers in range
//   FP                  a JSON number, converted from its text (FPDecimal.h)
//   FPVector2           {"X": number, "Y": number}
//   NullableFP          null for no value, or a number
//   bool, QBoolean      true or false
//   string              a JSON string
//   enumerations        the member's name or its number; a number that is no member is refused
//   asset references    the asset's path, or null for none; the asset must exist with that type
//   map-entity links    integers from 0 (none); placed entity i is link i + 1
//   PlayerRef           its raw integer (slot + 1, 0 none)
//   Button              {"Released": int, "Pressed": int, "Updated": int}
//   Shape2D             {"Type": "Point"}, {"Type": "Circle", "Radius": r}, or
//                       {"Type": "Box", "Extents": {"X": w, "Y": h}} (half extents); sizes not negative
//   NavMeshRegionMask   an integer of region bits, 0 or more
//   lists               JSON arrays
#include <algorithm>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "platform/simkit/AssetDB.h"
#include "platform/simkit/EntityPrototype.h"
#include "platform/simkit/FP.h"
#include "platform/simkit/FPVector2.h"
#include "platform/simkit/Shape2D.h"
#include "platform/simkit/ValueTypes.h"
#include "simulation/content/EnumNames.h"
#include "simulation/content/JsonTree.h"
#include "simulation/prototypes/Prototypes.h"

namespace Sim::Content {

// An asset named by a content value, checked once every file is read.
struct PendingReference {
  std::string File;
  std::string Field;
  std::string Path;
  std::string_view TypeName;
  bool (*IsType)(const simkit::Asset&);
};

// Where a value stands: its file and field, and the reading's list of references.
class Where {
 public:
  Where(const std::string& file, std::string field, std::vector<PendingReference>* references)
      : file_(&file), field_(std::move(field)), references_(references) {}

  const std::string& File() const { return *file_; }
  const std::string& Field() const { return field_; }
  Where Member(std::string_view key) const;
  Where Index(size_t i) const;
  [[noreturn]] void Fail(const std::string& reason) const;

  // Records that the value names the asset at `path`, which must be a T.
  template <class T>
  void Refer(const std::string& path, std::string_view typeName) const {
    references_->push_back({*file_, field_, path, typeName,
                            [](const simkit::Asset& asset) { return dynamic_cast<const T*>(&asset) != nullptr; }});
  }

 private:
  const std::string* file_;
  std::string field_;
  std::vector<PendingReference>* references_;
};

void ReadValue(const JsonNode& node, const Where& where, int16_t& out);
void ReadValue(const JsonNode& node, const Where& where, int32_t& out);
void ReadValue(const JsonNode& node, const Where& where, bool& out);
void ReadValue(const JsonNode& node, const Where& where, simkit::FP& out);
void ReadValue(const JsonNode& node, const Where& where, simkit::FPVector2& out);
void ReadValue(const JsonNode& node, const Where& where, simkit::NullableFP& out);
void ReadValue(const JsonNode& node, const Where& where, simkit::QBoolean& out);
void ReadValue(const JsonNode& node, const Where& where, simkit::PlayerRef& out);
void ReadValue(const JsonNode& node, const Where& where, simkit::Button& out);
void ReadValue(const JsonNode& node, const Where& where, simkit::MapEntityLink& out);
void ReadValue(const JsonNode& node, const Where& where, simkit::Shape2D& out);
void ReadValue(const JsonNode& node, const Where& where, simkit::NavMeshRegionMask& out);
void ReadValue(const JsonNode& node, const Where& where, std::string& out);

// An asset path (null for none); "" when none.
std::string ReadAssetPath(const JsonNode& node, const Where& where);
uint64_t IdOfPath(const std::string& path, const Where& where);

template <class E>
  requires std::is_enum_v<E>
void ReadValue(const JsonNode& node, const Where& where, E& out) {
  const auto members = EnumMembers<E>();
  auto names = [&] {
    std::string list;
    for (const auto& m : members) list += (list.empty() ? "" : ", ") + std::string(m.Name);
    return list;
  };
  if (node.Type == JsonNode::Kind::String) {
    for (const auto& m : members) {
      if (m.Name == node.Text) {
        out = m.Value;
        return;
      }
    }
    where.Fail("\"" + node.Text + "\" is not one of " + names());
  }
  if (node.Type != JsonNode::Kind::Integer) where.Fail("expected a name or number of " + names() + ", got " + std::string(node.KindName()));
  int32_t number = 0;
  ReadValue(node, where, number);
  for (const auto& m : members) {
    if (static_cast<int32_t>(m.Value) == number) {
      out = m.Value;
      return;
    }
  }
  where.Fail(std::to_string(number) + " is not a value of " + names());
}

template <class E>
void ReadValue(const JsonNode& node, const Where& where, Prototypes::EnumPrototype<E>& out) {
  E value{};
  ReadValue(node, where, value);
  out = Prototypes::EnumPrototype<E>::Of(value);
}

// Typed references to the game's assets.
template <class Ref>
  requires requires { typename Ref::AssetType; }
void ReadValue(const JsonNode& node, const Where& where, Ref& out) {
  const std::string path = ReadAssetPath(node, where);
  if (path.empty()) {
    out = Ref{};
    return;
  }
  out = Ref{IdOfPath(path, where)};
  where.Refer<typename Ref::AssetType>(path, Ref::AssetTypeName);
}

template <class T>
void ReadValue(const JsonNode& node, const Where& where, std::vector<T>& out);
template <class P>
  requires requires { typename P::RecordType; }
void ReadValue(const JsonNode& node, const Where& where, P& out);

// Fields of a prototype object: each member names one of the prototype's fields; the fields it
// leaves out keep their value.
template <class P>
void ReadPrototypeFields(const JsonNode& node, const Where& where, P& prototype) {
  if (node.Type != JsonNode::Kind::Object) where.Fail("expected an object, got " + std::string(node.KindName()));
  for (const auto& member : node.Members) {
    const std::string& key = member.first;  // named, not bound: a lambda below captures it
    const JsonNode& value = member.second;
    bool found = false;
    P::VisitFields(prototype, [&](std::string_view name, auto& field) {
      if (found || name != key) return;
      found = true;
      ReadValue(value, where.Member(key), field);
    });
    if (!found) where.Member(key).Fail("unknown field");
  }
}

// Record prototypes.
template <class P>
  requires requires { typename P::RecordType; }
void ReadValue(const JsonNode& node, const Where& where, P& out) {
  ReadPrototypeFields(node, where, out);
}

template <class T>
void ReadValue(const JsonNode& node, const Where& where, std::vector<T>& out) {
  if (node.Type != JsonNode::Kind::Array) where.Fail("expected an array, got " + std::string(node.KindName()));
  std::vector<T> result(node.Elements.size());
  for (size_t i = 0; i < node.Elements.size(); ++i) ReadValue(node.Elements[i], where.Index(i), result[i]);
  out = std::move(result);
}

// The first map-entity link above `limit` in a prototype (nested records and lists included):
// true, with its field path in `field` and its value in `link`.
inline bool FindLinkAbove(const simkit::MapEntityLink& value, int32_t limit, const std::string& path, std::string& field,
                          int32_t& link) {
  if (value.Value <= limit) return false;
  field = path;
  link = value.Value;
  return true;
}
template <class T>
bool FindLinkAbove(const std::vector<T>& list, int32_t limit, const std::string& path, std::string& field, int32_t& link);
template <class T>
bool FindLinkAbove(const T& value, int32_t limit, const std::string& path, std::string& field, int32_t& link) {
  if constexpr (requires { typename T::RecordType; }) {
    bool found = false;
    T::VisitFields(value, [&](std::string_view name, const auto& member) {
      if (!found) found = FindLinkAbove(member, limit, path + "." + std::string(name), field, link);
    });
    return found;
  } else {
    (void)value, (void)limit, (void)path, (void)field, (void)link;
    return false;
  }
}
template <class T>
bool FindLinkAbove(const std::vector<T>& list, int32_t limit, const std::string& path, std::string& field, int32_t& link) {
  for (size_t i = 0; i < list.size(); ++i) {
    if (FindLinkAbove(list[i], limit, path + "[" + std::to_string(i) + "]", field, link)) return true;
  }
  return false;
}

// The fields of an object, each read at most once; Finish refuses the members never asked for.
class ObjectReader {
 public:
  ObjectReader(const JsonNode& node, Where where);

  // The member's node; a missing member is an error.
  const JsonNode& Required(std::string_view name);
  template <class T>
  void Read(std::string_view name, T& out) {
    ReadValue(Required(name), where_.Member(name), out);
  }
  // Refuses every member that Required was not called for.
  void Finish() const;
  const Where& At() const { return where_; }
  Where At(std::string_view name) const { return where_.Member(name); }

 private:
  const JsonNode& node_;
  Where where_;
  std::vector<std::string> asked_;
};

}  // namespace Sim::Content
