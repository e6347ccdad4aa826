// Shading: a histogram of counts and colours becomes a picture. The stages, in order:
//   cells      the histogram read as count and colour sums per subpixel (floats)
//   estimator  each cell's ink spread over a disc whose radius shrinks as its pixel's hits grow,
//              so sparsely sampled parts are smooth and well sampled ones untouched; the total
//              ink stays the same
//   smoothing  (with the estimator) neighbouring cells whose counts agree within their Poisson
//              spread exchange ink, so the grain of a quick picture fades while edges and fine
//              detail, where the counts differ by more than chance, stay as they are
//   tone       log-density against the picture's mean density (of its samples, where many fall
//              outside), full at the density of its densest subpixels (at least 10 x the mean),
//              times the brightness, so the tone does not depend on the quality or the framing
//              and the densest parts keep their differences; a quick picture differs from a
//              slow one only by its noise
//   filter     each pixel the mean of its own subpixels (supersampling above 1): edges are
//              smoothed by their coverage, a thin line keeps its width
//   colour     gamma (linear in the faintest part, so a lone hit stays a faint dot) with
//              vibrancy, a soft shoulder instead of a clip at full; highlights scaled back per
//              channel; on a light ground dense ink grows deeper; then over the background (or
//              with the coverage as alpha)
// In the flame renderers' tone (Bild_Ton::Flam3) the tone is the log-density of the hits per
// unit square of the plane against all samples taken, times the brightness, and the colour
// stage is theirs: gamma blending into a line below its threshold, vibrancy, highlights clipped
// or bent towards white by their power, plain compositing over the background.
#pragma once

#include <algorithm>
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <thread>
#include <vector>

#include "model/bild_einstellungen.h"
#include "picture/chaosspiel.h"
#include "picture/farbe.h"

namespace farnwerk {

// Runs fn(i) for every i in [0, n) on up to threads threads, the caller's one of them: the others
// are workers kept for the process, so a stage costs no thread starts. Items are handed out one
// at a time; the call returns when all are done. Calls from several threads at once take turns.
void Parallel_Ausfuehren(int threads, size_t n, const std::function<void(size_t)>& fn);

// Runs fn(begin, end) over [0, n) in one slice per thread.
template <class Fn>
void Parallel(int threads, size_t n, Fn fn) {
  if (threads <= 1 || n < 4096) {
    fn(size_t(0), n);
    return;
  }
  const size_t teil = (n + threads - 1) / threads;
  Parallel_Ausfuehren(threads, size_t(threads), [&](size_t t) {
    const size_t a = std::min(n, t * teil), e = std::min(n, a + teil);
    if (a < e) fn(a, e);
  });
}

// Runs fn(i) for every i in [0, n), items handed to the threads one at a time.
template <class Fn>
void Parallel_Stuecke(int threads, size_t n, Fn fn) {
  if (threads <= 1 || n <= 1) {
    for (size_t i = 0; i < n; ++i) fn(i);
    return;
  }
  Parallel_Ausfuehren(threads, n, [&](size_t i) { fn(i); });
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

// Two passes of ink exchange between each cell and its 8 neighbours, in place over cells of four
// floats (count and three colour sums), breite x hoehe of them. A pair exchanges only when both have hits and their counts differ by less than
// chance would make them (a few times the square root of their sum): a flat, noisy patch gets
// smoother, an edge or a step keeps its values, no ink reaches an empty cell and the total ink
// stays. Cells with very many hits, whose noise no picture shows, are left alone. The result
// does not depend on the number of threads; a result reads cells up to 2 rows and columns away.
// Cells that stay as they were are not written.
void Rauschen_Glaetten(float* z, int breite, int hoehe, int threads);

// The shading goes through the picture in windows of output rows, each from the subpixel rows of
// its own and a halo around them: the supersampling filter's reach, the estimator's largest disc
// and the pixels around that its radius is taken from. A window's pixels therefore come out the
// same whether the histogram holds the whole picture or only a band of it, and the shading needs
// memory for one window, not for a float copy of the picture. A stage that reads neighbouring
// cells must widen the halo here.
struct Schatten_Fenster {
  int zeilen = 1;  // output rows per window; windows start at multiples of it
  int rand = 0;    // subpixel rows read beyond a window's own on each side, a multiple of ss
  bool glaetten = false;  // the smoothing runs (with the estimator)
};
// fenster_bytes: about how large a window's floats may be (0: by the picture's size, 8 to 32 MB);
// tests make it small.
Schatten_Fenster Schatten_Fenster_Planen(const Bild_Einstellungen& e, int breite, int hoehe, size_t fenster_bytes = 0);
// The working memory one window takes besides the histogram; floats_im_histogramm: n r g b
// cells that the shading turns into floats in their own place.
size_t Schatten_Fenster_Speicher(const Kern& k, const Schatten_Fenster& f, int breite, int ss,
                                 bool floats_im_histogramm);
// The hits a histogram holds (the sum of all its counts).
uint64_t Histogramm_Treffer(const Kern& k, const uint32_t* hist, size_t zellen, int threads);

// What the shading needs besides the histogram.
struct Schattierung {
  Bild_Einstellungen e;
  Farbe_RGB hg;                       // the background (unused when transparent)
  std::vector<Farbe_RGB> slot_farbe;  // colour of each count slot (unused for n r g b cells)
  size_t fenster_bytes = 0;           // Schatten_Fenster_Planen
  // The samples the drawn regions took in all (0: the hits in the picture). The tone is taken
  // against the larger of the two spread over the picture, so that where most samples fall
  // outside it the few hits inside stay as faint as they are.
  uint64_t proben = 0;
  // Hits of a subpixel among the densest of the picture (Dichte_Bezug), from which the tone is
  // full; 0: taken from the histogram the shading is given (the whole picture's).
  double bezug = 0;
  // Pixels per unit square of the plane (Bild_Abbildung::flaeche), for the flame renderers' tone;
  // 0: the picture's area counts as one unit.
  double flaeche = 0;
  int tiefe = 8;  // bits per channel of the picture: 8, or 16 (two bytes each, host order)
};

// The hits of a picture by the count of the subpixel they fell in, in bins (exact up to 1023,
// then 32 a power of two), added up over parts of a picture.
struct Dichte_Verteilung {
  std::vector<uint64_t> bins;
};
void Dichte_Zaehlen(const Kern& k, const uint32_t* hist, size_t zellen, int threads, Dichte_Verteilung& v);
// The count of a subpixel above which only the densest few percent of the hits fall (0: none),
// so that neither a haze of lone hits nor a single hot spot sets the tone.
double Dichte_Bezug(const Dichte_Verteilung& v);

// The picture of a histogram at e.ueberabtastung: out gets breite * hoehe pixels, rows from the
// top, 3 channels each, or 4 (with alpha) for a transparent background, of s.tiefe bits. With ueberschreiben the
// histogram's memory serves as the shading's own (it is garbage afterwards); else it stays.
void Schattieren(const Kern& k, uint32_t* hist, int breite, int hoehe, const Schattierung& s,
                 std::vector<uint8_t>& out, int threads, bool ueberschreiben = false);

// Output rows [y0, y1) of the picture, y0 at a window's start, into out (the whole picture,
// breite * hoehe pixels as above), from a band of the histogram that holds the subpixel rows
// [h0, h1): the rows of [y0, y1) and their halo, as far as the picture has them. treffer: the hits
// of the whole picture (the tone is relative to its mean density). ueberschreiben as above.
void Schattieren_Band(const Kern& k, uint32_t* band, int h0, int h1, int breite, int hoehe, uint64_t treffer,
                      const Schattierung& s, uint8_t* out, int y0, int y1, int threads, bool ueberschreiben);

}  // namespace farnwerk
