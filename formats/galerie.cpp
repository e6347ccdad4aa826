// The gallery's designs. Each is written in coordinates of its own; Entwurf_Bilder fits it into
// the work area and puts a picture frame around it. Regions of an MRFS are drawn in unit-sized
// local coordinates and set side by side: a map of region R from region B is R's local map
// applied to B's picture as if it stood where R's own does.
#include "formats/galerie.h"

#include <cmath>
#include <map>

namespace farnwerk {

namespace {

constexpr double kPi = 3.14159265358979323846;

Affin Af(double a, double b, double c, double d, double e, double f) { return Affin{a, b, c, d, e, f}; }

// A similarity: scale s, turned by grad degrees, then shifted; mirrored in x first when asked.
Affin Ae(double s, double grad, double e, double f, bool spiegel = false) {
  const double w = grad * kPi / 180, c = std::cos(w) * s, n = std::sin(w) * s;
  const double m = spiegel ? -1 : 1;
  return Af(c * m, -n, n * m, c, e, f);
}

// The same about the middle of the copy: the unit square's picture into the square of side s
// at (x, y), turned about that square's middle.
Affin Kopie(double s, double grad, double x, double y) {
  const Affin A = Ae(s, grad, 0, 0);
  const Rahmen_Punkt m = Abbilden(A, 0.5, 0.5);
  return Af(A.a, A.b, A.c, A.d, x + s / 2 - m.x, y + s / 2 - m.y);
}

Affin Schub(double x, double y) { return Af(1, 0, 0, 1, x, y); }

uint8_t Farbe(int i, int n, int von = 20, int bis = 250) {
  return uint8_t(n <= 1 ? (von + bis) / 2 : von + (i * (bis - von)) / (n - 1));
}

Bild_Einstellungen Look(double mischung, double gamma, double hell, double vibr = 1.0) {
  Bild_Einstellungen b;
  b.mischung = mischung;
  b.gamma = gamma;
  b.helligkeit = hell;
  b.vibrancy = vibr;
  return b;
}

// A design's name, title, look and palette, its regions still to come.
Entwurf Kopf(const char* name, const char* titel, int palette, const Bild_Einstellungen& look) {
  Entwurf e;
  e.name = name;
  e.titel = titel;
  e.bild = look;
  e.hat_palette = true;
  e.palette = Entwurf_Palette(palette);
  return e;
}

Entwurf Klassisch(const char* name, const char* titel, std::vector<Affin> maps, int palette,
                  Bild_Einstellungen look, std::vector<double> p = {}) {
  Entwurf e = Kopf(name, titel, palette, look);
  Entwurf_Bereich B;
  for (size_t i = 0; i < maps.size(); ++i) {
    Entwurf_Fkt f;
    f.W = maps[i];
    f.p = i < p.size() ? p[i] : 0;
    f.farbe = Farbe(int(i), int(maps.size()));
    B.fkt.push_back(f);
  }
  e.bereiche.push_back(B);
  return e;
}

// A local map of an MRFS region: from region von, bent when biegung is not 0.
struct Lokal {
  char von;
  Affin f;
  double biegung = 0;
  double p = 0;
};
struct Region {
  char buchstabe;
  double x, y;  // where its local coordinates stand
  std::vector<Lokal> fkt;
};

Entwurf Mrfs(const char* name, const char* titel, std::vector<Region> regionen, int palette, Bild_Einstellungen look) {
  Entwurf e = Kopf(name, titel, palette, look);
  std::map<char, const Region*> nach;
  for (const Region& r : regionen) nach[r.buchstabe] = &r;
  int gesamt = 0;
  for (const Region& r : regionen) gesamt += int(r.fkt.size());
  int k = 0;
  for (const Region& r : regionen) {
    Entwurf_Bereich B;
    B.buchstabe = r.buchstabe;
    for (const Lokal& l : r.fkt) {
      const Region& q = *nach.at(l.von);
      Entwurf_Fkt f;
      f.von = l.von;
      f.W = Verkettung(Schub(r.x, r.y), Verkettung(l.f, Schub(-q.x, -q.y)));
      f.biegung = l.biegung;
      f.p = l.p;
      f.farbe = Farbe(k++, gesamt);
      B.fkt.push_back(f);
    }
    e.bereiche.push_back(B);
  }
  return e;
}

const double kW3 = std::sqrt(3.0);

std::vector<Affin> Sierpinski() { return {Ae(0.5, 0, 0, 0), Ae(0.5, 0, 0.5, 0), Ae(0.5, 0, 0.25, kW3 / 4)}; }
std::vector<Affin> Teppich() {
  std::vector<Affin> v;
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j)
      if (i != 1 || j != 1) v.push_back(Ae(1 / 3.0, 0, i / 3.0, j / 3.0));
  return v;
}
std::vector<Affin> Koch() {
  return {Ae(1 / 3.0, 0, 0, 0), Ae(1 / 3.0, 60, 1 / 3.0, 0), Ae(1 / 3.0, -60, 0.5, kW3 / 6), Ae(1 / 3.0, 0, 2 / 3.0, 0)};
}
std::vector<Affin> Heighway() { return {Af(0.5, -0.5, 0.5, 0.5, 0, 0), Af(-0.5, -0.5, 0.5, -0.5, 1, 0)}; }
std::vector<Affin> Levy() { return {Af(0.5, -0.5, 0.5, 0.5, 0, 0), Af(0.5, 0.5, -0.5, 0.5, 0.5, 0.5)}; }
std::vector<Affin> Vicsek() {
  return {Ae(1 / 3.0, 0, 0, 0), Ae(1 / 3.0, 0, 2 / 3.0, 0), Ae(1 / 3.0, 0, 1 / 3.0, 1 / 3.0), Ae(1 / 3.0, 0, 0, 2 / 3.0),
          Ae(1 / 3.0, 0, 2 / 3.0, 2 / 3.0)};
}
// The fern of height about 1: stem, the frond again, two leaflets.
std::vector<Affin> Farn() {
  return {Af(0, 0, 0, 0.16, 0, 0), Af(0.85, 0.04, -0.04, 0.85, 0, 0.16), Af(0.2, -0.26, 0.23, 0.22, 0, 0.16),
          Af(-0.15, 0.28, 0.26, 0.24, 0, 0.044)};
}
const std::vector<double> kFarn_p = {0.02, 0.8, 0.09, 0.09};
// The maple leaf: a stem and three lobes.
std::vector<Affin> Ahorn() {
  return {Af(0.14, 0.01, 0, 0.51, -0.08, -1.31), Af(0.43, 0.52, -0.45, 0.5, 1.49, -0.75),
          Af(0.45, -0.49, 0.47, 0.47, -1.62, -0.74), Af(0.49, 0, 0, 0.51, 0.02, 1.62)};
}
// A tree of our own: a trunk, two branches and a crown.
std::vector<Affin> Baum() {
  return {Af(0.05, 0, 0, 0.42, -0.025, 0), Ae(0.58, 38, 0.01, 0.38), Ae(0.58, -38, -0.01, 0.38), Ae(0.5, 4, 0, 0.52)};
}

std::vector<Entwurf> Bauen() {
  std::vector<Entwurf> g;
  // The classic systems.
  g.push_back(Klassisch("farn", "Farn", Farn(), 2, Look(0.4, 2.0, 1.1), kFarn_p));
  g.push_back(Klassisch("sierpins", "Sierpinski-Dreieck", Sierpinski(), 0, Look(0.5, 2.5, 1.0)));
  g.push_back(Klassisch("teppich", "Sierpinski-Teppich", Teppich(), 3, Look(0.6, 2.5, 1.0)));
  g.push_back(Klassisch("koch", "Koch-Kurve", Koch(), 4, Look(0.5, 2.4, 1.3)));
  {
    std::vector<Affin> s = {Ae(1 / kW3, 30, 0, 0)};
    for (int k = 0; k < 6; ++k) {
      const double w = (90 + 60 * k) * kPi / 180;
      s.push_back(Ae(1 / 3.0, 0, 2 / 3.0 * std::cos(w), 2 / 3.0 * std::sin(w)));
    }
    g.push_back(Klassisch("schneefl", "Koch-Schneeflocke", s, 4, Look(0.3, 2.5, 1.0)));
  }
  g.push_back(Klassisch("drache", "Heighway-Drache", Heighway(), 1, Look(0.25, 2.5, 1.1)));
  g.push_back(Klassisch("zwilling", "Zwillingsdrache", {Af(-0.5, 0.5, -0.5, -0.5, 0, 0), Af(-0.5, 0.5, -0.5, -0.5, -0.5, -0.5)},
                        0, Look(0.25, 2.5, 1.0)));
  g.push_back(Klassisch("levy", "Levy-C-Kurve", Levy(), 3, Look(0.5, 2.5, 1.2)));
  g.push_back(Klassisch("ahorn", "Ahornblatt", Ahorn(), 1, Look(0.45, 2.5, 1.1)));
  g.push_back(Klassisch("baum", "Baum", Baum(), 5, Look(0.45, 2.5, 1.2)));
  g.push_back(Klassisch("spirale", "Spirale", {Ae(0.9, 20, 0, 0), Ae(0.3, 0, 1, 0)}, 4, Look(0.35, 2.6, 1.2)));
  {
    std::vector<Affin> k = {Ae(1 / 3.0, 0, 0, 0)};
    for (int i = 0; i < 6; ++i) {
      const double w = 60 * i * kPi / 180;
      k.push_back(Ae(1 / 3.0, 0, 2 / 3.0 * std::cos(w), 2 / 3.0 * std::sin(w)));
    }
    g.push_back(Klassisch("kristall", "Kristall", k, 4, Look(0.5, 2.5, 1.0)));
  }
  g.push_back(Klassisch("cantor", "Cantorstaub",
                        {Ae(0.38, 0, 0, 0), Ae(0.38, 0, 0.62, 0), Ae(0.38, 0, 0, 0.62), Ae(0.38, 0, 0.62, 0.62)}, 5, Look(0.5, 2.5, 1.0)));
  {
    const double r = (3 - std::sqrt(5.0)) / 2;
    std::vector<Affin> f = {Ae(r, 36, 0, 0)};
    for (int i = 0; i < 5; ++i) {
      const double w = (90 + 72 * i) * kPi / 180;
      f.push_back(Ae(r, 0, (1 - r) * std::cos(w), (1 - r) * std::sin(w)));
    }
    g.push_back(Klassisch("fuenfeck", "F\xC3\xBCnfeck", f, 0, Look(0.5, 2.5, 1.0)));
  }
  g.push_back(Klassisch("vicsek", "Vicsek-Kreuz", Vicsek(), 2, Look(0.5, 2.5, 1.0)));
  {
    const double lr = 0.5, li = -0.5 / kW3;  // lambda = 1/2 - i/(2 sqrt 3)
    g.push_back(Klassisch("terdrach", "Terdrache",
                          {Af(lr, -li, li, lr, 0, 0), Af(0, -1 / kW3, 1 / kW3, 0, lr, li), Af(lr, -li, li, lr, 1 - lr, -li)},
                          1, Look(0.15, 2.5, 1.1)));
  }

  // MRFS.
  {
    // The fern's leaflets are triangles: they map from the triangle region, fitted to the
    // fern's box.
    const Affin fit = Af(0.5, 0, 0, 1.15, -0.25, 0);
    const std::vector<Affin> f = Farn();
    g.push_back(Mrfs("farndrei", "Farn aus Dreiecken",
                     {{'A', 0, 0, {{'A', f[0], 0, 0.02}, {'A', f[1], 0, 0.8}, {'B', Verkettung(f[2], fit), 0, 0.09},
                                   {'B', Verkettung(f[3], fit), 0, 0.09}}},
                      {'B', 0.6, 0.1, {{'B', Sierpinski()[0]}, {'B', Sierpinski()[1]}, {'B', Sierpinski()[2]}}}},
                     2, Look(0.5, 2.6, 1.2)));
  }
  g.push_back(Mrfs("wechsel", "Wechselkurve",
                   {{'A', 0, 0, {{'B', Levy()[0]}, {'B', Levy()[1]}}}, {'B', 2.2, 0, {{'A', Heighway()[0]}, {'A', Heighway()[1]}}}},
                   3, Look(0.5, 2.5, 1.2)));
  {
    std::vector<Lokal> a, b;
    for (const Affin& s : Sierpinski()) a.push_back({'B', s});
    for (const Affin& t : Teppich()) b.push_back({'A', t});
    g.push_back(Mrfs("tausch", "Dreieck und Teppich", {{'A', 0, 0, a}, {'B', 1.25, 0, b}}, 0, Look(0.55, 2.5, 1.0)));
  }
  {
    const std::vector<Affin> s = Sierpinski(), k = Koch();
    g.push_back(Mrfs("biegung", "Gebogenes Dreieck",
                     {{'A', 0, 0, {{'A', s[0]}, {'A', s[1]}, {'B', Verkettung(s[2], Af(1, 0, 0, 2.5, 0, 0)), 0.9}}},
                      {'B', 1.25, 0.1, {{'A', k[0]}, {'A', k[1], 0.7}, {'A', k[2], -0.7}, {'A', k[3]}}}},
                     1, Look(0.5, 2.5, 1.1)));
  }
  {
    std::vector<Region> r;
    for (int i = 0; i < 15; ++i) {
      const char c = char('A' + i), nach = char('A' + (i + 1) % 15), weit = char('A' + (i + 5) % 15);
      r.push_back({c, 1.3 * (i % 5), -1.3 * (i / 5),
                   {{c, Kopie(0.5, 0, 0, 0)}, {nach, Kopie(0.5, 24.0 * i, 0.5, 0)}, {weit, Kopie(0.5, -12.0 * i, 0.25, 0.5)}}});
    }
    g.push_back(Mrfs("fuenfzhn", "F\xC3\xBCnfzehn Bereiche", r, 3, Look(0.6, 2.5, 1.1)));
  }
  {
    std::vector<Lokal> a, b, c;
    for (const Affin& s : Sierpinski()) a.push_back({'B', s});
    for (const Affin& v : Vicsek()) b.push_back({'C', v});
    for (const Affin& q : {Ae(0.4, 0, 0, 0), Ae(0.4, 0, 0.6, 0), Ae(0.4, 0, 0, 0.6), Ae(0.4, 0, 0.6, 0.6)}) c.push_back({'A', q});
    g.push_back(Mrfs("dreier", "Drei im Kreis", {{'A', 0, 0, a}, {'B', 1.25, 0, b}, {'C', 2.5, 0, c}}, 5, Look(0.5, 2.5, 1.0)));
  }
  {
    const std::vector<Affin> t = Baum(), h = Ahorn();
    std::vector<Lokal> b;
    // The leaf brought to about a unit's size: S h S^-1.
    const Affin S = Af(0.17, 0, 0, 0.17, 0.5, 0.45);
    Affin S_inv;
    Affin_umkehren(S, S_inv);
    for (const Affin& m : h) b.push_back({'B', Verkettung(S, Verkettung(m, S_inv))});
    g.push_back(Mrfs("blattbm", "Baum mit Bl\xC3\xA4ttern",
                     {{'A', 0, 0, {{'A', t[0]}, {'A', t[1]}, {'A', t[2]}, {'B', Ae(0.3, 20, -0.3, 0.85)}, {'B', Ae(0.3, -20, 0.3, 0.9)}}},
                      {'B', 1.3, 0.4, b}},
                     1, Look(0.45, 2.5, 1.2)));
  }
  {
    const std::vector<Affin> h = Heighway();
    const Affin z0 = Af(-0.5, 0.5, -0.5, -0.5, 0, 0), z1 = Af(-0.5, 0.5, -0.5, -0.5, -0.5, -0.5);
    g.push_back(Mrfs("drachen", "Drachenpaar", {{'A', 0, 0, {{'A', h[0]}, {'B', h[1]}}}, {'B', 1.8, 0.2, {{'B', z0}, {'A', z1}}}}, 4,
                     Look(0.5, 2.5, 1.1)));
  }
  return g;
}

}  // namespace

const std::vector<Entwurf>& Galerie_Entwuerfe() {
  static const std::vector<Entwurf> g = Bauen();
  return g;
}

}  // namespace farnwerk
