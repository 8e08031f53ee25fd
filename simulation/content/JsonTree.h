#pragma once
// A JSON document as read for content: numbers keep their text, so decimals convert to FP exactly
// (FPDecimal.h) instead of passing through a double; members keep their file order; a key stated
// twice in one object is refused (a silent "last one wins" would hide an authoring error).
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/simkit/Result.h"

namespace Sim::Content {

struct JsonNode {
  enum class Kind { Null, Bool, Integer, Decimal, String, Array, Object };

  Kind Type = Kind::Null;
  bool Boolean = false;
  // Integer and Decimal: the number as written (an integer as its decimal digits); String: the text.
  std::string Text;
  std::vector<JsonNode> Elements;
  std::vector<std::pair<std::string, JsonNode>> Members;

  // Defined below, where JsonNode is complete: a pair holding a JsonNode needs the complete type, so
  // the implicit members (instantiated in the class body by some standard libraries) cannot be used.
  JsonNode();
  JsonNode(const JsonNode&);
  JsonNode(JsonNode&&) noexcept;
  JsonNode& operator=(const JsonNode&);
  JsonNode& operator=(JsonNode&&) noexcept;
  ~JsonNode();

  bool IsNumber() const { return Type == Kind::Integer || Type == Kind::Decimal; }
  // The member's value, or null.
  const JsonNode* Find(std::string_view key) const;
  // "null", "boolean", "integer", "decimal", "string", "array", "object".
  std::string_view KindName() const;
};

// Here, where JsonNode is complete; inline, since a document's every node is made and moved by them.
inline JsonNode::JsonNode() = default;
inline JsonNode::JsonNode(const JsonNode&) = default;
inline JsonNode::JsonNode(JsonNode&&) noexcept = default;
inline JsonNode& JsonNode::operator=(const JsonNode&) = default;
inline JsonNode& JsonNode::operator=(JsonNode&&) noexcept = default;
inline JsonNode::~JsonNode() = default;

// The document, or why it is not valid JSON (with the line and column).
simkit::Result<JsonNode> ParseJson(std::string_view text);

}  // namespace Sim::Content
