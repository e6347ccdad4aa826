// The extended-memory store: numbered blocks in KB, handle 0 = none, whole-block release, word
// copies between a block and ordinary memory. A capacity makes exhaustion real.
#pragma once

#include <cstdint>

namespace farnwerk::platform {

constexpr uint32_t XmsDefaultCapacityKB = 64 * 1024;

bool XmsInstalled();
uint16_t XmsVersionBcd();   // 0x0300
uint16_t XmsRevisionBcd();  // 0x0300
bool XmsHmaExists();        // true
// Largest free block and all free memory in KB (each capped at 0xFFFF as the driver reports).
void XmsQueryFree(uint16_t& largestKB, uint16_t& totalKB);
// Returns a new handle, or 0 when the store cannot give kb KB (or kb is 0).
uint16_t XmsAllocate(uint16_t kb);
bool XmsFree(uint16_t handle);
// Copies bytes (always even: 2 x words) between blocks; handle 0 means ordinary memory and then
// the offset is a pointer. Out-of-range copies copy nothing and return false.
bool XmsMove(uint16_t srcHandle, uintptr_t srcOffset, uint16_t dstHandle, uintptr_t dstOffset,
             uint32_t bytes);

// A number that changes with every write into the block (and is new for every block handed out,
// also after a reset): two equal stamps of a handle mean its bytes are the same. 0 for a handle
// not in use. Lets a reader keep what it read until the block is written again.
uint64_t XmsBlockStamp(uint16_t handle);

// Test and set-up hooks.
void XmsReset(uint32_t capacityKB = XmsDefaultCapacityKB, bool installed = true);
uint32_t XmsBlocksInUse();
uint32_t XmsUsedKB();
uint32_t XmsBlockSizeKB(uint16_t handle);  // 0 for an unknown handle

}  // namespace farnwerk::platform
