// Shading: a histogram of counts and colours becomes a picture. The stages, in order:
//   cells      the histogram read as count and colour sums per subpixel (floats)
//   estimator  each cell's ink spread over a disc whose radius shrinks as its pixel's hits grow,
//              so sparsely sampled parts are smooth and well sampled ones untouched; the total
//              ink stays the same
//   tone       log-density against the picture's mean density, times the brightness, so the
//              tone does not depend on the quality; a quick picture is only smoother where few
//              hits fell
//   filter     the subpixels down to pixels through a Gaussian (supersampling above 1)
//   colour     gamma with vibrancy, highlights scaled back instead of clipped, then over the
//              background (or with the coverage as alpha)
#pragma once

#include <algorithm>
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <thread>
#include <vector>

#include "model/bild_einstellungen.h"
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

// Runs fn(i) for every i in [0, n), items handed to the threads one at a time.
template <class Fn>
void Parallel_Stuecke(int threads, size_t n, Fn fn) {
  std::atomic<size_t> naechstes{0};
  auto arbeit = [&] {
    for (size_t i; (i = naechstes.fetch_add(1)) < n;) fn(i);
  };
  const int t = static_cast<int>(std::min<size_t>(std::max(1, threads), n));
  if (t <= 1) return arbeit();
  std::vector<std::thread> pool;
  for (int j = 0; j < t; ++j) pool.emplace_back(arbeit);
  for (auto& th : pool) th.join();
}

// The estimator's radius in pixels for a pixel with this many hits: the largest radius for a
// single hit, shrinking with the curve's power of the count. Where it is under a subpixel the
// cells keep their ink, so a densely sampled picture stays as sharp as without the estimator.
double Schaetzer_Radius(double treffer, double radius, double kurve);

// The estimator over cells of four floats (count and three colour sums), breite x hoehe of them
// with ss x ss per pixel: out gets the same layout. Every cell's ink is spread over a disc whose
// radius (in pixels; 0 copies) comes from the hits in its pixel, so sparse parts are smooth and
// the total ink is kept. The result does not depend on the number of threads.
// out_null: out is zeroed already (and is then written only where ink lands).
void Dichte_Schaetzen(const float* in, float* out, int breite, int hoehe, int ss, double radius, double kurve,
                      int threads, bool out_null = false);

// What the shading needs besides the histogram.
struct Schattierung {
  Bild_Einstellungen e;
  Farbe_RGB hg;                       // the background (unused when transparent)
  std::vector<Farbe_RGB> slot_farbe;  // colour of each count slot (unused for n r g b cells)
};

// The picture of a histogram at e.ueberabtastung: out gets breite * hoehe pixels, rows from the
// top, 3 bytes each, or 4 (with alpha) for a transparent background. With ueberschreiben the
// histogram's memory serves as the shading's own (it is garbage afterwards); else it stays.
void Schattieren(const Kern& k, uint32_t* hist, int breite, int hoehe, const Schattierung& s,
                 std::vector<uint8_t>& out, int threads, bool ueberschreiben = false);

}  // namespace farnwerk
