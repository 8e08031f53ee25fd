#include "simulation/model/Enums.h"

#include <gtest/gtest.h>

TEST(EnumsTest, NegativeValuesKeepTheirSign) {
  EXPECT_EQ(static_cast<int32_t>(Sim::RankClass::Rookie), -2);
  EXPECT_EQ(static_cast<int32_t>(Sim::CharacterBuffType::HoldPosition), -10000);
  static_assert(sizeof(Sim::CharacterBuffType) == 4);
}
