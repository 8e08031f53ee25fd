#pragma once
// Row of the language table: the four texts of one key, in column order Korean, English,
// Simplified Chinese, Traditional Chinese. A text may be null.
#include <array>
#include <optional>
#include <string>

using LanguageRow = std::array<std::optional<std::string>, 4>;
