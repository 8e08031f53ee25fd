#pragma once
// Generic JSON form of a graph, for any dictionary and any class: a dictionary becomes a list of
// [key, value] pairs in stored order; a class object becomes a JSON object by member name, an
// array a list (multi-dimensional arrays flattened in stored order), a string a JSON string and
// null null. Single values are written as the shortest decimal that reads back to the same
// float, Double likewise; non-finite numbers as the strings "NaN", "Infinity" and "-Infinity";
// Char and Decimal as strings; DateTime and TimeSpan as their 64-bit tick values.
#include <string>

#include "platform/nrbf/Error.h"
#include "platform/nrbf/Graph.h"

namespace nrbf {

// Nesting of objects that a value may have in JSON.
inline constexpr size_t kMaxJsonDepth = 64;

// The root dictionary as "[\n[key,value],\n...\n]\n" ("[]\n" when empty). Fails when the root is
// not a dictionary, on a reference cycle (a value that contains itself) and on nesting deeper
// than kMaxJsonDepth.
Result<std::string> DumpDictionary(const Graph& graph);

// One value as JSON, with the same rules.
Result<std::string> ValueToJson(const Graph& graph, const Value& value);

// A float as the shortest decimal that reads back to it ("0.1", "-0", "1e-45"), with the JSON
// strings above for non-finite values.
std::string FloatToString(float value);

}  // namespace nrbf
