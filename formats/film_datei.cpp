// Flame animation files and the frames of a film.
#include "formats/film_datei.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "formats/flame_kamera.h"
#include "model/bereich_speicher.h"
#include "picture/abbildung.h"
#include "picture/kamera.h"
#include "platform/cp437.h"

namespace farnwerk {

namespace {

std::string Zahl(double v) {
  char t[40];
  std::snprintf(t, sizeof t, "%.10g", v);
  return t;
}

}  // namespace

bool Flame_Ist_Film(const Flame_Datei& d) {
  return d.Systeme.size() >= 2 &&
         std::all_of(d.Systeme.begin(), d.Systeme.end(), [](const Flame_System& s) { return s.Hat_Zeit; });
}

bool Film_aus_Flammen(const Flame_Datei& d, double fps, Film& film, bool& hat_palette, Flame_Palette& palette,
                      std::string& meldung) {
  using platform::Cp437;
  Film neu;
  neu.fps = fps;
  for (size_t i = 0; i < d.Systeme.size(); ++i) {
    const Flame_System& sys = d.Systeme[i];
    if (sys.Angaben.vorhanden && sys.Angaben.Zwischen) continue;
    const std::string wo = Cp437("Flamme bei Zeit " + Zahl(sys.Zeit) + " (Zeile " + std::to_string(sys.Zeile) + "): ");
    if (!sys.Fehler.empty()) {
      meldung = wo + sys.Fehler;
      return false;
    }
    Flame_Modell fm;
    std::string m;
    if (!Flame_Bilder(sys, fm, m)) {
      meldung = wo + m;
      return false;
    }
    Schluesselbild k;
    k.zeit = sys.Zeit / fps;
    k.bilder = std::move(fm.Bilder);
    k.ausschnitt.gesetzt = true;
    k.ausschnitt.kamera = Kamera_aus_Flame(sys.Kamera);
    k.bild = fm.Ansicht.Bild;
    k.farbtempo = fm.Farbtempo;
    if (sys.Angaben.vorhanden) k.umdrehungen = sys.Angaben.Umdrehungen;
    const size_t vorher = neu.bilder.size();
    if (!Film_Setzen(neu, k, m)) {
      meldung = wo + m;
      return false;
    }
    if (neu.bilder.size() == vorher) {
      meldung = wo + Cp437("eine zweite Flamme zu dieser Zeit");
      return false;
    }
    if (neu.bilder.size() == 1) {
      hat_palette = fm.hat_palette;
      palette = fm.Palette;
    }
  }
  // A loop is written with its first keyframe once more at its return, marked in our note. Only
  // while that flame still is the first one: changed by another program, it is a keyframe of its
  // own. A file without the mark keeps every flame, as the animators draw it, even one that
  // ends where it began.
  if (neu.bilder.size() >= 2) {
    const Schluesselbild& a = neu.bilder.front();
    const Schluesselbild& z = neu.bilder.back();
    const bool gleich = z.bilder == a.bilder && z.bild == a.bild && z.farbtempo == a.farbtempo &&
                        z.ausschnitt.gesetzt == a.ausschnitt.gesetzt &&
                        [&] {
                          std::vector<uint8_t> x, y;
                          Ausschnitt_Kodieren(a.ausschnitt, x);
                          Ausschnitt_Kodieren(z.ausschnitt, y);
                          return x == y;
                        }();
    const auto letzte = std::max_element(d.Systeme.begin(), d.Systeme.end(),
                                         [](const Flame_System& x, const Flame_System& y) { return x.Zeit < y.Zeit; });
    if (letzte->Angaben.vorhanden && letzte->Angaben.Rueckkehr && gleich) {
      const double rueckkehr = z.zeit;
      neu.bilder.pop_back();
      neu.schleife = true;
      neu.schleife_dauer = rueckkehr - neu.bilder.back().zeit;
    }
  }
  film = std::move(neu);
  return true;
}

namespace {

// The regions of keyframe a as the film shows them at z, between a and b (u of the way): the
// frames, linear maps, probabilities and colours of z, the meshes' points moved along from a's
// towards b's. nullopt-like false when a region cannot be read.
bool Zwischen_Bilder(const Schluesselbild& a, const Schluesselbild& b, double u, const Film_Zustand& z,
                     std::vector<std::vector<uint8_t>>& out) {
  out.clear();
  auto koeff = [](const Affin& A) { return Lin_Koeff{real(A.a), real(A.b), real(A.c), real(A.d), real(A.e), real(A.f)}; };
  for (size_t r = 0; r < a.bilder.size() && r < b.bilder.size() && r < z.m.bereiche.size(); ++r) {
    Bereichs_Rec* R = Bereich_Bild_Lesen(a.bilder[r].data(), static_cast<uint32_t>(a.bilder[r].size()));
    Bereichs_Rec* N = Bereich_Bild_Lesen(b.bilder[r].data(), static_cast<uint32_t>(b.bilder[r].size()));
    if (!R || !N) {
      Bereich_Baum_Freigeben(R);
      Bereich_Baum_Freigeben(N);
      return false;
    }
    const Attraktor_Bereich& B = z.m.bereiche[r];
    R->Rahmen.Koeff = koeff(B.rahmen);
    for (int j = 1; j <= R->Anzahl_Fkt && j <= 15; ++j) {
      Funktions_Rec* f = R->Funktion[j];
      const Funktions_Rec* g = j <= N->Anzahl_Fkt ? N->Funktion[j] : nullptr;
      if (!f) continue;
      for (const Attraktor_Fkt& zf : B.fkt) {
        if (zf.nummer != j) continue;
        if (f->Linear && f->Lin) *f->Lin = koeff(zf.lin);
        f->Wahrscheinlichkeit = real(zf.p);
        f->Farbe = zf.farbe;
      }
      if (!f->Linear && f->NL && g && g->NL)
        for (int q = 0; q < 16; ++q) {
          NL_Punkt& P = f->NL->Punkt[q];
          const NL_Punkt& Q = g->NL->Punkt[q];
          P = {P.x + (Q.x - P.x) * u, P.y + (Q.y - P.y) * u};
        }
    }
    std::vector<uint8_t> bild(Bild_Puffer);
    bild.resize(Bereich_Bild_Schreiben(*R, bild.data()));
    out.push_back(std::move(bild));
    Bereich_Baum_Freigeben(R);
    Bereich_Baum_Freigeben(N);
  }
  return out.size() == a.bilder.size();
}

// One flame of the animation file at time zeit (seconds), with our notes added before the end
// of its <farnwerk> element.
bool Flamme_Anhaengen(const std::vector<std::vector<uint8_t>>& bilder, const Bild_Einstellungen& bild,
                      const Farbtempo_Tabelle& tempo, const Kamera& kamera, double zeit, double fps,
                      const std::string& name, const Flame_Palette& palette, const std::string& notiz, std::string& t,
                      std::string& meldung) {
  MRFS_Ansicht ansicht;
  ansicht.Bild = bild;
  Flame_Export ex;
  // The export takes the model's colour speeds: the keyframe's for this flame.
  const Farbtempo_Tabelle vorher = Modell_Farbtempo;
  Modell_Farbtempo = tempo;
  const bool ok = Flame_Text_Bauen(bilder, name, ansicht, Flame_aus_Kamera(kamera), palette, ex, true);
  Modell_Farbtempo = vorher;
  if (!ok) {
    meldung = platform::Cp437("Schlüsselbild bei " + Zahl(zeit) + " s: ") + ex.Meldung;
    return false;
  }
  const size_t anfang = ex.Text.find("<flame ");
  if (anfang == std::string::npos) return false;
  std::string f = ex.Text.substr(anfang);
  f.insert(6, " time=\"" + Zahl(zeit * fps) + "\"");
  const size_t ende = f.rfind("  </farnwerk>");
  if (ende == std::string::npos) return false;
  f.insert(ende, notiz);
  t += f;
  return true;
}

}  // namespace

bool Film_Flame_Text(const Film& film, double fps, const std::string& name, const Flame_Palette& palette, int breite,
                     int hoehe, std::string& text, std::string& meldung) {
  if (film.bilder.empty()) {
    meldung = platform::Cp437("Film ohne Schlüsselbild");
    return false;
  }
  std::string t = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<!-- Exported by Farnwerk -->\n<flames name=\"" + name + "\">\n";
  std::vector<std::pair<double, const Schluesselbild*>> folge;
  for (const Schluesselbild& k : film.bilder) folge.emplace_back(k.zeit, &k);
  if (film.schleife) folge.emplace_back(Film_Ende(film), &film.bilder.front());
  // Whole turns the animators can only follow in steps of less than half a turn: the film's own
  // pictures in between, marked so that we read past them.
  Film_Lauf lauf;
  const bool umdrehungen =
      std::any_of(film.bilder.begin(), film.bilder.end(), [](const Schluesselbild& k) { return !k.umdrehungen.leer(); });
  if (umdrehungen && !Film_Vorbereiten(film, breite, hoehe, lauf, meldung)) return false;
  for (size_t i = 0; i < folge.size(); ++i) {
    const auto& [zeit, k] = folge[i];
    // What the animators cannot say, in our notes: the loop's return, the keyframe's whole turns.
    const bool rueckkehr = film.schleife && i + 1 == folge.size();
    const Film_Umdrehungen& u = k->umdrehungen;
    std::string notiz;
    if (rueckkehr || u.kamera != 0)
      notiz += std::string("    <film") + (rueckkehr ? " return=\"1\"" : "") +
               (!rueckkehr && u.kamera != 0 ? " frame_turns=\"" + std::to_string(u.kamera) + "\"" : "") + "/>\n";
    for (const Film_Umdrehung& d : rueckkehr ? std::vector<Film_Umdrehung>{} : u.karten)
      notiz += "    <turn region=\"" + std::to_string(d.bereich + 1) + "\" function=\"" + std::to_string(d.fkt) +
               "\" count=\"" + std::to_string(d.zahl) + "\"/>\n";
    if (!Flamme_Anhaengen(k->bilder, k->bild, k->farbtempo, Kamera_Einpassen(k->ausschnitt.kamera, breite, hoehe), zeit, fps, name,
                          palette, notiz, t, meldung))
      return false;
    if (rueckkehr || i + 1 == folge.size() || u.leer()) continue;
    // A short way is at most half a turn: with n whole turns more, 2 + 4n steps of a quarter turn.
    int meiste = std::abs(u.kamera);
    for (const Film_Umdrehung& d : u.karten) meiste = std::max(meiste, std::abs(int(d.zahl)));
    const int schritte = 2 + 4 * meiste;
    const double von = zeit, bis = folge[i + 1].first;
    const Schluesselbild& naechstes = *folge[i + 1].second;
    for (int j = 1; j < schritte; ++j) {
      const double uj = double(j) / schritte, tj = von + (bis - von) * uj;
      const Film_Zustand z = Film_Zeitpunkt(lauf, tj);
      std::vector<std::vector<uint8_t>> bilder;
      if (!Zwischen_Bilder(*k, naechstes, uj, z, bilder)) {
        meldung = platform::Cp437("ein Bereich eines Schlüsselbildes ist nicht lesbar");
        return false;
      }
      Farbtempo_Tabelle tempo = Farbtempo_Keine();
      for (const Attraktor_Bereich& B : z.m.bereiche)
        for (const Attraktor_Fkt& f : B.fkt)
          if (B.buchstabe >= 'A' && B.buchstabe <= 'O' && f.nummer >= 1 && f.nummer <= 15)
            tempo[B.buchstabe - 'A'][f.nummer] = f.tempo;
      if (!Flamme_Anhaengen(bilder, z.bild, tempo, z.kamera, tj, fps, name, palette, "    <film between=\"1\"/>\n", t, meldung))
        return false;
    }
  }
  t += "</flames>\n";
  text = std::move(t);
  return true;
}

Render_Ergebnis Film_Bild_Rendern(const Film_Lauf& lauf, int k, double fps, int unschaerfe, const Palette_RGB& palette,
                                  Render_Optionen opt, const std::function<void(Bild_Einstellungen&)>& einstellen,
                                  std::vector<uint8_t>& rgb, bool gemittelt) {
  const int n = std::max(1, unschaerfe);
  const double qualitaet = opt.qualitaet;
  auto eines = [&](double t, std::vector<uint8_t>& out) {
    const Film_Zustand z = Film_Zeitpunkt(lauf, t);
    Render_Optionen o = opt;
    o.bild = z.bild;
    if (einstellen) einstellen(o.bild);
    o.qualitaet = (qualitaet > 0 ? qualitaet : o.bild.qualitaet) / n;
    const Render_Ergebnis e = Attraktor_Rendern(z.m, Abbildung_Kamera(z.m, z.kamera), palette, o, out);
    return e == Render_Ergebnis::Leer ? Render_Ergebnis::Fertig : e;
  };
  if (n == 1) return eines(k / fps, rgb);
  if (!gemittelt) {
    // The sub-frames' samples into one histogram, shaded once at the frame's own settings.
    std::vector<Film_Zustand> z;
    for (int i = 0; i < n; ++i) z.push_back(Film_Zeitpunkt(lauf, (k + (i + 0.5) / n - 0.5) / fps));
    std::vector<Render_Zeitprobe> proben;
    for (const Film_Zustand& s : z) proben.push_back({&s.m, Abbildung_Kamera(s.m, s.kamera)});
    Render_Optionen o = opt;
    o.bild = Film_Zeitpunkt(lauf, k / fps).bild;
    if (einstellen) einstellen(o.bild);
    if (!(qualitaet > 0)) o.qualitaet = o.bild.qualitaet;
    if (const auto e = Attraktor_Rendern_Zeitproben(proben, palette, o, rgb))
      return *e == Render_Ergebnis::Leer ? Render_Ergebnis::Fertig : *e;
  }
  // Sub-frames that cannot share a histogram: each drawn at its share of the quality, averaged.
  std::vector<uint32_t> summe;
  std::vector<uint8_t> teil;
  for (int i = 0; i < n; ++i) {
    const Render_Ergebnis e = eines((k + (i + 0.5) / n - 0.5) / fps, teil);
    if (e != Render_Ergebnis::Fertig) return e;
    if (opt.tiefe == 16) {
      const uint16_t* p = reinterpret_cast<const uint16_t*>(teil.data());
      summe.resize(teil.size() / 2);
      for (size_t j = 0; j < summe.size(); ++j) summe[j] += p[j];
    } else {
      summe.resize(teil.size());
      for (size_t j = 0; j < summe.size(); ++j) summe[j] += teil[j];
    }
  }
  rgb.resize(teil.size());
  if (opt.tiefe == 16) {
    uint16_t* p = reinterpret_cast<uint16_t*>(rgb.data());
    for (size_t j = 0; j < summe.size(); ++j) p[j] = static_cast<uint16_t>((summe[j] + n / 2) / n);
  } else {
    for (size_t j = 0; j < summe.size(); ++j) rgb[j] = static_cast<uint8_t>((summe[j] + n / 2) / n);
  }
  return Render_Ergebnis::Fertig;
}

namespace {

// Where the file name starts.
size_t Namensanfang(const std::string& s) {
  const size_t p = s.find_last_of('/');
  return p == std::string::npos ? 0 : p + 1;
}

}  // namespace

bool Ist_Bildmuster(const std::string& name) { return name.find('%') != std::string::npos; }

bool Bildmuster_Gueltig(const std::string& muster) {
  const size_t anfang = Namensanfang(muster);
  if (muster.find('%') < anfang) return false;
  int umwandlungen = 0;
  for (size_t i = anfang; i < muster.size(); ++i) {
    if (muster[i] != '%') continue;
    if (i + 1 < muster.size() && muster[i + 1] == '%') {
      ++i;
      continue;
    }
    size_t j = i + 1;
    if (j < muster.size() && muster[j] == '0') ++j;
    size_t ziffern = 0;
    while (j < muster.size() && muster[j] >= '0' && muster[j] <= '9') ++j, ++ziffern;
    if (ziffern > 2 || j >= muster.size() || muster[j] != 'd') return false;
    ++umwandlungen;
    i = j;
  }
  return umwandlungen == 1;
}

std::string Bildname(const std::string& muster, int k) {
  if (!Bildmuster_Gueltig(muster)) return "";
  // The pattern was checked to hold one integer conversion and nothing else.
  std::vector<char> t(muster.size() + 64);
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wformat-nonliteral"
  std::snprintf(t.data(), t.size(), muster.c_str(), k);
#pragma GCC diagnostic pop
  return t.data();
}

}  // namespace farnwerk
