// The ARGB conversion behind every present: exact against a plain lookup for any length and any
// alignment of the output, on the split and the unsplit path.
#include "platform/present.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

namespace farnwerk::platform {
namespace {

struct Fall {
  size_t count;
  size_t versatz;  // output offset in pixels, to try every 16-byte alignment
};

class Umrechnung : public ::testing::TestWithParam<Fall> {};

TEST_P(Umrechnung, GleichDerEinfachenTabelle) {
  const Fall f = GetParam();
  std::vector<uint8_t> idx(f.count);
  uint32_t s = 7;
  for (auto& i : idx) {
    s = s * 1664525u + 1013904223u;
    i = static_cast<uint8_t>(s >> 24);
  }
  std::vector<uint32_t> pal(256);
  for (int i = 0; i < 256; ++i) pal[i] = 0xFF000000u | (uint32_t(i) << 16) | (uint32_t(255 - i) << 8) | uint32_t(i ^ 0x5A);
  std::vector<uint32_t> out(f.count + f.versatz + 4, 0xDEADBEEFu);
  ConvertToArgb(idx.data(), pal.data(), out.data() + f.versatz, f.count);
  for (size_t i = 0; i < f.versatz; ++i) ASSERT_EQ(out[i], 0xDEADBEEFu) << "before the output, " << i;
  for (size_t i = 0; i < f.count; ++i) ASSERT_EQ(out[f.versatz + i], pal[idx[i]]) << "pixel " << i;
  for (size_t i = f.versatz + f.count; i < out.size(); ++i) ASSERT_EQ(out[i], 0xDEADBEEFu) << "after the output, " << i;
}

INSTANTIATE_TEST_SUITE_P(Laengen, Umrechnung,
                         ::testing::Values(Fall{0, 0}, Fall{1, 1}, Fall{7, 0}, Fall{8, 3}, Fall{9, 2},
                                           Fall{64 * 1024 - 1, 1}, Fall{64 * 1024, 0},
                                           Fall{64 * 1024 + 5, 3}, Fall{800 * 600, 0}, Fall{800 * 600, 1}));

// Many frames in a row through the shared helper thread, as the window presents them.
TEST(UmrechnungFolge, VieleBilderHintereinander) {
  std::vector<uint8_t> idx(800 * 600);
  std::vector<uint32_t> pal(256), out(800 * 600);
  for (int frame = 0; frame < 50; ++frame) {
    for (size_t i = 0; i < idx.size(); ++i) idx[i] = static_cast<uint8_t>(i * 31 + frame);
    for (int i = 0; i < 256; ++i) pal[i] = uint32_t(i * 65537 + frame);
    ConvertToArgb(idx.data(), pal.data(), out.data(), idx.size());
    for (size_t i = 0; i < idx.size(); i += 997) ASSERT_EQ(out[i], pal[idx[i]]) << "frame " << frame;
    ASSERT_EQ(out.back(), pal[idx.back()]);
  }
}

}  // namespace
}  // namespace farnwerk::platform
