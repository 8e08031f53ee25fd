#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/nrbf/Dictionary.h"
#include "platform/nrbf/Json.h"
#include "platform/nrbf/Reader.h"
#include "platform/nrbf/Writer.h"
#include "tests/platform/nrbf/StreamBytes.h"

using nrbf::ArrayInfo;
using nrbf::ClassInfo;
using nrbf::Graph;
using nrbf::MemberType;
using nrbf::PrimitiveType;
using nrbf::RecordType;
using nrbf::Value;

namespace {

size_t CountOf(const std::vector<uint8_t>& haystack, std::string_view needle) {
  size_t n = 0;
  auto it = haystack.begin();
  while ((it = std::search(it, haystack.end(), needle.begin(), needle.end())) != haystack.end()) {
    ++n;
    ++it;
  }
  return n;
}

uint32_t ObjectArrayInfo(Graph& graph) {
  ArrayInfo info;
  info.Record = RecordType::ArraySingleObject;
  return graph.AddArrayInfo(info);
}

}  // namespace

TEST(WriterTest, EveryFixtureWritesAndReadsBackToTheSameDump) {
  for (const std::string& name : nrbftest::FixtureNames()) {
    SCOPED_TRACE(name);
    auto graph = nrbf::Read(nrbftest::ReadFixture(name));
    ASSERT_TRUE(graph.Ok()) << graph.What();
    auto bytes = nrbf::Write(graph.Value());
    ASSERT_TRUE(bytes.Ok()) << bytes.What();
    auto again = nrbf::Read(bytes.Value());
    ASSERT_TRUE(again.Ok()) << again.What();
    EXPECT_EQ(nrbf::DumpDictionary(again.Value()).Value(), nrbf::DumpDictionary(graph.Value()).Value());
  }
}

TEST(WriterTest, SharesEqualStringsAndClassMetadata) {
  Graph graph;
  ClassInfo row;
  row.Name = "Row";
  row.Library = static_cast<int32_t>(graph.AddLibrary("Lib"));
  row.MemberNames = {graph.Intern("Name"), graph.Intern("Count")};
  row.MemberTypes = {MemberType::Of(nrbf::BinaryType::String), MemberType::Of(PrimitiveType::Int32)};
  const uint32_t rowClass = graph.AddClass(row);
  std::vector<Value> rows;
  for (int i = 0; i < 3; ++i) {
    const Value members[2] = {Value::Ref(graph.AddString("repeated text")), Value::Int32(i)};
    rows.push_back(Value::Ref(graph.AddClassObject(rowClass, members)));
  }
  graph.Root = graph.AddArrayObject(ObjectArrayInfo(graph), rows);

  auto bytes = nrbf::Write(graph);
  ASSERT_TRUE(bytes.Ok()) << bytes.What();
  EXPECT_EQ(CountOf(bytes.Value(), "repeated text"), 1u);
  EXPECT_EQ(CountOf(bytes.Value(), "Count"), 1u);  // the metadata is written once
  auto back = nrbf::Read(bytes.Value());
  ASSERT_TRUE(back.Ok()) << back.What();
  EXPECT_EQ(nrbf::ValueToJson(back.Value(), Value::Ref(back->Root)).Value(),
            R"([{"Name":"repeated text","Count":0},{"Name":"repeated text","Count":1},{"Name":"repeated text","Count":2}])");
}

TEST(WriterTest, NullsInArraysAreWrittenAsRuns) {
  for (size_t nulls : {1u, 2u, 255u, 256u, 300u}) {
    SCOPED_TRACE(nulls);
    Graph graph;
    std::vector<Value> elements(nulls);
    elements.push_back(Value::Int32(4));
    graph.Root = graph.AddArrayObject(ObjectArrayInfo(graph), elements);
    auto bytes = nrbf::Write(graph);
    ASSERT_TRUE(bytes.Ok()) << bytes.What();
    // Header 17, array record 9, then one null record of 1, 2 or 5 bytes.
    const std::vector<uint8_t>& b = bytes.Value();
    const uint8_t record = b[26];
    EXPECT_EQ(record, nulls == 1 ? 10 : nulls < 256 ? 13 : 14);
    auto back = nrbf::Read(b);
    ASSERT_TRUE(back.Ok()) << back.What();
    const auto items = back->Items(back->Objects[back->Root]);
    ASSERT_EQ(items.size(), nulls + 1);
    EXPECT_TRUE(std::all_of(items.begin(), items.end() - 1, [](const Value& v) { return v.IsNull(); }));
    EXPECT_EQ(items.back().AsInt32(), 4);
  }
}

TEST(WriterTest, EmptyDictionaryHasNoKeyValuePairs) {
  Graph graph;
  nrbf::DictionaryBuilder builder(graph, nrbf::Int32KeyForm("RobotTable, Gen", MemberType::Of(nrbf::BinaryType::Object)));
  builder.Finish();
  auto bytes = nrbf::Write(graph);
  ASSERT_TRUE(bytes.Ok()) << bytes.What();
  EXPECT_EQ(CountOf(bytes.Value(), "KeyValuePairs"), 0u);
  auto back = nrbf::Read(bytes.Value());
  ASSERT_TRUE(back.Ok()) << back.What();
  const auto& root = back->Objects[back->Root];
  ASSERT_EQ(root.Count, 3u);
  EXPECT_EQ(back->Items(root)[2].AsInt32(), 0);  // HashSize
  EXPECT_EQ(nrbf::DumpDictionary(back.Value()).Value(), "[]\n");
}

TEST(WriterTest, HashSizeFollowsTheRuntimeGrowth) {
  EXPECT_EQ(nrbf::DictionaryHashSize(0), 0);
  EXPECT_EQ(nrbf::DictionaryHashSize(1), 3);
  EXPECT_EQ(nrbf::DictionaryHashSize(4), 7);
  // The fixtures were written by the runtime itself.
  for (const std::string& name : nrbftest::FixtureNames()) {
    SCOPED_TRACE(name);
    auto graph = nrbf::Read(nrbftest::ReadFixture(name));
    ASSERT_TRUE(graph.Ok());
    auto entries = nrbf::DictionaryEntries(graph.Value());
    ASSERT_TRUE(entries.Ok());
    const auto& root = graph->Objects[graph->Root];
    const int hashSize = graph->MemberIndex(graph->ClassOf(root), "HashSize");
    EXPECT_EQ(graph->Items(root)[hashSize].AsInt32(), nrbf::DictionaryHashSize(entries->size()));
  }
}

TEST(WriterTest, LongReferenceChainsWriteWithoutDeepNesting) {
  Graph graph;
  ClassInfo node;
  node.Name = "Node";
  node.MemberNames = {graph.Intern("Next")};
  node.MemberTypes = {MemberType::Of(nrbf::BinaryType::SystemClass)};
  node.MemberTypes[0].ClassName = "Node";
  const uint32_t nodeClass = graph.AddClass(node);
  Value next = Value::Null();
  for (int i = 0; i < 20000; ++i) {
    const Value members[1] = {next};
    next = Value::Ref(graph.AddClassObject(nodeClass, members));
  }
  graph.Root = next.Object;
  auto bytes = nrbf::Write(graph);
  ASSERT_TRUE(bytes.Ok()) << bytes.What();
  auto back = nrbf::Read(bytes.Value());
  ASSERT_TRUE(back.Ok()) << back.What();
  EXPECT_EQ(back->Objects.size(), 20000u);
  // Too deep for JSON: an error, not a stack overflow.
  auto json = nrbf::ValueToJson(back.Value(), Value::Ref(back->Root));
  EXPECT_FALSE(json.Ok());
}

TEST(WriterTest, RefusesValuesThatContradictTheMetadata) {
  Graph graph;
  ClassInfo info;
  info.Name = "C";
  info.MemberNames = {graph.Intern("N")};
  info.MemberTypes = {MemberType::Of(PrimitiveType::Int32)};
  const Value members[1] = {Value::Single(1.0f)};
  graph.Root = graph.AddClassObject(graph.AddClass(info), members);
  auto bytes = nrbf::Write(graph);
  ASSERT_FALSE(bytes.Ok());
  EXPECT_NE(bytes.What().find("Int32"), std::string::npos) << bytes.What();
}
