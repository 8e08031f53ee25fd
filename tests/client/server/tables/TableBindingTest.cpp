#include "client/server/tables/TableBinding.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <cstdint>
#include <string>
#include <tuple>
#include <vector>

#include "client/server/tables/AllTableRows.h"
#include "client/server/tables/CurrecyType.h"
#include "client/server/tables/LobbyItemType.h"
#include "platform/nrbf/Dictionary.h"
#include "platform/nrbf/Reader.h"
#include "platform/nrbf/Writer.h"
#include "tests/platform/nrbf/StreamBytes.h"

using nrbf::Graph;
using nrbf::Value;

namespace {

nlohmann::json Expected(const std::string& name) {
  return nlohmann::json::parse(nrbftest::ReadText(nrbftest::FixtureDir() + name + ".expected.json"));
}

::testing::AssertionResult Matches(int32_t got, const nlohmann::json& want) {
  if (want.is_number_integer() && got == want.get<int64_t>()) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << got << " != " << want.dump();
}
::testing::AssertionResult Matches(float got, const nlohmann::json& want) {
  if (want.is_number() && got == static_cast<float>(want.get<double>())) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << got << " != " << want.dump();
}
::testing::AssertionResult Matches(bool got, const nlohmann::json& want) {
  if (want.is_boolean() && got == want.get<bool>()) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << got << " != " << want.dump();
}
::testing::AssertionResult Matches(const std::optional<std::string>& got, const nlohmann::json& want) {
  if (want.is_null() ? !got : (want.is_string() && got == want.get<std::string>())) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << (got ? *got : "null") << " != " << want.dump();
}
::testing::AssertionResult Matches(const std::optional<std::vector<float>>& got, const nlohmann::json& want) {
  if (want.is_null()) return got ? ::testing::AssertionFailure() << "array for null" : ::testing::AssertionSuccess();
  if (!got || got->size() != want.size()) return ::testing::AssertionFailure() << "length differs from " << want.dump();
  for (size_t i = 0; i < got->size(); ++i) {
    if (!Matches((*got)[i], want[i])) return ::testing::AssertionFailure() << "element " << i << " of " << want.dump();
  }
  return ::testing::AssertionSuccess();
}

template <class Row>
void ExpectRowsMatchFixture() {
  const std::string name(Row::ClassName);
  SCOPED_TRACE(name);
  auto table = ReadTable<Row>(nrbftest::ReadFixture(name));
  ASSERT_TRUE(table.Ok()) << table.What();
  const auto want = Expected(name);
  ASSERT_EQ(table->size(), want.size());
  for (size_t i = 0; i < want.size(); ++i) {
    const auto& key = table.Value()[i].first;  // named, not bound: the lambdas below capture them
    const auto& row = table.Value()[i].second;
    ASSERT_EQ(key, want[i][0].get<int32_t>());
    std::apply(
        [&](const auto&... column) {
          (
              [&] {
                EXPECT_TRUE(Matches(row.*column.Member, want[i][1].at(std::string(column.Name))))
                    << "key " << key << " member " << column.Name;
              }(),
              ...);
        },
        Row::Columns());
  }
}

template <class Row>
void ExpectRoundTrip() {
  SCOPED_TRACE(std::string(Row::ClassName));
  auto table = ReadTable<Row>(nrbftest::ReadFixture(std::string(Row::ClassName)));
  ASSERT_TRUE(table.Ok()) << table.What();
  auto bytes = WriteTable<Row>(table.Value());
  ASSERT_TRUE(bytes.Ok()) << bytes.What();
  auto back = ReadTable<Row>(bytes.Value());
  ASSERT_TRUE(back.Ok()) << back.What();
  EXPECT_EQ(back.Value(), table.Value());
}

// A graph of the AI name table, rows (1, "One"), (2, "Two"), to be spoiled by a test.
Graph NameTableGraph() {
  const TableEntries<AINameTable> rows = {{1, {1, "One"}}, {2, {2, "Two"}}};
  return nrbf::TableGraph<int32_t, AINameTable>(rows, kRowLibrary, "AINameTable").Value();
}

// Binds `graph` after a trip through bytes, so the stream form is what is bound.
nrbf::Result<TableEntries<AINameTable>> BindThroughBytes(const Graph& graph) {
  auto bytes = nrbf::Write(graph);
  EXPECT_TRUE(bytes.Ok()) << bytes.What();
  return ReadTable<AINameTable>(bytes.Value());
}

}  // namespace

TEST(TableBindingTest, EveryFixtureBindsToItsRowStruct) {
  ForEachTableRow([](auto row) { ExpectRowsMatchFixture<typename decltype(row)::type>(); });

  auto language = ReadLanguageTable(nrbftest::ReadFixture("LanguageTable"));
  ASSERT_TRUE(language.Ok()) << language.What();
  const auto want = Expected("LanguageTable");
  ASSERT_EQ(language->size(), want.size());
  for (size_t i = 0; i < want.size(); ++i) {
    const auto& [key, texts] = language.Value()[i];
    EXPECT_EQ(key, want[i][0].get<std::string>());
    for (size_t c = 0; c < 4; ++c) EXPECT_TRUE(Matches(texts[c], want[i][1][c])) << key << " column " << c;
  }
  EXPECT_EQ(language.Value()[0].second[1], "OK");
  EXPECT_FALSE(language.Value()[3].second[2].has_value());  // LoadingTip0 has no Simplified Chinese text
}

TEST(TableBindingTest, EveryTableRoundTripsThroughTheWriter) {
  ForEachTableRow([](auto row) { ExpectRoundTrip<typename decltype(row)::type>(); });

  auto language = ReadLanguageTable(nrbftest::ReadFixture("LanguageTable"));
  ASSERT_TRUE(language.Ok()) << language.What();
  auto bytes = WriteLanguageTable(language.Value());
  ASSERT_TRUE(bytes.Ok()) << bytes.What();
  auto back = ReadLanguageTable(bytes.Value());
  ASSERT_TRUE(back.Ok()) << back.What();
  EXPECT_EQ(back.Value(), language.Value());
}

TEST(TableBindingTest, WrittenTablesHaveTheDictionaryForm) {
  const TableEntries<ShopTable> rows = {{7, ShopTable{7, "Shop7", 1, 3, static_cast<int32_t>(CurrecyType::Gold), 2100,
                                                      std::nullopt, 2, 70, "ShopIcon7"}}};
  auto bytes = WriteTable<ShopTable>(rows);
  ASSERT_TRUE(bytes.Ok()) << bytes.What();
  auto graph = nrbf::Read(bytes.Value());
  ASSERT_TRUE(graph.Ok()) << graph.What();
  const auto& root = graph->Objects[graph->Root];
  const auto& dictionary = graph->ClassOf(root);
  EXPECT_EQ(dictionary.Name,
            "System.Collections.Generic.Dictionary`2[[System.Int32, mscorlib, Version=4.0.0.0, Culture=neutral, "
            "PublicKeyToken=b77a5c561934e089],[ShopTable, Gen, Version=0.0.0.0, Culture=neutral, PublicKeyToken=null]]");
  std::vector<std::string> members;
  for (uint32_t name : dictionary.MemberNames) members.emplace_back(graph->Name(name));
  EXPECT_EQ(members, (std::vector<std::string>{"Version", "Comparer", "HashSize", "KeyValuePairs"}));
  auto entries = nrbf::DictionaryEntries(graph.Value());
  ASSERT_TRUE(entries.Ok()) << entries.What();
  ASSERT_EQ(entries->size(), 1u);
  const auto& row = graph->Objects[entries.Value()[0].Item.Object];
  EXPECT_EQ(graph->ClassOf(row).Name, "ShopTable");
  EXPECT_EQ(graph->Libraries[graph->ClassOf(row).Library].Name, kRowLibrary);
  EXPECT_EQ(ReadTable<ShopTable>(bytes.Value()).Value(), rows);
}

TEST(TableBindingTest, EmptyTables) {
  // Never filled: no KeyValuePairs member and HashSize 0.
  nrbftest::StreamBytes s;
  const std::string int32 = "System.Int32, mscorlib, Version=4.0.0.0, Culture=neutral, PublicKeyToken=b77a5c561934e089";
  const std::string comparer = "System.Collections.Generic.GenericEqualityComparer`1[[" + int32 + "]]";
  s.Header().U8(4).I32(1).Str("System.Collections.Generic.Dictionary`2[[" + int32 + "],[RobotTable, Gen]]").I32(3);
  s.Str("Version").Str("Comparer").Str("HashSize").U8(0).U8(3).U8(0).U8(8).Str(comparer).U8(8);
  s.I32(0).Ref(2).I32(0).U8(4).I32(2).Str(comparer).I32(0).End();
  auto table = ReadTable<RobotTable>(s.bytes);
  ASSERT_TRUE(table.Ok()) << table.What();
  EXPECT_TRUE(table->empty());

  auto bytes = WriteTable<RobotTable>(TableEntries<RobotTable>{});
  ASSERT_TRUE(bytes.Ok()) << bytes.What();
  auto graph = nrbf::Read(bytes.Value());
  ASSERT_TRUE(graph.Ok()) << graph.What();
  EXPECT_EQ(graph->MemberIndex(graph->ClassOf(graph->Objects[graph->Root]), "KeyValuePairs"), -1);
  EXPECT_TRUE(ReadTable<RobotTable>(bytes.Value())->empty());
}

TEST(TableBindingTest, IntColumnsTakeInlineBoxedAndEnumValues) {
  // Rows of a class without member types, in a namespace, with a member the struct lacks: Id
  // arrives as a MemberPrimitiveTyped record in one row and as an enum record in the other.
  Graph graph;
  nrbf::ClassInfo enumInfo;
  enumInfo.Name = "LobbyItemType";
  enumInfo.MemberNames = {graph.Intern("value__")};
  enumInfo.MemberTypes = {nrbf::MemberType::Of(nrbf::PrimitiveType::Int32)};
  const uint32_t enumClass = graph.AddClass(enumInfo);
  nrbf::ClassInfo rowInfo;
  rowInfo.Name = "Game.Data.AINameTable";
  rowInfo.Library = static_cast<int32_t>(graph.AddLibrary("Gen"));
  rowInfo.HasTypes = false;
  rowInfo.MemberNames = {graph.Intern("Extra"), graph.Intern("Name"), graph.Intern("Id")};
  const uint32_t rowClass = graph.AddClass(rowInfo);
  nrbf::DictionaryBuilder dictionary(graph, nrbf::Int32KeyForm("AINameTable, Gen", nrbf::MemberType::Of(nrbf::BinaryType::Object)));
  const Value enumMembers[1] = {Value::Int32(static_cast<int32_t>(LobbyItemType::UnitTrophy))};
  const Value first[3] = {Value::Single(2.5f), Value::Ref(graph.AddString("Boxed")), Value::Int32(11)};
  const Value second[3] = {Value::Null(), Value::Null(), Value::Ref(graph.AddClassObject(enumClass, enumMembers))};
  dictionary.Add(Value::Int32(11), Value::Ref(graph.AddClassObject(rowClass, first)));
  dictionary.Add(Value::Int32(-101), Value::Ref(graph.AddClassObject(rowClass, second)));
  dictionary.Finish();

  auto table = BindThroughBytes(graph);
  ASSERT_TRUE(table.Ok()) << table.What();
  EXPECT_EQ(table.Value(), (TableEntries<AINameTable>{{11, {11, "Boxed"}}, {-101, {-101, std::nullopt}}}));
}

TEST(TableBindingTest, BindingErrorsNameTableKeyAndMember) {
  struct Case {
    const char* name;
    void (*spoil)(Graph&);
    const char* message;
  };
  // Slots of pair `i`: key, value; of its row: Id, Name.
  static auto pairSlots = [](Graph& g, size_t i) { return g.Objects[nrbf::DictionaryEntries(g).Value()[i].Pair].First; };
  static auto rowSlots = [](Graph& g, size_t i) { return g.Objects[nrbf::DictionaryEntries(g).Value()[i].Item.Object].First; };
  const std::vector<Case> cases = {
      {"missing member", [](Graph& g) { g.Classes[g.Objects[g.Values[pairSlots(g, 0) + 1].Object].Info].MemberNames[1] = g.Intern("Nom"); },
       "AINameTable, key 1: member Name is missing"},
      {"null row", [](Graph& g) { g.Values[pairSlots(g, 1) + 1] = Value::Null(); }, "AINameTable, key 2: the row is null"},
      {"Single for an int", [](Graph& g) { g.Values[rowSlots(g, 1)] = Value::Single(2.0f); },
       "AINameTable, key 2: member Id: expected Int32, found Single"},
      {"int for a text", [](Graph& g) { g.Values[rowSlots(g, 0) + 1] = Value::Int32(5); },
       "AINameTable, key 1: member Name: expected a string, found Int32"},
      {"duplicate key", [](Graph& g) { g.Values[pairSlots(g, 1)] = Value::Int32(1); },
       "AINameTable, key 1: the key is stored twice"},
      {"another row class", [](Graph& g) { g.Classes[g.Objects[g.Values[pairSlots(g, 0) + 1].Object].Info].Name = "AINameTable2"; },
       "AINameTable, key 1: the row is a class AINameTable2, not AINameTable"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Graph graph = NameTableGraph();
    c.spoil(graph);
    auto table = BindTable<AINameTable>(graph);
    ASSERT_FALSE(table.Ok());
    EXPECT_NE(table.What().find(c.message), std::string::npos) << table.What();
  }
  // The same failures from a stream carry the offset of the row at fault.
  Graph graph = NameTableGraph();
  nrbf::ClassInfo& rowClass = graph.Classes[graph.Objects[nrbf::DictionaryEntries(graph).Value()[1].Item.Object].Info];
  rowClass.HasTypes = false;  // so the writer takes a Single for Id, as a MemberPrimitiveTyped record
  rowClass.MemberTypes.clear();
  graph.Values[rowSlots(graph, 1)] = Value::Single(2.0f);
  auto table = BindThroughBytes(graph);
  ASSERT_FALSE(table.Ok());
  EXPECT_GT(table.Failure().Offset, 0u);
  EXPECT_EQ(table.What().rfind("offset ", 0), 0u) << table.What();
}

TEST(TableBindingTest, LanguageValuesMustBeStringArraysOfFour) {
  const LanguageEntries good = {{"ButtonOK", {"확인", "OK", "确定", "確定"}}};
  struct Case {
    const char* name;
    Value (*value)(Graph&);
  };
  const std::vector<Case> cases = {
      {"three strings",
       [](Graph& g) {
         nrbf::GraphBuilder b(g);
         const std::optional<std::string> texts[3] = {"a", "b", "c"};
         return b.MakeStringArray(texts);
       }},
      {"five strings",
       [](Graph& g) {
         nrbf::GraphBuilder b(g);
         const std::optional<std::string> texts[5] = {"a", "b", "c", "d", "e"};
         return b.MakeStringArray(texts);
       }},
      {"Single array", [](Graph& g) { return nrbf::GraphBuilder(g).Make(std::optional<std::vector<float>>({1, 2, 3, 4})); }},
      {"a string", [](Graph& g) { return Value::Ref(g.AddString("OK")); }},
      {"null", [](Graph&) { return Value::Null(); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Graph graph = nrbf::TableGraph<std::string, LanguageRow>(good, kRowLibrary, "LanguageTable").Value();
    auto entries = nrbf::DictionaryEntries(graph);
    graph.Values[graph.Objects[entries.Value()[0].Pair].First + 1] = c.value(graph);
    auto table = BindLanguageTable(graph);
    ASSERT_FALSE(table.Ok());
    EXPECT_NE(table.What().find("LanguageTable, key \"ButtonOK\": expected a string array of 4"), std::string::npos)
        << table.What();
  }
  Graph graph = nrbf::TableGraph<std::string, LanguageRow>(good, kRowLibrary, "LanguageTable").Value();
  EXPECT_EQ(BindLanguageTable(graph).Value(), good);
  auto wrongKeys = BindTable<RobotTable>(graph);
  ASSERT_FALSE(wrongKeys.Ok());
  EXPECT_NE(wrongKeys.What().find("RobotTable, pair 0: the key is a string"), std::string::npos) << wrongKeys.What();
}

TEST(TableBindingTest, WritingRefusesDuplicateKeys) {
  const TableEntries<AINameTable> rows = {{1, {1, "One"}}, {1, {1, "Again"}}};
  auto bytes = WriteTable<AINameTable>(rows);
  ASSERT_FALSE(bytes.Ok());
  EXPECT_NE(bytes.What().find("AINameTable, key 1"), std::string::npos) << bytes.What();
}
