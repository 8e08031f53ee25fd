#pragma once
// Reads binary resources (the data tables, the language table): the resource's bytes as one
// MS-NRBF stream, deserialized into its object graph.
#include <optional>
#include <stdexcept>
#include <string_view>

#include "platform/nrbf/Graph.h"

namespace Krothals {

// A resource the client cannot run without is missing or cannot be read. Raised at the first use
// of what needed it; the app reports it and stops.
class ResourceLoadError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

class FileManager {
 public:
  // The root object graph of the binary asset at `fileName` (a resource path of the current App).
  // No such asset, or one that is not a binary asset: logs (info) "Resource Load Failed <path>" and
  // throws ResourceLoadError "<path> Load Failed. textAsset is null". Bytes that do not read as
  // a stream: logs (error) "Resource Load Failed <path>" and the reader's failure, and returns none.
  static std::optional<nrbf::Graph> ResourceLoad(std::string_view fileName);
};

}  // namespace Krothals
