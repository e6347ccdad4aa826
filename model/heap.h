// Heap accounting: every record of the model is allocated and released with its exact size
// through these helpers, charged against a budget, so that "largest free heap block" limits are
// real and the refusal paths can be tested (tests shrink the budget).
#pragma once

#include <cstddef>
#include <cstdint>
#include <new>
#include <type_traits>

namespace farnwerk {

constexpr uint32_t Heap_Standardgroesse = 64u * 1024u * 1024u;

// Allocates size bytes (zeroed) or returns nullptr when the budget cannot give them. For raw
// buffers; a record goes through Heap_Neu (its native struct is larger than its packed size).
void* Heap_Belegen(uint32_t size);
// Charges size bytes against the budget but reserves at least platz bytes of storage.
void* Heap_Belegen_Platz(uint32_t size, size_t platz);
// Releases a block of exactly the size it was allocated with (checked in debug builds).
void Heap_Freigeben(void* p, uint32_t size);
// Largest block the heap can give now, and all free bytes (the budget is one contiguous pool).
uint32_t MaxAvail();
uint32_t MemAvail();
// Set-up for a run (tests start many runs in one process): budget in bytes, nothing allocated.
void Heap_Start(uint32_t budget = Heap_Standardgroesse);
uint32_t Heap_Belegt();       // bytes in use
uint32_t Heap_Bloecke();      // blocks in use

// A record charged with its packed size (Groesse_Fkt ...), value-initialised; nullptr when the
// budget cannot give size bytes. Release with Heap_Freigeben(p, the same size).
template <class T>
T* Heap_Neu(uint32_t size) {
  static_assert(std::is_trivially_destructible_v<T>, "records are released without a destructor");
  void* p = Heap_Belegen_Platz(size, sizeof(T));
  return p == nullptr ? nullptr : new (p) T();
}

}  // namespace farnwerk
