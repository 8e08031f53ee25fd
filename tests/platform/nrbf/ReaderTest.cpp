#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <cstdint>
#include <string>
#include <vector>

#include "platform/nrbf/Json.h"
#include "platform/nrbf/Reader.h"
#include "tests/platform/nrbf/JsonCompare.h"
#include "tests/platform/nrbf/StreamBytes.h"

using nrbf::Graph;
using nrbf::ObjectKind;
using nrbf::Value;
using nrbftest::StreamBytes;

namespace {

std::string Json(const Graph& graph, const Value& value) {
  auto json = nrbf::ValueToJson(graph, value);
  EXPECT_TRUE(json.Ok()) << json.What();
  return json.Ok() ? json.Value() : std::string();
}

std::string RootJson(const std::vector<uint8_t>& bytes) {
  auto graph = nrbf::Read(bytes);
  EXPECT_TRUE(graph.Ok()) << graph.What();
  if (!graph) return {};
  return Json(graph.Value(), Value::Ref(graph->Root));
}

// The empty dictionary of a table that was never filled: no KeyValuePairs member, HashSize 0.
std::vector<uint8_t> EmptyDictionaryStream() {
  const std::string int32 = "System.Int32, mscorlib, Version=4.0.0.0, Culture=neutral, PublicKeyToken=b77a5c561934e089";
  const std::string comparer = "System.Collections.Generic.GenericEqualityComparer`1[[" + int32 + "]]";
  StreamBytes s;
  s.Header();
  s.U8(4).I32(1).Str("System.Collections.Generic.Dictionary`2[[" + int32 + "],[RobotTable, Gen]]").I32(3);
  s.Str("Version").Str("Comparer").Str("HashSize");
  s.U8(0).U8(3).U8(0).U8(8).Str(comparer).U8(8);
  s.I32(0).Ref(2).I32(0);
  s.U8(4).I32(2).Str(comparer).I32(0);
  s.End();
  return s.bytes;
}

}  // namespace

TEST(ReaderTest, EveryFixtureReadsToItsExpectedJson) {
  for (const std::string& name : nrbftest::FixtureNames()) {
    SCOPED_TRACE(name);
    const auto bytes = nrbftest::ReadFixture(name);
    ASSERT_FALSE(bytes.empty());
    auto graph = nrbf::Read(bytes);
    ASSERT_TRUE(graph.Ok()) << graph.What();
    auto dump = nrbf::DumpDictionary(graph.Value());
    ASSERT_TRUE(dump.Ok()) << dump.What();
    const auto want = nlohmann::ordered_json::parse(nrbftest::ReadText(nrbftest::FixtureDir() + name + ".expected.json"));
    EXPECT_TRUE(nrbftest::SameJson(nlohmann::ordered_json::parse(dump.Value()), want));
  }
}

TEST(ReaderTest, FixtureGraphSharesStringsAndClassMetadata) {
  auto graph = nrbf::Read(nrbftest::ReadFixture("ShopTable"));
  ASSERT_TRUE(graph.Ok()) << graph.What();
  size_t shopRows = 0;
  std::vector<uint32_t> shopClasses;
  for (const auto& object : graph->Objects) {
    if (object.Kind == ObjectKind::Class && graph->ClassOf(object).Name == "ShopTable") {
      ++shopRows;
      shopClasses.push_back(object.Info);
    }
  }
  EXPECT_EQ(shopRows, 12u);
  // Later rows come as ClassWithId and reuse the first row's metadata.
  for (uint32_t c : shopClasses) EXPECT_EQ(c, shopClasses.front());
  EXPECT_EQ(graph->Libraries.size(), 1u);
  EXPECT_EQ(graph->Libraries[0].Name, "Gen, Version=0.0.0.0, Culture=neutral, PublicKeyToken=null");
  EXPECT_EQ(nrbf::SimpleName("System.Collections.Generic.KeyValuePair`2[[System.Int32, mscorlib]]"), "KeyValuePair");
  EXPECT_EQ(nrbf::SimpleName("Gen.Tables.ShopTable, Gen, Version=0.0.0.0"), "ShopTable");
}

TEST(ReaderTest, EveryTruncationOfEveryFixtureFails) {
  for (const std::string& name : nrbftest::FixtureNames()) {
    SCOPED_TRACE(name);
    const auto bytes = nrbftest::ReadFixture(name);
    for (size_t length = 0; length < bytes.size(); ++length) {
      // A copy of exactly `length` bytes, so a read past it is a sanitizer error too.
      const std::vector<uint8_t> prefix(bytes.begin(), bytes.begin() + static_cast<std::ptrdiff_t>(length));
      auto graph = nrbf::Read(prefix);
      ASSERT_FALSE(graph.Ok()) << "prefix of " << length << " bytes read";
      ASSERT_LE(graph.Failure().Offset, length);
      ASSERT_FALSE(graph.Failure().Record.empty());
    }
  }
}

TEST(ReaderTest, MalformedStreamsFailWithOffsetAndRecord) {
  struct Case {
    const char* name;
    std::vector<uint8_t> bytes;
    size_t offset;
    const char* record;
  };
  const auto h = [] { return StreamBytes().Header(); };
  std::vector<Case> cases = {
      {"empty stream", {}, 0, "SerializedStreamHeader"},
      {"no header", StreamBytes().String(1, "a").End().bytes, 0, "SerializedStreamHeader"},
      {"version 2.0", StreamBytes().U8(0).I32(1).I32(-1).I32(2).I32(0).bytes, 0, "SerializedStreamHeader"},
      {"bad record type", h().U8(0x20).bytes, 17, "unknown record"},
      {"value record at top level", h().Null().End().bytes, 17, "ObjectNull"},
      {"string length past the end", h().U8(6).I32(1).U8(0x7F).U8('a').bytes, 17, "BinaryObjectString"},
      {"string length prefix of 6 bytes", h().U8(6).I32(1).U8(0xFF).U8(0xFF).U8(0xFF).U8(0xFF).U8(0xFF).U8(1).bytes, 17,
       "BinaryObjectString"},
      {"dangling reference", h().U8(16).I32(1).I32(1).Ref(99).End().bytes, 26, "MemberReference"},
      {"reference to a class from a string array", h().U8(16).I32(2).I32(0).U8(17).I32(1).I32(1).Ref(2).End().bytes, 35,
       "MemberReference"},
      {"class inside a string array", h().U8(17).I32(1).I32(1).U8(2).I32(2).Str("C").I32(0).End().bytes, 26,
       "SystemClassWithMembers"},
      {"root never written", StreamBytes().Header(7).String(1, "a").End().bytes, 0, "SerializedStreamHeader"},
      {"root id 0 in an empty stream", StreamBytes().Header(0).End().bytes, 0, "SerializedStreamHeader"},
      {"object id used twice", h().String(1, "a").String(1, "b").End().bytes, 24, "BinaryObjectString"},
      {"object id 0", h().String(0, "a").End().bytes, 17, "BinaryObjectString"},
      {"metadata id never read", h().U8(1).I32(1).I32(5).End().bytes, 17, "ClassWithId"},
      {"library never read", h().U8(3).I32(1).Str("C").I32(0).I32(9).End().bytes, 17, "ClassWithMembers"},
      {"unknown binary type", h().U8(4).I32(1).Str("C").I32(1).Str("m").U8(9).End().bytes, 17,
       "SystemClassWithMembersAndTypes"},
      {"primitive type 4", h().U8(15).I32(1).I32(1).U8(4).bytes, 17, "ArraySinglePrimitive"},
      {"negative array length", h().U8(16).I32(1).I32(-1).End().bytes, 17, "ArraySingleObject"},
      {"2^31-1 objects in a short stream", h().U8(16).I32(1).I32(0x7FFFFFFF).U8(14).I32(0x7FFFFFFF).End().bytes, 17,
       "ArraySingleObject"},
      {"2^31-1 Int32 values in a short stream", h().U8(15).I32(1).I32(0x7FFFFFFF).U8(8).I32(0).End().bytes, 17,
       "ArraySinglePrimitive"},
      {"2^31-1 members", h().U8(2).I32(1).Str("C").I32(0x7FFFFFFF).Str("m").End().bytes, 17, "SystemClassWithMembers"},
      {"65536 x 65536 rectangular array", h().U8(7).I32(1).U8(2).I32(2).I32(65536).I32(65536).U8(2).End().bytes, 17,
       "BinaryArray"},
      {"rank 2 for a single array", h().U8(7).I32(1).U8(0).I32(2).I32(1).I32(1).U8(2).End().bytes, 17, "BinaryArray"},
      {"null run longer than the array", h().U8(16).I32(1).I32(2).U8(14).I32(3).End().bytes, 26, "ObjectNullMultiple"},
      {"null run of 0", h().U8(16).I32(1).I32(2).U8(13).U8(0).End().bytes, 26, "ObjectNullMultiple256"},
      {"null run outside an array", h().U8(2).I32(1).Str("C").I32(1).Str("m").U8(13).U8(2).End().bytes, 30,
       "ObjectNullMultiple256"},
      {"primitive in a string member", h().U8(4).I32(1).Str("C").I32(1).Str("m").U8(1).U8(8).U8(8).I32(3).End().bytes,
       31, "MemberPrimitiveTyped"},
      {"Char that is not UTF-8", h().U8(15).I32(1).I32(1).U8(3).U8(0xC3).U8(0x28).End().bytes, 17,
       "ArraySinglePrimitive"},
      {"no MessageEnd", h().String(1, "a").bytes, 24, "SerializedStreamHeader"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto graph = nrbf::Read(c.bytes);
    ASSERT_FALSE(graph.Ok());
    EXPECT_EQ(graph.Failure().Offset, c.offset) << graph.What();
    EXPECT_EQ(graph.Failure().Record, c.record) << graph.What();
    EXPECT_FALSE(graph.Failure().Message.empty());
  }
}

TEST(ReaderTest, NestingDeeperThanTheLimitFails) {
  auto nested = [](int depth) {
    StreamBytes s;
    s.Header();
    for (int i = 0; i < depth; ++i) s.U8(2).I32(i + 1).Str("Node").I32(1).Str("Next");
    s.Null();
    return s.End().bytes;
  };
  EXPECT_TRUE(nrbf::Read(nested(60)).Ok());
  auto deep = nrbf::Read(nested(200));
  ASSERT_FALSE(deep.Ok());
  EXPECT_NE(deep.What().find("nested deeper"), std::string::npos) << deep.What();
}

TEST(ReaderTest, NullRunsInAStringArray) {
  StreamBytes s;
  s.Header().U8(17).I32(1).I32(304);
  s.String(2, "a").U8(13).U8(2).String(3, "b").U8(14).I32(300);
  auto graph = nrbf::Read(s.End().bytes);
  ASSERT_TRUE(graph.Ok()) << graph.What();
  const auto& root = graph->Objects[graph->Root];
  ASSERT_EQ(root.Count, 304u);
  const auto items = graph->Items(root);
  EXPECT_EQ(graph->StringOf(graph->Objects[items[0].Object]), "a");
  EXPECT_TRUE(items[1].IsNull());
  EXPECT_TRUE(items[2].IsNull());
  EXPECT_EQ(graph->StringOf(graph->Objects[items[3].Object]), "b");
  for (size_t i = 4; i < 304; ++i) ASSERT_TRUE(items[i].IsNull()) << i;
}

TEST(ReaderTest, ClassesWithoutMemberTypesTakeTypedPrimitives) {
  StreamBytes system;
  system.Header().U8(2).I32(1).Str("Point").I32(3).Str("X").Str("Y").Str("Name");
  system.U8(8).U8(8).I32(-5).U8(8).U8(11).F32(1.5f).String(2, "p");
  EXPECT_EQ(RootJson(system.End().bytes), R"({"X":-5,"Y":1.5,"Name":"p"})");

  // A user class: the library comes first, and a second object reuses the metadata by id.
  StreamBytes user;
  user.Header().U8(16).I32(1).I32(2);
  user.U8(12).I32(9).Str("Lib").U8(3).I32(2).Str("Ns.Pair").I32(2).Str("A").Str("B").I32(9);
  user.U8(8).U8(1).U8(1).U8(8).U8(6).I32(0).U8(0).U8(0).U8(0xF8).U8(0x3F);
  user.U8(1).I32(3).I32(2).U8(8).U8(7).U8(0xFF).U8(0xFF).Null();
  EXPECT_EQ(RootJson(user.End().bytes), R"([{"A":true,"B":1.5},{"A":-1,"B":null}])");
}

TEST(ReaderTest, ObjectArrayHoldsMixedValues) {
  StreamBytes s;
  s.Header().U8(16).I32(1).I32(4).String(2, "x").U8(8).U8(8).I32(7).Null().Ref(2);
  EXPECT_EQ(RootJson(s.End().bytes), R"(["x",7,null,"x"])");
}

TEST(ReaderTest, ReferencesResolveForwardAndBack) {
  StreamBytes s;
  // Element 0 refers forward to the string written at top level after the array; element 1 back
  // to the array's own first string.
  s.Header().U8(17).I32(1).I32(3).Ref(5).String(2, "early").Ref(2).String(5, "late");
  EXPECT_EQ(RootJson(s.End().bytes), R"(["late","early","early"])");
}

TEST(ReaderTest, TextOutsideTheBasicPlaneAndIllFormedText) {
  StreamBytes s;
  s.Header().U8(17).I32(1).I32(2).String(2, "ok \xF0\x9F\x98\x80 \xE6\x8F\x90").String(3, "bad \xC3\x28");
  auto graph = nrbf::Read(s.End().bytes);
  ASSERT_TRUE(graph.Ok()) << graph.What();
  const auto items = graph->Items(graph->Objects[graph->Root]);
  EXPECT_EQ(graph->StringOf(graph->Objects[items[0].Object]), "ok \xF0\x9F\x98\x80 \xE6\x8F\x90");
  EXPECT_EQ(graph->StringOf(graph->Objects[items[1].Object]), "bad \xEF\xBF\xBD(");
}

TEST(ReaderTest, PrimitiveArraysAndBinaryArrays) {
  StreamBytes s;
  s.Header().U8(16).I32(1).I32(3);
  s.U8(15).I32(2).I32(3).U8(11).F32(-0.0f).F32(1e-45f).F32(3.4028235e38f);
  // A 2 x 2 rectangular array of Int16 and a jagged array holding one Byte array.
  s.U8(7).I32(3).U8(2).I32(2).I32(2).I32(2).U8(0).U8(7);
  for (int v : {1, -2, 3, -4}) s.U8(static_cast<uint8_t>(v)).U8(v < 0 ? 0xFF : 0);
  s.U8(7).I32(4).U8(1).I32(1).I32(1).U8(7).U8(2).U8(15).I32(5).I32(2).U8(2).U8(200).U8(7);
  EXPECT_EQ(RootJson(s.End().bytes), R"([[-0,1e-45,3.4028235e+38],[1,-2,3,-4],[[200,7]]])");
}

TEST(ReaderTest, EmptyDictionaryDumpsAsEmptyList) {
  auto graph = nrbf::Read(EmptyDictionaryStream());
  ASSERT_TRUE(graph.Ok()) << graph.What();
  auto dump = nrbf::DumpDictionary(graph.Value());
  ASSERT_TRUE(dump.Ok()) << dump.What();
  EXPECT_EQ(dump.Value(), "[]\n");
}

TEST(ReaderTest, DumpRefusesCyclesAndNonDictionaries) {
  StreamBytes s;
  s.Header().U8(16).I32(1).I32(1).Ref(1);
  auto graph = nrbf::Read(s.End().bytes);
  ASSERT_TRUE(graph.Ok()) << graph.What();  // a cycle is a valid graph ...
  auto json = nrbf::ValueToJson(graph.Value(), Value::Ref(graph->Root));
  ASSERT_FALSE(json.Ok());  // ... that has no JSON value
  EXPECT_NE(json.What().find("contains itself"), std::string::npos) << json.What();
  EXPECT_EQ(json.Failure().Offset, 17u);
  auto dump = nrbf::DumpDictionary(graph.Value());
  ASSERT_FALSE(dump.Ok());
  EXPECT_NE(dump.What().find("not a class object"), std::string::npos) << dump.What();
}
