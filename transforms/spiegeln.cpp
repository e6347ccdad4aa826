// Mirror.
//
//   Steps                 Achsenwinkel, Koeff_spiegeln, Bereich_Spiegeln_Schritt
//   The axis interaction  Arbeitsbereich_einsperren, Freilassen, Warte_auf_Knopf, Mauspunkt
//   Region mirror         Bereich_Spiegeln
//   Function mirror       Fkt_Spiegeln
#include "transforms/spiegeln.h"

#include <cmath>
#include <numbers>

#include "screen/ansicht.h"
#include "screen/layout.h"
#include "geometry/rahmen_tab.h"
#include "geometry/rahmen_zeichnen.h"
#include "model/modell.h"
#include "model/rueck.h"
#include "mouse/mymouse.h"
#include "platform/graph.h"
#include "transforms/ziehen.h"

namespace farnwerk {

namespace pf = platform;

// Steps ------------------------------------------------------------------------------------------

double Achsenwinkel(const NL_Punkt& A, const NL_Punkt& B) {
  double alpha = Richtungswinkel(A.x, A.y, B.x, B.y);
  if (alpha < 0) alpha += 2 * std::numbers::pi;
  return alpha;
}

void Koeff_spiegeln(Lin_Koeff& k, const NL_Punkt& A, double alpha) {
  const double ca = std::cos(alpha), sa = std::sin(alpha);
  const double c2 = std::cos(2 * alpha), s2 = std::sin(2 * alpha);
  const double tx = (sa * sa - ca * ca) * A.x - 2 * A.y * sa * ca + A.x;
  const double ty = (ca * ca - sa * sa) * A.y - 2 * A.x * sa * ca + A.y;
  const double a = k.a, b = k.b, c = k.c, d = k.d, e = k.e, f = k.f;
  k.a = c2 * a + s2 * c;
  k.c = s2 * a - c2 * c;
  k.b = c2 * b + s2 * d;
  k.d = s2 * b - c2 * d;
  k.e = c2 * e + s2 * f + tx;
  k.f = s2 * e - c2 * f + ty;
}

void Bereich_Spiegeln_Schritt(Rahmen_Rec& R, const NL_Punkt& A, const NL_Punkt& B) {
  const double alpha = Achsenwinkel(A, B);
  Koeff_spiegeln(R.Koeff, A, alpha);
  const double neu = 2 * alpha - R.Winkel;
  if (std::isfinite(neu)) R.Winkel = neu;
}

bool Achsenpunkt_im_Bereich(const Rahmen_Rec& R, const Rahmen_Punkt& P0, double W, double H,
                            double z, double u, double v, NL_Punkt& A) {
  const double t = R.Winkel;
  const double Ra = double(R.Koeff.a) * std::cos(t) + double(R.Koeff.c) * std::sin(t);
  const double Rd = -double(R.Koeff.b) * std::sin(t) + double(R.Koeff.d) * std::cos(t);
  if (Ra == 0 || Rd == 0) return false;
  // The frame's origin in the same map-plane units as (u, v), at any view scale.
  const double ox = P0.x / W / z, oy = P0.y / H / z;
  const NL_Punkt p{(u - ox) / Ra, (v - oy) / Rd};
  if (!std::isfinite(p.x) || !std::isfinite(p.y)) return false;
  A = p;
  return true;
}

bool Fkt_Spiegeln_Schritt(Funktions_Rec& F, const NL_Punkt& A, const NL_Punkt& B, double theta,
                          double& alpha_strich) {
  const double as = Achsenwinkel(A, B) - theta;
  if (!std::isfinite(as)) return false;
  if (F.Linear) {
    if (!F.Lin) return false;
    Koeff_spiegeln(*F.Lin, A, as);
  } else {
    if (!F.NL) return false;
    NL_Punkt neu[16];
    for (int i = 0; i < 16; ++i) {
      const NL_Punkt& P = F.NL->Punkt[i];
      const Rahmen_Punkt w = Drehen_minus({P.x - A.x, P.y - A.y}, as);
      const Rahmen_Punkt g = Drehen_plus({w.x, -w.y}, as);
      neu[i] = {g.x + A.x, g.y + A.y};
    }
    if (!NL_Uebernehmen(*F.NL, neu)) return false;
  }
  alpha_strich = as;
  return true;
}

// The axis interaction ---------------------------------------------------------------------------

namespace {

struct Schirmpunkt {
  int16_t x, y;
  bool operator==(const Schirmpunkt&) const = default;
};

// The axis clicks hold the mouse as a drag does; the confinement and the hold end together.
void Arbeitsbereich_einsperren() {
  SetMouseBereich(static_cast<uint16_t>(Arbeit_Links), static_cast<uint16_t>(Kopf_Hoehe),
                  static_cast<uint16_t>(x - 16), static_cast<uint16_t>(y - Streifen));
  Maus_Festhalten(true);
}
void Freilassen() {
  SetMouseBereich(0, 0, static_cast<uint16_t>(x), static_cast<uint16_t>(y));
  Maus_Festhalten(false);
}

void Warte_auf_Knopf() {
  while (!ButtonPressed()) Mouse_bewegen();
}

NL_Punkt Mauspunkt() {
  return {X_Einheit(int32_t(mx) + Scroll_X), Y_Einheit(int32_t(my) - Scroll_Y)};
}

// Moves the rubber band from s0-alt to s0-neu in exclusive-or. The pair always toggles s0 twice,
// so the band shows the line without s0, and moving it back to s0 removes it without a trace.
void Band_versetzen(const Schirmpunkt& s0, const Schirmpunkt& alt, const Schirmpunkt& neu) {
  MouseWeg();
  pf::SetViewPort(0, 0, x, y, true);
  pf::SetLineStyle(pf::SolidLn, 0, pf::NormWidth);
  pf::SetWriteMode(pf::XORPut);
  pf::SetColor(63);
  pf::Line(s0.x, s0.y, alt.x, alt.y);
  pf::Line(s0.x, s0.y, neu.x, neu.y);
  MouseHer();
  pf::SetWriteMode(pf::CopyPut);
}

void Band_loeschen(const Schirmpunkt& s0, const Schirmpunkt& s1) {
  pf::SetViewPort(0, 0, x, y, true);
  pf::SetLineStyle(pf::SolidLn, 0, pf::NormWidth);
  pf::SetColor(0);
  pf::Line(s0.x, s0.y, s1.x, s1.y);
  pf::SetColor(63);
}

enum class Achse_Ergebnis { Abbruch_Erstes, Abbruch_Zweites, Gezogen };

// The two axis clicks with the rubber band between them. The cursor is shown and confined to
// the work area. On Abbruch_Zweites the band has been taken off the screen again (cursor shown);
// on Gezogen the band stays and the cursor is hidden. A and B are the clicks' map-plane points.
// umrechnen turns the first click's point into the target's plane; false ends as a right click.
template <class Umrechnen>
Achse_Ergebnis Achse_waehlen(NL_Punkt& A, NL_Punkt& B, Schirmpunkt& s0, Schirmpunkt& s1,
                             Umrechnen umrechnen) {
  Warte_auf_Knopf();
  if (RightButton()) return Achse_Ergebnis::Abbruch_Erstes;
  Entprellen();
  A = Mauspunkt();
  if (!umrechnen(A)) return Achse_Ergebnis::Abbruch_Erstes;
  s0 = s1 = {mx, my};
  while (!ButtonPressed()) {
    const Schirmpunkt alt = s1;
    Mouse_bewegen();
    s1 = {mx, my};
    if (!(s1 == alt)) Band_versetzen(s0, alt, s1);
  }
  bool abbruch = RightButton();
  if (!abbruch) {
    Entprellen();
    B = Mauspunkt();
    abbruch = !umrechnen(B);
  }
  if (abbruch) {
    // The band goes exactly as it came, so nothing under it is damaged.
    if (!(s1 == s0)) Band_versetzen(s0, s1, s0);
    return Achse_Ergebnis::Abbruch_Zweites;
  }
  MouseWeg();
  return Achse_Ergebnis::Gezogen;
}

// Ends a dropped command: confinement lifted, the screen redrawn as a whole (so the dashed
// outline and what its erasing cut through are repaired), the cursor back where it was.
void Ohne_Aenderung_beenden(uint8_t r, uint8_t f, int16_t alt_mx, int16_t alt_my) {
  Entprellen();
  Freilassen();
  MouseWeg();
  Arbeitsbereich_zeichnen(r, f, true, true);
  Arbeitsrand_zeichnen();
  pf::SetViewPort(0, 0, x, y, true);
  mx = alt_mx;
  my = alt_my;
}

// Ends a command that took its change: the picture redrawn, confinement lifted, the cursor
// back where it was.
void Mit_Aenderung_beenden(uint8_t r, uint8_t f, int16_t alt_mx, int16_t alt_my) {
  Arbeitsbereich_zeichnen(r, f, true, true);
  if (Nach_Zugschritt) Nach_Zugschritt(true);
  Entprellen();
  Freilassen();
  pf::SetViewPort(0, 0, x, y, true);
  mx = alt_mx;
  my = alt_my;
}

// Erases F's old picture exactly as it was drawn: the kept points go back into the store for
// the erasing, so the old fixed-point mark goes too, then the new points are computed again.
void Altes_Bild_loeschen(uint8_t r, uint8_t j, bool linear, const Rahmen_Punkt* alte_Punkte,
                         const Rahmen_Punkt& fix, bool fix_da) {
  Rahmen_Slot& slot = Rahmen_Tab[r];
  Punktblock& block = linear ? slot.Fktrahmen[j] : slot.NL_Gitter[j];
  if (!block) return;
  const int n = linear ? Rahmen_Punkte : Gitter_Punkte;
  for (int k = 0; k < n; ++k) block[k] = alte_Punkte[k];
  slot.Fixpunkte[j] = fix;
  slot.Fixpunkt_da[j] = fix_da;
  Fktrahmen_zeichnen(r, j, false, true, true);
  Fkt_Punkte_berechnen(r, j);
}

}  // namespace

// Region mirror ----------------------------------------------------------------------------------

void Bereich_Spiegeln() {
  const uint8_t r = Aktiver_Bereich;
  if (r == 0 || !Arbeitsbereich || !Rahmen_Tab[r].Bereichsrahmen) return;
  const uint8_t f = Aktive_Fkt[r];
  const int16_t alt_mx = mx, alt_my = my;
  const Rahmen_Rec vorher = Arbeitsbereich->Rahmen;
  Rahmen_Punkt alte_Ecken[Rahmen_Punkte];
  for (int k = 0; k < Rahmen_Punkte; ++k) alte_Ecken[k] = Rahmen_Tab[r].Bereichsrahmen[k];

  MouseWeg();  // before mx, my change, so the cursor is taken off where it was drawn
  Bereichsrahmen_zeichnen(r, false, true, true);
  Bereichsrahmen_zeichnen(r, true, true, false);
  Entprellen();
  int16_t dx = 0, dy = 0;
  Mouse_Mickeys(dx, dy);
  Cursor_auf(alte_Ecken[0]);
  MouseHer();
  Arbeitsbereich_einsperren();

  NL_Punkt A, B;
  Schirmpunkt s0{}, s1{};
  const Achse_Ergebnis e = Achse_waehlen(A, B, s0, s1, [](NL_Punkt&) { return true; });
  if (e != Achse_Ergebnis::Gezogen) {
    Ohne_Aenderung_beenden(r, f, alt_mx, alt_my);
    return;
  }

  Fktrahmen_loeschen(r);
  Bereich_Spiegeln_Schritt(Arbeitsbereich->Rahmen, A, B);
  Bereichsrahmen_zeichnen(r, true, true, false);  // the old corners, not yet recomputed
  Bereichsrahmen_berechnen(*Arbeitsbereich, r);
  Bereich_Fkt_Punkte_berechnen(r);
  Bereichsrahmen_zeichnen(r, true, true, true);

  while (!ButtonPressed()) {
  }
  if (RightButton()) {
    Bereichsrahmen_zeichnen(r, false, true, true);
    Arbeitsbereich->Rahmen = vorher;
    Bereichsrahmen_berechnen(*Arbeitsbereich, r);
    Bereich_Fkt_Punkte_berechnen(r);
    Bereichsrahmen_zeichnen(r, true, true, false);
  } else {
    Punktrahmen_zeichnen(alte_Ecken, false, true, false);
    Rueck_Art = 13;  // a region transform
  }

  Band_loeschen(s0, s1);
  Arbeitsrand_zeichnen();
  Bereichsrahmen_zeichnen(r, true, true, true);
  Mit_Aenderung_beenden(r, f, alt_mx, alt_my);
}

// Function mirror --------------------------------------------------------------------------------

void Fkt_Spiegeln() {
  const uint8_t r = Aktiver_Bereich;
  if (r == 0 || !Arbeitsbereich || !Rahmen_Tab[r].Bereichsrahmen) return;
  const uint8_t j = Aktive_Fkt[r];
  if (j == 0 || j > Arbeitsbereich->Anzahl_Fkt || !Arbeitsbereich->Funktion[j]) return;
  Funktions_Rec& F = *Arbeitsbereich->Funktion[j];
  const Punktblock& alt_block = F.Linear ? Rahmen_Tab[r].Fktrahmen[j] : Rahmen_Tab[r].NL_Gitter[j];
  if (!alt_block || (F.Linear ? !F.Lin : !F.NL)) return;

  const int16_t alt_mx = mx, alt_my = my;
  MouseWeg();
  Arbeitsbereich_einsperren();
  const Fkt_Kopie kopie = Fkt_Kopie_nehmen(F);
  const int n = F.Linear ? Rahmen_Punkte : Gitter_Punkte;
  Rahmen_Punkt alte_Punkte[Gitter_Punkte];
  for (int k = 0; k < n; ++k) alte_Punkte[k] = alt_block[k];
  const Rahmen_Punkt alter_Fixpunkt = Rahmen_Tab[r].Fixpunkte[j];
  const bool alter_Fixpunkt_da = Rahmen_Tab[r].Fixpunkt_da[j];

  const Rahmen_Rec Rahmen = Arbeitsbereich->Rahmen;
  const Rahmen_Punkt P0 = Bereichsecke(r, 0);
  const double W = Arbeit_Breite(), H = Arbeit_Hoehe(), z = double(Massstab);

  Fktrahmen_zeichnen(r, j, false, true, true);
  Fktrahmen_zeichnen(r, j, true, true, false);
  Entprellen();
  int16_t dx = 0, dy = 0;
  Mouse_Mickeys(dx, dy);
  Cursor_auf(alte_Punkte[0]);
  MouseHer();

  NL_Punkt A, B;
  Schirmpunkt s0{}, s1{};
  // A frame collapsed along one of its axes has no plane to turn the axis into: such a click
  // ends the command as a right click would.
  const Achse_Ergebnis e = Achse_waehlen(A, B, s0, s1, [&](NL_Punkt& p) {
    return Achsenpunkt_im_Bereich(Rahmen, P0, W, H, z, p.x, p.y, p);
  });
  double as = 0;
  if (e != Achse_Ergebnis::Gezogen || !Fkt_Spiegeln_Schritt(F, A, B, Rahmen.Winkel, as)) {
    if (e == Achse_Ergebnis::Gezogen) {
      if (!(s1 == s0)) Band_versetzen(s0, s1, s0);
    }
    Ohne_Aenderung_beenden(r, j, alt_mx, alt_my);
    return;
  }
  Fkt_Punkte_berechnen(r, j);
  Fktrahmen_zeichnen(r, j, true, true, true);

  while (!ButtonPressed()) {
  }
  if (RightButton()) {
    Fktrahmen_zeichnen(r, j, false, true, true);
    Fkt_Kopie_zurueck(F, kopie);
    Fkt_Punkte_berechnen(r, j);
    Fktrahmen_zeichnen(r, j, true, true, true);
  } else {
    const double neu = 2 * as - F.Winkel;
    if (std::isfinite(neu)) F.Winkel = neu;
    Rueck_Art = 3;  // a function transform
    Altes_Bild_loeschen(r, j, F.Linear, alte_Punkte, alter_Fixpunkt, alter_Fixpunkt_da);
  }

  Band_loeschen(s0, s1);
  Arbeitsrand_zeichnen();
  Fkt_Zeile_zeigen(F);
  Mit_Aenderung_beenden(r, j, alt_mx, alt_my);
}

}  // namespace farnwerk
