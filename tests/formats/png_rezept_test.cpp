// The recipe a PNG carries: it reads back exactly, and a damaged one is refused whole, naming
// what is wrong.
#include <gtest/gtest.h>

#include <cmath>
#include <iterator>
#include <string>
#include <vector>

#include "formats/png_rezept.h"
#include "platform/cp437.h"
#include "tests/formats/klein_mfs.h"

namespace farnwerk {
namespace {

// The size, quality, depth, fit flag and region must match the patterns the damage test replaces,
// such as "qualitaet 12.5"; changing one here breaks the search there. The 1e-13 in the first
// camera value is lost when a number is printed with six digits, so the exact comparison catches
// shortened output.
PNG_Rezept Beispiel() {
  PNG_Rezept r;
  r.mfs.assign(std::begin(test::Klein_MFS), std::end(test::Klein_MFS));
  r.kamera = {0.1 + 1e-13, -2.5, 574.84255033428, 1.25, -33.3, 3200, 2400};
  r.qualitaet = 12.5;
  r.tiefe = 16;
  r.einpassen = true;
  r.bereich = 'C';
  return r;
}

TEST(PngRezept, ReadsBackExactly) {
  const PNG_Rezept r = Beispiel();
  PNG_Rezept z;
  std::string m;
  ASSERT_TRUE(PNG_Rezept_Lesen(PNG_Rezept_Text(r), z, m)) << m;
  EXPECT_EQ(z.mfs, r.mfs);
  EXPECT_EQ(z.kamera.mitte_x, r.kamera.mitte_x);
  EXPECT_EQ(z.kamera.mitte_y, r.kamera.mitte_y);
  EXPECT_EQ(z.kamera.massstab, r.kamera.massstab);
  EXPECT_EQ(z.kamera.streckung, r.kamera.streckung);
  EXPECT_EQ(z.kamera.drehung, r.kamera.drehung);
  EXPECT_EQ(z.kamera.breite, 3200);
  EXPECT_EQ(z.kamera.hoehe, 2400);
  EXPECT_EQ(z.qualitaet, 12.5);
  EXPECT_EQ(z.tiefe, 16);
  EXPECT_TRUE(z.einpassen);
  EXPECT_EQ(z.bereich, 'C');
  // Every length of .mfs pads its base64 in its own way.
  for (size_t n : {size_t(0), size_t(1), size_t(2)}) {
    // Adding 0, 1 and 2 zero bytes covers each remainder of the length modulo 3, and so each
    // base64 ending: none, one or two padding signs.
    PNG_Rezept k = r;
    k.mfs.resize(k.mfs.size() + n, 0);
    std::string text = PNG_Rezept_Text(k);
    PNG_Rezept w;
    // The padded .mfs no longer passes its checks; the refusal says so, not the base64.
    EXPECT_EQ(PNG_Rezept_Lesen(text, w, m), n == 0) << n;
    // The damage test expects "mfs" in the message for an undecodable base64 line, so its absence
    // here shows that decoding got through.
    if (n) EXPECT_EQ(m.find("mfs"), std::string::npos) << m;
  }
}

TEST(PngRezept, ADamagedRecipeIsRefusedWhole) {
  const std::string gut = PNG_Rezept_Text(Beispiel());
  // Swaps the first match only. A pattern that is no longer in the text is reported here and
  // leaves the recipe intact, so the case fails instead of passing unnoticed.
  auto ersetzt = [&](const std::string& von, const std::string& zu) {
    std::string t = gut;
    const size_t i = t.find(von);
    EXPECT_NE(i, std::string::npos) << von;
    return i == std::string::npos ? t : t.replace(i, von.size(), zu);
  };
  const size_t mfs = gut.find("mfs ");
  struct Fall {
    const char* was;
    std::string text;
  };
  const std::vector<Fall> faelle = {
      {"Kopf", ersetzt("Farnwerk-Rezept 1", "Farnwerk-Rezept 2")},
      {"groesse", ersetzt("groesse 3200 2400", "groesse 3200 0")},
      {"groesse", ersetzt("groesse 3200 2400", "groesse 3200.5 2400")},
      {"kamera", ersetzt("kamera ", "kamera nan ")},
      {"qualitaet", ersetzt("qualitaet 12.5", "qualitaet 0")},
      {"tiefe", ersetzt("tiefe 16", "tiefe 12")},
      {"einpassen", ersetzt("einpassen 1", "einpassen ja")},
      {"bereich", ersetzt("bereich C", "bereich P")},
      {"tiefe", gut + "tiefe 8\n"},  // twice
      {"mfs fehlt", gut.substr(0, mfs)},
      {"mfs", gut.substr(0, mfs) + "mfs RldN*\n"},
      {"farbe", gut + "farbe 1\n"},
  };
  for (const Fall& f : faelle) {
    PNG_Rezept r = Beispiel();
    // 99 differs from the 12.5 in the text, so a reader that stored fields before finding the
    // damage would show up below.
    r.qualitaet = 99;
    std::string m;
    EXPECT_FALSE(PNG_Rezept_Lesen(f.text, r, m)) << f.was;
    EXPECT_NE(m.find(platform::Cp437("beschädigt")), std::string::npos) << m;
    EXPECT_NE(m.find(f.was), std::string::npos) << f.was << ": " << m;
    EXPECT_EQ(r.qualitaet, 99) << f.was;  // untouched
  }
}

}  // namespace
}  // namespace farnwerk
