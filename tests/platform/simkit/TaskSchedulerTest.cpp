#include "platform/simkit/TaskScheduler.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <stdexcept>
#include <thread>
#include <vector>

namespace {

using simkit::TaskScheduler;
using simkit::TickScratch;

TEST(TaskSchedulerTest, SlicesCoverTheArrayExactlyOnceInAtMost32ContiguousRuns) {
  for (int32_t workers : {1, 8}) {
    TaskScheduler scheduler(workers);
    EXPECT_EQ(scheduler.WorkerCount(), workers);
    for (int32_t count : {0, 1, 5, 22, 31, 32, 33, 40, 1000}) {
      for (int32_t maxSlices : {0, 1, 7, 32, 64}) {
        std::vector<std::atomic<int32_t>> visits(static_cast<size_t>(count));
        std::atomic<int32_t> slices{0};
        std::vector<std::atomic<int32_t>> starts(static_cast<size_t>(count) + 1);
        scheduler.RunArrayTask(count, maxSlices, [&](int32_t start, int32_t length) {
          ASSERT_GT(length, 0);
          ++slices;
          ++starts[static_cast<size_t>(start)];
          for (int32_t i = start; i < start + length; ++i) ++visits[static_cast<size_t>(i)];
        });
        const int32_t want = count == 0 ? 0 : std::min({count, std::max(maxSlices, 1), 32});
        EXPECT_EQ(slices.load(), want) << count << " " << maxSlices;
        EXPECT_EQ(TaskScheduler::SliceCount(count, maxSlices), want);
        for (int32_t i = 0; i < count; ++i) ASSERT_EQ(visits[static_cast<size_t>(i)].load(), 1) << count << " item " << i;
        // The slices are the fixed cut: ascending runs that differ in length by at most one.
        int32_t next = 0;
        for (int32_t s = 0; s < want; ++s) {
          int32_t start = 0, length = 0;
          TaskScheduler::Slice(count, want, s, start, length);
          EXPECT_EQ(start, next);
          EXPECT_EQ(starts[static_cast<size_t>(start)].load(), 1);
          EXPECT_TRUE(length == count / want || length == count / want + 1);
          next = start + length;
        }
        EXPECT_EQ(next, count);
      }
    }
  }
}

TEST(TaskSchedulerTest, EightWorkersShareTheSlicesAndTheCallerSeesEveryWrite) {
  TaskScheduler scheduler(8);
  std::vector<int64_t> out(4096);
  for (int round = 0; round < 200; ++round) {
    scheduler.RunArrayTask(static_cast<int32_t>(out.size()), 32, [&](int32_t start, int32_t length) {
      for (int32_t i = start; i < start + length; ++i) out[static_cast<size_t>(i)] = int64_t{i} * round;
    });
    for (size_t i = 0; i < out.size(); ++i) ASSERT_EQ(out[i], static_cast<int64_t>(i) * round);
  }
  // Rebuilding the pool between tasks keeps it usable.
  scheduler.SetWorkerCount(3);
  EXPECT_EQ(scheduler.WorkerCount(), 3);
  std::atomic<int32_t> sum{0};
  scheduler.RunArrayTask(100, 32, [&](int32_t, int32_t length) { sum += length; });
  EXPECT_EQ(sum.load(), 100);
}

TEST(TaskSchedulerTest, TasksBelowTheSharingSizeRunOnTheCallerInOrder) {
  TaskScheduler scheduler(8);
  for (int32_t count : {1, 22, TaskScheduler::SharedFromItems - 1}) {
    std::vector<int32_t> starts;
    bool onCaller = true;
    const auto caller = std::this_thread::get_id();
    scheduler.RunArrayTask(count, TaskScheduler::MaxSlices, [&](int32_t start, int32_t) {
      onCaller = onCaller && std::this_thread::get_id() == caller;
      starts.push_back(start);
    });
    EXPECT_TRUE(onCaller) << count;
    EXPECT_EQ(static_cast<int32_t>(starts.size()), TaskScheduler::SliceCount(count, TaskScheduler::MaxSlices)) << count;
    EXPECT_TRUE(std::is_sorted(starts.begin(), starts.end())) << count;
  }
}

TEST(TaskSchedulerTest, TheLowestFailingSlicesErrorIsRethrownAfterEverySliceRan) {
  for (int32_t workers : {1, 8}) {
    TaskScheduler scheduler(workers);
    std::atomic<int32_t> ran{0};
    try {
      scheduler.RunArrayTask(64, 32, [&](int32_t start, int32_t) {
        ++ran;
        if (start == 10 || start == 40) throw std::runtime_error("slice " + std::to_string(start));
      });
      ADD_FAILURE() << "no error";
    } catch (const std::runtime_error& e) {
      EXPECT_STREQ(e.what(), "slice 10");
    }
    EXPECT_EQ(ran.load(), 32);
    // The next task runs cleanly.
    EXPECT_NO_THROW(scheduler.RunArrayTask(64, 32, [](int32_t, int32_t) {}));
  }
}

TEST(TaskSchedulerTest, ScratchMemoryIsZeroedAlignedAndRewoundEachTick) {
  TaskScheduler scheduler;
  TickScratch& scratch = scheduler.Scratch();
  auto a = scratch.Allocate<int64_t>(100);
  ASSERT_EQ(a.size(), 100u);
  for (int64_t v : a) EXPECT_EQ(v, 0);
  a[0] = 7;
  auto b = scratch.Allocate<char>(3);
  auto c = scratch.Allocate<int64_t>(2);
  EXPECT_EQ(reinterpret_cast<uintptr_t>(c.data()) % alignof(int64_t), 0u);
  EXPECT_GE(static_cast<const void*>(b.data()), static_cast<const void*>(a.data() + 100));
  EXPECT_GE(scratch.BytesInUse(), 100 * 8 + 3 + 16u);
  // Larger than a block: a block of its own, and the tick's earlier allocations stay.
  auto big = scratch.Allocate<int32_t>(100000);
  EXPECT_EQ(big.size(), 100000u);
  EXPECT_EQ(a[0], 7);
  const size_t reserved = scratch.BytesReserved();

  scheduler.BeginTick();
  EXPECT_EQ(scratch.BytesInUse(), 0u);
  auto again = scratch.Allocate<int64_t>(100);
  EXPECT_EQ(again.data(), a.data());  // the same memory, zeroed again
  EXPECT_EQ(again[0], 0);
  scratch.Allocate<int32_t>(100000);
  EXPECT_EQ(scratch.BytesReserved(), reserved);  // warm: no new block
  EXPECT_TRUE(scratch.Allocate<int64_t>(0).empty());
}

}  // namespace
