/*
 * Keeps the model's picture frame, palette and a table of values per region letter and function
 * number, and converts the frame and the table to bytes and back. Both decoders build a local
 * result and assign it only after every check has passed, so refused input leaves the caller's
 * object unchanged. The table has to follow deletions in the model, which the two deletion
 * functions do.
 */
#include "model/bildmodell.h"
#include "model/film.h"

#include <cmath>

#include "model/ifs_def.h"

namespace farnwerk {

Bildausschnitt Modell_Ausschnitt;
bool Modell_Hat_Palette = false;
Farbtabelle_RGB Modell_Palette{};
Farbtempo_Tabelle Modell_Farbtempo = Farbtempo_Keine();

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
  Modell_Farbtempo = Farbtempo_Keine();
  Film_Start();
}

// Negative means no own value; zero cannot serve, since it is a valid entry.
Farbtempo_Tabelle Farbtempo_Keine() {
  Farbtempo_Tabelle t;
  for (auto& b : t) b.fill(-1);
  return t;
}

bool Farbtempo_Eigene(const Farbtempo_Tabelle& t) {
  for (const auto& b : t)
    for (int j = 1; j <= 15; ++j)
      if (b[j] >= 0) return true;
  return false;
}

// Closes the gap as later functions move down one number: deleting 3 moves entry 4 to 3 and so on
// up to 15 to 14, then clears 15. Call it once per deletion, with the number the function had
// before it.
void Farbtempo_Fkt_Geloescht(char bereich, int nummer) {
  if (bereich < 'A' || bereich > 'O' || nummer < 1 || nummer > 15) return;
  auto& b = Modell_Farbtempo[bereich - 'A'];
  for (int j = nummer; j < 15; ++j) b[j] = b[j + 1];
  b[15] = -1;
}

// Other rows stay put, because rows belong to letters and not to positions.
void Farbtempo_Bereich_Geloescht(char bereich) {
  if (bereich >= 'A' && bereich <= 'O') Modell_Farbtempo[bereich - 'A'].fill(-1);
}

void Farbtempo_Kodieren(const Farbtempo_Tabelle& t, std::vector<uint8_t>& out) {
  const size_t anfang = out.size();
  // Placeholder for the count, patched at the end by index because the vector may reallocate; at
  // most 15 * 15 = 225 entries fit the byte.
  out.push_back(0);
  uint8_t n = 0;
  for (int r = 0; r < 15; ++r)
    for (int j = 1; j <= 15; ++j)
      if (t[r][j] >= 0) {
        out.push_back(static_cast<uint8_t>('A' + r));
        out.push_back(static_cast<uint8_t>(j));
        F64_Schreiben(t[r][j], out);
        ++n;
      }
  out[anfang] = n;
}

bool Farbtempo_Dekodieren(const uint8_t* d, size_t laenge, Farbtempo_Tabelle& t) {
  // The length must match the count exactly: three entries need 31 bytes. An empty input is
  // refused before the count is read.
  if (laenge < 1 || laenge != 1 + size_t(d[0]) * 10) return false;
  Farbtempo_Tabelle n = Farbtempo_Keine();
  for (size_t i = 0; i < d[0]; ++i) {
    const uint8_t* e = d + 1 + 10 * i;
    const double v = F64_Lesen(e + 2);
    // The negated range test also refuses NaN, which fails both comparisons.
    if (e[0] < 'A' || e[0] > 'O' || e[1] < 1 || e[1] > 15 || !(v >= 0 && v <= 1)) return false;
    // If a letter and number occur twice, the later entry wins.
    n[e[0] - 'A'][e[1]] = v;
  }
  t = n;
  return true;
}

// A frame that is not set passes whatever its camera holds. The stretch must be 1 because the
// stored form has no field for it.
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
  // Compared while still unsigned: FFFFFFFF cast first would become -1 and slip under the upper
  // limit.
  if (b > uint32_t(Ausschnitt_Max_Seite) || h > uint32_t(Ausschnitt_Max_Seite)) return false;
  n.kamera.breite = static_cast<int>(b);
  n.kamera.hoehe = static_cast<int>(h);
  n.kamera.mitte_x = F64_Lesen(d + 9);
  n.kamera.mitte_y = F64_Lesen(d + 17);
  n.kamera.massstab = F64_Lesen(d + 25);
  n.kamera.drehung = F64_Lesen(d + 33);
  if (!Ausschnitt_Gueltig(n)) return false;
  // Drops any camera values stored with an unset frame, so it equals a default one.
  if (!n.gesetzt) n = Bildausschnitt{};
  a = n;
  return true;
}

}  // namespace farnwerk
