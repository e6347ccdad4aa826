// Presenting cost: converting the 800 x 600 indexed screen to ARGB against a plain memcpy of the
// same 1.92 MB output, measured in the same run. The conversion should reach at least half of
// memcpy's rate.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstring>
#include <vector>

#include "bench/zeiten.h"
#include "platform/graph.h"
#include "platform/present.h"

namespace pf = farnwerk::platform;

namespace {

constexpr size_t kPixels = size_t(pf::ScreenWidth) * pf::ScreenHeight;

struct Buffers {
  std::vector<uint8_t> indices = std::vector<uint8_t>(kPixels);
  std::vector<uint32_t> palette = std::vector<uint32_t>(256);
  std::vector<uint32_t> source = std::vector<uint32_t>(kPixels);
  std::vector<uint32_t> out = std::vector<uint32_t>(kPixels);
  Buffers() {
    // A busy picture, so no branch predictor or cache line gets an easy ride.
    uint32_t s = 12345;
    for (auto& i : indices) {
      s = s * 1103515245u + 12345u;
      i = static_cast<uint8_t>(s >> 16);
    }
    for (int i = 0; i < 256; ++i) palette[i] = 0xFF000000u | (uint32_t(i) << 16) | (uint32_t(255 - i) << 8) | uint32_t(i * 7);
    for (size_t i = 0; i < kPixels; ++i) source[i] = palette[indices[i]];
  }
};

Buffers& Data() {
  static Buffers b;
  return b;
}

void BM_Memcpy(benchmark::State& state) {
  Buffers& b = Data();
  for (auto _ : state) {
    std::memcpy(b.out.data(), b.source.data(), kPixels * 4);
    benchmark::DoNotOptimize(b.out.data());
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(kPixels * 4));
}

void BM_ConvertToArgb(benchmark::State& state) {
  Buffers& b = Data();
  for (auto _ : state) {
    pf::ConvertToArgb(b.indices.data(), b.palette.data(), b.out.data(), kPixels);
    benchmark::DoNotOptimize(b.out.data());
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(kPixels * 4));
}

BENCHMARK(BM_Memcpy)->MinTime(0.5);
BENCHMARK(BM_ConvertToArgb)->MinTime(0.5);

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  farnwerk::bench::Zeiten_Reporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  const double memcpyTime = reporter.Zeit("BM_Memcpy"), convertTime = reporter.Zeit("BM_ConvertToArgb");
  if (memcpyTime > 0 && convertTime > 0) {
    const double ratio = memcpyTime / convertTime;
    std::printf("ConvertToArgb rate / memcpy rate (800 x 600, 1.92 MB out): %.2f (goal >= 0.50)%s\n", ratio,
                ratio >= 0.5 ? "" : "  BELOW GOAL");
  }
  benchmark::Shutdown();
  return 0;
}
