/*
 * Reads a dictionary out of a graph's root object and builds one back into a graph. Reading checks
 * the root's members and each pair before copying slots out, and the first mismatch ends it with
 * an error tied to the object at fault. Building runs in a fixed order: the constructor registers
 * the pair class, Add stores one pair object per entry, and Finish wraps them in the array,
 * comparer and dictionary objects and sets the root. The hash size written then follows from the
 * number of pairs alone.
 */
#include "platform/nrbf/Dictionary.h"

#include <array>
#include <string_view>

namespace nrbf {
namespace {

// Record stays empty, so What() prints the object's offset and the message without a record name.
Error At(const Object& object, std::string message) { return Error{std::move(message), object.Offset, {}}; }

// The member `name` of `object`, or none when it has no such member.
std::optional<Value> Member(const Graph& graph, const Object& object, std::string_view name) {
  // `object` must be a class object, since ClassOf reads its Info as an index into Classes. The
  // position in MemberNames is also the position of the slot in Items.
  const int index = graph.MemberIndex(graph.ClassOf(object), name);
  if (index < 0) return std::nullopt;
  return graph.Items(object)[index];
}

bool IsPrime(int64_t n) {
  if (n < 2) return false;
  if (n % 2 == 0) return n == 2;
  // Trial division by odd numbers up to the square root; 64-bit arithmetic keeps d * d from
  // overflowing for the sizes GetPrime tries.
  for (int64_t d = 3; d * d <= n; d += 2) {
    if (n % d == 0) return false;
  }
  return true;
}

// The runtime's HashHelpers.GetPrime: the first table prime >= min, then odd primes p with
// (p - 1) % 101 != 0.
int64_t GetPrime(int64_t min) {
  static constexpr std::array<int64_t, 72> primes = {
      3,      7,      11,     17,     23,     29,      37,      47,      59,      71,      89,      107,
      131,    163,    197,    239,    293,    353,     431,     521,     631,     761,     919,     1103,
      1327,   1597,   1931,   2333,   2801,   3371,    4049,    4861,    5839,    7013,    8419,    10103,
      12143,  14591,  17519,  21023,  25229,  30293,   36353,   43627,   52361,   62851,   75431,   90523,
      108631, 130363, 156437, 187751, 225307, 270371,  324449,  389357,  467237,  560689,  672827,  807403,
      968897, 1162687, 1395263, 1674319, 2009191, 2411033, 2893249, 3471899, 4166287, 4999559, 5999471, 7199369};
  for (int64_t p : primes) {
    if (p >= min) return p;
  }
  // Reached only when min exceeds the last table entry. min | 1 makes the start odd, so steps of 2
  // skip the even numbers.
  for (int64_t i = min | 1; i < INT32_MAX; i += 2) {
    if (IsPrime(i) && (i - 1) % 101 != 0) return i;
  }
  return min;
}

}  // namespace

// The returned entries hold copies of the slots, but object references in them are still indices
// into `graph`, so they mean something only together with it.
Result<std::vector<DictionaryEntry>> DictionaryEntries(const Graph& graph) {
  // Root is 0 by default, so this also catches a graph without objects.
  if (graph.Root >= graph.Objects.size()) return Error{"the graph has no root", 0, {}};
  const Object& root = graph.Objects[graph.Root];
  if (root.Kind != ObjectKind::Class) return At(root, "the root is not a class object, so not a dictionary");
  const auto version = Member(graph, root, "Version");
  const auto comparer = Member(graph, root, "Comparer");
  const auto hashSize = Member(graph, root, "HashSize");
  // Version and Comparer need only be present; their values are not looked at.
  if (!version || !comparer || !hashSize) {
    return At(root, "the root class " + graph.ClassOf(root).Name + " lacks Version, Comparer or HashSize");
  }
  if (!hashSize->IsPrimitive(PrimitiveType::Int32)) return At(root, "HashSize is not an Int32");
  const int32_t size = hashSize->AsInt32();
  const auto pairs = Member(graph, root, "KeyValuePairs");
  std::vector<DictionaryEntry> entries;
  // A missing member and a null one are treated alike: both mean no pairs, which is accepted only
  // with HashSize 0.
  if (!pairs || pairs->IsNull()) {
    if (size != 0) return At(root, "HashSize is " + std::to_string(size) + " but there are no KeyValuePairs");
    return entries;
  }
  if (pairs->Kind != ValueKind::Object || graph.Objects[pairs->Object].Kind != ObjectKind::Array) {
    return At(root, "KeyValuePairs is not an array");
  }
  const Object& array = graph.Objects[pairs->Object];
  // HashSize is compared only with zero, not with the pair count. A non-zero size with a
  // zero-length array passes and gives no entries.
  if (size == 0 && array.Count != 0) {
    return At(array, "HashSize is 0 but KeyValuePairs holds " + std::to_string(array.Count) + " pairs");
  }
  // Resolving both names once lets the loop compare integer ids. A name the graph has never
  // interned leaves -1 below, so the first pair is refused, while an empty array still succeeds.
  const std::optional<uint32_t> keyName = graph.FindName("key");
  const std::optional<uint32_t> valueName = graph.FindName("value");
  entries.reserve(array.Count);
  const auto items = graph.Items(array);
  for (size_t i = 0; i < items.size(); ++i) {
    const Value& v = items[i];
    // A null element has Kind Null and is refused here too, before v.Object is used as an index.
    if (v.Kind != ValueKind::Object || graph.Objects[v.Object].Kind != ObjectKind::Class) {
      return At(array, "KeyValuePairs element " + std::to_string(i) + " is not a key-value pair");
    }
    const Object& pair = graph.Objects[v.Object];
    // Positions are looked up per pair because each pair may have its own class, with its members
    // in another order.
    const ClassInfo& info = graph.ClassOf(pair);
    const int k = keyName ? Graph::MemberIndex(info, *keyName) : -1;
    const int val = valueName ? Graph::MemberIndex(info, *valueName) : -1;
    if (k < 0 || val < 0) return At(pair, "pair " + std::to_string(i) + " lacks its key or value member");
    const Value& key = graph.Items(pair)[k];
    if (key.IsNull()) return At(pair, "pair " + std::to_string(i) + " has a null key");
    entries.push_back({key, graph.Items(pair)[val], v.Object});
  }
  return entries;
}

std::string CoreTypeName(std::string_view type) {
  return std::string(type) + ", mscorlib, Version=4.0.0.0, Culture=neutral, PublicKeyToken=b77a5c561934e089";
}

// Int32 keys sit directly in the pair's slot, so Add expects Value::Int32 keys with this form.
DictionaryForm Int32KeyForm(std::string valueType, MemberType valueMember) {
  return {CoreTypeName("System.Int32"), MemberType::Of(PrimitiveType::Int32), std::move(valueType), std::move(valueMember)};
}

// String keys are objects of their own, so Add expects a Value::Ref to a string already added to
// the graph.
DictionaryForm StringKeyForm(std::string valueType, MemberType valueMember) {
  return {CoreTypeName("System.String"), MemberType::Of(BinaryType::String), std::move(valueType), std::move(valueMember)};
}

// Grows only while count exceeds the size, so a full table keeps its size: 17 entries give 17,
// while 18 go 3, 7, 17 and then GetPrime(34) = 37.
int32_t DictionaryHashSize(size_t count) {
  if (count == 0) return 0;
  int64_t size = 3;
  while (static_cast<int64_t>(count) > size) size = GetPrime(2 * size);
  return static_cast<int32_t>(size);
}

// `form` has been moved from by the time the body runs, so the body must read form_. The class is
// registered here because Add needs its index.
DictionaryBuilder::DictionaryBuilder(Graph& graph, DictionaryForm form) : graph_(graph), form_(std::move(form)) {
  ClassInfo pair;
  pair.Name = "System.Collections.Generic.KeyValuePair`2[[" + form_.KeyType + "],[" + form_.ValueType + "]]";
  // Key before value: Add fills the slots in this order.
  pair.MemberNames = {graph_.Intern("key"), graph_.Intern("value")};
  pair.MemberTypes = {form_.KeyMember, form_.ValueMember};
  pairClass_ = graph_.AddClass(std::move(pair));
}

// Neither null nor duplicate keys are checked here; DictionaryEntries refuses a null key when it
// reads the result.
void DictionaryBuilder::Add(const Value& key, const Value& item) {
  const Value members[2] = {key, item};
  pairs_.push_back(Value::Ref(graph_.AddClassObject(pairClass_, members)));
}

// pairs_ is not cleared, so a second call would add another dictionary over the same pairs and
// move the root to it.
uint32_t DictionaryBuilder::Finish() {
  const std::string args = "[[" + form_.KeyType + "],[" + form_.ValueType + "]]";
  ClassInfo comparer;
  comparer.Name = "System.Collections.Generic.GenericEqualityComparer`1[[" + form_.KeyType + "]]";
  // The comparer has no members, hence the empty slot list. AddClass gets a copy because
  // comparer.Name is needed again below.
  const uint32_t comparerObject = graph_.AddClassObject(graph_.AddClass(comparer), {});

  ClassInfo dictionary;
  dictionary.Name = "System.Collections.Generic.Dictionary`2" + args;
  dictionary.MemberNames = {graph_.Intern("Version"), graph_.Intern("Comparer"), graph_.Intern("HashSize")};
  dictionary.MemberTypes = {MemberType::Of(PrimitiveType::Int32), MemberType::Of(BinaryType::SystemClass),
                            MemberType::Of(PrimitiveType::Int32)};
  dictionary.MemberTypes[1].ClassName = comparer.Name;
  // Names, types and slots are parallel lists; a member added to one must be added to all three at
  // the same position.
  std::vector<Value> members = {Value::Int32(static_cast<int32_t>(pairs_.size())), Value::Ref(comparerObject),
                                Value::Int32(DictionaryHashSize(pairs_.size()))};
  // With no pairs the fourth member is left out altogether, a form DictionaryEntries accepts
  // because HashSize is then 0.
  if (!pairs_.empty()) {
    const std::string pairName = graph_.Classes[pairClass_].Name;
    ArrayInfo array;
    array.Record = RecordType::BinaryArray;
    array.Shape = ArrayShape::Single;
    array.Element = MemberType::Of(BinaryType::SystemClass);
    array.Element.ClassName = pairName;
    const uint32_t arrayObject = graph_.AddArrayObject(graph_.AddArrayInfo(std::move(array)), pairs_);
    dictionary.MemberNames.push_back(graph_.Intern("KeyValuePairs"));
    dictionary.MemberTypes.push_back(MemberType::Of(BinaryType::SystemClass));
    dictionary.MemberTypes.back().ClassName = pairName + "[]";
    members.push_back(Value::Ref(arrayObject));
  }
  graph_.Root = graph_.AddClassObject(graph_.AddClass(std::move(dictionary)), members);
  return graph_.Root;
}

}  // namespace nrbf
