/*
 * Builds small region models in the program's globals, draws them, and turns model and screen into
 * byte vectors that tests can compare. The fixture starts graphics, layout, heap, model, frame
 * store and mouse before a test builds anything, and takes them down again afterwards. A test
 * creates the working region, adds functions to it, optionally parks a neighbour, and then calls
 * Bild_zeichnen, which also settles the state from which snapshots and history start. The builders
 * write the model and the frame-point store side by side, because drawing and comparing read both.
 * The screen checks take the cursor off first and restore what they disturbed, so they can run in
 * the middle of a drag.
 */
#include "transform_test_util.h"

#include <cmath>
#include <cstring>
#include <string>

#include "screen/ansicht.h"
#include "screen/layout.h"
#include "geometry/affin.h"
#include "geometry/rahmen_tab.h"
#include "geometry/rahmen_zeichnen.h"
#include "geometry/tabelle.h"
#include "model/bereich_speicher.h"
#include "model/heap.h"
#include "model/modell.h"
#include "model/rueck.h"
#include "model/verlauf.h"
#include "editing/ruecknehmen.h"
#include "model/xms_speicher.h"
#include "mouse/mymouse.h"
#include "platform/graph.h"
#include "transforms/ziehen.h"

namespace farnwerk::test {

namespace pf = platform;

namespace {

// Copies the object as it lies in memory, padding included, so it suits scalars and plain
// character arrays. Records with pointers go through the Schreiben functions below instead, as an
// address would differ between equal models.
template <class T>
void Anhaengen(std::vector<uint8_t>& v, const T& wert) {
  const auto* p = reinterpret_cast<const uint8_t*>(&wert);
  v.insert(v.end(), p, p + sizeof(T));
}

void Anhaengen_Bytes(std::vector<uint8_t>& v, const uint8_t* p, size_t n) { v.insert(v.end(), p, p + n); }

void Lin_Bytes(std::vector<uint8_t>& v, const Lin_Koeff& k) {
  uint8_t b[36];
  Lin_Koeff_Schreiben(k, b);
  Anhaengen_Bytes(v, b, sizeof b);
}
void NL_Bytes(std::vector<uint8_t>& v, const NL_Koeff& k) {
  uint8_t b[276];
  NL_Koeff_Schreiben(k, b);
  Anhaengen_Bytes(v, b, sizeof b);
}
void Fkt_Bytes(std::vector<uint8_t>& v, const Funktions_Rec& F) {
  uint8_t b[30];
  Funktions_Rec_Schreiben(F, b);
  Anhaengen_Bytes(v, b, sizeof b);
}
void Bereich_Bytes(std::vector<uint8_t>& v, const Bereichs_Rec& B) {
  uint8_t b[120];
  Bereichs_Rec_Schreiben(B, b);
  Anhaengen_Bytes(v, b, sizeof b);
}
// The leading 1 or 0 keeps an absent block distinct from a present one. The caller's n must not
// exceed the points the block holds.
void Punkte_Bytes(std::vector<uint8_t>& v, const Punktblock& p, int n) {
  Anhaengen(v, uint8_t(p ? 1 : 0));
  if (p)
    for (int k = 0; k < n; ++k) {
      Anhaengen(v, p[k].x);
      Anhaengen(v, p[k].y);
    }
}

// Number 12 with 'A' gives "12" in columns 0 and 1, "(A)" in 37 to 39 and blanks elsewhere; no
// terminating zero is written.
Fkt_Liste Liste_fuer(uint8_t nummer, char bezug) {
  Fkt_Liste L;
  std::memset(L.Zeichen, ' ', sizeof L.Zeichen);
  const std::string n = std::to_string(nummer);
  std::memcpy(L.Zeichen, n.data(), n.size());
  L.Zeichen[37] = '(';
  L.Zeichen[38] = bezug;
  L.Zeichen[39] = ')';
  return L;
}

}  // namespace

Lin_Koeff Lin(double a, double b, double c, double d, double e, double f) { return {a, b, c, d, e, f}; }

Rahmen_Rec Rahmen(double a, double b, double c, double d, double e, double f, double winkel) {
  Rahmen_Rec R;
  R.Koeff = Lin(a, b, c, d, e, f);
  R.Winkel = winkel;
  return R;
}

NL_Koeff Gitter(double a, double b, double c, double d, double e, double f, double wobble) {
  NL_Koeff N;
  for (int i = 0; i < 16; ++i) {
    // Index i runs row by row: i = 5 gives u = v = 1/3. With a = d = 0.8, b = c = 0, e = f = 0.1
    // and wobble 0.004, point 15 lands at (0.96, 0.84) instead of (0.9, 0.9).
    const double u = (i % 4) / 3.0, v = (i / 4) / 3.0;
    N.Punkt[i] = {a * u + b * v + e + wobble * i, c * u + d * v + f - wobble * i};
  }
  return N;
}

void TransformTest::SetUp() {
  FrischerLaufTest::SetUp();
  // A failed ASSERT returns from SetUp at once, so nothing below runs without graphics.
  ASSERT_TRUE(GraphikStarten());
  Layout_Berechnen_Fuer(799, 599);
  Ansicht_Start();
  Heap_Start();
  Vorgaben = Vorgaben_Eingebaut();
  ASSERT_TRUE(Modell_Start());
  Rahmen_init();
  Mouse_Start();
  Mouse_installiert = Mouse_Test();
  Cursor_Init();
  SetMouseBereich(0, 0, 799, 599);
  Ziehen_Start();
}

// Must leave the globals fit for another SetUp, since a test may call both itself to run several
// cases from a fresh start.
void TransformTest::TearDown() {
  Ziehen_Start();
  Cursor_Frei();
  // A test may never have built a region. The pointer is cleared after freeing so that a second
  // TearDown does not free it again.
  if (Arbeitsbereich != nullptr) {
    Bereich_Frei(Arbeitsbereich);
    Arbeitsbereich = nullptr;
  }
  Aktiver_Bereich = 0;
  Anzahl_Bereiche = 0;
  Modell_Ende();
  Rahmen_freigeben();
  FrischerLaufTest::TearDown();
}

// Expects that no working region is set, because the global pointer is overwritten without freeing
// an earlier one.
Bereichs_Rec* TransformTest::Arbeitsbereich_anlegen(uint8_t pos, char letter, const Rahmen_Rec& R) {
  Bereichs_Rec* B = Bereich_Neu();
  B->Buchstabe = letter;
  B->Name.set(std::string("Bereich ") + letter);
  B->Rahmen = R;
  Arbeitsbereich = B;
  Aktiver_Bereich = pos;
  // The count is only ever raised here, so regions may be created in any order of position.
  if (Anzahl_Bereiche < pos) Anzahl_Bereiche = pos;
  Aktive_Fkt[pos] = 0;
  if (Bereich_Handle[pos] == 0) Bereich_Handle[pos] = XMS_Belegen(Bereich_KB);
  // The slot has to exist before the frame's points are computed into it; an existing slot is
  // kept.
  if (!Rahmen_Tab[pos].Bereichsrahmen) Bereich_einfuegen(pos);
  Bereichsrahmen_berechnen(*B, pos);
  return B;
}

Funktions_Rec* TransformTest::Lin_hinzu(const Lin_Koeff& k, double winkel) {
  Bereichs_Rec* B = Arbeitsbereich;
  // Functions are numbered from 1, so the first one added gets j = 1 and Funktion[0] stays unused
  // here.
  const uint8_t j = ++B->Anzahl_Fkt;
  Funktions_Rec* F = Fkt_Neu();
  F->Nummer = j;
  F->Linear = true;
  F->Bereich = B->Buchstabe;
  F->Winkel = winkel;
  F->Lin = Heap_Neu<Lin_Koeff>(Groesse_Lin);
  *F->Lin = k;
  F->Liste = Heap_Neu<Fkt_Liste>(Groesse_Liste);
  *F->Liste = Liste_fuer(j, B->Buchstabe);
  // Hung into the region before the points are computed, because Fkt_Punkte_berechnen receives
  // only the two indexes and no coefficients.
  B->Funktion[j] = F;
  Aktive_Fkt[Aktiver_Bereich] = j;
  Lin_einfuegen(Aktiver_Bereich, j);
  Fkt_Punkte_berechnen(Aktiver_Bereich, j);
  return F;
}

Funktions_Rec* TransformTest::NL_hinzu(const NL_Koeff& n, double winkel) {
  Bereichs_Rec* B = Arbeitsbereich;
  const uint8_t j = ++B->Anzahl_Fkt;
  Funktions_Rec* F = Fkt_Neu();
  F->Nummer = j;
  // Only NL is filled for a mesh; Modellbytes tells the kinds apart by which coefficient pointer
  // is not null.
  F->Linear = false;
  F->Bereich = B->Buchstabe;
  F->Winkel = winkel;
  F->NL = Heap_Neu<NL_Koeff>(Groesse_NL);
  *F->NL = n;
  F->Liste = Heap_Neu<Fkt_Liste>(Groesse_Liste);
  *F->Liste = Liste_fuer(j, B->Buchstabe);
  B->Funktion[j] = F;
  Aktive_Fkt[Aktiver_Bereich] = j;
  NL_einfuegen(Aktiver_Bereich, j);
  Fkt_Punkte_berechnen(Aktiver_Bereich, j);
  return F;
}

void TransformTest::Nachbar_anlegen(uint8_t pos, const Rahmen_Rec& R, const std::vector<Lin_Koeff>& fkts) {
  if (!Rahmen_Tab[pos].Bereichsrahmen) Bereich_einfuegen(pos);
  if (Anzahl_Bereiche < pos) Anzahl_Bereiche = pos;
  // A parked region of its own, in its block, as the history and undo read it.
  const char letter = static_cast<char>('A' + pos - 1);
  // This record and the vectors below live only for this call. They are sized up front so the
  // pointers into them stay valid until the image is written.
  Bereichs_Rec B;
  B.Buchstabe = letter;
  B.Name.set(std::string("Bereich ") + letter);
  B.Rahmen = R;
  Bereichsrahmen_berechnen(B, pos);
  std::vector<Funktions_Rec> f(fkts.size());
  std::vector<Lin_Koeff> k(fkts);
  std::vector<Fkt_Liste> l(fkts.size());
  // Function slots run from 1 to 15; further entries in fkts are ignored.
  for (size_t i = 0; i < fkts.size() && i < 15; ++i) {
    const uint8_t j = static_cast<uint8_t>(i + 1);
    Lin_einfuegen(pos, j);
    // Frame and coefficients are passed directly, as the neighbour is never the working region.
    Fktrahmen_berechnen(pos, j, R.Koeff, fkts[i]);
    f[i].Nummer = j;
    f[i].Bereich = letter;
    f[i].Lin = &k[i];
    l[i] = Liste_fuer(j, letter);
    f[i].Liste = &l[i];
    B.Funktion[j] = &f[i];
    B.Anzahl_Fkt = j;
  }
  Aktive_Fkt[pos] = fkts.empty() ? 0 : 1;
  if (Bereich_Handle[pos] == 0) Bereich_Handle[pos] = XMS_Belegen(Bereich_KB);
  std::vector<uint8_t> bild(Bild_Puffer);
  const uint32_t n = Bereich_Bild_Schreiben(B, bild.data());
  // Source handle 0 goes with an ordinary memory address; the image lands at the start of the
  // region's own block.
  XMS_Kopieren(0, reinterpret_cast<uintptr_t>(bild.data()), Bereich_Handle[pos], 0, n / 2);
}

void TransformTest::Bild_zeichnen() {
  // Comes before drawing and before any snapshot a test takes, since the probabilities are part of
  // the model.
  Wahrscheinlichkeiten_berechnen();
  MouseWeg();
  pf::ClearDevice();
  Arbeitsfeld_Neu_Zeichnen();
  Tafel_Neu_Zeichnen();
  // The model as built is where the history starts.
  Verlauf_Leeren();
}

void TransformTest::Bereich_mit_Nachbar() {
  // A spans 0.1 to 0.6 in x and the neighbour 0.45 to 0.75, so they overlap. Aktiver_Bereich stays
  // 1, because parking a neighbour does not change it.
  Arbeitsbereich_anlegen(1, 'A', Rahmen(0.5, 0, 0, 0.5, 0.1, 0.1));
  Nachbar_anlegen(2, Rahmen(0.3, 0, 0, 0.3, 0.45, 0.2), {Lin(0.5, 0, 0, 0.5, 0.2, 0.2)});
  MouseWeg();
  // The command tests expect the cursor back at exactly this position when a command ends.
  mx = 120;
  my = 560;
}

int SX(double X) { return Arbeit_Links + int(std::nearbyint(X)) - Scroll_X; }
// The vertical axis is flipped, hence the opposite signs to SX: with y - Streifen = 579 and no
// scrolling, Y = 100 gives 479.
int SY(double Y) { return y - Streifen - int(std::nearbyint(Y)) + Scroll_Y; }

::testing::AssertionResult GleicherSchirm(const std::vector<uint8_t>& ist, const std::vector<uint8_t>& soll) {
  size_t n = 0, erster = 0;
  for (size_t i = 0; i < ist.size() && i < soll.size(); ++i)
    if (ist[i] != soll[i] && n++ == 0) erster = i;
  if (n == 0 && ist.size() == soll.size()) return ::testing::AssertionSuccess();
  // Positions assume rows of 800 pixels: index 1605 is reported as (5, 2).
  return ::testing::AssertionFailure() << n << " pixels differ, first at (" << erster % 800 << ", "
                                       << erster / 800 << "): " << int(ist[erster]) << " instead of "
                                       << int(soll[erster]);
}

std::vector<uint8_t> Schirm_ohne_Cursor() {
  const bool sichtbar = Cursor_Sichtbar();
  if (sichtbar) MouseWeg();
  const uint8_t* s = pf::ScreenPixels();
  std::vector<uint8_t> bild(s, s + pf::ScreenWidth * pf::ScreenHeight);
  if (sichtbar) MouseHer();
  return bild;
}

::testing::AssertionResult GleichFrischemBild(const Bildart& art) {
  // Redraws on the real screen, copies the result and puts the old pixels back. Whatever the
  // redraw does not touch, such as the panel when art.Tafel is false, is compared with itself and
  // cannot differ.
  const bool sichtbar = Cursor_Sichtbar();
  if (sichtbar) MouseWeg();
  const size_t n = size_t(pf::ScreenWidth) * pf::ScreenHeight;
  uint8_t* s = pf::ScreenPixelsMutable();
  const std::vector<uint8_t> ist(s, s + n);

  const uint8_t r = Aktiver_Bereich;
  const uint8_t f = Aktive_Fkt[r];
  Arbeitsbereich_loeschen();
  Arbeitsrand_zeichnen();
  Arbeitsbereich_zeichnen(r, f, art.Bereich_solid, art.Fkt_solid);
  if (art.Tafel && Arbeitsbereich != nullptr) {
    if (Fkt_scroll)
      Tabelle_zeigen(*Arbeitsbereich, f);
    else
      Formel_zeigen(*Arbeitsbereich, f);
  }
  const std::vector<uint8_t> frisch(s, s + n);
  // The old picture returns before the cursor does, so the cursor is shown over the pixels it was
  // taken from.
  std::memcpy(s, ist.data(), n);
  if (sichtbar) MouseHer();

  // The value n means no difference found yet, as valid indexes end at n - 1.
  size_t erster = n, anzahl = 0;
  for (size_t i = 0; i < n; ++i)
    if (ist[i] != frisch[i]) {
      if (erster == n) erster = i;
      ++anzahl;
    }
  if (anzahl == 0) return ::testing::AssertionSuccess();
  const int px = int(erster % pf::ScreenWidth), py = int(erster / pf::ScreenWidth);
  return ::testing::AssertionFailure() << anzahl << " pixels differ from a fresh redraw; first at (" << px << ", "
                                       << py << "): screen " << int(ist[erster]) << ", fresh "
                                       << int(frisch[erster]);
}

std::vector<uint8_t> Modellbytes() {
  std::vector<uint8_t> v;
  Anhaengen(v, Anzahl_Bereiche);
  Anhaengen(v, Aktiver_Bereich);
  for (int i = 1; i <= 15; ++i) Anhaengen(v, Aktive_Fkt[i]);
  if (Arbeitsbereich == nullptr) return v;
  const Bereichs_Rec& B = *Arbeitsbereich;
  Bereich_Bytes(v, B);
  for (int j = 1; j <= B.Anzahl_Fkt && j <= 15; ++j) {
    const Funktions_Rec* F = B.Funktion[j];
    if (F == nullptr) continue;
    Fkt_Bytes(v, *F);
    if (F->Lin != nullptr) Lin_Bytes(v, *F->Lin);
    if (F->NL != nullptr) NL_Bytes(v, *F->NL);
    if (F->Liste != nullptr) Anhaengen(v, *F->Liste);
  }
  // Only the active region's slot is recorded; a change to a neighbour's points does not show in
  // these bytes.
  const Rahmen_Slot& s = Rahmen_Tab[Aktiver_Bereich];
  Punkte_Bytes(v, s.Bereichsrahmen, Rahmen_Punkte);
  // Goes through all 15 slots rather than stopping at Anzahl_Fkt, so points left behind by a
  // removed function count as a difference.
  for (int j = 1; j <= 15; ++j) {
    Punkte_Bytes(v, s.Fktrahmen[j], Rahmen_Punkte);
    Punkte_Bytes(v, s.NL_Gitter[j], Gitter_Punkte);
    Anhaengen(v, s.Fixpunkt_da[j]);
    // Coordinates are written only when the flag is set, so stale values behind a cleared flag
    // cannot make equal models differ.
    if (s.Fixpunkt_da[j]) {
      Anhaengen(v, s.Fixpunkte[j].x);
      Anhaengen(v, s.Fixpunkte[j].y);
    }
  }
  Anhaengen(v, s.Zeige_Bereich);
  Anhaengen(v, s.Zeige_Fkt);
  Anhaengen(v, s.Zeige_Fixpunkt);
  return v;
}

std::vector<uint8_t> Rueckbytes() { return {Rueck_Art}; }

Skript Zug_Skript(const std::vector<std::pair<int, int>>& motions, unsigned taste) {
  Skript s;
  s.Druecke(1).Loslasse(1);
  for (const auto& [dx, dy] : motions) s.Bewege(dx, dy);
  // For {{10, 0}, {0, 8}} and button 1 the script is click, two motions, then press, press,
  // release. Empty motions leave just the two clicks.
  s.Druecke(taste).Druecke(taste).Loslasse(taste);
  return s;
}

}  // namespace farnwerk::test
