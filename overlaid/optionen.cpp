// The "Optionen" menu.
#include "overlaid/optionen.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

#include "screen/ansicht.h"
#include "screen/layout.h"
#include "editing/fkt_edit.h"
#include "editing/ruecknehmen.h"
#include "geometry/affin.h"
#include "geometry/rahmen_tab.h"
#include "geometry/rahmen_zeichnen.h"
#include "geometry/tabelle.h"
#include "model/heap.h"
#include "model/modell.h"
#include "model/rueck.h"
#include "model/verlauf.h"
#include "mouse/mymouse.h"
#include "overlaid/anzeige.h"
#include "overlaid/dialoge.h"
#include "overlaid/kennzahlen_fenster.h"
#include "overlaid/kopfleiste.h"
#include "platform/cp437.h"
#include "screen/textfenster.h"

namespace farnwerk {

namespace g = platform;

namespace {

Funktions_Rec* Aktive_Funktion_Rec() {
  const uint8_t j = Aktive_Nummer();
  return j == 0 ? nullptr : Arbeitsbereich->Funktion[j];
}

// F (function j of the working region) gets the mesh of K in place of any linear record;
// its frame-point entry becomes a mesh entry. False, with nothing changed, when memory is short.
bool Zum_Gitter(uint8_t j, Funktions_Rec& F, const Lin_Koeff& K) {
  const uint8_t r = Aktiver_Bereich;
  NL_Koeff* N = Heap_Neu<NL_Koeff>(Groesse_NL);
  if (N == nullptr) return false;
  Gitter_aus_Lin(K, *N);
  Lin_entfernen(r, j);
  if (!NL_einfuegen(r, j)) {
    Lin_einfuegen(r, j);
    Fktrahmen_berechnen(r, j, Arbeitsbereich->Rahmen.Koeff, K);
    Heap_Freigeben(N, Groesse_NL);
    return false;
  }
  if (F.Lin != nullptr) Heap_Freigeben(F.Lin, Groesse_Lin);
  F.Lin = nullptr;
  F.NL = N;
  F.Linear = false;
  NL_Gitter_berechnen(r, j, Arbeitsbereich->Rahmen.Koeff, *N);
  return true;
}

}  // namespace

// Zoom -------------------------------------------------------------------------------------------

bool Zoomen(double faktor) { return Zoomen_Um(faktor, Arbeit_Breite() / 2, Arbeit_Hoehe() / 2); }

bool Zoomen_Bei(double faktor, int16_t px, int16_t py) {
  // The pointer's place in the viewport: x from the work area's left edge, y from its bottom.
  return Zoomen_Um(faktor, double(px) - double(Arbeit_Links), double(y) - double(Streifen) - double(py));
}

bool Zoomen_Um(double faktor, double vx, double vy) {
  const double alt = double(Massstab), neu = alt * faktor;
  if (neu < Massstab_Min * (1 - 1e-9) || neu > Massstab_Max * (1 + 1e-9)) return false;
  // The frame point at (vx, vy) of the viewport stays where it is on the screen.
  const double sx = std::round((vx + Scroll_X) * faktor - vx);
  const double sy = std::round((vy + Scroll_Y) * faktor - vy);
  constexpr double kMax = std::numeric_limits<int16_t>::max(), kMin = std::numeric_limits<int16_t>::min();
  if (sx > kMax || sx < kMin || sy > kMax || sy < kMin) return false;
  Massstab = real(neu);
  Rahmen_skalieren(double(Massstab) / alt);
  Scroll_X = static_cast<int16_t>(sx);
  Scroll_Y = static_cast<int16_t>(sy);
  Alles_Neu_Zeichnen();
  return true;
}

namespace {

// The box of every stored point, in frame units of the present scale; false when there is none.
bool Modell_Kasten(double& x0, double& y0, double& x1, double& y1) {
  x0 = y0 = HUGE_VAL;
  x1 = y1 = -HUGE_VAL;
  auto Aufnehmen = [&](const Punktblock& p, int n) {
    if (!p) return;
    for (int k = 0; k < n; ++k) {
      if (!std::isfinite(p[k].x) || !std::isfinite(p[k].y)) continue;
      x0 = std::min(x0, p[k].x);
      x1 = std::max(x1, p[k].x);
      y0 = std::min(y0, p[k].y);
      y1 = std::max(y1, p[k].y);
    }
  };
  const uint8_t slots = Rahmen_Slots_belegt();
  for (uint8_t r = 1; r <= slots; ++r) {
    const Rahmen_Slot& s = Rahmen_Tab[r];
    Aufnehmen(s.Bereichsrahmen, Rahmen_Punkte);
    for (int j = 1; j <= 15; ++j) {
      Aufnehmen(s.Fktrahmen[j], Rahmen_Punkte);
      Aufnehmen(s.NL_Gitter[j], Gitter_Punkte);
    }
  }
  return x0 <= x1 && y0 <= y1;
}

}  // namespace

bool Alles_Sichtbar() {
  double x0, y0, x1, y1;
  if (!Modell_Kasten(x0, y0, x1, y1)) return true;
  const double W = Arbeit_Breite(), H = Arbeit_Hoehe();
  // In work-area pixels: x from the left edge, y down from the top.
  return x0 - Scroll_X >= 0 && x1 - Scroll_X <= W && H - y1 + Scroll_Y >= 0 &&
         H - y0 + Scroll_Y <= H;
}

bool Ansicht_Einpassen() {
  double x0, y0, x1, y1;
  if (!Modell_Kasten(x0, y0, x1, y1)) return false;
  const double W = Arbeit_Breite(), H = Arbeit_Hoehe(), alt = double(Massstab);
  // The box in unit coordinates of the work area (independent of the scale).
  const double bx = (x1 - x0) / (W * alt), by = (y1 - y0) / (H * alt);
  constexpr double kGenutzt = 0.9;  // a margin of 5 % on every side
  double neu = alt;
  if (bx > 0 || by > 0) neu = std::clamp(kGenutzt / std::max(bx, by), Massstab_Min, Massstab_Max);
  neu = double(real(neu));
  const double f = neu / alt;
  // The box's centre in frame units of the new scale goes to the work area's centre.
  constexpr double kMax = std::numeric_limits<int16_t>::max(), kMin = std::numeric_limits<int16_t>::min();
  const double sx = std::clamp(std::round((x0 + x1) / 2 * f - W / 2), kMin, kMax);
  const double sy = std::clamp(std::round((y0 + y1) / 2 * f - H / 2), kMin, kMax);
  Massstab = real(neu);
  Scroll_X = static_cast<int16_t>(sx);
  Scroll_Y = static_cast<int16_t>(sy);
  Punkte_Neu_Berechnen();
  return true;
}

void Alles_Zeigen() {
  Ansicht_Einpassen();
  Alles_Neu_Zeichnen();
}

// Switches ---------------------------------------------------------------------------------------

void Zeige_Bereich_Umschalten() {
  if (Aktiver_Bereich == 0) return;
  Rahmen_Slot& s = Rahmen_Tab[Aktiver_Bereich];
  s.Zeige_Bereich = !s.Zeige_Bereich;
  Arbeitsfeld_Neu_Zeichnen();
}

void Zeige_Fixpunkt_Umschalten() {
  if (Aktiver_Bereich == 0) return;
  Rahmen_Slot& s = Rahmen_Tab[Aktiver_Bereich];
  s.Zeige_Fixpunkt = !s.Zeige_Fixpunkt;
  Arbeitsfeld_Neu_Zeichnen();
}

void Rahmen_Buchstaben_Umschalten() {
  Rahmen_Buchstaben = !Rahmen_Buchstaben;
  Arbeitsfeld_Neu_Zeichnen();
}

void Tabelle_Formeln_Umschalten() {
  Fkt_scroll = !Fkt_scroll;
  Tafel_Neu_Zeichnen();
}

// Meshes -----------------------------------------------------------------------------------------

bool Nichtlinear_Machen() {
  Funktions_Rec* F = Aktive_Funktion_Rec();
  if (F == nullptr || !F->Linear || F->Lin == nullptr) return false;
  const Lin_Koeff K = *F->Lin;
  if (!Zum_Gitter(Aktive_Nummer(), *F, K)) return false;
  Rueck_Setzen(4);
  Arbeitsfeld_Neu_Zeichnen();
  Tafel_Neu_Zeichnen();
  return true;
}

// The menu ---------------------------------------------------------------------------------------

void Optionen_Menue() {
  const bool bereich = Aktiver_Bereich != 0 && Arbeitsbereich != nullptr;
  const Rahmen_Slot* s = bereich ? &Rahmen_Tab[Aktiver_Bereich] : nullptr;
  const Funktions_Rec* F = bereich ? Aktive_Funktion_Rec() : nullptr;
  const std::vector<Menue_Eintrag> e = {
      {"Vergrößern", double(Massstab) * 2 <= Massstab_Max * (1 + 1e-9)},
      {"Verkleinern", double(Massstab) / 2 >= Massstab_Min * (1 - 1e-9)},
      {s && s->Zeige_Bereich ? "Bereichsrahmen aus" : "Bereichsrahmen ein", bereich},
      {s && s->Zeige_Fixpunkt ? "Fixpunkte aus" : "Fixpunkte ein", bereich},
      {Rahmen_Buchstaben ? "Buchstaben aus" : "Buchstaben ein", true},
      {Fkt_scroll ? "Formeln" : "Tabelle", true},
      {"Name...", bereich},
      {"Nichtlinear machen", F != nullptr && F->Linear},
      {Neu_Linear != 0 ? "Neue Fkt. nichtlinear" : "Neue Fkt. linear", true},
      {"Wiederholen", Verlauf_Vor_Moeglich() > 0},
      {"Alles zeigen", Anzahl_Bereiche > 0},
      {"Erste Schritte", true},
      {Bereichsgraph_An() ? "Bereichsgraph aus" : "Bereichsgraph ein", true, Hilfe_Bereichsgraph},
      {"Wahrscheinlichkeiten ausgleichen", bereich, Hilfe_Ausgleichen},
  };
  switch (Menue_Waehlen(2, e)) {
    case 0: Zoomen(2); break;
    case 1: Zoomen(0.5); break;
    case 2: Zeige_Bereich_Umschalten(); break;
    case 3: Zeige_Fixpunkt_Umschalten(); break;
    case 4: Rahmen_Buchstaben_Umschalten(); break;
    case 5: Tabelle_Formeln_Umschalten(); break;
    case 6: {
      // The dialog wants the cursor shown and redraws the title box itself.
      const std::string alt = Arbeitsbereich->Name.str();
      MouseHer();
      MRFS_Name_aendern();
      MouseWeg();
      if (Arbeitsbereich->Name.str() != alt) Rueck_Setzen(Art_Bereich_Eigenschaft);
      break;
    }
    case 7: Nichtlinear_Machen(); break;
    case 8: Neu_Linear = Neu_Linear != 0 ? 0 : 1; break;
    case 9: Wiederholen(); break;
    case 10: Alles_Zeigen(); break;
    case 11:
      // The viewer hands the cursor back shown; the menus return with it hidden.
      Hilfe_Zeigen(Hilfe_Erste_Schritte);
      MouseWeg();
      break;
    case 12: Bereichsgraph_Schalten(); break;
    case 13: Wahrscheinlichkeiten_Ausgleichen_Befehl(); break;
    default: break;
  }
}

}  // namespace farnwerk
