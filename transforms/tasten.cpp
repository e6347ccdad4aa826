// Keyboard steps on the transforms' target.
#include "transforms/tasten.h"

#include <cmath>

#include "geometry/affin.h"
#include "geometry/rahmen_tab.h"
#include "geometry/rahmen_zeichnen.h"
#include "model/modell.h"
#include "model/rueck.h"
#include "mouse/mymouse.h"
#include "screen/ansicht.h"
#include "transforms/drehen.h"
#include "transforms/skalieren.h"
#include "transforms/verschieben.h"
#include "transforms/ziehen.h"

namespace farnwerk {

bool Tastenschritt_von(uint8_t code, bool erweitert, Tastenschritt& t) {
  if (erweitert) {
    switch (code) {
      case 75: t = Tastenschritt::Links; return true;
      case 77: t = Tastenschritt::Rechts; return true;
      case 72: t = Tastenschritt::Hoch; return true;
      case 80: t = Tastenschritt::Runter; return true;
      default: return false;
    }
  }
  switch (code) {
    case '+':
    case '=': t = Tastenschritt::Groesser; return true;  // '+' without Shift on many layouts
    case '-': t = Tastenschritt::Kleiner; return true;
    case ',': t = Tastenschritt::Linksdrehen; return true;
    case '.': t = Tastenschritt::Rechtsdrehen; return true;
    default: return false;
  }
}

namespace {

// The screen motion of an arrow in pixels, dy downward (as a drag's mickeys).
void Richtung(Tastenschritt t, int pixel, int& dX, int& dY) {
  dX = dY = 0;
  switch (t) {
    case Tastenschritt::Links: dX = -pixel; break;
    case Tastenschritt::Rechts: dX = pixel; break;
    case Tastenschritt::Hoch: dY = -pixel; break;
    case Tastenschritt::Runter: dY = pixel; break;
    default: break;
  }
}

bool Ist_Pfeil(Tastenschritt t) {
  return t == Tastenschritt::Links || t == Tastenschritt::Rechts || t == Tastenschritt::Hoch ||
         t == Tastenschritt::Runter;
}

// The turn a key makes on the screen, counter-clockwise positive.
double Drehung(Tastenschritt t) {
  const double grad = t == Tastenschritt::Linksdrehen ? Tasten_Grad : -Tasten_Grad;
  return grad * M_PI / 180;
}

void Bereich_Schritt(Tastenschritt t, int pixel, uint8_t r) {
  Rahmen_Rec& R = Arbeitsbereich->Rahmen;
  if (Ist_Pfeil(t)) {
    // A drag's motion of as many mickeys: the frame moves as many screen pixels.
    int dx, dy;
    Richtung(t, pixel, dx, dy);
    Bereich_Verschieben_Schritt(R, Bereich_Zugschritt(r, int16_t(dx), int16_t(dy), Bereichsecke(r, 0)));
  } else if (t == Tastenschritt::Groesser || t == Tastenschritt::Kleiner) {
    const double k = t == Tastenschritt::Groesser ? Tasten_Faktor : 1 / Tasten_Faktor;
    Spalten_mal(R.Koeff, k, k);
  } else {
    Bereich_Drehen_Um(R, Drehung(t));
  }
}

// The function moved in its region's plane so that its points move by (dx, -dy) screen pixels:
// the motion in unit coordinates of the work area through the inverse of the frame's columns
// (the drag moves by the region's orientation only; a key moves by exact pixels). A frame that
// cannot be inverted moves nothing.
void Fkt_Pfeil(Funktions_Rec& F, int dx, int dy) {
  const Lin_Koeff& R = Arbeitsbereich->Rahmen.Koeff;
  const double z = double(Massstab);
  const double du = dx / (Arbeit_Breite() * z), dv = -dy / (Arbeit_Hoehe() * z);
  const double a = R.a, b = R.b, c = R.c, d = R.d, det = a * d - b * c;
  if (!(det != 0) || !std::isfinite(det)) return;
  const double x = (d * du - b * dv) / det, y = (a * dv - c * du) / det;
  if (!std::isfinite(x) || !std::isfinite(y)) return;
  if (F.Linear) {
    F.Lin->e = double(F.Lin->e) + x;
    F.Lin->f = double(F.Lin->f) + y;
    return;
  }
  NL_Punkt neu[16];
  for (int k = 0; k < 16; ++k) neu[k] = {F.NL->Punkt[k].x + x, F.NL->Punkt[k].y + y};
  NL_Uebernehmen(*F.NL, neu);
}

void Fkt_Schritt(Tastenschritt t, int pixel, Funktions_Rec& F) {
  if (Ist_Pfeil(t)) {
    int dx, dy;
    Richtung(t, pixel, dx, dy);
    Fkt_Pfeil(F, dx, dy);
  } else if (t == Tastenschritt::Groesser || t == Tastenschritt::Kleiner) {
    Fkt_Skalieren(F, t == Tastenschritt::Groesser ? Tasten_Faktor : 1 / Tasten_Faktor);
  } else {
    // A mirrored frame shows the function's own turn the other way round.
    const Lin_Koeff& Rk = Arbeitsbereich->Rahmen.Koeff;
    const double sigma = Vorzeichen(double(Rk.a) * double(Rk.d));
    Fkt_Drehen_Um(F, sigma * Drehung(t));
  }
}

}  // namespace

bool Tastenschritt_Anwenden(Tastenschritt t, int n, int pixel) {
  const uint8_t r = Aktiver_Bereich;
  if (r == 0 || r > 15 || Arbeitsbereich == nullptr || n <= 0) return false;
  const Rahmen_Slot& slot = Rahmen_Tab[r];
  if (!slot.Zeige_Bereich) return false;
  MouseWeg();
  if (!Fkt_Modus) {
    for (int i = 0; i < n; ++i) Bereich_Schritt(t, pixel, r);
    Bereichsrahmen_berechnen(*Arbeitsbereich, r);
    Bereich_Fkt_Punkte_berechnen(r);
    Rueck_Art = 13;  // a region transform
    Arbeitsfeld_Auffrischen();
    MouseHer();
    return true;
  }
  const uint8_t j = Aktive_Fkt[r];
  Funktions_Rec* F = j >= 1 && j <= 15 ? Arbeitsbereich->Funktion[j] : nullptr;
  if (!slot.Zeige_Fkt || F == nullptr || (F->Linear ? F->Lin == nullptr : F->NL == nullptr)) {
    MouseHer();
    return false;
  }
  for (int i = 0; i < n; ++i) Fkt_Schritt(t, pixel, *F);
  Fkt_Punkte_berechnen(r, j);
  if (!Ist_Pfeil(t)) Wahrscheinlichkeiten_berechnen();
  Rueck_Art = 3;  // a function transform
  Arbeitsfeld_Auffrischen();
  Fkt_Tabelle_zeigen(*F);
  MouseHer();
  return true;
}

}  // namespace farnwerk
