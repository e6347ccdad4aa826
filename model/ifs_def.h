// IFS_DEF: the records shared by every unit, the defaults record and the record sizes.
//
// Records are plain structs in their field order. Their packed byte images (the region image in
// the store, "Defaults.def") are written and read only by the encode/decode functions below,
// against the size constants; a native struct is never copied to a file or a block.
#pragma once

#include <cstdint>
#include <string>

#include "model/real6.h"

namespace farnwerk {

// A Pascal short string of at most N characters (length byte + N bytes when packed).
template <int N>
struct PString {
  uint8_t Laenge = 0;
  char Zeichen[N] = {};
  std::string str() const { return std::string(Zeichen, Laenge > N ? N : Laenge); }
  void set(const std::string& s) {
    Laenge = static_cast<uint8_t>(s.size() > N ? N : s.size());
    for (int i = 0; i < N; ++i) Zeichen[i] = i < Laenge ? s[i] : 0;
  }
};

struct Lin_Koeff {  // 36 bytes packed
  real a, b, c, d, e, f;
};

struct NL_Punkt {
  double x = 0, y = 0;
};

struct NL_Koeff {  // 276 bytes packed
  uint8_t NL_Kopf[2] = {};
  NL_Punkt Punkt[16];  // point 4*i + j: row i, column j
  uint8_t NL_Anhang[18] = {};
};

struct Fkt_Liste {  // 40 characters
  char Zeichen[40] = {};  // [0..36] numbers and commas padded with blanks, [37] '(', [38] letter, [39] ')'
};

struct Rahmen_Rec {  // 44 bytes packed
  Lin_Koeff Koeff;
  double Winkel = 0;
};

struct Funktions_Rec {  // 30 bytes packed
  uint8_t Nummer = 0;
  bool Linear = true;
  char Bereich = 'A';
  Lin_Koeff* Lin = nullptr;
  NL_Koeff* NL = nullptr;
  double Winkel = 0;
  real Wahrscheinlichkeit;
  uint8_t Farbe = 128;
  Fkt_Liste* Liste = nullptr;
};

struct Bereichs_Rec {  // 120 bytes packed
  char Buchstabe = 'A';
  PString<12> Name;
  uint8_t Kennzeichen = 1;
  Rahmen_Rec Rahmen;
  uint8_t Anzahl_Fkt = 0;
  Funktions_Rec* Funktion[16] = {};  // [1..15]; [0] unused
};

struct Vorgaben_Rec {  // 89 bytes packed: the layout of "Defaults.def"
  Rahmen_Rec Def_Rahmen;
  Lin_Koeff Def_Lin;
  bool Def_Merker = true;
  double Def_Winkel = 0;
};

// Packed sizes.
constexpr uint16_t Groesse_Vorgaben = 89;
constexpr uint16_t Groesse_Rahmen = 44;
extern uint16_t Groesse_Bereich;  // 120
extern uint16_t Groesse_Fkt;      // 30
extern uint16_t Groesse_Lin;      // 36
extern uint16_t Groesse_NL;       // 276
extern uint16_t Groesse_Liste;    // 40

extern Vorgaben_Rec Vorgaben;
extern PString<12> MRFS_Name;

// Sets the record sizes and MRFS_Name, and takes the built-in defaults (the start-up reader of
// "Defaults.def", Vorgaben_Laden, begins with this).
void Vorgaben_Grundwerte();
Vorgaben_Rec Vorgaben_Eingebaut();

// Encode/decode of the packed images (little-endian, pointers as four zero bytes).
void Lin_Koeff_Schreiben(const Lin_Koeff& k, uint8_t* out);        // 36 bytes
Lin_Koeff Lin_Koeff_Lesen(const uint8_t* in);
void NL_Koeff_Schreiben(const NL_Koeff& k, uint8_t* out);          // 276 bytes
NL_Koeff NL_Koeff_Lesen(const uint8_t* in);
void Rahmen_Schreiben(const Rahmen_Rec& r, uint8_t* out);          // 44 bytes
Rahmen_Rec Rahmen_Lesen(const uint8_t* in);
void Vorgaben_Schreiben(const Vorgaben_Rec& v, uint8_t* out);      // 89 bytes
Vorgaben_Rec Vorgaben_Lesen(const uint8_t* in);
// A function record's own 30 bytes (its pointers as zeros) and a region record's 120 bytes.
void Funktions_Rec_Schreiben(const Funktions_Rec& f, uint8_t* out);
Funktions_Rec Funktions_Rec_Lesen(const uint8_t* in);  // pointers nil
void Bereichs_Rec_Schreiben(const Bereichs_Rec& b, uint8_t* out);
Bereichs_Rec Bereichs_Rec_Lesen(const uint8_t* in);    // pointers nil

double Double_Lesen(const uint8_t* in);
void Double_Schreiben(double v, uint8_t* out);

}  // namespace farnwerk
