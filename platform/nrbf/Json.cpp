/*
 * Writes graph values as JSON text by walking object references recursively. Both public functions
 * that take a graph hand a JsonWriter the output string; it appends as it goes and throws Failure
 * from any depth, which they catch and return as an error, dropping the partial text. Text, member
 * names, chars and decimals all pass through the same escaping, so the output has one place where
 * quoting is decided.
 */
#include "platform/nrbf/Json.h"

#include <charconv>
#include <cmath>
#include <vector>

#include "platform/nrbf/Dictionary.h"
#include "platform/nrbf/Utf8.h"

namespace nrbf {
namespace {

// Thrown only within this file, to leave the recursion without checking a result at each level.
struct Failure {
  Error error;
};

// For floating types, to_chars without a precision gives the shortest text that reads back to the
// same value, which is why T must stay float for Single. 64 characters hold any such number or
// 64-bit integer, so the error code is ignored.
template <class T>
void AppendNumber(std::string& out, T value) {
  char buffer[64];
  auto [end, ec] = std::to_chars(buffer, buffer + sizeof buffer, value);
  (void)ec;
  out.append(buffer, end);
}

// JSON has no literals for these values, so they become quoted strings.
template <class F>
void AppendFloating(std::string& out, F value) {
  if (std::isnan(value)) {
    out += "\"NaN\"";
  } else if (std::isinf(value)) {
    out += value > 0 ? "\"Infinity\"" : "\"-Infinity\"";
  } else {
    AppendNumber(out, value);
  }
}

void AppendEscaped(std::string& out, std::string_view text) {
  // Declared outside the if because `text` may point into it until the loop ends.
  std::string repaired;
  if (!IsValidUtf8(text)) {
    AppendRepairedUtf8(repaired, text);
    text = repaired;
  }
  out.push_back('"');
  for (char c : text) {
    switch (c) {
      case '"': out += "\\\""; break;
      case '\\': out += "\\\\"; break;
      case '\n': out += "\\n"; break;
      case '\r': out += "\\r"; break;
      case '\t': out += "\\t"; break;
      case '\b': out += "\\b"; break;
      case '\f': out += "\\f"; break;
      default:
        if (static_cast<unsigned char>(c) < 0x20) {
          static const char* hex = "0123456789abcdef";
          out += "\\u00";
          out.push_back(hex[(c >> 4) & 0xF]);
          out.push_back(hex[c & 0xF]);
        } else {
          out.push_back(c);
        }
    }
  }
  out.push_back('"');
}

// Encodes by hand, then escapes like other text. For example 0xE9 gives the bytes C3 A9: 0xE9 >> 6
// is 3, and its low six bits are 0x29.
void AppendCodePoint(std::string& out, uint32_t cp) {
  std::string utf8;
  if (cp < 0x80) {
    utf8.push_back(static_cast<char>(cp));
  } else if (cp < 0x800) {
    utf8.push_back(static_cast<char>(0xC0 | (cp >> 6)));
    utf8.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
  } else if (cp < 0x10000) {
    utf8.push_back(static_cast<char>(0xE0 | (cp >> 12)));
    utf8.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
    utf8.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
  } else {
    utf8.push_back(static_cast<char>(0xF0 | (cp >> 18)));
    utf8.push_back(static_cast<char>(0x80 | ((cp >> 12) & 0x3F)));
    utf8.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
    utf8.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
  }
  AppendEscaped(out, utf8);
}

class JsonWriter {
 public:
  // onPath_ is sized once, so no object may be added to the graph while the writer is in use.
  explicit JsonWriter(const Graph& graph) : g_(graph), onPath_(graph.Objects.size(), false) {}

  void Append(std::string& out, const Value& v, size_t depth) {
    switch (v.Kind) {
      case ValueKind::Null: out += "null"; return;
      case ValueKind::Primitive: AppendPrimitive(out, v); return;
      case ValueKind::Object: break;
    }
    if (v.Object >= g_.Objects.size()) throw Failure{{"a reference to an object outside the graph", 0, {}}};
    const Object& object = g_.Objects[v.Object];
    // Strings hold no references, so they return before the cycle and depth checks and may sit
    // below the deepest allowed object.
    if (object.Kind == ObjectKind::String) {
      AppendEscaped(out, g_.StringOf(object));
      return;
    }
    // Only ancestors are marked, so an object referenced twice side by side is written twice and
    // is no cycle.
    if (onPath_[v.Object]) throw Failure{{"object id " + std::to_string(object.Id) + " contains itself", object.Offset, {}}};
    // Depths 0 to 63 are accepted. DumpDictionary starts at 1, leaving a key or item one level
    // less than ValueToJson, which starts at 0.
    if (depth >= kMaxJsonDepth) {
      throw Failure{{"objects nested deeper than " + std::to_string(kMaxJsonDepth), object.Offset, {}}};
    }
    onPath_[v.Object] = true;
    const auto items = g_.Items(object);
    if (object.Kind == ObjectKind::Array) {
      out.push_back('[');
      for (size_t i = 0; i < items.size(); ++i) {
        if (i > 0) out.push_back(',');
        Append(out, items[i], depth + 1);
      }
      out.push_back(']');
    } else {
      const ClassInfo& info = g_.ClassOf(object);
      out.push_back('{');
      for (size_t i = 0; i < items.size(); ++i) {
        if (i > 0) out.push_back(',');
        AppendEscaped(out, g_.Name(info.MemberNames[i]));
        out.push_back(':');
        Append(out, items[i], depth + 1);
      }
      out.push_back('}');
    }
    // Unmarked on the way out so siblings may refer to it again. A throw skips this, so a writer
    // that failed must not be reused.
    onPath_[v.Object] = false;
  }

 private:
  void AppendPrimitive(std::string& out, const Value& v) {
    switch (v.Type) {
      case PrimitiveType::Boolean: out += v.AsBoolean() ? "true" : "false"; return;
      case PrimitiveType::Byte:
      case PrimitiveType::UInt16:
      case PrimitiveType::UInt32:
      // Bits is printed as unsigned here, so large UInt64 values do not turn negative; the signed
      // types below rely on Bits being sign-extended.
      case PrimitiveType::UInt64: AppendNumber(out, v.Bits); return;
      case PrimitiveType::SByte:
      case PrimitiveType::Int16:
      case PrimitiveType::Int32:
      case PrimitiveType::Int64:
      case PrimitiveType::TimeSpan:
      case PrimitiveType::DateTime: AppendNumber(out, v.AsInt64()); return;
      case PrimitiveType::Single: AppendFloating(out, v.AsSingle()); return;
      case PrimitiveType::Double: AppendFloating(out, v.AsDouble()); return;
      case PrimitiveType::Char: AppendCodePoint(out, static_cast<uint32_t>(v.Bits)); return;
      case PrimitiveType::Decimal: AppendEscaped(out, g_.DecimalText(v)); return;
      case PrimitiveType::None: break;
    }
    out += "null";
  }

  const Graph& g_;
  std::vector<bool> onPath_;  // objects being written: meeting one again is a cycle
};

}  // namespace

Result<std::string> DumpDictionary(const Graph& graph) {
  auto entries = DictionaryEntries(graph);
  if (!entries) return entries.Failure();
  std::string out;
  // A rough size guess that saves reallocations; the string still grows if it falls short.
  out.reserve(graph.Text.size() * 2 + graph.Values.size() * 8 + 16);
  // Returned early because the code below would put a blank line between the brackets.
  if (entries->empty()) return std::string("[]\n");
  JsonWriter writer(graph);
  try {
    out += "[\n";
    bool first = true;
    for (const DictionaryEntry& entry : entries.Value()) {
      if (!first) out += ",\n";
      first = false;
      out.push_back('[');
      // Each entry is written as a two-element list from the key and item slots, so the pair
      // object itself is never visited.
      writer.Append(out, entry.Key, 1);
      out.push_back(',');
      writer.Append(out, entry.Item, 1);
      out.push_back(']');
    }
    out += "\n]\n";
  } catch (const Failure& failure) {
    return failure.error;
  }
  return out;
}

Result<std::string> ValueToJson(const Graph& graph, const Value& value) {
  std::string out;
  try {
    JsonWriter(graph).Append(out, value, 0);
  } catch (const Failure& failure) {
    return failure.error;
  }
  return out;
}

// Non-finite values come back with their JSON quotes included.
std::string FloatToString(float value) {
  std::string out;
  AppendFloating(out, value);
  return out;
}

}  // namespace nrbf
