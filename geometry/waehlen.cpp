// Picking regions and functions by their frame edges.
#include "geometry/waehlen.h"

#include "screen/ansicht.h"
#include "screen/layout.h"
#include "geometry/rahmen_tab.h"
#include "geometry/rahmen_zeichnen.h"
#include "geometry/tabelle.h"
#include "model/bereich_speicher.h"
#include "model/modell.h"
#include "mouse/mymouse.h"

namespace farnwerk {

Rahmen_Punkt Klickpunkt() {
  // Integer frame units, as the frames are drawn after the pan.
  const int32_t px = mx - Arbeit_Links + Scroll_X;
  // my is subtracted, so a click further down the screen gives a smaller py.
  const int32_t py = y - my - Streifen + Scroll_Y;
  return {static_cast<double>(px), static_cast<double>(py)};
}

bool Kante_getroffen(const Rahmen_Punkt& A, const Rahmen_Punkt& B, const Rahmen_Punkt& M) {
  const double d = double(Streckenabstand(A, B, M));
  // A distance of 4.9 is a hit and 5.0 is a miss; a negative or NaN distance also counts as a
  // miss.
  return d >= 0.0 && d < 5.0;
}

namespace {

// The twelve outline edges of a mesh; the inner lines do not count.
constexpr uint8_t Gitterkanten[12][2] = {{0, 1},  {1, 2},  {2, 3},  {12, 13}, {13, 14}, {14, 15},
                                         {0, 4},  {4, 8},  {8, 12}, {3, 7},   {7, 11},  {11, 15}};

}  // namespace

// Tests the four frame sides when Fktrahmen is set, otherwise the mesh outline when NL_Gitter is
// set; with neither flag nothing can be hit.
bool Fkt_getroffen(uint8_t r, uint8_t j, const Rahmen_Punkt& M) {
  // Slots and functions count from 1, and this check must precede the table access below.
  if (r < 1 || r > 15 || j < 1 || j > 15) return false;
  const Rahmen_Slot& s = Rahmen_Tab[r];
  if (s.Fktrahmen[j]) {
    for (uint8_t q = 0; q < 4; ++q) {
      const Rahmen_Punkt A{Fktpunkt_X(r, j, q), Fktpunkt_Y(r, j, q)};
      // For q = 3 this asks for point 4, so the point store has to answer that index too.
      const Rahmen_Punkt B{Fktpunkt_X(r, j, q + 1), Fktpunkt_Y(r, j, q + 1)};
      if (Kante_getroffen(A, B, M)) return true;
    }
  } else if (s.NL_Gitter[j]) {
    // Mesh points run four to a row, so 0, 3, 12 and 15 are the corners.
    for (const auto& k : Gitterkanten) {
      const Rahmen_Punkt A{Gitterpunkt_X(r, j, k[0]), Gitterpunkt_Y(r, j, k[0])};
      const Rahmen_Punkt B{Gitterpunkt_X(r, j, k[1]), Gitterpunkt_Y(r, j, k[1])};
      if (Kante_getroffen(A, B, M)) return true;
    }
  }
  return false;
}

void Bereich_waehlen() {
  if (Anzahl_Bereiche == 0) return;
  // Taken once, so every region is compared with the same point even if the loop redraws in
  // between.
  const Rahmen_Punkt M = Klickpunkt();
  for (uint8_t r = 1; r <= Anzahl_Bereiche; ++r) {
    for (uint8_t q = 0; q < 4; ++q) {
      const Rahmen_Punkt A{Bereichspunkt_X(r, q), Bereichspunkt_Y(r, q)};
      const Rahmen_Punkt B{Bereichspunkt_X(r, q + 1), Bereichspunkt_Y(r, q + 1)};
      if (!Rahmen_Tab[r].Bereichsrahmen || !Kante_getroffen(A, B, M)) continue;
      // Every hit edge switches again; the last region hit stays. A region that cannot be
      // unpacked leaves the working region as it was.
      if (!Bereich_Wechseln(r) || Arbeitsbereich == nullptr) continue;
      // Reached only after a successful switch, so each MouseWeg is paired with the MouseHer
      // below. The switch has released the old tree, so everything drawn here reads Arbeitsbereich
      // afresh.
      MouseWeg();
      Arbeitsbereich_zeichnen(r, Aktive_Fkt[r], true, true);
      Titelkasten();
      Titel_zeigen(Arbeitsbereich->Buchstabe, Arbeitsbereich->Name.str());
      Tabelle_oder_Liste(*Arbeitsbereich, Aktive_Fkt[r]);
      MouseHer();
    }
  }
}

// Unlike region picking, the first hit ends the search: where frames of functions 2 and 5 overlap,
// 2 wins.
void Fkt_waehlen() {
  if (Anzahl_Bereiche == 0 || Arbeitsbereich == nullptr || Arbeitsbereich->Anzahl_Fkt == 0) return;
  const Rahmen_Punkt M = Klickpunkt();
  const uint8_t r = Aktiver_Bereich;
  for (uint8_t j = 1; j <= Arbeitsbereich->Anzahl_Fkt && j <= 15; ++j) {
    if (!Fkt_getroffen(r, j, M)) continue;
    MouseWeg();
    // Saved before Aktive_Fkt[r] is overwritten, because the old row must lose its highlight; 0
    // means there is no such row. If alt equals j, the row is drawn inactive first and ends up
    // active.
    const uint8_t alt = Aktive_Fkt[r];
    if (Fkt_scroll && alt != 0 && Arbeitsbereich->Funktion[alt])
      Tabellenzeile(*Arbeitsbereich->Funktion[alt], false, Tab_Oben);
    Aktive_Fkt[r] = j;
    if (Fkt_scroll)
      Tabellenzeile(*Arbeitsbereich->Funktion[j], true, Tab_Oben);
    else
      Formel_zeigen(*Arbeitsbereich, j);
    Arbeitsbereich_zeichnen(r, j, true, true);
    MouseHer();
    return;
  }
}

}  // namespace farnwerk
