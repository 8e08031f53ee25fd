#include "client/shell/SimpleObjectPool.h"

#include <gtest/gtest.h>

#include <vector>

#include "ShellTestSupport.h"

using namespace Krothals;
using engine::GameObject;

namespace {

class Row : public engine::Behaviour, public SimpleObjectPool<Row>::IObject {};

class SimpleObjectPoolTest : public shelltest::ShellTest {
 protected:
  SimpleObjectPoolTest() {
    app.Resources().AddTemplate("Prefabs/UI/Row", [](GameObject& root) { root.AddComponent<Row>(); });
    list = app.CreateObject("List");
    first = app.Instantiate("Prefabs/UI/Row", list)->GetComponent<Row>();
    pool = SimpleObjectPool<Row>::Initialize(first, 5);
  }
  GameObject* list = nullptr;
  Row* first = nullptr;
  std::shared_ptr<SimpleObjectPool<Row>> pool;
};

TEST_F(SimpleObjectPoolTest, FiveInactiveRowsGoOutInOrderAndTheSixthGetIsNone) {
  ASSERT_EQ(list->ChildCount(), 5);
  for (int i = 0; i < 5; ++i) EXPECT_FALSE(list->Child(i)->ActiveSelf());

  std::vector<Row*> taken;
  for (int i = 0; i < 5; ++i) {
    Row* row = pool->Get();
    ASSERT_NE(row, nullptr);
    EXPECT_EQ(&row->GetGameObject(), list->Child(i));  // the given one first, then the copies
    EXPECT_TRUE(row->GetGameObject().ActiveSelf());
    EXPECT_EQ(row->Pool.lock(), pool);
    taken.push_back(row);
  }
  EXPECT_EQ(taken.front(), first);
  EXPECT_EQ(pool->Get(), nullptr);
  EXPECT_EQ(list->ChildCount(), 5);  // never grows
}

TEST_F(SimpleObjectPoolTest, ReturnedRowsComeBackFirstInFirstOutAndAreAnnounced) {
  std::vector<Row*> announced;
  pool->OnReturned.Add([&](Row* row) { announced.push_back(row); });
  std::vector<Row*> taken;
  for (int i = 0; i < 5; ++i) taken.push_back(pool->Get());

  pool->Return(taken[3]);
  pool->Return(taken[1]);
  pool->Return(taken[1]);  // already free: not queued twice
  EXPECT_EQ(announced, (std::vector<Row*>{taken[3], taken[1]}));
  EXPECT_FALSE(taken[3]->GetGameObject().ActiveSelf());

  EXPECT_EQ(pool->Get(), taken[3]);
  EXPECT_EQ(pool->Get(), taken[1]);
  EXPECT_EQ(pool->Get(), nullptr);
}

TEST_F(SimpleObjectPoolTest, RowsDestroyedWithTheirListAreNeverHandedOut) {
  engine::Destroy(list);
  Frames();
  EXPECT_EQ(pool->Get(), nullptr);
}

}  // namespace
