/*
 * Replaces numbered placeholders in a text by formatted arguments. FormatText scans from left to
 * right and hands each brace body to Placeholder, which splits it, lets Render write the value and
 * Align pad it. Each helper reports what it cannot read as an empty optional, and FormatText then
 * copies the placeholder unchanged.
 */
#include "client/server/TextFormat.h"

#include <fmt/format.h>

#include <charconv>
#include <cmath>
#include <optional>

namespace Krothals {

namespace {

// Widths from a million on are refused, as .NET does: a text must not ask for megabytes of padding.
constexpr int32_t kMaxWidth = 1000000;

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// A whole number of digits only (at most 9 of them, so it fits).
std::optional<int32_t> ParseCount(std::string_view s) {
  // An empty text is refused as well, so "{}" has no index and stays as written.
  if (s.empty() || s.size() > 9) return std::nullopt;
  int32_t v = 0;
  for (char c : s) {
    if (!IsDigit(c)) return std::nullopt;
    v = v * 10 + (c - '0');
  }
  return v;
}

std::string NonFinite(float v) {
  if (std::isnan(v)) return "NaN";
  return v < 0 ? "-Infinity" : "Infinity";
}

// The value in the form `spec` asks for; none when the form is not one we write.
std::optional<std::string> Render(const FormatArg& arg, std::string_view spec) {
  if (const auto* text = std::get_if<std::string>(&arg.value)) return *text;
  const char kind = spec.empty() ? '\0' : spec[0];
  std::optional<int32_t> digits;
  if (spec.size() > 1) {
    digits = ParseCount(spec.substr(1));
    // Refuses both trailing junk such as "F2x" and counts above 99 such as "F100".
    if (!digits || *digits > 99) return std::nullopt;
  }
  if (const auto* i = std::get_if<int64_t>(&arg.value)) {
    if (spec.empty()) return fmt::format("{}", *i);
    if (kind == 'D' || kind == 'd') {
      // The magnitude is negated as an unsigned number because the lowest int64 has no positive
      // counterpart. The sign is added afterwards and does not count as a digit: -5 with "D3"
      // gives "-005".
      const std::string magnitude = fmt::format("{:0{}}", *i < 0 ? -static_cast<uint64_t>(*i) : static_cast<uint64_t>(*i),
                                                digits.value_or(1));
      return (*i < 0 ? "-" : "") + magnitude;
    }
    // An integer 5 with "F" becomes "5.00". The detour through double is exact only up to 2^53.
    if (kind == 'F' || kind == 'f') return fmt::format("{:.{}f}", static_cast<double>(*i), digits.value_or(2));
    return std::nullopt;
  }
  const float f = std::get<float>(arg.value);
  if (spec.empty()) return FloatText(f);
  if (kind == 'F' || kind == 'f') {
    // Caught here because fmt would write "inf" or "nan" instead.
    if (!std::isfinite(f)) return NonFinite(f);
    return fmt::format("{:.{}f}", f, digits.value_or(2));
  }
  return std::nullopt;
}

// Pads `text` to `width` characters (UTF-8 code points).
std::string Align(std::string text, int32_t width, bool left) {
  size_t length = 0;
  // UTF-8 continuation bytes have the form 10xxxxxx and are not counted, so a two-byte letter such
  // as "é" adds one.
  for (unsigned char c : text) length += (c & 0xC0) != 0x80;
  if (length >= static_cast<size_t>(width)) return text;
  const std::string pad(static_cast<size_t>(width) - length, ' ');
  return left ? text + pad : pad + text;
}

// The text of the placeholder body (between the braces), or none to keep it as written.
std::optional<std::string> Placeholder(std::string_view body, std::span<const FormatArg> args) {
  std::string_view spec;
  // The format is cut off before the comma is looked for, so a comma inside the format is not
  // taken for an alignment.
  if (const size_t colon = body.find(':'); colon != std::string_view::npos) {
    spec = body.substr(colon + 1);
    body = body.substr(0, colon);
  }
  std::string_view alignment;
  if (const size_t comma = body.find(','); comma != std::string_view::npos) {
    alignment = body.substr(comma + 1);
    body = body.substr(0, comma);
  }
  while (!body.empty() && body.back() == ' ') body.remove_suffix(1);
  // Spaces after the index have been dropped, but not those before it: "{0 }" is read while "{ 0}"
  // stays as written.
  const std::optional<int32_t> index = ParseCount(body);
  if (!index || static_cast<size_t>(*index) >= args.size()) return std::nullopt;
  std::optional<std::string> text = Render(args[*index], spec);
  if (!text) return std::nullopt;
  // "{0,}" counts as having no alignment, whereas "{0, }" goes on, trims to nothing and is refused
  // below.
  if (alignment.empty()) return text;
  while (!alignment.empty() && alignment.front() == ' ') alignment.remove_prefix(1);
  while (!alignment.empty() && alignment.back() == ' ') alignment.remove_suffix(1);
  const bool left = !alignment.empty() && alignment.front() == '-';
  if (left) alignment.remove_prefix(1);
  const std::optional<int32_t> width = ParseCount(alignment);
  if (!width || *width >= kMaxWidth) return std::nullopt;
  return Align(std::move(*text), *width, left);
}

}  // namespace

std::string FloatText(float value) {
  if (!std::isfinite(value)) return NonFinite(value);
  // For example, 1234567890 comes out as "1.234568E+09".
  return fmt::format("{:.7G}", value);
}

std::string FormatText(std::string_view format, std::span<const FormatArg> args) {
  std::string out;
  out.reserve(format.size() + 16);
  size_t i = 0;
  while (i < format.size()) {
    const char c = format[i];
    // Doubled braces are tested before placeholders, so "{{0}}" yields the literal "{0}".
    if (c == '{' && i + 1 < format.size() && format[i + 1] == '{') {
      out += '{';
      i += 2;
    } else if (c == '}' && i + 1 < format.size() && format[i + 1] == '}') {
      out += '}';
      i += 2;
    } else if (c == '{') {
      const size_t close = format.find('}', i + 1);
      const size_t nested = format.find('{', i + 1);
      // In "{a {0}" the second brace opens before the first one closes, so the first is plain text
      // and the scan resumes right after it.
      if (close == std::string_view::npos || (nested != std::string_view::npos && nested < close)) {
        // No placeholder starts here: the brace stays.
        out += c;
        ++i;
        continue;
      }
      const std::string_view body = format.substr(i + 1, close - i - 1);
      if (std::optional<std::string> text = Placeholder(body, args)) {
        out += *text;
      } else {
        out.append(format.substr(i, close - i + 1));
      }
      // Continues behind the closing brace, so braces inside an inserted argument are not read as
      // placeholders.
      i = close + 1;
    } else {
      // A single closing brace also ends up here and is copied.
      out += c;
      ++i;
    }
  }
  return out;
}

}  // namespace Krothals
