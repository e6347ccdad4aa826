/*
 * Checks the shading settings against their ranges and converts them to bytes and back. Encoding
 * appends whatever it is given, so validity is the caller's business, while decoding fills a local
 * copy and passes it through the range check before the caller's object changes. The encoder's
 * order of writes and the decoder's fixed offsets describe one layout and must change together.
 */
#include "model/bild_einstellungen.h"

#include <cmath>
#include <cstring>

namespace farnwerk {

Bild_Einstellungen Modell_Einstellungen;

namespace {

// Both bounds count as inside; a NaN or an infinity fails.
bool In(double v, Bild_Bereich b) { return std::isfinite(v) && v >= b.lo && v <= b.hi; }

// Shifting fixes the byte order on every host: 1.0 becomes six zero bytes, then F0 and 3F.
void F64_Schreiben(double v, std::vector<uint8_t>& d) {
  uint64_t u;
  std::memcpy(&u, &v, 8);
  for (int k = 0; k < 8; ++k) d.push_back(static_cast<uint8_t>(u >> (8 * k)));
}

double F64_Lesen(const uint8_t* p) {
  uint64_t u = 0;
  for (int k = 0; k < 8; ++k) u |= uint64_t(p[k]) << (8 * k);
  double v;
  std::memcpy(&v, &u, 8);
  return v;
}

}  // namespace

// Decoding casts raw bytes to the enums, so their upper limits have to be tested here.
bool Bild_Einstellungen_Gueltig(const Bild_Einstellungen& e) {
  return In(e.mischung, Bild_Mischung) && In(e.gamma, Bild_Gamma) && In(e.helligkeit, Bild_Helligkeit) &&
         In(e.vibrancy, Bild_Vibrancy) && In(e.schaetzer, Bild_Schaetzer) && In(e.kurve, Bild_Kurve) &&
         static_cast<uint8_t>(e.hintergrund) <= 2 && static_cast<uint8_t>(e.mischraum) <= 1 && e.ueberabtastung >= 1 &&
         e.ueberabtastung <= Bild_Ueberabtastung_Max && In(e.qualitaet, Bild_Qualitaet) &&
         static_cast<uint8_t>(e.ton) <= 1 && In(e.gamma_schwelle, Bild_Gamma_Schwelle) && In(e.lichter, Bild_Lichter);
}

void Bild_Einstellungen_Kodieren(const Bild_Einstellungen& e, std::vector<uint8_t>& out) {
  F64_Schreiben(e.mischung, out);
  F64_Schreiben(e.gamma, out);
  F64_Schreiben(e.helligkeit, out);
  F64_Schreiben(e.vibrancy, out);
  out.push_back(static_cast<uint8_t>(e.hintergrund));
  out.push_back(e.hg_r);
  out.push_back(e.hg_g);
  out.push_back(e.hg_b);
  F64_Schreiben(e.schaetzer, out);
  F64_Schreiben(e.kurve, out);
  // One byte suffices only because valid values end at 4; 300 would be stored as 44.
  out.push_back(static_cast<uint8_t>(e.ueberabtastung));
  out.push_back(static_cast<uint8_t>(e.mischraum));
  F64_Schreiben(e.qualitaet, out);
  out.push_back(static_cast<uint8_t>(e.ton));
  F64_Schreiben(e.gamma_schwelle, out);
  F64_Schreiben(e.lichter, out);
}

bool Bild_Einstellungen_Dekodieren(const uint8_t* d, size_t laenge, Bild_Einstellungen& e) {
  if (laenge != Bild_Einstellungen_Groesse && laenge != Bild_Einstellungen_Groesse_Ohne_Ton &&
      laenge != Bild_Einstellungen_Groesse_Alt)
    return false;
  // Fields that a shorter form lacks keep the defaults of this fresh object.
  Bild_Einstellungen n;
  n.mischung = F64_Lesen(d);
  n.gamma = F64_Lesen(d + 8);
  n.helligkeit = F64_Lesen(d + 16);
  n.vibrancy = F64_Lesen(d + 24);
  n.hintergrund = static_cast<Bild_Hintergrund>(d[32]);
  n.hg_r = d[33];
  n.hg_g = d[34];
  n.hg_b = d[35];
  n.schaetzer = F64_Lesen(d + 36);
  n.kurve = F64_Lesen(d + 44);
  n.ueberabtastung = d[52];
  // The member default is Palette, so the 53-byte form needs RGB set explicitly.
  n.mischraum = laenge > Bild_Einstellungen_Groesse_Alt ? static_cast<Bild_Mischraum>(d[53]) : Bild_Mischraum::RGB;
  if (laenge > Bild_Einstellungen_Groesse_Alt) n.qualitaet = F64_Lesen(d + 54);
  if (laenge > Bild_Einstellungen_Groesse_Ohne_Ton) {
    n.ton = static_cast<Bild_Ton>(d[62]);
    n.gamma_schwelle = F64_Lesen(d + 63);
    n.lichter = F64_Lesen(d + 71);
  }
  if (!Bild_Einstellungen_Gueltig(n)) return false;
  e = n;
  return true;
}

}  // namespace farnwerk
