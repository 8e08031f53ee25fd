#pragma once
// Rows from the JSON form that `krothals-tables dump` prints: a list of [key, row] pairs, a row
// an object with exactly the row class's members (a language row a list of four texts). Floats
// may also be the strings "NaN", "Infinity" and "-Infinity", as the dump writes them.
#include <nlohmann/json.hpp>

#include <cmath>
#include <cstdint>
#include <limits>
#include <optional>
#include <string>
#include <tuple>
#include <unordered_set>
#include <utility>
#include <vector>

#include "client/server/tables/LanguageRow.h"
#include "platform/nrbf/Binding.h"

namespace TableJson {

// Thrown with the reason; the tool reports it and exits 2.
struct BadInput {
  std::string Reason;
};

// The JSON of a table source. Rows nest four levels at most (the list, a pair, a row, a list in
// it); text nested deeper than kMaxDepth is refused while it is read, so the tree never grows
// far beyond the text.
inline constexpr int kMaxDepth = 16;
inline nlohmann::json Parse(const std::string& text) {
  struct TooDeep {};
  try {
    return nlohmann::json::parse(text, [](int depth, nlohmann::json::parse_event_t, nlohmann::json&) {
      if (depth > kMaxDepth) throw TooDeep{};
      return true;
    });
  } catch (const TooDeep&) {
    throw BadInput{"nested deeper than " + std::to_string(kMaxDepth) + " arrays and objects"};
  } catch (const nlohmann::json::exception& e) {
    throw BadInput{std::string("not valid JSON: ") + e.what()};
  }
}

inline void ReadValue(const nlohmann::json& j, int32_t& out, const std::string& where) {
  if (!j.is_number_integer()) throw BadInput{where + ": expected an integer"};
  const int64_t v = j.is_number_unsigned() && j.get<uint64_t>() > INT64_MAX ? INT64_MAX : j.get<int64_t>();
  if (v < INT32_MIN || v > INT32_MAX) throw BadInput{where + ": " + j.dump() + " is outside Int32"};
  out = static_cast<int32_t>(v);
}

inline void ReadValue(const nlohmann::json& j, float& out, const std::string& where) {
  if (j.is_string()) {
    const auto& s = j.get_ref<const std::string&>();
    if (s == "NaN") {
      out = std::numeric_limits<float>::quiet_NaN();
    } else if (s == "Infinity") {
      out = std::numeric_limits<float>::infinity();
    } else if (s == "-Infinity") {
      out = -std::numeric_limits<float>::infinity();
    } else {
      throw BadInput{where + ": expected a number"};
    }
    return;
  }
  if (!j.is_number()) throw BadInput{where + ": expected a number"};
  const double v = j.get<double>();
  // Past the midpoint between the largest float and 2^128 the value would round to infinity.
  constexpr double kRoundsToInfinity = 340282356779733661637539395458142568448.0;  // 2^128 - 2^103
  if (!std::isfinite(v) || std::fabs(v) >= kRoundsToInfinity) throw BadInput{where + ": " + j.dump() + " is outside Single"};
  const double largest = std::numeric_limits<float>::max();
  out = std::fabs(v) > largest ? static_cast<float>(std::copysign(largest, v)) : static_cast<float>(v);
}

inline void ReadValue(const nlohmann::json& j, bool& out, const std::string& where) {
  if (!j.is_boolean()) throw BadInput{where + ": expected true or false"};
  out = j.get<bool>();
}

inline void ReadValue(const nlohmann::json& j, std::optional<std::string>& out, const std::string& where) {
  if (j.is_null()) {
    out.reset();
  } else if (j.is_string()) {
    out = j.get<std::string>();
  } else {
    throw BadInput{where + ": expected a string or null"};
  }
}

inline void ReadValue(const nlohmann::json& j, std::optional<std::vector<float>>& out, const std::string& where) {
  if (j.is_null()) {
    out.reset();
    return;
  }
  if (!j.is_array()) throw BadInput{where + ": expected a list of numbers or null"};
  auto& values = out.emplace();
  values.resize(j.size());
  for (size_t i = 0; i < j.size(); ++i) ReadValue(j[i], values[i], where + "[" + std::to_string(i) + "]");
}

inline void ReadKey(const nlohmann::json& j, int32_t& out, const std::string& where) { ReadValue(j, out, where); }

inline void ReadKey(const nlohmann::json& j, std::string& out, const std::string& where) {
  if (!j.is_string()) throw BadInput{where + ": expected a string key"};
  out = j.get<std::string>();
}

inline std::string KeyName(const int32_t& key) { return std::to_string(key); }
inline std::string KeyName(const std::string& key) { return "\"" + key + "\""; }

template <class Row>
void ReadRow(const nlohmann::json& j, Row& row, const std::string& where) {
  if constexpr (nrbf::IsStringArrayRow<Row>::value) {
    if (!j.is_array() || j.size() != row.size()) {
      throw BadInput{where + ": expected a list of " + std::to_string(row.size()) + " texts"};
    }
    for (size_t i = 0; i < row.size(); ++i) ReadValue(j[i], row[i], where + "[" + std::to_string(i) + "]");
  } else {
    if (!j.is_object()) throw BadInput{where + ": expected an object"};
    std::unordered_set<std::string> known;
    std::apply(
        [&](const auto&... column) {
          (
              [&] {
                const std::string name(column.Name);
                known.insert(name);
                auto it = j.find(name);
                if (it == j.end()) throw BadInput{where + ": member " + name + " is missing"};
                ReadValue(*it, row.*column.Member, where + " member " + name);
              }(),
              ...);
        },
        Row::Columns());
    for (const auto& [name, value] : j.items()) {
      if (!known.contains(name)) throw BadInput{where + ": " + std::string(Row::ClassName) + " has no member " + name};
    }
  }
}

template <class Key, class Row>
nrbf::TableRows<Key, Row> ReadRows(const nlohmann::json& j) {
  if (!j.is_array()) throw BadInput{"expected a list of [key, row] pairs"};
  nrbf::TableRows<Key, Row> rows;
  rows.reserve(j.size());
  for (size_t i = 0; i < j.size(); ++i) {
    const std::string where = "pair " + std::to_string(i);
    const auto& pair = j[i];
    if (!pair.is_array() || pair.size() != 2) throw BadInput{where + ": expected [key, row]"};
    Key key{};
    ReadKey(pair[0], key, where);
    Row row{};
    ReadRow(pair[1], row, where + " (key " + KeyName(key) + ")");
    rows.emplace_back(std::move(key), std::move(row));
  }
  return rows;
}

}  // namespace TableJson
