// Fuzz target of the MS-NRBF reader: every input is read; a graph that reads is dumped as JSON,
// bound as every data table and the language table, written back and read again, and the second
// reading must dump the same as the first.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <span>

#include "client/server/tables/AllTableRows.h"
#include "client/server/tables/TableBinding.h"
#include "platform/nrbf/Json.h"
#include "platform/nrbf/Reader.h"
#include "platform/nrbf/Writer.h"

namespace {

void Check(bool condition, const char* what) {
  if (!condition) {
    std::fprintf(stderr, "NrbfReadFuzz: %s\n", what);
    __builtin_trap();
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  auto graph = nrbf::Read(std::span<const uint8_t>(data, size));
  if (!graph) {
    Check(!graph.Failure().Message.empty() && graph.Failure().Offset <= size, "an error without reason or offset");
    return 0;
  }
  const nrbf::Graph& g = graph.Value();
  auto dump = nrbf::DumpDictionary(g);
  (void)nrbf::ValueToJson(g, nrbf::Value::Ref(g.Root));
  ForEachTableRow([&](auto row) { (void)BindTable<typename decltype(row)::type>(g); });
  (void)BindLanguageTable(g);

  auto bytes = nrbf::Write(g);
  Check(bytes.Ok(), "a graph that was read does not write");
  auto again = nrbf::Read(bytes.Value());
  Check(again.Ok(), "a written graph does not read back");
  auto dumpAgain = nrbf::DumpDictionary(again.Value());
  Check(dump.Ok() == dumpAgain.Ok(), "the dump succeeds on one reading only");
  if (dump.Ok()) Check(dump.Value() == dumpAgain.Value(), "the dump changes after writing and reading back");
  return 0;
}
