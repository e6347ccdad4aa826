// The histogram renderer behind the PNG export and the command-line renderer: the chaos game on
// all cores into private or shared histograms, then the shading.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "model/bild_einstellungen.h"
#include "picture/abbildung.h"
#include "picture/farbe.h"
#include "picture/kamera.h"
#include "picture/schnappschuss.h"

namespace farnwerk {

// What a render used, for --verbose and the benchmarks.
struct Render_Statistik {
  size_t histogramm_bytes = 0;  // all histograms while sampling
  size_t puffer_bytes = 0;      // the threads' hit buffers
  size_t schatten_bytes = 0;    // the shading's working memory besides the histogram
  int histogramme = 0;          // private copies, or 1 shared
  int durchgaenge = 1;          // passes of the chaos game, each filling a band of rows
  bool gepuffert = false;       // hits gathered per stripe instead of added at once
  bool aufgeschoben = false;    // hits held back a few steps, their cells fetched meanwhile
  bool grosse_seiten = false;   // histograms in huge pages (taken whole where ink lands)
  double sek_zeichnen = 0, sek_mischen = 0, sek_schatten = 0;
};

// How the threads fill the histogram. Auto chooses by size; the others are for tests and
// benchmarks: a private histogram per thread merged at the end, one shared by atomic adds, one
// shared fed from the threads' buffers stripe by stripe, or private ones whose hits are held
// back a few steps while their cells are fetched.
enum class Render_Verfahren { Auto, Privat, Atomar, Gepuffert, Aufgeschoben };

struct Render_Optionen {
  double qualitaet = 50;   // samples per output pixel
  int threads = 0;         // 0: std::thread::hardware_concurrency()
  uint64_t seed = 1;
  Bild_Einstellungen bild;  // blend, tone, background, estimator, supersampling
  // Histogram memory for private per-thread histograms; above it the threads share one.
  size_t speicher_grenze = size_t(1) << 30;
  // Memory a render may take in all (Render_Speicher); 0: about 1 GB, or the least the picture
  // can do with (its narrowest bands) where that is more. A histogram beyond it is filled in bands of
  // rows, one pass of the same chaos game each: the same picture, more time. A render that does
  // not fit even so is refused before it starts, as KeinSpeicher.
  size_t speicher_max = 0;
  // Called from the calling thread with the share done (0..1), a few times a second.
  std::function<void(double)> fortschritt;
  const std::atomic<bool>* abbrechen = nullptr;  // set it (from anywhere) to stop the render
  Render_Statistik* statistik = nullptr;         // filled in when given
  Render_Verfahren verfahren = Render_Verfahren::Auto;
  size_t fenster_bytes = 0;  // the shading's windows (Schatten_Fenster_Planen); tests make them small
  // Bits per channel of the picture: 8, or 16 (rgb then holds two bytes per channel, host order).
  int tiefe = 8;
};

enum class Render_Ergebnis { Fertig, Abgebrochen, Leer, KeinSpeicher };

// The background the settings name: palette entry 0 or their own colour.
Farbe_RGB Hintergrund_Farbe(const Bild_Einstellungen& e, const Palette_RGB& palette);

// The memory a render takes at most (histograms, or the shading's buffers, and the picture), the
// threads it runs on and its passes; and what it may take. A render whose figure is beyond what
// it may take is refused.
size_t Render_Speicher(const Attraktor_Modell& m, const Bild_Abbildung& abbildung, const Palette_RGB& palette,
                       const Render_Optionen& opt, int* threads = nullptr, int* durchgaenge = nullptr);
size_t Render_Speicher_Max(const Render_Optionen& opt);
// What the process's control group still lets it take (its limit less what the group uses, the
// tightest of the groups above it too; either hierarchy); SIZE_MAX where none limits memory.
// wurzel: where the file system's root is ("" for the real one).
size_t Gruppen_Speicher_Frei(const std::string& wurzel);

// The engine: a pure function of the snapshot, the mapping (or camera), the palette and the
// options (picture settings, threads, memory); it reads no state of the editor, so renders of
// different views may run at the same time. Renders at the settings' supersampling and shades
// them (schattierung.h): rgb gets breite * hoehe pixels of 3 bytes, or 4 with alpha for a
// transparent background, rows from the top. Palette entry 0 is the background unless the
// settings name another. The abbildung is at output resolution. Leer: nothing to draw (rgb is
// then the background).
Render_Ergebnis Attraktor_Rendern(const Attraktor_Modell& m, const Bild_Abbildung& abbildung,
                                  const Palette_RGB& palette, const Render_Optionen& opt,
                                  std::vector<uint8_t>& rgb, uint64_t* schritte_gesamt = nullptr);
// Time samples (a film's sub-frames, as its motion blur): pictures of one structure drawn into
// one histogram and shaded once with opt's settings, the samples of opt.qualitaet shared evenly
// among them, so the blurred picture has the tone of one picture at that quality and faint
// trails add up before they are rounded. nullopt when the samples cannot share a histogram
// (another size, structure or way of counting); nothing is drawn then.
struct Render_Zeitprobe {
  const Attraktor_Modell* m = nullptr;
  Bild_Abbildung abbildung;
};
std::optional<Render_Ergebnis> Attraktor_Rendern_Zeitproben(const std::vector<Render_Zeitprobe>& proben,
                                                            const Palette_RGB& palette, const Render_Optionen& opt,
                                                            std::vector<uint8_t>& rgb);
// The same through a camera: every region with points, the whole picture.
Render_Ergebnis Attraktor_Rendern(const Attraktor_Modell& m, const Kamera& kamera, const Palette_RGB& palette,
                                  const Render_Optionen& opt, std::vector<uint8_t>& rgb,
                                  uint64_t* schritte_gesamt = nullptr);

// The flame renderers' tone (Bild_Ton::Flam3) drawing the picture of this camera as settings e
// draw it in our own tone: the brightness (ours: a flame's is 4 times it) at which it departs
// from the background as far on average over the pixels our picture inks, and the factor to
// darken the palette by, so that on a light ground their ink reaches the depth of ours (1 on a
// dark one). Measured on one histogram of at most about a hundred thousand pixels, shaded both
// ways; gamma, vibrancy and background stay e's. The same figures for the same input on any
// number of threads; e's brightness and 1 when there is nothing to measure.
struct Flam3_Angleichung {
  double helligkeit;
  double farbfaktor;
};
Flam3_Angleichung Flam3_Angleichen(const Attraktor_Modell& m, const Kamera& kamera, const Palette_RGB& palette,
                                   const Bild_Einstellungen& e, int threads = 0);

}  // namespace farnwerk
