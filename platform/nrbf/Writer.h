#pragma once
// Writes an object graph as one MS-NRBF stream that Read() reads back to the same graph.
//
// The root is object 1. Each class's metadata is written with the first object of that class
// (with member types when the class has them) and reused by id (ClassWithId) afterwards; each
// library is written before the first record that names it. An object is written inline where
// it is first used and referred to by id after that; strings with equal text share one record.
// Nulls in arrays are written as runs (ObjectNullMultiple256 / ObjectNullMultiple).
#include <cstdint>
#include <vector>

#include "platform/nrbf/Error.h"
#include "platform/nrbf/Graph.h"

namespace nrbf {

// Fails (without an offset) when the graph does not fit its own metadata: a primitive member
// whose value is not of the declared primitive type, a slot index out of range, and the like.
Result<std::vector<uint8_t>> Write(const Graph& graph);

}  // namespace nrbf
