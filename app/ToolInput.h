#pragma once
// What the command-line tools do with their arguments and input files, alike in every tool:
// numbers are accepted only within a plain range that the message names, a file is read only when
// it is a regular file no larger than the tool's bound (never a directory, a device or a pipe),
// and every message is one line.
#include <CLI/CLI.hpp>

#include <charconv>
#include <cstdint>
#include <cstdlib>
#include <optional>
#include <string>

#include "app/RegularFile.h"

namespace toolinput {

// A whole number from `min` to `max`; anything else (a fraction, a word, a number past the range,
// however many digits it has) is refused with the range.
inline CLI::Validator WholeNumber(int64_t min, int64_t max) {
  const std::string range = std::to_string(min) + " to " + std::to_string(max);
  return CLI::Validator(
      [min, max, range](std::string& text) -> std::string {
        int64_t value = 0;
        const char* end = text.data() + text.size();
        const auto [stop, error] = std::from_chars(text.data(), end, value);
        const bool digits = !text.empty() && stop == end;
        if (error == std::errc::result_out_of_range && digits) return OneLine(text) + " is out of range " + range;
        if (error != std::errc() || !digits) return "\"" + OneLine(text) + "\" is not a whole number from " + range;
        if (value < min || value > max) return text + " is out of range " + range;
        return {};
      },
      range);
}

// A real number at least `min` and below `below`.
inline CLI::Validator RealNumberBelow(double min, double below, const std::string& range) {
  return CLI::Validator(
      [min, below, range](std::string& text) -> std::string {
        char* stop = nullptr;
        const double value = text.empty() ? 0 : std::strtod(text.c_str(), &stop);
        if (text.empty() || stop != text.c_str() + text.size()) return "\"" + OneLine(text) + "\" is not a number from " + range;
        if (!(value >= min && value < below)) return text + " is out of range " + range;
        return {};
      },
      range);
}

// The message of a command line that does not parse, on one line and without CLI11's hint lines.
inline std::string ParseErrorLine(const CLI::ParseError& error) {
  if (dynamic_cast<const CLI::RequiredError*>(&error) && std::string(error.what()).find("subcommand") != std::string::npos)
    return "a subcommand is needed (see --help)";
  return OneLine(error.what());
}

}  // namespace toolinput
