// Random command sequences over the whole structure: adding and deleting regions and functions,
// picking, reference changes through the dialog, undo (and undo of an undo), saving and loading
// back, starting anew, with the heap and the store made short now and then. After every command
// the model, the store, the frame-point store and the screen must agree, every reference must
// name a loaded region, and the model must encode as a file that loads again.
#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include <filesystem>

#include "editing/bereich_edit.h"
#include "editing/fkt_edit.h"
#include "editing/ruecknehmen.h"
#include "geometry/affin.h"
#include "geometry/rahmen_zeichnen.h"
#include "geometry/tabelle.h"
#include "geometry/waehlen.h"
#include "formats/mrfs_datei.h"
#include "model/xms_speicher.h"
#include "mouse/mymouse.h"
#include "overlaid/datei_dienste.h"
#include "overlaid/dialoge.h"
#include "screen/textfenster.h"
#include "struktur_fixture.h"

namespace farnwerk {
namespace {

// A region as the checks see it, from the heap or decoded from its parked image without
// touching the heap.
struct Fkt_Sicht {
  uint8_t Nummer;
  bool Linear;
  char Bereich;
  double p;
  double Flaeche;
  Lin_Koeff Lin;
  std::string Liste;
};
struct Bereich_Sicht {
  char Buchstabe;
  Rahmen_Rec Rahmen;
  std::vector<Fkt_Sicht> Fkt;
};

Bereich_Sicht Vom_Heap(const Bereichs_Rec& B) {
  Bereich_Sicht s{B.Buchstabe, B.Rahmen, {}};
  for (int i = 1; i <= B.Anzahl_Fkt; ++i) {
    const Funktions_Rec& F = *B.Funktion[i];
    s.Fkt.push_back({F.Nummer, F.Linear, F.Bereich, double(F.Wahrscheinlichkeit), Fkt_Flaeche(F),
                     F.Lin ? *F.Lin : Lin_Koeff{}, std::string(F.Liste->Zeichen, 40)});
  }
  return s;
}

bool Aus_Block(uint16_t h, Bereich_Sicht& s) {
  std::vector<uint8_t> bild(Bild_Puffer);
  XMS_Kopieren(h, 0, 0, reinterpret_cast<uintptr_t>(bild.data()), Bild_Puffer / 2);
  if (Bereich_Bild_Pruefen(bild.data(), Bild_Puffer) == 0) return false;
  const Bereichs_Rec B = Bereichs_Rec_Lesen(bild.data());
  s = {B.Buchstabe, B.Rahmen, {}};
  uint32_t off = Bild_Kopf;
  for (int i = 1; i <= B.Anzahl_Fkt; ++i) {
    const Funktions_Rec F = Funktions_Rec_Lesen(bild.data() + off);
    off += Groesse_Fkt;
    Fkt_Sicht f{F.Nummer, F.Linear, F.Bereich, double(F.Wahrscheinlichkeit), 0, {}, {}};
    if (F.Linear) {
      f.Lin = Lin_Koeff_Lesen(bild.data() + off);
      f.Flaeche = Lin_Flaeche(f.Lin);
      off += Groesse_Lin;
    } else {
      f.Flaeche = NL_Flaeche(NL_Koeff_Lesen(bild.data() + off));
      off += Groesse_NL;
    }
    f.Liste.assign(reinterpret_cast<const char*>(bild.data() + off), 40);
    off += Groesse_Liste;
    s.Fkt.push_back(f);
  }
  return true;
}

class StrukturProperty : public test::StrukturTest {
 protected:
  void SetUp() override {
    StrukturTest::SetUp();
    // The dialogs need the window table and the mouse; the cursor has no images, so it never
    // draws over the screen the checks compare.
    Fenster_Start();
    Dialoge_Start();
    Mouse_Start();
    Mouse_installiert = Mouse_Test();
    MRFS_Name.set("prop.mfs");
    std::filesystem::create_directories(Datei_Verzeichnis);
  }

  std::mt19937 zufall{20240611u};
  void* heap_fuell = nullptr;
  uint32_t heap_fuell_groesse = 0;
  std::vector<uint16_t> xms_fuell;
  std::string protokoll;  // the commands so far, for the failure message

  int Zahl(int n) { return std::uniform_int_distribution<int>(0, n - 1)(zufall); }
  double Wert(double a, double b) { return std::uniform_real_distribution<double>(a, b)(zufall); }

  // The work area and the panel drawn from scratch over the current screen.
  // Screen buffers kept across steps (fresh ones each step cost more than the checks).
  std::vector<uint8_t> vorher, nachher, ist;
  void Bild_nach(std::vector<uint8_t>& v) {
    const uint8_t* p = platform::ScreenPixels();
    v.assign(p, p + platform::ScreenWidth * platform::ScreenHeight);
  }

  const std::vector<uint8_t>& Neu_gezeichnet(bool mit_kopf = false) {
    Bild_nach(vorher);
    Arbeitsbereich_loeschen();
    Arbeitsrand_zeichnen();
    Titelkasten();
    if (Arbeitsbereich != nullptr) {
      const uint8_t f = Aktive_Fkt[Aktiver_Bereich];
      Arbeitsbereich_zeichnen(Aktiver_Bereich, f, true, true);
      Titel_zeigen(Arbeitsbereich->Buchstabe, Arbeitsbereich->Name.str());
      if (Fkt_scroll)
        Tabelle_zeigen(*Arbeitsbereich, f);
      else
        Formel_zeigen(*Arbeitsbereich, f);
    } else {
      Titel_zeigen('*', "Kein IFS    ");
      Tabellenkasten();
      if (mit_kopf) Tabellenseite_zeichnen();
    }
    Bild_nach(nachher);
    std::copy(vorher.begin(), vorher.end(), platform::ScreenPixelsMutable());
    return nachher;
  }

  static std::string Erster_Unterschied(const std::vector<uint8_t>& a, const std::vector<uint8_t>& b) {
    if (a == b) return "";
    const int unten = y - Streifen;
    for (size_t i = 0; i < a.size(); ++i) {
      const int px = static_cast<int>(i % platform::ScreenWidth);
      const int py = static_cast<int>(i / platform::ScreenWidth);
      // The work area's border line: commands draw it over the frames that reach it, a full
      // redraw draws the frames over it; either is right.
      const bool rand = ((px == Arbeit_Links || px == x) && py >= Kopf_Hoehe && py <= unten) ||
                        ((py == Kopf_Hoehe || py == unten) && px >= Arbeit_Links && px <= x);
      // A table row cleared alone also clears the line just under the row above it, which a
      // whole-table redraw leaves drawn; that line is the one place where the two may differ.
      const int zeile = py - Tab_Oben - Zeile_Start - 1;
      const bool unter_zeile = Fkt_scroll && px <= Tafel_Breite && zeile > 0 &&
                               zeile % Zeile_Hoehe == 0 && zeile / Zeile_Hoehe <= 15;
      if (!rand && !unter_zeile && a[i] != b[i]) {
        std::ostringstream o;
        o << "pixel (" << i % platform::ScreenWidth << ", " << i / platform::ScreenWidth
          << ") is " << int(a[i]) << ", a fresh redraw gives " << int(b[i]);
        return o.str();
      }
    }
    return "";
  }

  // Every invariant; returns the first one broken, or "".
  std::string Pruefen() {
    const uint8_t n = Anzahl_Bereiche;
    if ((Arbeitsbereich == nullptr) != (Aktiver_Bereich == 0) || (Aktiver_Bereich == 0) != (n == 0))
      return "working region, position and count disagree";
    if (Aktiver_Bereich > n) return "working position beyond the count";
    if (Pruefbereich != nullptr) return "scratch copy left on the heap";
    if (Heap_Belegt() != Baum_Groesse() + heap_fuell_groesse) return "heap holds more than the working tree";

    std::vector<Bereich_Sicht> bereiche;
    std::set<uint16_t> handles;
    for (uint8_t i = 1; i <= n; ++i) {
      if (Bereich_Handle[i] == 0 || !handles.insert(Bereich_Handle[i]).second)
        return "region " + std::to_string(i) + " has no block of its own";
      if (i == Aktiver_Bereich) {
        bereiche.push_back(Vom_Heap(*Arbeitsbereich));
      } else {
        Bereich_Sicht s;
        if (!Aus_Block(Bereich_Handle[i], s)) return "parked image " + std::to_string(i) + " refused";
        bereiche.push_back(s);
      }
    }
    for (int i = n + 1; i <= 15; ++i)
      if (Bereich_Handle[i] != 0 || Aktive_Fkt[i] != 0) return "tables not cleared beyond the count";
    if (platform::XmsBlocksInUse() != n + 1u + xms_fuell.size() + Verlauf_Bloecke())
      return "store holds " + std::to_string(platform::XmsBlocksInUse()) + " blocks";

    // Letters: unique, ascending; used and free together are the first k letters.
    std::string frei = Freie();
    for (int i = static_cast<int>(frei.size()) + 1; i <= 15; ++i)
      if (Freie_Buchstaben[i] != ' ') return "free list has a gap";
    std::string alle;
    for (const auto& b : bereiche) alle += b.Buchstabe;
    for (size_t i = 1; i < alle.size(); ++i)
      if (alle[i] <= alle[i - 1]) return "letters not ascending: " + alle;
    for (size_t i = 1; i < frei.size(); ++i)
      if (frei[i] <= frei[i - 1]) return "free letters not ascending: " + frei;
    std::set<char> zusammen(alle.begin(), alle.end());
    zusammen.insert(frei.begin(), frei.end());
    if (zusammen.size() != alle.size() + frei.size()) return "a letter is used and free: " + alle + "/" + frei;
    for (size_t k = 0; k < zusammen.size(); ++k)
      if (!zusammen.count(static_cast<char>('A' + k))) return "letters are not the first k: " + alle + "/" + frei;

    Rahmen_Punkt p[5];
    for (uint8_t i = 1; i <= n; ++i) {
      const Bereich_Sicht& b = bereiche[i - 1];
      const std::string wo = std::string("region ") + b.Buchstabe + ": ";
      if (Aktive_Fkt[i] > b.Fkt.size()) return wo + "active function beyond the count";
      double flaeche = 0, summe = 0;
      for (size_t j = 0; j < b.Fkt.size(); ++j) {
        const Fkt_Sicht& f = b.Fkt[j];
        if (f.Nummer != j + 1) return wo + "function numbers not consecutive";
        if (zusammen.count(f.Bereich) == 0 || frei.find(f.Bereich) != std::string::npos)
          return wo + "reference to " + f.Bereich + ", no loaded region";
        if (f.Liste.substr(37) != std::string("(") + b.Buchstabe + ")") return wo + "list tail " + f.Liste;
        flaeche += f.Flaeche;
        summe += f.p;
      }
      if (!b.Fkt.empty() && flaeche > 0 && std::isfinite(flaeche) && std::fabs(summe - 1) > 1e-9)
        return wo + "probabilities add up to " + std::to_string(summe);
      // The frame-point store holds exactly this region's points.
      if (!Rahmen_Tab[i].Bereichsrahmen) return wo + "no frame slot";
      if (Rahmen_Eintraege(i) != b.Fkt.size()) return wo + "frame entries " + std::to_string(Rahmen_Eintraege(i));
      Bereichsrahmen_Punkte(Affin_aus(b.Rahmen.Koeff), p);
      for (uint8_t k = 0; k < 5; ++k)
        if (Bereichspunkt_X(i, k) != p[k].x || Bereichspunkt_Y(i, k) != p[k].y) return wo + "stale frame points";
      for (size_t j = 0; j < b.Fkt.size(); ++j) {
        const uint8_t jj = static_cast<uint8_t>(j + 1);
        if (!Rahmen_Tab[i].Fktrahmen[jj]) return wo + "no frame entry for a linear function";
        Fktrahmen_Punkte(Affin_aus(b.Rahmen.Koeff), Affin_aus(b.Fkt[j].Lin), p);
        for (uint8_t k = 0; k < 5; ++k)
          if (Fktpunkt_X(i, jj, k) != p[k].x || Fktpunkt_Y(i, jj, k) != p[k].y)
            return wo + "stale points of function " + std::to_string(jj);
      }
    }
    if (Rahmen_Slots_belegt() != n) return "frame store has " + std::to_string(Rahmen_Slots_belegt()) + " slots";
    for (int i = n + 1; i <= 15; ++i)
      if (Rahmen_Tab[i].Bereichsrahmen || Rahmen_Eintraege(static_cast<uint8_t>(i)) != 0)
        return "frame slot " + std::to_string(i) + " still in use";

    std::vector<uint8_t> datei;
    std::string meldung;
    if (!MRFS_Kodieren(MRFS_Ansicht{}, datei, meldung)) return "cannot be saved: " + meldung;

    Bild_nach(ist);
    std::string d = Erster_Unterschied(ist, Neu_gezeichnet());
    // With no region left, undo draws the panel as at start (with the column header), the
    // deletion without it.
    if (!d.empty() && Arbeitsbereich == nullptr) d = Erster_Unterschied(ist, Neu_gezeichnet(true));
    if (!d.empty()) return "screen: " + d;
    return "";
  }

  // The reference dialog on the active function, as the table click opens it: a click or two on
  // the region switches (often the region added last, which an undo may take away again), then
  // "Beenden"; the caller redraws the panel when something changed.
  void Bezug_aendern(bool zum_neuen) {
    if (Arbeitsbereich == nullptr || Aktive_Fkt[Aktiver_Bereich] == 0) return;
    const uint8_t j = Aktive_Fkt[Aktiver_Bereich];
    const int n = Anzahl_Bereiche;
    const int H = 180 + 50 * ((n - 1) / 5);
    test::Skript s;
    s.Position(450, 160 + H - 40);
    for (int k = 1 + Zahl(2); k > 0; --k) {
      int i = 1 + Zahl(n);
      if (k == 1 && Rueck_Art == 11 && neuer_bereich != 0 && (zum_neuen || Zahl(2) == 0)) i = neuer_bereich;
      s.Klick(150 + 37 + 68 * ((i - 1) % 5) + 25, 160 + 60 + 50 * ((i - 1) / 5) + 15);
    }
    s.Klick(300, 160 + H - 35).Setzen();
    const char vorher = Arbeitsbereich->Funktion[j]->Bereich;
    Bezugsbereich_aendern();
    platform::SetScript({});  // a window without room returns at once, leaving the clicks
    MouseWeg();
    if (Arbeitsbereich->Funktion[j]->Bereich != vorher) Tabelle_oder_Liste(*Arbeitsbereich, j);
  }

  // Saved to a file and loaded back through the load service, or replaced by an empty model
  // through "Neu" (nothing is unsaved, so nothing is asked). A load that finds no room shows its
  // message, which Enter closes.
  void Laden_oder_Neu(bool neu) {
    if (neu) {
      Gespeichert_Merken();
      Datei_Neu();
    } else {
      std::string meldung;
      if (!MRFS_Speichern(std::string(Datei_Verzeichnis) + "/prop.mfs", MRFS_Ansicht{}, meldung)) return;
      test::Skript s;
      s.Taste(platform::kEnter).Setzen();
      Datei_Laden_Name("prop.mfs");
    }
    platform::SetScript({});
    MouseWeg();
    // Both redraw the whole screen their own way (an empty model keeps its table header); the
    // screen check goes on from this picture.
    const auto& bild = Neu_gezeichnet();
    std::copy(bild.begin(), bild.end(), platform::ScreenPixelsMutable());
  }

  // A random frame for the working region or the active function, as a transform leaves it;
  // the picture is redrawn as after a transform.
  void Verformen() {
    if (Arbeitsbereich == nullptr) return;
    const uint8_t r = Aktiver_Bereich;
    const uint8_t f = Aktive_Fkt[r];
    if (f == 0 || Zahl(3) == 0) {
      Lin_Koeff& K = Arbeitsbereich->Rahmen.Koeff;
      const double s = Wert(0.15, 0.5);
      K.a = real(s), K.d = real(s * Wert(0.6, 1.4)), K.b = real(Wert(-0.1, 0.1)), K.c = real(0);
      K.e = real(Wert(0.0, 0.6)), K.f = real(Wert(0.0, 0.6));
      Bereich_Punkte_berechnen(*Arbeitsbereich, r);
    } else {
      Lin_Koeff& K = *Arbeitsbereich->Funktion[f]->Lin;
      const bool flach = Zahl(8) == 0;  // now and then a degenerate map
      K.a = real(flach ? 0 : Wert(0.1, 0.6)), K.d = real(flach ? 0 : Wert(0.1, 0.6));
      K.b = real(Wert(-0.2, 0.2) * !flach), K.c = real(Wert(-0.2, 0.2) * !flach);
      K.e = real(Wert(0.0, 0.5)), K.f = real(Wert(0.0, 0.5));
      Fktrahmen_berechnen(r, f, Arbeitsbereich->Rahmen.Koeff, K);
      Wahrscheinlichkeiten_berechnen();
    }
    const auto& bild = Neu_gezeichnet();
    std::copy(bild.begin(), bild.end(), platform::ScreenPixelsMutable());
  }

  // Clicks near a random frame edge (or anywhere) of a region or of a working-region function.
  void Klicken(bool fkt) {
    Rahmen_Punkt M{Wert(0, 500), Wert(0, 400)};
    if (Anzahl_Bereiche > 0 && Zahl(4) != 0) {
      const uint8_t r = fkt ? Aktiver_Bereich : static_cast<uint8_t>(1 + Zahl(Anzahl_Bereiche));
      const uint8_t q = static_cast<uint8_t>(Zahl(4));
      const double t = Wert(0, 1);
      const uint8_t n = fkt ? Rahmen_Eintraege(r) : 0;
      const uint8_t j = n ? static_cast<uint8_t>(1 + Zahl(n)) : 0;
      const double x0 = fkt ? Fktpunkt_X(r, j, q) : Bereichspunkt_X(r, q);
      const double y0 = fkt ? Fktpunkt_Y(r, j, q) : Bereichspunkt_Y(r, q);
      const double x1 = fkt ? Fktpunkt_X(r, j, q + 1) : Bereichspunkt_X(r, q + 1);
      const double y1 = fkt ? Fktpunkt_Y(r, j, q + 1) : Bereichspunkt_Y(r, q + 1);
      M = {x0 + t * (x1 - x0) + Wert(-4, 4), y0 + t * (y1 - y0) + Wert(-4, 4)};
    }
    mx = static_cast<int16_t>(std::lround(M.x + Arbeit_Links - Scroll_X));
    my = static_cast<int16_t>(std::lround(y - Streifen + Scroll_Y - M.y));
    if (fkt)
      Fkt_waehlen();
    else
      Bereich_waehlen();
  }

  void Heap_eng() {
    if (heap_fuell != nullptr) return;
    const uint32_t lassen = static_cast<uint32_t>(Zahl(1800));
    if (MaxAvail() <= lassen) return;
    heap_fuell_groesse = MaxAvail() - lassen;
    heap_fuell = Heap_Belegen(heap_fuell_groesse);
  }
  void Heap_weit() {
    if (heap_fuell != nullptr) Heap_Freigeben(heap_fuell, heap_fuell_groesse);
    heap_fuell = nullptr;
    heap_fuell_groesse = 0;
  }
  void Speicher_voll() {
    for (uint16_t h; (h = platform::XmsAllocate(Bereich_KB)) != 0;) xms_fuell.push_back(h);
  }
  void Speicher_frei() {
    for (uint16_t h : xms_fuell) platform::XmsFree(h);
    xms_fuell.clear();
  }

  // Every other sequence adds regions more often, the others functions, so both reach 15. Every
  // third one changes references often, right after additions too.
  bool viele_bereiche = false;
  bool viele_bezuege = false;
  uint8_t neuer_bereich = 0;  // the position of the region added last

  // A reference change; right after an addition, often from another region, so that a function
  // comes to point at the new region before an undo may take it away again (gezielt: always,
  // and the undo follows as the next step half of the time).
  enum class Folgt { Nichts, Bezug, Undo } folgt = Folgt::Nichts;
  void Bezug_Schritt(bool gezielt) {
    if (Rueck_Art == 11 && (gezielt || Zahl(2) == 0)) {
      protokoll += "Rw ";
      Klicken(false);
    }
    protokoll += "B ";
    Bezug_aendern(gezielt);
    if (gezielt && Zahl(2) == 0) folgt = Folgt::Undo;
  }

  void Schritt() {
    const Folgt f = folgt;
    folgt = Folgt::Nichts;
    if (f == Folgt::Bezug) return Bezug_Schritt(true);
    const int w = f == Folgt::Undo ? 74 : Zahl(4) == 0 ? (viele_bereiche ? 0 : 30) : Zahl(100);
    if (w < 14) {
      protokoll += "R+ ";
      const uint8_t vorher = Anzahl_Bereiche;
      Bereich_Hinzufuegen();
      if (Anzahl_Bereiche > vorher) neuer_bereich = Aktiver_Bereich;
      if (Zahl(2) == 0) Verformen();
      if (viele_bezuege && Zahl(2) == 0) folgt = Folgt::Bezug;
    } else if (w < 22) {
      protokoll += "R- ";
      Bereich_Loeschen();
    } else if (w < 46) {
      protokoll += "F+ ";
      Fkt_Hinzufuegen();
      if (Zahl(2) == 0) Verformen();
    } else if (w < 56) {
      protokoll += "F- ";
      Fkt_Loeschen();
    } else if (w < 65) {
      protokoll += "Rw ";
      Klicken(false);
    } else if (w < 74) {
      protokoll += "Fw ";
      Klicken(true);
    } else if (w < 84) {
      protokoll += "U ";
      Ruecknehmen();
    } else if (w < 90) {
      Bezug_Schritt(false);
    } else if (w < 91) {
      const bool neu = Zahl(3) == 0;
      protokoll += neu ? "N " : "L ";
      Laden_oder_Neu(neu);
    } else if (w < 93) {
      protokoll += "T ";
      if (Zahl(2) == 0)
        Fkt_scroll = !Fkt_scroll;
      else
        Tab_Seite = static_cast<uint8_t>(1 - Tab_Seite);
      const auto& bild = Neu_gezeichnet();
      std::copy(bild.begin(), bild.end(), platform::ScreenPixelsMutable());
    } else if (viele_bezuege) {
      Bezug_Schritt(false);  // heap and store stay roomy, so the dialog's window always opens
    } else if (w < 96) {
      protokoll += heap_fuell ? "h+ " : "h- ";
      heap_fuell ? Heap_weit() : Heap_eng();
    } else {
      protokoll += xms_fuell.empty() ? "x- " : "x+ ";
      xms_fuell.empty() ? Speicher_voll() : Speicher_frei();
    }
  }
};

TEST_F(StrukturProperty, RandomCommandSequencesKeepEverythingConsistent) {
  // A small store (20 blocks, and room for the reference dialog's background beside them), so
  // that filling it up is quick and 15 regions come near its end.
  Modell_Ende();
  platform::XmsReset(20 * Bereich_KB + 72);
  ASSERT_TRUE(Modell_Start());
  const uint32_t xms_start = platform::XmsBlocksInUse();
  platform::ClearDevice();
  {
    const auto& bild = Neu_gezeichnet();
    std::copy(bild.begin(), bild.end(), platform::ScreenPixelsMutable());
  }
  int befehle = 0;
  for (int folge = 0; folge < 12; ++folge) {
    protokoll.clear();
    viele_bereiche = folge % 2 == 1;
    viele_bezuege = folge % 3 == 2;
    const int laenge = 100 + Zahl(250);
    for (int i = 0; i < laenge; ++i, ++befehle) {
      // Each command one gesture of the main loop, so that undo goes back through the history.
      Geste([this] { Schritt(); });
      const std::string fehler = Pruefen();
      ASSERT_EQ(fehler, "") << "sequence " << folge << ", after: " << protokoll << " page "
                            << int(Tab_Seite) << " table " << Fkt_scroll << " functions "
                            << (Arbeitsbereich ? int(Arbeitsbereich->Anzahl_Fkt) : -1) << " active "
                            << (Aktiver_Bereich ? int(Aktive_Fkt[Aktiver_Bereich]) : -1);
    }
    // Delete everything: the heap and the store are back at their start figures.
    Heap_weit();
    Speicher_frei();
    while (Anzahl_Bereiche > 0) {
      Bereich_Loeschen();
      ASSERT_EQ(Pruefen(), "") << "clearing after sequence " << folge;
    }
    EXPECT_EQ(Heap_Belegt(), 0u);
    EXPECT_EQ(Heap_Bloecke(), 0u);
    Verlauf_Leeren();
    EXPECT_EQ(platform::XmsBlocksInUse(), xms_start);
  }
  EXPECT_GT(befehle, 1000);
}

}  // namespace
}  // namespace farnwerk
