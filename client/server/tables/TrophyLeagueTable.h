/*
 * Stores one step of a trophy road, so a road is made of several rows that share an Id. The rows
 * hold no link to one another; Id and Step tell them apart. Columns() gives the generic table code
 * the stream names.
 */
#pragma once
// Row of the TrophyLeagueTable data table. One step of a trophy road (Id is a unit id, or -1 for the account road).
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <tuple>

#include "platform/nrbf/Binding.h"

struct TrophyLeagueTable {
  static constexpr std::string_view ClassName = "TrophyLeagueTable";

  // Not unique by itself: steps 1 and 2 of unit 100 would both carry 100 here. The dictionary key
  // of the entry is a separate number.
  int32_t Id = 0;
  int32_t Step = 0;
  int32_t League = 0;
  int32_t Grade = 0;
  int32_t Trophy = 0;
  int32_t RewardType = 0;
  int32_t RewardCount = 0;
  std::optional<std::string> LeagueName;

  static constexpr auto Columns() {
    return std::tuple{nrbf::Column("Id", &TrophyLeagueTable::Id),
                      nrbf::Column("Step", &TrophyLeagueTable::Step),
                      nrbf::Column("League", &TrophyLeagueTable::League),
                      nrbf::Column("Grade", &TrophyLeagueTable::Grade),
                      nrbf::Column("Trophy", &TrophyLeagueTable::Trophy),
                      nrbf::Column("RewardType", &TrophyLeagueTable::RewardType),
                      nrbf::Column("RewardCount", &TrophyLeagueTable::RewardCount),
                      nrbf::Column("LeagueName", &TrophyLeagueTable::LeagueName)};
  }

  bool operator==(const TrophyLeagueTable&) const = default;
};
