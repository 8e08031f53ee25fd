#pragma once
// Comparison of JSON documents in which numbers that are not integers are compared as 32-bit
// floats (the expected files write Single values as their shortest decimal), members in order.
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <cmath>
#include <string>

namespace nrbftest {

inline ::testing::AssertionResult SameJson(const nlohmann::ordered_json& got, const nlohmann::ordered_json& want,
                                           const std::string& path = "$") {
  if (got.is_number() && want.is_number()) {
    if (got.is_number_integer() && want.is_number_integer()) {
      if (got == want) return ::testing::AssertionSuccess();
    } else if (static_cast<float>(got.get<double>()) == static_cast<float>(want.get<double>()) &&
               std::signbit(static_cast<float>(got.get<double>())) == std::signbit(static_cast<float>(want.get<double>()))) {
      return ::testing::AssertionSuccess();
    }
    return ::testing::AssertionFailure() << path << ": " << got.dump() << " != " << want.dump();
  }
  if (got.type() != want.type()) return ::testing::AssertionFailure() << path << ": " << got.dump() << " != " << want.dump();
  if (got.is_array()) {
    if (got.size() != want.size()) return ::testing::AssertionFailure() << path << ": " << got.size() << " elements, want " << want.size();
    for (size_t i = 0; i < got.size(); ++i) {
      auto r = SameJson(got[i], want[i], path + "[" + std::to_string(i) + "]");
      if (!r) return r;
    }
    return ::testing::AssertionSuccess();
  }
  if (got.is_object()) {
    if (got.size() != want.size()) return ::testing::AssertionFailure() << path << ": members " << got.dump() << " vs " << want.dump();
    auto g = got.begin();
    auto w = want.begin();
    for (; g != got.end(); ++g, ++w) {
      if (g.key() != w.key()) return ::testing::AssertionFailure() << path << ": member " << g.key() << ", want " << w.key();
      auto r = SameJson(g.value(), w.value(), path + "." + g.key());
      if (!r) return r;
    }
    return ::testing::AssertionSuccess();
  }
  if (got == want) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << path << ": " << got.dump() << " != " << want.dump();
}

}  // namespace nrbftest
