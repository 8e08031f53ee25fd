#pragma once
// Failures of reading, binding and writing: the reason, where in the stream it was found and
// which record was being read, and a result type that carries either a value or such a failure.
#include <cstddef>
#include <optional>
#include <string>
#include <utility>

namespace nrbf {

struct Error {
  std::string Message;
  size_t Offset = 0;   // byte offset of the record at fault (or of the object a binding refused)
  std::string Record;  // name of that record; empty when the failure is not tied to one

  // "offset 1234 (ClassWithId): <message>"; without a record "offset 1234: <message>"; the message
  // alone when neither is known.
  std::string What() const;
};

template <class T>
class Result {
 public:
  Result(T value) : value_(std::move(value)) {}
  Result(Error error) : error_(std::move(error)) {}

  bool Ok() const { return value_.has_value(); }
  explicit operator bool() const { return Ok(); }
  const T& Value() const& { return *value_; }
  T& Value() & { return *value_; }
  T&& Value() && { return std::move(*value_); }
  const T* operator->() const { return &*value_; }
  T* operator->() { return &*value_; }
  const nrbf::Error& Failure() const { return error_; }
  std::string What() const { return error_.What(); }

 private:
  std::optional<T> value_;
  nrbf::Error error_;
};

}  // namespace nrbf
