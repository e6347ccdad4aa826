// Designs, their region images, random designs and variations.
//
//   Trees         Baum: a region's records in one piece, from and to an image
//   Points        a fixed-seed chaos game over a snapshot, in work-area coordinates
//   Checks        Modell_Tauglich, Bilder_Tauglich, Fuellung_Messen
//   Designs       Entwurf_Bilder, Entwurf_Datei, Rahmen_um_Attraktor
//   Random        Entwurf_Zufall
//   Variations    Bilder_Mutieren
#include "formats/entwurf.h"

#include <algorithm>
#include <cmath>
#include <map>

#include "formats/ifs_datei.h"
#include "model/bereich_speicher.h"
#include "picture/huelle.h"
#include "picture/kennzahlen.h"
#include "platform/cp437.h"

namespace farnwerk {

namespace {

constexpr double kPi = 3.14159265358979323846;

// Trees -----------------------------------------------------------------------------------------

// A region's records with their storage, so a tree needs no heap of the model.
struct Baum {
  Bereichs_Rec B;
  Funktions_Rec f[16];
  Lin_Koeff lin[16];
  NL_Koeff nl[16];
  Fkt_Liste liste[16];
  void Verknuepfen() {
    for (int i = 1; i <= B.Anzahl_Fkt; ++i) {
      f[i].Lin = f[i].Linear ? &lin[i] : nullptr;
      f[i].NL = f[i].Linear ? nullptr : &nl[i];
      f[i].Liste = &liste[i];
      B.Funktion[i] = &f[i];
    }
  }
};

// A checked image into a tree.
void Baum_Lesen(const std::vector<uint8_t>& bild, Baum& t) {
  t = Baum{};
  t.B = Bereichs_Rec_Lesen(bild.data());
  uint32_t off = Bild_Kopf;
  for (int i = 1; i <= t.B.Anzahl_Fkt && i <= 15; ++i) {
    t.f[i] = Funktions_Rec_Lesen(bild.data() + off);
    off += Groesse_Fkt;
    if (t.f[i].Linear) {
      t.lin[i] = Lin_Koeff_Lesen(bild.data() + off);
      off += Groesse_Lin;
    } else {
      t.nl[i] = NL_Koeff_Lesen(bild.data() + off);
      off += Groesse_NL;
    }
    std::copy(bild.data() + off, bild.data() + off + Groesse_Liste, t.liste[i].Zeichen);
    off += Groesse_Liste;
  }
  t.Verknuepfen();
}

std::vector<uint8_t> Baum_Bild(Baum& t) {
  t.Verknuepfen();
  std::vector<uint8_t> bild(Bild_Puffer, 0);
  bild.resize(Bereich_Bild_Schreiben(t.B, bild.data()));
  return bild;
}

Attraktor_Modell Baeume_Modell(std::vector<Baum>& baeume) {
  std::vector<Attraktor_Roh> roh;
  for (Baum& t : baeume) {
    t.Verknuepfen();
    roh.push_back(Attraktor_Roh_aus(&t.B));
  }
  return Attraktor_aus_Roh(roh, baeume.empty() ? -1 : 0);
}

// Writes balanced probabilities into the regions whose functions say so (bal), as the
// Kennzahlen window balances them.
void Ausgleichen(std::vector<Baum>& baeume, const std::vector<bool>& bal) {
  const Attraktor_Modell m = Baeume_Modell(baeume);
  if (Attraktor_leer(m)) return;
  const Kennzahlen k = Kennzahlen_Berechnen(m);
  const auto p = Wahrscheinlichkeiten_Ausgleichen(m, k, std::vector<uint16_t>(m.bereiche.size(), 0));
  for (size_t r = 0; r < m.bereiche.size() && r < baeume.size(); ++r) {
    if (!bal[r]) continue;
    for (size_t j = 0; j < m.bereiche[r].fkt.size() && j < p[r].size(); ++j)
      baeume[r].f[m.bereiche[r].fkt[j].nummer].Wahrscheinlichkeit = p[r][j];
  }
}

// Points ----------------------------------------------------------------------------------------

// A small generator of our own: the same numbers from a seed on every machine and library.
struct Zufall {
  uint64_t s;
  explicit Zufall(uint64_t seed) : s(seed) {}
  uint64_t Naechste() {
    uint64_t z = (s += 0x9E3779B97F4A7C15ull);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return z ^ (z >> 31);
  }
  double Real() { return double(Naechste() >> 11) * (1.0 / 9007199254740992.0); }  // [0, 1)
  double Zwischen(double a, double b) { return a + (b - a) * Real(); }
  int Bis(int n) { return int(Real() * n); }  // 0 .. n - 1
};

// The chaos game over a snapshot with a fixed seed: every region with points steps in turn; each
// point after the undrawn ones goes to sink(region, x, y) in work-area coordinates. False when a
// point runs away.
template <class Sink>
bool Punkte(const Attraktor_Modell& m, int schritte, Sink sink) {
  const size_t n = m.bereiche.size();
  std::vector<Rahmen_Punkt> p(n, Rahmen_Punkt{0.5, 0.5});
  Zufall z(12345);
  for (int s = 0; s < schritte + Attraktor_Vorlauf * 4; ++s) {
    for (size_t r = 0; r < n; ++r) {
      const Attraktor_Bereich& B = m.bereiche[r];
      if (!B.hat_punkte || B.fkt.empty()) continue;
      double u = z.Real();
      const Attraktor_Fkt* f = &B.fkt.back();
      for (const Attraktor_Fkt& k : B.fkt) {
        if (u < k.p) {
          f = &k;
          break;
        }
        u -= k.p;
      }
      if (f->quelle < 0) continue;
      const Rahmen_Punkt q = p[f->quelle];
      p[r] = Attraktor_Anwenden(*f, q.x, q.y);
      if (!(std::fabs(p[r].x) < 1e9 && std::fabs(p[r].y) < 1e9)) return false;
      if (s >= Attraktor_Vorlauf * 4) {
        const Rahmen_Punkt w = Abbilden(B.rahmen, p[r].x, p[r].y);
        sink(r, w.x, w.y);
      }
    }
  }
  return true;
}

struct Streuung {
  double n = 0, sx = 0, sy = 0, sxx = 0, syy = 0, sxy = 0;
  void Dazu(double x, double y) {
    n += 1, sx += x, sy += y, sxx += x * x, syy += y * y, sxy += x * y;
  }
  // The smaller spread over the larger (square roots of the covariance's eigenvalues); 0 for a
  // point or a line.
  double Verhaeltnis(double& gross) const {
    if (n < 2) return gross = 0;
    const double mx = sx / n, my = sy / n;
    const double a = sxx / n - mx * mx, d = syy / n - my * my, b = sxy / n - mx * my;
    const double spur = a + d, w = std::sqrt(std::max(0.0, (a - d) * (a - d) / 4 + b * b));
    const double l1 = spur / 2 + w, l2 = std::max(0.0, spur / 2 - w);
    gross = std::sqrt(std::max(0.0, l1));
    return l1 > 1e-24 ? std::sqrt(l2 / l1) : 0;
  }
};

void Singulaer(const Affin& A, double& gross, double& klein) { Singulaerwerte(A, gross, klein); }

// The linear part scaled so its largest singular value is at most k.
void Begrenzen(Affin& A, double k) {
  double g, kl;
  Singulaer(A, g, kl);
  if (g > k) {
    const double s = k / g;
    A.a *= s, A.b *= s, A.c *= s, A.d *= s;
  }
}

Affin Drehung(double w) {
  Affin A;
  A.a = std::cos(w), A.b = -std::sin(w), A.c = std::sin(w), A.d = std::cos(w);
  return A;
}

}  // namespace

// Checks ----------------------------------------------------------------------------------------

std::string Modell_Tauglich(const Attraktor_Modell& m) {
  if (Attraktor_leer(m)) return "keine Funktion zeichnet";
  for (const Attraktor_Bereich& B : m.bereiche)
    if (!B.hat_punkte) return std::string("Bereich ") + B.buchstabe + " hat keine Punkte";
  const Kennzahlen k = Kennzahlen_Berechnen(m);
  if (k.zustand != Kenn_Zustand::Kontrahierend) return "nicht kontrahierend";
  if (m.bereiche.size() == 1)
    for (const Kenn_Fkt& f : k.fkt)
      if (!f.kontrahierend) return "eine Funktion kontrahiert nicht";
  std::vector<Streuung> st(m.bereiche.size());
  if (!Punkte(m, 8000, [&](size_t r, double x, double y) { st[r].Dazu(x, y); }))
    return "der Attraktor ist nicht beschränkt";
  for (size_t r = 0; r < st.size(); ++r) {
    double gross = 0;
    const double v = st[r].Verhaeltnis(gross);
    if (!(gross > 1e-6)) return std::string("Bereich ") + m.bereiche[r].buchstabe + ": ein Punkt";
    if (!(v >= 0.05)) return std::string("Bereich ") + m.bereiche[r].buchstabe + ": eine Linie";
  }
  return "";
}

Attraktor_Modell Bilder_Modell(const std::vector<std::vector<uint8_t>>& bilder) {
  std::vector<Baum> baeume(bilder.size());
  for (size_t i = 0; i < bilder.size(); ++i) Baum_Lesen(bilder[i], baeume[i]);
  return Baeume_Modell(baeume);
}

std::string Bilder_Tauglich(const std::vector<std::vector<uint8_t>>& bilder) {
  return Modell_Tauglich(Bilder_Modell(bilder));
}

bool Rahmen_um_Attraktor(const Attraktor_Modell& m, int breite, int hoehe, double anteil, Bildausschnitt& rahmen) {
  Huellbox h;
  if (!Punkte(m, 20000, [&](size_t, double x, double y) { h.Aufnehmen(x, y); }) || h.Leer()) return false;
  const double w = std::max(h.x1 - h.x0, 1e-9), hh = std::max(h.y1 - h.y0, 1e-9);
  rahmen.gesetzt = true;
  rahmen.kamera = Kamera{};
  rahmen.kamera.mitte_x = (h.x0 + h.x1) / 2;
  rahmen.kamera.mitte_y = (h.y0 + h.y1) / 2;
  rahmen.kamera.massstab = anteil * std::min(breite / w, hoehe / hh);
  rahmen.kamera.breite = breite;
  rahmen.kamera.hoehe = hoehe;
  return true;
}

Bild_Fuellung Fuellung_Messen(const Attraktor_Modell& m) {
  Bild_Fuellung f;
  std::vector<Rahmen_Punkt> p;
  Huellbox h;
  if (!Punkte(m, 12000, [&](size_t, double x, double y) {
        p.push_back({x, y});
        h.Aufnehmen(x, y);
      }) ||
      h.Leer())
    return f;
  // The picture as a design's frame shows it: 4:3, the attractor spanning 0.9 of the limiting
  // side, around its middle.
  constexpr int kSpalten = 80, kZeilen = 60;
  const double w = std::max(h.x1 - h.x0, 1e-12), hh = std::max(h.y1 - h.y0, 1e-12);
  const double s = 0.9 * std::min(kSpalten / w, kZeilen / hh);
  const double mx = (h.x0 + h.x1) / 2, my = (h.y0 + h.y1) / 2;
  std::vector<int> zelle(kSpalten * kZeilen, 0);  // 0 empty, -1 reached, then its piece's number
  int n = 0;
  for (const Rahmen_Punkt& q : p) {
    const int i = int(std::floor(kSpalten / 2.0 + (q.x - mx) * s)), j = int(std::floor(kZeilen / 2.0 + (q.y - my) * s));
    if (i < 0 || i >= kSpalten || j < 0 || j >= kZeilen || zelle[size_t(j * kSpalten + i)] != 0) continue;
    zelle[size_t(j * kSpalten + i)] = -1;
    ++n;
  }
  // The pieces: cells that touch (sides or corners) belong together.
  int groesstes = 0, stueck = 0;
  std::vector<size_t> offen;
  for (size_t st = 0; st < zelle.size(); ++st) {
    if (zelle[st] != -1) continue;
    ++stueck;
    int zahl = 0;
    zelle[st] = stueck;
    offen.assign(1, st);
    while (!offen.empty()) {
      const size_t c = offen.back();
      offen.pop_back();
      ++zahl;
      const int ci = int(c % kSpalten), cj = int(c / kSpalten);
      for (int dj = -1; dj <= 1; ++dj)
        for (int di = -1; di <= 1; ++di) {
          const int ni = ci + di, nj = cj + dj;
          if (ni < 0 || nj < 0 || ni >= kSpalten || nj >= kZeilen) continue;
          const size_t nb = size_t(nj * kSpalten + ni);
          if (zelle[nb] == -1) zelle[nb] = stueck, offen.push_back(nb);
        }
    }
    groesstes = std::max(groesstes, zahl);
  }
  f.anteil = double(n) / (kSpalten * kZeilen);
  f.zusammenhang = n > 0 ? double(groesstes) / n : 0;
  return f;
}

// Designs ---------------------------------------------------------------------------------------

namespace {

// The design's regions as images, without the picture frame.
bool Bilder_Bauen(const Entwurf& e0, std::vector<std::vector<uint8_t>>& bilder, std::string& meldung) {
  Entwurf e = e0;
  std::sort(e.bereiche.begin(), e.bereiche.end(),
            [](const Entwurf_Bereich& a, const Entwurf_Bereich& b) { return a.buchstabe < b.buchstabe; });
  const size_t n = e.bereiche.size();
  if (n == 0 || n > 15) {
    meldung = "kein Bereich";
    return false;
  }
  std::map<char, int> index;
  for (size_t r = 0; r < n; ++r) index[e.bereiche[r].buchstabe] = int(r);
  std::vector<Huellen_Abb> abb;
  for (size_t r = 0; r < n; ++r) {
    if (e.bereiche[r].fkt.empty() || e.bereiche[r].fkt.size() > 15) {
      meldung = "ein Bereich ohne Funktionen oder mit mehr als 15";
      return false;
    }
    for (const Entwurf_Fkt& f : e.bereiche[r].fkt) {
      if (!index.count(f.von)) {
        meldung = std::string("Bezug auf einen fehlenden Bereich ") + f.von;
        return false;
      }
      abb.push_back({f.W, int(r), index[f.von], 1});
    }
  }
  std::vector<Huellbox> boxes(n);
  if (!Huellen_Schaetzen(abb, {}, 200, 15000, false, boxes)) {
    meldung = "kein beschränkter Attraktor";
    return false;
  }
  // The whole into the middle of the work area.
  Huellbox alle;
  for (const Huellbox& b : boxes) {
    if (b.Leer()) continue;
    alle.Aufnehmen(b.x0, b.y0);
    alle.Aufnehmen(b.x1, b.y1);
  }
  if (alle.Leer()) {
    meldung = "kein Attraktor";
    return false;
  }
  const double s = 0.86 / std::max({alle.x1 - alle.x0, alle.y1 - alle.y0, 1e-9});
  Affin T;
  T.a = T.d = s;
  T.e = 0.5 - s * (alle.x0 + alle.x1) / 2;
  T.f = 0.5 - s * (alle.y0 + alle.y1) / 2;
  Affin T_inv;
  Affin_umkehren(T, T_inv);
  std::vector<Affin> F(n), F_inv(n);
  for (size_t r = 0; r < n; ++r) {
    Huellbox b;
    if (!boxes[r].Leer()) {
      const Rahmen_Punkt p0 = Abbilden(T, boxes[r].x0, boxes[r].y0), p1 = Abbilden(T, boxes[r].x1, boxes[r].y1);
      b.Aufnehmen(p0.x, p0.y);
      b.Aufnehmen(p1.x, p1.y);
    } else {
      b.Aufnehmen(0.4, 0.4);
      b.Aufnehmen(0.6, 0.6);
    }
    F[r] = Quadrat_um(b, 0.03);
    if (!Affin_umkehren(F[r], F_inv[r])) {
      meldung = "Rahmen ist entartet";
      return false;
    }
  }
  std::vector<Baum> baeume(n);
  std::vector<bool> bal(n, true);
  for (size_t r = 0; r < n; ++r) {
    const Entwurf_Bereich& E = e.bereiche[r];
    Baum& t = baeume[r];
    t.B.Buchstabe = E.buchstabe;
    // Named after the design, and by letter where there are several.
    t.B.Name.set(n == 1 ? e.name : e.name.substr(0, 10) + "-" + E.buchstabe);
    t.B.Kennzeichen = 1;
    t.B.Rahmen.Koeff = {F[r].a, F[r].b, F[r].c, F[r].d, F[r].e, F[r].f};
    t.B.Rahmen.Winkel = 0;
    t.B.Anzahl_Fkt = uint8_t(E.fkt.size());
    for (size_t j = 0; j < E.fkt.size(); ++j) {
      const Entwurf_Fkt& f = E.fkt[j];
      const int i = int(j) + 1;
      const int q = index[f.von];
      const Affin U = Verkettung(F_inv[r], Verkettung(Verkettung(T, Verkettung(f.W, T_inv)), F[q]));
      if (!Affin_endlich(U)) {
        meldung = "eine Abbildung ist nicht endlich";
        return false;
      }
      t.f[i].Nummer = uint8_t(i);
      t.f[i].Bereich = f.von;
      t.f[i].Winkel = 0;
      t.f[i].Farbe = f.farbe;
      t.f[i].Wahrscheinlichkeit = f.p > 0 ? f.p : 1.0 / E.fkt.size();
      if (f.p > 0) bal[r] = false;
      t.liste[i] = Fkt_Liste_Neu(int(e.bereiche[q].fkt.size()), f.von);
      if (f.biegung == 0) {
        t.f[i].Linear = true;
        t.lin[i] = {U.a, U.b, U.c, U.d, U.e, U.f};
      } else {
        // The mesh of U with its four inner points turned about the middle of the image.
        t.f[i].Linear = false;
        const Rahmen_Punkt mitte = Abbilden(U, 0.5, 0.5);
        for (int a = 0; a < 4; ++a)
          for (int b = 0; b < 4; ++b) {
            Rahmen_Punkt p = Abbilden(U, b / 3.0, a / 3.0);
            if (a >= 1 && a <= 2 && b >= 1 && b <= 2) {
              const double dx = p.x - mitte.x, dy = p.y - mitte.y;
              const double c = std::cos(f.biegung), sn = std::sin(f.biegung);
              p = {mitte.x + c * dx - sn * dy, mitte.y + sn * dx + c * dy};
            }
            t.nl[i].Punkt[4 * a + b] = {p.x, p.y};
          }
      }
    }
  }
  Ausgleichen(baeume, bal);
  bilder.clear();
  for (Baum& t : baeume) bilder.push_back(Baum_Bild(t));
  return true;
}

}  // namespace

bool Entwurf_Bilder(const Entwurf& e, std::vector<std::vector<uint8_t>>& bilder, MRFS_Ansicht& ansicht,
                    Bildausschnitt& rahmen, std::string& meldung, int breite, int hoehe) {
  if (!Bilder_Bauen(e, bilder, meldung)) return false;
  ansicht = MRFS_Ansicht{};
  ansicht.Bild = e.bild;
  if (!Rahmen_um_Attraktor(Bilder_Modell(bilder), breite, hoehe, 0.9, rahmen)) {
    meldung = "kein beschränkter Attraktor";
    return false;
  }
  return true;
}

bool Entwurf_Datei(const Entwurf& e, std::vector<uint8_t>& out, std::string& meldung) {
  std::vector<std::vector<uint8_t>> bilder;
  MRFS_Ansicht ansicht;
  Bildausschnitt rahmen;
  if (!Entwurf_Bilder(e, bilder, ansicht, rahmen, meldung)) return false;
  // MRFS_Aus_Bildern takes the frame, palette and colour speeds from the model's state; put back
  // what was there. A design's functions blend as its picture settings say.
  const Bildausschnitt alt_rahmen = Modell_Ausschnitt;
  const bool alt_hat = Modell_Hat_Palette;
  const Farbtabelle_RGB alt_palette = Modell_Palette;
  const Farbtempo_Tabelle alt_tempo = Modell_Farbtempo;
  Modell_Ausschnitt = rahmen;
  Modell_Hat_Palette = e.hat_palette;
  Modell_Palette = e.palette;
  Modell_Farbtempo = Farbtempo_Keine();
  const bool ok = MRFS_Aus_Bildern(platform::Cp437(e.name) + ".mfs", ansicht, std::move(bilder), out, meldung);
  Modell_Ausschnitt = alt_rahmen;
  Modell_Hat_Palette = alt_hat;
  Modell_Palette = alt_palette;
  Modell_Farbtempo = alt_tempo;
  return ok;
}

// Random ----------------------------------------------------------------------------------------

namespace {

// A contracting linear part: turn, two scales (the smaller at least a fifth of the larger, so
// no map squashes to a line), turn, sometimes mirrored.
Affin Zufalls_Linear(Zufall& z, double s_lo, double s_hi) {
  const double s1 = z.Zwischen(s_lo, s_hi);
  const double s2 = s1 * z.Zwischen(0.35, 1.0);
  Affin D;
  D.a = s1;
  D.d = z.Real() < 0.25 ? -s2 : s2;
  return Verkettung(Drehung(z.Zwischen(0, 2 * kPi)), Verkettung(D, Drehung(z.Zwischen(0, 2 * kPi))));
}

// Palettes of a few keys, entry 0 the background.
struct Schluessel {
  int pos;
  uint8_t r, g, b;
};
Farbtabelle_RGB Verlauf(std::initializer_list<Schluessel> s) {
  Farbtabelle_RGB p{};
  std::vector<Schluessel> k(s);
  for (int i = 1; i < 256; ++i) {
    size_t j = 0;
    while (j + 2 < k.size() && k[j + 1].pos < i) ++j;
    const double t = std::clamp(double(i - k[j].pos) / std::max(1, k[j + 1].pos - k[j].pos), 0.0, 1.0);
    p[i] = {uint8_t(std::lround(k[j].r + t * (k[j + 1].r - k[j].r))),
            uint8_t(std::lround(k[j].g + t * (k[j + 1].g - k[j].g))),
            uint8_t(std::lround(k[j].b + t * (k[j + 1].b - k[j].b)))};
  }
  p[0] = {k[0].r, k[0].g, k[0].b};
  return p;
}

}  // namespace

Farbtabelle_RGB Entwurf_Palette(int n) {
  switch (((n % 6) + 6) % 6) {
    case 0: return Verlauf({{0, 4, 6, 12}, {1, 20, 60, 140}, {90, 40, 170, 210}, {180, 250, 230, 160}, {255, 255, 140, 40}});
    case 1: return Verlauf({{0, 8, 4, 2}, {1, 90, 10, 10}, {80, 220, 80, 20}, {170, 255, 200, 60}, {255, 255, 250, 220}});
    case 2: return Verlauf({{0, 2, 8, 4}, {1, 20, 70, 30}, {100, 90, 170, 60}, {190, 210, 220, 90}, {255, 250, 250, 200}});
    case 3: return Verlauf({{0, 10, 4, 14}, {1, 70, 20, 120}, {90, 200, 60, 150}, {180, 250, 150, 110}, {255, 250, 240, 200}});
    case 4: return Verlauf({{0, 3, 3, 6}, {1, 30, 90, 160}, {85, 90, 210, 200}, {170, 240, 240, 250}, {255, 180, 120, 230}});
    default: return Verlauf({{0, 6, 5, 4}, {1, 120, 60, 20}, {90, 200, 140, 50}, {170, 160, 200, 80}, {255, 240, 240, 230}});
  }
}

Entwurf Entwurf_Zufall(uint64_t seed, int regionen) {
  regionen = std::clamp(regionen, 1, 3);
  Zufall z(seed * 0x2545F4914F6CDD1Dull + 0x1234567ull);
  for (int versuch = 0;; ++versuch) {
    Entwurf e;
    e.name = "Zufall";
    e.titel = "Zufall";
    e.hat_palette = true;
    e.palette = Entwurf_Palette(z.Bis(6));
    e.bild.mischung = z.Zwischen(0.3, 0.7);
    e.bild.gamma = 2.5;
    e.bild.helligkeit = 1.2;
    const int farb_start = 1 + z.Bis(60);
    if (regionen == 1) {
      const int n = 2 + z.Bis(5);
      Entwurf_Bereich B;
      for (int i = 0; i < n; ++i) {
        Entwurf_Fkt f;
        f.W = Zufalls_Linear(z, 0.3, n <= 3 ? 0.8 : 0.65);
        f.W.e = z.Zwischen(-1, 1);
        f.W.f = z.Zwischen(-1, 1);
        f.farbe = uint8_t(farb_start + (i * (254 - farb_start)) / std::max(1, n - 1));
        B.fkt.push_back(f);
      }
      // Thin dust is passed over before anything is computed: the dimension of maps of these
      // areas (sum of |det|^(d/2) = 1) is below 1.45 when the sum at d = 1.45 is below 1.
      double summe = 0;
      for (const Entwurf_Fkt& f : B.fkt) summe += std::pow(std::fabs(f.W.a * f.W.d - f.W.b * f.W.c), 0.725);
      if (versuch <= 200 && summe < 1) continue;
      e.bereiche.push_back(B);
    } else {
      // The regions side by side; each maps from the next (so every one feeds every other) and
      // from a region drawn at random.
      struct Teil {
        int r, q;
        Affin A;
        double tx, ty;
      };
      std::vector<Teil> teile;
      for (int r = 0; r < regionen; ++r) {
        const int n = 2 + z.Bis(3);
        for (int i = 0; i < n; ++i) {
          const int q = i == 0 ? (r + 1) % regionen : z.Bis(regionen);
          const Affin A = Zufalls_Linear(z, 0.4, 0.75);
          teile.push_back({r, q, A, z.Zwischen(-0.8, 0.8), z.Zwischen(-0.8, 0.8)});
        }
      }
      // How much area the maps carry from region to region: the growth of area under the graph
      // of maps (the spectral radius of the sums of |det|). Below 1 the attractor has no area and
      // falls apart into clusters of dust; far above 1 it is one blot. All linear parts are
      // scaled so it is near 1.
      double flaeche[3][3] = {};
      for (const Teil& t : teile) flaeche[t.r][t.q] += std::fabs(t.A.a * t.A.d - t.A.b * t.A.c);
      std::vector<double> v(size_t(regionen), 1.0);
      double rho = 0;
      for (int it = 0; it < 60; ++it) {
        std::vector<double> w(size_t(regionen), 0.0);
        for (int r = 0; r < regionen; ++r)
          for (int q = 0; q < regionen; ++q) w[size_t(r)] += flaeche[r][q] * v[size_t(q)];
        rho = *std::max_element(w.begin(), w.end());
        if (!(rho > 0)) break;
        for (double& x : w) x /= rho;
        v = w;
      }
      const double faktor = rho > 0 ? std::sqrt(z.Zwischen(0.95, 1.3) / rho) : 1.0;
      for (int r = 0; r < regionen; ++r) {
        Entwurf_Bereich B;
        B.buchstabe = char('A' + r);
        int i = 0;
        for (Teil& t : teile) {
          if (t.r != r) continue;
          t.A.a *= faktor, t.A.b *= faktor, t.A.c *= faktor, t.A.d *= faktor;
          Begrenzen(t.A, 0.85);
          Entwurf_Fkt f;
          f.von = char('A' + t.q);
          // c_R + t + A (x - c_B), the centres 1.6 units apart.
          const double cr = 1.6 * r, cq = 1.6 * t.q;
          f.W = t.A;
          f.W.e = cr + t.tx - t.A.a * cq;
          f.W.f = t.ty - t.A.c * cq;
          f.farbe = uint8_t(farb_start + ((r * 4 + i) * (254 - farb_start)) / (regionen * 4));
          B.fkt.push_back(f);
          ++i;
        }
        e.bereiche.push_back(B);
      }
    }
    std::vector<std::vector<uint8_t>> bilder;
    std::string meldung;
    if (!Bilder_Bauen(e, bilder, meldung)) continue;
    // A random design must be more than just not a line: its points spread well both ways, and
    // it is no thin dust (its dimension, an upper bound for maps that are no similarities, at
    // least 1.45).
    const Attraktor_Modell m = Bilder_Modell(bilder);
    // It fills its picture: no sparse clusters of dust far apart (the cheapest test, so first).
    if (versuch <= 200) {
      const Bild_Fuellung f = Fuellung_Messen(m);
      if (f.anteil < Fuellung_Anteil_Min || f.zusammenhang < Fuellung_Zusammenhang_Min) continue;
    }
    if (versuch <= 200) {
      const Kennzahlen k = Kennzahlen_Berechnen(m);
      bool dicht = k.dimension >= 1.45;
      for (double d : k.dim_bereich) dicht = dicht && d >= 1.35;
      if (!dicht) continue;
    }
    if (!Modell_Tauglich(m).empty()) continue;
    std::vector<Streuung> st(m.bereiche.size());
    Punkte(m, 8000, [&](size_t r, double x, double y) { st[r].Dazu(x, y); });
    bool gut = true;
    for (const Streuung& s : st) {
      double gross = 0;
      if (s.Verhaeltnis(gross) < 0.2) gut = false;
    }
    if (gut || versuch > 200) return e;
  }
}

// Variations ------------------------------------------------------------------------------------

bool Bilder_Mutieren(const std::vector<std::vector<uint8_t>>& ein, uint64_t seed, double staerke,
                     std::vector<std::vector<uint8_t>>& aus) {
  aus = ein;
  if (ein.empty()) return false;
  staerke = std::clamp(staerke, 0.0, 1.0);
  Zufall z(seed * 0x9E3779B97F4A7C15ull + 77);
  std::vector<Baum> basis(ein.size());
  for (size_t i = 0; i < ein.size(); ++i) Baum_Lesen(ein[i], basis[i]);
  std::map<char, size_t> index;
  for (size_t i = 0; i < basis.size(); ++i) index[basis[i].B.Buchstabe] = i;
  for (int versuch = 0; versuch < 12; ++versuch) {
    const double k = staerke * std::pow(0.7, versuch);
    std::vector<Baum> t = basis;
    for (Baum& b : t) {
      const Affin R = Affin_aus(b.B.Rahmen.Koeff);
      Affin R_inv;
      if (!Affin_umkehren(R, R_inv)) continue;
      for (int i = 1; i <= b.B.Anzahl_Fkt; ++i) {
        Funktions_Rec& f = b.f[i];
        if (!index.count(f.Bereich)) continue;
        const Affin Q = Affin_aus(t[index[f.Bereich]].B.Rahmen.Koeff);
        Affin Q_inv;
        if (!Affin_umkehren(Q, Q_inv)) continue;
        // A change of the plane's map: a turn, a scale, a shear and a shift, then back into
        // the frames' units.
        Affin D = Verkettung(Drehung(z.Zwischen(-1, 1) * k * 0.6), Affin{});
        const double s = std::exp(z.Zwischen(-1, 1) * k * 0.35);
        D.a *= s, D.b *= s, D.c *= s, D.d *= s;
        D.b += z.Zwischen(-1, 1) * k * 0.25;
        const double seite = std::sqrt(std::fabs(R.a * R.d - R.b * R.c));
        if (f.Linear) {
          const Affin U = Affin_aus(b.lin[i]);
          Affin W = Verkettung(R, Verkettung(U, Q_inv));
          const Rahmen_Punkt m = Abbilden(W, Q.e + (Q.a + Q.b) / 2, Q.f + (Q.c + Q.d) / 2);
          // D about the image's middle, then shifted.
          Affin L = W;
          L.e = L.f = 0;
          L = Verkettung(D, L);
          Begrenzen(L, Kontraktion_Max);
          const Rahmen_Punkt lm = Abbilden(L, Q.e + (Q.a + Q.b) / 2, Q.f + (Q.c + Q.d) / 2);
          L.e = m.x - lm.x + z.Zwischen(-1, 1) * k * 0.3 * seite;
          L.f = m.y - lm.y + z.Zwischen(-1, 1) * k * 0.3 * seite;
          const Affin U2 = Verkettung(R_inv, Verkettung(L, Q));
          b.lin[i] = {U2.a, U2.b, U2.c, U2.d, U2.e, U2.f};
        } else {
          // A mesh: every point through the same change about the mesh's middle, each jittered.
          Rahmen_Punkt mitte{0, 0};
          for (const NL_Punkt& p : b.nl[i].Punkt) mitte.x += p.x / 16, mitte.y += p.y / 16;
          const double sx = z.Zwischen(-1, 1) * k * 0.3, sy = z.Zwischen(-1, 1) * k * 0.3;
          for (NL_Punkt& p : b.nl[i].Punkt) {
            const Rahmen_Punkt d = Abbilden(D, p.x - mitte.x, p.y - mitte.y);
            p.x = mitte.x + d.x + sx + z.Zwischen(-1, 1) * k * 0.04;
            p.y = mitte.y + d.y + sy + z.Zwischen(-1, 1) * k * 0.04;
          }
        }
      }
      (void)R_inv;
    }
    std::vector<bool> bal(t.size(), true);
    Ausgleichen(t, bal);
    std::vector<std::vector<uint8_t>> neu;
    for (Baum& b : t) neu.push_back(Baum_Bild(b));
    if (Bilder_Tauglich(neu).empty()) {
      aus = std::move(neu);
      return true;
    }
  }
  return false;
}

}  // namespace farnwerk
