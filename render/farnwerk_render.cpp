// farnwerk-render: renders an MRFS (.mfs), one IFS of a classic .ifs file or one flame of a
// .flame file to a PNG, or converts it, without a display and without the editor. Shares the
// renderer and the file readers and writers with the editor.
//
//   farnwerk-render INPUT.mfs|INPUT.ifs[:NAME]|INPUT.flame[:NAME]|INPUT.png -o OUT.png|OUT.flame|OUT.ifs|OUT.mfs
//                   [--size WxH] [--quality Q] [--threads N] [--memory MB] [picture settings] [--fit]
//                   [--region LETTER] [--steps K]
//   farnwerk-render INPUT --analyse [--region LETTER]
//   farnwerk-render --random SEED [--regions N] -o OUT.png|OUT.mfs|...
//
// The output's extension chooses: .png the picture, .flame the flame the editor's export writes
// (its camera showing what the PNG of the same --size shows), .ifs the classic export of the
// plain IFS regions, .mfs the model as the editor saves it. Any other name is refused before
// anything is read or written, so a mistyped -o never turns a model or a colour table into a
// picture.
//
// Every PNG written carries its recipe (formats/png_rezept.h); such a PNG is an input too: its
// model drawn again at its size, quality, depth and view, unless options say otherwise.
// An .mfs shows what the editor's work area shows (every region at its frame, with the stored
// view, mended as the editor mends it on load); an IFS is imported as the editor imports it and
// fitted to its attractor. What cannot be drawn is refused by the editor's own check before any
// work is done. --steps K draws the K-th step of the approach to the attractor instead (the frames
// filled, then their images under the system K times); --analyse prints the figures of the model
// (dimensions, contraction, cycles) and draws nothing. --random SEED stands for an input: the random
// design the editor's "Zufall" makes, the same for the same seed (--regions 2 or 3: an MRFS). The output is checked first too: never the input, never a device, through a
// symbolic link to its target. Exit codes: 0 done, 1 a file could not be read or written,
// 2 bad arguments, 3 nothing to draw.
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cctype>
#include <cstdlib>
#include <charconv>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <functional>
#include <string>
#include <system_error>
#include <string_view>
#include <vector>

#include "screen/ansicht.h"
#include "screen/layout.h"
#include "picture/abbildung.h"
#include "picture/chaosspiel.h"
#include "picture/farbe.h"
#include "picture/kennzahlen.h"
#include "picture/rendern.h"
#include "picture/schnappschuss.h"
#include "picture/zeichenbar.h"
#include "formats/flame_kamera.h"
#include "picture/kamera.h"
#include "model/bereich_speicher.h"
#include "model/bildmodell.h"
#include "formats/entwurf.h"
#include "formats/film_datei.h"
#include "formats/flame_datei.h"
#include "model/heap.h"
#include "formats/ifs_datei.h"
#include "model/ifs_def.h"
#include "formats/mrfs_datei.h"
#include "formats/png_rezept.h"
#include "formats/video_datei.h"
#include "palette/farben_tab.h"
#include "platform/cp437.h"
#include "platform/dos.h"
#include "platform/png_rgb.h"
#include "platform/signale.h"
#include "platform/zwischendateien.h"

namespace farnwerk {
namespace {

constexpr const char* kName = "farnwerk-render";
constexpr int kOk = 0, kDateifehler = 1, kAufruffehler = 2, kLeer = 3;
constexpr int kMaxSeite = 16384;
constexpr int kSchritte_Max = 64;
constexpr uint64_t kSchritt_Stuecke_Max = uint64_t(1) << 22;

constexpr const char* kHilfe_Kopf =
    "Aufruf: farnwerk-render EINGABE.mfs|EINGABE.ifs[:NAME]|EINGABE.flame[:NAME]|EINGABE.png -o AUSGABE [Optionen]\n"
    "        farnwerk-render EINGABE --analyse [--region BUCHST]\n"
    "        farnwerk-render --random ZAHL [--regions N] -o AUSGABE [Optionen]\n"
    "\n"
    "Zeichnet den Attraktor eines MRFS, eines IFS oder einer Flamme als PNG-Bild, oder wandelt um.\n"
    "Ein MRFS erscheint wie in der Arbeitsfläche des Editors (alle Bereiche in ihren Rahmen),\n"
    "ein IFS wird in das Bild eingepasst; NAME wählt ein System der .ifs-Datei oder eine Flamme\n"
    "der .flame-Datei (sonst das erste brauchbare). Jedes PNG-Bild trägt sein Rezept (Modell,\n"
    "Einstellungen, Größe, Ausschnitt); ein solches Bild wird wieder gezeichnet oder umgewandelt.\n"
    "\n"
    "  -o DATEI          DATEI.png das Bild, DATEI.flame die Flamme, DATEI.ifs die IFS-Bereiche,\n"
    "                    DATEI.mfs das Modell, wie der Editor es speichert\n"
    "                    (jede Datei wird vollständig geschrieben oder gar nicht, nie über die\n"
    "                    Eingabe; ein symbolischer Verweis bleibt, sein Ziel wird ersetzt)\n"
    "  --size BxH        Bildgröße in Pixeln, Vorgabe 800x600\n"
    "  --quality Q       Punkte je Pixel, Vorgabe 50\n"
    "  --threads N       Rechenkerne, Vorgabe alle\n"
    "  --memory MB       höchstens so viel Speicher nehmen; ein größeres Bild wird in Streifen\n"
    "                    gezeichnet (dasselbe Bild, mehr Zeit), Vorgabe etwa 1 GB\n"
    "  --depth 8|16      Bits je Farbkanal des PNG-Bildes (16 für den Druck), Vorgabe 8\n"
    "  --verbose         Speicherbedarf und Zeiten nennen, vorher und danach\n"
    "  --random ZAHL     statt einer Eingabe ein zufälliger Entwurf (dieselbe Zahl, derselbe\n"
    "                    Entwurf), wie ihn \"Zufall\" im Editor macht; --regions 2 oder 3 macht\n"
    "                    ein MRFS aus so vielen Bereichen\n"
    "\n"
    "Filme (ein .mfs mit Schlüsselbildern, eine .flame-Datei mit mehreren Flammen und ihren Zeiten):\n"
    "  -o BILD%04d.png   jedes Bild als PNG, der Name aus dem Muster (Bild k: Zeit k / fps Sekunden;\n"
    "                    in einer .flame-Datei ist Zeit k Bild k)\n"
    "  -o FILM.mp4|.webm ein Video (H.264 oder VP9)\n"
    "  -o FILM.flame     der Film als Animationsdatei der Flammenprogramme\n"
    "  --fps F           Bilder je Sekunde, Vorgabe die des Films (30)\n"
    "  --frames A-B      nur die Bilder A bis B (so teilen sich Rechner einen langen Film)\n"
    "  --motion-blur N   N Teilbilder je Bild über dessen Zeit verteilt, Vorgabe 1\n";

// The picture settings with their defaults; an .mfs brings its own, which these options override.
std::string Hilfe_Bild() {
  const Bild_Einstellungen e;
  char t[3400];
  std::snprintf(t, sizeof t,
                "  --blend B         Farbmischung entlang der Abbildungen, 0 bis 1, Vorgabe %g\n"
                "                    (0 behält die Farbe, 1 nimmt die Farbe der letzten Abbildung)\n"
                "  --blend-space R   palette (die Stelle in der Farbtabelle wird gemischt, Vorgabe)\n"
                "                    oder rgb (die Farben selbst)\n"
                "  --gamma G         Gamma, %g bis %g, Vorgabe %g\n"
                "  --brightness H    Helligkeit, %g bis %g, Vorgabe %g\n"
                "  --vibrancy V      0 bis 1, Vorgabe %g (1 behält den Farbton, 0 Gamma je Kanal)\n"
                "  --tone T          farnwerk (eigener Ton, Vorgabe) oder flam3 (wie die Flame-Renderer:\n"
                "                    logarithmische Dichte je Flächeneinheit, Vorgabe einer Flamme)\n"
                "  --gamma-threshold S  nur flam3: unter S ist das Gamma linear, %g bis %g, Vorgabe %g\n"
                "  --highlight-power P  nur flam3: Lichter über voll, -1 je Kanal abgeschnitten,\n"
                "                    0 Farbton behalten, darüber zu Weiß hin, bis %g, Vorgabe %g\n"
                "  --background F    RRGGBB, transparent oder palette (Farbe 0), Vorgabe palette\n"
                "  --estimator R     größter Radius der Dichteschätzung in Pixeln, 0 bis %g,\n"
                "                    0 schaltet sie aus, Vorgabe %g\n"
                "  --curve K         wie schnell der Radius mit der Dichte schrumpft, %g bis %g, Vorgabe %g\n"
                "  --supersample N   Überabtastung je Achse, 1 bis %d, Vorgabe %d\n"
                "  --fit             ein MRFS in das Bild einpassen statt der gespeicherten Ansicht\n"
                "  --region BUCHST   nur dieser Bereich (A bis O)\n"
                "  --steps K         statt des Attraktors Schritt K der Annäherung: die Rahmen gefüllt,\n"
                "                    dann K-mal unter dem System abgebildet (0 bis %d)\n"
                "  --analyse         Kennzahlen ausgeben statt zu zeichnen: Ähnlichkeits- und\n"
                "                    Boxdimension, Kontraktion je Funktion, Bereich und Zyklus\n",
                e.mischung, Bild_Gamma.lo, Bild_Gamma.hi, e.gamma, Bild_Helligkeit.lo, Bild_Helligkeit.hi,
                e.helligkeit, e.vibrancy, Bild_Gamma_Schwelle.lo, Bild_Gamma_Schwelle.hi, e.gamma_schwelle,
                Bild_Lichter.hi, e.lichter, Bild_Schaetzer.hi, e.schaetzer, Bild_Kurve.lo, Bild_Kurve.hi, e.kurve,
                Bild_Ueberabtastung_Max, e.ueberabtastung, kSchritte_Max);
  return t;
}

constexpr const char* kHilfe_Fuss =
    "  --help            diese Hilfe\n"
    "\n"
    "Die Farben kommen aus \"Farben.tab\" im aktuellen Verzeichnis, sonst aus der eingebauten Tabelle.\n"
    "Rückgabewert: 0 fertig, 1 Datei nicht lesbar oder nicht schreibbar, 2 falscher Aufruf,\n"
    "3 nichts zu zeichnen.\n";

struct Aufruf {
  std::string eingabe, system, ausgabe;
  bool ifs = false;
  bool flame = false;  // the input is a .flame file
  enum { Bild, Als_Flame, Als_Ifs, Als_Mfs, Bildfolge, Als_Video } ziel = Bild;
  // Films: the frame rate (else the film's own), the frames asked for, sub-frames per frame.
  double fps = 30;
  bool fps_gesetzt = false;
  int von = 0, bis = -1;
  bool bereich_gesetzt = false;
  int unschaerfe = 1;
  int breite = 800, hoehe = 600;
  bool groesse = false;  // --size given: else a picture frame's own size
  bool qualitaet_gesetzt = false, tiefe_gesetzt = false;
  bool png = false;      // the input is a PNG with its recipe
  PNG_Rezept rezept;
  double qualitaet = 50;
  int threads = 0;
  int speicher_mb = 0;  // 0: the renderer's own limit
  int tiefe = 8;        // bits per channel of the PNG
  bool hilfe = false;
  // Picture settings given as options, applied over the file's own.
  std::vector<std::function<void(Bild_Einstellungen&)>> bild;
  bool einpassen = false;
  char bereich = 0;  // 0: all regions
  bool gespraechig = false;
  int schritte = -1;  // --steps K; -1: the attractor
  bool analyse = false;
  bool zufall = false;  // --random: the input is the random design of this seed
  uint64_t zufall_seed = 0;
  int zufall_regionen = 1;
  std::vector<uint8_t> zufall_mfs;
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

// A number in [b.lo, b.hi], the whole text.
bool Kommazahl(const std::string& s, Bild_Bereich b, double& v) {
  char* ende = nullptr;
  const double x = std::strtod(s.c_str(), &ende);
  if (s.empty() || *ende != 0 || !std::isfinite(x) || x < b.lo || x > b.hi) return false;
  v = x;
  return true;
}

int Bild_Fehler(const std::string& option, const std::string& v, Bild_Bereich b) {
  char t[64];
  std::snprintf(t, sizeof t, "%g bis %g", b.lo, b.hi);
  return Fehler(kAufruffehler, "ungültiger Wert \"" + v + "\" für " + option + ": " + t + " erwartet");
}

bool Endet_mit(const std::string& s, const char* suffix) {
  const size_t n = std::strlen(suffix);
  if (s.size() < n) return false;
  for (size_t i = 0; i < n; ++i)
    if (std::tolower(static_cast<unsigned char>(s[s.size() - n + i])) != suffix[i]) return false;
  return true;
}

// The numeric picture options.
struct Bild_Option {
  const char* name;
  Bild_Bereich bereich;
  bool ganz;
  void (*setzen)(Bild_Einstellungen&, double);
};

const Bild_Option kBild_Optionen[] = {
    {"--blend", Bild_Mischung, false, [](Bild_Einstellungen& e, double v) { e.mischung = v; }},
    {"--gamma", Bild_Gamma, false, [](Bild_Einstellungen& e, double v) { e.gamma = v; }},
    {"--brightness", Bild_Helligkeit, false, [](Bild_Einstellungen& e, double v) { e.helligkeit = v; }},
    {"--vibrancy", Bild_Vibrancy, false, [](Bild_Einstellungen& e, double v) { e.vibrancy = v; }},
    {"--estimator", Bild_Schaetzer, false, [](Bild_Einstellungen& e, double v) { e.schaetzer = v; }},
    {"--curve", Bild_Kurve, false, [](Bild_Einstellungen& e, double v) { e.kurve = v; }},
    {"--gamma-threshold", Bild_Gamma_Schwelle, false, [](Bild_Einstellungen& e, double v) { e.gamma_schwelle = v; }},
    {"--highlight-power", Bild_Lichter, false, [](Bild_Einstellungen& e, double v) { e.lichter = v; }},
    {"--supersample", {1, Bild_Ueberabtastung_Max}, true,
     [](Bild_Einstellungen& e, double v) { e.ueberabtastung = static_cast<int>(v); }},
};

const Bild_Option* Bild_Option_Suchen(const std::string& arg) {
  for (const Bild_Option& o : kBild_Optionen)
    if (arg == o.name) return &o;
  return nullptr;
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
      // An option where the name should be is a forgotten name ("./--x.png" names such a file).
      if (!wert(a.ausgabe) || a.ausgabe.empty() || a.ausgabe.rfind("--", 0) == 0)
        return Fehler(kAufruffehler, "-o braucht einen Dateinamen");
    } else if (arg == "--size") {
      if (!wert(v)) return Fehler(kAufruffehler, "--size braucht BxH, etwa 1600x1200");
      const size_t x = v.find_first_of("xX");
      if (x == std::string::npos || !Zahl(std::string_view(v).substr(0, x), a.breite, 1, kMaxSeite) ||
          !Zahl(std::string_view(v).substr(x + 1), a.hoehe, 1, kMaxSeite))
        return Fehler(kAufruffehler, "ungültige Größe \"" + v + "\": BxH mit 1 bis 16384 Pixeln erwartet");
      a.groesse = true;
    } else if (arg == "--quality") {
      if (!wert(v)) return Fehler(kAufruffehler, "--quality braucht eine Zahl");
      char* ende = nullptr;
      const double q = std::strtod(v.c_str(), &ende);
      if (v.empty() || *ende != 0 || !(q > 0 && q <= 100000))
        return Fehler(kAufruffehler, "ungültige Qualität \"" + v + "\": eine Zahl über 0 bis 100000 erwartet");
      a.qualitaet = q;
      a.qualitaet_gesetzt = true;
    } else if (arg == "--threads") {
      if (!wert(v) || !Zahl(v, a.threads, 1, 256))
        return Fehler(kAufruffehler, "ungültige Zahl der Threads: 1 bis 256 erwartet");
    } else if (arg == "--memory") {
      if (!wert(v) || !Zahl(v, a.speicher_mb, 1, 1 << 24))
        return Fehler(kAufruffehler, "ungültiger Speicher: eine Zahl von MB (1 bis 16777216) erwartet");
    } else if (const Bild_Option* o = Bild_Option_Suchen(arg)) {
      if (!wert(v)) return Fehler(kAufruffehler, arg + " braucht einen Wert");
      double x;
      if (!Kommazahl(v, o->bereich, x)) return Bild_Fehler(arg, v, o->bereich);
      if (o->ganz && x != std::floor(x)) return Bild_Fehler(arg, v, o->bereich);
      a.bild.push_back([o, x](Bild_Einstellungen& e) { o->setzen(e, x); });
    } else if (arg == "--tone") {
      if (!wert(v) || (v != "farnwerk" && v != "flam3"))
        return Fehler(kAufruffehler, "--tone braucht farnwerk oder flam3");
      const Bild_Ton ton = v == "flam3" ? Bild_Ton::Flam3 : Bild_Ton::Farnwerk;
      a.bild.push_back([ton](Bild_Einstellungen& e) { e.ton = ton; });
    } else if (arg == "--blend-space") {
      if (!wert(v) || (v != "palette" && v != "rgb"))
        return Fehler(kAufruffehler, "--blend-space braucht palette oder rgb");
      const Bild_Mischraum raum = v == "rgb" ? Bild_Mischraum::RGB : Bild_Mischraum::Palette;
      a.bild.push_back([raum](Bild_Einstellungen& e) { e.mischraum = raum; });
    } else if (arg == "--background") {
      if (!wert(v)) return Fehler(kAufruffehler, "--background braucht RRGGBB, transparent oder palette");
      if (v == "transparent") {
        a.bild.push_back([](Bild_Einstellungen& e) { e.hintergrund = Bild_Hintergrund::Transparent; });
      } else if (v == "palette") {
        a.bild.push_back([](Bild_Einstellungen& e) { e.hintergrund = Bild_Hintergrund::Palette; });
      } else {
        uint32_t rgb = 0;
        const auto r = std::from_chars(v.data(), v.data() + v.size(), rgb, 16);
        if (v.size() != 6 || r.ec != std::errc() || r.ptr != v.data() + v.size())
          return Fehler(kAufruffehler, "ungültiger Hintergrund \"" + v + "\": RRGGBB (hexadezimal), transparent oder palette erwartet");
        a.bild.push_back([rgb](Bild_Einstellungen& e) {
          e.hintergrund = Bild_Hintergrund::Farbe;
          e.hg_r = static_cast<uint8_t>(rgb >> 16);
          e.hg_g = static_cast<uint8_t>(rgb >> 8);
          e.hg_b = static_cast<uint8_t>(rgb);
        });
      }
    } else if (arg == "--depth") {
      if (!wert(v) || (v != "8" && v != "16")) return Fehler(kAufruffehler, "--depth braucht 8 oder 16");
      a.tiefe = v == "16" ? 16 : 8;
      a.tiefe_gesetzt = true;
    } else if (arg == "--fps") {
      if (!wert(v)) return Fehler(kAufruffehler, "--fps braucht eine Zahl");
      char* ende = nullptr;
      const double f = std::strtod(v.c_str(), &ende);
      if (v.empty() || *ende != 0 || !(f > 0 && f <= Film_Max_Fps))
        return Fehler(kAufruffehler, "ungültige Bildrate \"" + v + "\": über 0 bis 240 Bilder je Sekunde erwartet");
      a.fps = f;
      a.fps_gesetzt = true;
    } else if (arg == "--frames") {
      const size_t strich = wert(v) ? v.find('-', 1) : std::string::npos;
      if (strich == std::string::npos || !Zahl(std::string_view(v).substr(0, strich), a.von, 0, 1 << 30) ||
          !Zahl(std::string_view(v).substr(strich + 1), a.bis, 0, 1 << 30) || a.bis < a.von)
        return Fehler(kAufruffehler, "--frames braucht A-B, etwa 0-59 (A bis B, A höchstens B)");
      a.bereich_gesetzt = true;
    } else if (arg == "--motion-blur") {
      if (!wert(v) || !Zahl(v, a.unschaerfe, 1, 64))
        return Fehler(kAufruffehler, "--motion-blur braucht eine Zahl von 1 bis 64 (Teilbilder je Bild)");
    } else if (arg == "--verbose") {
      a.gespraechig = true;
    } else if (arg == "--fit") {
      a.einpassen = true;
    } else if (arg == "--steps") {
      if (!wert(v) || !Zahl(v, a.schritte, 0, kSchritte_Max))
        return Fehler(kAufruffehler, "--steps braucht eine Zahl von 0 bis " + std::to_string(kSchritte_Max));
    } else if (arg == "--analyse") {
      a.analyse = true;
    } else if (arg == "--random") {
      const auto r = wert(v) ? std::from_chars(v.data(), v.data() + v.size(), a.zufall_seed)
                             : std::from_chars_result{nullptr, std::errc::invalid_argument};
      if (v.empty() || r.ec != std::errc() || r.ptr != v.data() + v.size())
        return Fehler(kAufruffehler, "--random braucht eine ganze Zahl von 0 bis 18446744073709551615");
      a.zufall = true;
    } else if (arg == "--regions") {
      if (!wert(v) || !Zahl(v, a.zufall_regionen, 1, 3))
        return Fehler(kAufruffehler, "--regions braucht 1, 2 oder 3");
    } else if (arg == "--region") {
      if (!wert(v) || v.size() != 1 || std::toupper(static_cast<unsigned char>(v[0])) < 'A' ||
          std::toupper(static_cast<unsigned char>(v[0])) > 'O')
        return Fehler(kAufruffehler, "--region braucht einen Buchstaben von A bis O");
      a.bereich = static_cast<char>(std::toupper(static_cast<unsigned char>(v[0])));
    } else if (arg.size() > 1 && arg[0] == '-') {
      return Fehler(kAufruffehler, "unbekannte Option \"" + arg + "\" (--help zeigt den Aufruf)");
    } else {
      frei.push_back(arg);
    }
  }
  if (a.zufall) {
    if (!frei.empty()) return Fehler(kAufruffehler, "--random steht für die Eingabe: keine Eingabedatei dazu");
    frei.push_back("zufall-" + std::to_string(a.zufall_seed) + ".mfs");
  }
  if (frei.size() != 1)
    return Fehler(kAufruffehler, frei.empty() ? "keine Eingabedatei (--help zeigt den Aufruf)"
                                              : "nur eine Eingabedatei erwartet");
  if (a.analyse && !a.ausgabe.empty())
    return Fehler(kAufruffehler, "--analyse schreibt keine Datei: -o weglassen");
  if (a.analyse && a.schritte >= 0) return Fehler(kAufruffehler, "--analyse und --steps schließen sich aus");
  if (a.ausgabe.empty() && !a.analyse) return Fehler(kAufruffehler, "keine Ausgabedatei: -o AUSGABE.png fehlt");
  a.eingabe = frei[0];
  // INPUT.ifs:NAME and INPUT.flame:NAME pick one system; a colon elsewhere belongs to the path.
  const size_t doppelpunkt = a.eingabe.find(':');
  if (doppelpunkt != std::string::npos && Endet_mit(a.eingabe.substr(0, doppelpunkt), ".ifs")) {
    a.system = a.eingabe.substr(doppelpunkt + 1);
    a.eingabe.resize(doppelpunkt);
    a.ifs = true;
  } else if (doppelpunkt != std::string::npos && Endet_mit(a.eingabe.substr(0, doppelpunkt), ".flame")) {
    a.system = a.eingabe.substr(doppelpunkt + 1);
    a.eingabe.resize(doppelpunkt);
    a.flame = true;
  } else if (Endet_mit(a.eingabe, ".ifs")) {
    a.ifs = true;
  } else if (Endet_mit(a.eingabe, ".flame")) {
    a.flame = true;
  } else if (Endet_mit(a.eingabe, ".png")) {
    a.png = true;
  } else if (!Endet_mit(a.eingabe, ".mfs")) {
    return Fehler(kAufruffehler, "\"" + a.eingabe + "\": .mfs, .ifs, .flame oder .png erwartet");
  }
  if (a.analyse) return 0;
  // The output's kind from its extension; the animations' outputs (a video, a pattern of frame
  // names) get their kinds here.
  if (Endet_mit(a.ausgabe, ".png")) a.ziel = Ist_Bildmuster(a.ausgabe) ? Aufruf::Bildfolge : Aufruf::Bild;
  else if (Endet_mit(a.ausgabe, ".flame")) a.ziel = Aufruf::Als_Flame;
  else if (Endet_mit(a.ausgabe, ".ifs")) a.ziel = Aufruf::Als_Ifs;
  else if (Endet_mit(a.ausgabe, ".mfs")) a.ziel = Aufruf::Als_Mfs;
  else if (Video_Name(a.ausgabe)) a.ziel = Aufruf::Als_Video;
  else
    return Fehler(kAufruffehler, "\"" + a.ausgabe + "\": Ausgabe .png, BILD%04d.png, .mp4, .webm, .flame, .ifs oder .mfs erwartet");
  if (a.ziel == Aufruf::Bildfolge && !Bildmuster_Gueltig(a.ausgabe))
    return Fehler(kAufruffehler, "\"" + a.ausgabe + "\": ein Muster der Bildnamen braucht genau ein %d (etwa %04d) im Dateinamen, %% für ein Prozentzeichen");
  const bool film = a.ziel == Aufruf::Bildfolge || a.ziel == Aufruf::Als_Video;
  if (!film && (a.bereich_gesetzt || a.unschaerfe > 1))
    return Fehler(kAufruffehler, "--frames und --motion-blur gelten für Filme: -o BILD%04d.png, .mp4 oder .webm");
  if (a.ziel == Aufruf::Als_Video && a.tiefe == 16) return Fehler(kAufruffehler, "--depth 16 gilt für PNG-Bilder, nicht für Videos");
  if (a.schritte >= 0 && a.ziel != Aufruf::Bild) return Fehler(kAufruffehler, "--steps zeichnet ein Bild: -o AUSGABE.png");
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

// The editor's work area on its screen of 800 x 600 pixels (549 x 549): the views of files are
// in its pixels.
struct Arbeit_Groesse {
  int breite = 0, hoehe = 0;
};
Arbeit_Groesse Editor_Arbeit() {
  Arbeit_Groesse w;
  Arbeit_Groesse_Fuer(799, 599, w.breite, w.hoehe);
  return w;
}

// The camera of the editor's work area under a stored view, mended as the editor mends it on
// load: a scale the view cannot show becomes 1.
Kamera Kamera_Editor(const MRFS_Ansicht& ansicht) {
  const Arbeit_Groesse w = Editor_Arbeit();
  return Kamera_Arbeitsbereich(double(Massstab_Berichtigt(ansicht.Massstab)), ansicht.Scroll_X, ansicht.Scroll_Y,
                               w.breite, w.hoehe);
}

// What an input says about its pictures beyond the regions: the picture frame and the palette.
struct Bildquelle {
  Bildausschnitt ausschnitt;
  bool hat_palette = false;
  Farbtabelle_RGB palette{};
  Farbtempo_Tabelle farbtempo = Farbtempo_Keine();  // the functions' own colour speeds
};

// The picture's colours: the model's own palette, else Farben.tab (saying so when it is short).
Palette_RGB Bild_Palette(const Bildquelle& q) {
  std::string warnung;
  Palette_RGB palette = Palette_laden(warnung);
  if (q.hat_palette)
    for (int i = 0; i < 256; ++i) palette[i] = {q.palette[i][0], q.palette[i][1], q.palette[i][2]};
  else if (!warnung.empty())
    Fehler(0, warnung);
  return palette;
}

// The picture's size: --size, else the picture frame's own, else the default.
void Groesse_Waehlen(Aufruf& a, const Bildquelle& q) {
  if (q.ausschnitt.gesetzt && !a.groesse) {
    a.breite = std::min(q.ausschnitt.kamera.breite, kMaxSeite);
    a.hoehe = std::min(q.ausschnitt.kamera.hoehe, kMaxSeite);
  }
}

// Region images as the picture's snapshot, with the stored picture settings: through the picture
// frame when there is one (at --size its shorter side extended), else in the editor's view.
int Bilder_zeigen(Aufruf& a, const std::vector<std::vector<uint8_t>>& bilder, const MRFS_Ansicht& ansicht,
                  const Bildquelle& q, Attraktor_Modell& m, Bild_Abbildung& abb, Bild_Einstellungen& bild) {
  Heap_Start();
  // The snapshot reads the functions' own colour speeds from the model, as the editor's does.
  Modell_Farbtempo = q.farbtempo;
  std::vector<Bereichs_Rec*> baeume;
  for (const auto& b : bilder) {
    Bereichs_Rec* r = Bereich_Bild_Lesen(b.data(), static_cast<uint32_t>(b.size()));
    if (!r) {
      for (Bereichs_Rec* x : baeume) Bereich_Baum_Freigeben(x);
      return Fehler(kDateifehler, "\"" + a.eingabe + "\": ein Bereich ist nicht lesbar");
    }
    baeume.push_back(r);
  }
  m = Attraktor_aus_Bereichen(baeume.data(), static_cast<int>(baeume.size()), baeume.empty() ? -1 : 0);
  for (Bereichs_Rec* x : baeume) Bereich_Baum_Freigeben(x);
  bild = ansicht.Bild;
  Groesse_Waehlen(a, q);
  abb = q.ausschnitt.gesetzt ? Abbildung_Kamera(m, Kamera_Einpassen(q.ausschnitt.kamera, a.breite, a.hoehe))
                             : Abbildung_Arbeitsbild(m, Kamera_Editor(ansicht), a.breite, a.hoehe);
  return 0;
}

// The .mfs file's bytes, or those of a PNG's recipe or a random design.
int Mfs_Einlesen(const Aufruf& a, std::vector<uint8_t>& daten) {
  if (a.png) {
    daten = a.rezept.mfs;
    return 0;
  }
  if (a.zufall) {
    daten = a.zufall_mfs;
    return 0;
  }
  // Sixteen region blocks are more than any valid file holds.
  switch (Datei_Einlesen(a.eingabe, MRFS_Max_Datei, daten)) {
    case Einlesen::Ok: return 0;
    case Einlesen::Nicht_Lesbar: return Fehler(kDateifehler, "kann \"" + a.eingabe + "\" nicht lesen");
    case Einlesen::Zu_Gross: return Fehler(kDateifehler, "\"" + a.eingabe + "\" ist keine MRFS-Datei (zu groß)");
  }
  return kDateifehler;
}

// The input's .mfs read and checked whole, and what the picture takes from it besides the
// regions: picture frame, palette, colour speeds.
int Mfs_Inhalt_Lesen(const Aufruf& a, MRFS_Inhalt& inhalt, Bildquelle& q) {
  std::vector<uint8_t> daten;
  if (const int code = Mfs_Einlesen(a, daten)) return code;
  std::string meldung;
  if (!MRFS_Pruefen(daten.data(), daten.size(), &inhalt, meldung))
    return Fehler(kDateifehler, "\"" + a.eingabe + "\": " + platform::Utf8FromCp437(meldung));
  q = {inhalt.Ausschnitt, inhalt.Hat_Palette, inhalt.Palette, inhalt.Farbtempo};
  return 0;
}

int Mfs_laden(Aufruf& a, Attraktor_Modell& m, Bild_Abbildung& abb, Bild_Einstellungen& bild, Bildquelle& q) {
  MRFS_Inhalt inhalt;
  if (const int code = Mfs_Inhalt_Lesen(a, inhalt, q)) return code;
  return Bilder_zeigen(a, inhalt.Bilder, inhalt.Ansicht, q, m, abb, bild);
}

// The system asked for by name, or without a name the first the reader found usable; none when
// there is no such system.
template <class System>
const System* System_Waehlen(const std::vector<System>& systeme, const std::string& name) {
  for (const System& s : systeme)
    if (name.empty() ? s.Fehler.empty() : platform::Utf8FromCp437(s.Name) == name) return &s;
  return nullptr;
}

// Why no system was chosen: none of that name, or without a name why the first is refused (each
// is refused, or there would be a usable one).
std::string Kein_System(const IFS_Datei& datei, const std::string& name) {
  if (!name.empty()) return "kein System namens \"" + name + "\"";
  if (datei.Systeme.empty()) return "kein System in der Datei";
  const IFS_System& s = datei.Systeme[0];
  return "kein brauchbares System; \"" + platform::Utf8FromCp437(s.Name) + "\": " + platform::Utf8FromCp437(s.Fehler);
}

// One system of an .ifs file as the editor imports it: region A, its frame fitted around the
// attractor. A system the import refuses as unbounded is refused here too, as nothing to draw.
int Ifs_laden(const Aufruf& a, Attraktor_Modell& m, Bild_Abbildung& abb) {
  IFS_Datei datei;
  std::string meldung;
  if (!IFS_Datei_Lesen(a.eingabe, datei, meldung))
    return Fehler(kDateifehler, "\"" + a.eingabe + "\": " + platform::Utf8FromCp437(meldung));
  const IFS_System* sys = System_Waehlen(datei.Systeme, a.system);
  if (!sys) return Fehler(kDateifehler, "\"" + a.eingabe + "\": " + Kein_System(datei, a.system));
  const std::string name = "\"" + a.eingabe + ":" + platform::Utf8FromCp437(sys->Name) + "\": ";
  if (!sys->Fehler.empty()) return Fehler(kDateifehler, name + platform::Utf8FromCp437(sys->Fehler));
  std::vector<uint8_t> bild;
  if (!IFS_Bereich_Bild(*sys, bild, meldung))
    return Fehler(kLeer, name + platform::Utf8FromCp437(meldung) + ", nichts zu zeichnen");
  Heap_Start();
  Bereichs_Rec* b = Bereich_Bild_Lesen(bild.data(), static_cast<uint32_t>(bild.size()));
  if (!b) return Fehler(kDateifehler, name + "das System ist nicht lesbar");
  m = Attraktor_aus_Bereichen(&b, 1, 0);
  Bereich_Baum_Freigeben(b);
  if (!Abbildung_Einpassen(m, 0, a.breite, a.hoehe, abb))
    abb = Abbildung_Arbeitsbild(m, Kamera_Editor(MRFS_Ansicht{}), a.breite, a.hoehe);  // the check below says why
  return 0;
}

// One flame of a .flame file as the editor imports it: its regions and its view (ours as
// stored, another program's from its camera).
int Flame_Bilder_laden(const Aufruf& a, std::vector<std::vector<uint8_t>>& bilder, MRFS_Ansicht& ansicht,
                       Bildquelle& q) {
  Flame_Datei datei;
  std::string meldung;
  if (!Flame_Datei_Lesen(a.eingabe, datei, meldung))
    return Fehler(kDateifehler, "\"" + a.eingabe + "\": " + platform::Utf8FromCp437(meldung));
  const Flame_System* sys = System_Waehlen(datei.Systeme, a.system);
  if (!sys)
    return Fehler(kDateifehler, "\"" + a.eingabe + "\": " +
                                    (a.system.empty() ? (datei.Systeme.empty() ? std::string("keine Flamme in der Datei")
                                                                               : "keine brauchbare Flamme: " + platform::Utf8FromCp437(datei.Systeme[0].Fehler))
                                                      : "keine Flamme namens \"" + a.system + "\""));
  const std::string name = "\"" + a.eingabe + ":" + platform::Utf8FromCp437(sys->Name) + "\": ";
  if (!sys->Fehler.empty()) return Fehler(kDateifehler, name + platform::Utf8FromCp437(sys->Fehler));
  Flame_Modell fm;
  if (!Flame_Bilder(*sys, fm, meldung))
    return Fehler(kLeer, name + platform::Utf8FromCp437(meldung) + ", nichts zu zeichnen");
  bilder = std::move(fm.Bilder);
  const Arbeit_Groesse w = Editor_Arbeit();
  ansicht = fm.ansicht_gespeichert ? fm.Ansicht : Ansicht_aus_Kamera(sys->Kamera, w.breite, w.hoehe);
  ansicht.Bild = fm.Ansicht.Bild;
  q = {fm.Ausschnitt, fm.hat_palette, fm.Palette, fm.Farbtempo};
  return 0;
}

// The input as region images and a view, for a conversion: an .mfs as stored, an IFS as the
// editor imports it with the view fitted to its frame, a flame as the editor imports it.
int Eingabe_Bilder(const Aufruf& a, std::vector<std::vector<uint8_t>>& bilder, MRFS_Ansicht& ansicht,
                   std::string& name, Bildquelle& q) {
  name = std::filesystem::path(a.eingabe).stem().string().substr(0, 8);
  if (a.flame) return Flame_Bilder_laden(a, bilder, ansicht, q);
  std::string meldung;
  if (a.ifs) {
    IFS_Datei datei;
    if (!IFS_Datei_Lesen(a.eingabe, datei, meldung))
      return Fehler(kDateifehler, "\"" + a.eingabe + "\": " + platform::Utf8FromCp437(meldung));
    const IFS_System* sys = System_Waehlen(datei.Systeme, a.system);
    if (!sys) return Fehler(kDateifehler, "\"" + a.eingabe + "\": " + Kein_System(datei, a.system));
    std::vector<uint8_t> bild;
    if (!IFS_Bereich_Bild(*sys, bild, meldung))
      return Fehler(kLeer, "\"" + a.eingabe + "\": " + platform::Utf8FromCp437(meldung) + ", nichts zu zeichnen");
    // The work area shows the fitted frame's square.
    const Lin_Koeff r = Bereichs_Rec_Lesen(bild.data()).Rahmen.Koeff;
    const double M = 1.0 / r.a;
    const Arbeit_Groesse w = Editor_Arbeit();
    ansicht.Massstab = M;
    ansicht.Scroll_X = static_cast<int16_t>(std::clamp(std::nearbyint(w.breite * M * r.e), -32768.0, 32767.0));
    ansicht.Scroll_Y = static_cast<int16_t>(std::clamp(std::nearbyint(w.hoehe * M * r.f), -32768.0, 32767.0));
    bilder = {bild};
    return 0;
  }
  MRFS_Inhalt inhalt;
  if (const int code = Mfs_Inhalt_Lesen(a, inhalt, q)) return code;
  bilder = std::move(inhalt.Bilder);
  ansicht = inhalt.Ansicht;
  // A PNG's model keeps the name it was saved under.
  if (a.png && !inhalt.Name.empty())
    name = std::filesystem::path(platform::Utf8FromCp437(inhalt.Name)).stem().string().substr(0, 8);
  return 0;
}

// The recipe of the picture drawn: the input as the .mfs the editor would save after importing
// it, with the picture settings used, the picture's camera and size, quality and depth, and
// whether it was fitted or shows one region. An IFS is fitted to its attractor, as it is drawn.
int Rezept_Bauen(const Aufruf& a, const Bild_Einstellungen& bild, PNG_Rezept& r) {
  std::vector<std::vector<uint8_t>> bilder;
  MRFS_Ansicht ansicht;
  std::string name;
  Bildquelle q;
  if (const int code = Eingabe_Bilder(a, bilder, ansicht, name, q)) return code;
  ansicht.Bild = bild;
  Modell_Ausschnitt = q.ausschnitt;
  Modell_Hat_Palette = q.hat_palette;
  Modell_Palette = q.palette;
  Modell_Farbtempo = q.farbtempo;
  std::string gespeichert = platform::Cp437(name) + ".mfs";
  if (!MRFS_Name_Gueltig(gespeichert)) gespeichert = "Noname.mfs";
  std::string meldung;
  if (!MRFS_Aus_Bildern(gespeichert, ansicht, std::move(bilder), r.mfs, meldung))
    return Fehler(kDateifehler, "\"" + a.eingabe + "\": " + platform::Utf8FromCp437(meldung));
  r.einpassen = a.einpassen || a.ifs;
  r.bereich = a.bereich;
  r.qualitaet = a.qualitaet_gesetzt || a.png ? a.qualitaet : ansicht.Bild.qualitaet;
  r.tiefe = a.tiefe;
  r.kamera = q.ausschnitt.gesetzt && !r.einpassen ? Kamera_Einpassen(q.ausschnitt.kamera, a.breite, a.hoehe)
                                                  : Kamera_Einpassen(Kamera_Editor(ansicht), a.breite, a.hoehe);
  r.kamera.breite = a.breite;
  r.kamera.hoehe = a.hoehe;
  return 0;
}

// The film of an input: an .mfs's keyframes, or a flame animation file (no flame named) read at
// the frame rate asked for. ist_film false: the input holds none.
int Film_Laden(const Aufruf& a, Film& film, bool& ist_film, Bildquelle& q) {
  ist_film = false;
  if (a.ifs || a.png) return 0;
  std::string meldung;
  if (a.flame) {
    if (!a.system.empty()) return 0;
    Flame_Datei datei;
    if (!Flame_Datei_Lesen(a.eingabe, datei, meldung))
      return Fehler(kDateifehler, "\"" + a.eingabe + "\": " + platform::Utf8FromCp437(meldung));
    if (!Flame_Ist_Film(datei)) return 0;
    Flame_Palette palette{};
    bool hat_palette = false;
    if (!Film_aus_Flammen(datei, a.fps, film, hat_palette, palette, meldung))
      return Fehler(kDateifehler, "\"" + a.eingabe + "\": " + platform::Utf8FromCp437(meldung));
    q.hat_palette = hat_palette;
    q.palette = palette;
    q.ausschnitt = film.bilder.front().ausschnitt;
    ist_film = true;
    return 0;
  }
  MRFS_Inhalt inhalt;
  if (const int code = Mfs_Inhalt_Lesen(a, inhalt, q)) return code;
  film = std::move(inhalt.Schluesselbilder);
  ist_film = !film.bilder.empty();
  if (ist_film) q.ausschnitt = film.bilder.front().ausschnitt;
  return 0;
}

// A film's frames as PNG files named by the pattern, or as a video: every frame of the film, or
// those of --frames. Frame k is the same picture in whichever run it is drawn.
int Film_Rendern(Aufruf a, const std::string& ziel) {
  Film film;
  bool ist_film = false;
  Bildquelle q;
  if (const int code = Film_Laden(a, film, ist_film, q)) return code;
  Modell_Farbtempo = q.farbtempo;
  if (!ist_film)
    return Fehler(kAufruffehler, "\"" + a.eingabe + "\" hat keine Schlüsselbilder: ein Film braucht ein .mfs mit "
                                 "Schlüsselbildern oder eine .flame-Datei mit mehreren Flammen und ihren Zeiten");
  if (a.flame && a.fps_gesetzt) film.fps = a.fps;
  const double fps = a.fps_gesetzt ? a.fps : film.fps;
  Groesse_Waehlen(a, q);
  const int erstes = Film_Erstes(film, fps), letztes = Film_Letztes(film, fps);
  if (a.bereich_gesetzt && (a.von < erstes || a.bis > letztes))
    return Fehler(kAufruffehler, "--frames " + std::to_string(a.von) + "-" + std::to_string(a.bis) +
                                     ": der Film hat die Bilder " + std::to_string(erstes) + " bis " + std::to_string(letztes));
  const int von = a.bereich_gesetzt ? a.von : erstes, bis = a.bereich_gesetzt ? a.bis : letztes;
  Film_Lauf lauf;
  std::string meldung;
  Heap_Start();
  if (!Film_Vorbereiten(film, a.breite, a.hoehe, lauf, meldung))
    return Fehler(kDateifehler, "\"" + a.eingabe + "\": " + platform::Utf8FromCp437(meldung));
  const Palette_RGB palette = Bild_Palette(q);
  Render_Optionen opt;
  opt.qualitaet = a.qualitaet_gesetzt ? a.qualitaet : 0;  // 0: each keyframe's own
  opt.threads = a.threads;
  opt.speicher_max = size_t(a.speicher_mb) << 20;
  opt.tiefe = a.ziel == Aufruf::Als_Video ? 8 : a.tiefe;
  const auto einstellen = [&](Bild_Einstellungen& e) {
    for (const auto& setzen : a.bild) setzen(e);
  };
  Video* video = nullptr;
  if (a.ziel == Aufruf::Als_Video) {
    video = Video_Oeffnen(ziel, a.breite, a.hoehe, fps, meldung);
    if (!video) return Fehler(kDateifehler, "kann \"" + a.ausgabe + "\" nicht schreiben: " + meldung);
  }
  const bool terminal = isatty(STDERR_FILENO) == 1;
  const auto t0 = std::chrono::steady_clock::now();
  std::vector<uint8_t> rgb;
  for (int k = von; k <= bis; ++k) {
    if (terminal) {
      std::fprintf(stderr, "\r%s: %s Bild %d von %d bis %d (%3d %%)", kName, a.ausgabe.c_str(), k, von, bis,
                   static_cast<int>(100.0 * (k - von) / (bis - von + 1)));
      std::fflush(stderr);
    }
    const Render_Ergebnis e = Film_Bild_Rendern(lauf, k, fps, a.unschaerfe, palette, opt, einstellen, rgb);
    if (e != Render_Ergebnis::Fertig) {
      Video_Verwerfen(video);
      if (terminal) std::fputc('\n', stderr);
      return Fehler(kDateifehler, e == Render_Ergebnis::KeinSpeicher ? "nicht genug Speicher für diese Bildgröße"
                                                                     : "Bild " + std::to_string(k) + " nicht gezeichnet");
    }
    const bool alpha = rgb.size() == size_t(a.breite) * a.hoehe * 4 * (opt.tiefe == 16 ? 2 : 1);
    if (video) {
      if (!Video_Bild(video, rgb.data(), alpha ? 4 : 3, meldung)) {
        Video_Verwerfen(video);
        if (terminal) std::fputc('\n', stderr);
        return Fehler(kDateifehler, "kann \"" + a.ausgabe + "\" nicht schreiben: " + meldung);
      }
      continue;
    }
    const std::string name = Bildname(ziel, k);
    platform::Png_Bild png;
    png.breite = a.breite;
    png.hoehe = a.hoehe;
    png.kanaele = alpha ? 4 : 3;
    png.tiefe = opt.tiefe;
    png.pixel8 = rgb.data();
    png.pixel16 = reinterpret_cast<const uint16_t*>(rgb.data());
    std::string fehler;
    if (!platform::WritePng(name, png, &fehler)) {
      if (terminal) std::fputc('\n', stderr);
      return Fehler(kDateifehler, "kann \"" + name + "\" nicht schreiben: " + platform::Utf8FromCp437(fehler));
    }
  }
  if (video && !Video_Schliessen(video, meldung)) {
    if (terminal) std::fputc('\n', stderr);
    return Fehler(kDateifehler, "kann \"" + a.ausgabe + "\" nicht schreiben: " + meldung);
  }
  if (terminal) std::fprintf(stderr, "\r%s: %s %d Bilder, fertig (100 %%)\n", kName, a.ausgabe.c_str(), bis - von + 1);
  if (a.gespraechig)
    std::fprintf(stderr, "%s: %d Bilder in %.2f s\n", kName, bis - von + 1,
                 std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count());
  return kOk;
}

// Writes the input as a flame, as classic IFS or as an MRFS; notes of what the file cannot hold
// go to standard error, the call still succeeds. A film goes with it into an .mfs, and into a
// .flame as an animation file.
int Umwandeln(Aufruf a, const std::string& ziel) {
  Film film;
  bool ist_film = false;
  {
    Bildquelle fq;
    if (a.ziel != Aufruf::Als_Ifs)
      if (const int code = Film_Laden(a, film, ist_film, fq)) return code;
  }
  std::vector<std::vector<uint8_t>> bilder;
  MRFS_Ansicht ansicht;
  std::string name;
  Bildquelle q;
  if (const int code = Eingabe_Bilder(a, bilder, ansicht, name, q)) return code;
  Groesse_Waehlen(a, q);
  std::string text, notiz;
  if (a.ziel == Aufruf::Als_Mfs) {
    // The model as the editor would save it after importing the input, with the picture
    // settings given; its stored name is the file's own where that is a valid one.
    for (const auto& setzen : a.bild) setzen(ansicht.Bild);
    std::string gespeichert = std::filesystem::path(a.ausgabe).filename().string();
    if (!MRFS_Name_Gueltig(platform::Cp437(gespeichert))) gespeichert = "Noname.mfs";
    // The input's picture frame and palette go with it.
    Modell_Ausschnitt = q.ausschnitt;
    Modell_Hat_Palette = q.hat_palette;
    Modell_Palette = q.palette;
    Modell_Farbtempo = q.farbtempo;
    if (ist_film) {
      if (a.flame && a.fps_gesetzt) film.fps = a.fps;
      Modell_Film = film;
    }
    std::vector<uint8_t> d;
    std::string meldung;
    if (!MRFS_Aus_Bildern(platform::Cp437(gespeichert), ansicht, std::move(bilder), d, meldung))
      return Fehler(kDateifehler, "\"" + a.eingabe + "\": " + platform::Utf8FromCp437(meldung));
    text.assign(d.begin(), d.end());
  } else if (a.ziel == Aufruf::Als_Flame && ist_film) {
    // The film as an animation file, each keyframe's settings with the options over them.
    for (Schluesselbild& k : film.bilder) {
      for (const auto& setzen : a.bild) setzen(k.bild);
      if (a.qualitaet_gesetzt) k.bild.qualitaet = std::max(a.qualitaet, Bild_Qualitaet.lo);
    }
    std::string warnung;
    const Palette_RGB palette = Palette_laden(warnung);
    if (!warnung.empty() && !q.hat_palette) Fehler(0, warnung);
    std::string meldung;
    if (!Film_Flame_Text(film, a.fps_gesetzt ? a.fps : film.fps, Flame_Systemname(bilder, platform::Cp437(name)),
                         q.hat_palette ? q.palette : Flame_Palette_aus(palette), a.breite, a.hoehe, text, meldung))
      return Fehler(kLeer, "\"" + a.eingabe + "\": " + platform::Utf8FromCp437(meldung));
  } else if (a.ziel == Aufruf::Als_Flame) {
    for (const auto& setzen : a.bild) setzen(ansicht.Bild);
    if (a.qualitaet_gesetzt) ansicht.Bild.qualitaet = std::max(a.qualitaet, Bild_Qualitaet.lo);
    // A flame that would draw nothing is not written: the check the picture gets. An .ifs
    // system or --fit is fitted to the attractor, as its PNG is.
    bool eingepasst = false;
    Kamera einpassung;
    {
      Attraktor_Modell m;
      Bild_Abbildung abb;
      Bild_Einstellungen bild;
      if (const int code = Bilder_zeigen(a, bilder, ansicht, q, m, abb, bild)) return code;
      if (const std::string grund = Attraktor_Pruefen(m, abb); !grund.empty())
        return Fehler(kLeer, "\"" + a.eingabe + "\": " + platform::Utf8FromCp437(grund) + ", nichts zu zeichnen");
      if (a.ifs || a.einpassen) {
        int r = a.ifs ? 0 : -1;
        for (size_t i = 0; i < m.bereiche.size(); ++i)
          if (!a.ifs && a.bereich != 0 && m.bereiche[i].buchstabe == a.bereich) r = static_cast<int>(i);
        eingepasst = Kamera_Attraktor_Einpassen(m, r, a.breite, a.hoehe, einpassung);
      }
    }
    std::string warnung;
    const Palette_RGB palette = Palette_laden(warnung);
    if (!warnung.empty()) Fehler(0, warnung);
    Flame_Export ex;
    // What the PNG of this size shows: the fit, else the picture frame's camera (at --size its
    // shorter side extended), else the work area; the model's own palette when it has one.
    const Flame_Kamera kamera = eingepasst             ? Flame_aus_Kamera(einpassung)
                                : q.ausschnitt.gesetzt ? Flame_aus_Kamera(Kamera_Einpassen(q.ausschnitt.kamera, a.breite, a.hoehe))
                                                       : Kamera_Arbeitsbild(Kamera_Editor(ansicht), a.breite, a.hoehe);
    if (!Flame_Text_Bauen(bilder, Flame_Systemname(bilder, platform::Cp437(name)), ansicht, kamera,
                          q.hat_palette ? q.palette : Flame_Palette_aus(palette), ex, eingepasst || q.ausschnitt.gesetzt))
      return Fehler(kLeer, "\"" + a.eingabe + "\": " + platform::Utf8FromCp437(ex.Meldung));
    text = ex.Text;
    notiz = ex.Meldung;
  } else {
    IFS_Export ex;
    IFS_Export_Aus_Bildern(bilder, ex);
    if (ex.Systeme == 0)
      return Fehler(kLeer, "\"" + a.eingabe + "\": kein Bereich ist als IFS exportierbar" +
                               (ex.Meldung.empty() ? "" : ": " + platform::Utf8FromCp437(ex.Meldung)));
    text = ex.Text;
    notiz = ex.Meldung;
  }
  if (int fehler = 0; !platform::WriteFileAtomically(ziel, text.data(), text.size(), &fehler))
    return Fehler(kDateifehler, "kann \"" + a.ausgabe + "\" nicht schreiben: " +
                                    platform::Utf8FromCp437(platform::WriteFailureText(ziel, fehler)));
  if (!notiz.empty()) Fehler(0, platform::Utf8FromCp437(notiz));
  return kOk;
}

// --region and --fit: one region alone, and the picture fitted to what is drawn.
int Ausschnitt_Waehlen(const Aufruf& a, const Attraktor_Modell& m, Bild_Abbildung& abb) {
  int r = -1;
  if (a.bereich != 0) {
    for (size_t i = 0; i < m.bereiche.size(); ++i)
      if (m.bereiche[i].buchstabe == a.bereich) r = static_cast<int>(i);
    if (r < 0)
      return Fehler(kAufruffehler, "\"" + a.eingabe + "\" hat keinen Bereich " + std::string(1, a.bereich));
  }
  if (a.einpassen && !a.ifs) {
    const bool ok = r >= 0 ? Abbildung_Einpassen(m, r, a.breite, a.hoehe, abb)
                           : Abbildung_Alle_Einpassen(m, a.breite, a.hoehe, abb);
    if (!ok) return 0;  // nothing to fit: the check that follows says why
  }
  if (r >= 0)
    for (size_t i = 0; i < abb.zeichnen.size(); ++i) abb.zeichnen[i] = abb.zeichnen[i] && int(i) == r;
  return 0;
}

// Where the picture goes: the output with its symbolic links followed, so the picture replaces
// the file a link names and never the link. Checked before anything is computed: not the input
// (also through links), not a device or folder, a folder that takes a new file. Returns 0 or
// the exit code after one line.
int Ausgabe_Pruefen(const Aufruf& a, std::string& ziel) {
  namespace fs = std::filesystem;
  std::error_code ec;
  std::string aufgeloest;
  if (int e = 0; !platform::FollowLinks(a.ausgabe, aufgeloest, &e))
    return Fehler(kDateifehler, "kann \"" + a.ausgabe + "\" nicht schreiben: " + platform::Utf8FromCp437(platform::ErrnoText(e)));
  const fs::path p(aufgeloest);
  const fs::file_status st = fs::status(p, ec);
  if (fs::exists(st)) {
    if (fs::equivalent(p, a.eingabe, ec))
      return Fehler(kAufruffehler, "\"" + a.ausgabe + "\" ist die Eingabedatei; das Bild braucht eine andere");
    if (!fs::is_regular_file(st))
      return Fehler(kDateifehler, "kann \"" + a.ausgabe + "\" nicht schreiben: keine gewöhnliche Datei");
  }
  const fs::path ordner = p.has_parent_path() ? p.parent_path() : fs::path(".");
  if (!fs::is_directory(ordner, ec))
    return Fehler(kDateifehler, "kann \"" + a.ausgabe + "\" nicht schreiben: Verzeichnis fehlt");
  // The writer puts a temporary file beside the target: try exactly that, so a folder that
  // refuses it is found now and not after the whole picture was computed.
  std::string probe = (ordner / ".farnwerk-render.XXXXXX").string();
  const int fd = mkstemp(probe.data());
  if (fd < 0) {
    const int e = errno;
    const std::string grund = e == EACCES || e == EPERM || e == EROFS ? "Verzeichnis ist schreibgeschützt"
                              : e == ENOSPC || e == EDQUOT           ? "kein Platz mehr"
                                                                     : "Verzeichnis nimmt keine Datei an";
    return Fehler(kDateifehler, "kann \"" + a.ausgabe + "\" nicht schreiben: " + grund);
  }
  ::close(fd);
  ::unlink(probe.c_str());
  // What interrupted runs before left there.
  platform::RemoveStaleTemps(ordner.string());
  ziel = p.string();
  return 0;
}

// --analyse: the figures on standard output; a model without an attractor is a finding too.
int Analysieren(const Aufruf& a, const Attraktor_Modell& m) {
  int nur = -1;
  for (size_t i = 0; i < m.bereiche.size(); ++i)
    if (m.bereiche[i].buchstabe == a.bereich) nur = static_cast<int>(i);
  const Kennzahlen k = Kennzahlen_Berechnen(m);
  const Boxzaehlung b = Boxen_Zaehlen(m, Box_Budget_Standard, nur);
  for (const std::string& z : Kennzahlen_Zeilen(m, k, b, nur)) std::printf("%s\n", z.c_str());
  return std::fflush(stdout) == 0 ? kOk : kDateifehler;
}

// --steps K: the frames filled and mapped K times, in the palette's colours over the background.
int Schritt_Zeichnen(const Aufruf& a, const Attraktor_Modell& m, const Bild_Abbildung& abb,
                     const Bild_Einstellungen& bild, const std::string& ziel) {
  if (Attraktor_leer(m)) return Fehler(kLeer, "\"" + a.eingabe + "\": keine Funktion zeichnet, nichts zu zeichnen");
  std::vector<Schritt_Polygon> polys;
  if (!Schritt_Polygone(m, a.schritte, kSchritt_Stuecke_Max, polys))
    return Fehler(kAufruffehler, "--steps " + std::to_string(a.schritte) + ": mehr als " +
                                     std::to_string(kSchritt_Stuecke_Max) + " Stücke; ein kleinerer Schritt");
  // Only the regions the picture shows (--region): their pieces, whatever they map from.
  std::erase_if(polys, [&](const Schritt_Polygon& p) {
    return size_t(p.bereich) < abb.zeichnen.size() && !abb.zeichnen[p.bereich];
  });
  std::string warnung;
  const Palette_RGB palette = Palette_laden(warnung);
  if (!warnung.empty()) Fehler(0, warnung);
  std::vector<int16_t> index(size_t(a.breite) * a.hoehe, -1);
  Polygone_Fuellen(polys, abb.bereich, a.breite, a.hoehe, index);
  const bool alpha = bild.hintergrund == Bild_Hintergrund::Transparent;
  const Farbe_RGB hg = Hintergrund_Farbe(bild, palette);
  const int kanaele = alpha ? 4 : 3;
  std::vector<uint8_t> rgb(index.size() * kanaele);
  for (size_t i = 0; i < index.size(); ++i) {
    const Farbe_RGB c = index[i] < 0 ? hg : palette[static_cast<size_t>(index[i])];
    uint8_t* p = &rgb[i * kanaele];
    p[0] = c.r, p[1] = c.g, p[2] = c.b;
    if (alpha) p[3] = index[i] < 0 ? 0 : 255;
  }
  std::string fehler;
  if (!(alpha ? platform::WritePngRgba : platform::WritePngRgb)(ziel, a.breite, a.hoehe, rgb.data(), &fehler))
    return Fehler(kDateifehler, fehler);
  return kOk;
}

int Hauptprogramm(int argc, char** argv) {
  // Ctrl+C or a kill while the output is written leaves no temporary file.
  platform::InstallTempRemovalOnEndSignals();
  Aufruf a;
  if (const int code = Lesen(argc, argv, a)) return code;
  if (a.hilfe) {
    std::fputs(kHilfe_Kopf, stdout);
    std::fputs(Hilfe_Bild().c_str(), stdout);
    std::fputs(kHilfe_Fuss, stdout);
    return kOk;
  }
  // A picture that could not be written is not worth computing: check the output first.
  std::string ziel;
  if (!a.analyse)
    if (const int code = Ausgabe_Pruefen(a, ziel)) return code;
  if (a.zufall) {
    Heap_Start();
    Vorgaben_Grundwerte();
    std::string meldung;
    if (!Entwurf_Datei(Entwurf_Zufall(a.zufall_seed, a.zufall_regionen), a.zufall_mfs, meldung))
      return Fehler(kLeer, "--random " + std::to_string(a.zufall_seed) + ": " + meldung);
  }
  // A PNG is read for its recipe: the model and how it was drawn, each overridden by an option.
  if (a.png) {
    std::string meldung;
    if (!PNG_Rezept_Laden(a.eingabe, a.rezept, meldung))
      return Fehler(kDateifehler, "\"" + a.eingabe + "\": " + platform::Utf8FromCp437(meldung));
    if (!a.groesse) {
      a.breite = std::min(a.rezept.kamera.breite, kMaxSeite);
      a.hoehe = std::min(a.rezept.kamera.hoehe, kMaxSeite);
      a.groesse = true;
    }
    if (!a.qualitaet_gesetzt) a.qualitaet = a.rezept.qualitaet;
    if (!a.tiefe_gesetzt) a.tiefe = a.rezept.tiefe;
    a.einpassen = a.einpassen || a.rezept.einpassen;
    if (!a.bereich) a.bereich = a.rezept.bereich;
  }
  Attraktor_Modell m;
  Bild_Abbildung abb;
  Bild_Einstellungen bild;
  if (a.ziel == Aufruf::Bildfolge || a.ziel == Aufruf::Als_Video) return Film_Rendern(a, ziel);
  if (a.ziel != Aufruf::Bild) return Umwandeln(a, ziel);
  Bildquelle q;
  if (a.flame) {
    std::vector<std::vector<uint8_t>> bilder;
    MRFS_Ansicht ansicht;
    if (const int code = Flame_Bilder_laden(a, bilder, ansicht, q)) return code;
    if (const int code = Bilder_zeigen(a, bilder, ansicht, q, m, abb, bild)) return code;
  } else if (const int code = a.ifs ? Ifs_laden(a, m, abb) : Mfs_laden(a, m, abb, bild, q)) {
    return code;
  }
  for (const auto& setzen : a.bild) setzen(bild);
  if (const int code = Ausschnitt_Waehlen(a, m, abb)) return code;
  if (a.analyse) return Analysieren(a, m);
  if (a.schritte >= 0) return Schritt_Zeichnen(a, m, abb, bild, ziel);
  if (const std::string grund = Attraktor_Pruefen(m, abb); !grund.empty())
    return Fehler(kLeer, "\"" + a.eingabe + "\": " + platform::Utf8FromCp437(grund) + ", nichts zu zeichnen");

  const Palette_RGB palette = Bild_Palette(q);

  Render_Optionen opt;
  // --quality, else a recipe's, else the model's own.
  opt.qualitaet = a.qualitaet_gesetzt || a.png ? a.qualitaet : bild.qualitaet;
  opt.threads = a.threads;
  opt.speicher_max = size_t(a.speicher_mb) << 20;
  opt.bild = bild;
  opt.tiefe = a.tiefe;
  int zuletzt = -1;
  // The progress line is for a person watching; a log or a pipe gets only the lines that matter.
  const bool terminal = isatty(STDERR_FILENO) == 1;
  if (terminal) opt.fortschritt = [&](double anteil) {
    const int prozent = static_cast<int>(anteil * 100);
    if (prozent == zuletzt) return;
    zuletzt = prozent;
    std::fprintf(stderr, "\r%s: %s %3d %%", kName, a.ausgabe.c_str(), prozent);
    std::fflush(stderr);
  };
  int threads = 0, durchgaenge = 1;
  const double mb = 1024.0 * 1024.0;
  const double bedarf = double(Render_Speicher(m, abb, palette, opt, &threads, &durchgaenge)) / mb,
               vorhanden = double(Render_Speicher_Max(opt)) / mb;
  if (a.gespraechig)
    std::fprintf(stderr, "%s: Speicher höchstens %.0f MB (vorhanden %.0f MB), %d Threads, %d %s\n", kName, bedarf,
                 vorhanden, threads, durchgaenge, durchgaenge == 1 ? "Durchgang" : "Durchgänge in Streifen");
  Render_Statistik statistik;
  opt.statistik = &statistik;
  std::vector<uint8_t> rgb;
  const Render_Ergebnis erg = Attraktor_Rendern(m, abb, palette, opt, rgb);
  if (terminal) std::fputc('\n', stderr);
  // The figure before is a bound; what the render took is the process's peak, since histogram
  // pages are taken only where ink lands (huge ones whole).
  rusage nutzung{};
  if (a.gespraechig && erg == Render_Ergebnis::Fertig && getrusage(RUSAGE_SELF, &nutzung) == 0)
    std::fprintf(stderr, "%s: Speicher genutzt %.0f MB (Histogramm %.0f MB reserviert%s, Puffer %.0f MB, Schattierung %.0f MB)\n",
                 kName, double(nutzung.ru_maxrss) * 1024 / mb, double(statistik.histogramm_bytes) / mb,
                 statistik.grosse_seiten ? " in großen Seiten" : "", double(statistik.puffer_bytes) / mb,
                 double(statistik.schatten_bytes) / mb);
  if (erg == Render_Ergebnis::KeinSpeicher) {
    char t[160];
    std::snprintf(t, sizeof t, "nicht genug Speicher für diese Bildgröße: braucht %.0f MB, vorhanden %.0f MB", bedarf,
                  vorhanden);
    return Fehler(kDateifehler, t);
  }
  if (erg != Render_Ergebnis::Fertig) return Fehler(kLeer, "nichts zu zeichnen");
  // The check before cannot see every empty picture (a view into a hole of the attractor): a
  // picture in which every pixel is the background is not written either.
  {
    Bild_Abbildung punkt;
    punkt.breite = punkt.hoehe = 1;
    std::vector<uint8_t> grund;
    Attraktor_Rendern(Attraktor_Modell{}, punkt, palette, opt, grund);
    bool leer = !grund.empty() && rgb.size() % grund.size() == 0;
    for (size_t i = 0; leer && i < rgb.size(); ++i) leer = rgb[i] == grund[i % grund.size()];
    if (leer) return Fehler(kLeer, "\"" + a.eingabe + "\": kein Punkt fällt ins Bild, nichts zu zeichnen");
  }
  std::string fehler;
  const bool alpha = bild.hintergrund == Bild_Hintergrund::Transparent;
  const auto t_png = std::chrono::steady_clock::now();
  PNG_Rezept rezept;
  if (const int code = Rezept_Bauen(a, bild, rezept)) return code;
  platform::Png_Bild png;
  png.texte = {{PNG_Rezept_Schluessel, PNG_Rezept_Text(rezept)}};
  png.breite = a.breite;
  png.hoehe = a.hoehe;
  png.kanaele = alpha ? 4 : 3;
  png.tiefe = a.tiefe;
  png.pixel8 = rgb.data();
  png.pixel16 = reinterpret_cast<const uint16_t*>(rgb.data());
  if (!platform::WritePng(ziel, png, &fehler))
    return Fehler(kDateifehler, "kann \"" + a.ausgabe + "\" nicht schreiben: " + platform::Utf8FromCp437(fehler));
  if (a.gespraechig)
    std::fprintf(stderr, "%s: Zeit: Chaosspiel %.3f s, Mischen %.3f s, Schattierung %.3f s, PNG %.3f s\n", kName,
                 statistik.sek_zeichnen, statistik.sek_mischen, statistik.sek_schatten,
                 std::chrono::duration<double>(std::chrono::steady_clock::now() - t_png).count());
  return kOk;
}

}  // namespace
}  // namespace farnwerk

int main(int argc, char** argv) { return farnwerk::Hauptprogramm(argc, argv); }
