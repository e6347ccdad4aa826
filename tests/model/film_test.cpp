// The film's keyframes: one structure for all, kept in time order, and their stored form.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "model/bereich_speicher.h"
#include "model/film.h"
#include "model/heap.h"
#include "platform/cp437.h"

namespace farnwerk {
namespace {

struct Fkt {
  char bezug;
  bool linear = true;
};
struct Reg {
  char letter;
  std::vector<Fkt> fkt;
};

std::vector<uint8_t> Bild(const Reg& r, double e = 0) {
  Bereichs_Rec B;
  B.Buchstabe = r.letter;
  B.Anzahl_Fkt = static_cast<uint8_t>(r.fkt.size());
  std::vector<Funktions_Rec> f(16);
  std::vector<Lin_Koeff> lin(16);
  std::vector<NL_Koeff> nl(16);
  std::vector<Fkt_Liste> li(16);
  for (size_t i = 1; i <= r.fkt.size(); ++i) {
    f[i].Nummer = static_cast<uint8_t>(i);
    f[i].Linear = r.fkt[i - 1].linear;
    f[i].Bereich = r.fkt[i - 1].bezug;
    f[i].Wahrscheinlichkeit = 0.5;
    lin[i] = {0.5, 0, 0, 0.5, e, 0};
    for (int p = 0; p < 16; ++p) nl[i].Punkt[p] = {(p % 4) / 6.0, (p / 4) / 6.0};
    if (f[i].Linear) f[i].Lin = &lin[i]; else f[i].NL = &nl[i];
    for (char& c : li[i].Zeichen) c = ' ';
    li[i].Zeichen[0] = '1';
    li[i].Zeichen[37] = '(', li[i].Zeichen[38] = r.letter, li[i].Zeichen[39] = ')';
    f[i].Liste = &li[i];
    B.Funktion[i] = &f[i];
  }
  std::vector<uint8_t> bild(Bild_Puffer);
  bild.resize(Bereich_Bild_Schreiben(B, bild.data()));
  return bild;
}

std::vector<std::vector<uint8_t>> Bilder(const std::vector<Reg>& regs, double e = 0) {
  std::vector<std::vector<uint8_t>> b;
  for (const Reg& r : regs) b.push_back(Bild(r, e));
  return b;
}

Schluesselbild Schluessel(double zeit, const std::vector<std::vector<uint8_t>>& bilder) {
  Schluesselbild k;
  k.zeit = zeit;
  k.bilder = bilder;
  k.ausschnitt.gesetzt = true;
  k.ausschnitt.kamera.breite = 320;
  k.ausschnitt.kamera.hoehe = 200;
  k.ausschnitt.kamera.massstab = 150 + zeit;
  return k;
}

const std::vector<Reg> kZwei = {{'A', {{'A'}, {'B'}}}, {'B', {{'A', false}}}};

TEST(Film, EveryDifferenceOfStructureIsNamedInOneLine) {
  struct Fall {
    std::vector<Reg> neu;
    const char* text;
  } faelle[] = {
      {{{'A', {{'A'}, {'B'}}}}, "1 statt 2 Bereiche"},
      {{{'A', {{'A'}, {'C'}}}, {'C', {{'A', false}}}}, "Funktion A2 bildet aus C statt aus B ab"},
      {{{'A', {{'A'}, {'B'}, {'A'}}}, {'B', {{'A', false}}}}, "Bereich A hat 3 statt 2 Funktionen"},
      {{{'A', {{'A'}, {'B'}}}, {'B', {{'A', true}}}}, "Funktion B1 ist linear statt nichtlinear"},
      {{{'A', {{'A', false}, {'B'}}}, {'B', {{'A', false}}}}, "Funktion A1 ist nichtlinear statt linear"},
  };
  for (const Fall& f : faelle) {
    EXPECT_EQ(platform::Utf8FromCp437(Film_Aufbau_Unterschied(Bilder(kZwei), Bilder(f.neu))), f.text);
    // Setting such a keyframe changes nothing and says so.
    Film film;
    std::string m;
    ASSERT_TRUE(Film_Setzen(film, Schluessel(0, Bilder(kZwei)), m)) << m;
    const Film vorher = film;
    EXPECT_FALSE(Film_Setzen(film, Schluessel(2, Bilder(f.neu)), m));
    EXPECT_NE(m.find(Film_Aufbau_Unterschied(Bilder(kZwei), Bilder(f.neu))), std::string::npos) << m;
    EXPECT_TRUE(film == vorher);
  }
  // Other coefficients are no difference of structure.
  EXPECT_EQ(Film_Aufbau_Unterschied(Bilder(kZwei), Bilder(kZwei, 0.3)), "");
}

TEST(Film, KeyframesStayInTimeOrder) {
  Film f;
  std::string m;
  for (double t : {2.0, 0.0, 1.0}) ASSERT_TRUE(Film_Setzen(f, Schluessel(t, Bilder(kZwei, t / 10)), m)) << m;
  ASSERT_EQ(f.bilder.size(), 3u);
  EXPECT_EQ(f.bilder[0].zeit, 0);
  EXPECT_EQ(f.bilder[2].zeit, 2);
  // The same time again replaces the keyframe there.
  ASSERT_TRUE(Film_Setzen(f, Schluessel(1, Bilder(kZwei, 0.4)), m));
  EXPECT_EQ(f.bilder.size(), 3u);
  EXPECT_EQ(f.bilder[1].bilder, Bilder(kZwei, 0.4));
  // Moving a keyframe onto another's time is refused; past the others reorders.
  EXPECT_FALSE(Film_Zeit_Aendern(f, 0, 2, m));
  ASSERT_TRUE(Film_Zeit_Aendern(f, 0, 5, m));
  EXPECT_EQ(f.bilder[2].zeit, 5);
  EXPECT_EQ(f.bilder[2].bilder, Bilder(kZwei, 0));
  Film_Loeschen(f, 0);
  EXPECT_EQ(f.bilder.front().zeit, 2);
  EXPECT_FALSE(Film_Setzen(f, Schluessel(-1, Bilder(kZwei)), m));
  EXPECT_EQ(f.bilder.size(), 2u);
}

TEST(Film, FramesRunFromTheFirstKeyframeToTheLastOrToTheLoopsReturn) {
  Film f;
  std::string m;
  ASSERT_TRUE(Film_Setzen(f, Schluessel(0, Bilder(kZwei)), m));
  ASSERT_TRUE(Film_Setzen(f, Schluessel(10.0 / 30, Bilder(kZwei)), m));
  EXPECT_EQ(Film_Erstes(f, 30), 0);
  EXPECT_EQ(Film_Letztes(f, 30), 10);
  f.schleife = true;
  f.schleife_dauer = 5.0 / 30;
  EXPECT_EQ(Film_Letztes(f, 30), 14);  // frame 15 would be frame 0 again
}

TEST(Film, StoredFormComesBackAndDamageIsRefused) {
  Film f;
  std::string m;
  ASSERT_TRUE(Film_Setzen(f, Schluessel(0, Bilder(kZwei)), m));
  Schluesselbild k = Schluessel(1.5, Bilder(kZwei, 0.25));
  k.bild.gamma = 3.5;
  k.ausschnitt.kamera.drehung = 30;
  ASSERT_TRUE(Film_Setzen(f, k, m));
  f.schleife = true;
  f.schleife_dauer = 0.75;
  f.fps = 25;
  std::vector<uint8_t> d;
  Film_Kodieren(f, d);
  Film g;
  ASSERT_TRUE(Film_Dekodieren(d.data(), d.size(), g));
  EXPECT_TRUE(g == f);
  // Cut short, one byte too many, keyframes out of order, a keyframe of another structure.
  const Film leer;
  Film h;
  EXPECT_FALSE(Film_Dekodieren(d.data(), d.size() - 1, h));
  std::vector<uint8_t> lang = d;
  lang.push_back(0);
  EXPECT_FALSE(Film_Dekodieren(lang.data(), lang.size(), h));
  Film falsch = f;
  std::swap(falsch.bilder[0].zeit, falsch.bilder[1].zeit);
  std::vector<uint8_t> e;
  Film_Kodieren(falsch, e);
  EXPECT_FALSE(Film_Dekodieren(e.data(), e.size(), h));
  falsch = f;
  falsch.bilder[1].bilder = Bilder({{'A', {{'A'}}}});
  e.clear();
  Film_Kodieren(falsch, e);
  EXPECT_FALSE(Film_Dekodieren(e.data(), e.size(), h));
  EXPECT_TRUE(h == leer);
}

TEST(Film, TurnsAreKeptInOrderStoredAndCheckedWhenRead) {
  Film f;
  std::string m;
  Schluesselbild k = Schluessel(0, Bilder(kZwei));
  // Set out of order, one changed, one set to 0: kept by region and function, without the 0.
  Film_Umdrehungen_Setzen(k.umdrehungen, 1, 0, 2);
  Film_Umdrehungen_Setzen(k.umdrehungen, 0, 2, -1);
  Film_Umdrehungen_Setzen(k.umdrehungen, 0, 1, 5);
  Film_Umdrehungen_Setzen(k.umdrehungen, 0, 1, 0);
  Film_Umdrehungen_Setzen(k.umdrehungen, 1, 0, 4);
  Film_Umdrehungen_Setzen(k.umdrehungen, 0, 0, 100000);
  k.umdrehungen.kamera = -3;
  EXPECT_EQ(k.umdrehungen.karten,
            (std::vector<Film_Umdrehung>{{0, 0, Film_Max_Umdrehungen}, {0, 2, -1}, {1, 0, 4}}));
  EXPECT_EQ(Film_Umdrehungen_von(k.umdrehungen, 0, 2), -1);
  EXPECT_EQ(Film_Umdrehungen_von(k.umdrehungen, 0, 1), 0);
  ASSERT_TRUE(Film_Setzen(f, k, m)) << m;
  ASSERT_TRUE(Film_Setzen(f, Schluessel(1, Bilder(kZwei)), m)) << m;
  // Set again at its time without turns, a keyframe keeps them; with turns, it takes the new ones.
  ASSERT_TRUE(Film_Setzen(f, Schluessel(0, Bilder(kZwei, 0.1)), m)) << m;
  EXPECT_EQ(f.bilder[0].bilder, Bilder(kZwei, 0.1));
  EXPECT_EQ(f.bilder[0].umdrehungen, k.umdrehungen);
  Schluesselbild neu = Schluessel(0, Bilder(kZwei));
  neu.umdrehungen.kamera = 1;
  ASSERT_TRUE(Film_Setzen(f, neu, m)) << m;
  EXPECT_EQ(f.bilder[0].umdrehungen, neu.umdrehungen);
  f.bilder[0].umdrehungen = k.umdrehungen;

  std::vector<uint8_t> d;
  Film_Kodieren(f, d);
  Film g;
  ASSERT_TRUE(Film_Dekodieren(d.data(), d.size(), g));
  EXPECT_TRUE(g == f);
  // A film without turns is stored as before turns could be said: the flags byte says none.
  Film ohne = f;
  ohne.bilder[0].umdrehungen = {};
  std::vector<uint8_t> o;
  Film_Kodieren(ohne, o);
  EXPECT_EQ(o[2], 0);
  EXPECT_EQ(d[2], 2);
  EXPECT_EQ(d.size(), o.size() + 2 * 4 + 3 * 4);

  // The head is 19 bytes and both keyframes are alike but for their turns: the first keyframe's
  // turns follow its half of the rest. Frame turns (2), count (2), then three maps of 4 bytes.
  const size_t u = 19 + (o.size() - 19) / 2;
  ASSERT_EQ(d[u], 0xFD);  // -3
  struct Fall {
    const char* was;
    size_t stelle;
    uint8_t wert;
  } faelle[] = {
      {"a region that is not there", u + 4 + 8, 2},
      {"a function beyond 15", u + 4 + 1, 16},
      {"out of order", u + 4 + 4 + 1, 0},
      {"a count of 0", u + 4 + 8 + 2, 0},
      {"the frame's turns beyond the limit", u + 1, 0x40},
  };
  for (const Fall& c : faelle) {
    std::vector<uint8_t> v = d;
    v[c.stelle] = c.wert;
    if (c.wert == 0 && std::string(c.was) == "a count of 0") v[c.stelle + 1] = 0;
    Film h;
    EXPECT_FALSE(Film_Dekodieren(v.data(), v.size(), h)) << c.was;
  }
}

TEST(Film, ColourSpeedsAreStoredWithTheirKeyframesAndCheckedWhenRead) {
  Film f;
  std::string m;
  ASSERT_TRUE(Film_Setzen(f, Schluessel(0, Bilder(kZwei)), m)) << m;
  Schluesselbild k = Schluessel(1, Bilder(kZwei));
  k.farbtempo[0][2] = 0.25;
  k.farbtempo[1][1] = 1;
  ASSERT_TRUE(Film_Setzen(f, k, m)) << m;
  std::vector<uint8_t> d;
  Film_Kodieren(f, d);
  Film g;
  ASSERT_TRUE(Film_Dekodieren(d.data(), d.size(), g));
  EXPECT_TRUE(g == f);
  EXPECT_EQ(g.bilder[1].farbtempo, k.farbtempo);
  EXPECT_EQ(g.bilder[0].farbtempo, Farbtempo_Keine());
  // Keyframes of other speeds are other keyframes.
  g.bilder[1].farbtempo[0][2] = 0.5;
  EXPECT_FALSE(g == f);
  // Without speeds of their own the film is stored as before: no flag, no bytes. With them every
  // keyframe has its count (1) and each speed its letter, number and value (10).
  Film ohne = f;
  ohne.bilder[1].farbtempo = Farbtempo_Keine();
  std::vector<uint8_t> o;
  Film_Kodieren(ohne, o);
  EXPECT_EQ(o[2], 0);
  EXPECT_EQ(d[2], 4);
  EXPECT_EQ(d.size(), o.size() + 2 + 2 * 10);
  // The last keyframe's speeds end the bytes: A2 at 0.25, then B1 at 1.
  const size_t t = d.size() - 21;
  ASSERT_EQ(d[t], 2);
  ASSERT_EQ(d[t + 1], 'A');
  struct Fall {
    const char* was;
    size_t stelle;
    uint8_t wert;
  } faelle[] = {
      {"a count beyond the bytes", t, 3},
      {"a letter beyond O", t + 1, 'P'},
      {"a function 0", t + 2, 0},
      {"a speed beyond 1", t + 10, 0x40},  // the double's top byte: 2
  };
  for (const Fall& c : faelle) {
    std::vector<uint8_t> v = d;
    v[c.stelle] = c.wert;
    Film h;
    EXPECT_FALSE(Film_Dekodieren(v.data(), v.size(), h)) << c.was;
  }
}

}  // namespace
}  // namespace farnwerk
