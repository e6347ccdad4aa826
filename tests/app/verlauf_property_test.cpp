// Random gestures of every kind that changes the model (regions and functions added and deleted,
// the twelve transforms kept or dropped, every property dialog, "Nichtlinear machen", loading and
// "Neu"), mixed with selections, zooming, frame letters, undo and redo presses and a short heap or store now and
// then. Then back through every step kept and forward again: each step gives exactly the model it
// stands for, the structure's invariants hold, the frame points are the model's at the present
// scale and the screen equals a fresh redraw; where no step
// was dropped the way back ends at the start with the heap and the store as they were.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <random>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "editing/bereich_edit.h"
#include "editing/fkt_edit.h"
#include "editing/ruecknehmen.h"
#include "geometry/rahmen_tab.h"
#include "geometry/rahmen_zeichnen.h"
#include "geometry/tabelle.h"
#include "model/bereich_speicher.h"
#include "model/heap.h"
#include "model/modell.h"
#include "formats/mrfs_datei.h"
#include "model/verlauf.h"
#include "mouse/mymouse.h"
#include "overlaid/datei_dienste.h"
#include "overlaid/dialoge.h"
#include "overlaid/optionen.h"
#include "screen/ansicht.h"
#include "platform/headless.h"
#include "platform/xms.h"
#include "tests/overlaid/dienste_fixture.h"
#include "transforms/dehnen.h"
#include "transforms/drehen.h"
#include "transforms/skalieren.h"
#include "transforms/spiegeln.h"
#include "transforms/verschieben.h"
#include "transforms/verzerren.h"

namespace farnwerk {
namespace {

namespace pf = platform;
using test::Skript;

// The model as a step leaves it: what going back and forth must give exactly. The selection is
// no part of it: selecting between steps is no step. Nor is the view, but the frame points are in
// its units: they are compared only at the scale they were taken at (Punkte_Wie_Frisch holds them
// to the model at any scale).
struct Stand {
  uint8_t anzahl = 0;
  std::string frei, name;
  std::vector<std::vector<uint8_t>> bilder;
  double massstab = 0;
  std::vector<double> punkte;
  bool operator==(const Stand& o) const {
    return anzahl == o.anzahl && frei == o.frei && name == o.name && bilder == o.bilder &&
           (massstab != o.massstab || punkte == o.punkte);
  }
};

Stand Jetzt() {
  Stand z;
  z.anzahl = Anzahl_Bereiche;
  z.massstab = double(Massstab);
  z.frei.assign(Freie_Buchstaben + 1, 15);
  z.name = MRFS_Name.str();
  std::vector<uint8_t> b(Bild_Puffer);
  for (uint8_t i = 1; i <= Anzahl_Bereiche; ++i) {
    const uint32_t n = Bereich_Bild_Holen(i, b.data());
    z.bilder.emplace_back(b.begin(), b.begin() + n);
  }
  for (uint8_t r = 1; r <= 15; ++r) {
    z.punkte.push_back(Rahmen_Eintraege(r));
    for (uint8_t k = 0; k < 5; ++k) z.punkte.push_back(Bereichspunkt_X(r, k) + 3 * Bereichspunkt_Y(r, k));
    for (uint8_t j = 1; j <= 15; ++j) {
      z.punkte.push_back(Fktpunkt_X(r, j, 2) + 3 * Fktpunkt_Y(r, j, 1));
      z.punkte.push_back(Gitterpunkt_X(r, j, 15) + 3 * Gitterpunkt_Y(r, j, 5));
    }
  }
  return z;
}

// What differs between two states, for the failure message.
std::string Unterschied(const Stand& a, const Stand& b) {
  if (a.anzahl != b.anzahl) return "region count " + std::to_string(a.anzahl) + " / " + std::to_string(b.anzahl);
  if (a.frei != b.frei) return "free letters '" + a.frei + "' / '" + b.frei + "'";
  if (a.name != b.name) return "name " + a.name + " / " + b.name;
  for (size_t i = 0; i < a.bilder.size(); ++i)
    if (a.bilder[i] != b.bilder[i]) return "image of region " + std::to_string(i + 1);
  if (a.massstab == b.massstab && a.punkte != b.punkte) return "frame points";
  return "";
}

// Every point of the frame-point store, slot by slot, with the entries' kinds and fixed points.
std::vector<double> Alle_Punkte() {
  std::vector<double> v;
  auto block = [&v](const Punktblock& p, int n) {
    v.push_back(p ? n : -1);
    for (int k = 0; p && k < n; ++k) v.insert(v.end(), {p[k].x, p[k].y});
  };
  for (uint8_t r = 1; r <= 15; ++r) {
    const Rahmen_Slot& s = Rahmen_Tab[r];
    block(s.Bereichsrahmen, Rahmen_Punkte);
    for (uint8_t j = 1; j <= 15; ++j) {
      block(s.Fktrahmen[j], Rahmen_Punkte);
      block(s.NL_Gitter[j], Gitter_Punkte);
      v.push_back(s.Fixpunkt_da[j]);
      if (s.Fixpunkt_da[j]) v.insert(v.end(), {s.Fixpunkte[j].x, s.Fixpunkte[j].y});
    }
  }
  return v;
}

// The store's points against those the loaded regions give at the present scale, computed afresh
// from their images; "" when they agree (zooming scales the points, so up to rounding).
std::string Punkte_Wie_Frisch() {
  const std::vector<double> ist = Alle_Punkte();
  Rahmen_Slot alt[16];
  for (int r = 1; r <= 15; ++r) alt[r] = std::move(Rahmen_Tab[r]), Rahmen_Tab[r] = Rahmen_Slot{};
  std::vector<uint8_t> b(Bild_Puffer);
  for (uint8_t r = 1; r <= Anzahl_Bereiche; ++r) {
    if (Bereich_Bild_Holen(r, b.data()) < Bild_Kopf || !Bereich_einfuegen(r)) break;
    const Bereichs_Rec B = Bereichs_Rec_Lesen(b.data());
    Bereichsrahmen_berechnen(B, r);
    uint32_t off = Bild_Kopf;
    for (uint8_t j = 1; j <= B.Anzahl_Fkt; ++j) {
      const Funktions_Rec F = Funktions_Rec_Lesen(b.data() + off);
      off += Groesse_Fkt;
      if (F.Linear && Lin_einfuegen(r, j)) Fktrahmen_berechnen(r, j, B.Rahmen.Koeff, Lin_Koeff_Lesen(b.data() + off));
      if (!F.Linear && NL_einfuegen(r, j)) NL_Gitter_berechnen(r, j, B.Rahmen.Koeff, NL_Koeff_Lesen(b.data() + off));
      off += (F.Linear ? Groesse_Lin : Groesse_NL) + Groesse_Liste;
    }
  }
  const std::vector<double> frisch = Alle_Punkte();
  for (int r = 1; r <= 15; ++r) Rahmen_Tab[r] = std::move(alt[r]);
  if (ist.size() != frisch.size()) return "the store has other entries than the model";
  for (size_t i = 0; i < ist.size(); ++i)
    if (!(std::abs(ist[i] - frisch[i]) <= 1e-9 * std::max(1.0, std::abs(frisch[i]))))
      return "point " + std::to_string(i) + " is " + std::to_string(ist[i]) + ", the model gives " + std::to_string(frisch[i]);
  return "";
}

class VerlaufProperty : public test::DiensteTest {
 protected:
  // Fixed seed, so a failure can be repeated. The generator runs on through all sequences, so
  // adding or removing one draw changes every gesture after it.
  std::mt19937 zufall{20261224u};
  // Short codes of the gestures since the sequence began, printed on failure. For memory, "h-" and
  // "x-" mean blocks were taken, "h+" and "x+" that they were given back.
  std::string protokoll;
  // Null while the heap is not shortened. Pointer and size change together, as freeing needs the
  // size and Pruefen adds it to the expected heap use.
  void* heap_fuell = nullptr;
  uint32_t heap_fuell_groesse = 0;
  std::vector<uint16_t> xms_fuell;
  // Kept across sequences, so a later sequence can load a file that an earlier one saved.
  std::vector<std::string> dateien;
  // The history as the test expects it: the states of its steps and where it stands.
  std::vector<Stand> linie;
  // Index into linie of the state the model is in now: pos steps lie behind it and linie.size() -
  // 1 - pos ahead.
  size_t pos = 0;

  int Zahl(int n) { return std::uniform_int_distribution<int>(0, n - 1)(zufall); }

  uint8_t Aktive() const { return Aktiver_Bereich == 0 ? 0 : Aktive_Fkt[Aktiver_Bereich]; }
  Funktions_Rec* F() const { return Aktive() == 0 ? nullptr : Arbeitsbereich->Funktion[Aktive()]; }

  // Every invariant of the structure; "" when all hold.
  std::string Pruefen() {
    const uint8_t n = Anzahl_Bereiche;
    // Either all three say "no region" or none does; a mix of the two is an error.
    if ((Arbeitsbereich == nullptr) != (Aktiver_Bereich == 0) || (Aktiver_Bereich == 0) != (n == 0))
      return "working region, position and count disagree";
    if (Pruefbereich != nullptr) return "scratch copy left";
    std::set<uint16_t> handles;
    std::string buchstaben;
    std::vector<uint8_t> b(Bild_Puffer);
    std::vector<std::string> bezuege;
    for (uint8_t i = 1; i <= n; ++i) {
      if (Bereich_Handle[i] == 0 || !handles.insert(Bereich_Handle[i]).second) return "no block of its own";
      const uint32_t len = Bereich_Bild_Holen(i, b.data());
      if (len == 0) return "region " + std::to_string(i) + " unreadable";
      const Bereichs_Rec B = Bereichs_Rec_Lesen(b.data());
      buchstaben += B.Buchstabe;
      // Walks the image by offset: a header of Bild_Kopf bytes, then for each function its record,
      // its linear or mesh part and its list. A wrong size at one function would misread all those
      // after it.
      uint32_t off = Bild_Kopf;
      if (Rahmen_Eintraege(i) != B.Anzahl_Fkt) return "frame entries of region " + std::to_string(i);
      for (uint8_t j = 1; j <= B.Anzahl_Fkt; ++j) {
        const Funktions_Rec G = Funktions_Rec_Lesen(b.data() + off);
        if (G.Nummer != j) return "function numbers";
        // The two negations reduce both sides to true or false, so the entry must be set exactly
        // when the function is linear, whatever nonzero value it holds.
        if (!Rahmen_Tab[i].Fktrahmen[j] != !G.Linear) return "frame entry kind";
        // Collected now and checked after the loop, because a function may refer to a region that
        // comes later.
        bezuege.push_back(std::string(1, G.Bereich));
        off += Groesse_Fkt + (G.Linear ? Groesse_Lin : Groesse_NL) + Groesse_Liste;
      }
      if (Aktive_Fkt[i] > B.Anzahl_Fkt) return "active function beyond the count";
    }
    // The tree of the active region takes as many bytes on the heap as its image has; the other
    // regions take none. Anything beyond that and the fill block is a leak.
    if (Heap_Belegt() != (Arbeitsbereich ? Bereich_Bild_Holen(Aktiver_Bereich, b.data()) : 0) + heap_fuell_groesse)
      return "heap holds more than the working tree";
    // One block per region, one more besides, the history's and the fill blocks: 3 regions with 5
    // history blocks and no fill must give 9.
    if (pf::XmsBlocksInUse() != n + 1u + Verlauf_Bloecke() + xms_fuell.size())
      return "store holds " + std::to_string(pf::XmsBlocksInUse()) + " blocks";
    for (size_t i = 1; i < buchstaben.size(); ++i)
      if (buchstaben[i] <= buchstaben[i - 1]) return "letters not ascending: " + buchstaben;
    std::string frei;
    for (int i = 1; i <= 15 && Freie_Buchstaben[i] != ' '; ++i) frei += Freie_Buchstaben[i];
    std::set<char> alle(buchstaben.begin(), buchstaben.end());
    for (char c : frei)
      if (!alle.insert(c).second) return "a letter used and free";
    // Used and free letters together must run from A without a gap. Regions A and C with B free
    // pass; without the free B the set has two letters and k = 1 finds B missing.
    for (size_t k = 0; k < alle.size(); ++k)
      if (!alle.count(static_cast<char>('A' + k))) return "letters are not the first k";
    for (const std::string& r : bezuege)
      if (buchstaben.find(r[0]) == std::string::npos) return "a function refers to " + r + ", no loaded region";
    if (Rahmen_Slots_belegt() != n) return "frame store slots";
    return "";
  }

  // Redraws both areas, compares every pixel with what stood there before and returns the first
  // difference, or "" if there is none.
  std::string Schirm_frisch() {
    const uint8_t* s = pf::ScreenPixels();
    const size_t n = size_t(pf::ScreenWidth) * pf::ScreenHeight;
    const std::vector<uint8_t> ist(s, s + n);
    Arbeitsfeld_Neu_Zeichnen();
    Tafel_Neu_Zeichnen();
    const std::vector<uint8_t> frisch(pf::ScreenPixels(), pf::ScreenPixels() + n);
    // Puts the found pixels back, so that the check does not itself repair a wrong screen and hide
    // the error from later steps.
    std::memcpy(pf::ScreenPixelsMutable(), ist.data(), n);
    for (size_t i = 0; i < n; ++i)
      if (ist[i] != frisch[i]) {
        std::ostringstream o;
        o << "pixel (" << i % pf::ScreenWidth << ", " << i / pf::ScreenWidth << ") is " << int(ist[i])
          << ", a fresh redraw gives " << int(frisch[i]);
        return o.str();
      }
    return "";
  }

  // The test's picture of the history after a gesture: a new step (dropping those ahead), a
  // press back or forward, steps dropped at the front for room.
  void Nachfuehren(bool neu) {
    if (neu) {
      // A new step after some presses back discards the states ahead, so linie is cut behind pos
      // before the new state is added.
      linie.resize(pos + 1);
      linie.push_back(Jetzt());
      ++pos;
    }
    const size_t z = Verlauf_Zurueck_Moeglich(), v = Verlauf_Vor_Moeglich();
    if (z + v == 0) {
      linie.assign(1, Jetzt());
    } else {
      // The history can reach z + v + 1 states; what linie has beyond that was dropped at the
      // front. With 6 states, z = 3 and v = 1, one is erased. linie must not be shorter than the
      // history, or the difference would wrap around.
      linie.erase(linie.begin(), linie.begin() + static_cast<long>(linie.size() - 1 - (z + v)));
    }
    // Also covers undo and redo: they add no state, and the position simply follows the history's
    // own count.
    pos = z;
  }

  // One gesture as the main loop runs it: a step before, the action with its script, a step after.
  template <class Fn>
  void Geste(const char* name, const Skript& s, Fn&& was) {
    protokoll += name;
    protokoll += ' ';
    // Nothing should have changed the model since the last gesture, so the result is ignored and
    // no new state is noted.
    Verlauf_Schritt();
    Nachfuehren(false);
    // Setzen is called on a copy, as the script passed in is const.
    Skript t = s;
    t.Setzen();
    MouseHer();
    was();
    MouseWeg();
    const bool neu = Verlauf_Schritt();
    Nachfuehren(neu);
  }

  // Button 1 at the end keeps the transform and button 2 drops it; a dropped one should leave the
  // model as it was and so make no step.
  static Skript Zug(bool behalten) {
    Skript s;
    s.Druecke(1).Loslasse(1).Bewege(9, -14).Bewege(-20, -6).Bewege(3, 3);
    const unsigned t = behalten ? 1 : 2;
    s.Druecke(t).Druecke(t).Loslasse(t);
    return s;
  }
  static Skript Spiegel(bool behalten) {
    Skript s;
    s.Druecke(1).Loslasse(1).Bewege(0, 0).Druecke(1).Druecke(1).Loslasse(1).Bewege(40, 30);
    const unsigned t = behalten ? 1 : 2;
    s.Druecke(1).Druecke(1).Loslasse(1).Druecke(t).Druecke(t).Loslasse(t);
    return s;
  }

  void Ein_Schritt() {
    const bool knapp = heap_fuell != nullptr || !xms_fuell.empty();
    const int w = Zahl(100);
    Skript leer;
    // Most gestures need an active function: build one up now and then.
    if (Aktive() == 0 && Zahl(2) == 0) {
      if (Anzahl_Bereiche == 0)
        Geste("R+", leer, Bereich_Hinzufuegen);
      else
        Geste("F+", leer, Fkt_Hinzufuegen);
      return;
    }
    if (w < 10) {
      Geste("R+", leer, Bereich_Hinzufuegen);
    } else if (w < 15) {
      Geste("R-", leer, Bereich_Loeschen);
    } else if (w < 27) {
      Geste("F+", leer, Fkt_Hinzufuegen);
    } else if (w < 32) {
      Geste("F-", leer, Fkt_Loeschen);
    } else if (w < 52) {
      static void (*const bereich[])() = {Bereich_Verschieben, Bereich_Verzerren, Bereich_Groesser_Kleiner,
                                          Bereich_Dehnen_Pressen, Bereich_Drehen};
      static void (*const fkt[])() = {Fkt_Verschieben, Fkt_Groesser_Kleiner, Fkt_Dehnen_Pressen, Fkt_Drehen};
      const bool behalten = Zahl(4) != 0;
      if (Zahl(2) == 0) {
        Geste("RT", Zug(behalten), bereich[Zahl(5)]);
      } else if (F() != nullptr && F()->Linear && Zahl(4) == 0) {
        Geste("FV", Zug(behalten), Fkt_Verzerren);  // a mesh would open the point editor
      } else if (Aktive() != 0) {
        Geste("FT", Zug(behalten), fkt[Zahl(4)]);
      }
    } else if (w < 56) {
      if (Zahl(2) == 0)
        Geste("RS", Spiegel(Zahl(3) != 0), Bereich_Spiegeln);
      else if (Aktive() != 0)
        Geste("FS", Spiegel(Zahl(3) != 0), Fkt_Spiegeln);
    } else if (w < 68) {
      Dialog();
    } else if (w < 71) {
      if (F() != nullptr && F()->Linear) Geste("NL", leer, [] { Nichtlinear_Machen(); });
    } else if (w < 75) {
      // Saving is no step; loading a saved file back and "Neu" are.
      const int was = Zahl(3);
      if (!knapp && was == 0) {
        const std::string name = "p" + std::to_string(dateien.size()) + ".mfs";
        std::string meldung;
        if (MRFS_Speichern(std::string(Datei_Verzeichnis) + "/" + name, MRFS_Ansicht{}, meldung))
          dateien.push_back(name);
      } else if (!knapp && was == 1 && !dateien.empty()) {
        const std::string name = dateien[static_cast<size_t>(Zahl(static_cast<int>(dateien.size())))];
        Geste("LD", leer, [&] { Datei_Laden_Name(name); });
      } else if (!knapp) {
        Geste("NEU", leer, [] {
          Gespeichert_Merken();  // no question first
          Datei_Neu();
        });
      }
    } else if (w < 77) {
      if (Anzahl_Bereiche > 1) Geste("Rw", leer, [this] { Bereich_Wechseln(static_cast<uint8_t>(1 + Zahl(Anzahl_Bereiche))); });
    } else if (w < 80) {
      // The view is no step, but it changes every frame point the steps come back to, and
      // the frames' letters change what a redraw has to draw again.
      const int wie = Zahl(4);
      Geste(wie == 0 ? "Z+" : wie == 1 ? "Z-" : wie == 2 ? "ZA" : "BU", leer, [wie] {
        if (wie == 3)
          Rahmen_Buchstaben_Umschalten();
        else if (wie == 2)
          Alles_Zeigen();
        else
          Zoomen(wie == 0 ? 2.0 : 0.5);
      });
    } else if (w < 90) {
      Geste("U", leer, Ruecknehmen);
    } else if (w < 94) {
      Geste("W", leer, Wiederholen);
    } else if (w < 97) {
      protokoll += heap_fuell ? "h+ " : "h- ";
      if (heap_fuell) {
        Heap_Freigeben(heap_fuell, heap_fuell_groesse);
        heap_fuell = nullptr;
        heap_fuell_groesse = 0;
      } else {
        const uint32_t lassen = static_cast<uint32_t>(Zahl(1500));
        if (MaxAvail() > lassen) {
          heap_fuell_groesse = MaxAvail() - lassen;
          heap_fuell = Heap_Belegen(heap_fuell_groesse);
        }
      }
    } else if (mit_speicher_knapp) {
      protokoll += xms_fuell.empty() ? "x- " : "x+ ";
      if (xms_fuell.empty()) {
        for (uint16_t h; (h = pf::XmsAllocate(1)) != 0;) xms_fuell.push_back(h);
        for (int k = Zahl(3 * Bereich_KB); k > 0 && !xms_fuell.empty(); --k) {
          pf::XmsFree(xms_fuell.back());
          xms_fuell.pop_back();
        }
      } else {
        Speicher_frei();
      }
    }
  }

  void Dialog() {
    if (F() == nullptr) return;
    Skript s;
    switch (Zahl(5)) {
      case 0: {
        const int n = Anzahl_Bereiche, i = Zahl(n);
        // The dialog grows by 50 for each further row of five regions. With n = 7, H is 230 and
        // the pointer's y is 350; region i = 6 lies in the second row and column and is clicked at
        // (280, 285).
        const int H = 180 + 50 * ((n - 1) / 5);
        s.Position(450, 160 + H - 40).Klick(150 + 37 + 68 * (i % 5) + 25, 160 + 60 + 50 * (i / 5) + 15);
        s.Taste(pf::kEnter);
        Geste("DB", s, Bezugsbereich_aendern);
        break;
      }
      case 1:
        // One time in five a plain 0 is typed, otherwise 0.1 to 0.8.
        s.Position(489, 280).Tippe(Zahl(5) == 0 ? "0" : "0." + std::to_string(1 + Zahl(8)));
        s.Taste(pf::kEnter).Taste(pf::kEsc);
        Geste("DP", s, Wahrscheinlichkeit_aendern);
        break;
      case 2:
        // Picks a cell of a grid of 16 by 12 fields, 25 pixels apart: column 3, row 2 is clicked
        // at (255, 260).
        s.Position(442, 520).Klick(150 + 30 + 25 * Zahl(16), 160 + 50 + 25 * Zahl(12)).Taste(pf::kEnter);
        Geste("DF", s, Funktionsfarbe);
        break;
      case 3:
        s.Position(390, 280).Tippe("n" + std::to_string(Zahl(100))).Taste(pf::kEnter);
        Geste("DN", s, MRFS_Name_aendern);
        break;
      default:
        // Only a linear function has the coefficients 0 to 5 edited here; for a mesh the draw
        // passes without a gesture.
        if (!F()->Linear) return;
        s.Position(489, 280).Tippe("0." + std::to_string(Zahl(9))).Taste(pf::kEnter);
        Geste("DK", s, [this] { Koeffizient_aendern(static_cast<uint8_t>(Zahl(6))); });
        break;
    }
  }

  void Speicher_frei() {
    for (uint16_t h : xms_fuell) pf::XmsFree(h);
    xms_fuell.clear();
  }

  bool mit_speicher_knapp = false;
};

TEST_F(VerlaufProperty, BackThroughEveryStepAndForwardAgainGiveEachStateExactly) {
  const uint32_t xms_start = pf::XmsBlocksInUse();
  int schritte = 0;
  for (int folge = 0; folge < 10; ++folge) {
    SCOPED_TRACE(folge);
    mit_speicher_knapp = folge % 2 == 0;
    protokoll.clear();
    Verlauf_Leeren();
    Arbeitsfeld_Neu_Zeichnen();
    Tafel_Neu_Zeichnen();
    linie.assign(1, Jetzt());
    pos = 0;
    const Stand start = linie[0];
    const int laenge = 60 + Zahl(80);
    for (int i = 0; i < laenge; ++i) {
      Ein_Schritt();
      const std::string f = Pruefen();
      ASSERT_EQ(f, "") << "after: " << protokoll;
      ASSERT_EQ(Punkte_Wie_Frisch(), "") << "after: " << protokoll;
      ASSERT_TRUE(linie[pos] == Jetzt()) << Unterschied(linie[pos], Jetzt()) << " after: " << protokoll;
    }
    // The way back needs the memory the model once had.
    if (heap_fuell) Heap_Freigeben(heap_fuell, heap_fuell_groesse);
    heap_fuell = nullptr;
    heap_fuell_groesse = 0;
    Speicher_frei();
    ASSERT_EQ(Verlauf_Zurueck_Moeglich(), pos);
    while (pos > 0) {
      Ruecknehmen();
      --pos;
      ++schritte;
      ASSERT_TRUE(Jetzt() == linie[pos]) << Unterschied(linie[pos], Jetzt()) << " back to step " << pos << " after: " << protokoll;
      ASSERT_EQ(Pruefen(), "") << "back to step " << pos;
      ASSERT_EQ(Punkte_Wie_Frisch(), "") << "back to step " << pos << " after: " << protokoll;
      ASSERT_EQ(Schirm_frisch(), "") << "back to step " << pos;
    }
    EXPECT_EQ(Verlauf_Zurueck_Moeglich(), 0u);
    if (!mit_speicher_knapp) {
      // Nothing was dropped: back at the start, with the heap and the store as they were.
      EXPECT_TRUE(Jetzt() == start) << Unterschied(start, Jetzt());
      EXPECT_EQ(Heap_Belegt(), 0u);
      EXPECT_EQ(pf::XmsBlocksInUse(), xms_start + Verlauf_Bloecke());
    }
    while (pos + 1 < linie.size()) {
      Wiederholen();
      ++pos;
      ++schritte;
      ASSERT_TRUE(Jetzt() == linie[pos]) << Unterschied(linie[pos], Jetzt()) << " forward to step " << pos << " after: " << protokoll;
      ASSERT_EQ(Pruefen(), "") << "forward to step " << pos;
      ASSERT_EQ(Punkte_Wie_Frisch(), "") << "forward to step " << pos << " after: " << protokoll;
      ASSERT_EQ(Schirm_frisch(), "") << "forward to step " << pos;
    }
    EXPECT_EQ(Verlauf_Vor_Moeglich(), 0u);
    // Everything deleted and the history emptied: the heap and the store as at the start.
    while (Anzahl_Bereiche > 0) {
      MouseHer();
      Bereich_Loeschen();
      MouseWeg();
    }
    Verlauf_Leeren();
    EXPECT_EQ(Heap_Belegt(), 0u);
    EXPECT_EQ(pf::XmsBlocksInUse(), xms_start);
  }
  EXPECT_GT(schritte, 50);
}

}  // namespace
}  // namespace farnwerk
