// The film's keyframes: order, structure check, stored form.
#include "model/film.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "model/bereich_speicher.h"
#include "model/ifs_def.h"
#include "platform/cp437.h"

namespace farnwerk {

// Keeps a film's keyframes sorted by time and of one region structure, and converts the film to
// bytes and back. Film_Setzen and Film_Zeit_Aendern both match times with a small tolerance and
// insert before the first later keyframe; Film_Setzen also compares structure through
// Film_Aufbau_Unterschied. Film_Dekodieren checks times, order and structure again on stored bytes
// and builds a separate film, which replaces the caller's only at the very end. The span and frame
// functions rely on the sorted order, since they read just the front and back keyframes.
Film Modell_Film;

void Film_Start() { Modell_Film = Film{}; }

// The picture frame is compared through its stored form, so two frames are equal exactly when they
// would be saved as the same bytes.
bool Schluesselbild::operator==(const Schluesselbild& o) const {
  std::vector<uint8_t> a, b;
  Ausschnitt_Kodieren(ausschnitt, a);
  Ausschnitt_Kodieren(o.ausschnitt, b);
  return zeit == o.zeit && bilder == o.bilder && a == b && bild == o.bild && umdrehungen == o.umdrehungen &&
         farbtempo == o.farbtempo;
}

// A map without an entry answers 0, which is unambiguous because the setter never stores a zero.
int Film_Umdrehungen_von(const Film_Umdrehungen& u, int bereich, int fkt) {
  for (const Film_Umdrehung& x : u.karten)
    if (x.bereich == bereich && x.fkt == fkt) return x.zahl;
  return 0;
}

// A position or function number that does not fit the entry's single byte is ignored without a
// message.
void Film_Umdrehungen_Setzen(Film_Umdrehungen& u, int bereich, int fkt, int zahl) {
  if (bereich < 0 || bereich > 255 || fkt < 0 || fkt > 255) return;
  // Clamping first keeps the casts to int16_t below lossless: 1200 becomes 999.
  zahl = std::clamp(zahl, -Film_Max_Umdrehungen, Film_Max_Umdrehungen);
  // Orders by region, then function. The search stops at the first entry that is not before the
  // wanted one, which is either that entry or the place to insert it: with (0,2) and (1,0)
  // present, (0,5) goes in before (1,0).
  auto vor = [&](const Film_Umdrehung& x) { return x.bereich < bereich || (x.bereich == bereich && x.fkt < fkt); };
  auto it = std::find_if_not(u.karten.begin(), u.karten.end(), vor);
  const bool da = it != u.karten.end() && it->bereich == bereich && it->fkt == fkt;
  if (zahl == 0) {
    if (da) u.karten.erase(it);
  } else if (da) {
    it->zahl = static_cast<int16_t>(zahl);
  } else {
    u.karten.insert(it, {static_cast<uint8_t>(bereich), static_cast<uint8_t>(fkt), static_cast<int16_t>(zahl)});
  }
}

bool Film::operator==(const Film& o) const {
  return bilder == o.bilder && schleife == o.schleife && schleife_dauer == o.schleife_dauer && fps == o.fps;
}

namespace {

// What the structure check reads of a region image.
struct Aufbau {
  char buchstabe = 0;
  struct Fkt {
    char bezug;
    bool linear;
  };
  std::vector<Fkt> fkt;
};

// Unpacks the image into a temporary record tree, copies out the few values the comparison needs
// and frees the tree again, so nothing in a points into it. On failure a is left as it was.
bool Aufbau_lesen(const std::vector<uint8_t>& bild, Aufbau& a) {
  Bereichs_Rec* r = Bereich_Bild_Lesen(bild.data(), static_cast<uint32_t>(bild.size()));
  if (!r) return false;
  a.buchstabe = r->Buchstabe;
  // The function slots run from 1 to 15, so the stored count is capped before it is used as an
  // index; empty slots are skipped.
  for (int j = 1; j <= r->Anzahl_Fkt && j <= 15; ++j)
    if (r->Funktion[j]) a.fkt.push_back({r->Funktion[j]->Bereich, r->Funktion[j]->Linear});
  Bereich_Baum_Freigeben(r);
  return true;
}

std::string Zahl(double v) {
  char t[32];
  std::snprintf(t, sizeof t, "%g", v);
  return t;
}

}  // namespace

// Returns at the first difference. The counts are compared before the elements, which keeps the
// shared indices i and j valid in both lists. Coefficients, angles and colours are not looked at,
// since keyframes may differ in them. An unreadable image counts as a difference, even against
// itself.
std::string Film_Aufbau_Unterschied(const std::vector<std::vector<uint8_t>>& erstes,
                                    const std::vector<std::vector<uint8_t>>& neues) {
  using platform::Cp437;
  if (erstes.size() != neues.size())
    return Cp437(std::to_string(neues.size()) + " statt " + std::to_string(erstes.size()) + " Bereiche");
  for (size_t i = 0; i < erstes.size(); ++i) {
    Aufbau a, b;
    if (!Aufbau_lesen(erstes[i], a) || !Aufbau_lesen(neues[i], b)) return Cp437("ein Bereich ist nicht lesbar");
    if (a.buchstabe != b.buchstabe)
      return Cp437("Bereich " + std::string(1, b.buchstabe) + " statt " + std::string(1, a.buchstabe) + " an Stelle " +
                   std::to_string(i + 1));
    const std::string L(1, a.buchstabe);
    if (a.fkt.size() != b.fkt.size())
      return Cp437("Bereich " + L + " hat " + std::to_string(b.fkt.size()) + " statt " + std::to_string(a.fkt.size()) +
                   " Funktionen");
    for (size_t j = 0; j < a.fkt.size(); ++j) {
      const std::string F = L + std::to_string(j + 1);
      if (a.fkt[j].bezug != b.fkt[j].bezug)
        return Cp437("Funktion " + F + " bildet aus " + std::string(1, b.fkt[j].bezug) + " statt aus " +
                     std::string(1, a.fkt[j].bezug) + " ab");
      if (a.fkt[j].linear != b.fkt[j].linear)
        return Cp437("Funktion " + F + " ist " + (b.fkt[j].linear ? "linear statt nichtlinear" : "nichtlinear statt linear"));
    }
  }
  return "";
}

namespace {

// The limits themselves are allowed; NaN and infinity are not.
bool Zeit_Gueltig(double t) { return std::isfinite(t) && t >= 0 && t <= Film_Max_Zeit; }

// Two keyframes closer than this are at one time (far below a frame at any rate we show).
bool Gleiche_Zeit(double a, double b) { return std::fabs(a - b) < 1e-6; }

}  // namespace

bool Film_Setzen(Film& f, const Schluesselbild& k, std::string& meldung) {
  using platform::Cp437;
  if (!Zeit_Gueltig(k.zeit)) {
    meldung = Cp437("Zeit 0 bis " + Zahl(Film_Max_Zeit) + " Sekunden");
    return false;
  }
  if (!Ausschnitt_Gueltig(k.ausschnitt) || !k.ausschnitt.gesetzt || !Bild_Einstellungen_Gueltig(k.bild)) {
    meldung = Cp437("Schlüsselbild ohne gültigen Bildausschnitt");
    return false;
  }
  // Against a keyframe that stays: the one replaced at this time does not count.
  for (const Schluesselbild& s : f.bilder) {
    // The film's single keyframe is being replaced, so none stays to compare with and the new one
    // may bring another structure.
    if (Gleiche_Zeit(s.zeit, k.zeit) && f.bilder.size() == 1) break;
    if (Gleiche_Zeit(s.zeit, k.zeit)) continue;
    const std::string u = Film_Aufbau_Unterschied(s.bilder, k.bilder);
    if (!u.empty()) {
      meldung = Cp437("Anderer Aufbau als die Schlüsselbilder: ") + u;
      return false;
    }
    // One comparison is enough, because the keyframes that stay already share one structure. With
    // keyframes at 0 and 2 s, setting one at 0 s skips the first and compares with the second.
    break;
  }
  auto it = std::find_if(f.bilder.begin(), f.bilder.end(), [&](const Schluesselbild& s) { return Gleiche_Zeit(s.zeit, k.zeit); });
  if (it != f.bilder.end()) {
    // Has to be picked before the assignment, which overwrites the old keyframe's turns.
    Film_Umdrehungen u = k.umdrehungen.leer() ? it->umdrehungen : k.umdrehungen;
    *it = k;
    it->umdrehungen = std::move(u);
    return true;
  }
  // Checked only once replacement is ruled out, so a full film still accepts a keyframe at an
  // existing time.
  if (f.bilder.size() >= Film_Max_Bilder) {
    meldung = Cp437("Höchstens " + std::to_string(Film_Max_Bilder) + " Schlüsselbilder");
    return false;
  }
  // Without a later keyframe this is end(), and the insertion appends.
  it = std::find_if(f.bilder.begin(), f.bilder.end(), [&](const Schluesselbild& s) { return s.zeit > k.zeit; });
  f.bilder.insert(it, k);
  return true;
}

// An index out of range returns false without touching meldung; the other refusals set it.
// Structure needs no check, as only the time changes.
bool Film_Zeit_Aendern(Film& f, size_t i, double zeit, std::string& meldung) {
  using platform::Cp437;
  if (i >= f.bilder.size()) return false;
  if (!Zeit_Gueltig(zeit)) {
    meldung = Cp437("Zeit 0 bis " + Zahl(Film_Max_Zeit) + " Sekunden");
    return false;
  }
  // Keyframe i itself is left out, so it can be moved by less than the tolerance.
  for (size_t j = 0; j < f.bilder.size(); ++j)
    if (j != i && Gleiche_Zeit(f.bilder[j].zeit, zeit)) {
      meldung = Cp437("Bei " + Zahl(zeit) + " s steht schon ein Schlüsselbild");
      return false;
    }
  // A copy, because the erase destroys the original. The new place is searched afterwards, since
  // erasing invalidates iterators from that position on.
  Schluesselbild k = f.bilder[i];
  k.zeit = zeit;
  f.bilder.erase(f.bilder.begin() + static_cast<long>(i));
  auto it = std::find_if(f.bilder.begin(), f.bilder.end(), [&](const Schluesselbild& s) { return s.zeit > zeit; });
  f.bilder.insert(it, std::move(k));
  return true;
}

void Film_Loeschen(Film& f, size_t i) {
  if (i < f.bilder.size()) f.bilder.erase(f.bilder.begin() + static_cast<long>(i));
}

// With the last keyframe at 10 s and a loop of 2 s the end is 12 s; without the loop it is 10 s.
double Film_Ende(const Film& f) {
  if (f.bilder.empty()) return 0;
  return f.bilder.back().zeit + (f.schleife ? f.schleife_dauer : 0);
}

// The first frame not before the first keyframe: 0.5 s at 25 fps gives 12.5, hence frame 13. The
// small subtraction stops a rounding error just above a whole number from skipping a frame.
int Film_Erstes(const Film& f, double fps) {
  if (f.bilder.empty()) return 0;
  return static_cast<int>(std::ceil(f.bilder.front().zeit * fps - 1e-6));
}

int Film_Letztes(const Film& f, double fps) {
  // Together with 0 from Film_Erstes, -1 makes an empty range, so a loop from first to last runs
  // zero times.
  if (f.bilder.empty()) return -1;
  // An end at 12 s and 30 fps gives 360: the last frame is 360 without a loop and 359 with one.
  const double ende = Film_Ende(f) * fps;
  // A loop's return is its first frame again.
  return f.schleife ? static_cast<int>(std::ceil(ende - 1e-6)) - 1 : static_cast<int>(std::floor(ende + 1e-6));
}

// Stored form ------------------------------------------------------------------------------------

namespace {

// Low byte first. Only 16 bits are written, so the value must fit them.
void Wort(std::vector<uint8_t>& d, size_t v) {
  d.push_back(static_cast<uint8_t>(v & 0xFF));
  d.push_back(static_cast<uint8_t>((v >> 8) & 0xFF));
}
void Dbl(std::vector<uint8_t>& d, double v) {
  uint8_t b[8];
  Double_Schreiben(v, b);
  d.insert(d.end(), b, b + 8);
}

// A cursor over the bytes whose failure sticks: after one read past the end every later read fails
// too, and numbers come back as 0. A caller can therefore read several fields and test ok once,
// but must do so before using a pointer from nimm.
struct Leser {
  const uint8_t* p;
  size_t n, o = 0;
  bool ok = true;
  const uint8_t* nimm(size_t k) {
    // o never passes n, so the subtraction cannot wrap, whereas o + k could with a huge k.
    if (!ok || n - o < k) {
      ok = false;
      return nullptr;
    }
    const uint8_t* r = p + o;
    o += k;
    return r;
  }
  size_t wort() {
    const uint8_t* q = nimm(2);
    return q ? size_t(q[0]) | size_t(q[1]) << 8 : 0;
  }
  double dbl() {
    const uint8_t* q = nimm(8);
    return q ? Double_Lesen(q) : 0;
  }
};

// The flags byte.
constexpr uint8_t kSchleife = 1, kMit_Umdrehungen = 2, kMit_Farbtempo = 4;

}  // namespace

// The flags hold for the whole film: if one keyframe has turns, each keyframe writes a turns
// section, those without any as zeros. A loop with turns but no speeds gets 1 | 2 = 3.
void Film_Kodieren(const Film& f, std::vector<uint8_t>& out) {
  const bool umdrehungen =
      std::any_of(f.bilder.begin(), f.bilder.end(), [](const Schluesselbild& k) { return !k.umdrehungen.leer(); });
  const bool tempo =
      std::any_of(f.bilder.begin(), f.bilder.end(), [](const Schluesselbild& k) { return Farbtempo_Eigene(k.farbtempo); });
  Wort(out, f.bilder.size());
  out.push_back(static_cast<uint8_t>((f.schleife ? kSchleife : 0) | (umdrehungen ? kMit_Umdrehungen : 0) |
                                     (tempo ? kMit_Farbtempo : 0)));
  Dbl(out, f.schleife_dauer);
  Dbl(out, f.fps);
  for (const Schluesselbild& k : f.bilder) {
    Dbl(out, k.zeit);
    // Encoded into a buffer of its own because the length goes in front.
    std::vector<uint8_t> e;
    Bild_Einstellungen_Kodieren(k.bild, e);
    Wort(out, e.size());
    out.insert(out.end(), e.begin(), e.end());
    Ausschnitt_Kodieren(k.ausschnitt, out);
    out.push_back(static_cast<uint8_t>(k.bilder.size()));
    for (const auto& b : k.bilder) {
      Wort(out, b.size());
      out.insert(out.end(), b.begin(), b.end());
    }
    if (umdrehungen) {
      // A negative count travels as its two's complement, -1 as FF FF, and the decoder's zahl
      // restores the sign.
      Wort(out, static_cast<uint16_t>(k.umdrehungen.kamera));
      Wort(out, k.umdrehungen.karten.size());
      for (const Film_Umdrehung& u : k.umdrehungen.karten) {
        out.push_back(u.bereich);
        out.push_back(u.fkt);
        Wort(out, static_cast<uint16_t>(u.zahl));
      }
    }
    if (tempo) Farbtempo_Kodieren(k.farbtempo, out);
  }
}

bool Film_Dekodieren(const uint8_t* d, size_t n, Film& f) {
  Leser l{d, n};
  Film neu;
  const size_t anzahl = l.wort();
  const uint8_t* s = l.nimm(1);
  const uint8_t art = s ? *s : 0;
  neu.schleife = (art & kSchleife) != 0;
  neu.schleife_dauer = l.dbl();
  neu.fps = l.dbl();
  // Unknown flag bits are refused, as the bytes they announce could not be placed. The negated
  // range tests also turn away NaN.
  if (!l.ok || anzahl > Film_Max_Bilder || (art & ~(kSchleife | kMit_Umdrehungen | kMit_Farbtempo)) != 0 || !(neu.schleife_dauer > 0 && neu.schleife_dauer <= Film_Max_Zeit) ||
      !(neu.fps > 0 && neu.fps <= Film_Max_Fps))
    return false;
  for (size_t i = 0; i < anzahl; ++i) {
    Schluesselbild k;
    k.zeit = l.dbl();
    const size_t el = l.wort();
    const uint8_t* e = l.nimm(el);
    const uint8_t* a = l.nimm(Ausschnitt_Groesse);
    const uint8_t* c = l.nimm(1);
    // l.ok is tested first; the short circuit keeps null pointers from being used after a failed
    // read.
    if (!l.ok || !Zeit_Gueltig(k.zeit) || !Bild_Einstellungen_Dekodieren(e, el, k.bild) ||
        !Ausschnitt_Dekodieren(a, Ausschnitt_Groesse, k.ausschnitt) || !k.ausschnitt.gesetzt || *c > 15)
      return false;
    if (!neu.bilder.empty() && (k.zeit <= neu.bilder.back().zeit || Gleiche_Zeit(k.zeit, neu.bilder.back().zeit)))
      return false;
    for (int r = 0; r < *c; ++r) {
      const size_t bl = l.wort();
      const uint8_t* b = l.nimm(bl);
      if (!l.ok || bl > Bild_Puffer || Bereich_Bild_Pruefen(b, static_cast<uint32_t>(bl)) != bl) return false;
      k.bilder.emplace_back(b, b + bl);
    }
    if (art & kMit_Umdrehungen) {
      // Turns of maps that exist, in order, none zero, none beyond the limit.
      auto zahl = [&](size_t w) { return static_cast<int>(static_cast<int16_t>(static_cast<uint16_t>(w))); };
      k.umdrehungen.kamera = static_cast<int16_t>(zahl(l.wort()));
      const size_t m = l.wort();
      // A region has at most 16 maps, its frame and 15 functions, so three regions allow 48
      // entries.
      if (!l.ok || std::abs(k.umdrehungen.kamera) > Film_Max_Umdrehungen || m > k.bilder.size() * 16) return false;
      for (size_t j = 0; j < m; ++j) {
        const uint8_t* q = l.nimm(2);
        const int z = zahl(l.wort());
        if (!l.ok || q[0] >= k.bilder.size() || q[1] > 15 || z == 0 || std::abs(z) > Film_Max_Umdrehungen) return false;
        const Film_Umdrehung u{q[0], q[1], static_cast<int16_t>(z)};
        if (!k.umdrehungen.karten.empty()) {
          // Strictly ascending, which rules out duplicates as well.
          const Film_Umdrehung& v = k.umdrehungen.karten.back();
          if (v.bereich > u.bereich || (v.bereich == u.bereich && v.fkt >= u.fkt)) return false;
        }
        k.umdrehungen.karten.push_back(u);
      }
    }
    if (art & kMit_Farbtempo) {
      const uint8_t* t = l.nimm(1);
      // The count byte is read ahead to find the block's length, at 10 bytes an entry: 3 entries
      // make 31 bytes. Farbtempo_Dekodieren wants the block including that byte, so t stays at its
      // start while the reader moves past the rest.
      const size_t tn = t ? 1 + size_t(*t) * 10 : 1;
      l.nimm(tn - 1);
      if (!l.ok || !Farbtempo_Dekodieren(t, tn, k.farbtempo)) return false;
    }
    // Comparing with the first keyframe alone gives all of them one structure.
    if (!neu.bilder.empty() && !Film_Aufbau_Unterschied(neu.bilder.front().bilder, k.bilder).empty()) return false;
    neu.bilder.push_back(std::move(k));
  }
  // Bytes left over mean that this is not such a film.
  if (l.o != n) return false;
  f = std::move(neu);
  return true;
}

}  // namespace farnwerk
