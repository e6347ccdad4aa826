// The histogram renderer: work pieces of the chaos game spread over the threads, histograms
// merged, then shaded.
//
//   Histogram memory              Histogramm_Neu
//   Stripes and their buffers     Streifen_Leeren, Streifen_Hoechstens, Streifen_Verschiebung
//   The plan                      Hintergrund_Farbe
//   The memory a render may take  Gruppen_Speicher_Frei, Render_Speicher, Render_Speicher_Max
//   The render, stage by stage    Attraktor_Rendern
#include "picture/rendern.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cerrno>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <memory>
#if defined(__EMSCRIPTEN__)
#include <emscripten/heap.h>
#include <malloc.h>
#endif
#include <mutex>
#include <new>
#include <optional>
#include <string>
#include <thread>
#include <utility>

#include <sys/mman.h>

#include <unistd.h>

#include "picture/chaosspiel.h"
#include "picture/schattierung.h"

namespace farnwerk {

namespace {

// Histogram memory -------------------------------------------------------------------------------

// Zeroed histogram memory straight from the kernel: its pages are zeroed when first touched, by
// the thread that touches them. With small pages only the pages ink lands on take memory; huge
// pages spare a large histogram's random hits most of their address translations (about a fifth
// more samples a second at 3200 x 2400 on all cores, more on one), but every 2 MB the attractor
// touches is taken whole: up to the whole histogram, which the plan counts anyway.
class Histogramm {
 public:
  Histogramm() = default;
  Histogramm(size_t elemente, bool gross) : bytes_(std::max<size_t>(1, elemente) * sizeof(uint32_t)) {
    void* p = mmap(nullptr, bytes_, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (p == MAP_FAILED) return;
    // Said either way: the system may hand out huge pages unasked.
    madvise(p, bytes_, gross ? MADV_HUGEPAGE : MADV_NOHUGEPAGE);
    p_ = static_cast<uint32_t*>(p);
  }
  Histogramm(Histogramm&& o) noexcept : p_(std::exchange(o.p_, nullptr)), bytes_(o.bytes_) {}
  Histogramm& operator=(Histogramm&& o) noexcept {
    if (this != &o) {
      Freigeben();
      p_ = std::exchange(o.p_, nullptr);
      bytes_ = o.bytes_;
    }
    return *this;
  }
  ~Histogramm() { Freigeben(); }
  uint32_t* get() const { return p_; }
  explicit operator bool() const { return p_ != nullptr; }
  uint32_t& operator[](size_t i) const { return p_[i]; }

 private:
  void Freigeben() {
    if (p_) munmap(p_, bytes_);
    p_ = nullptr;
  }
  uint32_t* p_ = nullptr;
  size_t bytes_ = 0;
};

Histogramm Histogramm_Neu(size_t elemente, bool gross) { return Histogramm(elemente, gross); }

// Stripes and their buffers ----------------------------------------------------------------------

// The shared histogram fed from the threads' buffers: each stripe is updated by one thread at a
// time, under its lock. The sums are integers, so the order in which stripes take their hits
// does not change the picture.
struct Streifen_Ziel {
  uint32_t* hist = nullptr;
  bool rgb = false;
  std::unique_ptr<std::mutex[]> sperren;
};

// How far ahead a stripe's update fetches the cells of later hits: far enough for a cell that
// comes from another core's cache or from memory (with huge pages the fetch no longer waits for
// an address translation, and 48 ahead gave 10-25 % more samples a second than 16 on all cores).
constexpr uint32_t kVoraus = 48;

bool Streifen_Leeren(void* ziel, uint32_t streifen, const uint64_t* rec, uint32_t n, bool muss) {
  Streifen_Ziel& z = *static_cast<Streifen_Ziel*>(ziel);
  // A busy stripe is left for later while there is room: a thread waits only with a full buffer.
  std::unique_lock<std::mutex> l(z.sperren[streifen], std::defer_lock);
  if (muss) {
    l.lock();
  } else if (!l.try_lock()) {
    return false;
  }
  uint32_t* const h = z.hist;
  if (z.rgb) {
    for (uint32_t i = 0; i < n; ++i) {
      if (i + kVoraus < n) __builtin_prefetch(h + 4 * size_t(uint32_t(rec[i + kVoraus])), 1);
      uint32_t* c = h + 4 * size_t(uint32_t(rec[i]));
      if (c[0] < kGrenze_RGB) {
        const uint32_t f = uint32_t(rec[i] >> 32);
        c[0] += 1;
        c[1] += f & 0xFF;
        c[2] += (f >> 8) & 0xFF;
        c[3] += f >> 16;
      }
    }
    return true;
  }
  for (uint32_t i = 0; i < n; ++i) {
    if (i + kVoraus < n) __builtin_prefetch(h + uint32_t(rec[i + kVoraus]), 1);
    uint32_t& c = h[uint32_t(rec[i])];
    if (c < kGrenze_Zahl) ++c;
  }
  return true;
}

// Records per stripe and thread (a multiple of 4): the buffers of all stripes stay within 4 MB a
// thread, while a stripe's update is long enough for its look-ahead and its lock to cost little.
// Fewer, longer updates (128 stripes of 4000 records, against 256 of 1024) gave 5-25 % more
// samples a second on all cores at 800 x 600 to 3200 x 2400.
constexpr uint32_t kPuffer_Kap = 4000;
// At most this many stripes, and fewer with many threads, so that all threads' buffers together
// stay within kPuffer_Gesamt whatever the thread count.
constexpr uint32_t kStreifen_Max = 128, kStreifen_Min = 8;
constexpr size_t kPuffer_Gesamt = size_t(64) << 20;

uint32_t Streifen_Hoechstens(int threads) {
  const size_t je_thread = kPuffer_Gesamt / (size_t(std::max(1, threads)) * kPuffer_Kap * 8);
  return static_cast<uint32_t>(std::clamp<size_t>(je_thread, kStreifen_Min, kStreifen_Max));
}

// The stripes: a power of two of record indices each (cells, or the slots of cells), about
// hoechstens of them.
uint32_t Streifen_Verschiebung(const Kern& k, size_t zellen, uint32_t hoechstens) {
  const uint64_t indizes = k.rgb ? zellen / 4 : zellen;
  uint32_t v = 0;
  while ((indizes >> v) > hoechstens) ++v;
  return v;
}

// Records a stripe's buffer holds: kPuffer_Kap, or fewer for a stripe of fewer indices, so that
// a small picture's buffers stay about its histogram's size.
uint32_t Puffer_Kap(const Kern& k, size_t zellen, uint32_t hoechstens) {
  const uint64_t streifen_indizes = uint64_t(1) << Streifen_Verschiebung(k, zellen, hoechstens);
  return static_cast<uint32_t>(std::clamp<uint64_t>((streifen_indizes + 3) / 4 * 4, 64, kPuffer_Kap));
}

uint32_t Streifen_Zahl(const Kern& k, size_t zellen, uint32_t hoechstens) {
  const uint64_t indizes = k.rgb ? zellen / 4 : zellen;
  return indizes == 0 ? 1
                      : static_cast<uint32_t>(((indizes - 1) >> Streifen_Verschiebung(k, zellen, hoechstens)) + 1);
}

// Below this size a private histogram per thread sits mostly in the caches, where adding each
// hit at once is quicker than gathering it first or holding it back.
constexpr size_t kPrivat_Max = size_t(8) << 20;

// Steps per work piece: under a millisecond, so the pieces spread evenly over the threads even
// for a small picture, while the undrawn steps each piece starts with stay negligible.
constexpr uint64_t kStueck = uint64_t(1) << 16;

}  // namespace

// The plan ---------------------------------------------------------------------------------------

Farbe_RGB Hintergrund_Farbe(const Bild_Einstellungen& e, const Palette_RGB& palette) {
  if (e.hintergrund == Bild_Hintergrund::Farbe) return {e.hg_r, e.hg_g, e.hg_b};
  return palette[0];
}

namespace {

// How a render goes: its steps, threads and histograms, its passes, and the memory it takes at
// most.
struct Plan {
  uint64_t gesamt = 0, stuecke = 0;
  uint64_t stueck = kStueck;  // steps per work piece
  int threads = 1;
  size_t zellen = 0;  // 32-bit words of one histogram of the whole picture
  bool geteilt = false, kurz = false;
  bool gepuffert = false;  // shared, its hits gathered per stripe
  bool spaet = false;      // private, its hits held back while their cells are fetched
  size_t puffer = 0;       // bytes of the threads' hit buffers
  Schatten_Fenster fenster;
  int durchgaenge = 1;     // bands of rows, one pass of the chaos game each
  int fenster_je_band = 1;
  size_t band_woerter = 0;  // 32-bit words of the largest band's histogram
  size_t schatten = 0;      // the shading's working memory
  size_t speicher = 0;
  bool grosse_seiten = false;  // histograms in huge pages
};

// Without a limit given, a render takes at most this much, unless the picture cannot do with it.
constexpr size_t kSpeicher_Ziel = size_t(1) << 30;
// Histograms from this size on lie in huge pages while the machine has this many times the
// render's memory free: a histogram within the caches gains nothing from them, and where memory
// is short the render keeps to the pages its ink touches.
constexpr size_t kGross_Ab = size_t(32) << 20;
constexpr size_t kGross_Reserve = 4;

// The plan in one pass (fenster_je_band 0) or in bands of that many shading windows.
Plan Planen(const Kern& k, int breite, int hoehe, const Bild_Einstellungen& e, const Render_Optionen& opt,
            int fenster_je_band = 0) {
  Plan p;
  const int ss = e.ueberabtastung;
  const double q = std::isfinite(opt.qualitaet) && opt.qualitaet > 0 ? opt.qualitaet : 1;
  p.gesamt = static_cast<uint64_t>(std::min(q * breite * hoehe, 1e15)) + 1;
  p.stuecke = (p.gesamt + kStueck - 1) / kStueck;
  int threads = opt.threads > 0 ? opt.threads : static_cast<int>(std::thread::hardware_concurrency());
  p.threads = static_cast<int>(std::clamp<uint64_t>(threads, 1, std::min<uint64_t>(p.stuecke, 256)));
  const size_t unterpixel = size_t(ss * breite) * size_t(ss * hoehe);
  p.zellen = unterpixel * k.slots;
  p.fenster = Schatten_Fenster_Planen(e, breite, hoehe, opt.fenster_bytes);
  const int alle_fenster = std::max(1, (hoehe + p.fenster.zeilen - 1) / p.fenster.zeilen);
  const bool baender = fenster_je_band > 0 && fenster_je_band < alle_fenster;
  p.fenster_je_band = baender ? fenster_je_band : alle_fenster;
  p.durchgaenge = (alle_fenster + p.fenster_je_band - 1) / p.fenster_je_band;
  const size_t zeilen = std::min<size_t>(size_t(ss) * hoehe, size_t(p.fenster_je_band) * p.fenster.zeilen * ss +
                                                                 (baender ? 2 * size_t(p.fenster.rand) : 0));
  p.band_woerter = zeilen * size_t(ss) * breite * k.slots;
  // Small histograms: a private one per thread, merged at the end. Others: one shared by all
  // threads, its hits gathered per stripe, so neither memory nor merging grows with the threads.
  // Bands are always shared.
  const double hist_bytes = double(p.zellen) * sizeof(uint32_t);
  // One thread owns its histogram whatever its size: it holds its hits back instead of gathering
  // them, with nothing to share and no buffers.
  bool privat = p.threads == 1 || (hist_bytes * p.threads <= double(opt.speicher_grenze) && hist_bytes <= kPrivat_Max);
  if (opt.verfahren != Render_Verfahren::Auto)
    privat = opt.verfahren == Render_Verfahren::Privat || opt.verfahren == Render_Verfahren::Aufgeschoben;
  if (baender) privat = false;
  p.geteilt = !privat;
  p.spaet = privat && (hist_bytes > kPrivat_Max || opt.verfahren == Render_Verfahren::Aufgeschoben) &&
            opt.verfahren != Render_Verfahren::Privat;
  p.gepuffert = !privat && (opt.verfahren != Render_Verfahren::Atomar || baender) && Puffer_moeglich(k);
  if (p.gepuffert) {
    const uint32_t hoechstens = Streifen_Hoechstens(p.threads);
    p.puffer = size_t(p.threads) * Streifen_Zahl(k, p.band_woerter, hoechstens) *
               (size_t(Puffer_Kap(k, p.band_woerter, hoechstens)) * 8 + 4);
  }
  p.kurz = !p.gepuffert && !p.spaet && Kurz_zaehlen(k, p.geteilt, p.gesamt);
  const double wort = sizeof(uint32_t);
  const double band = wort * double(p.band_woerter);
  const double zaehlen = band * ((p.geteilt ? 1 : p.threads) + (p.kurz ? 1 : 0)) + double(p.puffer);
  // The shading: the band's histogram (n r g b cells turn into floats in place) and one window.
  p.schatten = Schatten_Fenster_Speicher(k, p.fenster, breite, ss, true);
  const double schatten = band + double(p.schatten);
  const double bild = double(breite) * double(hoehe) * 4;
  p.speicher = static_cast<size_t>(std::min(std::max(zaehlen, schatten) + bild, 1e18));
  return p;
}

}  // namespace

// The memory a render may take -------------------------------------------------------------------

size_t Gruppen_Speicher_Frei(const std::string& wurzel) {
  // A number in a control file; "max" is no limit.
  auto lesen = [](const std::string& datei, uint64_t& wert) {
    std::ifstream d(datei);
    std::string s;
    if (!(d >> s)) return false;
    if (s == "max") {
      wert = UINT64_MAX;
      return true;
    }
    if (s.empty() || s.find_first_not_of("0123456789") != std::string::npos) return false;
    errno = 0;
    wert = std::strtoull(s.c_str(), nullptr, 10);
    return errno == 0;
  };
  size_t frei = SIZE_MAX;
  std::ifstream f(wurzel + "/proc/self/cgroup");
  std::string zeile;
  while (std::getline(f, zeile)) {
    // "0::/path" for the unified hierarchy, "4:memory:/path" for the memory controller of the older one.
    const size_t a = zeile.find(':'), b = a == std::string::npos ? a : zeile.find(':', a + 1);
    if (b == std::string::npos) continue;
    const std::string steuerung = "," + zeile.substr(a + 1, b - a - 1) + ",";
    const bool v2 = zeile.compare(0, a, "0") == 0 && steuerung == ",,";
    if (!v2 && steuerung.find(",memory,") == std::string::npos) continue;
    const std::string basis = wurzel + (v2 ? "/sys/fs/cgroup" : "/sys/fs/cgroup/memory");
    std::string pfad = zeile.substr(b + 1);
    if (pfad.empty() || pfad[0] != '/') continue;
    // The group and every group above it: the tightest limit holds.
    for (;;) {
      uint64_t grenze = 0, genutzt = 0;
      const std::string ordner = basis + (pfad == "/" ? "" : pfad) + "/";
      if (lesen(ordner + (v2 ? "memory.max" : "memory.limit_in_bytes"), grenze) && grenze != UINT64_MAX) {
        if (!lesen(ordner + (v2 ? "memory.current" : "memory.usage_in_bytes"), genutzt)) genutzt = 0;
        frei = std::min<uint64_t>(frei, grenze > genutzt ? grenze - genutzt : 0);
      }
      if (pfad == "/") break;
      const size_t schnitt = pfad.rfind('/');
      pfad = schnitt == 0 ? "/" : pfad.substr(0, schnitt);
    }
  }
  return frei;
}

namespace {

// The machine's memory still free for us: what the system says is available, at most the
// physical memory and what our control group still allows.
size_t Verfuegbarer_Speicher() {
#if defined(__EMSCRIPTEN__)
  // A page's memory is its heap, which may grow up to its maximum; what the program holds
  // already is not free (the system's figures describe the heap, not the machine).
  const struct mallinfo mi = mallinfo();
  const size_t max = emscripten_get_heap_max(), belegt = size_t(mi.uordblks);
  return max > belegt ? max - belegt : 0;
#endif
  const long seiten = sysconf(_SC_PHYS_PAGES), groesse = sysconf(_SC_PAGE_SIZE);
  size_t frei = seiten > 0 && groesse > 0 ? size_t(seiten) * size_t(groesse) : SIZE_MAX;
  if (std::FILE* f = std::fopen("/proc/meminfo", "r")) {
    char zeile[256];
    unsigned long long kb = 0;
    while (std::fgets(zeile, sizeof zeile, f))
      if (std::sscanf(zeile, "MemAvailable: %llu kB", &kb) == 1) {
        frei = std::min<size_t>(frei, size_t(kb) * 1024);
        break;
      }
    std::fclose(f);
  }
  return std::min(frei, Gruppen_Speicher_Frei(""));
}

// The fewest passes whose memory stays within the target (about 1 GB, or the limit given); when
// not even the narrowest bands fit, those: the least a picture of that size can take (refused
// when the machine does not have it free). A wider plan up to what is free would keep the
// promise of the target only for pictures small enough to need no bands.
Plan Plan_Waehlen_Baender(const Kern& k, int breite, int hoehe, const Bild_Einstellungen& e, const Render_Optionen& opt) {
  const Plan eins = Planen(k, breite, hoehe, e, opt);
  const size_t grenze = Render_Speicher_Max(opt);
  const size_t ziel = opt.speicher_max ? opt.speicher_max : std::min(kSpeicher_Ziel, grenze);
  // Bands need the buffered scheme; a render told to use another keeps one pass.
  const bool baender = Puffer_moeglich(k) && (opt.verfahren == Render_Verfahren::Auto ||
                                               opt.verfahren == Render_Verfahren::Gepuffert);
  if (eins.speicher <= ziel || !baender) return eins;
  const int alle_fenster = eins.fenster_je_band;
  Plan knapp = eins;
  for (int d = 2; d <= alle_fenster; ++d) {
    const int je_band = (alle_fenster + d - 1) / d;
    if (d > 2 && je_band == (alle_fenster + d - 2) / (d - 1)) continue;  // the same bands as d - 1
    const Plan p = Planen(k, breite, hoehe, e, opt, je_band);
    if (p.speicher <= ziel) return p;
    if (p.speicher < knapp.speicher) knapp = p;
  }
  return knapp;
}

// The plan, and its histograms in huge pages where they are large and memory is plentiful. Huge
// pages fill the plan's whole figure, so a limit given keeps them only with room to spare for the
// rest of the process.
Plan Plan_Waehlen(const Kern& k, int breite, int hoehe, const Bild_Einstellungen& e, const Render_Optionen& opt) {
  Plan p = Plan_Waehlen_Baender(k, breite, hoehe, e, opt);
  p.grosse_seiten = p.band_woerter * sizeof(uint32_t) >= kGross_Ab &&
                    p.speicher <= Verfuegbarer_Speicher() / kGross_Reserve &&
                    (opt.speicher_max == 0 || p.speicher <= opt.speicher_max / 2);
  return p;
}

Bild_Einstellungen Gueltige(const Render_Optionen& opt) {
  return Bild_Einstellungen_Gueltig(opt.bild) ? opt.bild : Bild_Einstellungen{};
}

}  // namespace

size_t Render_Speicher(const Attraktor_Modell& m, const Bild_Abbildung& abbildung, const Palette_RGB& palette,
                       const Render_Optionen& opt, int* threads, int* durchgaenge) {
  const int breite = std::max(0, abbildung.breite), hoehe = std::max(0, abbildung.hoehe);
  const Bild_Einstellungen e = Gueltige(opt);
  const Kern k = Kern_bauen(m, abbildung, e.ueberabtastung, &palette, e.mischung, e.mischraum);
  const Plan p = Plan_Waehlen(k, breite, hoehe, e, opt);
  if (threads) *threads = p.threads;
  if (durchgaenge) *durchgaenge = p.durchgaenge;
  return p.speicher;
}

size_t Render_Speicher_Max(const Render_Optionen& opt) {
  return opt.speicher_max ? opt.speicher_max : Verfuegbarer_Speicher();
}

// The render, stage by stage ---------------------------------------------------------------------

namespace {

// What every stage of one render reads: the kernel, the plan, the shading and the sizes.
struct Auftrag {
  const Render_Optionen& opt;
  int breite, hoehe;
  Schattierung schatten;
  bool alpha = false;
  Kern k;
  Plan plan;
  Lauf_Fn lauf = nullptr;
  int W = 0, H = 0;                // subpixels of the whole picture
  size_t indizes_je_zeile = 0;     // record indices per subpixel row: cells, or their colour slots
  // Time samples: the kernels of the pictures sharing the histogram, work piece s drawing sample
  // s mod their number (empty: k alone).
  std::vector<Kern> proben_k;
  std::vector<Lauf_Fn> proben_lauf;
  Auftrag(const Attraktor_Modell& m, const Bild_Abbildung& abbildung, const Palette_RGB& palette,
          const Render_Optionen& o)
      : opt(o), breite(std::max(0, abbildung.breite)), hoehe(std::max(0, abbildung.hoehe)) {
    schatten.e = Gueltige(opt);
    schatten.fenster_bytes = opt.fenster_bytes;
    schatten.tiefe = opt.tiefe == 16 ? 16 : 8;
    schatten.hg = Hintergrund_Farbe(schatten.e, palette);
    schatten.flaeche = abbildung.flaeche;
    alpha = schatten.e.hintergrund == Bild_Hintergrund::Transparent;
    const int ss = schatten.e.ueberabtastung;
    k = Kern_bauen(m, abbildung, ss, &palette, schatten.e.mischung, schatten.e.mischraum);
    plan = Plan_Waehlen(k, breite, hoehe, schatten.e, opt);
    lauf = plan.gepuffert ? Lauf_waehlen_Puffer(k) : Lauf_waehlen(k, plan.geteilt, plan.gesamt, plan.spaet);
    W = breite * ss;
    H = hoehe * ss;
    indizes_je_zeile = size_t(W) * (k.rgb ? 1 : k.slots);
  }
  int Histogramme() const { return plan.geteilt ? 1 : plan.threads; }
  // Rounds of passes: in bands a first round only surveys the densities (Dichte_Bezug).
  int runden = 1, runde = 0;
};

// The picture filled with the background (or left clear for alpha). False without the memory.
bool Bild_Anlegen(const Auftrag& a, std::vector<uint8_t>& rgb) {
  const bool t16 = a.schatten.tiefe == 16;
  try {
    rgb.assign(size_t(a.breite) * size_t(a.hoehe) * (a.alpha ? 4 : 3) * (t16 ? 2 : 1), 0);
  } catch (const std::bad_alloc&) {
    return false;
  }
  return true;
}

// The whole picture the background, where nothing is shaded into it.
void Hintergrund_Fuellen(const Auftrag& a, std::vector<uint8_t>& rgb) {
  if (a.alpha) return;
  const Farbe_RGB hg = a.schatten.hg;
  if (a.schatten.tiefe == 16) {
    uint16_t* p = reinterpret_cast<uint16_t*>(rgb.data());
    for (size_t i = 0; i + 2 < rgb.size() / 2; i += 3) {
      p[i] = uint16_t(hg.r * 257);
      p[i + 1] = uint16_t(hg.g * 257);
      p[i + 2] = uint16_t(hg.b * 257);
    }
    return;
  }
  for (size_t i = 0; i < rgb.size(); i += 3) {
    rgb[i] = hg.r;
    rgb[i + 1] = hg.g;
    rgb[i + 2] = hg.b;
  }
}

void Statistik_Beginnen(const Auftrag& a) {
  if (!a.opt.statistik) return;
  Render_Statistik& st = *a.opt.statistik;
  st.histogramm_bytes = a.plan.band_woerter * sizeof(uint32_t) * (a.Histogramme() + (a.plan.kurz ? 1 : 0));
  st.puffer_bytes = a.plan.puffer;
  st.schatten_bytes = a.plan.schatten;
  st.histogramme = a.Histogramme();
  st.gepuffert = a.plan.gepuffert;
  st.aufgeschoben = a.plan.spaet;
  st.grosse_seiten = a.plan.grosse_seiten;
  st.durchgaenge = a.plan.durchgaenge;
  st.sek_zeichnen = st.sek_mischen = st.sek_schatten = 0;
}

// One pass: the picture's rows [y0, y1) and the histogram's subpixel rows [h0, h1) it fills
// (with the shading's margin above and below when the picture goes in bands).
struct Band {
  int nummer = 0;
  int y0 = 0, y1 = 0, h0 = 0, h1 = 0;
  size_t woerter = 0;  // 32-bit words of its histogram
  std::vector<Histogramm> hist;  // private per thread, or one shared
  Histogramm summe;              // 16-bit counts are summed into a histogram of their own
};

bool Band_Anlegen(const Auftrag& a, int nummer, Band& b) {
  const Plan& p = a.plan;
  const int zeilen = p.fenster_je_band * p.fenster.zeilen, ss = a.schatten.e.ueberabtastung;
  const bool ganz = p.durchgaenge == 1;
  b.nummer = nummer;
  b.y0 = nummer * zeilen;
  b.y1 = std::min(a.hoehe, b.y0 + zeilen);
  b.h0 = ganz ? 0 : std::max(0, b.y0 * ss - p.fenster.rand);
  b.h1 = ganz ? a.H : std::min(a.H, b.y1 * ss + p.fenster.rand);
  b.woerter = size_t(b.h1 - b.h0) * size_t(a.W) * a.k.slots;
  for (int t = 0; t < a.Histogramme(); ++t) {
    b.hist.push_back(Histogramm_Neu(b.woerter, p.grosse_seiten));
    if (!b.hist.back()) return false;
  }
  if (p.kurz) {
    b.summe = Histogramm_Neu(b.woerter, p.grosse_seiten);
    if (!b.summe) return false;
  }
  return true;
}

// The chaos game on all threads into the band's histograms, work piece by work piece; the
// calling thread reports progress and watches for a cancel. False when cancelled. treffer: the
// hits inside the picture the buffers counted (0 without buffers).
bool Chaosspiel_Laufen(const Auftrag& a, Band& b, uint64_t& treffer_summe) {
  const Kern& k = a.k;
  const Render_Optionen& opt = a.opt;
  const uint64_t gesamt = a.plan.gesamt, stuecke = a.plan.stuecke;
  const int threads = a.plan.threads;
  const bool geteilt = a.plan.geteilt, gepuffert = a.plan.gepuffert;
  Streifen_Ziel streifen_ziel;
  const uint32_t hoechstens = Streifen_Hoechstens(threads);
  const uint32_t verschiebung = Streifen_Verschiebung(k, b.woerter, hoechstens),
                 streifen = Streifen_Zahl(k, b.woerter, hoechstens), kap = Puffer_Kap(k, b.woerter, hoechstens);
  if (gepuffert) {
    streifen_ziel.hist = b.hist[0].get();
    streifen_ziel.rgb = k.rgb;
    streifen_ziel.sperren = std::make_unique<std::mutex[]>(streifen);
  }
  std::vector<uint64_t> treffer(threads, 0);

  std::atomic<uint64_t> naechstes{0}, fertig{0};
  std::mutex mx;
  std::condition_variable cv;
  std::atomic<bool> stop{false};
  auto abgebrochen = [&] { return stop.load() || (opt.abbrechen && opt.abbrechen->load()); };
  auto arbeiter = [&](int t) {
    void* h = b.hist[geteilt ? 0 : t].get();
    std::vector<uint64_t> daten;
    std::vector<uint32_t> fuell;
    Kern_Puffer puffer;
    if (gepuffert) {
      daten.resize(size_t(streifen) * kap);
      fuell.assign(streifen, 0);
      puffer = {daten.data(), fuell.data(), verschiebung, kap, uint32_t(size_t(b.h0) * a.indizes_je_zeile),
                uint32_t(size_t(b.h1 - b.h0) * a.indizes_je_zeile), 0, Streifen_Leeren, &streifen_ziel};
      h = &puffer;
    }
    // The hits still waiting when the pieces run out; the joins below wait for them.
    auto rest = [&] {
      for (uint32_t s = 0; s < streifen && gepuffert; ++s)
        if (fuell[s]) Streifen_Leeren(&streifen_ziel, s, daten.data() + size_t(s) * kap, fuell[s], true);
      treffer[t] = puffer.treffer;
    };
    Kern_Zustand z;
    for (;;) {
      if (abgebrochen()) return;
      const uint64_t s = naechstes.fetch_add(1);
      if (s >= stuecke) return rest();
      // Every piece starts afresh from its own seed, so the picture does not depend on how the
      // pieces fall to the threads, and every pass draws the same points.
      // With time samples the piece draws sample s mod their number.
      const size_t i = a.proben_k.empty() ? 0 : static_cast<size_t>(s % a.proben_k.size());
      const Kern& kp = a.proben_k.empty() ? k : a.proben_k[i];
      Zustand_Start(kp, z, opt.seed * 0x9E3779B97F4A7C15ull + s);
      Vorlauf(kp, z);
      const uint64_t stueck = a.plan.stueck, n = std::min(stueck, gesamt - std::min(gesamt, s * stueck));
      (a.proben_k.empty() ? a.lauf : a.proben_lauf[i])(kp, z, n, h);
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
        const double passes = double(a.runden) * double(a.plan.durchgaenge);
        opt.fortschritt((double(a.runde * a.plan.durchgaenge + b.nummer) * double(stuecke) + double(fertig.load())) /
                        (passes * double(stuecke)));
        l.lock();
      }
      // Wake often enough for a responsive cancel, seldom enough to cost nothing.
      cv.wait_for(l, std::chrono::milliseconds(10), [&] { return fertig.load() >= stuecke; });
    }
  }
  for (auto& th : pool) th.join();
  if (stop || fertig.load() < stuecke) return false;
  treffer_summe = 0;
  for (uint64_t t : treffer) treffer_summe += t;
  return true;
}

// The threads' histograms into the first one (16-bit counts with their wraps into the sum first),
// rows split among the threads; the private copies are then freed for the shading.
void Histogramme_Mischen(const Auftrag& a, Band& b) {
  const Kern& k = a.k;
  const int threads = a.plan.threads;
  const size_t woerter = b.woerter;
  std::vector<Histogramm>& hist = b.hist;
  if (a.plan.kurz) {
    Parallel(threads, woerter, [&](size_t anf, size_t e) {
      uint32_t* ziel = b.summe.get();
      for (size_t i = anf; i < e; ++i) {
        uint64_t s = 0;
        for (const Histogramm& h : hist) {
          const uint16_t* c = reinterpret_cast<const uint16_t*>(h.get());
          s += (uint64_t(c[woerter + i]) << 16) + c[i];
        }
        ziel[i] = static_cast<uint32_t>(std::min<uint64_t>(s, kGrenze_Zahl));
      }
    });
    hist[0] = std::move(b.summe);
  } else if (hist.size() > 1) {
    std::vector<std::thread> merge;
    const size_t teil = ((woerter + threads - 1) / threads + 3) / 4 * 4;
    for (int t = 0; t < threads; ++t) {
      merge.emplace_back([&, t] {
        const size_t anf = std::min(woerter, t * teil), e = std::min(woerter, anf + teil);
        uint32_t* ziel = hist[0].get();
        if (!k.rgb) {
          for (size_t i = anf; i < e; ++i) {
            uint64_t s = ziel[i];
            for (size_t h = 1; h < hist.size(); ++h) s += hist[h][i];
            ziel[i] = static_cast<uint32_t>(std::min<uint64_t>(s, kGrenze_Zahl));
          }
          return;
        }
        // n, r, g, b together: a cell beyond the limit is scaled down whole, keeping its mean.
        for (size_t i = anf; i < e; i += 4) {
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
  hist.resize(1);
}

// A band's histograms made and filled by the chaos game.
Render_Ergebnis Band_Zeichnen(const Auftrag& a, int nummer, Band& b, uint64_t& treffer) {
  if (!Band_Anlegen(a, nummer, b)) return Render_Ergebnis::KeinSpeicher;
  return Chaosspiel_Laufen(a, b, treffer) ? Render_Ergebnis::Fertig : Render_Ergebnis::Abgebrochen;
}

}  // namespace

namespace {

// The render of an Auftrag made: its plan, histograms, passes and shading.
Render_Ergebnis Rendern(Auftrag& a, const Attraktor_Modell& m, const Palette_RGB& palette, const Render_Optionen& opt,
                        std::vector<uint8_t>& rgb, uint64_t* schritte_gesamt) {
  if (schritte_gesamt) *schritte_gesamt = 0;
  // Refused before anything is allocated: a picture the machine cannot hold ends with a message,
  // not with the system taking the process away halfway.
  if (a.plan.speicher > Render_Speicher_Max(opt)) return Render_Ergebnis::KeinSpeicher;
  if (!Bild_Anlegen(a, rgb)) return Render_Ergebnis::KeinSpeicher;
  // The shading writes every pixel; the background is filled in only where it does not run.
  if (Attraktor_leer(m) || a.breite == 0 || a.hoehe == 0) {
    Hintergrund_Fuellen(a, rgb);
    return Render_Ergebnis::Leer;
  }

  a.schatten.slot_farbe.assign(a.k.slots, Farbe_RGB{});
  for (const auto& f : a.k.fkt)
    if (!a.k.rgb && f.slot < a.k.slots) a.schatten.slot_farbe[f.slot] = palette[f.farbe];
  // The samples of the regions drawn (steps go round the regions in turn): the tone's mean.
  size_t gezeichnet = 0;
  for (int r : a.k.zyklus) gezeichnet += a.k.b[r].zeichnen ? 1 : 0;
  a.schatten.proben = a.k.zyklus.empty() ? 0 : a.plan.gesamt / a.k.zyklus.size() * gezeichnet;
  Statistik_Beginnen(a);
  // A render that ends early leaves the background, which the shading would have covered.
  auto ende = [&](Render_Ergebnis e) {
    Hintergrund_Fuellen(a, rgb);
    return e;
  };
  // The tone is full at the density of the picture's densest subpixels, known in bands only once
  // every band is drawn: a first round of passes gathers their counts (its own rows each), the
  // second shades. The same picture as in one pass, in more time.
  if (a.plan.durchgaenge > 1) {
    a.runden = 2;
    Dichte_Verteilung v;
    for (int nummer = 0; nummer < a.plan.durchgaenge; ++nummer) {
      Band b;
      uint64_t treffer = 0;
      if (const Render_Ergebnis e = Band_Zeichnen(a, nummer, b, treffer); e != Render_Ergebnis::Fertig) return ende(e);
      Histogramme_Mischen(a, b);
      const int ss = a.schatten.e.ueberabtastung;
      const size_t vor = size_t(b.y0 * ss - b.h0) * size_t(a.W), eigen = size_t(b.y1 - b.y0) * ss * size_t(a.W);
      Dichte_Zaehlen(a.k, b.hist[0].get() + vor * (a.k.rgb ? 4 : a.k.slots), eigen, a.plan.threads, v);
    }
    a.schatten.bezug = Dichte_Bezug(v);
    a.runde = 1;
  }
  using Sek = std::chrono::duration<double>;
  // Every hit in the picture, for its mean density: counted by the buffers in the first pass
  // (every pass sees the same hits), else read from the histogram.
  uint64_t treffer_bild = 0;

  for (int nummer = 0; nummer < a.plan.durchgaenge; ++nummer) {
    const auto t_start = std::chrono::steady_clock::now();
    Band b;
    uint64_t treffer = 0;
    if (const Render_Ergebnis e = Band_Zeichnen(a, nummer, b, treffer); e != Render_Ergebnis::Fertig) return ende(e);
    const auto t_gezeichnet = std::chrono::steady_clock::now();
    Histogramme_Mischen(a, b);
    if (nummer == 0)
      treffer_bild = a.plan.gepuffert ? treffer
                                      : Histogramm_Treffer(a.k, b.hist[0].get(), size_t(a.W) * size_t(a.H),
                                                           a.plan.threads);
    const auto t_gemischt = std::chrono::steady_clock::now();
    try {
      Schattieren_Band(a.k, b.hist[0].get(), b.h0, b.h1, a.breite, a.hoehe, treffer_bild, a.schatten, rgb.data(), b.y0,
                       b.y1, a.plan.threads, true);
    } catch (const std::bad_alloc&) {
      return ende(Render_Ergebnis::KeinSpeicher);
    }
    if (opt.statistik) {
      Render_Statistik& st = *opt.statistik;
      st.sek_zeichnen += Sek(t_gezeichnet - t_start).count();
      st.sek_mischen += Sek(t_gemischt - t_gezeichnet).count();
      st.sek_schatten += Sek(std::chrono::steady_clock::now() - t_gemischt).count();
    }
  }
  if (schritte_gesamt) *schritte_gesamt = a.plan.gesamt;
  if (opt.fortschritt) opt.fortschritt(1.0);
  return Render_Ergebnis::Fertig;
}

// Kernels that can fill one histogram: the same cells, slots and way of counting.
bool Kerne_Passen(const Kern& a, const Kern& b) {
  return a.zellen == b.zellen && a.slots == b.slots && a.rgb == b.rgb && a.einzel == b.einzel &&
         a.mischen == b.mischen && a.palette_mischen == b.palette_mischen && a.b.size() == b.b.size() &&
         a.zyklus == b.zyklus && a.fkt.size() == b.fkt.size();
}

}  // namespace

Render_Ergebnis Attraktor_Rendern(const Attraktor_Modell& m, const Bild_Abbildung& abbildung,
                                  const Palette_RGB& palette, const Render_Optionen& opt,
                                  std::vector<uint8_t>& rgb, uint64_t* schritte_gesamt) {
  Auftrag a(m, abbildung, palette, opt);
  return Rendern(a, m, palette, opt, rgb, schritte_gesamt);
}

std::optional<Render_Ergebnis> Attraktor_Rendern_Zeitproben(const std::vector<Render_Zeitprobe>& proben,
                                                            const Palette_RGB& palette, const Render_Optionen& opt,
                                                            std::vector<uint8_t>& rgb) {
  if (proben.empty()) return std::nullopt;
  // The middle sample plans the render and gives the shading its colours.
  const Render_Zeitprobe& mitte = proben[proben.size() / 2];
  Auftrag a(*mitte.m, mitte.abbildung, palette, opt);
  if (proben.size() > 1) {
    for (const Render_Zeitprobe& p : proben) {
      if (p.abbildung.breite != mitte.abbildung.breite || p.abbildung.hoehe != mitte.abbildung.hoehe)
        return std::nullopt;
      a.proben_k.push_back(
          Kern_bauen(*p.m, p.abbildung, a.schatten.e.ueberabtastung, &palette, a.schatten.e.mischung, a.schatten.e.mischraum));
      if (!Kerne_Passen(a.k, a.proben_k.back())) return std::nullopt;
      const Kern& kp = a.proben_k.back();
      a.proben_lauf.push_back(a.plan.gepuffert ? Lauf_waehlen_Puffer(kp)
                                               : Lauf_waehlen(kp, a.plan.geteilt, a.plan.gesamt, a.plan.spaet));
    }
    // Every sample its share of the pieces: at least one piece each, their number a multiple of
    // the samples'.
    const uint64_t n = proben.size();
    Plan& p = a.plan;
    p.stuecke = (std::max(p.stuecke, n) + n - 1) / n * n;
    p.stueck = (p.gesamt + p.stuecke - 1) / p.stuecke;
  }
  return Rendern(a, *mitte.m, palette, opt, rgb, nullptr);
}

Render_Ergebnis Attraktor_Rendern(const Attraktor_Modell& m, const Kamera& kamera, const Palette_RGB& palette,
                                  const Render_Optionen& opt, std::vector<uint8_t>& rgb, uint64_t* schritte_gesamt) {
  return Attraktor_Rendern(m, Abbildung_Kamera(m, kamera), palette, opt, rgb, schritte_gesamt);
}

// The flame renderers' tone for our look ---------------------------------------------------------

Flam3_Angleichung Flam3_Angleichen(const Attraktor_Modell& m, const Kamera& kamera, const Palette_RGB& palette,
                                   const Bild_Einstellungen& e, int threads) {
  Flam3_Angleichung ergebnis{e.helligkeit, 1.0};
  if (!Bild_Einstellungen_Gueltig(e) || kamera.breite <= 0 || kamera.hoehe <= 0 || Attraktor_leer(m))
    return ergebnis;
  // A smaller picture of the same view: the tones compare by densities per unit of the plane
  // and against the picture's mean, neither of which the resolution moves much.
  constexpr double kPixel = 60000;
  Kamera k = kamera;
  const double px = double(k.breite) * double(k.hoehe);
  if (px > kPixel) {
    const double f = std::sqrt(kPixel / px);
    k = Kamera_Einpassen(kamera, std::max(1, int(std::lround(k.breite * f))), std::max(1, int(std::lround(k.hoehe * f))));
  }
  Bild_Einstellungen wir = e;
  wir.ton = Bild_Ton::Farnwerk;
  if (wir.hintergrund == Bild_Hintergrund::Transparent) wir.hintergrund = Bild_Hintergrund::Palette;
  // Both tones are measured on the same cells, so the estimator, which spreads the same ink for
  // either, is left out: the many shadings of the search stay quick.
  wir.schaetzer = 0;
  const Bild_Abbildung abb = Abbildung_Kamera(m, k);
  const Kern kern = Kern_bauen(m, abb, wir.ueberabtastung, &palette, wir.mischung, wir.mischraum);
  if (kern.zyklus.empty()) return ergebnis;
  // The picture's quality, at most a few million samples, in pieces of fixed seeds added into one
  // shared histogram: the sums do not depend on who ran which piece.
  constexpr int kStuecke = 16;
  const uint64_t gesamt = uint64_t(std::clamp(e.qualitaet * double(k.breite) * double(k.hoehe), 2e5, 3e6));
  const size_t woerter = kern.zellen * kern.slots;
  std::vector<uint32_t> hist(woerter, 0);
  const Lauf_Fn lauf = Lauf_waehlen(kern, true, kGrenze_Zahl);
  if (threads <= 0) threads = static_cast<int>(std::max(1u, std::min(8u, std::thread::hardware_concurrency())));
  Parallel_Stuecke(threads, kStuecke, [&](size_t s) {
    Kern_Zustand z;
    Zustand_Start(kern, z, 0x5EED0000ull + s);
    Vorlauf(kern, z);
    lauf(kern, z, gesamt / kStuecke, hist.data());
  });

  Schattierung sch;
  sch.e = wir;
  sch.hg = Hintergrund_Farbe(wir, palette);
  sch.flaeche = abb.flaeche;
  std::vector<Farbe_RGB> slot(kern.slots, Farbe_RGB{});
  for (const auto& f : kern.fkt)
    if (!kern.rgb && f.slot < kern.slots) slot[f.slot] = palette[f.farbe];
  sch.slot_farbe = slot;
  size_t gezeichnet = 0;
  for (int r : kern.zyklus) gezeichnet += kern.b[r].zeichnen ? 1 : 0;
  sch.proben = gesamt / kStuecke * kStuecke / kern.zyklus.size() * gezeichnet;
  std::vector<uint8_t> unser, ihr;
  Schattieren(kern, hist.data(), k.breite, k.hoehe, sch, unser, threads);
  const int hg[3] = {sch.hg.r, sch.hg.g, sch.hg.b};
  auto Abstand = [&](const std::vector<uint8_t>& p, size_t i) {
    int d = 0;
    for (int c = 0; c < 3; ++c) d += std::abs(int(p[3 * i + c]) - hg[c]);
    return d;
  };
  // Our ink: the pixels that stand out from the ground, their mean departure and colour.
  std::vector<size_t> tinte;
  double ziel = 0, farbe[3] = {0, 0, 0};
  for (size_t i = 0; i < unser.size() / 3; ++i)
    if (const int d = Abstand(unser, i); d > 30) {
      tinte.push_back(i);
      ziel += d;
      for (int c = 0; c < 3; ++c) farbe[c] += unser[3 * i + c];
    }
  if (tinte.empty()) return ergebnis;
  const double n = double(tinte.size());
  ziel /= n;
  for (double& c : farbe) c /= n;

  // Their picture with the palette darkened by f (the colour sums scale with it).
  sch.e.ton = Bild_Ton::Flam3;
  std::vector<uint32_t> dunkel;
  double dunkel_f = -1;
  auto Ihres = [&](double f, double h) {
    sch.e.helligkeit = h;
    const uint32_t* q = hist.data();
    if (f != 1 && kern.rgb) {
      if (dunkel_f != f) {
        dunkel = hist;
        for (size_t i = 0; i < dunkel.size(); i += 4)
          for (int c = 1; c < 4; ++c) dunkel[i + c] = static_cast<uint32_t>(std::lround(dunkel[i + c] * f));
        dunkel_f = f;
      }
      q = dunkel.data();
    }
    for (size_t s = 0; s < slot.size(); ++s)
      sch.slot_farbe[s] = {static_cast<uint8_t>(std::lround(slot[s].r * f)), static_cast<uint8_t>(std::lround(slot[s].g * f)),
                           static_cast<uint8_t>(std::lround(slot[s].b * f))};
    Schattieren(kern, const_cast<uint32_t*>(q), k.breite, k.hoehe, sch, ihr, threads);
  };
  // The brightness for f: their picture departs from the ground as it rises until its densest
  // parts pass full and clip back towards light, so the least brightness that departs as far as
  // ours is sought: doubled from the lowest until it does, then halved in logarithm; how far
  // their mean colour then lies from ours.
  auto Abweichung = [&](double f, double h) {
    Ihres(f, h);
    double d = 0;
    for (size_t i : tinte) d += Abstand(ihr, i);
    return d / n;
  };
  // Each search starts a little below the brightness the one before found, where that still
  // departs less than ours; from the lowest when it does not, or when nothing above departs as
  // far (its densest parts already clipping back).
  const double unten = std::log(Bild_Helligkeit.lo), oben = std::log(Bild_Helligkeit.hi);
  double zuletzt = unten;
  auto Passen = [&](double f, double& h) {
    double lo = std::max(unten, zuletzt - 2 * std::log(2.0));
    if (lo > unten && Abweichung(f, std::exp(lo)) >= ziel) lo = unten;
    double hi = lo;
    while (hi < oben && Abweichung(f, std::exp(hi)) < ziel) lo = hi, hi += std::log(2.0);
    if (hi >= oben && lo > unten && zuletzt > unten) {
      lo = hi = unten;
      while (hi < oben && Abweichung(f, std::exp(hi)) < ziel) lo = hi, hi += std::log(2.0);
    }
    for (int schritt = 0; schritt < 8 && hi > lo; ++schritt) {
      const double mitte = (lo + hi) / 2;
      (Abweichung(f, std::exp(mitte)) < ziel ? lo : hi) = mitte;
    }
    h = std::clamp(std::exp((lo + hi) / 2), Bild_Helligkeit.lo, Bild_Helligkeit.hi);
    if (hi < oben) zuletzt = std::log(h);
    Ihres(f, h);
    double m[3] = {0, 0, 0};
    for (size_t i : tinte)
      for (int c = 0; c < 3; ++c) m[c] += ihr[3 * i + c];
    double fehler = 0;
    for (int c = 0; c < 3; ++c) fehler = std::max(fehler, std::fabs(m[c] / n - farbe[c]));
    return fehler;
  };
  // On a light ground our dense ink grows deeper than its colour, which their tone never does:
  // a darker palette lets it. The darkening is sought on a coarse grid, then refined about the
  // best; none where none helps.
  double h1 = e.helligkeit;
  double beste = Passen(1, h1);
  ergebnis = {h1, 1.0};
  double f_beste = 1;
  for (double f = 0.9; f > 0.35; f -= 0.1) {
    double h = 0;
    if (const double fehler = Passen(f, h); fehler + 1 < beste) beste = fehler, ergebnis = {h, f}, f_beste = f;
  }
  for (double schritt : {0.05, 0.025}) {
    const double mitte = f_beste;
    for (double f : {mitte - schritt, mitte + schritt}) {
      double h = 0;
      if (f >= 1 || f < 0.3) continue;
      if (const double fehler = Passen(f, h); fehler < beste) beste = fehler, ergebnis = {h, f}, f_beste = f;
    }
  }
  return ergebnis;
}

}  // namespace farnwerk
