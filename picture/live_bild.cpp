// The live picture's conductor and workers.
// Sections: the job; the conductor (passes and frames); the workers; the caller's side.
#include "picture/live_bild.h"

#include <algorithm>
#include <cmath>

#include "picture/chaosspiel.h"
#include "picture/rendern.h"
#include "picture/schattierung.h"

namespace farnwerk {

// ---- the job ----

struct Live_Bild::Job {
  Live_Auftrag a;
  uint64_t nummer = 0;
  Kern k;
  Schattierung s;
  Lauf_Fn lauf = nullptr;
  std::vector<uint32_t> hist;  // shared by the workers, added to atomically
  uint64_t gesamt = 0;         // steps at rest
  uint64_t stuecke = 0;        // pieces at rest
  uint64_t fertig = 0;         // pieces in the histogram
  bool gebaut = false;         // kernel and shading set up (under the lock)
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

}  // namespace

Live_Bild::Live_Bild(int threads) {
  if (threads <= 0) threads = static_cast<int>(std::thread::hardware_concurrency()) - 1;
  threads = std::clamp(threads, 1, 256);
  for (int t = 0; t < threads; ++t) arbeiter_.emplace_back([this] { Arbeiter(); });
  dirigent_ = std::thread([this] { Dirigent(); });
}

Live_Bild::~Live_Bild() {
  {
    std::lock_guard<std::mutex> l(mx_);
    ende_ = true;
    abbruch_ = true;
  }
  cv_.notify_all();
  cv_pass_.notify_all();
  dirigent_.join();
  for (auto& t : arbeiter_) t.join();
}

// ---- the conductor ----

void Live_Bild::Zeigen(Job& j, bool fertig) {
  // Shaded outside the lock from a copy of the settings, so a caller is never held up by it.
  Schattierung s;
  {
    std::lock_guard<std::mutex> l(mx_);
    s = j.s;
  }
  Live_Stand st;
  const int b = j.a.abbildung.breite, h = j.a.abbildung.hoehe;
  Schattieren(j.k, j.hist.data(), b, h, s, st.rgb, Threads());
  uint64_t n = 0;
  for (size_t i = 0; i < j.k.zellen; ++i) {
    const uint32_t* c = &j.hist[i * j.k.slots];
    if (j.k.rgb ? c[0] != 0 : std::any_of(c, c + j.k.slots, [](uint32_t v) { return v != 0; })) ++n;
  }
  st.breite = b;
  st.hoehe = h;
  st.hg = s.hg;
  st.pixel = n;
  st.auftrag = j.nummer;
  st.fertig = fertig;
  std::lock_guard<std::mutex> l(mx_);
  if (abbruch_ || laeuft_.get() != &j) return;
  stand_ = std::move(st);
  stand_neu_ = true;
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
    j->lauf = Lauf_waehlen(j->k, true, kGrenze_Zahl);
    j->hist.assign(j->k.zellen * j->k.slots, 0);
    const double q = std::isfinite(j->a.qualitaet) && j->a.qualitaet > 0 ? j->a.qualitaet : 1;
    j->gesamt = static_cast<uint64_t>(q * double(j->k.zellen));
    j->stuecke = (j->gesamt + Live_Stueck - 1) / Live_Stueck;
    const double g = std::isfinite(j->a.grob) && j->a.grob > 0 ? std::min(j->a.grob, q) : q;
    const uint64_t grob = std::clamp<uint64_t>(
        (static_cast<uint64_t>(g * double(j->k.zellen)) + Live_Stueck - 1) / Live_Stueck, 1, std::max<uint64_t>(1, j->stuecke));
    l.lock();
    // The settings as they are now: a reshading may have come in meanwhile.
    Schatten_Setzen(j->s, j->a.einstellungen, j->a.palette, j->k);
    j->gebaut = true;
    if (Attraktor_leer(j->a.modell) || j->k.zellen == 0) {
      if (laeuft_ == j && !abbruch_) ruht_ = true;
      continue;
    }
    while (j->fertig < j->stuecke && !abbruch_ && !ende_) {
      const uint64_t bis = j->fertig == 0 ? grob : std::min(j->stuecke, std::max(j->fertig + 1, j->fertig * 2));
      pass_job_ = j;
      pass_bis_ = bis;
      pass_naechstes_ = j->fertig;
      pass_offen_ = static_cast<int>(arbeiter_.size());
      ++pass_;
      cv_pass_.notify_all();
      cv_pass_.wait(l, [&] { return pass_offen_ == 0; });
      pass_job_.reset();
      if (abbruch_ || ende_) break;
      j->fertig = bis;
      const bool fertig = bis == j->stuecke;
      l.unlock();
      Zeigen(*j, fertig);
      l.lock();
    }
    if (laeuft_ == j && !abbruch_ && j->fertig == j->stuecke) ruht_ = true;
  }
}

// ---- the workers ----

void Live_Bild::Arbeiter() {
  std::unique_lock<std::mutex> l(mx_);
  uint64_t gesehen = 0;
  for (;;) {
    cv_pass_.wait(l, [&] { return ende_ || pass_ != gesehen; });
    if (ende_) return;
    gesehen = pass_;
    const std::shared_ptr<Job> j = pass_job_;
    const uint64_t bis = pass_bis_;
    l.unlock();
    Kern_Zustand z;
    while (j && !abbruch_) {
      const uint64_t s = pass_naechstes_.fetch_add(1);
      if (s >= bis) break;
      // Seeded by its number, as the renderer seeds its pieces.
      Zustand_Start(j->k, z, j->a.seed * 0x9E3779B97F4A7C15ull + s);
      Vorlauf(j->k, z);
      const uint64_t n = std::min(Live_Stueck, j->gesamt - s * Live_Stueck);
      j->lauf(j->k, z, n, j->hist.data());
      schritte_ += n;
    }
    l.lock();
    if (--pass_offen_ == 0) cv_pass_.notify_all();
  }
}

// ---- the caller's side ----

uint64_t Live_Bild::Setzen(Live_Auftrag auftrag) {
  auto j = std::make_shared<Job>();
  j->a = std::move(auftrag);
  std::lock_guard<std::mutex> l(mx_);
  j->nummer = ++nummer_;
  neu_ = std::move(j);
  abbruch_ = true;  // the pass in flight ends; the conductor takes the new job next
  stand_neu_ = false;
  ruht_ = false;
  cv_.notify_all();
  return nummer_;
}

void Live_Bild::Anhalten() {
  std::lock_guard<std::mutex> l(mx_);
  neu_.reset();
  laeuft_.reset();
  abbruch_ = true;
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
  if (!ruht_) return true;  // the next pass shades with them
  // At rest the histogram is still: shade it now, so the change shows at once.
  Live_Stand st;
  Schattieren(j->k, j->hist.data(), j->a.abbildung.breite, j->a.abbildung.hoehe, j->s, st.rgb, Threads());
  st.breite = j->a.abbildung.breite;
  st.hoehe = j->a.abbildung.hoehe;
  st.hg = j->s.hg;
  st.pixel = stand_.auftrag == j->nummer ? stand_.pixel : 0;
  st.auftrag = j->nummer;
  st.fertig = true;
  stand_ = std::move(st);
  stand_neu_ = true;
  return true;
}

bool Live_Bild::Holen(Live_Stand& out) {
  std::lock_guard<std::mutex> l(mx_);
  if (!stand_neu_) return false;
  out = stand_;  // kept: a later reshading at rest reads its pixel count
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
