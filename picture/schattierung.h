// Shading: a histogram of counts and colours becomes an RGB picture, tone by log-density over
// the background colour.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <thread>
#include <vector>

#include "picture/chaosspiel.h"
#include "picture/farbe.h"

namespace farnwerk {

// Runs fn(begin, end) over [0, n) in one slice per thread.
template <class Fn>
void Parallel(int threads, size_t n, Fn fn) {
  if (threads <= 1 || n < 4096) {
    fn(size_t(0), n);
    return;
  }
  std::vector<std::thread> pool;
  const size_t teil = (n + threads - 1) / threads;
  for (int t = 0; t < threads; ++t) {
    const size_t a = std::min(n, t * teil), e = std::min(n, a + teil);
    if (a < e) pool.emplace_back(fn, a, e);
  }
  for (auto& th : pool) th.join();
}


// The picture of a histogram at 2 x 2 supersampling: rgb gets breite * hoehe * 3 bytes, rows from
// the top; slot_farbe is the colour of each count slot (unused for n r g b cells).
void Schattieren(const Kern& k, const uint32_t* hist, int breite, int hoehe, const Palette_RGB& palette,
                 const std::vector<Farbe_RGB>& slot_farbe, std::vector<uint8_t>& rgb, int threads);

}  // namespace farnwerk
