/*
 * Checks an XMS driver whose capacity and presence XmsReset sets: free figures, handles, copies
 * and block stamps. XmsAllocate returns a nonzero handle, or 0 when it refuses. XmsMove takes a
 * handle and an offset for source and target, and handle 0 turns the offset into a memory address.
 * The driver's state is global, so the fixture resets it around each test, which also makes
 * handles start at 1 again.
 */
#include "platform/xms.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <numeric>
#include <vector>

namespace farnwerk::platform {
namespace {

class XmsTest : public ::testing::Test {
 protected:
  void SetUp() override { XmsReset(); }
  void TearDown() override { XmsReset(); }

  static std::pair<uint16_t, uint16_t> Free() {
    // Starting from 1 proves that the query writes both results, even the zeros reported when no
    // driver is installed.
    uint16_t largest = 1, total = 1;
    XmsQueryFree(largest, total);
    return {largest, total};
  }
};

TEST_F(XmsTest, DriverReportsVersionAndCapsFreeFigures) {
  EXPECT_TRUE(XmsInstalled());
  EXPECT_EQ(XmsVersionBcd(), 0x0300);
  EXPECT_EQ(XmsRevisionBcd(), 0x0300);
  EXPECT_TRUE(XmsHmaExists());
  // 64 MB do not fit the driver's 16-bit figures.
  EXPECT_EQ(Free(), std::make_pair(uint16_t{0xFFFF}, uint16_t{0xFFFF}));
  XmsReset(1000);
  EXPECT_EQ(Free(), std::make_pair(uint16_t{1000}, uint16_t{1000}));
}

TEST_F(XmsTest, ExhaustionRefusesAndReleaseRestoresTheFigures) {
  XmsReset(20);
  const uint16_t a = XmsAllocate(6);
  const uint16_t b = XmsAllocate(6);
  const uint16_t c = XmsAllocate(6);
  ASSERT_NE(a, 0);
  ASSERT_NE(b, 0);
  ASSERT_NE(c, 0);
  EXPECT_TRUE(a != b && b != c && a != c);
  EXPECT_EQ(Free(), std::make_pair(uint16_t{2}, uint16_t{2}));
  EXPECT_EQ(XmsAllocate(6), 0) << "only 2 KB left";
  EXPECT_EQ(XmsBlocksInUse(), 3u);
  EXPECT_EQ(XmsUsedKB(), 18u);

  EXPECT_TRUE(XmsFree(b));
  EXPECT_FALSE(XmsFree(b)) << "a released handle is no block any more";
  EXPECT_EQ(XmsBlockSizeKB(b), 0u);
  // The 6 KB of b and the 2 KB never handed out count as one free block of 8 KB, although a and c
  // are still allocated: the figures know no fragmentation.
  EXPECT_EQ(Free(), std::make_pair(uint16_t{8}, uint16_t{8}));
  const uint16_t again = XmsAllocate(6);
  EXPECT_EQ(again, b) << "released handles are reused";
  EXPECT_EQ(XmsBlockSizeKB(again), 6u);

  EXPECT_TRUE(XmsFree(a));
  EXPECT_TRUE(XmsFree(c));
  EXPECT_TRUE(XmsFree(again));
  EXPECT_EQ(Free(), std::make_pair(uint16_t{20}, uint16_t{20}));
  EXPECT_EQ(XmsBlocksInUse(), 0u);
  EXPECT_EQ(XmsUsedKB(), 0u);
}

TEST_F(XmsTest, RefusedRequests) {
  EXPECT_EQ(XmsAllocate(0), 0);
  EXPECT_FALSE(XmsFree(0));
  EXPECT_FALSE(XmsFree(1234));
  XmsReset(XmsDefaultCapacityKB, /*installed=*/false);
  EXPECT_FALSE(XmsInstalled());
  EXPECT_EQ(XmsAllocate(6), 0);
  EXPECT_EQ(Free(), std::make_pair(uint16_t{0}, uint16_t{0}));
}

TEST_F(XmsTest, HandlesRunOutAt65535Blocks) {
  XmsReset(70000);
  // After a reset the handles come in ascending order from 1. The counter is 32 bits wide because
  // a uint16_t would wrap from 0xFFFF to 0 and the loop would never end. 70000 - 65535 leaves 4465
  // KB free, so the next refusal is due to handles alone.
  for (uint32_t i = 1; i <= 0xFFFF; ++i) ASSERT_EQ(XmsAllocate(1), i);
  EXPECT_EQ(XmsAllocate(1), 0) << "no handle left although memory is";
  EXPECT_TRUE(XmsFree(300));
  EXPECT_EQ(XmsAllocate(1), 300);
}

TEST_F(XmsTest, CopiesRoundTripBetweenMemoryAndBlocks) {
  const uint16_t a = XmsAllocate(6);
  const uint16_t b = XmsAllocate(2);
  ASSERT_NE(a, 0);
  ASSERT_NE(b, 0);
  std::vector<uint8_t> out(120);
  std::iota(out.begin(), out.end(), uint8_t{1});
  // At the very end of the block: 6 KB - 120 bytes.
  const uintptr_t end = 6 * 1024 - out.size();
  // The offset is 6144 - 120 = 6024, so the last byte copied is the block's last one, 6143. An end
  // check that is too strict by one would refuse this move.
  ASSERT_TRUE(XmsMove(0, reinterpret_cast<uintptr_t>(out.data()), a, end, 120));
  ASSERT_TRUE(XmsMove(a, end, b, 10, 120));
  std::vector<uint8_t> in(120, 0);
  ASSERT_TRUE(XmsMove(b, 10, 0, reinterpret_cast<uintptr_t>(in.data()), 120));
  EXPECT_EQ(in, out);
  // Blocks start zeroed: bytes 0..9 of b were never written.
  std::vector<uint8_t> head(10, 0xAA);
  ASSERT_TRUE(XmsMove(b, 0, 0, reinterpret_cast<uintptr_t>(head.data()), 10));
  EXPECT_EQ(head, std::vector<uint8_t>(10, 0));
}

TEST_F(XmsTest, OverlappingCopyInsideOneBlock) {
  const uint16_t a = XmsAllocate(1);
  std::vector<uint8_t> data = {1, 2, 3, 4, 5, 6, 7, 8};
  ASSERT_TRUE(XmsMove(0, reinterpret_cast<uintptr_t>(data.data()), a, 0, 8));
  // Source bytes 0..7 and target bytes 2..9 overlap. The copy must behave like memmove: a plain
  // forward byte loop would read its own output and repeat 1, 2 through the whole target.
  ASSERT_TRUE(XmsMove(a, 0, a, 2, 8));
  std::vector<uint8_t> back(10, 0);
  ASSERT_TRUE(XmsMove(a, 0, 0, reinterpret_cast<uintptr_t>(back.data()), 10));
  EXPECT_EQ(back, (std::vector<uint8_t>{1, 2, 1, 2, 3, 4, 5, 6, 7, 8}));
}

struct BadMove {
  const char* what;
  bool fromBlock;  // else into the block
  uintptr_t offset;
  uint32_t bytes;
};

class XmsBadMoveTest : public XmsTest, public ::testing::WithParamInterface<BadMove> {};

TEST_P(XmsBadMoveTest, CopiesNothingAndFails) {
  const BadMove& m = GetParam();
  const uint16_t a = XmsAllocate(1);  // 1,024 bytes
  // Block and buffer hold different fill bytes, so even a partial copy in either direction shows
  // up in the comparisons below. The buffer is larger than the longest request, 1026 bytes, so a
  // move wrongly carried out still stays inside it.
  std::vector<uint8_t> marker(1024, 0x5A);
  ASSERT_TRUE(XmsMove(0, reinterpret_cast<uintptr_t>(marker.data()), a, 0, 1024));
  std::vector<uint8_t> buf(4096, 0x11);
  const auto mem = reinterpret_cast<uintptr_t>(buf.data());
  const bool ok = m.fromBlock ? XmsMove(a, m.offset, 0, mem, m.bytes)
                              : XmsMove(0, mem, a, m.offset, m.bytes);
  EXPECT_FALSE(ok) << m.what;
  EXPECT_EQ(buf, std::vector<uint8_t>(4096, 0x11)) << m.what;
  std::vector<uint8_t> block(1024, 0);
  ASSERT_TRUE(XmsMove(a, 0, 0, reinterpret_cast<uintptr_t>(block.data()), 1024));
  EXPECT_EQ(block, marker) << m.what;
}

// The cases sit on the edges of a 1024-byte block: 1023 + 2 ends at 1025, one byte too far.
// UINTPTR_MAX - 1 + 4 wraps around to 2, which a check of the plain sum against the size would
// accept. The odd counts lie well inside the block, so only their parity can refuse them.
INSTANTIATE_TEST_SUITE_P(
    Xms, XmsBadMoveTest,
    ::testing::Values(BadMove{"one word past the end, into", false, 1023, 2},
                      BadMove{"one word past the end, out of", true, 1023, 2},
                      BadMove{"longer than the block", true, 0, 1026},
                      BadMove{"offset beyond the block", false, 2000, 2},
                      BadMove{"offset that wraps", true, UINTPTR_MAX - 1, 4},
                      BadMove{"odd byte count, into", false, 0, 7},
                      BadMove{"odd byte count, out of", true, 0, 1}));

TEST_F(XmsTest, MovesWithUnknownHandlesFail) {
  const uint16_t a = XmsAllocate(1);
  uint16_t word = 0x1234;
  // Only a has been allocated since the reset, so a + 1 is a handle that was never given out. It
  // is tried as target here and as source in the next line.
  EXPECT_FALSE(XmsMove(0, reinterpret_cast<uintptr_t>(&word), a + 1, 0, 2));
  EXPECT_FALSE(XmsMove(a + 1, 0, a, 0, 2));
  EXPECT_FALSE(XmsMove(0, 0, a, 0, 2)) << "a null pointer is no memory";
  XmsFree(a);
  EXPECT_FALSE(XmsMove(0, reinterpret_cast<uintptr_t>(&word), a, 0, 2)) << "released block";
}

// A block's stamp changes with every write into it and only then, and a handle handed out again
// (after a release or a reset) never shows a stamp it had before.
TEST_F(XmsTest, StampsChangeWithEveryWriteAndOnlyThen) {
  const uint16_t a = XmsAllocate(1), b = XmsAllocate(1);
  std::vector<uint8_t> buf(16, 7);
  const auto mem = reinterpret_cast<uintptr_t>(buf.data());
  struct Op {
    const char* what;
    bool (*run)(uint16_t a, uint16_t b, uintptr_t mem);
    bool aChanges, bChanges;
  };
  // Each run returns true when the move went as expected, so the refused ones negate the result:
  // 1020 + 16 = 1036 exceeds the block's 1024 bytes. A write of zero bytes succeeds and still
  // counts as a write. The lambdas capture nothing, as the function pointer in Op requires, and
  // get handles and address as arguments.
  const Op ops[] = {
      {"read from a", [](uint16_t a, uint16_t, uintptr_t m) { return XmsMove(a, 0, 0, m, 16); }, false, false},
      {"write into a", [](uint16_t a, uint16_t, uintptr_t m) { return XmsMove(0, m, a, 0, 16); }, true, false},
      {"same bytes again", [](uint16_t a, uint16_t, uintptr_t m) { return XmsMove(0, m, a, 0, 16); }, true, false},
      {"a to b", [](uint16_t a, uint16_t b, uintptr_t) { return XmsMove(a, 0, b, 8, 16); }, false, true},
      {"inside a", [](uint16_t a, uint16_t, uintptr_t) { return XmsMove(a, 0, a, 2, 8); }, true, false},
      {"empty write", [](uint16_t a, uint16_t, uintptr_t m) { return XmsMove(0, m, a, 0, 0); }, true, false},
      {"refused write", [](uint16_t a, uint16_t, uintptr_t m) { return !XmsMove(0, m, a, 1020, 16); }, false, false},
      {"odd length", [](uint16_t a, uint16_t, uintptr_t m) { return !XmsMove(0, m, a, 0, 3); }, false, false},
  };
  for (const Op& op : ops) {
    // The stamps are read anew before each operation because the rows run one after another on the
    // same two blocks. A live block's stamp is never 0, since 0 is the answer for a handle without
    // a block.
    const uint64_t sa = XmsBlockStamp(a), sb = XmsBlockStamp(b);
    ASSERT_NE(sa, 0u);
    ASSERT_TRUE(op.run(a, b, mem)) << op.what;
    EXPECT_EQ(XmsBlockStamp(a) != sa, op.aChanges) << op.what;
    EXPECT_EQ(XmsBlockStamp(b) != sb, op.bChanges) << op.what;
  }
  const uint64_t alt = XmsBlockStamp(a);
  ASSERT_TRUE(XmsFree(a));
  EXPECT_EQ(XmsBlockStamp(a), 0u) << "a released handle has no stamp";
  ASSERT_EQ(XmsAllocate(1), a);
  EXPECT_NE(XmsBlockStamp(a), alt) << "the same handle again is another block";
  const uint64_t vor_reset = XmsBlockStamp(a);
  XmsReset();
  EXPECT_EQ(XmsBlockStamp(a), 0u);
  // The reset starts the handles at 1 again, the number a had too. Both older stamps therefore
  // belonged to this same handle, and the checks below fail if a reset also restarts the stamps.
  ASSERT_EQ(XmsAllocate(1), 1);
  EXPECT_NE(XmsBlockStamp(1), vor_reset);
  EXPECT_NE(XmsBlockStamp(1), alt);
  EXPECT_EQ(XmsBlockStamp(0), 0u);
  EXPECT_EQ(XmsBlockStamp(999), 0u);
}

}  // namespace
}  // namespace farnwerk::platform
