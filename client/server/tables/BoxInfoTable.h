/*
 * Pairs the fields of one box with the names they carry in the stream. Utilities::DeepCopy takes
 * member names, types and values from Columns(), then binds what it reads back into a default row.
 */
#pragma once
// Row of the BoxInfoTable data table. What a box holds; NewUnitProbability is indexed by owned-unit count minus 1.
#include <cstdint>
#include <optional>
#include <string_view>
#include <tuple>
#include <vector>

#include "platform/nrbf/Binding.h"

struct BoxInfoTable {
  static constexpr std::string_view ClassName = "BoxInfoTable";

  int32_t ItemId = 0;
  int32_t Gold_Min = 0;
  int32_t Gold_Max = 0;
  int32_t Piece_Min = 0;
  int32_t Piece_Max = 0;
  // With 3 units owned the index is 2; a count of 0 would give -1, which has no element. A null
  // list is distinct from an empty one.
  std::optional<std::vector<float>> NewUnitProbability;

  static constexpr auto Columns() {
    return std::tuple{nrbf::Column("ItemId", &BoxInfoTable::ItemId),
                      nrbf::Column("Gold_Min", &BoxInfoTable::Gold_Min),
                      nrbf::Column("Gold_Max", &BoxInfoTable::Gold_Max),
                      nrbf::Column("Piece_Min", &BoxInfoTable::Piece_Min),
                      nrbf::Column("Piece_Max", &BoxInfoTable::Piece_Max),
                      nrbf::Column("NewUnitProbability", &BoxInfoTable::NewUnitProbability)};
  }

  bool operator==(const BoxInfoTable&) const = default;
};
