/*
 * Stores the graph in flat tables and hands out indices into them. Strings append their bytes to
 * Text, class and array objects append their slots to Values, and the new Object records where its
 * run starts and how long it is. Adding may reallocate these tables, so references, spans and
 * views taken earlier must not be used afterwards, while indices stay valid.
 */
#include "platform/nrbf/Graph.h"

namespace nrbf {

std::string_view SimpleName(std::string_view className) {
  // The suffix goes first because type arguments contain dots too: "A.B`1[[C.D, E]]" becomes "A.B"
  // and then "B".
  const size_t end = className.find_first_of("`[,");
  if (end != std::string_view::npos) className = className.substr(0, end);
  const size_t dot = className.rfind('.');
  if (dot != std::string_view::npos) className = className.substr(dot + 1);
  return className;
}

uint32_t Graph::Intern(std::string_view name) {
  auto it = nameIds_.find(name);
  if (it != nameIds_.end()) return it->second;
  // An id is the name's position in names_, so names must never be removed or reordered.
  const auto id = static_cast<uint32_t>(names_.size());
  names_.emplace_back(name);
  nameIds_.emplace(names_.back(), id);
  return id;
}

std::optional<uint32_t> Graph::FindName(std::string_view name) const {
  auto it = nameIds_.find(name);
  if (it == nameIds_.end()) return std::nullopt;
  return it->second;
}

// With duplicate names the first position wins.
int Graph::MemberIndex(const ClassInfo& info, uint32_t nameId) {
  for (size_t i = 0; i < info.MemberNames.size(); ++i) {
    if (info.MemberNames[i] == nameId) return static_cast<int>(i);
  }
  return -1;
}

int Graph::MemberIndex(const ClassInfo& info, std::string_view name) const {
  auto id = FindName(name);
  return id ? MemberIndex(info, *id) : -1;
}

uint32_t Graph::AddLibrary(std::string name) {
  Libraries.push_back({std::move(name)});
  return static_cast<uint32_t>(Libraries.size() - 1);
}

uint32_t Graph::AddClass(ClassInfo info) {
  Classes.push_back(std::move(info));
  return static_cast<uint32_t>(Classes.size() - 1);
}

uint32_t Graph::AddArrayInfo(ArrayInfo info) {
  Arrays.push_back(std::move(info));
  return static_cast<uint32_t>(Arrays.size() - 1);
}

uint32_t Graph::AddString(std::string_view text) {
  Object object;
  object.Kind = ObjectKind::String;
  object.First = static_cast<uint32_t>(Text.size());
  object.Count = static_cast<uint32_t>(text.size());
  Text.append(text);
  Objects.push_back(object);
  return static_cast<uint32_t>(Objects.size() - 1);
}

// `members` must not point into this graph's own Values, as a span from Items does: insert may not
// take a range of the vector it grows. Slots follow the order of the class's MemberNames.
uint32_t Graph::AddClassObject(uint32_t classIndex, std::span<const Value> members) {
  Object object;
  object.Kind = ObjectKind::Class;
  object.Info = classIndex;
  object.First = static_cast<uint32_t>(Values.size());
  object.Count = static_cast<uint32_t>(members.size());
  Values.insert(Values.end(), members.begin(), members.end());
  Objects.push_back(object);
  return static_cast<uint32_t>(Objects.size() - 1);
}

// Elements lie in one run under the same rule as members: the span must come from outside Values.
uint32_t Graph::AddArrayObject(uint32_t arrayIndex, std::span<const Value> elements) {
  Object object;
  object.Kind = ObjectKind::Array;
  object.Info = arrayIndex;
  object.First = static_cast<uint32_t>(Values.size());
  object.Count = static_cast<uint32_t>(elements.size());
  Values.insert(Values.end(), elements.begin(), elements.end());
  Objects.push_back(object);
  return static_cast<uint32_t>(Objects.size() - 1);
}

}  // namespace nrbf
