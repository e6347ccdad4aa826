// The film's interpolation: keyframes hit exactly, turns that turn, smooth curves and loops.
#include <gtest/gtest.h>

#include <cmath>

#include "picture/film_bild.h"

namespace farnwerk {
namespace {

constexpr double kPi = 3.14159265358979323846;

Affin Gedreht(const Affin& M, double grad) {
  const double w = grad * kPi / 180, co = std::cos(w), si = std::sin(w);
  return {co * M.a - si * M.c, co * M.b - si * M.d, si * M.a + co * M.c, si * M.b + co * M.d, M.e, M.f};
}

// One region mapping into itself with one linear map, seen through a camera.
Film_Schluessel Schluessel(double zeit, const Affin& lin, double massstab = 100, double mitte_x = 0.5) {
  Film_Schluessel k;
  k.zeit = zeit;
  Attraktor_Bereich B;
  Attraktor_Fkt f;
  f.nummer = 1;
  f.quelle = 0;
  f.p = 1;
  f.lin = lin;
  B.fkt = {f};
  B.hat_punkte = true;
  k.z.m.bereiche = {B};
  k.z.m.arbeit = 0;
  k.z.kamera.massstab = massstab;
  k.z.kamera.mitte_x = mitte_x;
  k.z.kamera.breite = 64;
  k.z.kamera.hoehe = 48;
  return k;
}

const Affin& Lin(const Film_Zustand& z) { return z.m.bereiche[0].fkt[0].lin; }
double Det(const Affin& A) { return A.a * A.d - A.b * A.c; }

TEST(FilmBild, KeyframesAreHitExactly) {
  const Affin a{0.5, 0.1, -0.2, 0.4, 0.3, 0.1};
  const Affin b = Gedreht({0.3, -0.1, 0.2, 0.6, -0.2, 0.5}, 120);
  const Affin c{0.7, 0.2, 0.1, -0.3, 0.1, 0.0};
  for (bool schleife : {false, true}) {
    Film_Lauf lauf;
    Film_Lauf_Bauen({Schluessel(0, a, 100), Schluessel(1.5, b, 250, 0.2), Schluessel(4, c, 50, 0.9)}, schleife, 2, lauf);
    const double zeiten[] = {0, 1.5, 4};
    const Affin* soll[] = {&a, &b, &c};
    for (int i = 0; i < 3; ++i) {
      const Film_Zustand z = Film_Zeitpunkt(lauf, zeiten[i]);
      const Affin& L = Lin(z);
      EXPECT_EQ(L.a, soll[i]->a) << i;
      EXPECT_EQ(L.b, soll[i]->b) << i;
      EXPECT_EQ(L.c, soll[i]->c) << i;
      EXPECT_EQ(L.d, soll[i]->d) << i;
      EXPECT_EQ(L.e, soll[i]->e) << i;
      EXPECT_EQ(z.kamera.massstab, lauf.k[i].z.kamera.massstab) << i;
    }
    // A loop's return is its first keyframe.
    if (schleife) {
      EXPECT_EQ(Lin(Film_Zeitpunkt(lauf, 6)).a, a.a);
    }
  }
}

TEST(FilmBild, TurningMapsTurnHalfwayKeepingTheirDeterminant) {
  struct Fall {
    const char* name;
    Affin von;
    double grad;       // the second keyframe is the first turned by this
    int umdrehungen;   // whole turns more the first keyframe says for the map
    double halb;       // the turn expected halfway
  } faelle[] = {
      {"scaled rotation", {0.5, 0, 0, 0.5, 0.1, 0.2}, 90, 0, 45},
      {"shear", {0.6, 0.3, 0, 0.4, 0, 0}, 90, 0, 45},
      {"mirror", {0.5, 0, 0, -0.5, 0, 0}, 90, 0, 45},
      {"the short way through 180", {0.5, 0, 0, 0.5, 0, 0}, -160, 0, -80},
      {"the short way across the half turn", {-0.4924, -0.0868, 0.0868, -0.4924, 0, 0}, 20, 0, 10},
      // Whole turns more: halfway half of them, 180 degrees each, beyond half the short way.
      {"one turn more", {0.5, 0, 0, 0.5, 0.1, 0.2}, 90, 1, 225},
      {"one turn more clockwise", {0.5, 0, 0, 0.5, 0, 0}, 90, -1, -135},
      {"two turns more of a shear", {0.6, 0.3, 0, 0.4, 0, 0}, -160, 2, 280},
      {"one turn more of a mirror", {0.5, 0, 0, -0.5, 0, 0}, 90, 1, 225},
      {"a whole turn of a map that ends where it began", {0.3, -0.2, 0.1, 0.5, 0, 0}, 0, 1, 180},
  };
  for (const Fall& f : faelle) {
    SCOPED_TRACE(f.name);
    const Affin bis = Gedreht(f.von, f.grad);
    Film_Lauf lauf;
    Film_Schluessel erstes = Schluessel(0, f.von);
    Film_Umdrehungen_Setzen(erstes.umdrehungen, 0, 1, f.umdrehungen);
    // The region's frame is another map: its turns do not turn the function.
    Film_Umdrehungen_Setzen(erstes.umdrehungen, 0, 0, 3);
    Film_Lauf_Bauen({erstes, Schluessel(2, bis)}, false, 1, lauf);
    const Affin mitte = Lin(Film_Zeitpunkt(lauf, 1));
    EXPECT_NEAR(Det(mitte), Det(f.von), 1e-12);
    // The halfway map is the first one turned by half the angle.
    const Affin soll = Gedreht(f.von, f.halb);
    EXPECT_NEAR(mitte.a, soll.a, 1e-12);
    EXPECT_NEAR(mitte.b, soll.b, 1e-12);
    EXPECT_NEAR(mitte.c, soll.c, 1e-12);
    EXPECT_NEAR(mitte.d, soll.d, 1e-12);
    // A quarter of the way: a quarter of the whole turn.
    const double viertel = (f.grad + 360.0 * f.umdrehungen) / 4;
    const Affin q = Lin(Film_Zeitpunkt(lauf, 0.5)), q_soll = Gedreht(f.von, viertel);
    EXPECT_NEAR(q.a, q_soll.a, 1e-12);
    EXPECT_NEAR(q.c, q_soll.c, 1e-12);
    // The end is the second keyframe as it is.
    EXPECT_EQ(Lin(Film_Zeitpunkt(lauf, 2)).a, bis.a);
    // Plain blending of the coefficients would have shrunk a large turn.
    if (std::fabs(f.grad) < 90) continue;
    const double blend = Det({(f.von.a + bis.a) / 2, (f.von.b + bis.b) / 2, (f.von.c + bis.c) / 2, (f.von.d + bis.d) / 2, 0, 0});
    EXPECT_LT(std::fabs(blend), std::fabs(Det(f.von)) * 0.9);
  }
}

TEST(FilmBild, PolarSplitGivesTheMapBack) {
  const double m[][4] = {{0.5, 0.1, -0.2, 0.4}, {0, -1, 1, 0}, {-0.3, 0.2, 0.7, 0.1}, {0, 0, 0, 0}, {-1, 0, 0, -1}};
  for (const auto& q : m) {
    const Film_Polar p = Polar_Zerlegen(q[0], q[1], q[2], q[3]);
    EXPECT_GE(p.s11 + p.s22, -1e-15);
    double a, b, c, d;
    Polar_Zusammensetzen(p, a, b, c, d);
    EXPECT_NEAR(a, q[0], 1e-15);
    EXPECT_NEAR(b, q[1], 1e-15);
    EXPECT_NEAR(c, q[2], 1e-15);
    EXPECT_NEAR(d, q[3], 1e-15);
  }
}

TEST(FilmBild, CameraScaleMovesInLogarithm) {
  Film_Lauf lauf;
  Film_Lauf_Bauen({Schluessel(0, {}, 100), Schluessel(1, {}, 400)}, false, 1, lauf);
  EXPECT_NEAR(Film_Zeitpunkt(lauf, 0.5).kamera.massstab, 200, 1e-9);
}

TEST(FilmBild, TheFramesTurnsAndALoopsReturnTurnAsTheKeyframesSay) {
  // The picture frame from 170 to -170 degrees: the short way is 20 degrees, with a turn more
  // clockwise 20 - 360.
  Film_Schluessel a = Schluessel(0, {}), b = Schluessel(2, {});
  a.z.kamera.drehung = 170;
  b.z.kamera.drehung = -170;
  for (int u : {0, -1, 2}) {
    SCOPED_TRACE(u);
    a.umdrehungen.kamera = static_cast<int16_t>(u);
    Film_Lauf lauf;
    Film_Lauf_Bauen({a, b}, false, 1, lauf);
    EXPECT_NEAR(Film_Zeitpunkt(lauf, 1).kamera.drehung, 180 + 180.0 * u, 1e-9);
  }
  // A loop of one map still at two keyframes, the last one saying a turn on its way back: the
  // return turns the map once round, the way there does not.
  Film_Schluessel c = Schluessel(0, {0.5, 0, 0, 0.5, 0, 0}), d = Schluessel(1, {0.5, 0, 0, 0.5, 0, 0});
  Film_Umdrehungen_Setzen(d.umdrehungen, 0, 1, 1);
  Film_Lauf lauf;
  Film_Lauf_Bauen({c, d}, true, 1, lauf);
  EXPECT_NEAR(Lin(Film_Zeitpunkt(lauf, 0.5)).a, 0.5, 1e-12);
  const Affin halb = Lin(Film_Zeitpunkt(lauf, 1.5)), soll = Gedreht({0.5, 0, 0, 0.5, 0, 0}, 180);
  EXPECT_NEAR(halb.a, soll.a, 1e-12);
  EXPECT_NEAR(halb.c, soll.c, 1e-12);
  EXPECT_NEAR(Det(halb), 0.25, 1e-12);
}

// The rate at which the translation changes just before and just after time t.
double Links(const Film_Lauf& l, double t, double h) { return (Lin(Film_Zeitpunkt(l, t)).e - Lin(Film_Zeitpunkt(l, t - h)).e) / h; }
double Rechts(const Film_Lauf& l, double t, double h) { return (Lin(Film_Zeitpunkt(l, t + h)).e - Lin(Film_Zeitpunkt(l, t)).e) / h; }

TEST(FilmBild, NoKinkAtAKeyframeNorAtALoopsReturn) {
  auto mit_e = [](double t, double e, double grad) {
    Affin A = Gedreht({0.5, 0, 0, 0.5, 0, 0}, grad);
    A.e = e;
    return Schluessel(t, A);
  };
  const double h = 1e-5;
  {
    Film_Lauf lauf;
    Film_Lauf_Bauen({mit_e(0, 0, 0), mit_e(1, 1, 60), mit_e(3, 0.2, 100)}, false, 1, lauf);
    EXPECT_NEAR(Links(lauf, 1, h), Rechts(lauf, 1, h), 1e-3);
    // Plain linear steps would go from slope 1 to -0.4 there.
  }
  Film_Lauf lauf;
  Film_Lauf_Bauen({mit_e(0, 0, 0), mit_e(1, 1, 120), mit_e(2, 0.5, 240)}, true, 1.5, lauf);
  ASSERT_NEAR(lauf.periode, 3.5, 1e-12);
  // The last frame leads into the first: the curve goes on through the return without a jump or kink.
  EXPECT_NEAR(Lin(Film_Zeitpunkt(lauf, 3.5 - 1e-9)).e, 0, 1e-6);
  EXPECT_NEAR(Links(lauf, 3.5, h), Rechts(lauf, 0, h), 1e-3);
  // The turn too: 0, 120, 240 and back to 360 keeps turning the same way, without snapping back.
  const Affin vor = Lin(Film_Zeitpunkt(lauf, 3.5 - 0.01)), nach = Lin(Film_Zeitpunkt(lauf, 0.01));
  const double w_vor = std::atan2(vor.c - vor.b, vor.a + vor.d), w_nach = std::atan2(nach.c - nach.b, nach.a + nach.d);
  EXPECT_LT(w_vor, 0);  // just short of a whole turn
  EXPECT_GT(w_nach, 0);
  EXPECT_NEAR(w_nach - w_vor, 0.02 * 120 * kPi / 180, 0.01);
}

TEST(FilmBild, ProbabilitiesMoveLinearlyAndTimesOutsideShowTheEnds) {
  Film_Schluessel a = Schluessel(0, {}), b = Schluessel(2, {});
  Attraktor_Fkt g = a.z.m.bereiche[0].fkt[0];
  a.z.m.bereiche[0].fkt[0].p = 0.2;
  g.p = 0.8;
  a.z.m.bereiche[0].fkt.push_back(g);
  b.z.m.bereiche[0].fkt[0].p = 0.6;
  g.p = 0.4;
  b.z.m.bereiche[0].fkt.push_back(g);
  Film_Lauf lauf;
  Film_Lauf_Bauen({a, b}, false, 1, lauf);
  EXPECT_NEAR(Film_Zeitpunkt(lauf, 0.5).m.bereiche[0].fkt[0].p, 0.3, 1e-12);
  EXPECT_NEAR(Film_Zeitpunkt(lauf, 0.5).m.bereiche[0].fkt[1].p, 0.7, 1e-12);
  EXPECT_EQ(Film_Zeitpunkt(lauf, -1).m.bereiche[0].fkt[0].p, 0.2);
  EXPECT_EQ(Film_Zeitpunkt(lauf, 9).m.bereiche[0].fkt[0].p, 0.6);
}

TEST(FilmBild, PictureSettingsAndColourSpeedsMoveLinearlyExactAtTheKeyframes) {
  // Three keyframes, so that the one in the middle is hit between two moving segments.
  Film_Schluessel k[3] = {Schluessel(0, {}), Schluessel(2, {}), Schluessel(3, {})};
  struct Wert {
    const char* was;
    double Bild_Einstellungen::*feld;
    double w[3];
  } werte[] = {
      {"blend", &Bild_Einstellungen::mischung, {0.2, 0.6, 0.4}},
      {"gamma", &Bild_Einstellungen::gamma, {2, 4, 3}},
      {"brightness", &Bild_Einstellungen::helligkeit, {1, 3, 2}},
      {"vibrancy", &Bild_Einstellungen::vibrancy, {0, 1, 0.5}},
      {"gamma threshold", &Bild_Einstellungen::gamma_schwelle, {0.01, 0.3, 0.1}},
      {"highlights' power", &Bild_Einstellungen::lichter, {-1, 3, 1}},
  };
  for (const Wert& w : werte)
    for (int i = 0; i < 3; ++i) k[i].z.bild.*w.feld = w.w[i];
  // Colour speeds of one function through the keyframes (-1: none of its own, at the blend).
  struct Tempo {
    const char* was;
    double t[3];
    double halb[2];  // halfway through each segment
  } tempi[] = {
      {"its own throughout", {0.1, 0.5, 0.9}, {0.3, 0.7}},
      {"from the blend to its own and back", {-1, 0.8, -1}, {0.5, 0.6}},
      {"the blend throughout", {-1, -1, -1}, {-1, -1}},
  };
  Attraktor_Fkt g = k[0].z.m.bereiche[0].fkt[0];
  for (int j = 0; j < 3; ++j) {
    g.nummer = static_cast<uint8_t>(j + 2);
    for (int i = 0; i < 3; ++i) {
      g.tempo = tempi[j].t[i];
      k[i].z.m.bereiche[0].fkt.push_back(g);
    }
  }
  Film_Lauf lauf;
  Film_Lauf_Bauen({k[0], k[1], k[2]}, false, 1, lauf);
  ASSERT_FALSE(lauf.stufig);
  const double zeiten[] = {0, 2, 3}, halb[] = {1, 2.5};
  for (const Wert& w : werte) {
    SCOPED_TRACE(w.was);
    for (int i = 0; i < 3; ++i) EXPECT_EQ(Film_Zeitpunkt(lauf, zeiten[i]).bild.*w.feld, w.w[i]) << i;
    for (int s = 0; s < 2; ++s)
      EXPECT_NEAR(Film_Zeitpunkt(lauf, halb[s]).bild.*w.feld, (w.w[s] + w.w[s + 1]) / 2, 1e-12) << s;
  }
  for (int j = 0; j < 3; ++j) {
    SCOPED_TRACE(tempi[j].was);
    for (int i = 0; i < 3; ++i)
      EXPECT_EQ(Film_Zeitpunkt(lauf, zeiten[i]).m.bereiche[0].fkt[size_t(j) + 1].tempo, tempi[j].t[i]) << i;
    for (int s = 0; s < 2; ++s)
      EXPECT_NEAR(Film_Zeitpunkt(lauf, halb[s]).m.bereiche[0].fkt[size_t(j) + 1].tempo, tempi[j].halb[s], 1e-12) << s;
  }
}

}  // namespace
}  // namespace farnwerk
