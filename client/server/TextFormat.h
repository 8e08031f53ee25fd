#pragma once
// Composite formatting of texts ("{0} of {1}", "{0:F2}") with arguments that come from the server
// or the tables. It never fails: a placeholder without an argument, or one that cannot be read,
// stays as written. "{{" and "}}" are literal braces.
//
// A placeholder is {index[,alignment][:format]}. Forms of the values:
//   integer   decimal; "D<n>" at least n digits; "F<n>" n decimals
//   float     at most 7 significant digits with trailing zeros dropped ("0.7", "14", "1E-05"),
//             "F<n>" n decimals ("F" alone: 2); NaN and the infinities as "NaN", "Infinity",
//             "-Infinity"
//   text      as it is (a format is ignored)
// The decimal point is always '.'. An alignment pads to that many characters, on the left when
// positive and on the right when negative (below 1000000). Any other format leaves the placeholder as written.
#include <cstdint>
#include <initializer_list>
#include <span>
#include <string>
#include <string_view>
#include <type_traits>
#include <variant>

namespace Krothals {

class FormatArg {
 public:
  template <class T>
    requires std::is_integral_v<T> && (!std::is_same_v<T, bool>) && (!std::is_same_v<T, char>)
  FormatArg(T v) : value(static_cast<int64_t>(v)) {}
  template <class E>
    requires std::is_enum_v<E>
  FormatArg(E v) : value(static_cast<int64_t>(v)) {}
  FormatArg(float v) : value(v) {}
  FormatArg(std::string_view v) : value(std::string(v)) {}
  FormatArg(const std::string& v) : value(v) {}
  FormatArg(const char* v) : value(std::string(v)) {}

  std::variant<int64_t, float, std::string> value;
};

std::string FormatText(std::string_view format, std::span<const FormatArg> args);
inline std::string FormatText(std::string_view format, std::initializer_list<FormatArg> args) {
  return FormatText(format, std::span<const FormatArg>(args.begin(), args.size()));
}

// "{0}" of a float: at most 7 significant digits, trailing zeros dropped, '.' as the point.
std::string FloatText(float value);

}  // namespace Krothals
