#pragma once
// Reading and writing the data tables and the language table: each is one MS-NRBF stream whose
// root is a generic dictionary, from Int32 keys to row objects of the row class (from String keys
// to string arrays of four for the language table), in stored order.
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "client/server/tables/LanguageRow.h"
#include "platform/nrbf/Binding.h"
#include "platform/nrbf/Reader.h"
#include "platform/nrbf/Writer.h"

// The library the row classes are written in.
inline constexpr std::string_view kRowLibrary = "Gen, Version=0.0.0.0, Culture=neutral, PublicKeyToken=null";
inline constexpr std::string_view kLanguageTableName = "LanguageTable";

template <class Row>
using TableEntries = nrbf::TableRows<int32_t, Row>;
using LanguageEntries = nrbf::TableRows<std::string, LanguageRow>;

template <class Row>
nrbf::Result<TableEntries<Row>> BindTable(const nrbf::Graph& graph) {
  return nrbf::BindTable<int32_t, Row>(graph, Row::ClassName);
}

template <class Row>
nrbf::Result<TableEntries<Row>> ReadTable(std::span<const uint8_t> bytes) {
  auto graph = nrbf::Read(bytes);
  if (!graph) {
    nrbf::Error error = graph.Failure();
    error.Message = std::string(Row::ClassName) + ": " + error.Message;
    return error;
  }
  return BindTable<Row>(graph.Value());
}

template <class Row>
nrbf::Result<std::vector<uint8_t>> WriteTable(std::span<const std::pair<int32_t, Row>> rows) {
  auto graph = nrbf::TableGraph<int32_t, Row>(rows, kRowLibrary, Row::ClassName);
  if (!graph) return graph.Failure();
  return nrbf::Write(graph.Value());
}

nrbf::Result<LanguageEntries> BindLanguageTable(const nrbf::Graph& graph);
nrbf::Result<LanguageEntries> ReadLanguageTable(std::span<const uint8_t> bytes);
nrbf::Result<std::vector<uint8_t>> WriteLanguageTable(std::span<const std::pair<std::string, LanguageRow>> rows);
