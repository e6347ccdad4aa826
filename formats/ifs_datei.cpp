// The classic text IFS format: the parser, the frame fitted around an attractor, import as
// region A and export of the plain-IFS regions.
//
//   Parsing          Token, IFS_Text_Lesen, IFS_Datei_Lesen
//   Frame            IFS_Rahmen_Einpassen
//   Import           Fkt_Liste_Neu, IFS_Importieren
//   Export           IFS_System_Text, IFS_Export_Bauen, IFS_Exportieren
#include "formats/ifs_datei.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "model/bereich_speicher.h"
#include "model/modell.h"
#include "formats/mrfs_datei.h"
#include "geometry/affin.h"
#include "picture/huelle.h"
#include "platform/cp437.h"
#include "platform/dos.h"
#include "platform/zahl_text.h"

namespace farnwerk {

uint8_t IFS_Farbe(int i, int n) {
  // Spread over the colour wheel (64..255), so each part of the picture shows which map drew
  // it; a single map keeps the colour of a new function.
  if (n <= 1) return 128;
  return static_cast<uint8_t>(64 + (i - 1) * 192 / n);
}

namespace {

std::string T(const char* utf8) { return platform::Cp437(utf8); }

// A map of the file as six coefficients: (x, y) -> (a x + b y + e, c x + d y + f).
Affin Aus(const IFS_Abbildung& w) { return {w.a, w.b, w.c, w.d, w.e, w.f}; }

// Parsing --------------------------------------------------------------------------------------

struct Token {
  enum Art { Wort, Auf, Zu, Ende } art;
  std::string_view text;
  int zeile;
};

class Leser {
 public:
  explicit Leser(std::string_view t) : t_(t) {
    if (t_.size() >= 3 && std::memcmp(t_.data(), "\xEF\xBB\xBF", 3) == 0) pos_ = 3;
  }
  Token Naechstes() {
    for (;;) {
      while (pos_ < t_.size() && static_cast<uint8_t>(t_[pos_]) <= ' ') {
        if (t_[pos_] == '\n') ++zeile_;
        ++pos_;
      }
      if (pos_ < t_.size() && t_[pos_] == ';') {
        while (pos_ < t_.size() && t_[pos_] != '\n') ++pos_;
        continue;
      }
      break;
    }
    if (pos_ >= t_.size()) return {Token::Ende, {}, zeile_};
    const char c = t_[pos_];
    if (c == '{' || c == '}') {
      ++pos_;
      return {c == '{' ? Token::Auf : Token::Zu, t_.substr(pos_ - 1, 1), zeile_};
    }
    const size_t start = pos_;
    while (pos_ < t_.size() && static_cast<uint8_t>(t_[pos_]) > ' ' && t_[pos_] != '{' &&
           t_[pos_] != '}' && t_[pos_] != ';')
      ++pos_;
    return {Token::Wort, t_.substr(start, pos_ - start), zeile_};
  }

 private:
  std::string_view t_;
  size_t pos_ = 0;
  int zeile_ = 1;
};

bool Ist_3D_Marke(std::string_view w) {
  if (w.size() != 4 || w[0] != '(' || w[3] != ')') return false;
  return w[1] == '3' && (w[2] == 'd' || w[2] == 'D');
}

bool Zahl(std::string_view w, double& v) {
  if (w.size() > 64) return false;
  if (w.size() > 1 && w[0] == '+' && w[1] != '-') w.remove_prefix(1);
  double x = 0;
  if (!platform::Zahl_Lesen(w, x) || !std::isfinite(x)) return false;
  v = x;
  return true;
}

std::string Zeile(int z) { return "Zeile " + std::to_string(z) + ": "; }

// Turns the numbers of one block into maps, or the reason the system cannot be used.
void Block_Auswerten(IFS_System& sys, bool marke_3d, const std::vector<std::string_view>& worte,
                     const std::vector<int>& zeilen) {
  std::vector<double> zahlen;
  for (size_t i = 0; i < worte.size(); ++i) {
    double v = 0;
    if (!Zahl(worte[i], v)) {
      const std::string w(worte[i].substr(0, 20));
      sys.Fehler = Zeile(zeilen[i]) + T("ungültige Zahl \"") + w + "\"";
      return;
    }
    zahlen.push_back(v);
  }
  const size_t n = zahlen.size();
  if (marke_3d || (n % 7 != 0 && n % 13 == 0)) {
    sys.Fehler = T("3-D-System wird nicht unterstützt");
  } else if (n == 0) {
    sys.Fehler = T("System enthält keine Abbildung");
  } else if (n % 7 != 0) {
    sys.Fehler = T("Zahl der Werte ist kein Vielfaches von 7 (a b c d e f p)");
  } else if (n / 7 > 15) {
    sys.Fehler = T("Mehr als 15 Abbildungen");
  }
  if (!sys.Fehler.empty()) return;
  for (size_t k = 0; k < n; k += 7) {
    const IFS_Abbildung w{zahlen[k], zahlen[k + 1], zahlen[k + 2], zahlen[k + 3],
                          zahlen[k + 4], zahlen[k + 5], zahlen[k + 6]};
    if (w.p < 0) {
      sys.Fehler = T("Negative Wahrscheinlichkeit");
      sys.Abb.clear();
      return;
    }
    sys.Abb.push_back(w);
  }
}

}  // namespace

bool IFS_Text_Lesen(std::string_view text, IFS_Datei& datei, std::string& meldung) {
  if (text.size() > IFS_Max_Dateigroesse) {
    meldung = T("IFS-Datei ist zu groß");
    return false;
  }
  IFS_Datei neu;
  Leser leser(text);
  for (;;) {
    Token t = leser.Naechstes();
    if (t.art == Token::Ende) break;
    if (t.art == Token::Zu) {
      meldung = Zeile(t.zeile) + T("\"}\" ohne \"{\"");
      return false;
    }
    if (t.art == Token::Auf) {
      meldung = Zeile(t.zeile) + T("Name vor \"{\" fehlt");
      return false;
    }
    IFS_System sys;
    sys.Zeile = t.zeile;
    std::string_view name = t.text;
    bool marke_3d = false;
    // A marker may stand apart or stick to the name: "fern (3D) {" or "fern(3D) {".
    if (name.size() > 4 && Ist_3D_Marke(name.substr(name.size() - 4))) {
      marke_3d = true;
      name.remove_suffix(4);
    }
    sys.Name = std::string(name);
    t = leser.Naechstes();
    if (t.art == Token::Wort && Ist_3D_Marke(t.text)) {
      marke_3d = true;
      t = leser.Naechstes();
    }
    if (t.art != Token::Auf) {
      meldung = Zeile(t.zeile) + T("\"{\" nach \"") + sys.Name.substr(0, 20) + T("\" erwartet");
      return false;
    }
    std::vector<std::string_view> worte;
    std::vector<int> zeilen;
    for (;;) {
      t = leser.Naechstes();
      if (t.art == Token::Zu) break;
      if (t.art == Token::Ende || t.art == Token::Auf) {
        meldung = Zeile(t.zeile) + T("\"}\" fehlt in \"") + sys.Name.substr(0, 20) + "\"";
        return false;
      }
      // A block longer than any usable system is not kept whole.
      if (worte.size() <= 15 * 13) {
        worte.push_back(t.text);
        zeilen.push_back(t.zeile);
      }
    }
    Block_Auswerten(sys, marke_3d, worte, zeilen);
    neu.Systeme.push_back(std::move(sys));
  }
  if (neu.Systeme.empty()) {
    meldung = T("IFS-Datei enthält kein System");
    return false;
  }
  datei = std::move(neu);
  return true;
}

bool IFS_Datei_Lesen(const std::string& pfad, IFS_Datei& datei, std::string& meldung) {
  std::vector<uint8_t> d;
  const Einlesen e = Datei_Einlesen(pfad, IFS_Max_Dateigroesse, d);
  if (e != Einlesen::Ok) {
    meldung = T(e == Einlesen::Zu_Gross ? "IFS-Datei ist zu groß" : "Datei kann nicht gelesen werden");
    return false;
  }
  return IFS_Text_Lesen(std::string_view(reinterpret_cast<const char*>(d.data()), d.size()), datei,
                        meldung);
}

// Frame ----------------------------------------------------------------------------------------

bool IFS_Rahmen_Einpassen(const IFS_System& sys, Lin_Koeff& rahmen, std::string& meldung) {
  const size_t n = sys.Abb.size();
  if (n == 0) {
    meldung = T("System enthält keine Abbildung");
    return false;
  }
  // Every map gets a little weight besides its probability, so that the parts of the set that a
  // map of probability 0 reaches are inside the frame too.
  double summe = 0;
  for (const IFS_Abbildung& w : sys.Abb) summe += w.p;
  std::vector<Huellen_Abb> abb;
  for (const IFS_Abbildung& w : sys.Abb)
    abb.push_back({Aus(w), 0, 0, (summe > 0 ? w.p / summe : 1.0 / n) + 0.01 / n});
  // The fixed point of a contraction lies on the attractor, so the box starts with those: they
  // are often its corners, which the chaos game only approaches.
  std::vector<Huellbox> box(1);
  double x = 0, y = 0;
  bool start = false;
  for (const IFS_Abbildung& w : sys.Abb) {
    const double det = (w.a - 1) * (w.d - 1) - w.b * w.c;
    const bool kontraktion = w.a * w.a + w.b * w.b + w.c * w.c + w.d * w.d < 1;  // Frobenius
    if (!kontraktion || det == 0) continue;
    const double fx = (w.b * w.f - w.e * (w.d - 1)) / det;
    const double fy = (w.c * w.e - w.f * (w.a - 1)) / det;
    if (!std::isfinite(fx) || !std::isfinite(fy)) continue;
    box[0].Aufnehmen(fx, fy);
    if (!start) {
      x = fx;
      y = fy;
      start = true;
    }
  }
  // Off the fixed point by a little, so that a repelling one shows as running away.
  x += 1e-6 * (1 + std::fabs(x));
  y += 1e-6 * (1 + std::fabs(y));
  if (!Huellen_Schaetzen(abb, {{x, y}}, 50, IFS_Huellschritte, true, box)) {
    meldung = T("System hat keinen beschränkten Attraktor");
    return false;
  }
  // A square around the box keeps the picture undistorted.
  const Affin q = Quadrat_um(box[0], IFS_Rand);
  rahmen = {q.a, q.b, q.c, q.d, q.e, q.f};
  return true;
}

// Import ---------------------------------------------------------------------------------------

// A fresh list: the numbers 1..n separated by commas, blanks, then "(letter)".
Fkt_Liste Fkt_Liste_Neu(int n, char letter) {
  Fkt_Liste l;
  std::string s;
  for (int i = 1; i <= n; ++i) s += (i > 1 ? "," : "") + std::to_string(i);
  for (int i = 0; i < 37; ++i) l.Zeichen[i] = i < static_cast<int>(s.size()) ? s[i] : ' ';
  l.Zeichen[37] = '(';
  l.Zeichen[38] = letter;
  l.Zeichen[39] = ')';
  return l;
}

bool IFS_Bereich_Bild(const IFS_System& sys, std::vector<uint8_t>& bild, std::string& meldung) {
  if (!sys.Fehler.empty()) {
    meldung = sys.Fehler;
    return false;
  }
  const int n = static_cast<int>(sys.Abb.size());
  if (n == 0 || n > 15) {
    meldung = T(n == 0 ? "System enthält keine Abbildung" : "Mehr als 15 Abbildungen");
    return false;
  }
  Lin_Koeff r;
  if (!IFS_Rahmen_Einpassen(sys, r, meldung)) return false;
  // Convert with the frame as it is stored, so that an export maps back to the file's values.
  const Affin R = Affin_aus(r);
  Affin R_inv;
  if (!Affin_umkehren(R, R_inv)) {
    meldung = T("Rahmen ist entartet");
    return false;
  }

  // The region is built as a tree outside the heap and handed over as its image.
  Bereichs_Rec B;
  B.Buchstabe = 'A';
  B.Name.set(sys.Name);
  B.Kennzeichen = 1;
  B.Rahmen.Koeff = r;
  B.Rahmen.Winkel = 0;
  B.Anzahl_Fkt = static_cast<uint8_t>(n);
  Funktions_Rec fkt[16];
  Lin_Koeff lin[16];
  Fkt_Liste liste[16];
  for (int i = 1; i <= n; ++i) {
    const IFS_Abbildung& w = sys.Abb[i - 1];
    const Affin F = Verkettung(R_inv, Verkettung(Aus(w), R));
    lin[i] = {F.a, F.b, F.c, F.d, F.e, F.f};
    liste[i] = Fkt_Liste_Neu(n, 'A');
    fkt[i].Nummer = static_cast<uint8_t>(i);
    fkt[i].Linear = true;
    fkt[i].Bereich = 'A';
    fkt[i].Lin = &lin[i];
    fkt[i].Winkel = 0;
    fkt[i].Wahrscheinlichkeit = w.p;
    fkt[i].Farbe = IFS_Farbe(i, n);
    fkt[i].Liste = &liste[i];
    B.Funktion[i] = &fkt[i];
  }
  bild.assign(Bild_Puffer, 0);
  bild.resize(Bereich_Bild_Schreiben(B, bild.data()));
  return true;
}

bool IFS_Importieren(const IFS_System& sys, std::string& meldung) {
  std::vector<uint8_t> bild;
  return IFS_Bereich_Bild(sys, bild, meldung) && Modell_Ersetzen({bild}, meldung);
}

// Export ---------------------------------------------------------------------------------------

namespace {

// The shortest decimal that reads back to the real v is stored as. The model keeps 6-byte reals
// (40 significant bits); an exported coefficient is computed from a few such reals of the size
// groesse (the largest of the terms it comes from), so a value within a few of the real's steps
// at that size of 0 is rounding noise: a coefficient that is 0 in the model is written "0", not
// "1.49880108324e-15" or "1.99e-12".
std::string Zahl_Text(double v, double groesse) {
  if (!std::isfinite(v) || v == 0) return "0";  // no "-0"
  int exp2 = 0;
  std::frexp(std::max(std::fabs(v), std::fabs(groesse)), &exp2);  // in [2^(exp2-1), 2^exp2)
  if (std::fabs(v) < std::ldexp(4.0, exp2 - 1 - 39)) return "0";
  const double gespeichert = real(v);
  char buf[40];
  for (int stellen = 1; stellen <= 17; ++stellen) {
    std::snprintf(buf, sizeof buf, "%.*g", stellen, v);
    if (static_cast<double>(real(std::strtod(buf, nullptr))) == gespeichert) break;
  }
  return buf;
}

// A name the parser reads back as one word that is no 3-D marker.
std::string Systemname(const std::string& name, char letter) {
  std::string s;
  for (char c : name) {
    const bool frei = static_cast<uint8_t>(c) <= ' ' || c == '{' || c == '}' || c == ';' ||
                      c == '(' || c == ')';
    s += frei ? '_' : c;
  }
  return s.empty() ? std::string("Bereich_") + letter : s;
}

}  // namespace

std::string IFS_System_Text(const std::string& name, const std::vector<IFS_Abbildung>& abb) {
  std::string s = name + " {\r\n";
  for (const IFS_Abbildung& w : abb) {
    s += " ";
    // The linear part is computed from terms of its own size, the shift also from the frame's.
    const double linear = std::max({std::fabs(w.a), std::fabs(w.b), std::fabs(w.c), std::fabs(w.d)});
    const double schub = std::max({linear, std::fabs(w.e), std::fabs(w.f)});
    for (double v : {w.a, w.b, w.c, w.d}) s += " " + Zahl_Text(v, linear);
    for (double v : {w.e, w.f}) s += " " + Zahl_Text(v, schub);
    s += " " + Zahl_Text(w.p, w.p);
    s += "\r\n";
  }
  return s + "}\r\n";
}

bool IFS_Export_Bauen(IFS_Export& out) {
  out = IFS_Export{};
  // The images of all regions, read as a save reads them.
  std::vector<std::vector<uint8_t>> bilder;
  if (!Modell_Bilder(bilder, out.Meldung)) return false;
  IFS_Export_Aus_Bildern(bilder, out);
  return true;
}

void IFS_Export_Aus_Bildern(const std::vector<std::vector<uint8_t>>& bilder, IFS_Export& out) {
  out = IFS_Export{};
  out.Text = T("; Exportiert von Farnwerk\r\n");
  for (const std::vector<uint8_t>& bild : bilder) {
    const Bereichs_Rec kopf = Bereichs_Rec_Lesen(bild.data());
    const char letter = kopf.Buchstabe;
    std::string grund;
    std::vector<IFS_Abbildung> abb;
    const Affin R = Affin_aus(kopf.Rahmen.Koeff);
    Affin R_inv;
    if (kopf.Anzahl_Fkt == 0) grund = T("keine Funktion");
    uint32_t off = Bild_Kopf;
    for (int i = 1; i <= kopf.Anzahl_Fkt && grund.empty(); ++i) {
      const Funktions_Rec f = Funktions_Rec_Lesen(bild.data() + off);
      if (!f.Linear) {
        grund = T("nichtlinear");
      } else if (f.Bereich != letter) {
        grund = T("Bezug auf ") + f.Bereich;
      } else {
        const Affin F = Affin_aus(Lin_Koeff_Lesen(bild.data() + off + Groesse_Fkt));
        if (!Affin_umkehren(R, R_inv)) {
          grund = T("Rahmen entartet");
        } else {
          const Affin w = Verkettung(R, Verkettung(F, R_inv));
          abb.push_back({w.a, w.b, w.c, w.d, w.e, w.f, f.Wahrscheinlichkeit});
        }
      }
      off += Groesse_Fkt + (f.Linear ? Groesse_Lin : Groesse_NL) + Groesse_Liste;
    }
    const std::string text = IFS_System_Text(Systemname(kopf.Name.str(), letter), abb);
    // What is written must import again: the text is read back and put through the import's
    // own checks (an expanding map has no attractor to fit a frame around, for one).
    if (grund.empty()) {
      IFS_Datei zurueck;
      std::vector<uint8_t> bild;
      std::string warum;
      if (!IFS_Text_Lesen(text, zurueck, warum) || !IFS_Bereich_Bild(zurueck.Systeme[0], bild, warum))
        grund = warum.empty() ? T("nicht wieder lesbar") : warum;
    }
    if (!grund.empty()) {
      out.Ausgelassen.push_back({letter, grund});
      continue;
    }
    out.Text += "\r\n" + text;
    ++out.Systeme;
  }
  if (!out.Ausgelassen.empty()) {
    out.Meldung = T("Nicht exportiert: ");
    for (size_t i = 0; i < out.Ausgelassen.size(); ++i) {
      out.Meldung += (i > 0 ? ", " : "") + std::string(1, out.Ausgelassen[i].Buchstabe) + " (" +
                     out.Ausgelassen[i].Grund + ")";
    }
  }
}

bool IFS_Exportieren(const std::string& pfad, std::string& meldung) {
  if (Anzahl_Bereiche == 0) {
    meldung = T("Kein IFS geladen");
    return false;
  }
  IFS_Export ex;
  if (!IFS_Export_Bauen(ex)) {
    meldung = ex.Meldung;
    return false;
  }
  if (ex.Systeme == 0) {
    meldung = T("Kein Bereich ist exportierbar. ") + ex.Meldung;
    return false;
  }
  int fehler = 0;
  if (!platform::WriteFileAtomically(pfad, ex.Text.data(), ex.Text.size(), &fehler)) {
    meldung = T("Nicht exportiert: ") + platform::WriteFailureText(pfad, fehler);
    return false;
  }
  meldung = ex.Meldung;
  return true;
}

}  // namespace farnwerk
