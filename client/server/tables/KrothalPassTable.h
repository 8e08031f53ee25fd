/*
 * Carries one pass step between the table stream and the program. ClassName names the row class
 * there, and Columns() ties stream names to fields. The Int32 key of a table entry travels beside
 * the row in WriteTable, not inside it.
 */
#pragma once
// Row of the KrothalPassTable data table. One season-pass step with its free and premium rewards.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <tuple>

#include "platform/nrbf/Binding.h"

struct KrothalPassTable {
  // Written as the class name by DeepCopy and put before the message when ReadTable cannot parse a
  // stream, so it is data as well as a label.
  static constexpr std::string_view ClassName = "KrothalPassTable";

  int32_t Step = 0;
  int32_t Season = 0;
  int32_t StepPoint = 0;
  int32_t StepPassCost = 0;
  int32_t FreeRewardId = 0;
  int32_t FreeRewardValue = 0;
  int32_t CashRewardId = 0;
  int32_t CashRewardValue = 0;
  std::optional<std::string> Bookmark;

  // The order here is the member order DeepCopy writes, names and values alike.
  static constexpr auto Columns() {
    return std::tuple{nrbf::Column("Step", &KrothalPassTable::Step),
                      nrbf::Column("Season", &KrothalPassTable::Season),
                      nrbf::Column("StepPoint", &KrothalPassTable::StepPoint),
                      nrbf::Column("StepPassCost", &KrothalPassTable::StepPassCost),
                      nrbf::Column("FreeRewardId", &KrothalPassTable::FreeRewardId),
                      nrbf::Column("FreeRewardValue", &KrothalPassTable::FreeRewardValue),
                      nrbf::Column("CashRewardId", &KrothalPassTable::CashRewardId),
                      nrbf::Column("CashRewardValue", &KrothalPassTable::CashRewardValue),
                      nrbf::Column("Bookmark", &KrothalPassTable::Bookmark)};
  }

  bool operator==(const KrothalPassTable&) const = default;
};
