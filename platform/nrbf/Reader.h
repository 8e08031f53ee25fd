#pragma once
// Reads one MS-NRBF stream into an object graph.
//
// The stream is outside input: every length, count and id is checked against the bytes that
// remain and the objects already known, before anything is allocated for it. A malformed stream
// gives an Error naming the byte offset and the record that failed; the reader never reads past
// the span, never loops without consuming bytes, and its allocations stay proportional to the
// stream's size (see ReadOptions).
//
// Member references may point forward or back; they are resolved once the whole stream is read,
// and a reference whose target is missing or of the wrong kind for its slot is an error. Strings
// are kept as UTF-8; ill-formed bytes are replaced by U+FFFD, as a UTF-8 decoder would.
#include <cstddef>
#include <cstdint>
#include <span>

#include "platform/nrbf/Error.h"
#include "platform/nrbf/Graph.h"

namespace nrbf {

struct ReadOptions {
  size_t MaxDepth = 64;        // records nested inside other records' values
  size_t MaxObjects = 1 << 20;
  // Value slots (members and array elements) allowed per byte of stream, plus a fixed 4096:
  // null runs make slots nearly free on the wire, so this bounds what a short stream may cost.
  size_t MaxSlotsPerByte = 64;
};

Result<Graph> Read(std::span<const uint8_t> bytes, const ReadOptions& options = {});

}  // namespace nrbf
