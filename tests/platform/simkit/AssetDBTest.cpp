#include "platform/simkit/AssetDB.h"

#include <gtest/gtest.h>

#include "platform/simkit/AssetId.h"

using namespace simkit;

namespace {

struct Apple final : Asset {
  int Seeds = 0;
};
struct Pear final : Asset {};

template <class T>
std::shared_ptr<T> Make(const std::string& path) {
  auto asset = std::make_shared<T>();
  asset->Path = path;
  return asset;
}

std::string AddError(AssetDB::Builder& builder, std::shared_ptr<Asset> asset, const std::string& source) {
  try {
    builder.Add(std::move(asset), source);
  } catch (const AssetError& e) {
    return e.what();
  }
  return "";
}

}  // namespace

TEST(AssetDBTest, FindsByPathAndByIdWithTypedLookups) {
  AssetDB::Builder builder;
  auto apple = Make<Apple>("Resources/DB/Apple");
  apple->Seeds = 5;
  builder.Add(apple, "apple.json");
  builder.Add(Make<Pear>("Resources/DB/Pear"), "pear.json");
  auto db = builder.Build();

  const uint64_t id = *AssetIdOfPath("Resources/DB/Apple");
  EXPECT_EQ(apple->Id, id);
  EXPECT_EQ(db->Count(), 2u);
  EXPECT_EQ(db->Find("Resources/DB/Apple"), apple.get());
  EXPECT_EQ(db->Find(id), apple.get());
  EXPECT_EQ(db->FindAsset<Apple>("Resources/DB/Apple")->Seeds, 5);
  struct Ref { uint64_t Id; };
  EXPECT_EQ(db->FindAsset<Apple>(Ref{id}), apple.get());
  EXPECT_EQ(db->SourceOf(id), "apple.json");
  // Missing, none and wrong type: null.
  EXPECT_EQ(db->Find("Resources/DB/Plum"), nullptr);
  EXPECT_EQ(db->Find(uint64_t{0}), nullptr);
  EXPECT_EQ(db->FindAsset<Pear>("Resources/DB/Apple"), nullptr);
  EXPECT_EQ(db->FindAsset<Apple>(Ref{*AssetIdOfPath("Resources/DB/Pear")}), nullptr);
  // Ascending ids.
  auto all = db->All();
  ASSERT_EQ(all.size(), 2u);
  EXPECT_LT(all[0]->Id, all[1]->Id);
}

TEST(AssetDBTest, RefusesTakenPathsAndIdsNamingBothSources) {
  AssetDB::Builder builder;
  builder.Add(Make<Apple>("Resources/DB/Apple"), "a/apple.json");
  const std::string same = AddError(builder, Make<Pear>("Resources/DB/Apple"), "b/other.json");
  EXPECT_NE(same.find("b/other.json: path: \"Resources/DB/Apple\" is also stated by a/apple.json"), std::string::npos)
      << same;

  // Two paths with one id: a hash that maps every path to the same value.
  AssetDB::Builder colliding([](std::string_view) -> uint64_t { return 42; });
  colliding.Add(Make<Apple>("Resources/DB/One"), "one.json");
  const std::string collision = AddError(colliding, Make<Apple>("Resources/DB/Two"), "two.json");
  EXPECT_NE(collision.find("two.json: path: \"Resources/DB/Two\" has the same id [AssetRef: 0x000000000000002a] as "
                           "\"Resources/DB/One\" of one.json"),
            std::string::npos)
      << collision;

  AssetDB::Builder zero([](std::string_view) -> uint64_t { return 0; });
  EXPECT_NE(AddError(zero, Make<Apple>("Resources/DB/Zero"), "zero.json").find("hashes to id 0"), std::string::npos);
}

TEST(AssetDBTest, AssetRefText) {
  EXPECT_EQ(AssetRefText(0), "[AssetRef: 0x0000000000000000]");
  EXPECT_EQ(AssetRefText(0xdc0a2e8d49903b72ull), "[AssetRef: 0xdc0a2e8d49903b72]");
}
