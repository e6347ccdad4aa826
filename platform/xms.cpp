// The extended-memory store behind the model's XMS layer. Blocks are plain host vectors keyed by
// handle; a capacity in KB is charged on allocation so that a full store refuses, as a real
// driver does. There is no fragmentation, so the largest free block is all free memory.
#include "platform/xms.h"

#include <algorithm>
#include <cstring>
#include <set>
#include <vector>

namespace farnwerk::platform {

namespace {

struct Block {
  std::vector<uint8_t> bytes;  // size = KB * 1024
  uint64_t stamp = 0;          // 0: the handle is not in use
};

struct XmsState {
  bool installed = true;
  uint32_t capacityKB = XmsDefaultCapacityKB;
  uint32_t usedKB = 0;
  std::vector<Block> blocks;  // by handle (handle 0 is never given out), grown as handles are
  uint32_t inUse = 0;
  std::set<uint16_t> released;  // handles below nextHandle that are free again
  uint32_t nextHandle = 1;      // the lowest handle never given out
};

// Never reset, so a stamp is never given twice in a run, whatever was reset or released between.
uint64_t lastStamp = 0;

XmsState& State() {
  static XmsState state;
  return state;
}

// The smallest handle not in use, so released handles come back; 0 when all 65535 are taken.
uint16_t TakeHandle(XmsState& s) {
  if (!s.released.empty()) {
    const uint16_t handle = *s.released.begin();
    s.released.erase(s.released.begin());
    return handle;
  }
  if (s.nextHandle > 0xFFFF) return 0;
  return static_cast<uint16_t>(s.nextHandle++);
}

Block* Find(XmsState& s, uint16_t handle) {
  if (handle == 0 || handle >= s.blocks.size()) return nullptr;
  Block& b = s.blocks[handle];
  return b.stamp != 0 ? &b : nullptr;
}

// Resolves one side of a move to a byte pointer, or nullptr when the range lies outside.
uint8_t* Resolve(XmsState& s, uint16_t handle, uintptr_t offset, uint32_t bytes) {
  if (handle == 0) {
    return reinterpret_cast<uint8_t*>(offset);
  }
  Block* b = Find(s, handle);
  if (b == nullptr) return nullptr;
  const uint64_t size = b->bytes.size();
  if (static_cast<uint64_t>(offset) > size || static_cast<uint64_t>(bytes) > size - offset) {
    return nullptr;
  }
  return b->bytes.data() + offset;
}

}  // namespace

bool XmsInstalled() { return State().installed; }
uint16_t XmsVersionBcd() { return 0x0300; }
uint16_t XmsRevisionBcd() { return 0x0300; }
bool XmsHmaExists() { return true; }

void XmsQueryFree(uint16_t& largestKB, uint16_t& totalKB) {
  const XmsState& s = State();
  if (!s.installed) {
    largestKB = totalKB = 0;
    return;
  }
  const uint32_t freeKB = s.capacityKB - s.usedKB;
  largestKB = totalKB = static_cast<uint16_t>(std::min<uint32_t>(freeKB, 0xFFFF));
}

uint16_t XmsAllocate(uint16_t kb) {
  XmsState& s = State();
  if (!s.installed || kb == 0 || kb > s.capacityKB - s.usedKB) return 0;
  const uint16_t handle = TakeHandle(s);
  if (handle == 0) return 0;
  if (handle >= s.blocks.size()) s.blocks.resize(size_t(handle) + 1);
  s.blocks[handle].bytes.assign(static_cast<size_t>(kb) * 1024, 0);
  s.blocks[handle].stamp = ++lastStamp;
  ++s.inUse;
  s.usedKB += kb;
  return handle;
}

bool XmsFree(uint16_t handle) {
  XmsState& s = State();
  if (!s.installed) return false;
  Block* b = Find(s, handle);
  if (b == nullptr) return false;
  s.usedKB -= static_cast<uint32_t>(b->bytes.size() / 1024);
  *b = Block{};
  --s.inUse;
  s.released.insert(handle);
  return true;
}

bool XmsMove(uint16_t srcHandle, uintptr_t srcOffset, uint16_t dstHandle, uintptr_t dstOffset,
             uint32_t bytes) {
  XmsState& s = State();
  if (!s.installed || bytes % 2 != 0) return false;
  uint8_t* src = Resolve(s, srcHandle, srcOffset, bytes);
  uint8_t* dst = Resolve(s, dstHandle, dstOffset, bytes);
  if (src == nullptr || dst == nullptr) return false;
  // memmove: a copy inside one block may overlap.
  if (bytes != 0) std::memmove(dst, src, bytes);
  if (dstHandle != 0) s.blocks[dstHandle].stamp = ++lastStamp;
  return true;
}

void XmsReset(uint32_t capacityKB, bool installed) {
  XmsState& s = State();
  s.blocks.clear();
  s.inUse = 0;
  s.released.clear();
  s.nextHandle = 1;
  s.usedKB = 0;
  s.capacityKB = capacityKB;
  s.installed = installed;
}

uint32_t XmsBlocksInUse() { return State().inUse; }
uint32_t XmsUsedKB() { return State().usedKB; }

uint32_t XmsBlockSizeKB(uint16_t handle) {
  const Block* b = Find(State(), handle);
  return b == nullptr ? 0 : static_cast<uint32_t>(b->bytes.size() / 1024);
}

uint64_t XmsBlockStamp(uint16_t handle) {
  const Block* b = Find(State(), handle);
  return b == nullptr ? 0 : b->stamp;
}

}  // namespace farnwerk::platform
