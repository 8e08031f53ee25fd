#pragma once
// Binding between class records and plain C++ row structs, by member name.
//
// A row struct names its class and lists its columns at compile time:
//
//   struct RobotTable {
//     static constexpr std::string_view ClassName = "RobotTable";
//     int32_t Id = 0;
//     float HP_Lv = 0;
//     static constexpr auto Columns() {
//       return std::tuple{nrbf::Column("Id", &RobotTable::Id), nrbf::Column("HP_Lv", &RobotTable::HP_Lv)};
//     }
//   };
//
// A row object binds when its class's simple name is ClassName and it has every column; members
// the struct does not list are ignored. Column types and what each accepts:
//   int32_t                          an Int32 (inline or boxed), or an enum: a class whose one
//                                    member "value__" is an Int32
//   float                            a Single
//   bool                             a Boolean
//   std::optional<std::string>       a string or null
//   std::optional<std::vector<float>> a one-dimensional array of Single, or null
// A row may also be std::array<std::optional<std::string>, N>: a string array of exactly N.
//
// A table is the root dictionary of a graph: BindTable gives its [key, row] pairs in stored order
// and fails, naming the table, the key and the member, on a missing member, a null row, a value
// of another type or a duplicate key. TableGraph builds the dictionary of rows to write.
#include <algorithm>
#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <tuple>
#include <type_traits>
#include <unordered_set>
#include <utility>
#include <vector>

#include "platform/nrbf/Dictionary.h"
#include "platform/nrbf/Error.h"
#include "platform/nrbf/Graph.h"

namespace nrbf {

template <class Row, class T>
struct ColumnOf {
  std::string_view Name;
  T Row::*Member;
};

template <class Row, class T>
constexpr ColumnOf<Row, T> Column(std::string_view name, T Row::*member) {
  return {name, member};
}

template <class Row>
concept ClassRow = requires {
  { Row::ClassName } -> std::convertible_to<std::string_view>;
  Row::Columns();
};

template <class Row>
struct IsStringArrayRow : std::false_type {};
template <size_t N>
struct IsStringArrayRow<std::array<std::optional<std::string>, N>> : std::true_type {};

// What a value is, for messages: "null", "Single", "a string", "a class Foo", "an array".
std::string DescribeValue(const Graph& graph, const Value& value);

// Column binders: each returns false when the value does not fit, and ColumnMismatch says why.
bool BindColumn(const Graph& graph, const Value& value, int32_t& out);
bool BindColumn(const Graph& graph, const Value& value, float& out);
bool BindColumn(const Graph& graph, const Value& value, bool& out);
bool BindColumn(const Graph& graph, const Value& value, std::optional<std::string>& out);
bool BindColumn(const Graph& graph, const Value& value, std::optional<std::vector<float>>& out);
std::string ColumnMismatch(const Graph& graph, const Value& value, const int32_t*);
std::string ColumnMismatch(const Graph& graph, const Value& value, const float*);
std::string ColumnMismatch(const Graph& graph, const Value& value, const bool*);
std::string ColumnMismatch(const Graph& graph, const Value& value, const std::optional<std::string>*);
std::string ColumnMismatch(const Graph& graph, const Value& value, const std::optional<std::vector<float>>*);
// A string array of exactly `out.size()` elements (strings or null).
std::string BindStringArray(const Graph& graph, const Value& value, std::span<std::optional<std::string>> out);

// Building graphs to write: shared array metadata and column values.
class GraphBuilder {
 public:
  explicit GraphBuilder(Graph& graph) : graph_(graph) {}
  Graph& Target() { return graph_; }
  Value Make(int32_t v) { return Value::Int32(v); }
  Value Make(float v) { return Value::Single(v); }
  Value Make(bool v) { return Value::Boolean(v); }
  Value Make(const std::optional<std::string>& v);
  Value Make(const std::optional<std::vector<float>>& v);
  Value MakeStringArray(std::span<const std::optional<std::string>> v);

 private:
  Graph& graph_;
  std::optional<uint32_t> singleArray_;
  std::optional<uint32_t> stringArray_;
};

MemberType ColumnType(const int32_t*);
MemberType ColumnType(const float*);
MemberType ColumnType(const bool*);
MemberType ColumnType(const std::optional<std::string>*);
MemberType ColumnType(const std::optional<std::vector<float>>*);

template <class Row, class T>
MemberType ColumnTypeOf(const ColumnOf<Row, T>&) {
  return ColumnType(static_cast<const T*>(nullptr));
}

// Binds row objects of one graph; the member positions of each class are looked up once.
template <ClassRow Row>
class RowBinder {
 public:
  static constexpr auto kColumns = Row::Columns();
  static constexpr size_t kCount = std::tuple_size_v<decltype(kColumns)>;

  explicit RowBinder(const Graph& graph) : graph_(graph) {
    size_t c = 0;
    std::apply([&](const auto&... column) { ((names_[c++] = graph_.FindName(column.Name)), ...); }, kColumns);
  }

  // Empty on success, else the reason (naming the member at fault).
  std::string Bind(const Value& value, Row& row) {
    if (value.IsNull()) return "the row is null";
    if (value.Kind != ValueKind::Object || graph_.Objects[value.Object].Kind != ObjectKind::Class) {
      return "the row is " + DescribeValue(graph_, value) + ", not a " + std::string(Row::ClassName);
    }
    const Object& object = graph_.Objects[value.Object];
    const Layout& layout = LayoutOf(object.Info);
    if (!layout.RowClass) {
      return "the row is a class " + graph_.ClassOf(object).Name + ", not " + std::string(Row::ClassName);
    }
    const auto items = graph_.Items(object);
    bool ok = true;
    size_t c = 0;
    std::apply(
        [&](const auto&... column) {
          ((ok = ok && BindOne(items, layout.Positions[c++], column, row)), ...);
        },
        kColumns);
    if (ok) return {};
    return Mismatch(items, layout.Positions, row);
  }

 private:
  // Where each column sits in the members of one class.
  struct Layout {
    uint32_t Class;
    bool RowClass;
    std::array<int, kCount> Positions;
  };

  template <class Column>
  bool BindOne(std::span<const Value> items, int position, const Column& column, Row& row) {
    return position >= 0 && BindColumn(graph_, items[position], row.*column.Member);
  }

  // The first column that does not bind, and why.
  std::string Mismatch(std::span<const Value> items, const std::array<int, kCount>& positions, Row& row) {
    std::string why;
    size_t c = 0;
    std::apply(
        [&](const auto&... column) {
          (
              [&] {
                const int position = positions[c++];
                if (!why.empty()) return;
                if (position < 0) {
                  why = "member " + std::string(column.Name) + " is missing";
                } else if (!BindColumn(graph_, items[position], row.*column.Member)) {
                  why = "member " + std::string(column.Name) + ": " +
                        ColumnMismatch(graph_, items[position], &(row.*column.Member));
                }
              }(),
              ...);
        },
        kColumns);
    return why;
  }

  const Layout& LayoutOf(uint32_t classIndex) {
    for (const Layout& layout : layouts_) {
      if (layout.Class == classIndex) return layout;
    }
    Layout layout;
    layout.Class = classIndex;
    const ClassInfo& info = graph_.Classes[classIndex];
    layout.RowClass = SimpleName(info.Name) == Row::ClassName;
    for (size_t c = 0; c < kCount; ++c) layout.Positions[c] = names_[c] ? Graph::MemberIndex(info, *names_[c]) : -1;
    layouts_.push_back(layout);
    return layouts_.back();
  }

  const Graph& graph_;
  std::array<std::optional<uint32_t>, kCount> names_;
  std::vector<Layout> layouts_;
};

std::string KeyText(int32_t key);
std::string KeyText(const std::string& key);
bool BindKey(const Value& value, const Graph& graph, int32_t& out);
bool BindKey(const Value& value, const Graph& graph, std::string& out);

template <class Key, class Row>
using TableRows = std::vector<std::pair<Key, Row>>;

// The [key, row] pairs of the dictionary at the graph's root, in stored order.
template <class Key, class Row>
Result<TableRows<Key, Row>> BindTable(const Graph& graph, std::string_view table) {
  auto entries = DictionaryEntries(graph);
  if (!entries) {
    Error error = entries.Failure();
    error.Message = std::string(table) + ": " + error.Message;
    return error;
  }
  TableRows<Key, Row> rows;
  rows.reserve(entries->size());
  auto binder = [&] {
    if constexpr (IsStringArrayRow<Row>::value) {
      return 0;
    } else {
      return RowBinder<Row>(graph);
    }
  }();
  for (size_t i = 0; i < entries->size(); ++i) {
    const DictionaryEntry& entry = entries.Value()[i];
    const Object& pair = graph.Objects[entry.Pair];
    Key key{};
    if (!BindKey(entry.Key, graph, key)) {
      return Error{std::string(table) + ", pair " + std::to_string(i) + ": the key is " +
                       DescribeValue(graph, entry.Key),
                   pair.Offset, {}};
    }
    Row row{};
    std::string why;
    if constexpr (IsStringArrayRow<Row>::value) {
      why = BindStringArray(graph, entry.Item, row);
    } else {
      why = binder.Bind(entry.Item, row);
    }
    if (!why.empty()) {
      const uint32_t offset =
          entry.Item.Kind == ValueKind::Object ? graph.Objects[entry.Item.Object].Offset : pair.Offset;
      return Error{std::string(table) + ", key " + KeyText(key) + ": " + why, offset, {}};
    }
    rows.emplace_back(std::move(key), std::move(row));
  }
  // Duplicate keys, found by sorting the positions of the rows by key.
  std::vector<uint32_t> order(rows.size());
  for (size_t i = 0; i < order.size(); ++i) order[i] = static_cast<uint32_t>(i);
  std::sort(order.begin(), order.end(), [&](uint32_t a, uint32_t b) {
    return rows[a].first < rows[b].first || (rows[a].first == rows[b].first && a < b);
  });
  for (size_t i = 1; i < order.size(); ++i) {
    if (rows[order[i]].first == rows[order[i - 1]].first) {
      const Object& pair = graph.Objects[entries.Value()[order[i]].Pair];
      return Error{std::string(table) + ", key " + KeyText(rows[order[i]].first) + ": the key is stored twice",
                   pair.Offset, {}};
    }
  }
  return rows;
}

// A graph holding `rows` as a dictionary in the standard form. Class rows are objects of the
// class Row::ClassName in the library `library`, one member per column; string-array rows are
// string arrays. Fails on a key stored twice.
template <class Key, class Row>
Result<Graph> TableGraph(std::span<const std::pair<Key, Row>> rows, std::string_view library, std::string_view table) {
  Graph graph;
  GraphBuilder builder(graph);
  DictionaryForm form;
  std::optional<uint32_t> rowClass;
  if constexpr (IsStringArrayRow<Row>::value) {
    form = std::is_same_v<Key, int32_t> ? Int32KeyForm(CoreTypeName("System.String[]"), MemberType::Of(BinaryType::StringArray))
                                        : StringKeyForm(CoreTypeName("System.String[]"), MemberType::Of(BinaryType::StringArray));
  } else {
    const auto libraryIndex = static_cast<int32_t>(graph.AddLibrary(std::string(library)));
    MemberType member{BinaryType::Class, PrimitiveType::None, std::string(Row::ClassName), libraryIndex};
    std::string valueType = std::string(Row::ClassName) + ", " + std::string(library);
    form = std::is_same_v<Key, int32_t> ? Int32KeyForm(std::move(valueType), std::move(member))
                                        : StringKeyForm(std::move(valueType), std::move(member));
    ClassInfo info;
    info.Name = std::string(Row::ClassName);
    info.Library = libraryIndex;
    std::apply(
        [&](const auto&... column) {
          ((info.MemberNames.push_back(graph.Intern(column.Name)),
            info.MemberTypes.push_back(ColumnTypeOf(column))),
           ...);
        },
        Row::Columns());
    rowClass = graph.AddClass(std::move(info));
  }
  DictionaryBuilder dictionary(graph, std::move(form));
  std::unordered_set<Key> seen;
  std::vector<Value> members;
  for (const auto& entry : rows) {
    const Key& key = entry.first;
    const Row& row = entry.second;
    if (!seen.insert(key).second) {
      return Error{std::string(table) + ", key " + KeyText(key) + ": the key is given twice", 0, {}};
    }
    Value keyValue;
    if constexpr (std::is_same_v<Key, int32_t>) {
      keyValue = Value::Int32(key);
    } else {
      keyValue = Value::Ref(graph.AddString(key));
    }
    Value item;
    if constexpr (IsStringArrayRow<Row>::value) {
      item = builder.MakeStringArray(row);
    } else {
      members.clear();
      std::apply([&](const auto&... column) { (members.push_back(builder.Make(row.*column.Member)), ...); },
                 Row::Columns());
      item = Value::Ref(graph.AddClassObject(*rowClass, members));
    }
    dictionary.Add(keyValue, item);
  }
  dictionary.Finish();
  return graph;
}

}  // namespace nrbf
