#pragma once
// The standard serialized form of a generic dictionary: a system class with the members
// "Version", "Comparer", "HashSize" and (unless it was never filled) "KeyValuePairs", an array of
// key-value pair records with the members "key" and "value". A dictionary is recognised by that
// shape, never by its type names.
#include <cstdint>
#include <string>
#include <vector>

#include "platform/nrbf/Error.h"
#include "platform/nrbf/Graph.h"

namespace nrbf {

struct DictionaryEntry {
  Value Key;
  Value Item;
  uint32_t Pair = 0;  // the key-value pair object
};

// The entries of the dictionary at the graph's root, in stored order. Fails when the root does
// not have the dictionary's shape, a pair is null or lacks "key" or "value", a key is null, or
// HashSize and the pairs disagree on whether the dictionary is empty.
Result<std::vector<DictionaryEntry>> DictionaryEntries(const Graph& graph);

// Type names and member types of the pairs of one kind of dictionary.
struct DictionaryForm {
  std::string KeyType;     // assembly-qualified name of the key type
  MemberType KeyMember;    // how a pair's key is written
  std::string ValueType;   // assembly-qualified name of the value type
  MemberType ValueMember;  // how a pair's value is written
};

// Names of the core library's types as the binary formatter writes them.
std::string CoreTypeName(std::string_view type);  // "System.Int32" -> "System.Int32, mscorlib, Version=4.0.0.0, ..."

// A dictionary from Int32 keys (inline primitives) or String keys.
DictionaryForm Int32KeyForm(std::string valueType, MemberType valueMember);
DictionaryForm StringKeyForm(std::string valueType, MemberType valueMember);

// Hash table size of a dictionary that was filled with `count` entries one by one (0 when empty):
// the growth sequence of the runtime's prime sizes, 3, 7, 17, 37, ...
int32_t DictionaryHashSize(size_t count);

// Builds a dictionary in the standard form in `graph`, entries in the order they are added; an
// empty one has no KeyValuePairs member and HashSize 0.
class DictionaryBuilder {
 public:
  DictionaryBuilder(Graph& graph, DictionaryForm form);
  void Add(const Value& key, const Value& item);
  // Adds the dictionary object, makes it the graph's root and returns its index.
  uint32_t Finish();

 private:
  Graph& graph_;
  DictionaryForm form_;
  uint32_t pairClass_;
  std::vector<Value> pairs_;
};

}  // namespace nrbf
