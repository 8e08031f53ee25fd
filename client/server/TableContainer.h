#pragma once
// One data table: the rows of the resource "Tables/<name>" in stored order, searched by first
// match, and (for the tables looked up by key) by key.
#include <cstddef>
#include <cstdint>
#include <iterator>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include "client/server/tables/TableBinding.h"
#include "client/shell/FileManager.h"
#include "platform/engine/Log.h"

namespace Krothals {

// The rows of a list that satisfy a predicate, found while iterating: every iteration asks the
// predicate again, so a predicate that reads changing state sees the state of that moment.
template <class T, class Pred>
class FindAllRange {
 public:
  class Iterator {
   public:
    using iterator_category = std::forward_iterator_tag;
    using value_type = T;
    using difference_type = std::ptrdiff_t;
    using pointer = const T*;
    using reference = const T&;

    Iterator() = default;
    Iterator(const std::vector<T>* list, const Pred* pred, size_t at) : list_(list), pred_(pred), at_(at) { Skip(); }
    const T& operator*() const { return (*list_)[at_]; }
    const T* operator->() const { return &(*list_)[at_]; }
    Iterator& operator++() {
      ++at_;
      Skip();
      return *this;
    }
    Iterator operator++(int) {
      Iterator before = *this;
      ++*this;
      return before;
    }
    bool operator==(const Iterator& other) const { return at_ == other.at_; }

   private:
    void Skip() {
      while (at_ < list_->size() && !(*pred_)((*list_)[at_])) ++at_;
    }
    const std::vector<T>* list_ = nullptr;
    const Pred* pred_ = nullptr;
    size_t at_ = 0;
  };

  FindAllRange(const std::vector<T>& list, Pred pred) : list_(&list), pred_(std::move(pred)) {}
  Iterator begin() const { return Iterator(list_, &pred_, 0); }
  Iterator end() const { return Iterator(list_, &pred_, list_->size()); }
  // A list of the rows that satisfy the predicate now.
  std::vector<T> ToList() const { return std::vector<T>(begin(), end()); }

 private:
  const std::vector<T>* list_;
  Pred pred_;
};

template <class T>
class TableContainer {
 public:
  // Loads "Tables/<fileName>". Throws ResourceLoadError when the resource is missing, cannot be
  // read, or is not a table of T (logged before).
  explicit TableContainer(std::string_view fileName) {
    const std::string path = "Tables/" + std::string(fileName);
    std::optional<nrbf::Graph> graph = FileManager::ResourceLoad(path);
    if (!graph) throw ResourceLoadError(path + " Load Failed. the stream cannot be read");
    auto rows = BindTable<T>(*graph);
    if (!rows) {
      engine::Log::Error("Resource Load Failed " + path);
      engine::Log::Error(rows.What());
      throw ResourceLoadError(path + " Load Failed. " + rows.What());
    }
    auto& dictionary = containerDictionary.emplace();
    containerList.reserve(rows->size());
    for (auto& [key, row] : rows.Value()) {
      dictionary.emplace(key, containerList.size());
      containerList.push_back(std::move(row));
    }
  }

  // The number of entries of the table.
  int32_t Count() const { return static_cast<int32_t>(containerList.size()); }

  // The row stored under `key`; none, with the error "<row class> No Data : <key>", when there is none.
  const T* GetData(int32_t key) const {
    if (containerDictionary) {
      auto it = containerDictionary->find(key);
      if (it != containerDictionary->end()) return &containerList[it->second];
    }
    engine::Log::Error(std::string(T::ClassName) + " No Data : " + std::to_string(key));
    return nullptr;
  }

  // The first row in stored order that satisfies `pred`, or none.
  template <class Pred>
  const T* Find(Pred&& pred) const {
    for (const T& row : containerList) {
      if (pred(row)) return &row;
    }
    return nullptr;
  }

  // The rows that satisfy `pred`, in stored order, evaluated anew on every iteration. The range
  // refers to this container (tables live for the whole process).
  template <class Pred>
  FindAllRange<T, std::decay_t<Pred>> FindAll(Pred&& pred) const {
    return FindAllRange<T, std::decay_t<Pred>>(containerList, std::forward<Pred>(pred));
  }

  const std::vector<T>& GetList() const { return containerList; }
  auto begin() const { return containerList.begin(); }
  auto end() const { return containerList.end(); }

 private:
  // Key -> position in containerList.
  std::optional<std::unordered_map<int32_t, size_t>> containerDictionary;
  std::vector<T> containerList;
};

}  // namespace Krothals
