// farnwerk-render: renders an MRFS (.mfs) or one IFS of a classic .ifs file to a PNG, without a
// display and without the editor. Shares the renderer and the file readers with the editor.
//
//   farnwerk-render INPUT.mfs|INPUT.ifs[:NAME] -o OUT.png [--size WxH] [--quality Q] [--threads N]
//
// An .mfs shows what the editor's work area shows (every region at its frame, with the stored
// view); an IFS is fitted to its attractor. Exit codes: 0 done, 1 a file could not be read or
// written, 2 bad arguments, 3 nothing to draw.
#include <algorithm>
#include <atomic>
#include <cctype>
#include <cstdlib>
#include <charconv>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "screen/ansicht.h"
#include "screen/layout.h"
#include "picture/abbildung.h"
#include "picture/chaosspiel.h"
#include "picture/farbe.h"
#include "picture/rendern.h"
#include "picture/schnappschuss.h"
#include "model/bereich_speicher.h"
#include "model/heap.h"
#include "model/ifs_datei.h"
#include "model/ifs_def.h"
#include "model/mrfs_datei.h"
#include "palette/farben_tab.h"
#include "platform/cp437.h"
#include "platform/png_rgb.h"

namespace farnwerk {
namespace {

constexpr const char* kName = "farnwerk-render";
constexpr int kOk = 0, kDateifehler = 1, kAufruffehler = 2, kLeer = 3;
constexpr int kMaxSeite = 16384;

constexpr const char* kHilfe =
    "Aufruf: farnwerk-render EINGABE.mfs|EINGABE.ifs[:NAME] -o AUSGABE.png [Optionen]\n"
    "\n"
    "Zeichnet den Attraktor eines MRFS oder eines IFS als PNG-Bild.\n"
    "Ein MRFS erscheint wie in der Arbeitsfläche des Editors (alle Bereiche in ihren Rahmen),\n"
    "ein IFS wird in das Bild eingepasst; NAME wählt ein System der .ifs-Datei (sonst das erste).\n"
    "\n"
    "  -o DATEI          das PNG-Bild (wird vollständig geschrieben oder gar nicht)\n"
    "  --size BxH        Bildgröße in Pixeln, Vorgabe 800x600\n"
    "  --quality Q       Punkte je Pixel, Vorgabe 50\n"
    "  --threads N       Rechenkerne, Vorgabe alle\n"
    "  --help            diese Hilfe\n"
    "\n"
    "Die Farben kommen aus \"Farben.tab\" im aktuellen Verzeichnis, sonst aus der eingebauten Tabelle.\n"
    "Rückgabewert: 0 fertig, 1 Datei nicht lesbar oder nicht schreibbar, 2 falscher Aufruf,\n"
    "3 nichts zu zeichnen.\n";

struct Aufruf {
  std::string eingabe, system, ausgabe;
  bool ifs = false;
  int breite = 800, hoehe = 600;
  double qualitaet = 50;
  int threads = 0;
  bool hilfe = false;
};

int Fehler(int code, const std::string& text) {
  std::fprintf(stderr, "%s: %s\n", kName, text.c_str());
  return code;
}

bool Zahl(std::string_view s, int& v, int lo, int hi) {
  int x = 0;
  const auto r = std::from_chars(s.data(), s.data() + s.size(), x);
  if (r.ec != std::errc() || r.ptr != s.data() + s.size() || x < lo || x > hi) return false;
  v = x;
  return true;
}

bool Endet_mit(const std::string& s, const char* suffix) {
  const size_t n = std::strlen(suffix);
  if (s.size() < n) return false;
  for (size_t i = 0; i < n; ++i)
    if (std::tolower(static_cast<unsigned char>(s[s.size() - n + i])) != suffix[i]) return false;
  return true;
}

// Parses the arguments; returns 0 or an exit code after printing one line.
int Lesen(int argc, char** argv, Aufruf& a) {
  std::vector<std::string> frei;
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    auto wert = [&](std::string& out) {
      if (i + 1 >= argc) return false;
      out = argv[++i];
      return true;
    };
    std::string v;
    if (arg == "--help" || arg == "-h") {
      a.hilfe = true;
      return 0;
    } else if (arg == "-o") {
      if (!wert(a.ausgabe) || a.ausgabe.empty()) return Fehler(kAufruffehler, "-o braucht einen Dateinamen");
    } else if (arg == "--size") {
      if (!wert(v)) return Fehler(kAufruffehler, "--size braucht BxH, etwa 1600x1200");
      const size_t x = v.find_first_of("xX");
      if (x == std::string::npos || !Zahl(std::string_view(v).substr(0, x), a.breite, 1, kMaxSeite) ||
          !Zahl(std::string_view(v).substr(x + 1), a.hoehe, 1, kMaxSeite))
        return Fehler(kAufruffehler, "ungültige Größe \"" + v + "\": BxH mit 1 bis 16384 Pixeln erwartet");
    } else if (arg == "--quality") {
      if (!wert(v)) return Fehler(kAufruffehler, "--quality braucht eine Zahl");
      char* ende = nullptr;
      const double q = std::strtod(v.c_str(), &ende);
      if (v.empty() || *ende != 0 || !(q > 0 && q <= 100000))
        return Fehler(kAufruffehler, "ungültige Qualität \"" + v + "\": eine Zahl über 0 bis 100000 erwartet");
      a.qualitaet = q;
    } else if (arg == "--threads") {
      if (!wert(v) || !Zahl(v, a.threads, 1, 256))
        return Fehler(kAufruffehler, "ungültige Zahl der Threads: 1 bis 256 erwartet");
    } else if (arg.size() > 1 && arg[0] == '-') {
      return Fehler(kAufruffehler, "unbekannte Option \"" + arg + "\" (--help zeigt den Aufruf)");
    } else {
      frei.push_back(arg);
    }
  }
  if (frei.size() != 1)
    return Fehler(kAufruffehler, frei.empty() ? "keine Eingabedatei (--help zeigt den Aufruf)"
                                              : "nur eine Eingabedatei erwartet");
  if (a.ausgabe.empty()) return Fehler(kAufruffehler, "keine Ausgabedatei: -o AUSGABE.png fehlt");
  a.eingabe = frei[0];
  // INPUT.ifs:NAME picks one system; a colon elsewhere belongs to the path.
  const size_t doppelpunkt = a.eingabe.find(':');
  if (doppelpunkt != std::string::npos && Endet_mit(a.eingabe.substr(0, doppelpunkt), ".ifs")) {
    a.system = a.eingabe.substr(doppelpunkt + 1);
    a.eingabe.resize(doppelpunkt);
    a.ifs = true;
  } else if (Endet_mit(a.eingabe, ".ifs")) {
    a.ifs = true;
  } else if (!Endet_mit(a.eingabe, ".mfs")) {
    return Fehler(kAufruffehler, "\"" + a.eingabe + "\": .mfs oder .ifs erwartet");
  }
  return 0;
}

Palette_RGB Palette_laden(std::string& warnung) {
  Farben_Tab_Rec tab = Farben_Tab_Eingebaut();
  if (Farben_Tab_Lesen(Farben_Tab_Datei, tab) == Farben_Tab_Ergebnis::ZuKurz)
    warnung = "\"Farben.tab\" ist zu kurz; die eingebaute Farbtabelle gilt";
  Palette_RGB p;
  for (int i = 0; i < 256; ++i) p[i] = Farbe_aus_6bit(tab[i].r, tab[i].g, tab[i].b);
  return p;
}

// The regions of a checked .mfs as trees, their snapshot and the work-area view.
int Mfs_laden(const Aufruf& a, Attraktor_Modell& m, Bild_Abbildung& abb) {
  std::vector<uint8_t> daten;
  // Sixteen region blocks are more than any valid file holds.
  switch (Datei_Einlesen(a.eingabe, 16 * 8192, daten)) {
    case Einlesen::Ok: break;
    case Einlesen::Nicht_Lesbar: return Fehler(kDateifehler, "kann \"" + a.eingabe + "\" nicht lesen");
    case Einlesen::Zu_Gross: return Fehler(kDateifehler, "\"" + a.eingabe + "\" ist keine MRFS-Datei (zu groß)");
  }
  MRFS_Inhalt inhalt;
  std::string meldung;
  if (!MRFS_Pruefen(daten.data(), daten.size(), &inhalt, meldung))
    return Fehler(kDateifehler, "\"" + a.eingabe + "\": " + platform::Utf8FromCp437(meldung));
  Heap_Start();
  std::vector<Bereichs_Rec*> baeume;
  for (const auto& bild : inhalt.Bilder) {
    Bereichs_Rec* b = Bereich_Bild_Lesen(bild.data(), static_cast<uint32_t>(bild.size()));
    if (!b) {
      for (Bereichs_Rec* x : baeume) Bereich_Baum_Freigeben(x);
      return Fehler(kDateifehler, "\"" + a.eingabe + "\": ein Bereich ist nicht lesbar");
    }
    baeume.push_back(b);
  }
  m = Attraktor_aus_Bereichen(baeume.data(), static_cast<int>(baeume.size()), baeume.empty() ? -1 : 0);
  for (Bereichs_Rec* x : baeume) Bereich_Baum_Freigeben(x);
  Massstab = inhalt.Ansicht.Massstab;
  Scroll_X = inhalt.Ansicht.Scroll_X;
  Scroll_Y = inhalt.Ansicht.Scroll_Y;
  abb = Abbildung_Arbeitsbild(m, a.breite, a.hoehe);
  return 0;
}

// One system of an .ifs file as a region with the identity frame: the file's coordinates are
// the unit coordinates of the work area, and the picture is fitted to the attractor anyway.
int Ifs_laden(const Aufruf& a, Attraktor_Modell& m, Bild_Abbildung& abb) {
  IFS_Datei datei;
  std::string meldung;
  if (!IFS_Datei_Lesen(a.eingabe, datei, meldung))
    return Fehler(kDateifehler, "\"" + a.eingabe + "\": " + platform::Utf8FromCp437(meldung));
  const IFS_System* sys = nullptr;
  for (const IFS_System& s : datei.Systeme) {
    if (a.system.empty() ? s.Fehler.empty() : platform::Utf8FromCp437(s.Name) == a.system) {
      sys = &s;
      break;
    }
  }
  if (!sys)
    return Fehler(kDateifehler, "\"" + a.eingabe + "\": " +
                                    (a.system.empty() ? std::string("kein brauchbares System")
                                                      : "kein System namens \"" + a.system + "\""));
  if (!sys->Fehler.empty())
    return Fehler(kDateifehler, "\"" + a.eingabe + ":" + a.system + "\": " + platform::Utf8FromCp437(sys->Fehler));
  Bereichs_Rec rec;
  std::vector<Funktions_Rec> fkt(15);
  std::vector<Lin_Koeff> lin(15);
  const size_t n = std::min<size_t>(sys->Abb.size(), 15);
  for (size_t j = 0; j < n; ++j) {
    const IFS_Abbildung& w = sys->Abb[j];
    lin[j] = {w.a, w.b, w.c, w.d, w.e, w.f};
    fkt[j].Nummer = static_cast<uint8_t>(j + 1);
    fkt[j].Bereich = rec.Buchstabe;
    fkt[j].Lin = &lin[j];
    fkt[j].Wahrscheinlichkeit = w.p;
    fkt[j].Farbe = IFS_Farbe(static_cast<int>(j + 1), static_cast<int>(n));
    rec.Funktion[j + 1] = &fkt[j];
  }
  rec.Anzahl_Fkt = static_cast<uint8_t>(n);
  rec.Rahmen.Koeff = {1.0, 0.0, 0.0, 1.0, 0.0, 0.0};
  const Bereichs_Rec* liste[1] = {&rec};
  m = Attraktor_aus_Bereichen(liste, 1, 0);
  if (!Abbildung_Einpassen(m, 0, a.breite, a.hoehe, abb))
    return Fehler(kLeer, "\"" + a.eingabe + "\": das System hat keinen beschränkten Attraktor");
  return 0;
}

int Hauptprogramm(int argc, char** argv) {
  Aufruf a;
  if (const int code = Lesen(argc, argv, a)) return code;
  if (a.hilfe) {
    std::fputs(kHilfe, stdout);
    return kOk;
  }
  // A picture that could not be written is not worth computing: check the folder first.
  {
    const std::filesystem::path ziel(a.ausgabe);
    const std::filesystem::path ordner = ziel.has_parent_path() ? ziel.parent_path() : ".";
    std::error_code ec;
    if (!std::filesystem::is_directory(ordner, ec))
      return Fehler(kDateifehler, "kann \"" + a.ausgabe + "\" nicht schreiben: Verzeichnis fehlt");
  }
  Layout_Berechnen_Fuer(799, 599);  // the editor's screen: a work area of 549 x 549
  Ansicht_Start();
  Attraktor_Modell m;
  Bild_Abbildung abb;
  if (const int code = a.ifs ? Ifs_laden(a, m, abb) : Mfs_laden(a, m, abb)) return code;
  if (Attraktor_leer(m)) return Fehler(kLeer, "\"" + a.eingabe + "\": kein Bereich hat Funktionen, nichts zu zeichnen");

  std::string warnung;
  const Palette_RGB palette = Palette_laden(warnung);
  if (!warnung.empty()) Fehler(0, warnung);

  Render_Optionen opt;
  opt.qualitaet = a.qualitaet;
  opt.threads = a.threads;
  int zuletzt = -1;
  opt.fortschritt = [&](double anteil) {
    const int prozent = static_cast<int>(anteil * 100);
    if (prozent == zuletzt) return;
    zuletzt = prozent;
    std::fprintf(stderr, "\r%s: %s %3d %%", kName, a.ausgabe.c_str(), prozent);
    std::fflush(stderr);
  };
  std::vector<uint8_t> rgb;
  const Render_Ergebnis erg = Attraktor_Rendern(m, abb, palette, opt, rgb);
  std::fputc('\n', stderr);
  if (erg == Render_Ergebnis::KeinSpeicher) return Fehler(kDateifehler, "nicht genug Speicher für diese Bildgröße");
  if (erg != Render_Ergebnis::Fertig) return Fehler(kLeer, "nichts zu zeichnen");
  std::string fehler;
  if (!platform::WritePngRgb(a.ausgabe, a.breite, a.hoehe, rgb.data(), &fehler)) return Fehler(kDateifehler, fehler);
  return kOk;
}

}  // namespace
}  // namespace farnwerk

int main(int argc, char** argv) { return farnwerk::Hauptprogramm(argc, argv); }
