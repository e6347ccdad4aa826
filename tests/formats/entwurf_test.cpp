// Random designs and variations: always contracting, bounded and spread in both directions,
// the same for the same seed; a variation keeps the structure of what it varies.
#include <gtest/gtest.h>

#include <cmath>
#include <set>

#include "formats/entwurf.h"
#include "formats/galerie.h"
#include "model/bereich_speicher.h"
#include "model/heap.h"
#include "picture/kennzahlen.h"
#include "tests/unter_sanitizer.h"

namespace farnwerk {
namespace {

struct Start {
  Start() {
    Heap_Start();
    Vorgaben_Grundwerte();
  }
};

std::vector<std::vector<uint8_t>> Bilder_Von(const Entwurf& e) {
  std::vector<std::vector<uint8_t>> b;
  MRFS_Ansicht a;
  Bildausschnitt r;
  std::string meldung;
  EXPECT_TRUE(Entwurf_Bilder(e, b, a, r, meldung)) << meldung;
  return b;
}

// A region's functions as the file holds them: reference, kind, colour, coefficients.
struct Fkt_Daten {
  char bereich;
  bool linear;
  uint8_t farbe;
  double p;
  std::vector<double> koeff;
};
std::vector<std::vector<Fkt_Daten>> Lesen(const std::vector<std::vector<uint8_t>>& bilder) {
  std::vector<std::vector<Fkt_Daten>> aus;
  for (const auto& b : bilder) {
    Bereichs_Rec* r = Bereich_Bild_Lesen(b.data(), uint32_t(b.size()));
    EXPECT_NE(r, nullptr);
    if (!r) return aus;
    std::vector<Fkt_Daten> v;
    for (int i = 1; i <= r->Anzahl_Fkt; ++i) {
      const Funktions_Rec& f = *r->Funktion[i];
      Fkt_Daten d{f.Bereich, f.Linear, f.Farbe, double(f.Wahrscheinlichkeit), {}};
      if (f.Linear) {
        for (real x : {f.Lin->a, f.Lin->b, f.Lin->c, f.Lin->d, f.Lin->e, f.Lin->f}) d.koeff.push_back(double(x));
      } else {
        for (const NL_Punkt& p : f.NL->Punkt) d.koeff.push_back(p.x), d.koeff.push_back(p.y);
      }
      v.push_back(d);
    }
    v.insert(v.begin(), Fkt_Daten{r->Buchstabe, true, 0, 0, {}});  // the region's own letter first
    Bereich_Baum_Freigeben(r);
    aus.push_back(v);
  }
  return aus;
}

// Over a thousand seeds: one region of 2 to 6 functions, or (every fifth seed) an MRFS of 2 or
// 3 regions; every function contracts in the plane, every region draws a bounded set that is no
// point and no line and fills the picture in one piece more than in clusters of dust, the
// probabilities are the balanced ones, and a seed gives the same bytes again.
TEST(Zufall, ThousandSeedsAllContractingBoundedSpreadBalancedAndRepeatable) {
  Start s;
  std::set<std::vector<uint8_t>> verschieden;
  // Under the sanitizer the first hundred, each kind of design among them.
  const uint64_t saaten = kUnterSanitizer ? 100 : 1000;
  for (uint64_t seed = 0; seed < saaten; ++seed) {
    SCOPED_TRACE(seed);
    const int regionen = seed % 5 == 0 ? 2 + int(seed / 5 % 2) : 1;
    const Entwurf e = Entwurf_Zufall(seed, regionen);
    ASSERT_EQ(e.bereiche.size(), size_t(regionen));
    for (const Entwurf_Bereich& b : e.bereiche) {
      if (regionen == 1) {
        EXPECT_GE(b.fkt.size(), 2u);
        EXPECT_LE(b.fkt.size(), 6u);
      }
      for (const Entwurf_Fkt& f : b.fkt) {
        double gross, klein;
        Singulaerwerte(f.W, gross, klein);
        EXPECT_LT(gross, 1.0);
        EXPECT_GT(klein, 0.0);
      }
    }
    const auto bilder = Bilder_Von(e);
    const Attraktor_Modell m = Bilder_Modell(bilder);
    EXPECT_EQ(Modell_Tauglich(m), "");
    const Bild_Fuellung f = Fuellung_Messen(m);
    EXPECT_GE(f.anteil, Fuellung_Anteil_Min);
    EXPECT_GE(f.zusammenhang, Fuellung_Zusammenhang_Min);
    const Kennzahlen k = Kennzahlen_Berechnen(m);
    EXPECT_EQ(k.zustand, Kenn_Zustand::Kontrahierend);
    const auto p = Wahrscheinlichkeiten_Ausgleichen(m, k, std::vector<uint16_t>(m.bereiche.size(), 0));
    for (size_t r = 0; r < m.bereiche.size(); ++r) {
      double summe = 0;
      for (size_t j = 0; j < m.bereiche[r].fkt.size(); ++j) {
        EXPECT_NEAR(m.bereiche[r].fkt[j].p, p[r][j], 1e-6);
        summe += m.bereiche[r].fkt[j].p;
      }
      EXPECT_NEAR(summe, 1.0, 1e-6);
    }
    // The same seed, the same design (the file of a design is a function of it: the gallery's
    // test holds its files to that).
    const Entwurf wieder = Entwurf_Zufall(seed, regionen);
    ASSERT_EQ(wieder.bereiche.size(), e.bereiche.size());
    for (size_t r = 0; r < e.bereiche.size(); ++r) {
      ASSERT_EQ(wieder.bereiche[r].fkt.size(), e.bereiche[r].fkt.size());
      for (size_t j = 0; j < e.bereiche[r].fkt.size(); ++j) {
        const Affin &x = e.bereiche[r].fkt[j].W, &y = wieder.bereiche[r].fkt[j].W;
        EXPECT_TRUE(x.a == y.a && x.b == y.b && x.c == y.c && x.d == y.d && x.e == y.e && x.f == y.f);
      }
    }
    std::vector<uint8_t> alle;
    for (const auto& b : bilder) alle.insert(alle.end(), b.begin(), b.end());
    verschieden.insert(alle);
  }
  EXPECT_GE(verschieden.size(), saaten - saaten / 200);
}

// A design of one region made of these maps.
Entwurf Ein_Bereich(const std::vector<Affin>& maps) {
  Entwurf e;
  e.bereiche.resize(1);
  for (const Affin& A : maps) {
    Entwurf_Fkt fk;
    fk.W = A;
    e.bereiche[0].fkt.push_back(fk);
  }
  return e;
}

// The fill measure tells a full square, a triangle of holes and a dust of far-apart clusters apart.
TEST(Zufall, TheFillMeasureTellsFullFromDust) {
  Start s;
  struct Fall {
    const char* name;
    std::vector<Affin> maps;
    double anteil_min, anteil_max, zusammenhang_min, zusammenhang_max;
  };
  const Fall faelle[] = {
      // A square a 0.9 of the picture's height fills 0.9 * 0.9 * 3 / 4 of it.
      {"square",
       {Affin{0.5, 0, 0, 0.5, 0, 0}, Affin{0.5, 0, 0, 0.5, 0.5, 0}, Affin{0.5, 0, 0, 0.5, 0, 0.5},
        Affin{0.5, 0, 0, 0.5, 0.5, 0.5}},
       0.55, 0.65, 0.99, 1.0},
      {"Sierpinski triangle",
       {Affin{0.5, 0, 0, 0.5, 0, 0}, Affin{0.5, 0, 0, 0.5, 0.5, 0}, Affin{0.5, 0, 0, 0.5, 0.25, 0.5}},
       0.15, 0.4, 0.99, 1.0},
      {"dust",
       {Affin{0.2, 0, 0, 0.2, 0, 0}, Affin{0.2, 0, 0, 0.2, 0.8, 0}, Affin{0.2, 0, 0, 0.2, 0, 0.8},
        Affin{0.2, 0, 0, 0.2, 0.8, 0.8}},
       0.0, 0.1, 0.0, 0.3},
  };
  for (const Fall& f : faelle) {
    SCOPED_TRACE(f.name);
    const Entwurf e = Ein_Bereich(f.maps);
    const Bild_Fuellung b = Fuellung_Messen(Bilder_Modell(Bilder_Von(e)));
    EXPECT_GE(b.anteil, f.anteil_min);
    EXPECT_LE(b.anteil, f.anteil_max);
    EXPECT_GE(b.zusammenhang, f.zusammenhang_min);
    EXPECT_LE(b.zusammenhang, f.zusammenhang_max);
  }
}

// A degenerate design is refused: a point (every map onto one), a line (every map squashed
// onto the x axis), an expanding map.
TEST(Zufall, TheCheckRefusesPointsLinesAndExpandingMaps) {
  Start s;
  struct Fall {
    const char* name;
    std::vector<Affin> maps;
  };
  const Fall faelle[] = {
      {"point", {Affin{0, 0, 0, 0, 0.5, 0.5}, Affin{0, 0, 0, 0, 0.5, 0.5}}},
      {"line", {Affin{0.5, 0, 0, 0, 0, 0}, Affin{0.5, 0, 0, 0, 0.5, 0}}},
      {"expanding", {Affin{1.2, 0, 0, 0.5, 0, 0}, Affin{0.5, 0, 0, 0.5, 0.5, 0}}},
  };
  for (const Fall& f : faelle) {
    SCOPED_TRACE(f.name);
    const Entwurf e = Ein_Bereich(f.maps);
    std::vector<std::vector<uint8_t>> b;
    MRFS_Ansicht a;
    Bildausschnitt r;
    std::string meldung;
    if (Entwurf_Bilder(e, b, a, r, meldung)) EXPECT_NE(Bilder_Tauglich(b), "");
  }
}

// Variations of gallery designs (linear and nonlinear, one region and fifteen) and of random
// ones, fine to wild: tauglich, the same structure (letters, functions, references, kinds,
// colours), other coefficients, milder when fine, the same for the same seed.
TEST(Mutieren, KeepsStructureAndContractionAndGrowsWithStrength) {
  Start s;
  std::vector<Entwurf> basis;
  for (const Entwurf& e : Galerie_Entwuerfe())
    if (e.name == "farn" || e.name == "biegung" || e.name == "fuenfzhn" || e.name == "koch" || e.name == "tausch")
      basis.push_back(e);
  basis.push_back(Entwurf_Zufall(3));
  basis.push_back(Entwurf_Zufall(4, 3));
  for (const Entwurf& e : basis) {
    SCOPED_TRACE(e.name);
    const auto ein = Bilder_Von(e);
    const auto vorher = Lesen(ein);
    double abstand[2] = {0, 0};
    const double staerken[2] = {0.1, 1.0};
    for (int st = 0; st < 2; ++st)
      for (uint64_t seed = 1; seed <= 6; ++seed) {
        std::vector<std::vector<uint8_t>> aus, nochmal;
        ASSERT_TRUE(Bilder_Mutieren(ein, seed, staerken[st], aus)) << seed;
        EXPECT_EQ(Bilder_Tauglich(aus), "");
        ASSERT_TRUE(Bilder_Mutieren(ein, seed, staerken[st], nochmal));
        EXPECT_TRUE(aus == nochmal);
        const auto nachher = Lesen(aus);
        ASSERT_EQ(nachher.size(), vorher.size());
        for (size_t r = 0; r < vorher.size(); ++r) {
          ASSERT_EQ(nachher[r].size(), vorher[r].size());
          EXPECT_EQ(nachher[r][0].bereich, vorher[r][0].bereich);
          for (size_t j = 1; j < vorher[r].size(); ++j) {
            EXPECT_EQ(nachher[r][j].bereich, vorher[r][j].bereich);
            EXPECT_EQ(nachher[r][j].linear, vorher[r][j].linear);
            EXPECT_EQ(nachher[r][j].farbe, vorher[r][j].farbe);
            for (size_t c = 0; c < vorher[r][j].koeff.size(); ++c)
              abstand[st] += std::fabs(nachher[r][j].koeff[c] - vorher[r][j].koeff[c]);
          }
        }
      }
    EXPECT_GT(abstand[0], 0);
    EXPECT_GT(abstand[1], 2 * abstand[0]);
  }
}

}  // namespace
}  // namespace farnwerk
