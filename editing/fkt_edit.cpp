// Adding and deleting functions of the working region.
//
//   Lists       Liste_neu, Liste_anhaengen, Liste_streichen, Liste_umnummerieren
//   Commands    Fkt_Hinzufuegen, Fkt_Loeschen
//
// A list holds the region's function numbers in characters 1..37, then "(", a letter and ")".
// Numbers are matched as whole numbers between commas, so a list that lacks a number (after an
// undone deletion) never has a digit of another number taken for it.
#include "editing/fkt_edit.h"

#include <string>

#include "screen/ansicht.h"
#include "screen/layout.h"
#include "geometry/affin.h"
#include "geometry/rahmen_tab.h"
#include "geometry/rahmen_zeichnen.h"
#include "geometry/tabelle.h"
#include "model/heap.h"
#include "model/modell.h"
#include "model/rueck.h"

namespace farnwerk {

// Lists ------------------------------------------------------------------------------------------

namespace {

constexpr size_t Zahlen_Laenge = 37;  // characters 1..37 hold the numbers

std::string Zahlen(const Fkt_Liste& L) { return std::string(L.Zeichen, Zahlen_Laenge); }

// Writes the numbers back, padded with blanks (or cut) to their 37 characters; the tail stays.
void Zahlen_setzen(Fkt_Liste& L, std::string z) {
  z.resize(Zahlen_Laenge, ' ');
  for (size_t i = 0; i < Zahlen_Laenge; ++i) L.Zeichen[i] = z[i];
}

// Position of the number n as a whole number in z, or npos.
size_t Zahl_finden(const std::string& z, uint8_t n) {
  const std::string p = std::to_string(n);
  for (size_t pos = z.find(p); pos != std::string::npos; pos = z.find(p, pos + 1)) {
    const bool vorn = pos == 0 || z[pos - 1] == ',';
    const size_t ende = pos + p.size();
    const bool hinten = ende >= z.size() || z[ende] == ',' || z[ende] == ' ';
    if (vorn && hinten) return pos;
  }
  return std::string::npos;
}

}  // namespace

Fkt_Liste Liste_neu(uint8_t n, char letter) {
  Fkt_Liste L;
  std::string z;
  for (int i = 1; i <= n; ++i) {
    if (i > 1) z += ',';
    z += std::to_string(i);
  }
  Zahlen_setzen(L, z);
  L.Zeichen[37] = '(';
  L.Zeichen[38] = letter;
  L.Zeichen[39] = ')';
  return L;
}

void Liste_anhaengen(Fkt_Liste& L, uint8_t n) {
  std::string z = Zahlen(L);
  const size_t j = z.find(' ');
  const std::string neu = "," + std::to_string(n);
  // A list filled up to its tail (numbers kept through undone additions) takes no more: writing
  // on would overwrite the tail.
  if (j == std::string::npos || j + neu.size() > Zahlen_Laenge) return;
  z.replace(j, neu.size(), neu);
  Zahlen_setzen(L, z);
}

void Liste_streichen(Fkt_Liste& L, uint8_t s) {
  std::string z = Zahlen(L);
  const size_t p = Zahl_finden(z, s);
  if (p == std::string::npos) return;
  const size_t len = std::to_string(s).size();
  if (p > 0) {
    z.erase(p - 1, len + 1);  // the comma before it
  } else {
    const bool komma = len < z.size() && z[len] == ',';
    z.erase(0, len + (komma ? 1 : 0));
  }
  Zahlen_setzen(L, z);
}

void Liste_umnummerieren(Fkt_Liste& L, uint8_t s, uint8_t alt) {
  std::string z = Zahlen(L);
  for (int k = s + 1; k <= alt; ++k) {
    const size_t p = Zahl_finden(z, static_cast<uint8_t>(k));
    if (p == std::string::npos) continue;
    z.replace(p, std::to_string(k).size(), std::to_string(k - 1));
  }
  Zahlen_setzen(L, z);
}

// Commands ---------------------------------------------------------------------------------------

namespace {

void Aktive_markieren(uint8_t s, bool aktiv) {
  if (Arbeitsbereich == nullptr) return;
  if (s == 0 || Arbeitsbereich->Funktion[s] == nullptr) return;
  if (Fkt_scroll) Tabellenzeile(*Arbeitsbereich->Funktion[s], aktiv, Tab_Oben);
  Fktrahmen_zeichnen(Aktiver_Bereich, s, true, aktiv, true);
}

}  // namespace

void Gitter_aus_Lin(const Lin_Koeff& K, NL_Koeff& N) {
  const Affin A = Affin_aus(K);
  for (int i = 0; i < 4; ++i)
    for (int j = 0; j < 4; ++j) {
      const Rahmen_Punkt p = Abbilden(A, j / 3.0, i / 3.0);
      N.Punkt[4 * i + j] = {p.x, p.y};
    }
}

void Fkt_Hinzufuegen() {
  if (Anzahl_Bereiche == 0 || Arbeitsbereich == nullptr) return;
  // A nonlinear function takes its mesh in place of the linear record.
  const bool linear = Neu_Linear != 0;
  const uint32_t koeff = linear ? Groesse_Lin : Groesse_NL;
  if (MaxAvail() < static_cast<uint32_t>(Groesse_Fkt) + koeff + Groesse_Liste) return;
  Bereichs_Rec& B = *Arbeitsbereich;
  const uint8_t r = Aktiver_Bereich;
  const uint8_t alt_aktiv = Aktive_Fkt[r];
  // At the limit nothing is drawn: unmarking and marking again would only leave the old active
  // frame over whatever crosses it.
  if (B.Anzahl_Fkt >= 15) return;
  const uint8_t n = static_cast<uint8_t>(B.Anzahl_Fkt + 1);

  // Everything the function needs is had before the model changes, so a refusal leaves no trace.
  Funktions_Rec* F = Fkt_Neu();
  Lin_Koeff* K = F && linear ? Heap_Neu<Lin_Koeff>(Groesse_Lin) : nullptr;
  NL_Koeff* N = F && !linear ? Heap_Neu<NL_Koeff>(Groesse_NL) : nullptr;
  Fkt_Liste* L = K || N ? Heap_Neu<Fkt_Liste>(Groesse_Liste) : nullptr;
  if (L == nullptr || !(linear ? Lin_einfuegen(r, n) : NL_einfuegen(r, n))) {
    if (F != nullptr) {
      F->Lin = K;
      F->NL = N;
      F->Liste = L;
    }
    Fkt_Frei(F);
    return;
  }
  Aktive_markieren(alt_aktiv, false);
  if (linear) *K = Vorgaben.Def_Lin;
  else Gitter_aus_Lin(Vorgaben.Def_Lin, *N);
  *L = Liste_neu(n, B.Buchstabe);
  F->Nummer = n;
  F->Linear = linear;
  F->Bereich = B.Buchstabe;
  F->Lin = K;
  F->NL = N;
  F->Winkel = Vorgaben.Def_Winkel;
  F->Farbe = 128;
  F->Liste = L;
  B.Funktion[n] = F;
  B.Anzahl_Fkt = n;
  Aktive_Fkt[r] = n;

  if (linear)
    Fktrahmen_berechnen(r, n, B.Rahmen.Koeff, *K);
  else
    NL_Gitter_berechnen(r, n, B.Rahmen.Koeff, *N);
  Wahrscheinlichkeiten_berechnen();
  for (int i = 1; i < n; ++i) Liste_anhaengen(*B.Funktion[i]->Liste, n);

  // The whole picture once more, so the frames lie in the same order as after a full redraw
  // (the unmarked frame must not stay on top of the active region's frame).
  Arbeitsbereich_zeichnen(r, n, true, true);
  if (Fkt_scroll) {
    if (Tab_Seite == 1) {
      Tabelle_zeigen(B, n);  // p(F) changed on every row
    } else {
      // Page 0 shows the start of p(F) where the panel cuts the rows off, so every row is
      // redrawn, not only the new one; the box itself stays.
      for (int i = 1; i <= n; ++i) Tabellenzeile(*B.Funktion[i], i == n, Tab_Oben);
    }
  } else {
    Formel_zeigen(B, n);
  }

  Rueck_Bereich = r;
  Rueck_Fkt = n;
  Rueck_Art = 1;
}

void Fkt_Loeschen() {
  if (Anzahl_Bereiche == 0 || Arbeitsbereich == nullptr) return;
  Bereichs_Rec& B = *Arbeitsbereich;
  const uint8_t r = Aktiver_Bereich;
  const uint8_t s = Aktive_Fkt[r];
  if (s == 0 || s > B.Anzahl_Fkt || B.Funktion[s] == nullptr) return;
  Funktions_Rec* F = B.Funktion[s];
  const bool linear = F->Linear;
  const uint8_t alt = B.Anzahl_Fkt;

  // The saved copy owns nothing: undo allocates fresh records for it.
  Rueck_Bereich = r;
  Rueck_Fkt = s;
  Rueck_Fkt_Rec = *F;
  Rueck_Fkt_Rec.Lin = nullptr;
  Rueck_Fkt_Rec.NL = nullptr;
  Rueck_Fkt_Rec.Liste = nullptr;
  if (linear && F->Lin) Rueck_Lin = *F->Lin;
  if (!linear && F->NL) Rueck_NL = *F->NL;
  if (F->Liste) Rueck_Liste = *F->Liste;
  Fkt_Frei(F);

  for (int i = 1; i <= alt; ++i)
    if (i != s && B.Funktion[i] && B.Funktion[i]->Liste) Liste_streichen(*B.Funktion[i]->Liste, s);

  for (int i = s; i < alt; ++i) {
    B.Funktion[i] = B.Funktion[i + 1];
    B.Funktion[i]->Nummer = static_cast<uint8_t>(i);
  }
  B.Funktion[alt] = nullptr;
  if (s == alt) Aktive_Fkt[r] = static_cast<uint8_t>(s - 1);
  B.Anzahl_Fkt = static_cast<uint8_t>(alt - 1);

  Fktrahmen_zeichnen(r, s, false, false, true);
  if (linear)
    Lin_entfernen(r, s);
  else
    NL_entfernen(r, s);
  Arbeitsbereich_zeichnen(r, Aktive_Fkt[r], true, true);

  Wahrscheinlichkeiten_berechnen();
  for (int i = 1; i <= B.Anzahl_Fkt; ++i)
    if (B.Funktion[i]->Liste) Liste_umnummerieren(*B.Funktion[i]->Liste, s, alt);

  Arbeitsrand_zeichnen();
  Tabelle_oder_Liste(*Arbeitsbereich, Aktive_Fkt[r]);
  Rueck_Art = 2;
}

}  // namespace farnwerk
