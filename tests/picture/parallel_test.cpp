// The shading's workers: every item runs exactly once whatever the counts of items and threads,
// and calls from several threads at once take turns without losing or repeating an item.
#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

#include "picture/schattierung.h"

namespace farnwerk {
namespace {

TEST(Parallel, EveryItemOnceWhateverTheCounts) {
  for (const size_t n : {size_t(0), size_t(1), size_t(2), size_t(7), size_t(1000)})
    for (const int threads : {1, 2, 8, 20}) {
      std::vector<std::atomic<int>> gesehen(n);
      Parallel_Ausfuehren(threads, n, [&](size_t i) { gesehen[i].fetch_add(1); });
      for (size_t i = 0; i < n; ++i) ASSERT_EQ(gesehen[i].load(), 1) << n << " items, " << threads << " threads, " << i;
    }
}

TEST(Parallel, CallsFromSeveralThreadsTakeTurns) {
  // The live picture's shader and an export may shade at once.
  constexpr int kRufer = 4, kRunden = 200;
  std::vector<long> summe(kRufer, 0);
  std::vector<std::thread> rufer;
  for (int r = 0; r < kRufer; ++r)
    rufer.emplace_back([&, r] {
      for (int k = 0; k < kRunden; ++k) {
        std::atomic<long> s{0};
        const size_t n = size_t(1 + (k * 7 + r) % 50);
        Parallel_Ausfuehren(1 + (k + r) % 6, n, [&](size_t i) { s.fetch_add(long(i) + 1); });
        summe[r] += s.load() - long(n * (n + 1) / 2);  // 0 when every item ran once
      }
    });
  for (auto& t : rufer) t.join();
  for (int r = 0; r < kRufer; ++r) EXPECT_EQ(summe[r], 0) << r;
}

}  // namespace
}  // namespace farnwerk
