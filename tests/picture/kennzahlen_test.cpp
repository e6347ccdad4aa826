#include "picture/kennzahlen.h"

#include <gtest/gtest.h>

#include <cmath>
#include <deque>
#include <functional>
#include <string>
#include <vector>

namespace farnwerk {
namespace {

// One function of a test system: its map, the letter it maps from (0: its own region), p.
struct Abb {
  Affin A;
  char von = 0;
  double p = 1;
  uint8_t farbe = 128;
};
struct Region {
  char buchstabe;
  std::vector<Abb> fkt;
  Affin rahmen{};
};

// The records of a system, kept alive while its snapshot is taken.
struct System {
  std::deque<Bereichs_Rec> rec;
  std::deque<Funktions_Rec> fkt;
  std::deque<Lin_Koeff> lin;

  Attraktor_Modell Modell(const std::vector<Region>& regionen) {
    std::vector<const Bereichs_Rec*> liste;
    for (const Region& r : regionen) {
      Bereichs_Rec& B = rec.emplace_back();
      B.Buchstabe = r.buchstabe;
      B.Rahmen.Koeff = {r.rahmen.a, r.rahmen.b, r.rahmen.c, r.rahmen.d, r.rahmen.e, r.rahmen.f};
      for (const Abb& a : r.fkt) {
        Lin_Koeff& L = lin.emplace_back();
        L = {a.A.a, a.A.b, a.A.c, a.A.d, a.A.e, a.A.f};
        Funktions_Rec& F = fkt.emplace_back();
        F.Nummer = ++B.Anzahl_Fkt;
        F.Bereich = a.von ? a.von : r.buchstabe;
        F.Lin = &L;
        F.Wahrscheinlichkeit = a.p;
        F.Farbe = a.farbe;
        B.Funktion[F.Nummer] = &F;
      }
      liste.push_back(&B);
    }
    return Attraktor_aus_Bereichen(liste.data(), static_cast<int>(liste.size()), 0);
  }
};

Affin Skala(double r, double e, double f) { return {r, 0, 0, r, e, f}; }
Affin Drehskala(double r, double winkel, double e, double f) {
  return {r * std::cos(winkel), -r * std::sin(winkel), r * std::sin(winkel), r * std::cos(winkel), e, f};
}

const double kPi = std::acos(-1.0);

Region Dreieck() {
  return {'A', {{Skala(0.5, 0, 0)}, {Skala(0.5, 0.5, 0)}, {Skala(0.5, 0.25, 0.5)}}};
}
Region Koch() {
  const double h = std::sqrt(3.0) / 6;
  return {'A',
          {{Skala(1 / 3.0, 0, 0)},
           {Drehskala(1 / 3.0, kPi / 3, 1 / 3.0, 0)},
           {Drehskala(1 / 3.0, -kPi / 3, 0.5, h)},
           {Skala(1 / 3.0, 2 / 3.0, 0)}}};
}
Region Cantor() { return {'A', {{Skala(1 / 3.0, 0, 0)}, {Skala(1 / 3.0, 2 / 3.0, 0)}}}; }
Region Teppich() {
  Region r{'A', {}};
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j)
      if (i != 1 || j != 1) r.fkt.push_back({Skala(1 / 3.0, i / 3.0, j / 3.0)});
  return r;
}
Region Farn() {
  return {'A',
          {{{0, 0, 0, 0.16, 0.5, 0}, 0, 0.01},
           {{0.85, 0.04, -0.04, 0.85, 0.075, 0.16}, 0, 0.85},
           {{0.2, -0.26, 0.23, 0.22, 0.4, 0.16}, 0, 0.07},
           {{-0.15, 0.28, 0.26, 0.24, 0.575, 0.044}, 0, 0.07}}};
}
// Region A: two maps of ratio 1/2 from A, one of 1/3 from B; region B: 1/2 from A, 1/4 from B.
std::vector<Region> Zwei_Bereiche() {
  return {{'A', {{Skala(0.5, 0, 0)}, {Skala(0.5, 0.5, 0)}, {Skala(1 / 3.0, 0, 0.6), 'B'}}},
          {'B', {{Skala(0.5, 0.2, 0.5), 'A'}, {Skala(0.25, 0, 0)}}}};
}

TEST(Kennzahlen, AehnlichkeitsdimensionBekannterSysteme) {
  struct Fall {
    const char* name;
    std::vector<Region> sys;
    double dimension;  // NaN: only an upper bound is known, checked against its range
    bool schranke;
  };
  const Fall faelle[] = {
      {"Sierpinski-Dreieck", {Dreieck()}, 1.58496, false},
      {"Koch-Kurve", {Koch()}, 1.26186, false},
      {"Cantor-Menge", {Cantor()}, 0.63093, false},
      {"Sierpinski-Teppich", {Teppich()}, 1.89279, false},
      {"Zwei Bereiche", Zwei_Bereiche(), 1.21586, false},
      {"Farn", {Farn()}, std::nan(""), true},
  };
  for (const Fall& f : faelle) {
    SCOPED_TRACE(f.name);
    System s;
    const Kennzahlen k = Kennzahlen_Berechnen(s.Modell(f.sys));
    EXPECT_EQ(k.obere_schranke, f.schranke);
    if (std::isnan(f.dimension)) {
      // The fern's bound from the largest singular values lies above its box dimension (about
      // 1.7); it even passes 2, as such bounds do for maps that squeeze one way only.
      EXPECT_GT(k.dimension, 1.7);
      EXPECT_TRUE(std::isfinite(k.dimension));
    } else {
      EXPECT_NEAR(k.dimension, f.dimension, 5e-6);
      for (double d : k.dim_bereich) EXPECT_NEAR(d, f.dimension, 5e-6);
    }
    EXPECT_EQ(k.zustand, Kenn_Zustand::Kontrahierend);
    EXPECT_TRUE(k.meldungen.empty());
  }
}

TEST(Kennzahlen, BereicheHabenDieDimensionDerTeileDieSieErreichen) {
  // C maps only from the triangle A and from the Cantor part B; B maps from itself; A alone.
  System s;
  std::vector<Region> sys = {Dreieck(), Cantor(), {'C', {{Skala(0.5, 0, 0), 'A'}, {Skala(0.5, 0.5, 0.5), 'B'}}}};
  sys[1].buchstabe = 'B';
  const Kennzahlen k = Kennzahlen_Berechnen(s.Modell(sys));
  ASSERT_EQ(k.dim_bereich.size(), 3u);
  EXPECT_NEAR(k.dim_bereich[0], 1.58496, 5e-6);
  EXPECT_NEAR(k.dim_bereich[1], 0.63093, 5e-6);
  EXPECT_NEAR(k.dim_bereich[2], 1.58496, 5e-6);
  EXPECT_NEAR(k.dimension, 1.58496, 5e-6);
  EXPECT_EQ(k.teile.size(), 3u);
  // C has no cycle of its own and is no closed part; A and B are.
  EXPECT_FALSE(k.teile[k.teil_von[2]].zyklisch);
  EXPECT_FALSE(k.teile[k.teil_von[2]].geschlossen);
  EXPECT_TRUE(k.teile[k.teil_von[0]].geschlossen);
}

TEST(Kennzahlen, AehnlichkeitImArbeitsbereichIstExakt) {
  // Similarities of the work area drawn in a frame twice as wide as high are none in the unit
  // square's coordinates; the figure is exact all the same.
  const Affin rahmen{0.8, 0, 0, 0.4, 0.1, 0.1};
  const Affin rahmen_inv{1 / 0.8, 0, 0, 1 / 0.4, 0, 0};
  Region r = Dreieck();
  r.rahmen = rahmen;
  for (Abb& a : r.fkt) a.A = Verkettung(rahmen_inv, Verkettung(a.A, rahmen));
  System s;
  const Kennzahlen k = Kennzahlen_Berechnen(s.Modell({r}));
  EXPECT_FALSE(k.obere_schranke);
  EXPECT_NEAR(k.dimension, 1.58496, 5e-6);
}

TEST(Kennzahlen, KontraktionUndUrteil) {
  struct Fall {
    const char* name;
    std::vector<Region> sys;
    Kenn_Zustand zustand;
    uint8_t dehnt;  // number of the function marked non-contracting in region A, 0 none
    const char* meldung;  // the start of the first message, "" none
  };
  const Fall faelle[] = {
      {"kontrahierend", {Dreieck()}, Kenn_Zustand::Kontrahierend, 0, ""},
      // Map 2 stretches by 1.2 but is chosen rarely: the chaos game still converges.
      {"im Mittel",
       {{'A', {{Skala(0.5, 0, 0), 0, 0.9}, {{1.2, 0, 0, 0.3, 0, 0}, 0, 0.1}}}},
       Kenn_Zustand::Im_Mittel,
       2,
       ""},
      {"dehnt",
       {{'A', {{Skala(0.5, 0, 0), 0, 0.2}, {Skala(1.5, 0, 0), 0, 0.8}}}},
       Kenn_Zustand::Kein_Attraktor,
       2,
       "Kein Attraktor: Bereich A zieht sich im Mittel nicht zusammen"},
      {"leerer Bereich",
       {{'A', {{Skala(0.5, 0, 0)}, {Skala(0.5, 0.5, 0), 'C'}}}, {'B', {{Skala(0.5, 0, 0)}}}, {'C', {}}},
       Kenn_Zustand::Kontrahierend,
       0,
       "Bereich C wird nie erreicht"},
      {"nichts zeichnet", {{'A', {{Skala(0.5, 0, 0), 'B'}}}, {'B', {}}}, Kenn_Zustand::Leer, 0,
       "Kein Attraktor: keine Funktion zeichnet"},
  };
  for (const Fall& f : faelle) {
    SCOPED_TRACE(f.name);
    System s;
    const Attraktor_Modell m = s.Modell(f.sys);
    const Kennzahlen k = Kennzahlen_Berechnen(m);
    EXPECT_EQ(k.zustand, f.zustand);
    // Without an attractor there are no boxes to count.
    EXPECT_EQ(Boxen_Zaehlen(m, 1 << 16).gueltig, f.zustand != Kenn_Zustand::Kein_Attraktor && f.zustand != Kenn_Zustand::Leer);
    for (const Kenn_Fkt& kf : k.fkt)
      EXPECT_EQ(kf.kontrahierend, !(kf.bereich == 0 && kf.nummer == f.dehnt)) << int(kf.nummer);
    if (*f.meldung) {
      ASSERT_FALSE(k.meldungen.empty());
      EXPECT_EQ(k.meldungen[0].rfind(f.meldung, 0), 0u) << k.meldungen[0];
    } else {
      EXPECT_TRUE(k.meldungen.empty()) << k.meldungen[0];
    }
  }
}

TEST(Kennzahlen, ErwarteteLogKontraktionJeBereichTeilUndZyklus) {
  System s;
  auto sys = Zwei_Bereiche();
  // p: A 0.25, 0.25, 0.5; B 0.5, 0.5.
  sys[0].fkt[0].p = sys[0].fkt[1].p = 0.25;
  sys[0].fkt[2].p = 0.5;
  sys[1].fkt[0].p = sys[1].fkt[1].p = 0.5;
  const Kennzahlen k = Kennzahlen_Berechnen(s.Modell(sys));
  const double la = 0.5 * std::log(0.5) + 0.5 * std::log(1 / 3.0);
  const double lb = 0.5 * std::log(0.5) + 0.5 * std::log(0.25);
  EXPECT_NEAR(k.log_bereich[0], la, 1e-9);
  EXPECT_NEAR(k.log_bereich[1], lb, 1e-9);
  // The chain goes A -> B with 1/2 and B -> A with 1/2: both regions equally often.
  ASSERT_EQ(k.teile.size(), 1u);
  EXPECT_NEAR(k.teile[0].log_kontraktion, (la + lb) / 2, 1e-9);
  // Cycles: A -> A, A -> B -> A, B -> B.
  ASSERT_EQ(k.zyklen.size(), 3u);
  EXPECT_FALSE(k.zyklen_mehr);
  for (const Kenn_Zyklus& z : k.zyklen) {
    if (z.bereiche == std::vector<int>{0}) EXPECT_NEAR(z.log_mittel, std::log(0.5), 1e-9);
    else if (z.bereiche == std::vector<int>{1}) EXPECT_NEAR(z.log_mittel, std::log(0.25), 1e-9);
    else EXPECT_NEAR(z.log_mittel, (std::log(1 / 3.0) + std::log(0.5)) / 2, 1e-9);
  }
}

TEST(Kennzahlen, BoxdimensionLiegtBeiDerAehnlichkeitsdimension) {
  struct Fall {
    const char* name;
    Region r;
    double s;
  };
  const Fall faelle[] = {
      {"Dreieck", Dreieck(), 1.58496}, {"Teppich", Teppich(), 1.89279}, {"Koch", Koch(), 1.26186}};
  for (const Fall& f : faelle) {
    SCOPED_TRACE(f.name);
    System s;
    const Boxzaehlung b = Boxen_Zaehlen(s.Modell({f.r}));
    ASSERT_TRUE(b.gueltig);
    EXPECT_GE(b.log_kehr.size() - b.erste_fit, 6u);
    EXPECT_NEAR(b.dimension, f.s, 0.03);
    EXPECT_LT(b.streuung, 0.15);  // dyadic boxes over a triadic set: the local slopes swing
  }
}

TEST(Kennzahlen, AusgeglicheneWahrscheinlichkeiten) {
  {
    System s;
    const Attraktor_Modell m = s.Modell({Dreieck()});
    const auto p = Wahrscheinlichkeiten_Ausgleichen(m, Kennzahlen_Berechnen(m), {});
    for (double v : p[0]) EXPECT_NEAR(v, 1 / 3.0, 1e-9);
    // Function 1 locked at 1/2 (as the dialog would leave it): the other two share the rest.
    System t;
    Region r = Dreieck();
    r.fkt[0].p = 0.5, r.fkt[1].p = 0.3, r.fkt[2].p = 0.2;
    const Attraktor_Modell m2 = t.Modell({r});
    const auto q = Wahrscheinlichkeiten_Ausgleichen(m2, Kennzahlen_Berechnen(m2), {uint16_t(1 << 1)});
    EXPECT_NEAR(q[0][0], 0.5, 1e-9);
    EXPECT_NEAR(q[0][1], 0.25, 1e-9);
    EXPECT_NEAR(q[0][2], 0.25, 1e-9);
  }
  {
    // Ratios 1/2 and 1/4: 2^-s + 4^-s = 1, p = r^s.
    System s;
    const Attraktor_Modell m = s.Modell({{'A', {{Skala(0.5, 0, 0)}, {Skala(0.25, 0.6, 0)}}}});
    const Kennzahlen k = Kennzahlen_Berechnen(m);
    const auto p = Wahrscheinlichkeiten_Ausgleichen(m, k, {});
    const double x = (std::sqrt(5.0) - 1) / 2;  // 2^-s
    EXPECT_NEAR(std::pow(2.0, -k.dimension), x, 1e-9);
    EXPECT_NEAR(p[0][0], x, 1e-9);
    EXPECT_NEAR(p[0][1], x * x, 1e-9);
  }
  {
    // The two regions: p(F) = r^s v(B) / v(R) with the Perron vector v of the matrix at s.
    System s;
    const Attraktor_Modell m = s.Modell(Zwei_Bereiche());
    const Kennzahlen k = Kennzahlen_Berechnen(m);
    const auto p = Wahrscheinlichkeiten_Ausgleichen(m, k, {});
    const double sd = k.dimension;
    const double a = 2 * std::pow(0.5, sd), b = std::pow(1 / 3.0, sd), c = std::pow(0.5, sd);
    // v = (v_A, v_B) with a v_A + b v_B = v_A: v_B / v_A = (1 - a) / b.
    const double vb = (1 - a) / b;
    EXPECT_NEAR(p[0][0], std::pow(0.5, sd), 1e-8);
    EXPECT_NEAR(p[0][2], b * vb, 1e-8);
    EXPECT_NEAR(p[1][0], c / vb, 1e-8);
    for (const auto& reg : p) {
      double sum = 0;
      for (double v : reg) sum += v;
      EXPECT_NEAR(sum, 1, 1e-9);
    }
  }
}

// Whether the centre of pixel (i, j) lies in a K-fold image of region r's frame: some word of K
// functions takes it back into the unit square.
bool In_Schritt(const Attraktor_Modell& m, int r, const Affin& zu_bild, int K, double x, double y) {
  auto zurueck = [](const Affin& A, Rahmen_Punkt q) {
    const double det = A.a * A.d - A.b * A.c;
    const double u = q.x - A.e, v = q.y - A.f;
    return Rahmen_Punkt{(A.d * u - A.b * v) / det, (-A.c * u + A.a * v) / det};
  };
  std::function<bool(int, Rahmen_Punkt, int)> tiefer = [&](int b, Rahmen_Punkt q, int k) {
    if (k == 0) return q.x >= 0 && q.x <= 1 && q.y >= 0 && q.y <= 1;
    for (const auto& f : m.bereiche[b].fkt)
      if (tiefer(f.quelle, zurueck(f.lin, q), k - 1)) return true;
    return false;
  };
  return tiefer(r, zurueck(zu_bild, {x, y}), K);
}

TEST(Kennzahlen, SchrittweiseIstDieVereinigungDerBilderDerRahmen) {
  struct Fall {
    const char* name;
    std::vector<Region> sys;
    int K;
  };
  std::vector<Region> zwei = Zwei_Bereiche();
  zwei[1].rahmen = {0.5, 0, 0, 0.5, 1.1, 0.2};
  const Fall faelle[] = {{"Dreieck K=0", {Dreieck()}, 0}, {"Dreieck K=3", {Dreieck()}, 3},
                         {"Koch K=2", {Koch()}, 2}, {"zwei Bereiche K=2", zwei, 2}};
  const int W = 61, H = 37;  // odd sizes: no pixel centre falls on a dyadic edge
  for (const Fall& f : faelle) {
    SCOPED_TRACE(f.name);
    System s;
    const Attraktor_Modell m = s.Modell(f.sys);
    std::vector<Affin> zu_bild;
    for (const auto& B : m.bereiche) zu_bild.push_back(Verkettung(Affin{36.3, 0, 0, -35.1, 0.7, 36.2}, B.rahmen));
    std::vector<Schritt_Polygon> polys;
    ASSERT_TRUE(Schritt_Polygone(m, f.K, 100000, polys));
    EXPECT_EQ(polys.size(), Schritt_Anzahl(m, f.K));
    std::vector<int16_t> bild(size_t(W) * H, -1);
    Polygone_Fuellen(polys, zu_bild, W, H, bild);
    int gesetzt = 0, falsch = 0;
    for (int j = 0; j < H; ++j)
      for (int i = 0; i < W; ++i) {
        bool soll = false;
        for (size_t r = 0; r < m.bereiche.size(); ++r)
          soll = soll || In_Schritt(m, int(r), zu_bild[r], f.K, i + 0.5, j + 0.5);
        const bool ist = bild[size_t(j) * W + i] >= 0;
        gesetzt += ist;
        falsch += ist != soll;
      }
    EXPECT_EQ(falsch, 0);
    EXPECT_GT(gesetzt, 20);
  }
  // The pieces carry the outermost function's colour; step 0 the frame's.
  System s;
  Region r = Dreieck();
  r.fkt[1].farbe = 200;
  const Attraktor_Modell m = s.Modell({r});
  std::vector<Schritt_Polygon> p0, p2;
  Schritt_Polygone(m, 0, 10, p0);
  Schritt_Polygone(m, 2, 10, p2);
  ASSERT_EQ(p0.size(), 1u);
  EXPECT_EQ(p0[0].farbe, Schritt_Rahmenfarbe);
  ASSERT_EQ(p2.size(), 9u);
  for (size_t i = 0; i < 9; ++i) EXPECT_EQ(p2[i].farbe, i / 3 == 1 ? 200 : 128);
  EXPECT_FALSE(Schritt_Polygone(m, 3, 26, p2));  // 27 pieces
}

}  // namespace
}  // namespace farnwerk
