// The attractor of the whole MRFS: a snapshot of the model in plain doubles, the chaos game that
// draws it point by point (the live picture takes it in short slices), and the histogram renderer
// behind the PNG export and the command-line renderer.
//
// The mathematics: every function F of region R maps the unit square of its reference region
// B = F.Bereich into the unit square of R, so the attractor is the family of sets
// A(R) = union over the functions F of R of F(A(B)). The chaos game keeps one point per region in
// that region's unit coordinates; a step picks a region R (cycling through the regions that can
// have points), picks a function F of R with the probabilities p(F) and sets
// point(R) := F(point(B)). A region's first 20 steps are not drawn. A region without functions
// has no points, so a function that maps from it draws nothing (and neither does a region whose
// functions all map from such regions).
//
// A nonlinear function is piecewise affine: each cell of its 4 x 4 mesh is split along the
// diagonal P(k+1) P(k+4), as its area is computed, so the picture lies inside the drawn mesh.
#pragma once

#include <array>
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <vector>

#include "geometry/affin.h"
#include "model/ifs_def.h"

namespace farnwerk {

constexpr int Attraktor_Vorlauf = 20;  // undrawn steps of every region

// ---- snapshot ----

struct Attraktor_Fkt {
  int quelle = -1;     // index of the reference region in the snapshot; -1: draws nothing
  double p = 0;        // probability within its region (normalised over the usable functions)
  uint8_t farbe = 128; // palette index
  bool linear = true;
  Affin lin;
  // Nonlinear: cell (row i, column j) gives triangles 2*(3i + j) (P(k), P(k+1), P(k+4)) and
  // 2*(3i + j) + 1 (P(k+5), P(k+4), P(k+1)), each as an affine map of the unit square's
  // coordinates. Points outside the unit square use the border cells' pieces.
  Affin dreieck[18];
};

struct Attraktor_Bereich {
  char buchstabe = 'A';
  Affin rahmen;                      // frame map: unit square -> unit coordinates of the work area
  std::vector<Attraktor_Fkt> fkt;    // only the functions that can draw
  bool hat_punkte = false;           // some function draws (directly or through others)
};

struct Attraktor_Modell {
  std::vector<Attraktor_Bereich> bereiche;  // in position order
  int arbeit = -1;                          // index of the working region, -1 none
};

// The piecewise affine map of one mesh: P(4i + j) -> 18 triangle maps.
void NL_Dreiecke(const NL_Koeff& N, Affin out[18]);
// Applies a function of the snapshot to a point of its reference region.
Rahmen_Punkt Attraktor_Anwenden(const Attraktor_Fkt& f, double x, double y);

// Builds the snapshot from region records in position order (nullptr entries are regions without
// functions); arbeit is the index of the working region or -1.
Attraktor_Modell Attraktor_aus_Bereichen(const Bereichs_Rec* const* bereiche, int anzahl, int arbeit);
// The snapshot of the loaded model: the working region from Arbeitsbereich, the parked ones read
// from their store blocks without changing the model.
Attraktor_Modell Attraktor_aus_Modell();
bool Attraktor_leer(const Attraktor_Modell& m);  // no region has points

// ---- mapping to pixels ----

// Per region an affine map from its unit square to continuous image coordinates (x to the right,
// y downward; pixel (i, j) covers [i, i+1) x [j, j+1)). Only pixels inside the clip rectangle
// (inclusive) are drawn; regions with zeichnen false are iterated but not drawn.
struct Bild_Abbildung {
  int breite = 0, hoehe = 0;
  int clip_x0 = 0, clip_y0 = 0, clip_x1 = -1, clip_y1 = -1;
  std::vector<Affin> bereich;
  std::vector<bool> zeichnen;
};

// The work-area viewport (550 x 550 pixels, origin at its top-left corner) with the view's scale
// and pan, clipped to the inside of the border: each point lands on the pixel where a frame
// point at the same place is drawn.
Bild_Abbildung Abbildung_Arbeitsbereich(const Attraktor_Modell& m);
// What the work area shows, scaled to fit an image of breite x hoehe, centred.
Bild_Abbildung Abbildung_Arbeitsbild(const Attraktor_Modell& m, int breite, int hoehe);
// Only region r: the rectangle [u0, u1] x [v0, v1] of unit coordinates of the work area (after
// its frame map) fitted into the image, centred, aspect kept.
Bild_Abbildung Abbildung_Fenster(const Attraktor_Modell& m, int r, double u0, double v0, double u1,
                                 double v1, int breite, int hoehe);
// Only region r, fitted to the bounding box of its attractor (estimated by the chaos game) with a
// small margin. False when the region has no points.
bool Abbildung_Einpassen(const Attraktor_Modell& m, int r, int breite, int hoehe, Bild_Abbildung& out);
// Bounding box of region r's attractor in unit coordinates of the work area.
bool Attraktor_Huelle(const Attraktor_Modell& m, int r, double& u0, double& v0, double& u1, double& v1);

// ---- the chaos game in slices (live picture) ----

struct Bildpunkt {
  int32_t x, y;
  uint8_t farbe;
};

struct Attraktor_Lauf {
  Attraktor_Modell modell;
  Bild_Abbildung abbildung;
  std::vector<Rahmen_Punkt> punkt;   // per region
  std::vector<int> zyklus;           // regions with points, in order
  size_t naechster = 0;              // position in zyklus
  uint64_t vorlauf = 0;              // undrawn steps still to run
  uint64_t rng[4] = {};
  std::vector<uint8_t> gesehen;      // pixels reported already
  uint64_t schritte = 0;
};

// Starts a run over a snapshot and a mapping, seeded deterministically.
void Lauf_Start(Attraktor_Lauf& lauf, Attraktor_Modell modell, Bild_Abbildung abbildung, uint64_t seed = 1);
// Runs n steps and appends the pixels hit for the first time, each in its function's colour.
// Returns the number of new pixels.
size_t Lauf_Schritte(Attraktor_Lauf& lauf, uint64_t n, std::vector<Bildpunkt>& neu);

// ---- the histogram renderer ----

struct Farbe_RGB {
  uint8_t r = 0, g = 0, b = 0;
};
using Palette_RGB = std::array<Farbe_RGB, 256>;

struct Render_Optionen {
  double qualitaet = 50;   // samples per output pixel
  int threads = 0;         // 0: std::thread::hardware_concurrency()
  uint64_t seed = 1;
  // Histogram memory for private per-thread histograms; above it the threads share one.
  size_t speicher_grenze = size_t(1) << 30;
  // Called from the calling thread with the share done (0..1), a few times a second.
  std::function<void(double)> fortschritt;
  const std::atomic<bool>* abbrechen = nullptr;  // set it (from anywhere) to stop the render
};

enum class Render_Ergebnis { Fertig, Abgebrochen, Leer, KeinSpeicher };

// Renders at 2 x 2 supersampling and shades by log-density over palette entry 0 (the work
// area's background): rgb gets breite * hoehe * 3 bytes, rows from the top. The abbildung is at
// output resolution. Leer: nothing to draw (rgb is then the background).
Render_Ergebnis Attraktor_Rendern(const Attraktor_Modell& m, const Bild_Abbildung& abbildung,
                                  const Palette_RGB& palette, const Render_Optionen& opt,
                                  std::vector<uint8_t>& rgb, uint64_t* schritte_gesamt = nullptr);

// Six-bit palette intensities widened to 8 bits as the screen shows them.
Farbe_RGB Farbe_aus_6bit(int r, int g, int b);

}  // namespace farnwerk
