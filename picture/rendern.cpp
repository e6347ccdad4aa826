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
#include <new>
#include <thread>

#include <unistd.h>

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

namespace {

// How a render goes: its steps, threads and histograms, and the memory it takes at most.
struct Plan {
  uint64_t gesamt = 0, stuecke = 0;
  int threads = 1;
  size_t zellen = 0;  // 32-bit words of one histogram
  bool geteilt = false, kurz = false;
  size_t speicher = 0;
};

Plan Planen(const Kern& k, int breite, int hoehe, const Bild_Einstellungen& e, const Render_Optionen& opt) {
  Plan p;
  const int ss = e.ueberabtastung;
  const double q = std::isfinite(opt.qualitaet) && opt.qualitaet > 0 ? opt.qualitaet : 1;
  p.gesamt = static_cast<uint64_t>(std::min(q * breite * hoehe, 1e15)) + 1;
  p.stuecke = (p.gesamt + kStueck - 1) / kStueck;
  int threads = opt.threads > 0 ? opt.threads : static_cast<int>(std::thread::hardware_concurrency());
  p.threads = static_cast<int>(std::clamp<uint64_t>(threads, 1, std::min<uint64_t>(p.stuecke, 256)));
  const size_t unterpixel = size_t(ss * breite) * size_t(ss * hoehe);
  p.zellen = unterpixel * k.slots;
  // Private histograms while they fit the memory allowed, else one shared by all threads.
  p.geteilt = p.threads > 1 && double(p.zellen) * sizeof(uint32_t) * p.threads > double(opt.speicher_grenze);
  p.kurz = Kurz_zaehlen(k, p.geteilt, p.gesamt);
  const double wort = sizeof(uint32_t);
  const double zaehlen = wort * double(p.zellen) * ((p.geteilt ? 1 : p.threads) + (p.kurz ? 1 : 0));
  // The shading: the merged histogram, float cells (n r g b cells turn into them in place), a
  // second set with the estimator, the filtered rows.
  const double zellen_floats = (k.rgb ? 0 : 1) + (e.schaetzer > 0 ? 1 : 0);
  const double schatten = wort * double(p.zellen) + 16.0 * double(unterpixel) * zellen_floats +
                          16.0 * double(breite) * double(ss * hoehe);
  const double bild = double(breite) * double(hoehe) * 4;
  p.speicher = static_cast<size_t>(std::min(std::max(zaehlen, schatten) + bild, 1e18));
  return p;
}

size_t Physischer_Speicher() {
  const long seiten = sysconf(_SC_PHYS_PAGES), groesse = sysconf(_SC_PAGE_SIZE);
  return seiten > 0 && groesse > 0 ? size_t(seiten) * size_t(groesse) : SIZE_MAX;
}

Bild_Einstellungen Gueltige(const Render_Optionen& opt) {
  return Bild_Einstellungen_Gueltig(opt.bild) ? opt.bild : Bild_Einstellungen{};
}

}  // namespace

size_t Render_Speicher(const Attraktor_Modell& m, const Bild_Abbildung& abbildung, const Palette_RGB& palette,
                       const Render_Optionen& opt, int* threads) {
  const int breite = std::max(0, abbildung.breite), hoehe = std::max(0, abbildung.hoehe);
  const Bild_Einstellungen e = Gueltige(opt);
  const Kern k = Kern_bauen(m, abbildung, e.ueberabtastung, &palette, e.mischung);
  const Plan p = Planen(k, breite, hoehe, e, opt);
  if (threads) *threads = p.threads;
  return p.speicher;
}

size_t Render_Speicher_Max(const Render_Optionen& opt) {
  return opt.speicher_max ? opt.speicher_max : Physischer_Speicher();
}

Render_Ergebnis Attraktor_Rendern(const Attraktor_Modell& m, const Bild_Abbildung& abbildung,
                                  const Palette_RGB& palette, const Render_Optionen& opt,
                                  std::vector<uint8_t>& rgb, uint64_t* schritte_gesamt) {
  const int breite = std::max(0, abbildung.breite), hoehe = std::max(0, abbildung.hoehe);
  Schattierung schatten;
  schatten.e = Gueltige(opt);
  schatten.hg = Hintergrund_Farbe(schatten.e, palette);
  const bool alpha = schatten.e.hintergrund == Bild_Hintergrund::Transparent;
  const int kanaele = alpha ? 4 : 3;
  if (schritte_gesamt) *schritte_gesamt = 0;
  const int ss = schatten.e.ueberabtastung;
  const Kern k = Kern_bauen(m, abbildung, ss, &palette, schatten.e.mischung);
  const Plan plan = Planen(k, breite, hoehe, schatten.e, opt);
  // Refused before anything is allocated: a picture the machine cannot hold ends with a message,
  // not with the system taking the process away halfway.
  if (plan.speicher > Render_Speicher_Max(opt)) return Render_Ergebnis::KeinSpeicher;
  try {
    rgb.assign(size_t(breite) * size_t(hoehe) * kanaele, 0);
  } catch (const std::bad_alloc&) {
    return Render_Ergebnis::KeinSpeicher;
  }
  if (!alpha)
    for (size_t i = 0; i < rgb.size(); i += 3) {
      rgb[i] = schatten.hg.r;
      rgb[i + 1] = schatten.hg.g;
      rgb[i + 2] = schatten.hg.b;
    }
  if (Attraktor_leer(m) || breite == 0 || hoehe == 0) return Render_Ergebnis::Leer;

  schatten.slot_farbe.assign(k.slots, Farbe_RGB{});
  for (const auto& f : k.fkt)
    if (!k.rgb && f.slot < k.slots) schatten.slot_farbe[f.slot] = palette[f.farbe];

  const uint64_t gesamt = plan.gesamt, stuecke = plan.stuecke;
  const int threads = plan.threads;
  const size_t zellen = plan.zellen;
  const bool geteilt = plan.geteilt;
  const int anzahl_hist = geteilt ? 1 : threads;
  std::vector<Histogramm> hist;
  for (int t = 0; t < anzahl_hist; ++t) {
    hist.push_back(Histogramm_Neu(zellen));
    if (!hist.back()) return Render_Ergebnis::KeinSpeicher;
  }
  const Lauf_Fn lauf = Lauf_waehlen(k, geteilt, gesamt);
  // 16-bit counts are summed into a histogram of their own.
  const bool kurz = plan.kurz;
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
  try {
    Schattieren(k, hist[0].get(), breite, hoehe, schatten, rgb, threads, true);
  } catch (const std::bad_alloc&) {
    return Render_Ergebnis::KeinSpeicher;
  }
  if (opt.fortschritt) opt.fortschritt(1.0);
  return Render_Ergebnis::Fertig;
}

}  // namespace farnwerk
