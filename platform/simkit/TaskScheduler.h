#pragma once
// The match's worker pool and its per-tick scratch memory.
//
// An array task runs a callback over the items [0, count) cut into slices: at most MaxSlices (32)
// and never more than the items, each slice a contiguous run, the slices covering the array
// exactly once in ascending order. The calling thread works on slices too, and the call returns
// only when every slice has finished, so the code after it sees all of their writes. Which thread
// runs which slice is not fixed; a callback must give the same result however the slices are
// spread, i.e. each item touches only its own state.
//
//   scheduler.RunArrayTask(entries.size(), TaskScheduler::MaxSlices, [&](int32_t start, int32_t count) {
//     for (int32_t i = start; i < start + count; ++i) Work(entries[i]);
//   });
//
// With one worker (the default) every slice runs on the caller, in order, and no thread is made.
// A task over fewer than SharedFromItems items runs that way too whatever the pool: waking the
// workers and waiting for them costs more than such a task takes on one thread.
// A slice that throws lets the other slices finish; the exception of the lowest such slice is then
// rethrown by RunArrayTask. Array tasks are started from one thread at a time (the simulation's).
//
// Scratch memory lives for one tick: BeginTick rewinds it (the simulation calls it before the
// systems update), keeping its blocks, so a tick allocates nothing once the blocks are warm.
// Allocations are made on the simulation's thread; the workers may read and write what was given
// out.
#include <atomic>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <exception>
#include <memory>
#include <mutex>
#include <span>
#include <thread>
#include <type_traits>
#include <vector>

namespace simkit {

// Bump memory rewound once per tick.
class TickScratch {
 public:
  TickScratch() = default;
  TickScratch(const TickScratch&) = delete;
  TickScratch& operator=(const TickScratch&) = delete;

  // `count` zeroed elements, aligned for T, valid until the next Reset.
  template <class T>
  std::span<T> Allocate(size_t count) {
    static_assert(std::is_trivially_copyable_v<T> && std::is_trivially_destructible_v<T>,
                  "scratch holds plain records only");
    if (count == 0) return {};
    void* p = AllocateBytes(count * sizeof(T), alignof(T));
    return {static_cast<T*>(p), count};
  }
  // Forgets every allocation; the blocks stay for the next tick.
  void Reset();
  // Bytes given out since the last Reset (alignment padding included).
  size_t BytesInUse() const { return bytesInUse_; }
  // Bytes held in blocks.
  size_t BytesReserved() const;

 private:
  static constexpr size_t kBlockBytes = 64 * 1024;
  struct Block {
    std::unique_ptr<std::byte[]> Data;
    size_t Size = 0;
    size_t Used = 0;
  };
  void* AllocateBytes(size_t bytes, size_t alignment);

  std::vector<Block> blocks_;
  size_t current_ = 0;  // the block allocations come from
  size_t bytesInUse_ = 0;
};

// Hardware threads, at least 1 and at most 8.
int32_t DefaultWorkerCount();

class TaskScheduler {
 public:
  static constexpr int32_t MaxSlices = 32;
  // Tasks over fewer items run on the caller alone.
  static constexpr int32_t SharedFromItems = 1024;

  // `workers` threads take part in array tasks, the calling one included (1 or less: the caller alone).
  explicit TaskScheduler(int32_t workers = 1);
  ~TaskScheduler();
  TaskScheduler(const TaskScheduler&) = delete;
  TaskScheduler& operator=(const TaskScheduler&) = delete;

  int32_t WorkerCount() const { return workerCount_; }
  // Replaces the pool; not while an array task runs.
  void SetWorkerCount(int32_t workers);

  // The number of slices an array task over `count` items with at most `maxSlices` slices gets,
  // and slice `index` of them as a start and a count: the first count % slices slices hold one item
  // more than the others.
  static int32_t SliceCount(int32_t count, int32_t maxSlices);
  static void Slice(int32_t count, int32_t slices, int32_t index, int32_t& start, int32_t& length);

  // Runs fn(start, count) for every slice of [0, count) and returns when all have run.
  template <class F>
  void RunArrayTask(int32_t count, int32_t maxSlices, F&& fn) {
    using Fn = std::remove_reference_t<F>;
    RunSlices(count, maxSlices, [](void* c, int32_t start, int32_t length) { (*static_cast<Fn*>(c))(start, length); },
              const_cast<void*>(static_cast<const void*>(&fn)));
  }

  TickScratch& Scratch() { return scratch_; }
  // Start of a tick: the scratch memory is rewound.
  void BeginTick() { scratch_.Reset(); }

 private:
  using SliceFn = void (*)(void* context, int32_t start, int32_t count);
  struct Job {
    SliceFn Fn = nullptr;
    void* Context = nullptr;
    int32_t Count = 0;
    int32_t Slices = 0;
  };

  void RunSlices(int32_t count, int32_t maxSlices, SliceFn fn, void* context);
  // Takes slices of job `generation` until none is left; returns how many it ran.
  int32_t WorkOn(uint64_t generation);
  void WorkerLoop();
  void StopWorkers();

  int32_t workerCount_ = 1;
  std::vector<std::thread> threads_;
  std::mutex mutex_;
  std::condition_variable wake_;  // workers: a job was posted, or stop
  Job job_;
  uint64_t generation_ = 0;  // counts posted jobs
  int32_t nextSlice_ = 0;    // under mutex_
  std::atomic<int32_t> doneSlices_{0};  // slices finished; the caller waits for all
  bool stop_ = false;
  std::exception_ptr errors_[MaxSlices];

  TickScratch scratch_;
};

}  // namespace simkit
