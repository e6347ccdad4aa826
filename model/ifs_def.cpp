// IFS_DEF: record sizes, the defaults record, and the packed images of the records.
//
//   Sizes and state    Groesse_*, Vorgaben, MRFS_Name
//   Packed images      little-endian helpers, then one writer/reader pair per record
//   Defaults           Vorgaben_Eingebaut, Vorgaben_Grundwerte
#include "model/ifs_def.h"

#include <cstring>

namespace farnwerk {

// Converts the model's records to and from packed byte images with fixed offsets, and holds the
// record sizes, the defaults record and MRFS_Name. Larger images are built from smaller ones: a
// region or defaults image contains a frame image, which in turn contains six coefficients and an
// angle. Neither writers nor readers check a length, so the caller must provide a buffer of the
// full image size. Pointers are written as zeros and skipped on reading, so links between records
// have to be rebuilt elsewhere.
uint16_t Groesse_Bereich = 120;
uint16_t Groesse_Fkt = 30;
// Six coefficients of 6 bytes each.
uint16_t Groesse_Lin = 36;
// 2 bytes of head, 16 points of 16 bytes and 18 bytes at the end.
uint16_t Groesse_NL = 276;
uint16_t Groesse_Liste = 40;

Vorgaben_Rec Vorgaben;
PString<12> MRFS_Name;

// Packed images --------------------------------------------------------------------------------

namespace {

// A pointer slot takes 4 bytes whatever the size of a native pointer; an address would mean
// nothing in another run.
void Zeiger_Schreiben(uint8_t* out) { std::memset(out, 0, 4); }

// Advances the caller's pointer, so consecutive calls write consecutive values.
void Real_Schreiben(const real& r, uint8_t*& out) {
  r.ToBytes(out);
  out += Groesse_Real;
}

real Real_Lesen(const uint8_t*& in) {
  const real r = real::FromBytes(in);
  in += Groesse_Real;
  return r;
}

}  // namespace

double Double_Lesen(const uint8_t* in) {
  uint64_t bits = 0;
  // Widened before the shift: a plain byte would be promoted to int, too narrow for a shift of up
  // to 56. Shifting also makes the result independent of the machine's byte order.
  for (int i = 0; i < 8; ++i) bits |= uint64_t{in[i]} << (8 * i);
  double v;
  std::memcpy(&v, &bits, 8);
  return v;
}

// The value 1.0 becomes six zero bytes, then F0 and 3F.
void Double_Schreiben(double v, uint8_t* out) {
  uint64_t bits;
  std::memcpy(&bits, &v, 8);
  for (int i = 0; i < 8; ++i) out[i] = static_cast<uint8_t>(bits >> (8 * i));
}

// The order a to f is part of the format and must match Lin_Koeff_Lesen. Only the local copy of
// out moves, so callers go on with fixed offsets.
void Lin_Koeff_Schreiben(const Lin_Koeff& k, uint8_t* out) {
  for (const real* r : {&k.a, &k.b, &k.c, &k.d, &k.e, &k.f}) Real_Schreiben(*r, out);
}

Lin_Koeff Lin_Koeff_Lesen(const uint8_t* in) {
  Lin_Koeff k;
  for (real* r : {&k.a, &k.b, &k.c, &k.d, &k.e, &k.f}) *r = Real_Lesen(in);
  return k;
}

void NL_Koeff_Schreiben(const NL_Koeff& k, uint8_t* out) {
  std::memcpy(out, k.NL_Kopf, 2);
  // Point i starts at 2 + 16 * i; the last one starts at 242 and ends at 258, where NL_Anhang
  // follows.
  for (int i = 0; i < 16; ++i) {
    Double_Schreiben(k.Punkt[i].x, out + 2 + 16 * i);
    Double_Schreiben(k.Punkt[i].y, out + 2 + 16 * i + 8);
  }
  std::memcpy(out + 258, k.NL_Anhang, 18);
}

NL_Koeff NL_Koeff_Lesen(const uint8_t* in) {
  NL_Koeff k;
  std::memcpy(k.NL_Kopf, in, 2);
  for (int i = 0; i < 16; ++i) {
    k.Punkt[i].x = Double_Lesen(in + 2 + 16 * i);
    k.Punkt[i].y = Double_Lesen(in + 2 + 16 * i + 8);
  }
  std::memcpy(k.NL_Anhang, in + 258, 18);
  return k;
}

// 36 bytes of coefficients and 8 of angle, 44 in all, which is where Def_Lin starts in the
// defaults image.
void Rahmen_Schreiben(const Rahmen_Rec& r, uint8_t* out) {
  Lin_Koeff_Schreiben(r.Koeff, out);
  Double_Schreiben(r.Winkel, out + 36);
}

Rahmen_Rec Rahmen_Lesen(const uint8_t* in) {
  Rahmen_Rec r;
  r.Koeff = Lin_Koeff_Lesen(in);
  r.Winkel = Double_Lesen(in + 36);
  return r;
}

void Vorgaben_Schreiben(const Vorgaben_Rec& v, uint8_t* out) {
  Rahmen_Schreiben(v.Def_Rahmen, out);
  Lin_Koeff_Schreiben(v.Def_Lin, out + 44);
  out[80] = v.Def_Merker ? 1 : 0;
  Double_Schreiben(v.Def_Winkel, out + 81);
}

Vorgaben_Rec Vorgaben_Lesen(const uint8_t* in) {
  Vorgaben_Rec v;
  v.Def_Rahmen = Rahmen_Lesen(in);
  v.Def_Lin = Lin_Koeff_Lesen(in + 44);
  // Any nonzero byte reads as true, though the writer puts only 0 or 1.
  v.Def_Merker = in[80] != 0;
  v.Def_Winkel = Double_Lesen(in + 81);
  return v;
}

// Funktions_Rec: Nummer(0) Linear(1) Bereich(2) Lin(3) NL(7) Winkel(11) Wahrscheinlichkeit(19)
// Farbe(25) Liste(26).
void Funktions_Rec_Schreiben(const Funktions_Rec& f, uint8_t* out) {
  out[0] = f.Nummer;
  out[1] = f.Linear ? 1 : 0;
  out[2] = static_cast<uint8_t>(f.Bereich);
  Zeiger_Schreiben(out + 3);
  Zeiger_Schreiben(out + 7);
  Double_Schreiben(f.Winkel, out + 11);
  f.Wahrscheinlichkeit.ToBytes(out + 19);
  out[25] = f.Farbe;
  Zeiger_Schreiben(out + 26);
}

// The slots at 3, 7 and 26 are passed over, so the pointers keep whatever a new Funktions_Rec
// starts with.
Funktions_Rec Funktions_Rec_Lesen(const uint8_t* in) {
  Funktions_Rec f;
  f.Nummer = in[0];
  f.Linear = in[1] != 0;
  f.Bereich = static_cast<char>(in[2]);
  f.Winkel = Double_Lesen(in + 11);
  f.Wahrscheinlichkeit = real::FromBytes(in + 19);
  f.Farbe = in[25];
  return f;
}

// Bereichs_Rec: Buchstabe(0) Name(1: length + 12) Kennzeichen(14) Rahmen(15) Anzahl_Fkt(59)
// Funktion[1..15](60).
void Bereichs_Rec_Schreiben(const Bereichs_Rec& b, uint8_t* out) {
  out[0] = static_cast<uint8_t>(b.Buchstabe);
  out[1] = b.Name.Laenge > 12 ? 12 : b.Name.Laenge;
  // All 12 characters are copied whatever the length, so bytes behind the name's end reach the
  // image too.
  std::memcpy(out + 2, b.Name.Zeichen, 12);
  out[14] = b.Kennzeichen;
  Rahmen_Schreiben(b.Rahmen, out + 15);
  out[59] = b.Anzahl_Fkt;
  // 15 pointer slots of 4 bytes. The image itself tells only how many functions there are, not
  // which slots they filled.
  std::memset(out + 60, 0, 60);
}

Bereichs_Rec Bereichs_Rec_Lesen(const uint8_t* in) {
  Bereichs_Rec b;
  b.Buchstabe = static_cast<char>(in[0]);
  // A length beyond the field cannot be trusted; the name ends with the field.
  b.Name.Laenge = in[1] > 12 ? 12 : in[1];
  std::memcpy(b.Name.Zeichen, in + 2, 12);
  b.Kennzeichen = in[14];
  b.Rahmen = Rahmen_Lesen(in + 15);
  // Handed on as stored, up to 255; code that indexes Funktion with it has to stay within 15.
  b.Anzahl_Fkt = in[59];
  return b;
}

// Defaults -------------------------------------------------------------------------------------

Vorgaben_Rec Vorgaben_Eingebaut() {
  // The record as it is stored: frame 0.5, 0, 0, 0.5, 0.1, 0.1 and angle 0; function 0.3, 0, 0,
  // 0.3, 0, 0; Def_Merker true; Def_Winkel 0.
  static constexpr uint8_t Bytes[Groesse_Vorgaben] = {
      0x80, 0, 0, 0, 0, 0,                                      // a
      0, 0, 0, 0, 0, 0,                                         // b
      0, 0, 0, 0, 0, 0,                                         // c
      0x80, 0, 0, 0, 0, 0,                                      // d
      0x7D, 0xCD, 0xCC, 0xCC, 0xCC, 0x4C,                       // e
      0x7D, 0xCD, 0xCC, 0xCC, 0xCC, 0x4C,                       // f
      0, 0, 0, 0, 0, 0, 0, 0,                                   // Winkel
      0x7F, 0x9A, 0x99, 0x99, 0x99, 0x19,                       // a
      0, 0, 0, 0, 0, 0,                                         // b
      0, 0, 0, 0, 0, 0,                                         // c
      0x7F, 0x9A, 0x99, 0x99, 0x99, 0x19,                       // d
      0, 0, 0, 0, 0, 0,                                         // e
      0, 0, 0, 0, 0, 0,                                         // f
      1,                                                        // Def_Merker
      0, 0, 0, 0, 0, 0, 0, 0,                                   // Def_Winkel
  };
  // Going through the reader ties the table to its layout: 44 + 36 + 1 + 8 = 89 bytes.
  return Vorgaben_Lesen(Bytes);
}

// The sizes repeat the initial values at the top, so a change must be made in both places.
// Vorgaben and MRFS_Name have no initialiser there and get their defaults from this call.
void Vorgaben_Grundwerte() {
  Groesse_Bereich = 120;
  Groesse_Fkt = 30;
  Groesse_Lin = 36;
  Groesse_NL = 276;
  Groesse_Liste = 40;
  MRFS_Name.set("Noname.mfs");
  Vorgaben = Vorgaben_Eingebaut();
}

}  // namespace farnwerk
