// How a picture of the attractor is shaded: colour blending along the maps, tone, background,
// density estimation and supersampling. Stored in the .mfs beside the view; the editor's picture
// and the command-line renderer use the same values.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace farnwerk {

enum class Bild_Hintergrund : uint8_t { Palette = 0, Farbe = 1, Transparent = 2 };
// What a point's colour blends in: its position along the palette (moved towards the position of
// the map just applied and looked up in the 256 entries when it lands, so a mix of two map
// colours is a colour of the palette between them), or the RGB of the map colours themselves.
enum class Bild_Mischraum : uint8_t { Palette = 0, RGB = 1 };
// How densities become light. Farnwerk: our own tone, relative to the picture's densest parts,
// with a soft shoulder, and deeper, more opaque ink on a light ground. Flam3: the flame
// renderers' tone, so a flame looks as they draw it: log-density of the hits per unit of the
// plane against all samples taken (full at brightness 4 where that density is e - 1), gamma
// with a linear range below the threshold, highlights clipped per channel or bent towards
// white by their power, and plain compositing over the background.
enum class Bild_Ton : uint8_t { Farnwerk = 0, Flam3 = 1 };

struct Bild_Einstellungen {
  double mischung = 0.5;    // 0 keeps a point's colour, 1 takes the colour of the map just applied
  Bild_Mischraum mischraum = Bild_Mischraum::Palette;
  double gamma = 2.5;
  double helligkeit = 1.0;
  double vibrancy = 1.0;    // 1 keeps the hue while the tone changes, 0 applies gamma per channel
  Bild_Hintergrund hintergrund = Bild_Hintergrund::Palette;  // palette entry 0, hg_*, or none
  uint8_t hg_r = 0, hg_g = 0, hg_b = 0;
  double schaetzer = 1.5;   // largest blur radius of the density estimator in pixels, 0 off
  double kurve = 0.5;       // how fast the radius shrinks with density
  int ueberabtastung = 2;   // subpixels per pixel and axis
  double qualitaet = 50;    // samples per pixel of a picture drawn without a quality of its own
  Bild_Ton ton = Bild_Ton::Farnwerk;
  // The flame renderers' tone only: below this tone the gamma blends into a straight line, and
  // how highlights beyond full go (below 0 each channel is clipped, 0 keeps the hue, above 0
  // they bend towards white the more the brighter).
  double gamma_schwelle = 0.01;
  double lichter = -1;
  bool operator==(const Bild_Einstellungen&) const = default;
};

// The ranges a value may take; a file or an option outside them is refused.
struct Bild_Bereich {
  double lo, hi;
};
constexpr Bild_Bereich Bild_Mischung{0, 1}, Bild_Gamma{0.2, 10}, Bild_Helligkeit{0.01, 100},
    Bild_Vibrancy{0, 1}, Bild_Schaetzer{0, 20}, Bild_Kurve{0.05, 2}, Bild_Qualitaet{0.001, 100000},
    Bild_Gamma_Schwelle{0, 1}, Bild_Lichter{-1, 10};
constexpr int Bild_Ueberabtastung_Max = 4;

bool Bild_Einstellungen_Gueltig(const Bild_Einstellungen& e);

// The model's picture settings: saved with it in the .mfs and kept with every step of the
// history; the editor's picture and its exports are shaded with them. Modell_Start sets the
// defaults; whoever changes them keeps them valid (Bild_Einstellungen_Gueltig).
extern Bild_Einstellungen Modell_Einstellungen;

// The stored form: little-endian, the doubles as their IEEE bits; after the oldest form's 53
// bytes the blend space in a byte and the quality, then the tone in a byte, the gamma's
// threshold and the highlights' power. The oldest form (without them) was drawn blending RGB and
// reads so, with the default quality; that and the form without the tone read in our own tone.
constexpr size_t Bild_Einstellungen_Groesse_Alt = 6 * 8 + 5;
constexpr size_t Bild_Einstellungen_Groesse_Ohne_Ton = Bild_Einstellungen_Groesse_Alt + 1 + 8;
constexpr size_t Bild_Einstellungen_Groesse = Bild_Einstellungen_Groesse_Ohne_Ton + 1 + 8 + 8;
void Bild_Einstellungen_Kodieren(const Bild_Einstellungen& e, std::vector<uint8_t>& out);
// laenge is the stored form's: one of the three sizes. False when it is neither or a value is out of
// range; e is then unchanged.
bool Bild_Einstellungen_Dekodieren(const uint8_t* daten, size_t laenge, Bild_Einstellungen& e);

}  // namespace farnwerk
