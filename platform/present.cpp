// Indexed screen to ARGB.
//
// One table lookup per pixel is bound by the core's load and store ports, not by memory: one
// thread reaches about 0.4 of memcpy's rate. A full screen is therefore shared between the
// calling thread and one persistent helper thread that sleeps between frames, so an idle
// program still uses no core.
#include "platform/present.h"

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <mutex>
#include <thread>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace farnwerk::platform {

namespace {

void ConvertRange(const uint8_t* __restrict indices, const uint32_t* __restrict argbPalette,
                  uint32_t* __restrict out, size_t count) {
  size_t i = 0;
#if defined(__SSE2__)
  // Streaming stores: the texture is written once and not read back, so it need not pass
  // through the cache.
  for (; i < count && (reinterpret_cast<uintptr_t>(out + i) & 15) != 0; ++i) out[i] = argbPalette[indices[i]];
  for (; i + 8 <= count; i += 8) {
    const __m128i lo = _mm_set_epi32(int(argbPalette[indices[i + 3]]), int(argbPalette[indices[i + 2]]),
                                     int(argbPalette[indices[i + 1]]), int(argbPalette[indices[i + 0]]));
    const __m128i hi = _mm_set_epi32(int(argbPalette[indices[i + 7]]), int(argbPalette[indices[i + 6]]),
                                     int(argbPalette[indices[i + 5]]), int(argbPalette[indices[i + 4]]));
    _mm_stream_si128(reinterpret_cast<__m128i*>(out + i), lo);
    _mm_stream_si128(reinterpret_cast<__m128i*>(out + i + 4), hi);
  }
  _mm_sfence();
#else
  for (; i + 8 <= count; i += 8) {
    out[i + 0] = argbPalette[indices[i + 0]];
    out[i + 1] = argbPalette[indices[i + 1]];
    out[i + 2] = argbPalette[indices[i + 2]];
    out[i + 3] = argbPalette[indices[i + 3]];
    out[i + 4] = argbPalette[indices[i + 4]];
    out[i + 5] = argbPalette[indices[i + 5]];
    out[i + 6] = argbPalette[indices[i + 6]];
    out[i + 7] = argbPalette[indices[i + 7]];
  }
#endif
  for (; i < count; ++i) out[i] = argbPalette[indices[i]];
}

// Below this many pixels waking the helper costs more than it saves.
constexpr size_t kSplitThreshold = 64 * 1024;
// Work is handed out in chunks, so the caller never waits for a helper that wakes late: it
// takes every chunk the helper has not started yet.
constexpr size_t kChunk = 16 * 1024;

struct Job {
  const uint8_t* indices = nullptr;
  const uint32_t* palette = nullptr;
  uint32_t* out = nullptr;
  size_t count = 0;
  std::atomic<size_t> next{0};
};

// Converts chunks until none are left.
void Drain(Job& job) {
  for (;;) {
    const size_t start = job.next.fetch_add(kChunk, std::memory_order_relaxed);
    if (start >= job.count) return;
    const size_t n = std::min(kChunk, job.count - start);
    ConvertRange(job.indices + start, job.palette, job.out + start, n);
  }
}

class Helper {
 public:
  Helper() : thread_([this] { Run(); }) {}
  ~Helper() {
    {
      std::lock_guard<std::mutex> lock(mutex_);
      stop_ = true;
    }
    wake_.notify_one();
    thread_.join();
  }

  void Convert(const uint8_t* indices, const uint32_t* palette, uint32_t* out, size_t count) {
    job_.indices = indices;
    job_.palette = palette;
    job_.out = out;
    job_.count = count;
    job_.next.store(0, std::memory_order_relaxed);
    {
      std::lock_guard<std::mutex> lock(mutex_);
      pending_ = true;
      busy_ = true;
    }
    wake_.notify_one();
    Drain(job_);
    // Wait only for a chunk the helper is still converting (or for it to see there is none).
    std::unique_lock<std::mutex> lock(mutex_);
    finished_.wait(lock, [this] { return !busy_; });
  }

 private:
  void Run() {
    std::unique_lock<std::mutex> lock(mutex_);
    for (;;) {
      wake_.wait(lock, [this] { return pending_ || stop_; });
      if (stop_) return;
      pending_ = false;
      lock.unlock();
      Drain(job_);
      lock.lock();
      busy_ = false;
      finished_.notify_one();
    }
  }

  Job job_;
  std::mutex mutex_;
  std::condition_variable wake_, finished_;
  bool pending_ = false;
  bool busy_ = false;
  bool stop_ = false;
  std::thread thread_;
};

Helper* TheHelper() {
  // Started on first use; it sleeps between frames.
  static Helper helper;
  return &helper;
}

}  // namespace

void ConvertToArgb(const uint8_t* indices, const uint32_t* argbPalette, uint32_t* out, size_t count) {
  static const bool twoCores = std::thread::hardware_concurrency() >= 2;
  if (count < kSplitThreshold || !twoCores) {
    ConvertRange(indices, argbPalette, out, count);
    return;
  }
  TheHelper()->Convert(indices, argbPalette, out, count);
}

}  // namespace farnwerk::platform
