#include "model/bildmodell.h"
#include "model/film.h"

#include <cmath>

#include "model/ifs_def.h"

namespace farnwerk {

Bildausschnitt Modell_Ausschnitt;
bool Modell_Hat_Palette = false;
Farbtabelle_RGB Modell_Palette{};

namespace {

// The doubles as the region images hold them (model/ifs_def.h).
void F64_Schreiben(double v, std::vector<uint8_t>& d) {
  uint8_t b[8];
  Double_Schreiben(v, b);
  d.insert(d.end(), b, b + 8);
}

double F64_Lesen(const uint8_t* p) { return Double_Lesen(p); }

void U32_Schreiben(uint32_t v, std::vector<uint8_t>& d) {
  for (int k = 0; k < 4; ++k) d.push_back(static_cast<uint8_t>(v >> (8 * k)));
}

uint32_t U32_Lesen(const uint8_t* p) {
  return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}

}  // namespace

void Bildmodell_Start() {
  Modell_Ausschnitt = Bildausschnitt{};
  Modell_Hat_Palette = false;
  Modell_Palette = Farbtabelle_RGB{};
  Film_Start();
}

bool Ausschnitt_Gueltig(const Bildausschnitt& a) {
  const Kamera& k = a.kamera;
  if (!a.gesetzt) return true;
  return k.breite >= 1 && k.hoehe >= 1 && k.breite <= Ausschnitt_Max_Seite && k.hoehe <= Ausschnitt_Max_Seite &&
         std::isfinite(k.mitte_x) && std::isfinite(k.mitte_y) && std::isfinite(k.massstab) && k.massstab > 0 &&
         std::isfinite(k.drehung) && std::fabs(k.drehung) <= 1e6 && k.streckung == 1;
}

void Ausschnitt_Kodieren(const Bildausschnitt& a, std::vector<uint8_t>& out) {
  // A frame not set is written with the default camera, so equal states encode equally.
  const Kamera k = a.gesetzt ? a.kamera : Kamera{};
  out.push_back(a.gesetzt ? 1 : 0);
  U32_Schreiben(static_cast<uint32_t>(k.breite), out);
  U32_Schreiben(static_cast<uint32_t>(k.hoehe), out);
  F64_Schreiben(k.mitte_x, out);
  F64_Schreiben(k.mitte_y, out);
  F64_Schreiben(k.massstab, out);
  F64_Schreiben(k.drehung, out);
}

bool Ausschnitt_Dekodieren(const uint8_t* d, size_t laenge, Bildausschnitt& a) {
  if (laenge != Ausschnitt_Groesse || d[0] > 1) return false;
  Bildausschnitt n;
  n.gesetzt = d[0] == 1;
  const uint32_t b = U32_Lesen(d + 1), h = U32_Lesen(d + 5);
  if (b > uint32_t(Ausschnitt_Max_Seite) || h > uint32_t(Ausschnitt_Max_Seite)) return false;
  n.kamera.breite = static_cast<int>(b);
  n.kamera.hoehe = static_cast<int>(h);
  n.kamera.mitte_x = F64_Lesen(d + 9);
  n.kamera.mitte_y = F64_Lesen(d + 17);
  n.kamera.massstab = F64_Lesen(d + 25);
  n.kamera.drehung = F64_Lesen(d + 33);
  if (!Ausschnitt_Gueltig(n)) return false;
  if (!n.gesetzt) n = Bildausschnitt{};
  a = n;
  return true;
}

}  // namespace farnwerk
