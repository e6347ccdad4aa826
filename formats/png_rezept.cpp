/*
 * Writes a picture's recipe as lines of text and reads it back strictly. PNG_Rezept_Text joins the
 * fields, numbers through Zahl and the model bytes through Base64; PNG_Rezept_Lesen splits the
 * lines into words and undoes this with Lesen_Zahl and Aus_Base64. PNG_Rezept_Laden fetches the
 * text from a PNG first and then hands it to PNG_Rezept_Lesen. The reader fills a recipe of its
 * own and gives it out after the last check, so a refused text leaves the caller's recipe as it
 * was.
 */
#include "formats/png_rezept.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <sstream>

#include "formats/mrfs_datei.h"
#include "platform/cp437.h"
#include "platform/png_rgb.h"

namespace farnwerk {

namespace {

constexpr const char* kKopf = "Farnwerk-Rezept 1";
constexpr char kZeichen[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

// Three bytes form a 24-bit number that is cut into four 6-bit digits. A short last group counts
// the absent bytes as 0 and writes '=' for the digits they leave empty: the single byte 77 gives
// the digits 19 and 16, so "TQ==".
std::string Base64(const std::vector<uint8_t>& d) {
  std::string s;
  for (size_t i = 0; i < d.size(); i += 3) {
    const uint32_t v = uint32_t(d[i]) << 16 | (i + 1 < d.size() ? uint32_t(d[i + 1]) << 8 : 0) |
                       (i + 2 < d.size() ? d[i + 2] : 0);
    s += kZeichen[v >> 18];
    s += kZeichen[(v >> 12) & 63];
    s += i + 1 < d.size() ? kZeichen[(v >> 6) & 63] : '=';
    s += i + 2 < d.size() ? kZeichen[v & 63] : '=';
  }
  return s;
}

bool Aus_Base64(const std::string& s, std::vector<uint8_t>& d) {
  if (s.size() % 4 != 0) return false;
  d.clear();
  auto wert = [](char c) -> int {
    if (c >= 'A' && c <= 'Z') return c - 'A';
    if (c >= 'a' && c <= 'z') return c - 'a' + 26;
    if (c >= '0' && c <= '9') return c - '0' + 52;
    if (c == '+') return 62;
    if (c == '/') return 63;
    return -1;
  };
  for (size_t i = 0; i < s.size(); i += 4) {
    const bool letzte = i + 4 == s.size();
    // '=' counts as padding in the last group alone; anywhere else wert gives -1 for it and the
    // text is refused.
    const int pad = letzte ? (s[i + 3] == '=') + (s[i + 2] == '=') : 0;
    // A single '=' must be the fourth character: "TQ=A" is refused here, while "TQ==" has pad 2
    // and yields one byte.
    if (pad == 1 && s[i + 2] == '=') return false;
    uint32_t v = 0;
    for (int k = 0; k < 4; ++k) {
      const int w = k >= 4 - pad ? 0 : wert(s[i + k]);
      if (w < 0) return false;
      v = v << 6 | uint32_t(w);
    }
    d.push_back(uint8_t(v >> 16));
    if (pad < 2) d.push_back(uint8_t(v >> 8));
    if (pad < 1) d.push_back(uint8_t(v));
  }
  return true;
}

// 17 significant digits bring a double back bit for bit; 0.1 is written as 0.10000000000000001.
std::string Zahl(double v) {
  char t[40];
  std::snprintf(t, sizeof t, "%.17g", v);
  return t;
}

// A finite number, the whole word.
bool Lesen_Zahl(const std::string& w, double& v) {
  // strtod stops at the first character it cannot use, so ende must stand at the terminator: "12x"
  // fails. "nan" and "inf" do parse and are turned away by isfinite.
  char* ende = nullptr;
  v = std::strtod(w.c_str(), &ende);
  return !w.empty() && *ende == 0 && std::isfinite(v);
}

}  // namespace

std::string PNG_Rezept_Text(const PNG_Rezept& r) {
  const Kamera& k = r.kamera;
  std::string t = std::string(kKopf) + "\n";
  t += "groesse " + std::to_string(k.breite) + " " + std::to_string(k.hoehe) + "\n";
  t += "kamera " + Zahl(k.mitte_x) + " " + Zahl(k.mitte_y) + " " + Zahl(k.massstab) + " " + Zahl(k.streckung) + " " +
       Zahl(k.drehung) + "\n";
  t += "qualitaet " + Zahl(r.qualitaet) + "\n";
  t += "tiefe " + std::to_string(r.tiefe) + "\n";
  t += std::string("einpassen ") + (r.einpassen ? "1" : "0") + "\n";
  t += "bereich " + (r.bereich ? std::string(1, r.bereich) : std::string("-")) + "\n";
  t += "mfs " + Base64(r.mfs) + "\n";
  return t;
}

bool PNG_Rezept_Lesen(const std::string& text, PNG_Rezept& out, std::string& meldung) {
  std::istringstream in(text);
  std::string zeile;
  auto kaputt = [&](const std::string& was) {
    meldung = platform::Cp437("Das Rezept im Bild ist beschädigt (" + was + ")");
    return false;
  };
  if (!std::getline(in, zeile) || zeile != kKopf) return kaputt("Kopf");
  PNG_Rezept r;
  // The index n is shared by gesehen, kNamen, soll and the switch, and the names up to index 4
  // take numbers only. A new kind of line has to fit all of these.
  bool gesehen[7] = {};
  static const char* kNamen[7] = {"groesse", "kamera", "qualitaet", "tiefe", "einpassen", "bereich", "mfs"};
  while (std::getline(in, zeile)) {
    std::istringstream z(zeile);
    std::string name;
    std::vector<std::string> w;
    z >> name;
    for (std::string x; z >> x;) w.push_back(x);
    int n = 0;
    while (n < 7 && name != kNamen[n]) ++n;
    // The lines may come in any order, but an unknown name, an empty line or a second line of the
    // same name refuses the recipe.
    if (n == 7 || gesehen[n]) return kaputt(name.empty() ? "leere Zeile" : name);
    gesehen[n] = true;
    double v[5] = {};
    const size_t soll[7] = {2, 5, 1, 1, 1, 1, 1};
    if (w.size() != soll[n]) return kaputt(name);
    if (n <= 4)
      for (size_t i = 0; i < w.size(); ++i)
        if (!Lesen_Zahl(w[i], v[i])) return kaputt(name);
    switch (n) {
      case 0:
        // Whole numbers within 1 to 65536 only, so the conversions to int below lose nothing.
        if (v[0] != std::floor(v[0]) || v[1] != std::floor(v[1]) || v[0] < 1 || v[1] < 1 || v[0] > 65536 ||
            v[1] > 65536)
          return kaputt(name);
        r.kamera.breite = int(v[0]);
        r.kamera.hoehe = int(v[1]);
        break;
      case 1:
        if (!(v[2] > 0) || !(v[3] > 0)) return kaputt(name);
        r.kamera.mitte_x = v[0];
        r.kamera.mitte_y = v[1];
        r.kamera.massstab = v[2];
        r.kamera.streckung = v[3];
        r.kamera.drehung = v[4];
        break;
      case 2:
        if (!(v[0] > 0 && v[0] <= 100000)) return kaputt(name);
        r.qualitaet = v[0];
        break;
      case 3:
        if (v[0] != 8 && v[0] != 16) return kaputt(name);
        r.tiefe = int(v[0]);
        break;
      case 4:
        if (v[0] != 0 && v[0] != 1) return kaputt(name);
        r.einpassen = v[0] == 1;
        break;
      case 5:
        if (w[0] == "-") break;
        if (w[0].size() != 1 || w[0][0] < 'A' || w[0][0] > 'O') return kaputt(name);
        r.bereich = w[0][0];
        break;
      case 6: {
        if (!Aus_Base64(w[0], r.mfs)) return kaputt(name);
        MRFS_Inhalt inhalt;
        std::string warum;
        // Only the verdict and its reason are wanted here, so no decoded content is asked for.
        if (!MRFS_Pruefen(r.mfs.data(), r.mfs.size(), nullptr, warum)) return kaputt(warum);
        break;
      }
    }
  }
  // Repeats were refused above, so after this loop each of the names has occurred exactly once.
  for (int n = 0; n < 7; ++n)
    if (!gesehen[n]) return kaputt(std::string(kNamen[n]) + " fehlt");
  out = std::move(r);
  return true;
}

bool PNG_Rezept_Laden(const std::string& pfad, PNG_Rezept& r, std::string& meldung) {
  std::string text;
  switch (platform::ReadPngText(pfad, PNG_Rezept_Schluessel, text)) {
    case platform::Png_Text_Ergebnis::KeinPng:
      meldung = platform::Cp437("Kein lesbares PNG-Bild");
      return false;
    case platform::Png_Text_Ergebnis::KeinText:
      meldung = platform::Cp437("Das Bild trägt kein Farnwerk-Rezept");
      return false;
    case platform::Png_Text_Ergebnis::Ok: break;
  }
  return PNG_Rezept_Lesen(text, r, meldung);
}

}  // namespace farnwerk
