#include "AssetDB.h"

#include <algorithm>
#include <cstdio>

#include "AssetId.h"

namespace simkit {

namespace {

const std::string kNoSource;

uint64_t DefaultIdOfPath(std::string_view path) { return AssetIdOfPath(path).value_or(0); }

std::string Quoted(std::string_view text) { return "\"" + std::string(text) + "\""; }

}  // namespace

std::string AssetRefText(uint64_t id) {
  char text[40];
  std::snprintf(text, sizeof text, "[AssetRef: 0x%016llx]", static_cast<unsigned long long>(id));
  return text;
}

AssetDB::Builder::Builder(IdOfPathFn idOfPath)
    : idOfPath_(idOfPath ? idOfPath : DefaultIdOfPath), db_(new AssetDB()) {
  db_->idOfPath_ = idOfPath_;
}

void AssetDB::Builder::Add(std::shared_ptr<Asset> asset, const std::string& source) {
  if (!db_) throw AssetError(source + ": path: the database was already built");
  if (!asset) throw AssetError(source + ": path: no asset");
  if (asset->Path.empty()) throw AssetError(source + ": path: empty");
  const uint64_t id = idOfPath_(asset->Path);
  if (id == 0) throw AssetError(source + ": path: " + Quoted(asset->Path) + " hashes to id 0");
  auto it = db_->byId_.find(id);
  if (it != db_->byId_.end()) {
    const Entry& other = it->second;
    if (other.Value->Path == asset->Path)
      throw AssetError(source + ": path: " + Quoted(asset->Path) + " is also stated by " + other.Source);
    throw AssetError(source + ": path: " + Quoted(asset->Path) + " has the same id " + AssetRefText(id) + " as " +
                     Quoted(other.Value->Path) + " of " + other.Source);
  }
  asset->Id = id;
  db_->byId_.emplace(id, Entry{std::move(asset), source});
}

const std::string& AssetDB::Builder::SourceOf(uint64_t id) const { return db_ ? db_->SourceOf(id) : kNoSource; }
const Asset* AssetDB::Builder::Find(uint64_t id) const { return db_ ? db_->Find(id) : nullptr; }
const Asset* AssetDB::Builder::Find(std::string_view path) const { return db_ ? db_->Find(path) : nullptr; }

std::shared_ptr<const AssetDB> AssetDB::Builder::Build() {
  if (!db_) throw AssetError("asset database: already built");
  std::shared_ptr<const AssetDB> built(db_.release());
  return built;
}

const Asset* AssetDB::Find(std::string_view path) const {
  const Asset* asset = Find(idOfPath_(path));
  return asset && asset->Path == path ? asset : nullptr;
}

const std::string& AssetDB::SourceOf(uint64_t id) const {
  auto it = byId_.find(id);
  return it == byId_.end() ? kNoSource : it->second.Source;
}

std::vector<const Asset*> AssetDB::All() const {
  std::vector<const Asset*> all;
  all.reserve(byId_.size());
  for (const auto& [id, entry] : byId_) all.push_back(entry.Value.get());
  std::sort(all.begin(), all.end(), [](const Asset* a, const Asset* b) { return a->Id < b->Id; });
  return all;
}

}  // namespace simkit
