#pragma once
// An asset of the match's read-only database: an object with a 64-bit id and a path. The id is the
// path's hash (AssetIdOfPath), so every peer that loads the same content agrees on ids. Assets are
// made by a loader, handed to AssetDB::Builder and never change afterwards.
#include <concepts>
#include <cstdint>
#include <string>

namespace simkit {

class Asset {
 public:
  virtual ~Asset() = default;

  // Set by AssetDB::Builder::Add from Path.
  uint64_t Id = 0;
  // "Resources/DB/..."
  std::string Path;
};

// The kit's text of an asset reference: "[AssetRef: 0x" + the id in 16 lower-case hex digits + "]".
std::string AssetRefText(uint64_t id);

// A typed reference: anything holding a 64-bit asset id in `Id`.
template <class Ref>
concept AssetRefLike = requires(const Ref& ref) {
  { ref.Id } -> std::convertible_to<uint64_t>;
};

}  // namespace simkit
