// The click into the coefficient table or the formula list.
//
// Table: a click on a row makes its function the active one; then, by the cell, the left button
// opens the probability dialog (p(F)), the reference dialog (->B) or the coefficient dialog
// (a .. f of a linear function); the right button opens the colour dialog. Formula list: a click
// on an entry selects it, on its letter it opens the reference dialog; the active function's
// row under the bottom header works as a table row. Whatever a dialog changed is redrawn here.
#include <cstdint>

#include "screen/ansicht.h"
#include "screen/layout.h"
#include "geometry/rahmen_zeichnen.h"
#include "geometry/tabelle.h"
#include "editing/ruecknehmen.h"
#include "model/modell.h"
#include "model/verlauf.h"
#include "mouse/mymouse.h"
#include "overlaid/dialoge.h"
#include "overlaid/einheiten.h"
#include "platform/graph.h"

namespace farnwerk {

namespace pf = platform;

namespace {

// The cells of a row: the six coefficients, then p(F) and the reference letter.
enum Zelle : int { Zelle_a = 0, Zelle_f = 5, Zelle_pF = 6, Zelle_Bezug = 7 };

// The width of one space of the rows (what the headers measure as Leer_Breite).
int Leerzeichen() {
  pf::TextSettingsType alt{};
  pf::GetTextSettings(alt);
  pf::SetTextStyle(pf::SmallFont, pf::HorizDir, 4);
  const int w = pf::TextWidth(" ");
  pf::SetTextStyle(alt.font, alt.direction, alt.charsize);
  pf::SetTextJustify(alt.horiz, alt.vert);
  return w;
}

// The cell under px on column page seite. A column starts where its header letter stands
// relative to the first one, counted from the row text's start, and runs to the next column.
int Zelle_bei(int px, uint8_t seite) {
  const int p = Spalte_Breite, w = Leerzeichen(), rel = px - Zeile_X;
  if (seite == 1) {
    const int ab[6] = {0, p, 2 * p + w, 3 * p + w, 4 * p + 2 * w - 2, 5 * p + 3 * w - 2};
    const int zelle[6] = {2, 3, 4, 5, Zelle_pF, Zelle_Bezug};
    for (int k = 5; k > 0; --k)
      if (rel >= ab[k]) return zelle[k];
    return zelle[0];
  }
  const int ab[6] = {0, p, 2 * p, 3 * p, 4 * p + w, 5 * p + w};
  for (int k = 5; k > 0; --k)
    if (rel >= ab[k]) return k;
  return 0;
}

Funktions_Rec* Fkt(uint8_t j) {
  if (j < 1 || j > Arbeitsbereich->Anzahl_Fkt || j > 15) return nullptr;
  return Arbeitsbereich->Funktion[j];
}

// Makes function j the active one and redraws its frame and row, as picking does.
void Waehlen(uint8_t j) {
  const uint8_t r = Aktiver_Bereich;
  const uint8_t alt = Aktive_Fkt[r];
  if (alt == j) return;
  MouseWeg();
  if (Fkt_scroll && Fkt(alt) != nullptr) Tabellenzeile(*Fkt(alt), false, Tab_Oben);
  Aktive_Fkt[r] = j;
  if (Fkt_scroll)
    Tabellenzeile(*Fkt(j), true, Tab_Oben);
  else
    Formel_zeigen(*Arbeitsbereich, j);
  Arbeitsbereich_zeichnen(r, j, true, true);
  MouseHer();
}

struct Stand {
  char Bezug[16] = {};
  real p[16];
};

Stand Stand_nehmen() {
  Stand s;
  for (uint8_t i = 1; i <= 15; ++i) {
    const Funktions_Rec* F = Fkt(i);
    if (F == nullptr) continue;
    s.Bezug[i] = F->Bereich;
    s.p[i] = F->Wahrscheinlichkeit;
  }
  return s;
}

bool Gleich(const Stand& a, const Stand& b) {
  for (int i = 1; i <= 15; ++i)
    if (a.Bezug[i] != b.Bezug[i] || !(a.p[i] == b.p[i])) return false;
  return true;
}

// Opens the dialog of a cell of the active function j and redraws the panel when it changed.
void Zelle_oeffnen(uint8_t j, int zelle, bool rechts) {
  Funktions_Rec* F = Fkt(j);
  if (F == nullptr) return;
  // The button that opened the dialog must be up before the dialog reads buttons.
  Entprellen();
  if (rechts) {
    const uint8_t farbe = F->Farbe;
    Funktionsfarbe();  // the colour shows neither in the table nor on the frames
    if (F->Farbe != farbe) Rueck_Setzen(Art_Fkt_Eigenschaft);
    return;
  }
  const Stand vorher = Stand_nehmen();
  bool geaendert = false;
  if (zelle == Zelle_pF) {
    Wahrscheinlichkeit_aendern();
    // The dialog redraws only the p(F) cells, up to x div 4 - 1: a longer text moves the
    // letter behind them.
    geaendert = !Gleich(vorher, Stand_nehmen());
  } else if (zelle == Zelle_Bezug) {
    Bezugsbereich_aendern();
    geaendert = !Gleich(vorher, Stand_nehmen());
  } else if (F->Linear) {
    geaendert = Koeffizient_aendern(static_cast<uint8_t>(zelle));
  }
  if (!geaendert) return;
  if (zelle == Zelle_pF || zelle == Zelle_Bezug) Rueck_Setzen(Art_Fkt_Eigenschaft);
  MouseWeg();
  Tabelle_oder_Liste(*Arbeitsbereich, j);
  MouseHer();
}

void Tabelle_geklickt(bool rechts) {
  const int d = my - Tab_Oben - Zeile_Start - 1;
  if (d < 0) return;  // the header
  const int n = d / Zeile_Hoehe + 1;
  if (n > Arbeitsbereich->Anzahl_Fkt || n > 15) return;
  const uint8_t j = static_cast<uint8_t>(n);
  Waehlen(j);
  Zelle_oeffnen(j, Zelle_bei(mx, Tab_Seite), rechts);
}

// Where entry i of the formula list stands (its "f" at bx + 50, its baseline at by).
void Eintrag_Ort(int i, int& bx, int& by) {
  const int k = i - 1;
  bx = (k % 3) * 56;
  by = Tab_Oben + (k / 3) * 30 + 40;
}

void Liste_geklickt(bool rechts) {
  const int n = Arbeitsbereich->Anzahl_Fkt > 15 ? 15 : Arbeitsbereich->Anzahl_Fkt;
  for (int i = 1; i <= n; ++i) {
    int bx = 0, by = 0;
    Eintrag_Ort(i, bx, by);
    if (!(bx + 47 <= mx && mx <= bx + 90 && by - 15 <= my && my <= by + 5)) continue;
    const uint8_t j = static_cast<uint8_t>(i);
    Waehlen(j);
    if (rechts)
      Zelle_oeffnen(j, Zelle_a, true);
    else if (mx >= bx + 70)  // "(L)"
      Zelle_oeffnen(j, Zelle_Bezug, false);
    return;
  }
  // The active function's row under the bottom header.
  const int oben = Tab_Unten - 70 + Zeile_Start;
  const uint8_t a = Aktive_Fkt[Aktiver_Bereich];
  if (Fkt(a) != nullptr && oben < my && my <= oben + Zeile_Hoehe)
    Zelle_oeffnen(a, Zelle_bei(mx, Tab_Seite), rechts);
}

}  // namespace

void Tabelle_Klick() {
  if (Anzahl_Bereiche == 0 || Arbeitsbereich == nullptr) return;
  if (Aktiver_Bereich < 1 || Aktiver_Bereich > 15) return;
  const bool rechts = RightButton();
  if (Fkt_scroll)
    Tabelle_geklickt(rechts);
  else
    Liste_geklickt(rechts);
}

}  // namespace farnwerk
