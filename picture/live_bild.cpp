// The live picture's conductor, workers and shader.
//
//   The job            Gleicher_Kern, Live_Bild
//   The conductor      Summieren, Dirigent
//   The workers        Arbeiter
//   The shader         Schattieren_Zu, Schattierer
//   The caller's side  Setzen, Anhalten, Neu_Schattieren, Holen, Fertig, Ruht
#include "picture/live_bild.h"

#include <algorithm>
#include <chrono>
#include <cmath>

#include <sched.h>

#include "picture/chaosspiel.h"
#include "picture/rendern.h"
#include "picture/schattierung.h"

namespace farnwerk {

// The job ----------------------------------------------------------------------------------------

struct Live_Bild::Job {
  Live_Auftrag a;
  uint64_t nummer = 0;
  uint64_t halt = 0;   // halt_ when it was set
  Kern k;
  Schattierung s;      // under the lock once gebaut
  Lauf_Fn lauf = nullptr;
  size_t woerter = 0;  // 32-bit words of a histogram
  uint64_t gesamt = 0; // steps at rest
  uint64_t stuecke = 0;  // pieces at rest
  uint64_t fertig = 0;   // pieces summed
  bool gebaut = false;   // kernel and shading set up (under the lock)
  uint64_t aussehen = 0; // reshadings: a frame shaded in an older look is dropped
  std::shared_ptr<const std::vector<uint32_t>> summe;  // the last pass's sum
};

bool Gleicher_Kern(const Bild_Einstellungen& a, const Bild_Einstellungen& b) {
  // What Kern_bauen reads of the settings; the rest is the shading's.
  return a.mischung == b.mischung && a.mischraum == b.mischraum && a.ueberabtastung == b.ueberabtastung;
}

namespace {

void Schatten_Setzen(Schattierung& s, const Bild_Einstellungen& e, const Palette_RGB& pal, const Kern& k) {
  s.e = e;
  s.hg = Hintergrund_Farbe(e, pal);
  s.slot_farbe.assign(k.slots, Farbe_RGB{});
  for (const auto& f : k.fkt)
    if (!k.rgb && f.slot < k.slots) s.slot_farbe[f.slot] = pal[f.farbe];
}

// The cores this process may run on (its affinity, as taskset or a container sets it).
int Kerne() {
#if !defined(__EMSCRIPTEN__)  // a browser has no affinity: its count is the page's
  cpu_set_t satz;
  if (sched_getaffinity(0, sizeof satz, &satz) == 0) return std::max(1, CPU_COUNT(&satz));
#endif
  return static_cast<int>(std::max(1u, std::thread::hardware_concurrency()));
}

// Threads of one shading: a few, beside the workers' next pass.
constexpr int kSchatten_Threads = 4;
// Pieces of a coarse pass per worker taking part.
constexpr uint64_t kStuecke_Je_Teilnehmer = 8;
// How long after its coarse pass a job waits for a newer one before it is refined: longer than
// the time between two motions of a moving hand.
constexpr auto kRuhe_Pause = std::chrono::milliseconds(25);

}  // namespace

Live_Bild::Live_Bild(int threads) {
  // One core is left to the program, whose drag must never wait for the picture.
  if (threads <= 0) threads = Kerne() - 1;
  threads = std::clamp(threads, 1, 256);
  privat_.resize(size_t(threads));
  privat_auftrag_.assign(size_t(threads), 0);
  for (int t = 0; t < threads; ++t) arbeiter_.emplace_back([this, t] { Arbeiter(t); });
  dirigent_ = std::thread([this] { Dirigent(); });
  schattierer_ = std::thread([this] { Schattierer(); });
}

Live_Bild::~Live_Bild() {
  {
    std::lock_guard<std::mutex> l(mx_);
    ende_ = true;
    abbruch_ = true;
  }
  cv_.notify_all();
  cv_pass_.notify_all();
  cv_schatten_.notify_all();
  dirigent_.join();
  schattierer_.join();
  for (auto& t : arbeiter_) t.join();
}

// The conductor ----------------------------------------------------------------------------------

// The samples of the regions drawn in a job's first pieces (steps go round the regions in turn).
uint64_t Live_Bild::Proben(const Job& j, uint64_t stuecke) {
  const uint64_t schritte = std::min(j.gesamt, stuecke * Live_Stueck);
  size_t gezeichnet = 0;
  for (int r : j.k.zyklus) gezeichnet += j.k.b[size_t(r)].zeichnen ? 1 : 0;
  return j.k.zyklus.empty() ? 0 : schritte / j.k.zyklus.size() * gezeichnet;
}

std::shared_ptr<const std::vector<uint32_t>> Live_Bild::Summieren(const Job& j) {
  const Kern& k = j.k;
  auto summe = std::make_shared<std::vector<uint32_t>>(j.woerter);
  std::vector<const uint32_t*> quellen;
  for (size_t w = 0; w < privat_.size(); ++w)
    if (privat_auftrag_[w] == j.nummer && privat_[w].size() == j.woerter) quellen.push_back(privat_[w].data());
  Parallel(std::min(Threads(), kSchatten_Threads), k.zellen, [&](size_t a, size_t e) {
    uint32_t* ziel = summe->data();
    if (!k.rgb) {
      for (size_t i = a * k.slots; i < e * k.slots; ++i) {
        uint64_t s = 0;
        for (const uint32_t* q : quellen) s += q[i];
        ziel[i] = static_cast<uint32_t>(std::min<uint64_t>(s, kGrenze_Zahl));
      }
      return;
    }
    // n, r, g, b together: a cell beyond the limit is scaled down whole, keeping its mean.
    for (size_t i = a * 4; i < e * 4; i += 4) {
      uint64_t s[4] = {0, 0, 0, 0};
      for (const uint32_t* q : quellen)
        for (int c = 0; c < 4; ++c) s[c] += q[i + c];
      const double f = s[0] > kGrenze_RGB ? double(kGrenze_RGB) / double(s[0]) : 1.0;
      for (int c = 0; c < 4; ++c) ziel[i + c] = static_cast<uint32_t>(double(s[c]) * f);
    }
  });
  return summe;
}

void Live_Bild::Dirigent() {
  std::unique_lock<std::mutex> l(mx_);
  for (;;) {
    cv_.wait(l, [&] { return ende_ || neu_ != nullptr; });
    if (ende_) return;
    std::shared_ptr<Job> j = std::move(neu_);
    neu_.reset();
    abbruch_ = false;
    laeuft_ = j;
    ruht_ = false;
    const Bild_Einstellungen e = j->a.einstellungen;
    l.unlock();
    // The kernel is built here, off the caller's thread.
    j->k = Kern_bauen(j->a.modell, j->a.abbildung, 1.0, &j->a.palette, e.mischung, e.mischraum);
    // Each worker counts into a histogram of its own (shared cells would bounce between the
    // cores at every hit of a dense spot); each pass's end sums them.
    j->lauf = Lauf_waehlen(j->k, false, kGrenze_Zahl);
    j->woerter = j->k.zellen * j->k.slots;
    const double q = std::isfinite(j->a.qualitaet) && j->a.qualitaet > 0 ? j->a.qualitaet : 1;
    j->gesamt = static_cast<uint64_t>(q * double(j->k.zellen));
    j->stuecke = (j->gesamt + Live_Stueck - 1) / Live_Stueck;
    const double g = std::isfinite(j->a.grob) && j->a.grob > 0 ? std::min(j->a.grob, q) : q;
    const uint64_t grob = std::clamp<uint64_t>(
        (static_cast<uint64_t>(g * double(j->k.zellen)) + Live_Stueck - 1) / Live_Stueck, 1,
        std::max<uint64_t>(1, j->stuecke));
    l.lock();
    // The settings as they are now: a reshading may have come in meanwhile.
    Schatten_Setzen(j->s, j->a.einstellungen, j->a.palette, j->k);
    j->s.flaeche = j->a.abbildung.flaeche;
    j->gebaut = true;
    if (Attraktor_leer(j->a.modell) || j->k.zellen == 0 || j->stuecke == 0) {
      if (laeuft_ == j && !abbruch_) ruht_ = true;
      continue;
    }
    while (j->fertig < j->stuecke && !ende_) {
      const bool abbrechbar = j->fertig > 0;
      // Refined only once the hand rests: while it moves, a newer job comes within a motion's
      // time, and its coarse frame is worth more than a finer one of a state already left.
      if (j->fertig == grob) cv_.wait_for(l, kRuhe_Pause, [&] { return ende_ || neu_ != nullptr; });
      if (abbrechbar && abbruch_) break;
      const uint64_t bis = j->fertig == 0 ? grob : std::min(j->stuecke, std::max(j->fertig + 1, j->fertig * 2));
      pass_job_ = j;
      pass_bis_ = bis;
      pass_abbrechbar_ = abbrechbar;
      // The coarse pass on a few workers: each one that takes part clears and sums a histogram
      // of the whole picture, which costs more than a few pieces gain.
      pass_teilnehmer_ = abbrechbar ? Threads()
                                    : static_cast<int>(std::clamp<uint64_t>((bis + kStuecke_Je_Teilnehmer - 1) /
                                                                                kStuecke_Je_Teilnehmer,
                                                                            1, uint64_t(Threads())));
      pass_naechstes_ = j->fertig;
      pass_offen_ = static_cast<int>(arbeiter_.size());
      ++pass_;
      cv_pass_.notify_all();
      cv_pass_.wait(l, [&] { return pass_offen_ == 0; });
      pass_job_.reset();
      if (ende_ || (abbrechbar && abbruch_)) break;
      j->fertig = bis;
      l.unlock();
      auto summe = Summieren(*j);
      l.lock();
      j->summe = summe;
      // The shader takes the newest sum; one it has not begun is replaced.
      schatten_neu_ = {j, std::move(summe), bis == j->stuecke, bis == grob && bis < j->stuecke, Proben(*j, bis)};
      cv_schatten_.notify_all();
    }
  }
}

// The workers ------------------------------------------------------------------------------------

void Live_Bild::Arbeiter(int id) {
  std::unique_lock<std::mutex> l(mx_);
  uint64_t gesehen = 0;
  uint64_t zuletzt = 0;  // the job its histogram counts for (by number: a new job may take an old one's address)
  for (;;) {
    cv_pass_.wait(l, [&] { return ende_ || pass_ != gesehen; });
    if (ende_) return;
    gesehen = pass_;
    const std::shared_ptr<Job> j = pass_job_;
    const uint64_t bis = pass_bis_;
    const bool abbrechbar = pass_abbrechbar_;
    const bool dabei = id < pass_teilnehmer_;
    l.unlock();
    std::vector<uint32_t>& hist = privat_[size_t(id)];
    if (j && dabei && j->nummer != zuletzt) {
      // A new job: this worker's histogram cleared by itself, so the clearing runs on all cores.
      hist.assign(j->woerter, 0);
      privat_auftrag_[size_t(id)] = j->nummer;
      zuletzt = j->nummer;
    }
    Kern_Zustand z;
    while (j && dabei && !ende_ && !(abbrechbar && abbruch_)) {
      const uint64_t s = pass_naechstes_.fetch_add(1);
      if (s >= bis) break;
      // Seeded by its number, as the renderer seeds its pieces.
      Zustand_Start(j->k, z, j->a.seed * 0x9E3779B97F4A7C15ull + s);
      Vorlauf(j->k, z);
      const uint64_t n = std::min(Live_Stueck, j->gesamt - s * Live_Stueck);
      j->lauf(j->k, z, n, hist.data());
      schritte_ += n;
    }
    l.lock();
    if (--pass_offen_ == 0) cv_pass_.notify_all();
  }
}

// The shader -------------------------------------------------------------------------------------

Live_Stand Live_Bild::Schattieren_Zu(const Job& j, const Schattierung& s, const std::vector<uint32_t>& summe,
                                      bool fertig, int threads) const {
  Live_Stand st;
  const int b = j.a.abbildung.breite, h = j.a.abbildung.hoehe;
  // Not overwritten: the sum stays for a reshading.
  Schattieren(j.k, const_cast<uint32_t*>(summe.data()), b, h, s, st.rgb, threads);
  uint64_t n = 0;
  for (size_t i = 0; i < j.k.zellen; ++i) {
    const uint32_t* c = &summe[i * j.k.slots];
    if (j.k.rgb ? c[0] != 0 : std::any_of(c, c + j.k.slots, [](uint32_t v) { return v != 0; })) ++n;
  }
  st.breite = b;
  st.hoehe = h;
  st.hg = s.hg;
  st.pixel = n;
  st.auftrag = j.nummer;
  st.fertig = fertig;
  return st;
}

void Live_Bild::Schattierer() {
  std::unique_lock<std::mutex> l(mx_);
  for (;;) {
    cv_schatten_.wait(l, [&] { return ende_ || schatten_neu_.job != nullptr; });
    if (ende_) return;
    const Schatten_Auftrag a = std::move(schatten_neu_);
    schatten_neu_ = {};
    Schattierung s = a.job->s;
    // The flame renderers' tone counts every sample taken, also those outside the work area, as
    // an export of the same view does.
    if (s.e.ton == Bild_Ton::Flam3) s.proben = a.proben;
    // A hand that moves sees the coarse frames: quick to shade, so the picture keeps up.
    if (a.grob) s.e.schaetzer = 0;
    const uint64_t aussehen = a.job->aussehen;
    l.unlock();
    Live_Stand st = Schattieren_Zu(*a.job, s, *a.summe, a.fertig, kSchatten_Threads);
    l.lock();
    if (a.job->halt != halt_ || a.job->aussehen != aussehen) continue;  // stopped or reshaded meanwhile
    // A frame newer than this one (a reshading at rest) stays.
    if (stand_neu_ && stand_.auftrag > st.auftrag) continue;
    stand_ = std::move(st);
    stand_neu_ = true;
    if (a.fertig && laeuft_ == a.job && neu_ == nullptr && schatten_neu_.job == nullptr) ruht_ = true;
  }
}

// The caller's side ------------------------------------------------------------------------------

uint64_t Live_Bild::Setzen(Live_Auftrag auftrag) {
  auto j = std::make_shared<Job>();
  j->a = std::move(auftrag);
  std::lock_guard<std::mutex> l(mx_);
  j->nummer = ++nummer_;
  j->halt = halt_;
  neu_ = std::move(j);
  abbruch_ = true;  // a refining pass in flight ends; the conductor takes the new job next
  ruht_ = false;
  cv_.notify_all();
  return nummer_;
}

void Live_Bild::Anhalten() {
  std::lock_guard<std::mutex> l(mx_);
  neu_.reset();
  laeuft_.reset();
  abbruch_ = true;
  ++halt_;
  schatten_neu_ = {};
  stand_neu_ = false;
  ruht_ = true;
}

bool Live_Bild::Neu_Schattieren(const Bild_Einstellungen& e) {
  std::unique_lock<std::mutex> l(mx_);
  const std::shared_ptr<Job> j = neu_ ? neu_ : laeuft_;
  if (!j) return false;
  if (!j->gebaut) {
    // Not set up yet: it starts with these settings.
    j->a.einstellungen = e;
    return true;
  }
  Schatten_Setzen(j->s, e, j->a.palette, j->k);
  j->a.einstellungen = e;
  ++j->aussehen;
  if (j->fertig < j->stuecke || !j->summe) return true;  // the next frame shades with them
  // All samples in: shaded now, so the change shows at once (a frame of the old look still in
  // the shader is dropped).
  schatten_neu_ = {};
  Schattierung sch = j->s;
  if (sch.e.ton == Bild_Ton::Flam3) sch.proben = Proben(*j, j->fertig);
  Live_Stand st = Schattieren_Zu(*j, sch, *j->summe, true, kSchatten_Threads);
  stand_ = std::move(st);
  stand_neu_ = true;
  ruht_ = true;
  return true;
}

bool Live_Bild::Holen(Live_Stand& out) {
  std::lock_guard<std::mutex> l(mx_);
  if (!stand_neu_) return false;
  out = stand_;
  stand_neu_ = false;
  return true;
}

bool Live_Bild::Fertig() const {
  std::lock_guard<std::mutex> l(mx_);
  return ruht_ && neu_ == nullptr;
}

bool Live_Bild::Ruht() const {
  std::lock_guard<std::mutex> l(mx_);
  return ruht_ && neu_ == nullptr && !stand_neu_;
}

}  // namespace farnwerk
