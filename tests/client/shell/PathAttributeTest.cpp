/*
 * Checks that the path lookup answers only for a class with a TemplatePath typed for that same
 * class, and is empty otherwise.
 */
#include "client/shell/PathAttribute.h"

#include <gtest/gtest.h>

namespace Krothals {
namespace {

struct Declares {
  static constexpr PathAttribute<Declares> TemplatePath{"Prefabs/UI/Popup/Declares"};
};
// The inherited member is visible here, but its type still names Declares.
struct InheritsOnly : Declares {};
struct DeclaresAgain : Declares {
  static constexpr PathAttribute<DeclaresAgain> TemplatePath{"Prefabs/UI/Popup/DeclaresAgain"};
};
// The same mismatch of type and owner, this time without a base class.
struct WrongOwner {
  static constexpr PathAttribute<Declares> TemplatePath{"Prefabs/Wrong"};
};
struct Plain {};

TEST(PathAttributeTest, OnlyAClassesOwnDeclarationCounts) {
  EXPECT_EQ(PathAttribute<Declares>::GetPath(), "Prefabs/UI/Popup/Declares");
  EXPECT_EQ(PathAttribute<DeclaresAgain>::GetPath(), "Prefabs/UI/Popup/DeclaresAgain");
  EXPECT_EQ(PathAttribute<InheritsOnly>::GetPath(), std::nullopt);  // the base's path is not its own
  EXPECT_EQ(PathAttribute<WrongOwner>::GetPath(), std::nullopt);
  EXPECT_EQ(PathAttribute<Plain>::GetPath(), std::nullopt);
  static_assert(PathAttribute<Declares>::GetPath().has_value());
}

}  // namespace
}  // namespace Krothals
