// The look of the default picture in figures, for the fern, the dragon, the Sierpinski triangle,
// a binary tree and a sparse star, each fitted to 800 x 600 at quality 50, on black and on the
// editor's white. No timing: the figures are about the picture.
//
//   grau     share of the attractor's pixels with HSV saturation below 0.25 (on black): the mud
//            that blending two far-apart colours leaves
//   flach    share of the interior pixels (ink with all eight neighbours ink) that lie in a 3 x 3
//            patch of luminance range at most 3 of 255: flat colour, clipped or uniform
//   geklippt share of the interior pixels that lie in a flat 3 x 3 patch whose nine pixels all
//            have their tone at the top (coverage at least 250 of 255, from the same picture
//            drawn transparent): dense cores clipped to flat colour. A uniformly dense
//            attractor (the dragon tiles its area evenly) is flat without being clipped; this
//            tells the two apart
//   kontrast mean |luminance of pixel - luminance of background| (0..1), over the pixels that are
//            ink on black or on white; weiss/schwarz is the depth on paper against that on black
//   satt     mean HSV saturation of the ink, on black and on white
//   flaeche  pixels of ink (some channel more than 8 from the background); for the tree also
//            against --supersample 1 --estimator 0, the width its thin lines keep
//   linie    red to cyan along a line, the least saturated of its pixels, blending along the
//            palette and in RGB (the grey in between)
//
// Arguments: PNG files (another renderer's pictures, say) are measured the same way, their
// background taken from the top left pixel.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "bench/farn.h"
#include "formats/ifs_datei.h"
#include "model/bild_einstellungen.h"
#include "palette/farben_tab.h"
#include "picture/abbildung.h"
#include "picture/chaosspiel.h"
#include "picture/farbe.h"
#include "picture/rendern.h"
#include "picture/schnappschuss.h"
#include "platform/png_rgb.h"

namespace {

using namespace farnwerk;
using bench::Teil;

constexpr int kBreite = 800, kHoehe = 600;
constexpr int kTinte = 8;  // a channel this far from the background is ink

struct Vorlage {
  const char* name;
  std::vector<Teil> teile;
};

// The systems of data/ifs/beispiele.ifs, a binary tree of one-pixel lines, and a star whose rays
// are reached only through rare maps, so that they get few hits.
std::vector<Vorlage> Vorlagen() {
  const double w = 40 * M_PI / 180, s = 0.62;
  auto ast = [&](double v) {
    const double c = std::cos(v) * s, n = std::sin(v) * s;
    // about the trunk's foot (0.5, 0), onto its top (0.5, 0.4)
    return Teil{c, -n, n, c, 0.5 - (c * 0.5), 0.4 - (n * 0.5), 0.36};
  };
  std::vector<Teil> stern = {{0.5, 0, 0, 0.5, 0.25, 0.25, 0.9}};
  for (int k = 0; k < 5; ++k) {
    const double v = 2 * M_PI * k / 5;
    stern.push_back({0.97, 0, 0, 0.97, 0.015 + 0.03 * std::cos(v), 0.015 + 0.03 * std::sin(v), 0.02});
  }
  return {
      {"Farn",
       {{0, 0, 0, 0.18, 0.5, 0, 0.02},
        {0.8392, 0.0366, -0.0366, 0.8392, 0.0804, 0.1783, 0.80},
        {0.18, -0.2298, 0.2145, 0.1928, 0.41, 0.05275, 0.09},
        {-0.18, 0.2298, 0.2145, 0.1928, 0.59, -0.06325, 0.09}}},
      {"Drache", {{0.5, -0.5, 0.5, 0.5, 0, 0, 0.5}, {-0.5, -0.5, 0.5, -0.5, 1, 0, 0.5}}},
      // The same maps chosen 1 : 2, so the density is no longer even: its structure must show.
      {"Drache 1:2", {{0.5, -0.5, 0.5, 0.5, 0, 0, 1.0 / 3}, {-0.5, -0.5, 0.5, -0.5, 1, 0, 2.0 / 3}}},
      {"Sierpinski",
       {{0.5, 0, 0, 0.5, 0, 0, 1.0 / 3}, {0.5, 0, 0, 0.5, 0.5, 0, 1.0 / 3}, {0.5, 0, 0, 0.5, 0.25, 0.4330127, 1.0 / 3}}},
      {"Baum", {{0, 0, 0, 0.4, 0.5, 0, 0.28}, ast(w), ast(-w)}},
      {"Stern", stern},
  };
}

struct Bild {
  int breite = 0, hoehe = 0;
  std::vector<uint8_t> rgb;
  Farbe_RGB hg;
};

Attraktor_Modell Modell(const Vorlage& v) {
  std::vector<uint8_t> farben;
  for (size_t i = 0; i < v.teile.size(); ++i)
    farben.push_back(IFS_Farbe(static_cast<int>(i) + 1, static_cast<int>(v.teile.size())));
  return bench::Teile_Modell(v.teile.data(), static_cast<int>(v.teile.size()), farben.data());
}

struct Wahl {
  int ss = -1;
  double schaetzer = -1, helligkeit = 1;
  bool transparent = false;
};

Bild Rendern(const Vorlage& v, const Palette_RGB& pal, Farbe_RGB hg, Wahl w = {}) {
  const int ss = w.ss;
  const double schaetzer = w.schaetzer;
  const Attraktor_Modell m = Modell(v);
  Bild_Abbildung abb;
  Abbildung_Einpassen(m, 0, kBreite, kHoehe, abb);
  Render_Optionen o;
  o.qualitaet = 50;
  o.bild.helligkeit = w.helligkeit;
  o.bild.hintergrund = w.transparent ? Bild_Hintergrund::Transparent : Bild_Hintergrund::Farbe;
  o.bild.hg_r = hg.r;
  o.bild.hg_g = hg.g;
  o.bild.hg_b = hg.b;
  if (ss > 0) o.bild.ueberabtastung = ss;
  if (schaetzer >= 0) o.bild.schaetzer = schaetzer;
  Bild b{kBreite, kHoehe, {}, hg};
  Attraktor_Rendern(m, abb, pal, o, b.rgb);
  return b;
}

bool Tinte(const Bild& b, size_t i) {
  for (int c = 0; c < 3; ++c) {
    const int hg = c == 0 ? b.hg.r : c == 1 ? b.hg.g : b.hg.b;
    if (std::abs(int(b.rgb[3 * i + c]) - hg) > kTinte) return true;
  }
  return false;
}

double Luma(const Bild& b, size_t i) {
  return 0.299 * b.rgb[3 * i] + 0.587 * b.rgb[3 * i + 1] + 0.114 * b.rgb[3 * i + 2];
}

// The coverage of each pixel (its tone, 0 to 255): the same picture drawn transparent.
std::vector<uint8_t> Deckung(const Vorlage& v, const Palette_RGB& pal, Wahl w = {}) {
  w.transparent = true;
  const Bild t = Rendern(v, pal, {0, 0, 0}, w);
  std::vector<uint8_t> a(t.rgb.size() / 4);
  for (size_t i = 0; i < a.size(); ++i) a[i] = t.rgb[4 * i + 3];
  return a;
}

struct Masse {
  size_t flaeche = 0;
  double grau = 0, flach = 0, geklippt = 0, satt = 0;
};

Masse Messen(const Bild& b, const std::vector<uint8_t>* deckung = nullptr) {
  Masse m;
  const int W = b.breite, H = b.hoehe;
  std::vector<uint8_t> tinte(size_t(W) * H);
  size_t grau = 0;
  for (size_t i = 0; i < tinte.size(); ++i) {
    tinte[i] = Tinte(b, i);
    if (!tinte[i]) continue;
    ++m.flaeche;
    const int mx = std::max({b.rgb[3 * i], b.rgb[3 * i + 1], b.rgb[3 * i + 2]});
    const int mn = std::min({b.rgb[3 * i], b.rgb[3 * i + 1], b.rgb[3 * i + 2]});
    const double sat = mx == 0 ? 0 : double(mx - mn) / mx;
    if (sat < 0.25) ++grau;
    m.satt += sat;
  }
  m.grau = m.flaeche ? double(grau) / double(m.flaeche) : 0;
  m.satt = m.flaeche ? m.satt / double(m.flaeche) : 0;
  // Flat patches: 3 x 3 of ink whose luminance spans at most 3; a pixel lies in one when any of
  // the nine patches around it is flat.
  std::vector<uint8_t> in_flach(tinte.size(), 0), in_geklippt(tinte.size(), 0);
  for (int y = 1; y + 1 < H; ++y)
    for (int x = 1; x + 1 < W; ++x) {
      double lo = 1e9, hi = -1e9;
      bool alle = true, oben = deckung != nullptr;
      for (int dy = -1; dy <= 1 && alle; ++dy)
        for (int dx = -1; dx <= 1; ++dx) {
          const size_t j = size_t(y + dy) * W + (x + dx);
          if (!tinte[j]) {
            alle = false;
            break;
          }
          lo = std::min(lo, Luma(b, j));
          hi = std::max(hi, Luma(b, j));
          oben = oben && (*deckung)[j] >= 250;
        }
      if (!alle || hi - lo > 3) continue;
      for (int dy = -1; dy <= 1; ++dy)
        for (int dx = -1; dx <= 1; ++dx) {
          in_flach[size_t(y + dy) * W + (x + dx)] = 1;
          if (oben) in_geklippt[size_t(y + dy) * W + (x + dx)] = 1;
        }
    }
  size_t innen = 0, flach = 0, geklippt = 0;
  for (int y = 1; y + 1 < H; ++y)
    for (int x = 1; x + 1 < W; ++x) {
      bool alle = true;
      for (int dy = -1; dy <= 1; ++dy)
        for (int dx = -1; dx <= 1; ++dx) alle = alle && tinte[size_t(y + dy) * W + (x + dx)];
      if (!alle) continue;
      ++innen;
      flach += in_flach[size_t(y) * W + x];
      geklippt += in_geklippt[size_t(y) * W + x];
    }
  m.flach = innen ? double(flach) / double(innen) : 0;
  m.geklippt = innen ? double(geklippt) / double(innen) : 0;
  if (const char* d = getenv("FLACH_PNG")) {
    std::vector<uint8_t> bild = b.rgb;
    for (size_t i = 0; i < in_flach.size(); ++i)
      if (in_flach[i]) bild[3 * i] = 255, bild[3 * i + 1] = 0, bild[3 * i + 2] = 255;
    static int n = 0;
    platform::WritePngRgb(std::string(d) + std::to_string(n++) + ".png", W, H, bild.data());
  }
  return m;
}

// Mean contrast to the background over the pixels that are ink in either picture.
double Kontrast(const Bild& b, const Bild& schwarz, const Bild& weiss) {
  double summe = 0;
  size_t n = 0;
  const uint8_t hg[3] = {b.hg.r, b.hg.g, b.hg.b};
  for (size_t i = 0; i < b.rgb.size() / 3; ++i) {
    if (!Tinte(schwarz, i) && !Tinte(weiss, i)) continue;
    summe += std::fabs(Luma(b, i) - (0.299 * hg[0] + 0.587 * hg[1] + 0.114 * hg[2])) / 255.0;
    ++n;
  }
  return n ? summe / double(n) : 0;
}

Palette_RGB Palette() {
  const Farben_Tab_Rec t = Farben_Tab_Eingebaut();
  Palette_RGB p;
  for (int i = 0; i < 256; ++i) p[i] = Farbe_aus_6bit(t[i].r, t[i].g, t[i].b);
  return p;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc > 1) {
    std::printf("%-40s %8s %6s %6s %6s\n", "Bild", "Fläche", "grau", "flach", "satt");
    for (int i = 1; i < argc; ++i) {
      Bild b;
      if (!platform::ReadPngRgb(argv[i], b.breite, b.hoehe, b.rgb)) {
        std::fprintf(stderr, "%s: kein 8-Bit-RGB-PNG\n", argv[i]);
        return 1;
      }
      b.hg = {b.rgb[0], b.rgb[1], b.rgb[2]};
      const Masse m = Messen(b);
      std::printf("%-40s %8zu %6.3f %6.3f %6.3f\n", argv[i], m.flaeche, m.grau, m.flach, m.satt);
    }
    return 0;
  }
  const Palette_RGB pal = Palette();
  const Farbe_RGB schwarz{0, 0, 0}, weiss = pal[0];
  std::printf("800 x 600, quality 50, the default settings (on black and on palette entry 0, white)\n");
  std::printf("%-11s %8s %8s %6s %7s %7s %7s %7s %8s %8s %7s %7s %7s\n", "", "Fläche", "weiß", "grau", "flach",
              "flach w", "klipp", "klipp w", "Kontr s", "Kontr w", "w/s", "satt s", "satt w");
  for (const Vorlage& v : Vorlagen()) {
    const std::vector<uint8_t> deckung = Deckung(v, pal);
    const Bild s = Rendern(v, pal, schwarz), w = Rendern(v, pal, weiss);
    const Masse ms = Messen(s, &deckung), mw = Messen(w, &deckung);
    const double ks = Kontrast(s, s, w), kw = Kontrast(w, s, w);
    std::printf("%-11s %8zu %8zu %6.3f %7.4f %7.4f %7.4f %7.4f %8.3f %8.3f %7.2f %7.3f %7.3f\n", v.name, ms.flaeche,
                mw.flaeche, ms.grau, ms.flach, mw.flach, ms.geklippt, mw.geklippt, ks, kw, ks > 0 ? kw / ks : 0,
                ms.satt, mw.satt);
    if (std::string(v.name) == "Farn" || std::string(v.name) == "Drache") {
      // Too hot on purpose: the cores clip, and the measure must see it.
      Wahl heiss;
      heiss.helligkeit = 4;
      const std::vector<uint8_t> d4 = Deckung(v, pal, heiss);
      const Masse h = Messen(Rendern(v, pal, schwarz, heiss), &d4);
      std::printf("%-11s %8s %8s %6s %7.4f %7s %7.4f   (--brightness 4, cores clipped on purpose)\n", "", "", "", "",
                  h.flach, "", h.geklippt);
    }
    if (std::string(v.name) == "Baum") {
      Wahl scharf_wahl;
      scharf_wahl.ss = 1;
      scharf_wahl.schaetzer = 0;
      const Masse scharf = Messen(Rendern(v, pal, schwarz, scharf_wahl));
      std::printf("%-11s %8zu  (--supersample 1 --estimator 0); defaults / that = %.2f (goal at most 1.1)\n", "",
                  scharf.flaeche, double(ms.flaeche) / double(scharf.flaeche));
    }
  }
  // Red (64) to cyan (160) along a line: two halvings of it, blended by half, put each point's
  // colour coordinate at 64 + 96 x; the least saturated of its pixels, blending along the
  // palette and in RGB.
  for (const Bild_Mischraum raum : {Bild_Mischraum::Palette, Bild_Mischraum::RGB}) {
    const std::vector<Teil> linie = {{0.5, 0, 0, 0, 0, 0.5, 0.5}, {0.5, 0, 0, 0, 0.5, 0.5, 0.5}};
    const uint8_t farben[2] = {64, 160};
    const Attraktor_Modell m = bench::Teile_Modell(linie.data(), 2, farben);
    const Bild_Abbildung abb = Abbildung_Fenster(m, 0, 0, 0.4, 1, 0.6, 400, 40);
    Render_Optionen o;
    o.qualitaet = 50;
    o.bild.hintergrund = Bild_Hintergrund::Farbe;
    o.bild.mischraum = raum;
    Bild b{400, 40, {}, {0, 0, 0}};
    Attraktor_Rendern(m, abb, pal, o, b.rgb);
    double kleinste = 1;
    for (size_t i = 0; i < b.rgb.size() / 3; ++i) {
      if (!Tinte(b, i)) continue;
      const int mx = std::max({b.rgb[3 * i], b.rgb[3 * i + 1], b.rgb[3 * i + 2]});
      const int mn = std::min({b.rgb[3 * i], b.rgb[3 * i + 1], b.rgb[3 * i + 2]});
      if (mx > 64) kleinste = std::min(kleinste, double(mx - mn) / mx);
    }
    std::printf("red -> cyan, blending %-7s: least saturation of the line %.2f\n",
                raum == Bild_Mischraum::Palette ? "palette" : "RGB", kleinste);
  }
  std::printf("goals: grau at most 0.03 (Farn, Drache); flach at most 0.01 (Farn, Drache, both backgrounds; the\n"
              "       even dragon is flat without clipping: klipp at most 0.01 there, as for all); w/s at least 0.8\n");
  return 0;
}
