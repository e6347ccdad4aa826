// The chaos game: one point per region, stepped by the functions' probabilities. The live
// picture and the histogram renderer both drive the kernel below, one work piece at a time.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "geometry/affin.h"
#include "model/bild_einstellungen.h"
#include "picture/abbildung.h"
#include "picture/farbe.h"
#include "picture/schnappschuss.h"

namespace farnwerk {

// Only region r, fitted to the bounding box of its attractor (estimated by the chaos game) with a
// small margin. False when the region has no points.
bool Abbildung_Einpassen(const Attraktor_Modell& m, int r, int breite, int hoehe, Bild_Abbildung& out);
// Every region with points, fitted together to the bounding box of their attractors.
bool Abbildung_Alle_Einpassen(const Attraktor_Modell& m, int breite, int hoehe, Bild_Abbildung& out);
// The camera of either fit (region r, every region when r < 0), so an exported flame shows what
// the fitted picture shows.
bool Kamera_Attraktor_Einpassen(const Attraktor_Modell& m, int r, int breite, int hoehe, Kamera& out);
// Bounding box of region r's attractor in unit coordinates of the work area.
bool Attraktor_Huelle(const Attraktor_Modell& m, int r, double& u0, double& v0, double& u1, double& v1);

// ---- the kernel the live picture and the histogram renderer drive ----

struct Kern_Fkt {
  uint64_t schwelle;  // cumulative probability times 2^32; the last of a region is 2^32
  Affin A;
  Affin P;            // with Kern::pixelraum: A moved into pixel coordinates, T o A o T^-1
  const Affin* dreieck;  // nonlinear: into Kern::stuecke, else nullptr
  int quelle;
  uint32_t slot;      // colour slot of the histogram
  uint32_t r, g, b;   // its palette colour
  // What a point's colour moves towards when this function is applied: its colour as floats
  // (RGB blend), or its colour coordinate in palette entries, 0..255, and two zeros.
  float fr, fg, fb;
  float mischung;     // how far towards it: its own colour speed, else the kernel's blend
  uint8_t farbe;
};

// The function a random number picks, looked up by its top bits: a bucket that lies within one
// function's share names it; a bucket that a share boundary cuts names the first candidate with
// kWahl_Grenze set, and the thresholds decide. The pick is the same as by the thresholds alone,
// without the mispredicted branches of a search on every step.
constexpr int kWahl_Bits = 12;
constexpr uint8_t kWahl_Grenze = 0x80;

struct Kern_Bereich {
  int erste = 0;  // first of its functions in Kern::fkt
  Affin T;        // unit square -> pixel coordinates
  bool zeichnen = false;
  Rahmen_Punkt start{0.5, 0.5};
  std::array<uint8_t, 1 << kWahl_Bits> wahl{};
};


struct Kern {
  std::vector<Kern_Fkt> fkt;
  // The nonlinear functions' triangle pieces, 18 per function, owned by the kernel (shared by its
  // copies), so a kernel never reads the snapshot it was built from.
  std::shared_ptr<const std::vector<Affin>> stuecke;
  std::vector<Kern_Bereich> b;
  std::vector<int> zyklus;
  bool einzel = false;       // one region that maps only from itself
  // einzel, drawn, all functions linear and an invertible pixel map: the points are iterated
  // in pixel coordinates, which saves mapping every point to its pixel.
  bool pixelraum = false;
  Affin T_inv;
  double x0, y0, x1, y1;     // the clip rectangle, continuous, half-open
  int breite = 0;
  size_t zellen = 0;         // subpixels of the histogram
  uint32_t slots = 1;
  bool rgb = false;          // cells hold n, r, g, b instead of counts per colour slot
  // Every point carries a colour, moved at each step towards the colour of the function just
  // applied by the blend factor; only when the functions differ in colour and the factor is
  // below 1 (otherwise the colour is simply the function's).
  bool mischen = false;
  float mischung = 1;
  // Blending palette positions: a point's colour is its coordinate, looked up in tafel (the
  // palette, packed r | g << 8 | b << 16) where it lands.
  bool palette_mischen = false;
  std::array<uint32_t, 256> tafel{};
};

struct Kern_Zustand {
  uint64_t rng[4];
  std::vector<Rahmen_Punkt> p;
  std::vector<std::array<float, 3>> c;  // colour of each region's point (Kern::mischen)
  size_t pos = 0;
};

// The kernel's tables for a snapshot and a mapping; faktor scales the mapping (supersampling),
// palette gives the functions' colours (nullptr: points only), mischung the blend factor and
// raum what it blends.
Kern Kern_bauen(const Attraktor_Modell& m, const Bild_Abbildung& a, double faktor,
                const Palette_RGB* palette, double mischung = 1.0,
                Bild_Mischraum raum = Bild_Mischraum::Palette);
void Zustand_Start(const Kern& k, Kern_Zustand& z, uint64_t seed);
// The undrawn steps every run starts with.
void Vorlauf(const Kern& k, Kern_Zustand& z);

constexpr uint32_t kGrenze_Zahl = 0xFFFF0000u;   // counts stop here instead of wrapping
constexpr uint32_t kGrenze_RGB = (1u << 24) - 1;  // 255 * n stays below 2^32

// Runs n steps into a histogram of Kern::zellen subpixels (counts per colour slot, n r g b
// cells, or 16-bit counts with their wraps behind them, as Lauf_waehlen chose).
using Lauf_Fn = void (*)(const Kern&, Kern_Zustand&, uint64_t, void*);
// Private 16-bit counts: one region, one colour, and fewer steps per histogram than the limit,
// so the wraps never wrap themselves.
bool Kurz_zaehlen(const Kern& k, bool geteilt, uint64_t gesamt);
// The kernel for a histogram shared by all threads (atomar) or private, and the steps in all.
// spaet (private only): each hit is added a few hits after it was made, its cell fetched in the
// meantime; the same histogram, quicker when it is far larger than the caches.
Lauf_Fn Lauf_waehlen(const Kern& k, bool atomar, uint64_t gesamt, bool spaet = false);

// Hits gathered per stripe of the histogram before they are added: the chaos game itself then
// touches no histogram memory, and a stripe takes its hits in one go, looked ahead so that their
// cache misses overlap. A record is the element's index (the cell, or the cell's colour slot,
// less Kern_Puffer::basis) with the colour (r | g << 8 | b << 16) in the upper half.
struct Kern_Puffer {
  uint64_t* daten = nullptr;   // streifen * kap records
  uint32_t* fuell = nullptr;   // records waiting per stripe
  uint32_t verschiebung = 0;   // (index - basis) >> verschiebung is the stripe
  uint32_t kap = 0;
  // The part of the histogram being filled (a band of rows, when the picture is drawn in several
  // passes): records are index - basis, hits outside [basis, basis + umfang) are passed over.
  uint32_t basis = 0;
  uint32_t umfang = UINT32_MAX;
  uint64_t treffer = 0;        // every hit inside the picture, in the band or not
  // Adds a stripe's records; from half full on it may decline (its stripe busy with another
  // thread) and is asked again a quarter later, full it must take them. True when taken.
  bool (*leeren)(void* ziel, uint32_t streifen, const uint64_t* rec, uint32_t n, bool muss) = nullptr;
  void* ziel = nullptr;
};
// The kernel that hands its hits to a Kern_Puffer (passed as its histogram). Needs indices that
// fit 32 bits: Puffer_moeglich.
Lauf_Fn Lauf_waehlen_Puffer(const Kern& k);
bool Puffer_moeglich(const Kern& k);

}  // namespace farnwerk
