/*
 * Binds the language table to string keys and rows of four texts, the counterpart of the row-class
 * templates in the header. Reading parses bytes into a graph, then binds it.
 */
#include "client/server/tables/TableBinding.h"

nrbf::Result<LanguageEntries> BindLanguageTable(const nrbf::Graph& graph) {
  return nrbf::BindTable<std::string, LanguageRow>(graph, kLanguageTableName);
}

nrbf::Result<LanguageEntries> ReadLanguageTable(std::span<const uint8_t> bytes) {
  auto graph = nrbf::Read(bytes);
  if (!graph) {
    nrbf::Error error = graph.Failure();
    // A parse failure "x" becomes "LanguageTable: x", which tells the caller which table failed.
    error.Message = std::string(kLanguageTableName) + ": " + error.Message;
    return error;
  }
  return BindLanguageTable(graph.Value());
}

nrbf::Result<std::vector<uint8_t>> WriteLanguageTable(std::span<const std::pair<std::string, LanguageRow>> rows) {
  auto graph = nrbf::TableGraph<std::string, LanguageRow>(rows, kRowLibrary, kLanguageTableName);
  if (!graph) return graph.Failure();
  return nrbf::Write(graph.Value());
}
