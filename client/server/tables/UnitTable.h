/*
 * Gathers what the screens need to show one unit, whichever kind it is; skills and hit points lie
 * in the pilot and robot rows. Columns() lists the fields for the generic table code, which writes
 * them in that order and binds them by the same list.
 */
#pragma once
// Row of the UnitTable data table. One unit: a pilot (id below 100) or a robot (100 and above).
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <tuple>

#include "platform/nrbf/Binding.h"

struct UnitTable {
  static constexpr std::string_view ClassName = "UnitTable";

  int32_t Id = 0;
  std::optional<std::string> Locale;
  std::optional<std::string> PrefabName;
  int32_t League = 0;
  // The one bool among the columns. The written member type follows the field type, so changing it
  // to an integer would change the stream too.
  bool IsKPass = false;
  int32_t Rate = 0;
  std::optional<std::string> Icon;
  std::optional<std::string> Thumbnail;
  int32_t WholeId = 0;
  int32_t PieceId = 0;
  int32_t DefaultSkin = 0;

  static constexpr auto Columns() {
    return std::tuple{nrbf::Column("Id", &UnitTable::Id),
                      nrbf::Column("Locale", &UnitTable::Locale),
                      nrbf::Column("PrefabName", &UnitTable::PrefabName),
                      nrbf::Column("League", &UnitTable::League),
                      nrbf::Column("IsKPass", &UnitTable::IsKPass),
                      nrbf::Column("Rate", &UnitTable::Rate),
                      nrbf::Column("Icon", &UnitTable::Icon),
                      nrbf::Column("Thumbnail", &UnitTable::Thumbnail),
                      nrbf::Column("WholeId", &UnitTable::WholeId),
                      nrbf::Column("PieceId", &UnitTable::PieceId),
                      nrbf::Column("DefaultSkin", &UnitTable::DefaultSkin)};
  }

  // Compares all fields in declaration order, including those missing from Columns(), if one were
  // ever left out there.
  bool operator==(const UnitTable&) const = default;
};
