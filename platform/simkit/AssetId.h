#pragma once
// Asset ids: the 64-bit id of an asset is the xxHash64 (seed 0) of its path's UTF-8 bytes, so every
// peer and every run agree on ids without a registry. Id 0 means none; a path that hashes to 0 is
// refused.
#include <cstdint>
#include <optional>
#include <string_view>

namespace simkit {

// xxHash64 (seed 0) of bytes.
uint64_t Hash64(const void* data, size_t size);

// The id of the asset at `path`, or nothing for a path whose hash is 0.
std::optional<uint64_t> AssetIdOfPath(std::string_view path);

}  // namespace simkit
