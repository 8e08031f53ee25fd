#pragma once
// The match's asset database: every asset found by its path and by its id, the same on every peer
// and read-only once built. Lookups are safe from any thread.
//
// Built through AssetDB::Builder: each asset is added with the name of the file it came from, and
// two assets stating the same path, or whose paths hash to the same id, stop the build naming both
// files. Typed lookups answer null for a missing asset and for one of another type.
#include <concepts>
#include <cstdint>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "Asset.h"

namespace simkit {

// A refused asset, or content that breaks a rule of its loader: "SOURCE: FIELD: reason".
class AssetError : public std::runtime_error {
 public:
  explicit AssetError(const std::string& message) : std::runtime_error(message) {}
};

class AssetDB {
 public:
  using IdOfPathFn = uint64_t (*)(std::string_view path);

  class Builder {
   public:
    // `idOfPath` is AssetIdOfPath unless a test needs ids that collide.
    explicit Builder(IdOfPathFn idOfPath = nullptr);

    // Sets the asset's Id from its Path and adds it. Throws AssetError naming `source` and the
    // other asset's source when the path is already taken or its id is; a path hashing to 0 is
    // refused too.
    void Add(std::shared_ptr<Asset> asset, const std::string& source);
    // The source an added asset came from; empty for an unknown id.
    const std::string& SourceOf(uint64_t id) const;
    // An asset added so far (null when absent).
    const Asset* Find(uint64_t id) const;
    const Asset* Find(std::string_view path) const;

    // The database of everything added; the builder is empty afterwards.
    std::shared_ptr<const AssetDB> Build();

   private:
    IdOfPathFn idOfPath_;
    std::unique_ptr<AssetDB> db_;
  };

  // Null when no asset has this id (0 is never an asset).
  const Asset* Find(uint64_t id) const {
    auto it = byId_.find(id);
    return it == byId_.end() ? nullptr : it->second.Value.get();
  }
  // Null when no asset has this path.
  const Asset* Find(std::string_view path) const;
  const std::string& SourceOf(uint64_t id) const;

  template <class T>
  const T* FindAsset(std::string_view path) const {
    return dynamic_cast<const T*>(Find(path));
  }
  template <class T>
  const T* FindAsset(uint64_t id) const {
    return dynamic_cast<const T*>(Find(id));
  }
  template <class T, AssetRefLike Ref>
  const T* FindAsset(const Ref& ref) const {
    return dynamic_cast<const T*>(Find(static_cast<uint64_t>(ref.Id)));
  }

  size_t Count() const { return byId_.size(); }
  // Every asset, in ascending id order.
  std::vector<const Asset*> All() const;

 private:
  AssetDB() = default;

  struct Entry {
    std::shared_ptr<const simkit::Asset> Value;
    std::string Source;
  };
  // Ids are hashes already: use them as their own hash.
  struct IdHash {
    size_t operator()(uint64_t id) const { return static_cast<size_t>(id); }
  };

  IdOfPathFn idOfPath_ = nullptr;
  std::unordered_map<uint64_t, Entry, IdHash> byId_;
};

}  // namespace simkit
