// Heap accounting for the model's records: one budget, exact sizes, zeroed blocks.
//
// The pool counts as contiguous, so the largest block it can give is all that is free. Every
// block is remembered with its size so that a release with the wrong size is caught.
#include "model/heap.h"

#include <cassert>
#include <cstdio>
#include <cstdlib>
#include <unordered_map>

namespace farnwerk {

namespace {

struct HeapZustand {
  uint32_t budget = Heap_Standardgroesse;
  uint32_t belegt = 0;
  std::unordered_map<void*, uint32_t> bloecke;
};

HeapZustand& Zustand() {
  static HeapZustand z;
  return z;
}

}  // namespace

void* Heap_Belegen(uint32_t size) { return Heap_Belegen_Platz(size, size); }

void* Heap_Belegen_Platz(uint32_t size, size_t platz) {
  HeapZustand& z = Zustand();
  if (size == 0 || size > z.budget - z.belegt) return nullptr;
  void* p = std::calloc(1, platz > size ? platz : size);
  if (p == nullptr) return nullptr;
  z.bloecke.emplace(p, size);
  z.belegt += size;
  return p;
}

void Heap_Freigeben(void* p, uint32_t size) {
  if (p == nullptr) return;
  HeapZustand& z = Zustand();
  const auto it = z.bloecke.find(p);
  if (it == z.bloecke.end()) {
    // Not ours (or released twice): touching it could corrupt memory.
    assert(!"Heap_Freigeben: unknown block");
    std::fprintf(stderr, "Heap_Freigeben: unknown block ignored\n");
    return;
  }
  if (it->second != size) {
    assert(!"Heap_Freigeben: size differs from the allocation");
    std::fprintf(stderr, "Heap_Freigeben: size %u released, %u allocated\n",
                 static_cast<unsigned>(size), static_cast<unsigned>(it->second));
  }
  z.belegt -= it->second;
  z.bloecke.erase(it);
  std::free(p);
}

uint32_t MaxAvail() { return MemAvail(); }

uint32_t MemAvail() {
  const HeapZustand& z = Zustand();
  return z.budget - z.belegt;
}

void Heap_Start(uint32_t budget) {
  HeapZustand& z = Zustand();
  // Blocks left over from an earlier run belong to no one any more.
  for (auto& [p, size] : z.bloecke) std::free(p);
  z.bloecke.clear();
  z.belegt = 0;
  z.budget = budget;
}

uint32_t Heap_Belegt() { return Zustand().belegt; }
uint32_t Heap_Bloecke() { return static_cast<uint32_t>(Zustand().bloecke.size()); }

}  // namespace farnwerk
