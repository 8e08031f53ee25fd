#include "simulation/content/JsonTree.h"

#include <nlohmann/json.hpp>

#include <cstdint>
#include <string>

namespace Sim::Content {

namespace {

// Builds the tree from the parser's events.
class TreeBuilder {
 public:
  using json = nlohmann::json;
  static constexpr size_t kMaxDepth = 64;

  bool null() {
    Slot();
    return true;
  }
  bool boolean(bool value) {
    JsonNode& node = Slot();
    node.Type = JsonNode::Kind::Bool;
    node.Boolean = value;
    return true;
  }
  bool number_integer(json::number_integer_t value) { return Number(JsonNode::Kind::Integer, std::to_string(value)); }
  bool number_unsigned(json::number_unsigned_t value) { return Number(JsonNode::Kind::Integer, std::to_string(value)); }
  // `text` is the number exactly as written in the file.
  bool number_float(json::number_float_t, const json::string_t& text) { return Number(JsonNode::Kind::Decimal, text); }
  bool string(json::string_t& value) {
    JsonNode& node = Slot();
    node.Type = JsonNode::Kind::String;
    node.Text = std::move(value);
    return true;
  }
  bool binary(json::binary_t&) { return Error("binary values are not JSON text"); }
  bool start_object(std::size_t) { return Open(JsonNode::Kind::Object); }
  bool key(json::string_t& key) {
    for (const auto& member : stack_.back().Node.Members) {
      if (member.first == key) return Error("key \"" + key + "\" stated twice in one object");
    }
    stack_.back().PendingKey = std::move(key);
    return true;
  }
  bool end_object() { return Close(); }
  bool start_array(std::size_t) { return Open(JsonNode::Kind::Array); }
  bool end_array() { return Close(); }
  bool parse_error(std::size_t, const std::string&, const nlohmann::detail::exception& e) { return Error(e.what()); }

  const std::string& ErrorText() const { return error_; }
  JsonNode TakeRoot() { return std::move(root_); }

 private:
  struct Open_ {
    JsonNode Node;
    std::string PendingKey;
  };

  bool Number(JsonNode::Kind kind, std::string text) {
    JsonNode& node = Slot();
    node.Type = kind;
    node.Text = std::move(text);
    return true;
  }
  // The place of the next value, made in its parent (an empty node, filled by the caller).
  JsonNode& Slot() {
    if (stack_.empty()) {
      root_ = JsonNode{};
      return root_;
    }
    JsonNode& parent = stack_.back().Node;
    if (parent.Type == JsonNode::Kind::Array) return parent.Elements.emplace_back();
    return parent.Members.emplace_back(std::move(stack_.back().PendingKey), JsonNode{}).second;
  }
  bool Value(JsonNode&& node) {
    Slot() = std::move(node);
    return true;
  }
  bool Open(JsonNode::Kind kind) {
    // Content nests a few levels; a file nested far deeper is refused before the tree (whose
    // reading and freeing recurse) grows past what the stack can take.
    if (stack_.size() >= kMaxDepth) return Error("nested deeper than " + std::to_string(kMaxDepth) + " arrays and objects");
    Open_ open;
    open.Node.Type = kind;
    stack_.push_back(std::move(open));
    return true;
  }
  bool Close() {
    JsonNode node = std::move(stack_.back().Node);
    stack_.pop_back();
    return Value(std::move(node));
  }
  bool Error(std::string text) {
    if (error_.empty()) error_ = std::move(text);
    return false;
  }

  std::vector<Open_> stack_;
  JsonNode root_;
  std::string error_;
};

}  // namespace

const JsonNode* JsonNode::Find(std::string_view key) const {
  for (const auto& member : Members) {
    if (member.first == key) return &member.second;
  }
  return nullptr;
}

std::string_view JsonNode::KindName() const {
  switch (Type) {
    case Kind::Null: return "null";
    case Kind::Bool: return "boolean";
    case Kind::Integer: return "integer";
    case Kind::Decimal: return "decimal";
    case Kind::String: return "string";
    case Kind::Array: return "array";
    case Kind::Object: return "object";
  }
  return "?";
}

simkit::Result<JsonNode> ParseJson(std::string_view text) {
  TreeBuilder builder;
  const bool ok = nlohmann::json::sax_parse(text.begin(), text.end(), &builder);
  if (!ok) return simkit::Result<JsonNode>::Fail(builder.ErrorText().empty() ? "not valid JSON" : builder.ErrorText());
  return builder.TakeRoot();
}

}  // namespace Sim::Content
