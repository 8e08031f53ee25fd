#pragma once
// Outcome of reading outside input: a value, or the reason it was refused.
#include <optional>
#include <string>
#include <utility>

namespace simkit {

template <class T>
class Result {
 public:
  Result(T value) : value_(std::move(value)) {}
  static Result Fail(std::string reason) { return Result(std::move(reason), 0); }

  bool Ok() const { return value_.has_value(); }
  explicit operator bool() const { return Ok(); }
  const T& Value() const& { return *value_; }
  T& Value() & { return *value_; }
  T&& Value() && { return std::move(*value_); }
  const T* operator->() const { return &*value_; }
  const std::string& Error() const { return error_; }

 private:
  Result(std::string reason, int) : error_(std::move(reason)) {}
  std::optional<T> value_;
  std::string error_;
};

}  // namespace simkit
