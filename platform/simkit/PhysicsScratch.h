#pragma once
// Per-thread pools of reusable vectors for query results and scratch. A ScratchVector borrows a
// vector from the pool of the thread that makes it and gives it back (emptied, capacity kept)
// when destroyed, so queries allocate nothing once the pool is warm, and nested queries each get a
// vector of their own.
#include <memory>
#include <utility>
#include <vector>

namespace simkit {

template <class T>
class ScratchVector {
 public:
  ScratchVector() {
    auto& pool = Pool();
    if (pool.empty()) {
      vector_ = std::make_unique<std::vector<T>>();
    } else {
      vector_ = std::move(pool.back());
      pool.pop_back();
    }
  }
  ~ScratchVector() {
    if (!vector_) return;
    vector_->clear();
    auto& pool = Pool();
    if (pool.size() < kMaxPooled) pool.push_back(std::move(vector_));
  }
  ScratchVector(ScratchVector&& other) noexcept = default;
  ScratchVector& operator=(ScratchVector&& other) noexcept {
    std::swap(vector_, other.vector_);
    return *this;
  }
  ScratchVector(const ScratchVector&) = delete;
  ScratchVector& operator=(const ScratchVector&) = delete;

  std::vector<T>& operator*() { return *vector_; }
  const std::vector<T>& operator*() const { return *vector_; }
  std::vector<T>* operator->() { return vector_.get(); }
  const std::vector<T>* operator->() const { return vector_.get(); }

 private:
  static constexpr size_t kMaxPooled = 64;
  static std::vector<std::unique_ptr<std::vector<T>>>& Pool() {
    thread_local std::vector<std::unique_ptr<std::vector<T>>> pool;
    return pool;
  }
  std::unique_ptr<std::vector<T>> vector_;
};

}  // namespace simkit
