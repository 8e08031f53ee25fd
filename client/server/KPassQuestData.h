#pragma once
// One quest of the season pass as the account holds it.
#include <cstdint>

namespace Krothals {

struct KPassQuestData {
  // 0: the repeating list; any other value: the season list.
  int32_t QuestSlotType = 0;
  // QuestTable id.
  int32_t QuestId = 0;
  // A quest of the premium track.
  bool IsPremiumQuest = false;
  // Progress so far.
  int32_t CurrentValue = 0;

  bool operator==(const KPassQuestData&) const = default;
};

}  // namespace Krothals
