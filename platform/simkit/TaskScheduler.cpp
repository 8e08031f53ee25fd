#include "TaskScheduler.h"

#include <algorithm>

namespace simkit {

// ---- TickScratch

void TickScratch::Reset() {
  for (Block& b : blocks_) b.Used = 0;
  current_ = 0;
  bytesInUse_ = 0;
}

size_t TickScratch::BytesReserved() const {
  size_t total = 0;
  for (const Block& b : blocks_) total += b.Size;
  return total;
}

void* TickScratch::AllocateBytes(size_t bytes, size_t alignment) {
  for (; current_ < blocks_.size(); ++current_) {
    Block& b = blocks_[current_];
    const uintptr_t base = reinterpret_cast<uintptr_t>(b.Data.get());
    const size_t offset = ((base + b.Used + alignment - 1) & ~(uintptr_t{alignment} - 1)) - base;
    if (offset + bytes <= b.Size) {
      bytesInUse_ += offset + bytes - b.Used;
      b.Used = offset + bytes;
      std::byte* p = b.Data.get() + offset;
      std::memset(p, 0, bytes);
      return p;
    }
  }
  // A new block, large enough for this request; later requests of the tick go on from it.
  Block b;
  b.Size = std::max(kBlockBytes, bytes + alignment);
  b.Data = std::make_unique<std::byte[]>(b.Size);
  blocks_.push_back(std::move(b));
  current_ = blocks_.size() - 1;
  return AllocateBytes(bytes, alignment);
}

// ---- TaskScheduler

int32_t DefaultWorkerCount() {
  const unsigned hardware = std::thread::hardware_concurrency();
  return static_cast<int32_t>(std::clamp(hardware, 1u, 8u));
}

TaskScheduler::TaskScheduler(int32_t workers) { SetWorkerCount(workers); }

TaskScheduler::~TaskScheduler() { StopWorkers(); }

void TaskScheduler::SetWorkerCount(int32_t workers) {
  StopWorkers();
  workerCount_ = std::max(1, workers);
  stop_ = false;
  // The caller is one of the workers.
  for (int32_t i = 1; i < workerCount_; ++i) threads_.emplace_back([this] { WorkerLoop(); });
}

void TaskScheduler::StopWorkers() {
  {
    std::lock_guard lock(mutex_);
    stop_ = true;
  }
  wake_.notify_all();
  for (std::thread& t : threads_) t.join();
  threads_.clear();
}

int32_t TaskScheduler::SliceCount(int32_t count, int32_t maxSlices) {
  if (count <= 0) return 0;
  return std::min({count, std::clamp(maxSlices, 1, MaxSlices)});
}

void TaskScheduler::Slice(int32_t count, int32_t slices, int32_t index, int32_t& start, int32_t& length) {
  const int32_t base = count / slices;
  const int32_t extra = count % slices;
  start = index * base + std::min(index, extra);
  length = base + (index < extra ? 1 : 0);
}

void TaskScheduler::RunSlices(int32_t count, int32_t maxSlices, SliceFn fn, void* context) {
  const int32_t slices = SliceCount(count, maxSlices);
  if (slices == 0) return;
  Job job{fn, context, count, slices};
  for (int32_t i = 0; i < slices; ++i) errors_[i] = nullptr;

  if (threads_.empty() || slices == 1 || count < SharedFromItems) {
    // Nothing to share: every slice on this thread, in order.
    for (int32_t i = 0; i < slices; ++i) {
      int32_t start = 0, length = 0;
      Slice(count, slices, i, start, length);
      try {
        fn(context, start, length);
      } catch (...) {
        errors_[i] = std::current_exception();
      }
    }
  } else {
    uint64_t generation = 0;
    {
      std::lock_guard lock(mutex_);
      job_ = job;
      nextSlice_ = 0;
      doneSlices_.store(0, std::memory_order_relaxed);
      generation = ++generation_;
    }
    wake_.notify_all();
    WorkOn(generation);
    // The slices are short: the last ones are waited for without sleeping.
    while (doneSlices_.load(std::memory_order_acquire) != slices) std::this_thread::yield();
    std::lock_guard lock(mutex_);
    job_ = {};
  }

  for (int32_t i = 0; i < slices; ++i) {
    if (errors_[i]) {
      std::exception_ptr error = errors_[i];
      for (int32_t k = 0; k < slices; ++k) errors_[k] = nullptr;
      std::rethrow_exception(error);
    }
  }
}

int32_t TaskScheduler::WorkOn(uint64_t generation) {
  int32_t ran = 0;
  for (;;) {
    int32_t index = 0;
    Job job;
    {
      std::lock_guard lock(mutex_);
      // A worker that woke late finds its job over (or another one posted): it takes nothing.
      if (generation_ != generation || nextSlice_ >= job_.Slices) return ran;
      index = nextSlice_++;
      job = job_;
    }
    int32_t start = 0, length = 0;
    Slice(job.Count, job.Slices, index, start, length);
    try {
      job.Fn(job.Context, start, length);
    } catch (...) {
      errors_[index] = std::current_exception();
    }
    ++ran;
    doneSlices_.fetch_add(1, std::memory_order_release);
  }
}

void TaskScheduler::WorkerLoop() {
  uint64_t seen = 0;
  {
    std::lock_guard lock(mutex_);
    seen = generation_;
  }
  for (;;) {
    {
      std::unique_lock lock(mutex_);
      wake_.wait(lock, [&] { return stop_ || generation_ != seen; });
      if (stop_) return;
      seen = generation_;
    }
    WorkOn(seen);
  }
}

}  // namespace simkit
