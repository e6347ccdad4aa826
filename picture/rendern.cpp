// The histogram renderer: work pieces of the chaos game spread over the threads, histograms
// merged, then shaded.
#include "picture/rendern.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <condition_variable>
#include <cstdlib>
#include <memory>
#include <mutex>
#include <thread>

#include "picture/chaosspiel.h"
#include "picture/schattierung.h"

namespace farnwerk {

namespace {

struct Frei {
  void operator()(uint32_t* p) const { std::free(p); }
};
using Histogramm = std::unique_ptr<uint32_t[], Frei>;

Histogramm Histogramm_Neu(size_t zellen) {
  return Histogramm(static_cast<uint32_t*>(std::calloc(zellen, sizeof(uint32_t))));
}

// Steps per work piece: under a millisecond, so the pieces spread evenly over the threads even
// for a small picture, while the undrawn steps each piece starts with stay negligible.
constexpr uint64_t kStueck = uint64_t(1) << 16;

}  // namespace

Farbe_RGB Hintergrund_Farbe(const Bild_Einstellungen& e, const Palette_RGB& palette) {
  if (e.hintergrund == Bild_Hintergrund::Farbe) return {e.hg_r, e.hg_g, e.hg_b};
  return palette[0];
}

Render_Ergebnis Attraktor_Rendern(const Attraktor_Modell& m, const Bild_Abbildung& abbildung,
                                  const Palette_RGB& palette, const Render_Optionen& opt,
                                  std::vector<uint8_t>& rgb, uint64_t* schritte_gesamt) {
  const int breite = std::max(0, abbildung.breite), hoehe = std::max(0, abbildung.hoehe);
  Schattierung schatten;
  schatten.e = opt.bild;
  if (!Bild_Einstellungen_Gueltig(schatten.e)) schatten.e = Bild_Einstellungen{};
  schatten.hg = Hintergrund_Farbe(schatten.e, palette);
  const bool alpha = schatten.e.hintergrund == Bild_Hintergrund::Transparent;
  const int kanaele = alpha ? 4 : 3;
  rgb.assign(size_t(breite) * size_t(hoehe) * kanaele, 0);
  if (!alpha)
    for (size_t i = 0; i < rgb.size(); i += 3) {
      rgb[i] = schatten.hg.r;
      rgb[i + 1] = schatten.hg.g;
      rgb[i + 2] = schatten.hg.b;
    }
  if (schritte_gesamt) *schritte_gesamt = 0;
  if (Attraktor_leer(m) || breite == 0 || hoehe == 0) return Render_Ergebnis::Leer;

  const int ss = schatten.e.ueberabtastung;
  const Kern k = Kern_bauen(m, abbildung, ss, &palette, schatten.e.mischung);
  schatten.slot_farbe.assign(k.slots, Farbe_RGB{});
  for (const auto& f : k.fkt)
    if (!k.rgb && f.slot < k.slots) schatten.slot_farbe[f.slot] = palette[f.farbe];

  const double q = std::isfinite(opt.qualitaet) && opt.qualitaet > 0 ? opt.qualitaet : 1;
  const uint64_t gesamt = static_cast<uint64_t>(std::min(q * breite * hoehe, 1e15)) + 1;
  const uint64_t stuecke = (gesamt + kStueck - 1) / kStueck;
  int threads = opt.threads > 0 ? opt.threads : static_cast<int>(std::thread::hardware_concurrency());
  threads = static_cast<int>(std::clamp<uint64_t>(threads, 1, std::min<uint64_t>(stuecke, 256)));

  // Private histograms while they fit the memory allowed, else one shared by all threads.
  const size_t zellen = size_t(ss * breite) * size_t(ss * hoehe) * k.slots;
  const bool geteilt = threads > 1 && double(zellen) * sizeof(uint32_t) * threads > double(opt.speicher_grenze);
  const int anzahl_hist = geteilt ? 1 : threads;
  std::vector<Histogramm> hist;
  for (int t = 0; t < anzahl_hist; ++t) {
    hist.push_back(Histogramm_Neu(zellen));
    if (!hist.back()) return Render_Ergebnis::KeinSpeicher;
  }
  const Lauf_Fn lauf = Lauf_waehlen(k, geteilt, gesamt);
  // 16-bit counts are summed into a histogram of their own.
  const bool kurz = Kurz_zaehlen(k, geteilt, gesamt);
  Histogramm summe;
  if (kurz) {
    summe = Histogramm_Neu(zellen);
    if (!summe) return Render_Ergebnis::KeinSpeicher;
  }

  std::atomic<uint64_t> naechstes{0}, fertig{0};
  std::mutex mx;
  std::condition_variable cv;
  std::atomic<bool> stop{false};
  auto abgebrochen = [&] { return stop.load() || (opt.abbrechen && opt.abbrechen->load()); };
  auto arbeiter = [&](int t) {
    uint32_t* h = hist[geteilt ? 0 : t].get();
    Kern_Zustand z;
    for (;;) {
      if (abgebrochen()) return;
      const uint64_t s = naechstes.fetch_add(1);
      if (s >= stuecke) return;
      // Every piece starts afresh from its own seed, so the picture does not depend on how the
      // pieces fall to the threads.
      Zustand_Start(k, z, opt.seed * 0x9E3779B97F4A7C15ull + s);
      Vorlauf(k, z);
      const uint64_t n = std::min(kStueck, gesamt - s * kStueck);
      lauf(k, z, n, h);
      if (fertig.fetch_add(1) + 1 == stuecke) {
        std::lock_guard<std::mutex> l(mx);
        cv.notify_all();
      }
    }
  };
  std::vector<std::thread> pool;
  for (int t = 0; t < threads; ++t) pool.emplace_back(arbeiter, t);
  {
    std::unique_lock<std::mutex> l(mx);
    while (fertig.load() < stuecke) {
      if (abgebrochen()) {
        stop = true;
        break;
      }
      if (opt.fortschritt) {
        l.unlock();
        opt.fortschritt(double(fertig.load()) / double(stuecke));
        l.lock();
      }
      // Wake often enough for a responsive cancel, seldom enough to cost nothing.
      cv.wait_for(l, std::chrono::milliseconds(10), [&] { return fertig.load() >= stuecke; });
    }
  }
  for (auto& th : pool) th.join();
  if (stop || fertig.load() < stuecke) return Render_Ergebnis::Abgebrochen;
  if (schritte_gesamt) *schritte_gesamt = gesamt;

  if (kurz) {
    Parallel(threads, zellen, [&](size_t a, size_t e) {
      uint32_t* ziel = summe.get();
      for (size_t i = a; i < e; ++i) {
        uint64_t s = 0;
        for (const Histogramm& h : hist) {
          const uint16_t* c = reinterpret_cast<const uint16_t*>(h.get());
          s += (uint64_t(c[zellen + i]) << 16) + c[i];
        }
        ziel[i] = static_cast<uint32_t>(std::min<uint64_t>(s, kGrenze_Zahl));
      }
    });
    hist[0] = std::move(summe);
  } else if (hist.size() > 1) {
    // Merge into the first histogram, rows split among the threads.
    std::vector<std::thread> merge;
    const size_t teil = ((zellen + threads - 1) / threads + 3) / 4 * 4;
    for (int t = 0; t < threads; ++t) {
      merge.emplace_back([&, t] {
        const size_t a = std::min(zellen, t * teil), e = std::min(zellen, a + teil);
        uint32_t* ziel = hist[0].get();
        if (!k.rgb) {
          for (size_t i = a; i < e; ++i) {
            uint64_t s = ziel[i];
            for (size_t h = 1; h < hist.size(); ++h) s += hist[h][i];
            ziel[i] = static_cast<uint32_t>(std::min<uint64_t>(s, kGrenze_Zahl));
          }
          return;
        }
        // n, r, g, b together: a cell beyond the limit is scaled down whole, keeping its mean.
        for (size_t i = a; i < e; i += 4) {
          uint64_t s[4] = {ziel[i], ziel[i + 1], ziel[i + 2], ziel[i + 3]};
          for (size_t h = 1; h < hist.size(); ++h)
            for (int c = 0; c < 4; ++c) s[c] += hist[h][i + c];
          const double f = s[0] > kGrenze_RGB ? double(kGrenze_RGB) / double(s[0]) : 1.0;
          for (int c = 0; c < 4; ++c) ziel[i + c] = static_cast<uint32_t>(double(s[c]) * f);
        }
      });
    }
    for (auto& th : merge) th.join();
  }
  hist.resize(1);  // the private copies are merged: their memory is the shading's
  Schattieren(k, hist[0].get(), breite, hoehe, schatten, rgb, threads);
  if (opt.fortschritt) opt.fortschritt(1.0);
  return Render_Ergebnis::Fertig;
}

}  // namespace farnwerk
