/*
 * Holds a bot name as plain fields plus a column list, which generic code such as
 * Utilities::DeepCopy walks to write the row out and read it back.
 */
#pragma once
// Row of the AINameTable data table. One bot name.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <tuple>

#include "platform/nrbf/Binding.h"

struct AINameTable {
  static constexpr std::string_view ClassName = "AINameTable";

  int32_t Id = 0;
  // Null and an empty string are different states, and the comparison below tells them apart.
  std::optional<std::string> Name;

  static constexpr auto Columns() {
    return std::tuple{nrbf::Column("Id", &AINameTable::Id),
                      nrbf::Column("Name", &AINameTable::Name)};
  }

  bool operator==(const AINameTable&) const = default;
};
