#include "platform/rooms/PropertyTable.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

TEST(PropertyTableTest, KeepsFirstSetOrderAndReplacesInPlace) {
  rooms::PropertyTable t{{"Status", 1}, {"RankClass", -1}, {"MAP", "Map1"}};
  t.Set("Status", 2);
  t.Merge({{"SEED", 7}, {"RankClass", 0}});
  std::vector<std::string> keys;
  for (const auto& [key, value] : t) keys.push_back(key);
  EXPECT_EQ(keys, (std::vector<std::string>{"Status", "RankClass", "MAP", "SEED"}));
  EXPECT_EQ(t.Get<int32_t>("Status"), 2);
  EXPECT_EQ(t.Get<int32_t>("RankClass"), 0);
}

TEST(PropertyTableTest, TypedReadsGiveTheDefaultForMissingOrMistypedValues) {
  rooms::PropertyTable t{{"MAP-GUID", int64_t{1234567890123}},
                         {"MAP", "Map1"},  // a string literal is stored as a string, not a bool
                         {"PositionX", 1.5f},
                         {"AIName", std::vector<std::string>{"a", "b"}}};
  EXPECT_EQ(t.Get<int64_t>("MAP-GUID"), 1234567890123);
  EXPECT_EQ(t.Get<int32_t>("MAP-GUID"), 0);  // a long is not an int
  EXPECT_EQ(t.Get<std::string>("MAP"), "Map1");
  EXPECT_FALSE(t.Get<bool>("MAP"));
  EXPECT_EQ(t.Get<float>("PositionX"), 1.5f);
  EXPECT_EQ(t.Get<std::vector<std::string>>("AIName").size(), 2u);
  int32_t out = 99;
  EXPECT_FALSE(t.TryGet("PositionX", out));
  EXPECT_EQ(out, 0);
  EXPECT_FALSE(t.TryGet("Missing", out));
  EXPECT_TRUE(t.Get<std::vector<int32_t>>("Missing").empty());
}
