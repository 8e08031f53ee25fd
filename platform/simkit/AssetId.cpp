#include "AssetId.h"

#include "XxHash.h"

namespace simkit {

uint64_t Hash64(const void* data, size_t size) { return XXH64(data, size, 0); }

std::optional<uint64_t> AssetIdOfPath(std::string_view path) {
  uint64_t id = Hash64(path.data(), path.size());
  if (id == 0) return std::nullopt;
  return id;
}

}  // namespace simkit
