// Flame files: the expat reader with its limits, the region structure read from the chaos
// rows, import as region images, and the export of the whole model.
//
//   Helpers      Karte (affine maps), numbers, XML text
//   Reading      Leser (expat handlers), Xform_Lesen, Angaben_Lesen, Struktur_Finden,
//                Flame_Text_Lesen, Flame_Datei_Lesen
//   Import       Rahmen_Einpassen, Flame_Bilder, Flame_Importieren
//   Export       NL_Ausgleich, Flame_Text_Bauen, Flame_Exportieren
#include "formats/flame_datei.h"

#include <expat.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "model/bereich_speicher.h"
#include "formats/ifs_datei.h"
#include "geometry/affin.h"
#include "model/modell.h"
#include "picture/huelle.h"
#include "picture/rendern.h"
#include "picture/schnappschuss.h"
#include "platform/cp437.h"
#include "platform/dos.h"
#include "platform/zahl_text.h"

namespace farnwerk {

namespace {

std::string T(const char* utf8) { return platform::Cp437(utf8); }

// Helpers --------------------------------------------------------------------------------------

// A flame's affine map: (x, y) -> (a x + b y + e, c x + d y + f).
using Karte = Affin;

Karte Aus(const double* v) { return {v[0], v[1], v[2], v[3], v[4], v[5]}; }

// The mirror y -> -y on both sides: flame pictures have y downward. It is its own inverse.
Karte Gespiegelt(const Karte& m) { return {m.a, -m.b, -m.c, m.d, m.e, -m.f}; }

std::string Zahl_Mit(double v, int stellen) {
  char buf[40];
  std::snprintf(buf, sizeof buf, "%.*g", stellen, v);
  return buf;
}

// A number for the file: a value a record holds (a 6-byte real) in the fewest digits that give
// the same real again; any other value in 15 digits, plenty for a map.
std::string Zahl_Text(double v) {
  if (v == 0 || !std::isfinite(v)) return "0";  // no "-0"; a record holds no NaN anyway
  if (double(real(v)) == v) {
    for (int p = 1; p < 17; ++p) {
      const std::string s = Zahl_Mit(v, p);
      if (real(std::strtod(s.c_str(), nullptr)) == real(v)) return s;
    }
  }
  return Zahl_Mit(v, 15);
}

// A map's coefficient: its six numbers carry no more than the records' twelve digits, so
// rounding noise far below the map's size is written as 0 and the rest in 12 digits.
std::string Zahl_Karte(double v, double groesse) {
  if (!(std::fabs(v) > 1e-11 * groesse)) return "0";
  return Zahl_Mit(v, 12);
}

// An angle exactly: the shortest text that reads back as the same double.
std::string Zahl_Exakt(double v) {
  if (v == 0 || !std::isfinite(v)) return "0";
  return platform::Zahl_Kuerzest(v);
}

// Whitespace-separated finite numbers; false on anything else or on more than max.
bool Zahlen(std::string_view s, std::vector<double>& out, size_t max) {
  out.clear();
  size_t i = 0;
  for (;;) {
    while (i < s.size() && (s[i] == ' ' || s[i] == '\t' || s[i] == '\n' || s[i] == '\r')) ++i;
    if (i >= s.size()) return true;
    size_t j = i;
    while (j < s.size() && !(s[j] == ' ' || s[j] == '\t' || s[j] == '\n' || s[j] == '\r')) ++j;
    std::string_view w = s.substr(i, j - i);
    if (w.size() > 1 && w[0] == '+' && w[1] != '-') w.remove_prefix(1);
    double v = 0;
    if (!platform::Zahl_Lesen(w, v) || !std::isfinite(v)) return false;
    if (out.size() >= max) return false;
    out.push_back(v);
    i = j;
  }
}

bool Eine_Zahl(std::string_view s, double& v) {
  std::vector<double> z;
  if (!Zahlen(s, z, 1) || z.size() != 1) return false;
  v = z[0];
  return true;
}

// The affine map closest (least squares) to a mesh: grid point (j/3, i/3) -> Punkt[4 i + j].
Karte NL_Ausgleich(const NL_Koeff& N) {
  // Normal equations over the fixed grid; the same 3 x 3 matrix serves both coordinates.
  double sxx = 0, sxy = 0, syy = 0, sx = 0, sy = 0, s1 = 0;
  double bx[3] = {}, by[3] = {};
  for (int k = 0; k < 16; ++k) {
    const double u = (k % 4) / 3.0, v = (k / 4) / 3.0;
    sxx += u * u, sxy += u * v, syy += v * v, sx += u, sy += v, s1 += 1;
    const double px = std::isfinite(N.Punkt[k].x) ? N.Punkt[k].x : 0;
    const double py = std::isfinite(N.Punkt[k].y) ? N.Punkt[k].y : 0;
    bx[0] += u * px, bx[1] += v * px, bx[2] += px;
    by[0] += u * py, by[1] += v * py, by[2] += py;
  }
  const double M[3][3] = {{sxx, sxy, sx}, {sxy, syy, sy}, {sx, sy, s1}};
  auto Det = [](const double m[3][3]) {
    return m[0][0] * (m[1][1] * m[2][2] - m[1][2] * m[2][1]) -
           m[0][1] * (m[1][0] * m[2][2] - m[1][2] * m[2][0]) +
           m[0][2] * (m[1][0] * m[2][1] - m[1][1] * m[2][0]);
  };
  const double D = Det(M);
  auto Loesen = [&](const double b[3], double out[3]) {  // Cramer's rule
    for (int c = 0; c < 3; ++c) {
      double m[3][3];
      for (int r = 0; r < 3; ++r)
        for (int q = 0; q < 3; ++q) m[r][q] = q == c ? b[r] : M[r][q];
      out[c] = Det(m) / D;
    }
  };
  double x[3], y[3];
  Loesen(bx, x);
  Loesen(by, y);
  return {x[0], x[1], y[0], y[1], x[2], y[2]};
}

// Two maps that agree to rounding: a noted function against the map its xform gives.
bool Gleiche_Karte(const Karte& p, const Karte& q) {
  const double u[6] = {p.a, p.b, p.c, p.d, p.e, p.f}, v[6] = {q.a, q.b, q.c, q.d, q.e, q.f};
  for (int i = 0; i < 6; ++i)
    if (!(std::fabs(u[i] - v[i]) <= 1e-9 * (1 + std::fabs(v[i])))) return false;
  return true;
}

// A CP437 text as an XML attribute value (UTF-8).
std::string Xml_Text(const std::string& cp437) {
  std::string s;
  for (char c : platform::Utf8FromCp437(cp437)) {
    switch (c) {
      case '&': s += "&amp;"; break;
      case '<': s += "&lt;"; break;
      case '>': s += "&gt;"; break;
      case '"': s += "&quot;"; break;
      default: s += static_cast<unsigned char>(c) < 0x20 ? '?' : c;  // no control characters in XML
    }
  }
  return s;
}

std::string Zeile_Text(int z) { return "Zeile " + std::to_string(z) + ": "; }

// Reading --------------------------------------------------------------------------------------

// Attributes of an xform that carry no map: colour, animation and names. Anything else with a
// nonzero number is a variation or one of its parameters, which a linear import cannot hold.
bool Ohne_Abbildung(std::string_view n) {
  static constexpr const char* kNamen[] = {"weight", "color", "symmetry", "color_speed",
                                           "animate", "name", "var_color", "flatten",
                                           "motion_frequency", "motion_function", "motion_offset"};
  for (const char* k : kNamen)
    if (n == k) return true;
  return false;
}

bool Ist_3D(std::string_view n) {
  return n.find("3D") != std::string_view::npos || n.find("3d") != std::string_view::npos;
}

struct Leser {
  XML_Parser parser = nullptr;
  Flame_Datei datei;
  std::string fehler;      // refuses the whole file
  int tiefe = 0;
  int flame_tiefe = 0;     // depth of the open <flame>, 0 outside
  int notiz_tiefe = 0;     // depth of our open <farnwerk> element, 0 outside
  bool notiz_kaputt = false;
  Flame_System* sys = nullptr;
  int xform_zahl = 0;      // xforms seen in the open flame (beyond those kept, too)
  // The open flame's final xform (in our orientation), its palette entries seen, a hex palette
  // being read.
  bool final_da = false;
  Karte final_karte;
  double final_farbe = 0, final_tempo = 0;
  int final_zeile = 0;
  std::array<bool, 256> farbe_da{};
  int palette_tiefe = 0;
  std::string palette_text;

  int Zeile() const { return static_cast<int>(XML_GetCurrentLineNumber(parser)); }
  void Abbrechen(const std::string& m) {
    if (fehler.empty()) fehler = m;
    XML_StopParser(parser, XML_FALSE);
  }
  // The first fault of a flame is the one it is refused for.
  void Verweigern(const std::string& m) {
    if (sys != nullptr && sys->Fehler.empty()) sys->Fehler = m;
  }
};

const char* Wert(const XML_Char** attr, const char* name) {
  for (int i = 0; attr[i] != nullptr; i += 2)
    if (std::strcmp(attr[i], name) == 0) return attr[i + 1];
  return nullptr;
}

void Flame_Beginnen(Leser& l, const XML_Char** attr) {
  if (l.datei.Systeme.size() >= Flame_Max_Flammen) {
    l.Abbrechen(T("Mehr als ") + std::to_string(Flame_Max_Flammen) + T(" Flammen in der Datei"));
    return;
  }
  l.datei.Systeme.emplace_back();
  l.sys = &l.datei.Systeme.back();
  l.sys->Zeile = l.Zeile();
  l.flame_tiefe = l.tiefe;
  l.xform_zahl = 0;
  l.final_da = false;
  l.farbe_da.fill(false);
  l.palette_tiefe = 0;
  Flame_Kamera& k = l.sys->Kamera;
  // What a flame renderer takes when the flame says nothing: its tone, black, gamma 4 linear
  // below 0.01, brightness 4 (our 1), highlights clipped, an estimator of radius 9 and curve
  // 0.4, no supersampling.
  Bild_Einstellungen& e = l.sys->Bild;
  e.ton = Bild_Ton::Flam3;
  e.gamma_schwelle = 0.01;
  e.lichter = -1;
  e.hintergrund = Bild_Hintergrund::Farbe;
  e.hg_r = e.hg_g = e.hg_b = 0;
  e.gamma = 4;
  e.helligkeit = 1;
  e.vibrancy = 1;
  e.schaetzer = 9;
  e.kurve = 0.4;
  e.ueberabtastung = 1;
  std::vector<double> z;
  double zoom = 0;
  auto Wert_In = [&](const char* v, const Bild_Bereich& b, double faktor, double& ziel) {
    double w = 0;
    if (Eine_Zahl(v, w)) ziel = std::clamp(w * faktor, b.lo, b.hi);
  };
  for (int i = 0; attr[i] != nullptr; i += 2) {
    const std::string_view n = attr[i];
    const char* v = attr[i + 1];
    if (n == "rotate") {
      double w = 0;
      if (Eine_Zahl(v, w) && std::fabs(w) < 1e6) k.drehung = w;
    } else if (n == "time") {
      double w = 0;
      if (Eine_Zahl(v, w) && w >= 0 && w <= 1e7) {
        l.sys->Zeit = w;
        l.sys->Hat_Zeit = true;
      }
    } else if (n == "background") {
      if (Zahlen(v, z, 3) && z.size() == 3) {
        auto Kanal = [](double c) { return static_cast<uint8_t>(std::lround(std::clamp(c, 0.0, 1.0) * 255)); };
        e.hg_r = Kanal(z[0]), e.hg_g = Kanal(z[1]), e.hg_b = Kanal(z[2]);
      }
    } else if (n == "gamma") {
      Wert_In(v, Bild_Gamma, 1, e.gamma);
    } else if (n == "gamma_threshold") {
      Wert_In(v, Bild_Gamma_Schwelle, 1, e.gamma_schwelle);
    } else if (n == "highlight_power") {
      Wert_In(v, Bild_Lichter, 1, e.lichter);
    } else if (n == "brightness") {
      Wert_In(v, Bild_Helligkeit, 0.25, e.helligkeit);
    } else if (n == "vibrancy") {
      Wert_In(v, Bild_Vibrancy, 1, e.vibrancy);
    } else if (n == "estimator_radius") {
      Wert_In(v, Bild_Schaetzer, 1, e.schaetzer);
    } else if (n == "estimator_curve") {
      Wert_In(v, Bild_Kurve, 1, e.kurve);
    } else if (n == "supersample") {
      double w = 1;
      Wert_In(v, {1, double(Bild_Ueberabtastung_Max)}, 1, w);
      e.ueberabtastung = static_cast<int>(std::lround(w));
    } else if (n == "quality") {
      Wert_In(v, Bild_Qualitaet, 1, e.qualitaet);
    } else if (n == "name") {
      l.sys->Name = platform::Cp437(std::string(v).substr(0, 200));
    } else if (n == "size") {
      if (Zahlen(v, z, 2) && z.size() == 2 && z[0] >= 1 && z[1] >= 1 && z[0] <= 1e5 && z[1] <= 1e5) {
        k.breite = static_cast<int>(z[0]);
        k.hoehe = static_cast<int>(z[1]);
      }
    } else if (n == "center") {
      if (Zahlen(v, z, 2) && z.size() == 2) {
        k.mitte_x = z[0];
        k.mitte_y = z[1];
      }
    } else if (n == "scale") {
      double s = 0;
      if (Eine_Zahl(v, s) && s > 0) k.massstab = s;
    } else if (n == "zoom") {
      Eine_Zahl(v, zoom);
    } else if (n.substr(0, 4) == "cam_" && n != "cam_zoom") {
      // The 3-D camera of some programs: any tilt, perspective or depth makes the picture 3-D.
      double w = 0;
      if (Eine_Zahl(v, w) && w != 0 &&
          (n == "cam_pitch" || n == "cam_yaw" || n == "cam_persp" || n == "cam_perspective" ||
           n == "cam_zpos" || n == "cam_pos_z" || n == "cam_dof"))
        l.Verweigern(Zeile_Text(l.sys->Zeile) + T("3-D-Kamera (") + std::string(n) +
                     T(") wird nicht unterstützt"));
    }
  }
  if (zoom != 0 && std::isfinite(std::exp2(zoom)) && std::exp2(zoom) > 0) k.massstab *= std::exp2(zoom);
}

// The map of a flame's six numbers, still in flame orientation: the file lists x-from-x,
// y-from-x, x-from-y, y-from-y, then the offsets.
Karte Flame_Karte(const std::vector<double>& z) { return {z[0], z[2], z[1], z[3], z[4], z[5]}; }

// An <xform>, or the <finalxform> (final true: its map only, kept aside for the flame's end).
void Xform_Lesen(Leser& l, const XML_Char** attr, bool final) {
  Flame_System& s = *l.sys;
  if (!final) ++l.xform_zahl;
  const std::string wo = Zeile_Text(l.Zeile()) +
                         (final ? std::string("Final-Xform: ") : "Xform " + std::to_string(l.xform_zahl) + ": ");
  if (!final && s.Xforms.size() >= Flame_Max_Xforms) {
    l.Verweigern(T("Mehr als ") + std::to_string(Flame_Max_Xforms) + T(" Xforms"));
    return;  // not kept: the count is refused anyway
  }
  Flame_Xform x;
  x.zeile = l.Zeile();
  double linear = 0;  // a flame's xform without variations maps every point to the origin
  bool coefs = false;
  Karte A, P;  // the affine part and the post-transform, flame orientation
  std::vector<double> z;
  for (int i = 0; attr[i] != nullptr; i += 2) {
    const std::string_view n = attr[i];
    const char* v = attr[i + 1];
    if (n == "coefs" || n == "post") {
      if (!Zahlen(v, z, 6) || z.size() != 6) {
        l.Verweigern(wo + T("\"") + std::string(n) + T("\" braucht sechs Zahlen"));
        continue;
      }
      (n == "coefs" ? A : P) = Flame_Karte(z);
      coefs = coefs || n == "coefs";
    } else if (n == "weight") {
      if (!Eine_Zahl(v, x.gewicht)) l.Verweigern(wo + T("ungültiges Gewicht"));
      else if (x.gewicht < 0) l.Verweigern(wo + T("negatives Gewicht"));
    } else if (n == "color") {
      // Some programs write a second number (the old colour blend): the first is the position.
      if (Zahlen(v, z, 2) && !z.empty()) x.farbe = std::clamp(z[0], 0.0, 1.0);
    } else if (n == "color_speed" || n == "symmetry") {
      // The older name: symmetry 1 keeps the colour, -1 takes the xform's.
      double w = 0;
      if (Eine_Zahl(v, w)) x.tempo = std::clamp(n == "symmetry" ? (1 - w) / 2 : w, 0.0, 1.0);
    } else if (n == "chaos") {
      // Entries beyond the xforms are never used; a row longer than any file needs is refused.
      if (!Zahlen(v, z, 4096)) {
        l.Verweigern(wo + T("ungültige oder zu viele Zahlen in \"chaos\""));
        continue;
      }
      if (z.size() > Flame_Max_Xforms) z.resize(Flame_Max_Xforms);
      for (double c : z) {
        if (c != 0 && c != 1) {
          l.Verweigern(wo + T("Xaos-Gewicht ") + Zahl_Text(c) + T(" wird nicht unterstützt (nur 0 oder 1)"));
          break;
        }
      }
      x.chaos = z;
    } else if (n == "opacity") {
      double o = 1;
      if (!Eine_Zahl(v, o) || o != 1) l.Verweigern(wo + T("Deckkraft (opacity) wird nicht unterstützt"));
    } else if (n == "plotmode") {
      if (std::string_view(v) != "on") l.Verweigern(wo + T("plotmode wird nicht unterstützt"));
    } else if (n == "linear") {
      if (!Eine_Zahl(v, linear)) l.Verweigern(wo + T("ungültiges Gewicht von \"linear\""));
    } else if (!Ohne_Abbildung(n)) {
      double w = 0;
      // Text values belong to other programs' settings; a zero is a variation not in use.
      if (Eine_Zahl(v, w) && w != 0) {
        if (Ist_3D(n)) l.Verweigern(wo + T("3-D-Variation \"") + std::string(n).substr(0, 40) + T("\" wird nicht unterstützt"));
        else l.Verweigern(wo + T("Variation \"") + std::string(n).substr(0, 40) + T("\" wird nicht unterstützt"));
      }
    }
  }
  if (!coefs) l.Verweigern(wo + T("\"coefs\" fehlt"));
  // The linear variation's weight scales the affine map; the post-transform follows it.
  A = {A.a * linear, A.b * linear, A.c * linear, A.d * linear, A.e * linear, A.f * linear};
  const Karte k = Gespiegelt(Verkettung(P, A));
  if (final) {
    l.final_da = true;
    l.final_karte = k;
    l.final_farbe = x.farbe;
    l.final_tempo = x.tempo;
    l.final_zeile = x.zeile;
    return;
  }
  x.a = k.a, x.b = k.b, x.c = k.c, x.d = k.d, x.e = k.e, x.f = k.f;
  s.Xforms.push_back(std::move(x));
}

// <symmetry kind="n">: the xforms a flame renderer adds for it, where it stands. For n < 0 the
// mirror x -> -x first; then the turns by k 360 / |n| degrees, k = 1 .. |n| - 1, coloured 0 to 1
// in turn. Each is of weight 1 and leaves a point's colour as it is.
void Symmetrie_Lesen(Leser& l, const XML_Char** attr) {
  const char* v = Wert(attr, "kind");
  double w = 1;
  if (v == nullptr || !Eine_Zahl(v, w) || w != std::floor(w) || std::fabs(w) > double(Flame_Max_Xforms)) {
    l.Verweigern(Zeile_Text(l.Zeile()) + T("Symmetrie braucht eine ganze Zahl als \"kind\""));
    return;
  }
  int n = static_cast<int>(w);
  if (n == 0 || n == 1) return;  // 0 asks a generator for a random one; 1 is none
  Flame_System& s = *l.sys;
  auto Dazu = [&](const Karte& flame_karte, double farbe) {
    if (s.Xforms.size() >= Flame_Max_Xforms) {
      l.Verweigern(T("Mehr als ") + std::to_string(Flame_Max_Xforms) + T(" Xforms"));
      return;
    }
    const Karte k = Gespiegelt(flame_karte);
    Flame_Xform x;
    x.a = k.a, x.b = k.b, x.c = k.c, x.d = k.d, x.e = k.e, x.f = k.f;
    x.gewicht = 1;
    x.farbe = farbe;
    x.tempo = 0;
    x.symmetrie = true;
    x.zeile = l.Zeile();
    s.Xforms.push_back(x);
  };
  if (n < 0) {
    Dazu({-1, 0, 0, 1, 0, 0}, 1);
    n = -n;
  }
  const double pi = 3.14159265358979323846;
  for (int k = 1; k < n; ++k) {
    const double t = 2 * pi * k / n, c = std::cos(t), si = std::sin(t);
    Dazu({c, -si, si, c, 0, 0}, n < 3 ? 0.0 : (k - 1.0) / (n - 2.0));
  }
}

// <color index="i" rgb="r g b"/>: one palette entry, its channels 0..255.
void Farbe_Lesen(Leser& l, const XML_Char** attr) {
  const char* iv = Wert(attr, "index");
  const char* rv = Wert(attr, "rgb");
  std::vector<double> z;
  double idx = -1;
  if (iv == nullptr || rv == nullptr || !Eine_Zahl(iv, idx) || idx < 0 || idx > 255 || idx != std::floor(idx) ||
      !Zahlen(rv, z, 3) || z.size() != 3)
    return;  // a damaged entry: the palette is incomplete and not taken
  const int i = static_cast<int>(idx);
  for (int c = 0; c < 3; ++c) l.sys->Palette[i][c] = static_cast<uint8_t>(std::lround(std::clamp(z[c], 0.0, 255.0)));
  l.farbe_da[i] = true;
}

// 256 entries as hex digits, six per entry, white space between them skipped. False (p
// unchanged) when they are not exactly that.
bool Hex_Palette(std::string_view text, Flame_Palette& p) {
  std::string h;
  for (char c : text)
    if (!(c == ' ' || c == '\t' || c == '\n' || c == '\r')) h += c;
  if (h.size() != 256 * 6) return false;
  auto Ziffer = [](char c) {
    return c >= '0' && c <= '9' ? c - '0' : c >= 'a' && c <= 'f' ? c - 'a' + 10 : c >= 'A' && c <= 'F' ? c - 'A' + 10 : -1;
  };
  Flame_Palette n{};
  for (int i = 0; i < 256 * 3; ++i) {
    const int hi = Ziffer(h[2 * i]), lo = Ziffer(h[2 * i + 1]);
    if (hi < 0 || lo < 0) return false;
    n[i / 3][i % 3] = static_cast<uint8_t>(16 * hi + lo);
  }
  p = n;
  return true;
}

// <palette count="256" format="RGB">: the entries as hex digits, six per entry.
void Hex_Palette_Lesen(Leser& l) {
  if (!Hex_Palette(l.palette_text, l.sys->Palette)) return;
  l.farbe_da.fill(true);
}

// At the flame's end: the final xform folded into every map, the palette taken when whole, one
// colour speed of the xforms as the blend.
void Flamme_Abschliessen(Leser& l) {
  Flame_System& s = *l.sys;
  if (l.final_da && s.Fehler.empty()) {
    const Karte& F = l.final_karte;
    Karte inv;
    const double groesse = std::max({std::fabs(F.a), std::fabs(F.b), std::fabs(F.c), std::fabs(F.d)});
    if (!Affin_umkehren(F, inv) || !(std::fabs(F.a * F.d - F.b * F.c) > 1e-12 * groesse * groesse)) {
      l.Verweigern(Zeile_Text(l.final_zeile) + T("Final-Xform ist nicht umkehrbar"));
    } else {
      // The colour a renderer plots is the point's moved towards the final's by its speed:
      // g(c) = c + (final - c) speed, affine in c. Blending commutes with it, so points whose
      // xforms have the colours g(c_i) carry g of the colours they would have had, and are
      // plotted as they come.
      const double sf = std::clamp(l.final_tempo, 0.0, 1.0), cf = l.final_farbe;
      for (Flame_Xform& x : s.Xforms) {
        const Karte w = Verkettung(F, Verkettung({x.a, x.b, x.c, x.d, x.e, x.f}, inv));
        x.a = w.a, x.b = w.b, x.c = w.c, x.d = w.d, x.e = w.e, x.f = w.f;
        x.farbe = std::clamp(x.farbe + (cf - x.farbe) * sf, 0.0, 1.0);
      }
    }
  }
  s.hat_palette = std::all_of(l.farbe_da.begin(), l.farbe_da.end(), [](bool b) { return b; });
  if (!s.hat_palette) s.Palette = Flame_Palette{};
  // The blend: the speed most of the flame's own xforms share (the turns of its symmetry keep
  // the colour); an xform of another speed keeps its own (Flame_Modell::Farbtempo).
  double tempo = -1;
  size_t meiste = 0;
  for (const Flame_Xform& x : s.Xforms) {
    if (x.symmetrie) continue;
    const size_t n = static_cast<size_t>(std::count_if(s.Xforms.begin(), s.Xforms.end(), [&](const Flame_Xform& y) {
      return !y.symmetrie && y.tempo == x.tempo;
    }));
    if (n > meiste) meiste = n, tempo = x.tempo;
  }
  if (tempo >= 0) s.Bild.mischung = tempo;
}

// Our notes: <farnwerk scale=".." scroll="x y"> with <region> and <function> children. Anything
// odd in them only drops the notes.
void Angaben_Beginnen(Leser& l, const XML_Char** attr) {
  Flame_Angaben& a = l.sys->Angaben;
  a = Flame_Angaben{};
  l.notiz_kaputt = false;
  const char* ver = Wert(attr, "version");
  const char* sc = Wert(attr, "scale");
  const char* sr = Wert(attr, "scroll");
  std::vector<double> z;
  double m = 0;
  if (ver == nullptr || std::string_view(ver) != "1" || sc == nullptr || !Eine_Zahl(sc, m) ||
      !(m > 0) || sr == nullptr || !Zahlen(sr, z, 2) || z.size() != 2 || std::fabs(z[0]) > 32767 ||
      std::fabs(z[1]) > 32767 || z[0] != std::floor(z[0]) || z[1] != std::floor(z[1])) {
    l.notiz_kaputt = true;
    return;
  }
  a.Ansicht.Massstab = m;
  a.Ansicht.Scroll_X = static_cast<int16_t>(z[0]);
  a.Ansicht.Scroll_Y = static_cast<int16_t>(z[1]);
  // Which background the picture settings name; the flame itself says only its colour.
  if (const char* g = Wert(attr, "background")) {
    const std::string_view gv = g;
    a.Hintergrund = gv == "palette" ? 0 : gv == "colour" ? 1 : gv == "transparent" ? 2 : -1;
  }
  const char* fr = Wert(attr, "frame");
  a.Ausschnitt = fr != nullptr && std::string_view(fr) == "1";
  // Our own tone and its brightness (the flame's brightness is then the flame renderers' for the
  // same look); a note without one is of a file from before the flame renderers' tone, drawn in ours.
  const char* ton = Wert(attr, "tone");
  a.Eigener_Ton = ton == nullptr || std::string_view(ton) == "farnwerk";
  if (const char* h = Wert(attr, "brightness"); h != nullptr && a.Eigener_Ton) {
    double w = 0;
    if (Eine_Zahl(h, w) && w >= Bild_Helligkeit.lo && w <= Bild_Helligkeit.hi) a.Helligkeit = w;
  }
  const char* ink = Wert(attr, "ink");
  const char* pal = Wert(attr, "palette");
  double f = 0;
  if (ink != nullptr && pal != nullptr && Eine_Zahl(ink, f) && f > 0 && f < 1) {
    const bool gut = Hex_Palette(pal, a.Palette);
    a.Hat_Palette = gut;
    a.Farbfaktor = f;
  }
}

bool Buchstabe_Lesen(const char* v, char& out) {
  if (v == nullptr || std::strlen(v) != 1 || v[0] < 'A' || v[0] > 'O') return false;
  out = v[0];
  return true;
}

// A whole number in [lo, hi].
bool Ganzzahl_Lesen(const char* v, int lo, int hi, int& out) {
  double x = 0;
  if (v == nullptr || !Eine_Zahl(v, x) || x != std::floor(x) || x < lo || x > hi) return false;
  out = static_cast<int>(x);
  return true;
}

// A film's notes: whether this flame is a loop's return, and the turns of its keyframe.
void Film_Angabe_Lesen(Leser& l, std::string_view el, const XML_Char** attr) {
  Flame_Angaben& a = l.sys->Angaben;
  if (el == "film") {
    int r = 0, k = 0, z = 0;
    const char* rv = Wert(attr, "return");
    const char* kv = Wert(attr, "frame_turns");
    const char* zv = Wert(attr, "between");
    if ((rv && !Ganzzahl_Lesen(rv, 0, 1, r)) || (kv && !Ganzzahl_Lesen(kv, -Film_Max_Umdrehungen, Film_Max_Umdrehungen, k)) ||
        (zv && !Ganzzahl_Lesen(zv, 0, 1, z))) {
      l.notiz_kaputt = true;
      return;
    }
    a.Rueckkehr = r == 1;
    a.Zwischen = z == 1;
    a.Umdrehungen.kamera = static_cast<int16_t>(k);
    return;
  }
  int r = 0, f = 0, n = 0;
  if (!Ganzzahl_Lesen(Wert(attr, "region"), 1, 15, r) || !Ganzzahl_Lesen(Wert(attr, "function"), 0, 15, f) ||
      !Ganzzahl_Lesen(Wert(attr, "count"), -Film_Max_Umdrehungen, Film_Max_Umdrehungen, n)) {
    l.notiz_kaputt = true;
    return;
  }
  Film_Umdrehungen_Setzen(a.Umdrehungen, r - 1, f, n);
}

void Angabe_Lesen(Leser& l, std::string_view el, const XML_Char** attr) {
  Flame_Angaben& a = l.sys->Angaben;
  if (l.notiz_kaputt) return;
  if (el == "film" || el == "turn") {
    Film_Angabe_Lesen(l, el, attr);
    return;
  }
  std::vector<double> z;
  double w = 0;
  const char* wv = Wert(attr, "angle");
  if (wv == nullptr || !Eine_Zahl(wv, w)) {
    l.notiz_kaputt = true;
    return;
  }
  if (el == "region") {
    if (a.Bereiche.size() >= 15) {
      l.notiz_kaputt = true;
      return;
    }
    Flame_Bereich_Angabe b;
    const char* nv = Wert(attr, "name");
    const char* rv = Wert(attr, "frame");
    if (!Buchstabe_Lesen(Wert(attr, "letter"), b.Buchstabe) || nv == nullptr || rv == nullptr ||
        !Zahlen(rv, z, 6) || z.size() != 6) {
      l.notiz_kaputt = true;
      return;
    }
    b.Name = platform::Cp437(nv).substr(0, 12);
    std::copy(z.begin(), z.end(), b.Rahmen);
    b.Winkel = w;
    a.Bereiche.push_back(b);
  } else if (el == "function") {
    Flame_Fkt_Angabe f;
    if (a.Fkt.size() >= Flame_Max_Xforms || !Buchstabe_Lesen(Wert(attr, "region"), f.Bereich) ||
        !Buchstabe_Lesen(Wert(attr, "reference"), f.Bezug)) {
      l.notiz_kaputt = true;
      return;
    }
    f.Winkel = w;
    const char* kv = Wert(attr, "coefs");
    const char* mv = Wert(attr, "mesh");
    if ((kv != nullptr && (!Zahlen(kv, f.Koeff, 6) || f.Koeff.size() != 6)) ||
        (mv != nullptr && (!Zahlen(mv, f.Netz, 32) || f.Netz.size() != 32))) {
      l.notiz_kaputt = true;
      return;
    }
    a.Fkt.push_back(f);
  } else {
    l.notiz_kaputt = true;
  }
}

void XMLCALL Anfang(void* data, const XML_Char* name, const XML_Char** attr) {
  Leser& l = *static_cast<Leser*>(data);
  if (++l.tiefe > Flame_Max_Tiefe) {
    l.Abbrechen(Zeile_Text(l.Zeile()) + T("XML zu tief verschachtelt"));
    return;
  }
  const std::string_view n = name;
  if (l.flame_tiefe == 0) {
    // A flame is the root or a child of the root (a collection of flames).
    if (n == "flame" && l.tiefe <= 2) Flame_Beginnen(l, attr);
    return;
  }
  if (l.notiz_tiefe != 0) {
    if (l.tiefe == l.notiz_tiefe + 1) Angabe_Lesen(l, n, attr);
    return;
  }
  if (l.tiefe != l.flame_tiefe + 1) return;  // motion, edit histories and the like
  const std::string wo = Zeile_Text(l.Zeile());
  if (n == "xform") {
    Xform_Lesen(l, attr, false);
  } else if (n == "finalxform") {
    if (l.final_da) l.Verweigern(wo + T("mehr als eine Final-Xform"));
    Xform_Lesen(l, attr, true);
  } else if (n == "symmetry") {
    Symmetrie_Lesen(l, attr);
  } else if (n == "color") {
    Farbe_Lesen(l, attr);
  } else if (n == "palette") {
    const char* f = Wert(attr, "format");
    const char* c = Wert(attr, "count");
    if (f != nullptr && std::string_view(f) == "RGB" && c != nullptr && std::string_view(c) == "256") {
      l.palette_tiefe = l.tiefe;
      l.palette_text.clear();
    }
  } else if (n == "farnwerk") {
    l.notiz_tiefe = l.tiefe;
    Angaben_Beginnen(l, attr);
  }
}

// Finds the regions: xforms with the same chaos row belong to one region R, and the xforms that
// row allows are those whose reference region is R. Rows must therefore be equal or disjoint.
// All-zero rows (a region nobody refers to) make one region together; xforms that no row allows
// refer to a region without functions.
void Struktur_Finden(Flame_System& s) {
  const size_t n = s.Xforms.size();
  if (!s.Fehler.empty()) return;
  if (n == 0) {
    s.Fehler = Zeile_Text(s.Zeile) + T("Flamme ohne Xform");
    return;
  }
  auto Erlaubt = [&](size_t i, size_t j) {
    const std::vector<double>& c = s.Xforms[i].chaos;
    return j >= c.size() || c[j] != 0;
  };
  std::vector<std::vector<bool>> zeilen(n, std::vector<bool>(n));
  for (size_t i = 0; i < n; ++i)
    for (size_t j = 0; j < n; ++j) zeilen[i][j] = Erlaubt(i, j);
  std::vector<int> bereich(n, -1), bezug(n, -1);
  std::vector<size_t> vertreter;  // per region the first xform with its row
  int null_bereich = -1;
  for (size_t i = 0; i < n; ++i) {
    const bool leer = std::none_of(zeilen[i].begin(), zeilen[i].end(), [](bool b) { return b; });
    if (leer) {
      if (null_bereich < 0) {
        null_bereich = static_cast<int>(vertreter.size());
        vertreter.push_back(i);
      }
      bereich[i] = null_bereich;
      continue;
    }
    for (size_t k = 0; k < vertreter.size() && bereich[i] < 0; ++k)
      if (static_cast<int>(k) != null_bereich && zeilen[vertreter[k]] == zeilen[i]) bereich[i] = static_cast<int>(k);
    if (bereich[i] >= 0) continue;
    bereich[i] = static_cast<int>(vertreter.size());
    vertreter.push_back(i);
  }
  for (size_t k = 0; k < vertreter.size(); ++k) {
    if (static_cast<int>(k) == null_bereich) continue;
    for (size_t j = 0; j < n; ++j) {
      if (!zeilen[vertreter[k]][j]) continue;
      if (bezug[j] >= 0) {
        s.Fehler = Zeile_Text(s.Xforms[vertreter[k]].zeile) + "Xform " + std::to_string(vertreter[k] + 1) +
                   T(": Xaos-Zeile überschneidet die von Xform ") + std::to_string(vertreter[bezug[j]] + 1) +
                   T(", die Xforms bilden keine Bereiche");
        return;
      }
      bezug[j] = static_cast<int>(k);
    }
  }
  int anzahl = static_cast<int>(vertreter.size());
  // Xforms that follow nothing refer to a region of their own without functions.
  if (std::any_of(bezug.begin(), bezug.end(), [](int b) { return b < 0; })) {
    for (int& b : bezug)
      if (b < 0) b = anzahl;
    ++anzahl;
  }
  if (anzahl > 15) {
    s.Fehler = Zeile_Text(s.Zeile) + T("Mehr als 15 Bereiche");
    return;
  }
  for (int k = 0; k < anzahl; ++k) {
    if (std::count(bereich.begin(), bereich.end(), k) > 15) {
      s.Fehler = Zeile_Text(s.Zeile) + T("Mehr als 15 Xforms in einem Bereich");
      return;
    }
  }
  s.Bereiche = anzahl;
  s.Bereich = bereich;
  s.Bezug = bezug;
}

void XMLCALL Ende(void* data, const XML_Char*) {
  Leser& l = *static_cast<Leser*>(data);
  if (l.notiz_tiefe != 0 && l.tiefe == l.notiz_tiefe) {
    l.notiz_tiefe = 0;
    if (l.notiz_kaputt) l.sys->Angaben = Flame_Angaben{};
    else l.sys->Angaben.vorhanden = true;
  }
  if (l.palette_tiefe != 0 && l.tiefe == l.palette_tiefe) {
    l.palette_tiefe = 0;
    Hex_Palette_Lesen(l);
  }
  if (l.flame_tiefe != 0 && l.tiefe == l.flame_tiefe) {
    l.flame_tiefe = 0;
    Flamme_Abschliessen(l);
    Struktur_Finden(*l.sys);
    l.sys = nullptr;
  }
  --l.tiefe;
}

// The text of a hex palette; anything longer than one is never a palette.
void XMLCALL Zeichen(void* data, const XML_Char* text, int laenge) {
  Leser& l = *static_cast<Leser*>(data);
  if (l.palette_tiefe == 0 || l.tiefe != l.palette_tiefe) return;
  if (l.palette_text.size() + size_t(laenge) > 16 * 256 * 6) {
    l.palette_tiefe = 0;
    return;
  }
  l.palette_text.append(text, size_t(laenge));
}

// No DTD at all: flames never need one, and without it there are no entities to expand.
void XMLCALL Doctype(void* data, const XML_Char*, const XML_Char*, const XML_Char*, int) {
  Leser& l = *static_cast<Leser*>(data);
  l.Abbrechen(Zeile_Text(l.Zeile()) + T("XML mit DTD wird nicht gelesen"));
}

void XMLCALL Entity(void* data, const XML_Char*, int, const XML_Char*, int, const XML_Char*,
                    const XML_Char*, const XML_Char*, const XML_Char*) {
  Leser& l = *static_cast<Leser*>(data);
  l.Abbrechen(Zeile_Text(l.Zeile()) + T("XML mit DTD wird nicht gelesen"));
}

// A file that is not well-formed XML, in the interface's language: where, and what in a few
// words for the faults a damaged or hand-edited file shows; expat's own English words only for
// the rare rest, where they are the most precise thing we have.
std::string XML_Fehler_Text(XML_Parser parser, std::string_view text) {
  if (text.find_first_not_of(" \t\r\n") == std::string_view::npos) return T("Flame-Datei ist leer");
  const XML_Error code = XML_GetErrorCode(parser);
  const char* was = nullptr;
  switch (code) {
    case XML_ERROR_NO_ELEMENTS:
    case XML_ERROR_UNCLOSED_TOKEN:
    case XML_ERROR_UNCLOSED_CDATA_SECTION: was = "Datei endet vorzeitig"; break;
    case XML_ERROR_PARTIAL_CHAR: was = "unvollständiges Zeichen"; break;
    case XML_ERROR_INVALID_TOKEN: was = "ungültiges Zeichen"; break;
    case XML_ERROR_SYNTAX: was = "Syntaxfehler"; break;
    case XML_ERROR_TAG_MISMATCH: was = "End-Tag passt nicht zum Start-Tag"; break;
    case XML_ERROR_DUPLICATE_ATTRIBUTE: was = "Attribut doppelt"; break;
    case XML_ERROR_JUNK_AFTER_DOC_ELEMENT: was = "Text nach dem Ende des Dokuments"; break;
    case XML_ERROR_UNDEFINED_ENTITY: was = "unbekannte Entität"; break;
    case XML_ERROR_BAD_CHAR_REF: was = "ungültiger Zeichenverweis"; break;
    case XML_ERROR_MISPLACED_XML_PI:
    case XML_ERROR_XML_DECL: was = "fehlerhafte XML-Deklaration"; break;
    case XML_ERROR_UNKNOWN_ENCODING:
    case XML_ERROR_INCORRECT_ENCODING: was = "unbekannte oder falsche Zeichenkodierung"; break;
    case XML_ERROR_NO_MEMORY: was = "nicht genug Speicher"; break;
    default: break;
  }
  const std::string wo = "Flame-Datei fehlerhaft (Zeile " + std::to_string(XML_GetCurrentLineNumber(parser)) +
                         ", Spalte " + std::to_string(XML_GetCurrentColumnNumber(parser) + 1) + "): ";
  if (was != nullptr) return T((wo + was).c_str());
  return T((wo + "XML-Fehler \"").c_str()) + XML_ErrorString(code) + "\"";
}

}  // namespace

bool Flame_Text_Lesen(std::string_view text, Flame_Datei& datei, std::string& meldung) {
  if (text.size() > Flame_Max_Dateigroesse) {
    meldung = T("Flame-Datei ist zu groß");
    return false;
  }
  Leser l;
  l.parser = XML_ParserCreate(nullptr);
  if (l.parser == nullptr) {
    meldung = T("Nicht genug Speicher für die Flame-Datei");
    return false;
  }
  XML_SetUserData(l.parser, &l);
  XML_SetElementHandler(l.parser, Anfang, Ende);
  XML_SetCharacterDataHandler(l.parser, Zeichen);
  XML_SetStartDoctypeDeclHandler(l.parser, Doctype);
  XML_SetEntityDeclHandler(l.parser, Entity);
  XML_SetParamEntityParsing(l.parser, XML_PARAM_ENTITY_PARSING_NEVER);
  const XML_Status st = XML_Parse(l.parser, text.data(), static_cast<int>(text.size()), XML_TRUE);
  if (l.fehler.empty() && st != XML_STATUS_OK) l.fehler = XML_Fehler_Text(l.parser, text);
  XML_ParserFree(l.parser);
  if (l.fehler.empty() && l.datei.Systeme.empty()) l.fehler = T("Flame-Datei enthält keine Flamme");
  if (!l.fehler.empty()) {
    meldung = l.fehler;
    return false;
  }
  datei = std::move(l.datei);
  return true;
}

bool Flame_Datei_Lesen(const std::string& pfad, Flame_Datei& datei, std::string& meldung) {
  std::vector<uint8_t> d;
  const Einlesen e = Datei_Einlesen(pfad, Flame_Max_Dateigroesse, d);
  if (e != Einlesen::Ok) {
    meldung = T(e == Einlesen::Zu_Gross ? "Flame-Datei ist zu groß" : "Datei kann nicht gelesen werden");
    return false;
  }
  return Flame_Text_Lesen(std::string_view(reinterpret_cast<const char*>(d.data()), d.size()),
                          datei, meldung);
}

// Import ---------------------------------------------------------------------------------------

namespace {

Karte Xform_Karte(const Flame_Xform& x) { return {x.a, x.b, x.c, x.d, x.e, x.f}; }

}  // namespace

Kamera Kamera_aus_Flame(const Flame_Kamera& f) {
  Kamera k;
  k.breite = f.breite;
  k.hoehe = f.hoehe;
  k.mitte_x = f.mitte_x;
  k.mitte_y = -f.mitte_y;
  k.massstab = f.massstab;
  k.drehung = -f.drehung;
  return k;
}

Flame_Kamera Flame_aus_Kamera(const Kamera& k) {
  Flame_Kamera f;
  f.breite = k.breite;
  f.hoehe = k.hoehe;
  f.mitte_x = k.mitte_x;
  f.mitte_y = -k.mitte_y;
  f.massstab = k.massstab;
  f.drehung = -k.drehung;
  return f;
}

Flame_Palette Flame_Dunkler(const Flame_Palette& p, double f) {
  Flame_Palette d;
  for (int i = 0; i < 256; ++i)
    for (int c = 0; c < 3; ++c) d[i][c] = static_cast<uint8_t>(std::lround(std::clamp(p[i][c] * f, 0.0, 255.0)));
  return d;
}

uint8_t Flame_Farbindex(double c) {
  if (!(c > 0)) return 0;
  return static_cast<uint8_t>(std::min(255.0, std::floor(c * 256)));
}

namespace {

// Letters, frames and names from our notes, when they describe exactly these xforms and rows.
bool Angaben_Passen(const Flame_System& s) {
  const Flame_Angaben& a = s.Angaben;
  if (!a.vorhanden || a.Fkt.size() != s.Xforms.size() || a.Bereiche.empty()) return false;
  for (size_t k = 0; k < a.Bereiche.size(); ++k) {
    if (k > 0 && a.Bereiche[k].Buchstabe <= a.Bereiche[k - 1].Buchstabe) return false;
    Karte inv;
    if (!Affin_umkehren(Aus(a.Bereiche[k].Rahmen), inv)) return false;
  }
  auto Da = [&](char c) {
    return std::any_of(a.Bereiche.begin(), a.Bereiche.end(), [c](const auto& b) { return b.Buchstabe == c; });
  };
  int je[16] = {};
  for (const Flame_Fkt_Angabe& f : a.Fkt) {
    if (!Da(f.Bereich) || !Da(f.Bezug) || ++je[f.Bereich - 'A'] > 15) return false;
  }
  const size_t n = s.Xforms.size();
  for (size_t i = 0; i < n; ++i) {
    const std::vector<double>& c = s.Xforms[i].chaos;
    for (size_t j = 0; j < n; ++j) {
      const bool erlaubt = j >= c.size() || c[j] != 0;
      if (erlaubt != (a.Fkt[j].Bezug == a.Fkt[i].Bereich)) return false;
    }
  }
  return true;
}

// Frames fitted around each region's attractor: one point per region, each step moving it by
// one of its functions from the point of that function's reference region, all functions alike
// (the set is what counts, not its density). Squares with the margin of the classic import.
bool Rahmen_Einpassen(int anzahl, const std::vector<int>& bereich, const std::vector<int>& bezug,
                      const std::vector<Karte>& w, std::vector<Karte>& rahmen, std::string& meldung) {
  const size_t n = w.size();
  // A region can have points when one of its functions maps from a region that can.
  std::vector<bool> kann(anzahl, false);
  for (size_t i = 0; i < n; ++i) kann[bereich[i]] = true;
  for (bool anders = true; anders;) {
    anders = false;
    for (int k = 0; k < anzahl; ++k) {
      if (!kann[k]) continue;
      bool eine = false;
      for (size_t i = 0; i < n; ++i) eine = eine || (bereich[i] == k && kann[bezug[i]]);
      if (!eine) kann[k] = false, anders = true;
    }
  }
  std::vector<Huellen_Abb> abb;
  for (size_t i = 0; i < n; ++i)
    if (kann[bereich[i]] && kann[bezug[i]]) abb.push_back({w[i], bereich[i], bezug[i]});
  std::vector<Huellbox> box(anzahl);
  if (!Huellen_Schaetzen(abb, std::vector<Rahmen_Punkt>(anzahl), 60, IFS_Huellschritte, false, box)) {
    meldung = T("Flamme hat keinen beschränkten Attraktor");
    return false;
  }
  // Regions without points get the default frame (the built-in one when the defaults have none).
  Karte vorgabe = Affin_aus(Vorgaben.Def_Rahmen.Koeff), inv;
  if (!Affin_umkehren(vorgabe, inv)) vorgabe = Affin_aus(Vorgaben_Eingebaut().Def_Rahmen.Koeff);
  rahmen.assign(anzahl, vorgabe);
  for (int k = 0; k < anzahl; ++k)
    if (!box[k].Leer()) rahmen[k] = Quadrat_um(box[k], IFS_Rand);  // else the default frame
  if (!std::all_of(rahmen.begin(), rahmen.end(), [&](const Karte& r) { return Affin_umkehren(r, inv); })) {
    meldung = T("Rahmen ist entartet");
    return false;
  }
  return true;
}

}  // namespace

bool Flame_Bilder(const Flame_System& sys, Flame_Modell& out, std::string& meldung) {
  if (!sys.Fehler.empty()) {
    meldung = sys.Fehler;
    return false;
  }
  out.Farbtempo = Farbtempo_Keine();
  const size_t n = sys.Xforms.size();
  if (n == 0 || sys.Bereiche <= 0 || sys.Bereich.size() != n || sys.Bezug.size() != n) {
    meldung = T("Flamme ohne Xform");
    return false;
  }
  std::vector<Karte> w(n);
  for (size_t i = 0; i < n; ++i) w[i] = Xform_Karte(sys.Xforms[i]);

  // Regions: letters, names, frames, angles; per xform its region and reference (indices).
  struct Reg {
    char letter;
    std::string name;
    Karte rahmen;
    double winkel = 0;
  };
  std::vector<Reg> reg;
  std::vector<int> bereich, bezug;
  std::vector<double> winkel(n, 0.0);
  const bool angaben = Angaben_Passen(sys);
  if (angaben) {
    const Flame_Angaben& a = sys.Angaben;
    for (const Flame_Bereich_Angabe& b : a.Bereiche)
      reg.push_back({b.Buchstabe, b.Name, Aus(b.Rahmen), b.Winkel});
    auto Index = [&](char c) {
      for (size_t k = 0; k < reg.size(); ++k)
        if (reg[k].letter == c) return static_cast<int>(k);
      return 0;
    };
    for (size_t i = 0; i < n; ++i) {
      bereich.push_back(Index(a.Fkt[i].Bereich));
      bezug.push_back(Index(a.Fkt[i].Bezug));
      winkel[i] = a.Fkt[i].Winkel;
    }
  } else {
    bereich = sys.Bereich;
    bezug = sys.Bezug;
    std::vector<Karte> rahmen;
    if (!Rahmen_Einpassen(sys.Bereiche, bereich, bezug, w, rahmen, meldung)) return false;
    for (int k = 0; k < sys.Bereiche; ++k)
      reg.push_back({static_cast<char>('A' + k), sys.Name.substr(0, 12), rahmen[k], 0});
  }

  std::vector<std::vector<uint8_t>> bilder;
  for (size_t k = 0; k < reg.size(); ++k) {
    Karte r_inv;
    Affin_umkehren(reg[k].rahmen, r_inv);  // checked above
    Bereichs_Rec B;
    B.Buchstabe = reg[k].letter;
    B.Name.set(reg[k].name);
    B.Kennzeichen = 1;
    const Karte& R = reg[k].rahmen;
    B.Rahmen.Koeff = {R.a, R.b, R.c, R.d, R.e, R.f};
    B.Rahmen.Winkel = reg[k].winkel;
    Funktions_Rec fkt[16];
    Lin_Koeff lin[16];
    NL_Koeff netz[16];
    Fkt_Liste liste[16];
    std::vector<size_t> eigene;
    double summe = 0;
    for (size_t i = 0; i < n; ++i)
      if (bereich[i] == static_cast<int>(k)) eigene.push_back(i), summe += sys.Xforms[i].gewicht;
    const int m = static_cast<int>(eigene.size());
    B.Anzahl_Fkt = static_cast<uint8_t>(m);
    for (int j = 1; j <= m; ++j) {
      const size_t i = eigene[j - 1];
      // F = R^-1 o W o B: the xform's map seen from the frames.
      const Karte F = Verkettung(r_inv, Verkettung(w[i], reg[bezug[i]].rahmen));
      if (!Affin_endlich(F)) {
        meldung = Zeile_Text(sys.Xforms[i].zeile) + "Xform " + std::to_string(i + 1) + T(": Abbildung nicht darstellbar");
        return false;
      }
      lin[j] = {F.a + 0.0, F.b + 0.0, F.c + 0.0, F.d + 0.0, F.e + 0.0, F.f + 0.0};  // no -0
      fkt[j].Linear = true;
      fkt[j].Lin = &lin[j];
      if (angaben) {
        // The noted function itself, exactly, while it gives this map.
        const Flame_Fkt_Angabe& a = sys.Angaben.Fkt[i];
        if (a.Koeff.size() == 6 && Gleiche_Karte(Aus(a.Koeff.data()), F)) {
          lin[j] = {a.Koeff[0], a.Koeff[1], a.Koeff[2], a.Koeff[3], a.Koeff[4], a.Koeff[5]};
        } else if (a.Netz.size() == 32) {
          for (int p = 0; p < 16; ++p) netz[j].Punkt[p] = {a.Netz[2 * p], a.Netz[2 * p + 1]};
          if (Gleiche_Karte(NL_Ausgleich(netz[j]), F)) {
            fkt[j].Linear = false;
            fkt[j].Lin = nullptr;
            fkt[j].NL = &netz[j];
          }
        }
      }
      liste[j] = Fkt_Liste_Neu(m, B.Buchstabe);
      fkt[j].Nummer = static_cast<uint8_t>(j);
      fkt[j].Bereich = reg[bezug[i]].letter;
      fkt[j].Winkel = winkel[i];
      // Our own files keep p(F) as written; other programs' weights are shares per region.
      const double g = sys.Xforms[i].gewicht;
      fkt[j].Wahrscheinlichkeit = angaben ? g : (summe > 0 ? g / summe : 1.0 / m);
      fkt[j].Farbe = Flame_Farbindex(sys.Xforms[i].farbe);
      if (sys.Xforms[i].tempo != sys.Bild.mischung && reg[k].letter >= 'A' && reg[k].letter <= 'O')
        out.Farbtempo[reg[k].letter - 'A'][j] = std::clamp(sys.Xforms[i].tempo, 0.0, 1.0);
      fkt[j].Liste = &liste[j];
      B.Funktion[j] = &fkt[j];
    }
    std::vector<uint8_t> bild(Bild_Puffer, 0);
    bild.resize(Bereich_Bild_Schreiben(B, bild.data()));
    bilder.push_back(std::move(bild));
  }
  out.Bilder = std::move(bilder);
  out.ansicht_gespeichert = angaben;
  out.Ansicht = angaben ? sys.Angaben.Ansicht : MRFS_Ansicht{};
  out.Ansicht.Bild = sys.Bild;
  if (sys.Angaben.vorhanden && sys.Angaben.Hintergrund >= 0)
    out.Ansicht.Bild.hintergrund = static_cast<Bild_Hintergrund>(sys.Angaben.Hintergrund);
  if (sys.Angaben.vorhanden && sys.Angaben.Eigener_Ton) {
    out.Ansicht.Bild.ton = Bild_Ton::Farnwerk;
    if (sys.Angaben.Helligkeit > 0) out.Ansicht.Bild.helligkeit = sys.Angaben.Helligkeit;
  }
  out.hat_palette = sys.hat_palette;
  out.Palette = sys.Palette;
  // Our palette, darkened for the flame renderers' tone, while the flame's is still that.
  if (sys.Angaben.vorhanden && sys.Angaben.Hat_Palette && sys.hat_palette &&
      Flame_Dunkler(sys.Angaben.Palette, sys.Angaben.Farbfaktor) == sys.Palette)
    out.Palette = sys.Angaben.Palette;
  out.Ausschnitt = {!sys.Angaben.vorhanden || sys.Angaben.Ausschnitt, Kamera_aus_Flame(sys.Kamera)};
  if (!out.Ausschnitt.gesetzt || !Ausschnitt_Gueltig(out.Ausschnitt)) out.Ausschnitt = Bildausschnitt{};
  return true;
}

bool Flame_Importieren(const Flame_System& sys, Flame_Modell& out, std::string& meldung) {
  Flame_Modell m;
  if (!Flame_Bilder(sys, m, meldung) || !Modell_Ersetzen(m.Bilder, meldung)) return false;
  m.Bilder.clear();
  Modell_Ausschnitt = m.Ausschnitt;
  Modell_Hat_Palette = m.hat_palette;
  Modell_Palette = m.hat_palette ? m.Palette : Farbtabelle_RGB{};
  Modell_Farbtempo = m.Farbtempo;
  out = std::move(m);
  return true;
}

// Export ---------------------------------------------------------------------------------------

namespace {

struct Export_Fkt {
  Karte F;
  bool linear;
  NL_Koeff netz;
  char bezug;
  double winkel, p;
  uint8_t farbe;
  int nummer = 0;
};
struct Export_Reg {
  char letter;
  std::string name;
  Karte rahmen;
  double winkel;
  std::vector<Export_Fkt> fkt;
};

bool Regionen_Lesen(const std::vector<std::vector<uint8_t>>& bilder, std::vector<Export_Reg>& regs,
                    std::string& meldung) {
  for (const std::vector<uint8_t>& bild : bilder) {
    const uint32_t laenge = Bereich_Bild_Pruefen(bild.data(), static_cast<uint32_t>(bild.size()));
    if (laenge == 0) {
      meldung = T("Bereich ") + std::to_string(regs.size() + 1) + T(" ist fehlerhaft");
      return false;
    }
    const Bereichs_Rec kopf = Bereichs_Rec_Lesen(bild.data());
    Export_Reg r{kopf.Buchstabe, kopf.Name.str(), Affin_aus(kopf.Rahmen.Koeff), kopf.Rahmen.Winkel, {}};
    uint32_t off = Bild_Kopf;
    for (int i = 1; i <= kopf.Anzahl_Fkt; ++i) {
      const Funktions_Rec f = Funktions_Rec_Lesen(bild.data() + off);
      const uint8_t* k = bild.data() + off + Groesse_Fkt;
      const NL_Koeff netz = f.Linear ? NL_Koeff{} : NL_Koeff_Lesen(k);
      const Karte F = f.Linear ? Affin_aus(Lin_Koeff_Lesen(k)) : NL_Ausgleich(netz);
      r.fkt.push_back({F, f.Linear, netz, f.Bereich, std::isfinite(f.Winkel) ? f.Winkel : 0,
                       f.Wahrscheinlichkeit, f.Farbe, i});
      off += Groesse_Fkt + (f.Linear ? Groesse_Lin : Groesse_NL) + Groesse_Liste;
    }
    regs.push_back(std::move(r));
  }
  return true;
}


// The flame renderers' brightness and palette darkening for settings e: theirs as they are in
// their tone; for ours those at which their tone draws the picture of this camera as ours
// (Flam3_Angleichen).
Flam3_Angleichung Flame_Angleichung(const std::vector<std::vector<uint8_t>>& bilder, const Flame_Kamera& kamera,
                                    const Flame_Palette& palette, const Bild_Einstellungen& e) {
  const Flam3_Angleichung keine{e.helligkeit, 1.0};
  if (e.ton == Bild_Ton::Flam3) return keine;
  std::vector<Bereichs_Rec*> baeume;
  bool gelesen = true;
  for (const auto& b : bilder) {
    Bereichs_Rec* r = Bereich_Bild_Lesen(b.data(), static_cast<uint32_t>(b.size()));
    if (!r) {
      gelesen = false;
      break;
    }
    baeume.push_back(r);
  }
  Attraktor_Modell m;
  if (gelesen) m = Attraktor_aus_Bereichen(baeume.data(), static_cast<int>(baeume.size()), baeume.empty() ? -1 : 0);
  for (Bereichs_Rec* x : baeume) Bereich_Baum_Freigeben(x);
  if (!gelesen) return keine;
  Palette_RGB p;
  for (int i = 0; i < 256; ++i) p[i] = {palette[i][0], palette[i][1], palette[i][2]};
  return Flam3_Angleichen(m, Kamera_aus_Flame(kamera), p, e);
}

std::string Palette_Hex(const Flame_Palette& p) {
  static constexpr char kZiffer[] = "0123456789abcdef";
  std::string h;
  for (const auto& c : p)
    for (uint8_t v : c) h += kZiffer[v >> 4], h += kZiffer[v & 15];
  return h;
}

// Regions a flame renderer's chain never shows in full: it moves from region B to region R
// through a function of R that refers to B, so every region must be reachable from every other.
std::string Erreichbarkeit(const std::vector<Export_Reg>& regs) {
  const size_t k = regs.size();
  std::vector<std::vector<bool>> kante(k, std::vector<bool>(k, false));
  std::vector<bool> hat(k, false);
  auto Index = [&](char c) {
    for (size_t i = 0; i < k; ++i)
      if (regs[i].letter == c) return i;
    return k;
  };
  for (size_t r = 0; r < k; ++r) {
    hat[r] = !regs[r].fkt.empty();
    for (const Export_Fkt& f : regs[r].fkt) {
      const size_t b = Index(f.bezug);
      if (b < k) kante[b][r] = true;
    }
  }
  std::string ohne, fern;
  for (size_t r = 0; r < k; ++r) {
    if (!hat[r]) continue;
    bool gemeint = false;
    for (size_t q = 0; q < k; ++q) gemeint = gemeint || (hat[q] && kante[r][q]);
    if (!gemeint) ohne += (ohne.empty() ? "" : ", ") + std::string(1, regs[r].letter);
  }
  if (!ohne.empty())
    return T("auf Bereich ") + ohne + T(" bezieht sich keine Funktion: flam3 rendert diese Flamme nicht");
  // Reachability from the first region with functions, forwards and backwards.
  size_t start = k;
  for (size_t r = 0; r < k && start == k; ++r)
    if (hat[r]) start = r;
  if (start == k) return "";
  auto Erreicht = [&](bool vorwaerts) {
    std::vector<bool> da(k, false);
    std::vector<size_t> stapel = {start};
    da[start] = true;
    while (!stapel.empty()) {
      const size_t r = stapel.back();
      stapel.pop_back();
      for (size_t q = 0; q < k; ++q) {
        if (da[q] || !hat[q] || !(vorwaerts ? kante[r][q] : kante[q][r])) continue;
        da[q] = true;
        stapel.push_back(q);
      }
    }
    return da;
  };
  const std::vector<bool> hin = Erreicht(true), zurueck = Erreicht(false);
  for (size_t r = 0; r < k; ++r)
    if (hat[r] && !(hin[r] && zurueck[r])) fern += (fern.empty() ? "" : ", ") + std::string(1, regs[r].letter);
  if (fern.size() == 1) return T("Bereich ") + fern + T(" ist nicht von allen anderen erreichbar: flam3 zeigt nicht alle Bereiche");
  if (!fern.empty())
    return T("Bereiche ") + fern + T(" sind nicht von allen anderen erreichbar: flam3 zeigt nicht alle Bereiche");
  return "";
}

}  // namespace

bool Flame_Text_Bauen(const std::vector<std::vector<uint8_t>>& bilder, const std::string& name,
                      const MRFS_Ansicht& ansicht, const Flame_Kamera& kamera,
                      const Flame_Palette& palette, Flame_Export& out, bool ausschnitt) {
  out = Flame_Export{};
  std::vector<Export_Reg> regs;
  if (!Regionen_Lesen(bilder, regs, out.Meldung)) return false;
  size_t xforms = 0;
  for (const Export_Reg& r : regs) xforms += r.fkt.size();
  if (xforms == 0) {
    out.Meldung = T("Keine Funktion zu exportieren");
    return false;
  }
  auto Region = [&](char c) -> const Export_Reg* {
    for (const Export_Reg& r : regs)
      if (r.letter == c) return &r;
    return nullptr;
  };

  // The maps, and the structure: xform order is region order, then function order.
  std::vector<Karte> karten;
  std::vector<char> von, nach;  // per xform: its region, its reference region
  std::string genaehert;
  for (const Export_Reg& r : regs) {
    for (size_t j = 0; j < r.fkt.size(); ++j) {
      const Export_Fkt& f = r.fkt[j];
      const Export_Reg* b = Region(f.bezug);
      Karte b_inv;
      if (b == nullptr) {
        out.Meldung = T("Funktion ") + r.letter + std::to_string(j + 1) + T(" bezieht sich auf den fehlenden Bereich ") + f.bezug;
        return false;
      }
      if (!Affin_umkehren(b->rahmen, b_inv)) {
        out.Meldung = T("Rahmen von Bereich ") + b->letter + T(" ist entartet");
        return false;
      }
      const Karte w = Verkettung(r.rahmen, Verkettung(f.F, b_inv));
      if (!Affin_endlich(w)) {
        out.Meldung = T("Funktion ") + r.letter + std::to_string(j + 1) + T(" ist nicht darstellbar");
        return false;
      }
      karten.push_back(Gespiegelt(w));
      von.push_back(r.letter);
      nach.push_back(f.bezug);
      if (!f.linear) genaehert += (genaehert.empty() ? "" : ", ") + std::string(1, r.letter) + std::to_string(j + 1);
    }
  }
  const bool einfach = regs.size() == 1 &&
                       std::all_of(nach.begin(), nach.end(), [&](char c) { return c == regs[0].letter; });

  std::string& t = out.Text;
  t = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<!-- Exported by Farnwerk -->\n";
  // The picture settings in a flame renderer's terms (brightness 4 there is our 1); the
  // background the picture shows. A picture in our own tone goes out at the brightness that
  // gives the flame renderers' tone its look; ours is noted.
  const Bild_Einstellungen& e = ansicht.Bild;
  const bool eigen = e.ton != Bild_Ton::Flam3;
  const Flam3_Angleichung angleichung = Flame_Angleichung(bilder, kamera, palette, e);
  const double helligkeit = angleichung.helligkeit;
  const bool dunkler = angleichung.farbfaktor < 1;
  const Flame_Palette farben = dunkler ? Flame_Dunkler(palette, angleichung.farbfaktor) : palette;
  const std::array<uint8_t, 3> hg = e.hintergrund == Bild_Hintergrund::Farbe
                                        ? std::array<uint8_t, 3>{e.hg_r, e.hg_g, e.hg_b}
                                        : palette[0];
  t += "<flame version=\"Farnwerk\" name=\"" + Xml_Text(name) + "\" size=\"" + std::to_string(kamera.breite) + " " +
       std::to_string(kamera.hoehe) + "\" center=\"" + Zahl_Exakt(kamera.mitte_x) + " " + Zahl_Exakt(kamera.mitte_y) +
       "\" scale=\"" + Zahl_Exakt(kamera.massstab) + "\" rotate=\"" + Zahl_Exakt(kamera.drehung) +
       "\" quality=\"" + Zahl_Exakt(e.qualitaet) + "\" brightness=\"" + (eigen ? Zahl_Text(helligkeit * 4) : Zahl_Exakt(helligkeit * 4)) +
       "\" gamma=\"" + Zahl_Exakt(e.gamma) + "\" gamma_threshold=\"" + Zahl_Exakt(eigen ? 0.01 : e.gamma_schwelle) +
       "\" highlight_power=\"" + Zahl_Exakt(eigen ? -1 : e.lichter) +
       "\" vibrancy=\"" + Zahl_Exakt(e.vibrancy) + "\" estimator_radius=\"" + Zahl_Exakt(e.schaetzer) +
       "\" estimator_curve=\"" + Zahl_Exakt(e.kurve) + "\" supersample=\"" + std::to_string(e.ueberabtastung) +
       "\" filter=\"0.5\" background=\"" + Zahl_Exakt(hg[0] / 255.0) + " " + Zahl_Exakt(hg[1] / 255.0) + " " +
       Zahl_Exakt(hg[2] / 255.0) + "\">\n";
  size_t i = 0;
  for (const Export_Reg& r : regs) {
    for (const Export_Fkt& f : r.fkt) {
      const Karte& k = karten[i];
      const double g = std::max({1.0, std::fabs(k.a), std::fabs(k.b), std::fabs(k.c), std::fabs(k.d),
                                 std::fabs(k.e), std::fabs(k.f)});
      const double eigen_tempo = r.letter >= 'A' && r.letter <= 'O' && f.nummer >= 1 && f.nummer <= 15
                                     ? Modell_Farbtempo[r.letter - 'A'][f.nummer] : -1;
      t += "  <xform weight=\"" + Zahl_Text(f.p) + "\" color=\"" + Zahl_Text(f.farbe / 255.0) +
           "\" color_speed=\"" + Zahl_Exakt(eigen_tempo >= 0 ? eigen_tempo : e.mischung) + "\" linear=\"1\" coefs=\"" + Zahl_Karte(k.a, g) + " " + Zahl_Karte(k.c, g) + " " + Zahl_Karte(k.b, g) +
           " " + Zahl_Karte(k.d, g) + " " + Zahl_Karte(k.e, g) + " " + Zahl_Karte(k.f, g) + "\"";
      if (!einfach) {
        t += " chaos=\"";
        for (size_t j = 0; j < nach.size(); ++j) t += (j ? " " : "") + std::string(nach[j] == von[i] ? "1" : "0");
        t += "\"";
      }
      t += "/>\n";
      ++i;
    }
  }
  for (int c = 0; c < 256; ++c)
    t += "  <color index=\"" + std::to_string(c) + "\" rgb=\"" + std::to_string(farben[c][0]) + " " +
         std::to_string(farben[c][1]) + " " + std::to_string(farben[c][2]) + "\"/>\n";
  // What a flame cannot say, for our own import.
  static constexpr const char* kGrund[] = {"palette", "colour", "transparent"};
  t += "  <farnwerk version=\"1\" scale=\"" + Zahl_Text(ansicht.Massstab) + "\" scroll=\"" +
       std::to_string(ansicht.Scroll_X) + " " + std::to_string(ansicht.Scroll_Y) + "\" background=\"" +
       kGrund[static_cast<int>(e.hintergrund) % 3] + "\" frame=\"" + (ausschnitt ? "1" : "0") + "\" tone=\"" +
       (eigen ? "farnwerk\" brightness=\"" + Zahl_Exakt(e.helligkeit) : std::string("flam3")) + "\"" +
       (dunkler ? " ink=\"" + Zahl_Exakt(angleichung.farbfaktor) + "\" palette=\"" + Palette_Hex(palette) + "\"" : std::string()) +
       ">\n";
  for (const Export_Reg& r : regs) {
    const Karte& R = r.rahmen;
    t += "    <region letter=\"" + std::string(1, r.letter) + "\" name=\"" + Xml_Text(r.name) + "\" frame=\"" +
         Zahl_Text(R.a) + " " + Zahl_Text(R.b) + " " + Zahl_Text(R.c) + " " + Zahl_Text(R.d) + " " +
         Zahl_Text(R.e) + " " + Zahl_Text(R.f) + "\" angle=\"" + Zahl_Exakt(r.winkel) +
         "\"/>\n";
  }
  for (const Export_Reg& r : regs) {
    for (const Export_Fkt& f : r.fkt) {
      t += "    <function region=\"" + std::string(1, r.letter) + "\" reference=\"" + std::string(1, f.bezug) +
           "\" angle=\"" + Zahl_Exakt(f.winkel) + "\" ";
      if (f.linear) {
        const Karte& F = f.F;
        t += "coefs=\"" + Zahl_Text(F.a) + " " + Zahl_Text(F.b) + " " + Zahl_Text(F.c) + " " + Zahl_Text(F.d) +
             " " + Zahl_Text(F.e) + " " + Zahl_Text(F.f) + "\"/>\n";
      } else {
        t += "mesh=\"";
        for (int p = 0; p < 16; ++p)
          t += (p ? " " : "") + Zahl_Exakt(f.netz.Punkt[p].x) + " " + Zahl_Exakt(f.netz.Punkt[p].y);
        t += "\"/>\n";
      }
    }
  }
  t += "  </farnwerk>\n</flame>\n";

  std::string notiz;
  if (!genaehert.empty()) notiz = T("Nichtlinear, als affine Näherung exportiert: ") + genaehert;
  const std::string erreich = Erreichbarkeit(regs);
  if (!erreich.empty()) notiz += (notiz.empty() ? "" : "; ") + erreich;
  if (!notiz.empty() && notiz[0] >= 'a' && notiz[0] <= 'z') notiz[0] = static_cast<char>(notiz[0] - 'a' + 'A');
  out.Meldung = notiz;
  return true;
}

std::string Flame_Systemname(const std::vector<std::vector<uint8_t>>& bilder, const std::string& sonst) {
  std::string name;
  for (const std::vector<uint8_t>& b : bilder) {
    if (b.size() < Groesse_Bereich) return sonst;
    const std::string n = Bereichs_Rec_Lesen(b.data()).Name.str();
    if (n.empty() || (!name.empty() && n != name)) return sonst;
    name = n;
  }
  return name.empty() ? sonst : name;
}

bool Flame_Exportieren(const std::string& pfad, const MRFS_Ansicht& ansicht,
                       const Flame_Kamera& kamera, const Flame_Palette& palette,
                       std::string& meldung) {
  if (Anzahl_Bereiche == 0) {
    meldung = T("Kein IFS geladen");
    return false;
  }
  std::vector<std::vector<uint8_t>> bilder;
  if (!Modell_Bilder(bilder, meldung)) return false;
  std::string name = MRFS_Name.str();
  name = Flame_Systemname(bilder, name.substr(0, name.find('.')));
  Flame_Export ex;
  if (!Flame_Text_Bauen(bilder, name, ansicht, kamera, palette, ex, Modell_Ausschnitt.gesetzt)) {
    meldung = ex.Meldung;
    return false;
  }
  if (int fehler = 0; !platform::WriteFileAtomically(pfad, ex.Text.data(), ex.Text.size(), &fehler)) {
    meldung = T("Nicht exportiert: ") + platform::WriteFailureText(pfad, fehler);
    return false;
  }
  meldung = ex.Meldung;
  return true;
}

}  // namespace farnwerk
