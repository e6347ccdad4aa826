// The services behind "Datei", "Optionen" and "Bild": save and load, bad files, defaults,
// export, zoom, meshes, the live picture; and a look at every window over the screen.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <memory>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "formats/png_rezept.h"
#include "dienste_fixture.h"
#include "editing/ruecknehmen.h"
#include "geometry/affin.h"
#include "geometry/rahmen_tab.h"
#include "overlaid/anzeige.h"
#include "overlaid/bild_dienste.h"
#include "overlaid/datei_dienste.h"
#include "overlaid/dialoge.h"
#include "overlaid/ifs_gedit.h"
#include "overlaid/kopfleiste.h"
#include "screen/textfenster.h"
#include "overlaid/optionen.h"
#include "platform/cp437.h"
#include "model/bereich_speicher.h"
#include "formats/mrfs_datei.h"
#include "model/verlauf.h"
#include "platform/dos.h"
#include "platform/backend.h"
#include "platform/contrast.h"
#include "platform/png_rgb.h"
#include "platform/keyboard.h"

namespace farnwerk {
namespace {

namespace fs = std::filesystem;
namespace pf = platform;
using test::Skript;

class Dienste : public test::DiensteTest {
 protected:
  // Clicks the button k of n of the question or message with this line.
  static void Knopf(Skript& s, const std::string& zeile_utf8, int n, int k) {
    const Knopf_Lage b = Frage_Knopf(pf::Cp437(zeile_utf8), n, k);
    s.Klick((b.x0 + b.x1) / 2, (b.y0 + b.y1) / 2);
  }
  static std::vector<uint8_t> Datei(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), {});
  }
  // Position, letter and the coefficients of every function, read from the records.
  static std::string Modell_Text() {
    std::string t;
    for (uint8_t r = 1; r <= Anzahl_Bereiche; ++r) {
      const Bereichs_Rec* B = nullptr;
      if (r == Aktiver_Bereich) B = Arbeitsbereich;
      else if (Bereich_Kopieren(r)) B = Pruefbereich;
      if (B == nullptr) return t + "!";
      t += B->Buchstabe;
      t += ":" + B->Name.str() + ":";
      for (uint8_t j = 1; j <= B->Anzahl_Fkt; ++j) {
        const Funktions_Rec& F = *B->Funktion[j];
        t += F.Linear ? "L" : "N";
        if (F.Linear) t += std::to_string(double(F.Lin->a)) + "," + std::to_string(double(F.Lin->f));
        t += ";";
      }
      t += "|";
    }
    Bereich_Baum_Freigeben(Pruefbereich);
    return t;
  }
};

// Saved, changed, loaded again: the model comes back as saved, nothing is left to undo, the
// frame points stand for every region, and the unsaved flag follows each step.
TEST_F(Dienste, SpeichernUndLadenStelltModellWiederHer) {
  Bereich_Mit_Fkt(2);
  Bereich_Mit_Fkt(1);
  EXPECT_TRUE(Ungespeichert());
  const std::string gespeichert = Modell_Text();
  // A new model asks where it goes (the name offered is taken), then says where it went.
  Skript s;
  s.Taste(pf::kEnter).Taste(pf::kEnter).Setzen();
  ASSERT_TRUE(Datei_Speichern());
  EXPECT_TRUE(pf::ScriptFinished());
  EXPECT_TRUE(fs::exists("ifs/Noname.mfs"));
  EXPECT_FALSE(Ungespeichert());

  Fkt_Hinzufuegen();
  Bereich_Loeschen();
  MouseWeg();
  EXPECT_TRUE(Ungespeichert());
  EXPECT_NE(Modell_Text(), gespeichert);

  ASSERT_TRUE(Datei_Laden_Name("Noname.mfs"));
  EXPECT_EQ(Modell_Text(), gespeichert);
  EXPECT_EQ(Rueck_Art, Art_Modell_Ersetzt);  // loading is a step of its own
  EXPECT_FALSE(Ungespeichert());
  EXPECT_EQ(Rahmen_Slots_belegt(), 2);
  EXPECT_EQ(Rahmen_Eintraege(1), 2);
  EXPECT_EQ(Rahmen_Eintraege(2), 1);
  EXPECT_EQ(Arbeitsbereich->Buchstabe, 'A');
}

// A load with little heap left: the file's regions replace the model, and every one of them gets
// its frame points, though none but the working one could be unpacked beside it.
TEST_F(Dienste, LadenMitKnappemHeapGibtJedemBereichSeinePunkte) {
  Bereich_Mit_Fkt(2);
  Bereich_Mit_Fkt(3);
  Bereich_Mit_Fkt(1);
  std::string meldung;
  ASSERT_TRUE(MRFS_Speichern("ifs/drei.mfs", MRFS_Ansicht{}, meldung)) << meldung;
  const uint32_t n = MaxAvail() - 200;
  void* ballast = Heap_Belegen(n);
  const bool geladen = Datei_Laden_Name("drei.mfs");
  Heap_Freigeben(ballast, n);
  ASSERT_TRUE(geladen);
  ASSERT_EQ(Anzahl_Bereiche, 3);
  EXPECT_EQ(Rahmen_Slots_belegt(), 3);
  EXPECT_EQ(Rahmen_Eintraege(1), 2);
  EXPECT_EQ(Rahmen_Eintraege(2), 3);
  EXPECT_EQ(Rahmen_Eintraege(3), 1);
  EXPECT_NE(Bereichspunkt_X(3, 2), Bereichspunkt_X(3, 0));  // computed, not left at zero
}

// "Speichern" writes to the file the model was loaded from: a copy of another file (so its
// stored name is the other's) is saved into itself, the other file stays as it was, and the
// model keeps its stored name. The window title names the file and marks unsaved changes; the
// save says in one line where it went.
TEST_F(Dienste, SpeichernSchreibtInDieGeladeneDatei) {
  Bereich_Mit_Fkt(1);
  MRFS_Name.set("test1.mfs");
  std::string m;
  ASSERT_TRUE(MRFS_Speichern("ifs/test1.mfs", MRFS_Ansicht{}, m)) << m;
  fs::copy_file("ifs/test1.mfs", "ifs/kopie.mfs");
  const std::vector<uint8_t> test1 = Datei("ifs/test1.mfs");

  ASSERT_TRUE(Datei_Laden_Name("kopie.mfs"));
  EXPECT_EQ(Speicherziel(), "ifs/kopie.mfs");
  EXPECT_EQ(MRFS_Name.str(), "test1.mfs");
  EXPECT_EQ(pf::WindowTitle(), "Farnwerk - kopie.mfs");
  Bereich_Hinzufuegen();
  MouseWeg();
  Titel_Nachfuehren();
  EXPECT_EQ(pf::WindowTitle(), "Farnwerk - kopie.mfs *");

  Skript s;
  s.Taste(pf::kEnter).Setzen();  // the line that says where it went
  ASSERT_TRUE(Datei_Speichern());
  EXPECT_TRUE(pf::ScriptFinished());
  EXPECT_EQ(Letzte_Zeile(), "Gespeichert: kopie.mfs");
  EXPECT_EQ(pf::WindowTitle(), "Farnwerk - kopie.mfs");
  EXPECT_EQ(Datei("ifs/test1.mfs"), test1);
  ASSERT_TRUE(Datei_Laden_Name("kopie.mfs"));
  EXPECT_EQ(Anzahl_Bereiche, 2);
  ASSERT_TRUE(Datei_Laden_Name("test1.mfs"));
  EXPECT_EQ(Anzahl_Bereiche, 1);
}

// "Speichern" notices a file that someone wrote since it was loaded here, and one that is
// write-protected: it asks, and "Nein" leaves the file as it is and the model unsaved. A file
// only touched, or gone, is written without a question.
TEST_F(Dienste, GeaenderteOderGeschuetzteDateiNurNachFrage) {
  struct Fall {
    const char* name;
    std::function<void()> auf_platte;  // what happens to ifs/farn.mfs meanwhile
    const char* frage;                 // nullptr: none
    bool ja;
  };
  const auto fremd = [] {
    std::vector<uint8_t> d = Datei("ifs/farn.mfs");
    std::ofstream("ifs/farn.mfs", std::ios::binary) << std::string(d.begin(), d.end()) << "von B";
  };
  const auto geschuetzt = [] { fs::permissions("ifs/farn.mfs", fs::perms::owner_read, fs::perm_options::replace); };
  const Fall faelle[] = {
      {"GeschriebenNein", fremd, "farn.mfs wurde inzwischen geändert. Überschreiben?", false},
      {"GeschriebenJa", fremd, "farn.mfs wurde inzwischen geändert. Überschreiben?", true},
      {"GleicherInhaltNeueZeit",
       [] {
         const std::vector<uint8_t> d = Datei("ifs/farn.mfs");
         fs::remove("ifs/farn.mfs");
         std::ofstream("ifs/farn.mfs", std::ios::binary) << std::string(d.begin(), d.end());
         fs::last_write_time("ifs/farn.mfs", fs::last_write_time("ifs/farn.mfs") + std::chrono::seconds(5));
       },
       nullptr, true},
      {"GeschuetztNein", geschuetzt, "farn.mfs ist schreibgeschützt. Überschreiben?", false},
      {"GeschuetztJa", geschuetzt, "farn.mfs ist schreibgeschützt. Überschreiben?", true},
      {"Geloescht", [] { fs::remove("ifs/farn.mfs"); }, nullptr, true},
  };
  for (const Fall& f : faelle) {
    SCOPED_TRACE(f.name);
    fs::remove("ifs/farn.mfs");
    Modell_Ersetzen({}, *std::make_unique<std::string>());
    Bereich_Mit_Fkt(1);
    MRFS_Name.set("farn.mfs");
    std::string m;
    ASSERT_TRUE(MRFS_Speichern("ifs/farn.mfs", MRFS_Ansicht{}, m)) << m;
    ASSERT_TRUE(Datei_Laden_Name("farn.mfs"));
    Bereich_Hinzufuegen();  // the change to save
    MouseWeg();
    f.auf_platte();
    const std::vector<uint8_t> vorher = Datei("ifs/farn.mfs");
    Skript s;
    if (f.frage) s.Taste(f.ja ? pf::kEnter : pf::kEsc);
    if (f.ja) s.Taste(pf::kEnter);  // "Gespeichert: farn.mfs"
    s.Setzen();
    std::string gefragt;
    static std::string* zeile;
    zeile = &gefragt;
    Fenster_Beobachter = [](const char* n) {
      // The question, not the line that says where the model went.
      if (std::string(n) == "frage" && Letzte_Zeile().find(pf::Cp437("Überschreiben?")) != std::string::npos)
        *zeile = Letzte_Zeile();
    };
    EXPECT_EQ(Datei_Speichern(), f.ja);
    Fenster_Beobachter = nullptr;
    EXPECT_TRUE(pf::ScriptFinished());
    EXPECT_EQ(gefragt, f.frage ? pf::Cp437(f.frage) : std::string());
    EXPECT_EQ(Ungespeichert(), !f.ja);
    if (f.ja) {
      MRFS_Ansicht a;
      ASSERT_TRUE(MRFS_Laden("ifs/farn.mfs", a, m)) << m;
      EXPECT_EQ(Anzahl_Bereiche, 2);
    } else {
      EXPECT_EQ(Datei("ifs/farn.mfs"), vorher);
    }
    std::error_code ec;
    fs::permissions("ifs/farn.mfs", fs::perms::owner_all, fs::perm_options::replace, ec);
  }
}

// A model from no file of its own (imported, or new) asks where to go at "Speichern": an import
// of farn.ifs offers farn.mfs, and neither an existing farn.mfs nor an older Noname.mfs is
// replaced without "Ja"; declining leaves the model unsaved and "Neu" does not go on.
TEST_F(Dienste, OhneEigeneDateiWirdGefragtStattUeberschrieben) {
  std::ofstream("ifs/farn.ifs") << "farn {\n 0.5 0 0 0.5 0 0 0.5\n 0.5 0 0 0.5 0.5 0 0.5\n}\n";
  std::ofstream("ifs/farn.mfs") << "alt";
  std::ofstream("ifs/Noname.mfs") << "alt";
  ASSERT_TRUE(Datei_Laden_Name("farn.ifs"));
  EXPECT_EQ(Speicherziel(), "");
  EXPECT_EQ(pf::WindowTitle(), "Farnwerk - Unbenannt");
  Skript s;
  s.Taste(pf::kEnter);  // farn.mfs is offered
  s.Taste('n');         // "Datei farn.mfs überschreiben?"
  s.Taste(pf::kEsc);    // asked again: given up
  s.Setzen();
  EXPECT_FALSE(Datei_Speichern());
  EXPECT_TRUE(pf::ScriptFinished());
  EXPECT_EQ(Datei("ifs/farn.mfs").size(), 3u);

  Skript t;
  t.Taste(pf::kEnter);  // "Änderungen speichern?" Ja
  t.Taste(pf::kEnter);  // Noname.mfs is offered
  t.Taste('n');         // not over the older file
  t.Taste(pf::kEsc);
  t.Setzen();
  Datei_Neu();  // nothing changed yet: nothing asked
  Bereich_Mit_Fkt(1);
  Datei_Neu();
  EXPECT_TRUE(pf::ScriptFinished());
  EXPECT_EQ(Anzahl_Bereiche, 1);
  EXPECT_TRUE(Ungespeichert());
  EXPECT_EQ(Datei("ifs/Noname.mfs").size(), 3u);
}

// An import replaces a loaded model but is no file of its own: after an .mfs, an .ifs or a
// .flame import leaves nothing for "Speichern" to write over.
TEST_F(Dienste, ImportNimmtDasSpeicherzielWeg) {
  std::ofstream("ifs/farn.ifs") << "farn {\n 0.5 0 0 0.5 0 0 0.5\n 0.5 0 0 0.5 0.5 0 0.5\n}\n";
  std::ofstream("ifs/farn.flame")
      << "<flame name=\"farn\"><xform weight=\"1\" linear=\"1\" coefs=\"0.5 0 0 0.5 0 0\"/>"
         "<xform weight=\"1\" linear=\"1\" coefs=\"0.5 0 0 0.5 1 0\"/></flame>\n";
  Bereich_Mit_Fkt(1);
  std::string m;
  ASSERT_TRUE(MRFS_Speichern("ifs/alt.mfs", MRFS_Ansicht{}, m)) << m;
  for (const char* datei : {"farn.ifs", "farn.flame"}) {
    SCOPED_TRACE(datei);
    ASSERT_TRUE(Datei_Laden_Name("alt.mfs"));
    EXPECT_EQ(Speicherziel(), "ifs/alt.mfs");
    ASSERT_TRUE(Datei_Laden_Name(datei));
    EXPECT_EQ(Speicherziel(), "");
    EXPECT_EQ(pf::WindowTitle(), "Farnwerk - Unbenannt");
  }
}

struct Kaputt_Fall {
  const char* name;
  std::vector<uint8_t> inhalt;
};
class Kaputte_Datei : public Dienste, public ::testing::WithParamInterface<Kaputt_Fall> {};

// A file that fails a check changes nothing and says so in one window.
TEST_P(Kaputte_Datei, AendertNichtsUndMeldet) {
  Bereich_Mit_Fkt(1);
  const std::string vorher = Modell_Text();
  { std::ofstream("ifs/kaputt.mfs", std::ios::binary).write(
        reinterpret_cast<const char*>(GetParam().inhalt.data()), GetParam().inhalt.size()); }
  std::string meldung_gesehen;
  Fenster_Beobachter = [](const char* f) { EXPECT_STREQ(f, "frage"); };
  Skript s;
  s.Taste(pf::kEnter).Setzen();
  EXPECT_FALSE(Datei_Laden_Name("kaputt.mfs"));
  Fenster_Beobachter = nullptr;
  EXPECT_TRUE(pf::ScriptFinished());
  EXPECT_EQ(Modell_Text(), vorher);
}

std::vector<uint8_t> Gueltig_Dann(size_t abschneiden, int kippen) {
  std::vector<uint8_t> d = {'F', 'W', 'M', 'R', 1, 0};
  d.resize(40, 0);
  d.resize(d.size() - std::min(abschneiden, d.size()));
  if (kippen >= 0 && static_cast<size_t>(kippen) < d.size()) d[kippen] ^= 0x5A;
  return d;
}

const Kaputt_Fall kKaputt[] = {
    {"Leer", {}},
    {"Fremd", {'h', 'a', 'l', 'l', 'o', '\n'}},
    {"Kurz", Gueltig_Dann(30, -1)},
    {"Pruefsumme", Gueltig_Dann(0, 12)},
};
INSTANTIATE_TEST_SUITE_P(Faelle, Kaputte_Datei, ::testing::ValuesIn(kKaputt),
                         [](const auto& i) { return std::string(i.param.name); });

// A save that cannot be written leaves the model marked unsaved and says so.
TEST_F(Dienste, FehlgeschlagenesSpeichernMeldetUndBleibtUngespeichert) {
  Bereich_Mit_Fkt(1);
  fs::create_directories("ifs/Noname.mfs");  // a folder where the file should go
  Skript s;
  s.Taste(pf::kEnter);        // the name offered
  s.Taste('j');               // "überschreiben?"
  s.Taste(pf::kEnter).Setzen();  // the message naming the cause
  EXPECT_FALSE(Datei_Speichern());
  EXPECT_EQ(Speicherziel(), "");
  EXPECT_TRUE(pf::ScriptFinished());
  EXPECT_TRUE(Ungespeichert());
  EXPECT_TRUE(fs::is_directory("ifs/Noname.mfs"));
}

// A "Speichern unter…" that cannot be written keeps the model's name and the file "Speichern"
// writes to: the next save goes where the work came from, not to the name that failed.
TEST_F(Dienste, FehlgeschlagenesSpeichernUnterBehaeltNamenUndZiel) {
  Bereich_Mit_Fkt(1);
  MRFS_Name.set("alt.mfs");
  std::string m;
  ASSERT_TRUE(MRFS_Speichern("ifs/alt.mfs", MRFS_Ansicht{}, m)) << m;
  ASSERT_TRUE(Datei_Laden_Name("alt.mfs"));
  Bereich_Hinzufuegen();
  fs::create_directories("ifs/neu.mfs");  // a folder where the file should go
  Skript s;
  s.Tippe("neu").Taste(pf::kEnter);
  s.Taste('j');                  // "überschreiben?"
  s.Taste(pf::kEnter);           // the message naming the cause
  s.Taste(pf::kEnter).Setzen();  // "Gespeichert: alt.mfs"
  EXPECT_FALSE(Datei_Speichern_Unter());
  EXPECT_EQ(MRFS_Name.str(), "alt.mfs");
  EXPECT_EQ(Speicherziel(), "ifs/alt.mfs");
  EXPECT_TRUE(Ungespeichert());
  ASSERT_TRUE(Datei_Speichern());
  EXPECT_TRUE(pf::ScriptFinished());
  EXPECT_EQ(Letzte_Zeile(), "Gespeichert: alt.mfs");
  MRFS_Ansicht a;
  ASSERT_TRUE(MRFS_Laden("ifs/alt.mfs", a, m)) << m;
  EXPECT_EQ(Anzahl_Bereiche, 2);
  EXPECT_EQ(MRFS_Name.str(), "alt.mfs");
}

// The question before changes are thrown away: "Nein" goes on, "Abbrechen" does not, "Ja"
// saves first; without changes nothing is asked.
TEST_F(Dienste, NeuFragtVorDemVerwerfen) {
  Skript leer;
  leer.Setzen();
  Datei_Neu();  // nothing to ask
  EXPECT_TRUE(pf::ScriptFinished());

  Bereich_Mit_Fkt(1);
  Skript s;
  Knopf(s, "Änderungen speichern?", 3, 2);
  s.Setzen();
  Datei_Neu();
  EXPECT_EQ(Anzahl_Bereiche, 1);

  Skript t;
  t.Position(mx, my);
  Knopf(t, "Änderungen speichern?", 3, 0);
  t.Taste(pf::kEnter).Taste(pf::kEnter);  // the name offered; "Gespeichert: ..."
  t.Setzen();
  Datei_Neu();
  EXPECT_EQ(Anzahl_Bereiche, 0);
  EXPECT_TRUE(fs::exists("ifs/Noname.mfs"));
  EXPECT_FALSE(Ungespeichert());
  EXPECT_EQ(Rahmen_Slots_belegt(), 0);
}

// "Speichern unter…" takes the typed name with its extension; an unusable name is refused
// with a message and asked again.
TEST_F(Dienste, SpeichernUnterMitGeprueftemNamen) {
  Bereich_Mit_Fkt(1);
  // The default opens selected: what is typed replaces it.
  Skript s;
  s.Tippe(".x").Taste(pf::kEnter);    // hidden name: refused
  s.Taste(pf::kEnter);                // the message
  s.Tippe("farn").Taste(pf::kEnter);  // the default is offered again
  s.Taste(pf::kEnter);                // "Gespeichert: farn.mfs"
  s.Setzen();
  EXPECT_TRUE(Datei_Speichern_Unter());
  EXPECT_TRUE(pf::ScriptFinished());
  EXPECT_EQ(MRFS_Name.str(), "farn.mfs");
  EXPECT_TRUE(fs::exists("ifs/farn.mfs"));
  EXPECT_EQ(Ladbare_Dateien(), std::vector<std::string>{"farn.mfs"});
}

// Names typed over the offered default, through the save and export dialogs: what the line
// gives, the extension added only when none was typed, a different one refused with a message.
TEST_F(Dienste, DateinamenDerDialogeMitIhrenEndungen) {
  struct Fall {
    const char* name;
    bool exportieren;
    std::vector<std::string> eingaben;  // each ended with Enter; after a refusal, the message
    const char* datei;                  // in ifs/ (CP437)
    int meldungen;
    const char* gekuerzt = nullptr;     // the model's own shortened copy of a long name
  };
  const std::string lang = "farn_mit_einem_langen_namen_wie_ihn_menschen_tippen_0123456789.mfs";
  const std::string gruen = pf::Cp437("Grün.mfs");
  const Fall faelle[] = {
      {"a flame name of more than twelve", true, {"farnbild.flame"}, "farnbild.flame", 0},
      {"a name of 67 characters, whole on disk", false, {lang}, lang.c_str(), 0, "farn_mit.mfs"},
      {"umlauts in a file name", false, {gruen}, gruen.c_str(), 0},
      {"test1 over Noname.mfs", false, {"test1"}, "test1.mfs", 0},
      {"viele.ifs for an export", true, {"viele.ifs"}, "viele.ifs", 0},
      {"minus in a name", false, {"farn-2"}, "farn-2.mfs", 0},
      {"an extension in capitals", true, {"GROSS.IFS"}, "GROSS.IFS", 0},
      {"another extension is refused", false, {"farn.ifs", "farn"}, "farn.mfs", 1},
      {"so is .mfs for an export", true, {"x.mfs", "x"}, "x.ifs", 1},
  };
  for (const Fall& f : faelle) {
    SCOPED_TRACE(f.name);
    Bereich_Mit_Fkt(1);
    MRFS_Name.set("Noname.mfs");
    Skript s;
    for (size_t k = 0; k < f.eingaben.size(); ++k) {
      if (k > 0) s.Taste(pf::kEnter);  // the message
      s.Tippe(f.eingaben[k]).Taste(pf::kEnter);
    }
    s.Taste(pf::kEnter);  // "Gespeichert: ..." or "Exportiert: ..."
    s.Setzen();
    static int meldungen = 0;
    meldungen = 0;
    Fenster_Beobachter = [](const char* fenster) { meldungen += std::string(fenster) == "frage"; };
    if (f.exportieren)
      Datei_Exportieren();
    else
      EXPECT_TRUE(Datei_Speichern_Unter());
    Fenster_Beobachter = nullptr;
    EXPECT_TRUE(pf::ScriptFinished());
    EXPECT_EQ(meldungen, f.meldungen + 1);
    const std::string zusatz = f.gekuerzt ? pf::Cp437(" (im Modell gekürzt: ") + f.gekuerzt + ")" : "";
    EXPECT_EQ(Letzte_Zeile(), std::string(f.exportieren ? "Exportiert: " : "Gespeichert: ") + f.datei + zusatz);
    if (f.gekuerzt) EXPECT_EQ(MRFS_Name.str(), f.gekuerzt);
    // On disk in UTF-8, listed again in CP437.
    const fs::path auf_platte = fs::path("ifs") / pf::Utf8FromCp437(f.datei);
    EXPECT_TRUE(fs::exists(auf_platte));
    const std::vector<std::string> namen = Ladbare_Dateien();
    EXPECT_NE(std::find(namen.begin(), namen.end(), f.datei), namen.end());
    fs::remove(auf_platte);
  }
}

TEST(Dateiname, EndungenDesDialogs) {
  struct Fall {
    const char* ein;
    const char* aus;     // "" when refused
    const char* fehler;  // UTF-8
  };
  const std::vector<std::string> endungen = {".ifs", ".flame"};
  const Fall faelle[] = {
      {"farn", "farn.ifs", ""},
      {"farn.flame", "farn.flame", ""},
      {"farn.FLAME", "farn.FLAME", ""},
      {"a.b.ifs", "a.b.ifs", ""},
      {"farn.mfs", "", "Die Endung muss .ifs oder .flame sein"},
      {"farn.", "", "Die Endung muss .ifs oder .flame sein"},
      {"farn/x", "", "Ungültiger Dateiname: nur Buchstaben, Ziffern, . _ -"},
      // As long as the file system takes: 255 bytes as written there (UTF-8).
      {"farnbild.flame", "farnbild.flame", ""},
      {"farn_mit_einem_langen_namen_wie_ihn_menschen_tippen_0123456789", "farn_mit_einem_langen_namen_wie_ihn_menschen_tippen_0123456789.ifs", ""},
      {"Grün", "Grün.ifs", ""},
  };
  const std::string lang251(251, 'x'), lang252(252, 'x');
  const std::string umlaute(127, 'x');  // each ü is two bytes on disk
  struct Lang {
    std::string ein;
    bool ok;
  };
  auto Mal = [](const std::string& t, int n) {
    std::string r;
    for (int k = 0; k < n; ++k) r += t;
    return r;
  };
  const std::string ue = pf::Cp437("ü");
  // With ".ifs": 251 + 4 = 255 bytes fit, one more does not; 127 + 2 * 62 + 4 = 255 likewise.
  const Lang lange[] = {{lang251, true}, {lang252, false}, {umlaute + Mal(ue, 62), true},
                        {umlaute + Mal(ue, 63), false}};
  for (const Lang& l : lange) {
    std::string t = l.ein, fehler;
    EXPECT_EQ(Dateiname_Pruefen(t, endungen, &fehler), l.ok) << l.ein.size();
    if (!l.ok) EXPECT_EQ(fehler, pf::Cp437("Dateiname zu lang: höchstens 255 Zeichen"));
  }
  for (const Fall& f : faelle) {
    SCOPED_TRACE(f.ein);
    std::string s = pf::Cp437(f.ein), fehler;
    EXPECT_EQ(Dateiname_Pruefen(s, endungen, &fehler), *f.aus != 0);
    if (*f.aus != 0) {
      EXPECT_EQ(s, pf::Cp437(f.aus));
      EXPECT_EQ(fehler, "");
    } else {
      EXPECT_EQ(s, pf::Cp437(f.ein));
      EXPECT_EQ(fehler, pf::Cp437(f.fehler));
    }
  }
  std::string s = "farn.txt", fehler;
  EXPECT_FALSE(Dateiname_Pruefen(s, {".mfs"}, &fehler));
  EXPECT_EQ(fehler, "Die Endung muss .mfs sein");
}

TEST(Dateiname, NurEinfacheNamenImVerzeichnis) {
  struct Fall {
    const char* ein;
    bool ok;
    const char* aus;
  };
  const Fall faelle[] = {{"farn", true, "farn.mfs"}, {"Farn.MFS", true, "Farn.MFS"},
                         {"a b", true, "ab.mfs"},    {"../x", false, ""},
                         {"a/b", false, ""},         {".x", false, ""},
                         {"", false, ""},            {"abcdefghi.mfs", true, "abcdefghi.mfs"},
                         {"x..y", false, ""},        {"n\xe4me", false, ""}};
  for (const Fall& f : faelle) {
    std::string s = f.ein;
    EXPECT_EQ(Dateiname_Pruefen(s, {".mfs"}), f.ok) << f.ein;
    if (f.ok) {
      EXPECT_EQ(s, f.aus);
    }
  }
}

// Classic .ifs: a file of two systems lists them; the chosen one becomes region A.
TEST_F(Dienste, IfsDateiListetSystemeUndLaedtDasGewaehlte) {
  std::ofstream("ifs/zwei.ifs") << "eins {\n 0.5 0 0 0.5 0 0 0.5\n 0.5 0 0 0.5 0.5 0 0.5\n}\n"
                                   "zwei {\n 0.5 0 0 0.5 0 0 0.3\n 0.5 0 0 0.5 0.5 0 0.3\n"
                                   " 0.5 0 0 0.5 0.25 0.5 0.4\n}\n";
  const Liste_Lage l = Liste_Lage_Holen();
  Skript s;
  s.Klick(l.x0 + 40, l.zeile_y0 + Menue_Zeilenhoehe + 5).Setzen();
  ASSERT_TRUE(Datei_Laden_Name("zwei.ifs"));
  EXPECT_TRUE(pf::ScriptFinished());
  ASSERT_EQ(Anzahl_Bereiche, 1);
  EXPECT_EQ(Arbeitsbereich->Buchstabe, 'A');
  EXPECT_EQ(Arbeitsbereich->Anzahl_Fkt, 3);
  EXPECT_EQ(MRFS_Name.str(), "zwei.mfs");
  EXPECT_EQ(Rahmen_Eintraege(1), 3);
}

// A flame through the export dialog and back through the load list: the same regions and
// functions, the view of the export, nothing unsaved.
TEST_F(Dienste, FlameExportUndLadenStelltModellUndAnsichtWiederHer) {
  Bereich_Mit_Fkt(3);
  Arbeitsbereich->Funktion[2]->Farbe = 200;
  Massstab = 1.5;
  Scroll_X = 20;
  Scroll_Y = -7;
  const std::string vorher = Modell_Text();
  Skript s;
  s.Tippe("farn.flame").Taste(pf::kEnter);
  s.Taste(pf::kEnter);  // the line that says where it went
  s.Setzen();
  Datei_Exportieren();
  EXPECT_TRUE(pf::ScriptFinished());
  EXPECT_EQ(Letzte_Zeile(), "Exportiert: farn.flame");
  ASSERT_TRUE(fs::exists("ifs/farn.flame"));
  const std::vector<std::string> namen = Ladbare_Dateien();
  EXPECT_NE(std::find(namen.begin(), namen.end(), "farn.flame"), namen.end());

  Fkt_Hinzufuegen();
  Massstab = 1;
  Scroll_X = Scroll_Y = 0;
  ASSERT_TRUE(Datei_Laden_Name("farn.flame"));
  EXPECT_EQ(Modell_Text(), vorher);
  EXPECT_EQ(Arbeitsbereich->Funktion[2]->Farbe, 200);
  EXPECT_EQ(double(Massstab), 1.5);
  EXPECT_EQ(Scroll_X, 20);
  EXPECT_EQ(Scroll_Y, -7);
  EXPECT_EQ(MRFS_Name.str(), "farn.mfs");
  EXPECT_FALSE(Ungespeichert());
  EXPECT_EQ(Rahmen_Eintraege(1), 3);
}

// A file of several flames lists them; a refused one says why in a message and leaves the
// model; another program's flame comes in with the view of its camera's middle.
TEST_F(Dienste, FlameDateiListetFlammenUndLaedtDieGewaehlte) {
  std::ofstream("ifs/zwei.flame")
      << "<flames>\n"
         "<flame name=\"eins\" size=\"400 400\" center=\"1 -0.5\" scale=\"200\">\n"
         " <xform weight=\"1\" linear=\"1\" coefs=\"0.5 0 0 0.5 0 0\"/>\n"
         " <xform weight=\"1\" linear=\"1\" coefs=\"0.5 0 0 0.5 1 0\"/>\n"
         "</flame>\n"
         "<flame name=\"zwei\"><xform weight=\"1\" swirl=\"1\" coefs=\"1 0 0 1 0 0\"/></flame>\n"
         "</flames>\n";
  Bereich_Mit_Fkt(1);
  const std::string vorher = Modell_Text();
  const Liste_Lage l = Liste_Lage_Holen();
  Skript s;
  s.Klick(l.x0 + 40, l.zeile_y0 + Menue_Zeilenhoehe + 5);  // "zwei (...)"
  s.Taste(pf::kEnter);                                      // the message saying why
  s.Setzen();
  EXPECT_FALSE(Datei_Laden_Name("zwei.flame"));
  EXPECT_TRUE(pf::ScriptFinished());
  EXPECT_EQ(Modell_Text(), vorher);

  Skript t;
  t.Position(mx, my).Klick(l.x0 + 40, l.zeile_y0 + 5).Setzen();
  ASSERT_TRUE(Datei_Laden_Name("zwei.flame"));
  EXPECT_TRUE(pf::ScriptFinished());
  ASSERT_EQ(Anzahl_Bereiche, 1);
  EXPECT_EQ(Arbeitsbereich->Anzahl_Fkt, 2);
  EXPECT_EQ(Arbeitsbereich->Name.str(), "eins");
  // Two units of the flame across the work area, its centre (1, 0.5) in the middle.
  EXPECT_NEAR(double(Massstab), 0.5 * 550 / 549, 1e-9);
  EXPECT_NEAR(Arbeit_Breite() * double(Massstab) * 1.0 - Scroll_X, Arbeit_Breite() / 2, 1);
  EXPECT_NEAR(-Arbeit_Hoehe() * double(Massstab) * 0.5 + Arbeit_Hoehe() + Scroll_Y, Arbeit_Hoehe() / 2, 1);
}

// "Vorgaben speichern": the working region's frame and the active function's coefficients
// become an 89-byte Defaults.def.
TEST_F(Dienste, VorgabenSpeichernSchreibtDenDatensatz) {
  Vorgaben_Speichern();  // no region: nothing to take them from
  EXPECT_FALSE(fs::exists("Defaults.def"));
  Bereich_Mit_Fkt(1);
  Arbeitsbereich->Rahmen.Koeff.e = real(0.125);
  Arbeitsbereich->Funktion[1]->Lin->a = real(0.75);
  Vorgaben_Speichern();
  const std::vector<uint8_t> d = Datei("Defaults.def");
  ASSERT_EQ(d.size(), Groesse_Vorgaben);
  const Vorgaben_Rec v = Vorgaben_Lesen(d.data());
  EXPECT_EQ(double(v.Def_Rahmen.Koeff.e), 0.125);
  EXPECT_EQ(double(v.Def_Lin.a), 0.75);
  EXPECT_EQ(double(Vorgaben.Def_Lin.a), 0.75);

  // A file that cannot be written says why, and the defaults in force stay.
  fs::remove("Defaults.def");
  fs::create_directory("Defaults.def");
  Arbeitsbereich->Funktion[1]->Lin->a = real(0.5);
  Skript s;
  s.Taste(pf::kEnter).Setzen();
  Vorgaben_Speichern();
  EXPECT_TRUE(pf::ScriptFinished());
  EXPECT_EQ(Letzte_Zeile(), pf::Cp437("Defaults.def nicht geschrieben: dort steht ein Verzeichnis"));
  EXPECT_EQ(double(Vorgaben.Def_Lin.a), 0.75);

  // A mesh as the active function: only the frame is taken.
  fs::remove("Defaults.def");
  ASSERT_TRUE(Nichtlinear_Machen());
  Arbeitsbereich->Rahmen.Koeff.e = real(0.25);
  Vorgaben_Speichern();
  const Vorgaben_Rec w = Vorgaben_Lesen(Datei("Defaults.def").data());
  EXPECT_EQ(double(w.Def_Rahmen.Koeff.e), 0.25);
  EXPECT_EQ(double(w.Def_Lin.a), 0.75);
}

// Export names what it leaves out: a region with a reference to another region.
TEST_F(Dienste, ExportNenntAusgelasseneBereiche) {
  Bereich_Mit_Fkt(1);
  Bereich_Mit_Fkt(1);
  Arbeitsbereich->Funktion[1]->Bereich = 'A';
  std::string zeile;
  Fenster_Beobachter = [](const char*) {};
  Skript s;
  s.Taste(pf::kEnter);  // the default name
  s.Taste(pf::kEnter);  // the message naming region B
  s.Setzen();
  Datei_Exportieren();
  Fenster_Beobachter = nullptr;
  EXPECT_TRUE(pf::ScriptFinished());
  EXPECT_TRUE(fs::exists("ifs/Noname.ifs"));
}

// Zoom keeps the work area's centre where it is on the screen and doubles every frame
// vector; zooming back restores the pan exactly.
TEST_F(Dienste, ZoomBehaeltDieMitte) {
  Bereich_Mit_Fkt(1);
  Scroll_X = 40;
  Scroll_Y = -20;
  const double W = Arbeit_Breite(), H = Arbeit_Hoehe();
  const double Xc = W / 2 + Scroll_X, Yc = H / 2 + Scroll_Y;  // the centre in frame units
  const double x0 = Bereichspunkt_X(1, 0), y0 = Bereichspunkt_Y(1, 0);
  ASSERT_TRUE(Zoomen(2));
  EXPECT_EQ(double(Massstab), 2.0);
  EXPECT_DOUBLE_EQ(Bereichspunkt_X(1, 0), 2 * x0);
  EXPECT_NEAR(W / 2 + Scroll_X, 2 * Xc, 0.5);
  EXPECT_NEAR(H / 2 + Scroll_Y, 2 * Yc, 0.5);
  ASSERT_TRUE(Zoomen(0.5));
  EXPECT_EQ(Scroll_X, 40);
  EXPECT_EQ(Scroll_Y, -20);
  EXPECT_DOUBLE_EQ(Bereichspunkt_X(1, 0), x0);
  EXPECT_DOUBLE_EQ(Bereichspunkt_Y(1, 0), y0);
  // The limits refuse and change nothing.
  Massstab = real(Massstab_Max);
  EXPECT_FALSE(Zoomen(2));
  EXPECT_EQ(double(Massstab), Massstab_Max);
}

// "Nichtlinear machen": mesh point 4 * row + column is the image of (column/3, row/3); undo
// kind 4 gives the linear coefficients back.
TEST_F(Dienste, NichtlinearMachenUndRuecknehmen) {
  Bereich_Mit_Fkt(1);
  Funktions_Rec& F = *Arbeitsbereich->Funktion[1];
  F.Lin->b = real(0.25);
  Verlauf_Schritt();  // a gesture of its own
  const Lin_Koeff K = *F.Lin;
  ASSERT_TRUE(Nichtlinear_Machen());
  ASSERT_FALSE(F.Linear);
  ASSERT_NE(F.NL, nullptr);
  EXPECT_EQ(F.Lin, nullptr);
  EXPECT_EQ(Rueck_Art, 4);
  const Affin A = Affin_aus(K);
  for (int k = 0; k < 16; ++k) {
    const Rahmen_Punkt p = Abbilden(A, (k % 4) / 3.0, (k / 4) / 3.0);
    EXPECT_DOUBLE_EQ(F.NL->Punkt[k].x, p.x) << k;
    EXPECT_DOUBLE_EQ(F.NL->Punkt[k].y, p.y) << k;
  }
  EXPECT_FALSE(Nichtlinear_Machen());  // already a mesh
  Ruecknehmen();
  MouseWeg();
  ASSERT_TRUE(Arbeitsbereich->Funktion[1]->Linear);
  EXPECT_EQ(double(Arbeitsbereich->Funktion[1]->Lin->b), 0.25);
}

// "Neue Fkt. nichtlinear" makes the next addition a mesh at once, with no idle pass between;
// the entry then reads "Neue Fkt. linear" and switches back.
TEST_F(Dienste, NeueFunktionNichtlinearHatIhrGitterSofort) {
  Bereich_Mit_Fkt(0);
  const Menue_Lage l = Menue_Lage_Von(2, 8);
  Skript s;
  s.Klick(l.x0 + 40, Menue_Zeile_Y(l, 8) + 8);
  s.Setzen();
  Optionen_Menue();
  ASSERT_EQ(Neu_Linear, 0);
  Fkt_Hinzufuegen();
  MouseWeg();
  const Funktions_Rec& F = *Arbeitsbereich->Funktion[1];
  EXPECT_FALSE(F.Linear);
  ASSERT_NE(F.NL, nullptr);
  EXPECT_EQ(F.Lin, nullptr);
  EXPECT_TRUE(Rahmen_Tab[1].NL_Gitter[1]);
  Skript t;
  t.Position(mx, my).Bewege(5, 0);  // a click with no motion before it would open nothing
  t.Klick(l.x0 + 40, Menue_Zeile_Y(l, 8) + 8);
  t.Setzen();
  Optionen_Menue();
  EXPECT_EQ(Neu_Linear, 1);
}

// "Buchstaben ein" shows every frame's letter, "Buchstaben aus" takes them away again; the work
// area is drawn anew each time.
TEST_F(Dienste, BuchstabenEinUndAus) {
  Bereich_Mit_Fkt(0);
  const Menue_Lage l = Menue_Lage_Von(2, 8);
  const test::Rect arbeit{Arbeit_Links + 1, Kopf_Hoehe + 1, x - 1, y - Streifen - 1};
  const int ohne = test::CountIndex(arbeit, 185);
  for (const bool an : {true, false}) {
    SCOPED_TRACE(an);
    Skript s;
    s.Position(mx, my).Bewege(5, 0).Klick(l.x0 + 40, Menue_Zeile_Y(l, 4) + 8);
    s.Setzen();
    Optionen_Menue();
    EXPECT_EQ(Rahmen_Buchstaben, an);
    // The working region's letter in its frame's colour, or none.
    if (an)
      EXPECT_GT(test::CountIndex(arbeit, 185), ohne + 20);
    else
      EXPECT_EQ(test::CountIndex(arbeit, 185), ohne);
  }
}

// The live picture shows in the picture layer through the work area's background only, rests
// once it has its samples, survives a redraw, starts again when the model or the settings
// change, and goes away when switched off.
TEST_F(Dienste, LebendesBildUnterDenRahmen) {
  Bereich_Mit_Fkt(3);
  Arbeitsbereich->Funktion[2]->Lin->e = real(0.5);
  Arbeitsbereich->Funktion[3]->Lin->f = real(0.5);
  // Colours the start-up palette shows (its upper entries are black until a table is loaded).
  Arbeitsbereich->Funktion[1]->Farbe = 14;
  Arbeitsbereich->Funktion[2]->Farbe = 4;
  Arbeitsbereich->Funktion[3]->Farbe = 10;
  Punkte_Neu_Aufbauen();
  Arbeitsfeld_Neu_Zeichnen();
  const std::vector<uint8_t> vorher = Bildschirm();
  MouseHer();
  Attraktor_Schalten(true);
  const auto bis_ruhe = test::Bild_Bis_Ruhe;
  bis_ruhe();
  EXPECT_TRUE(Bild_Ruht());
  EXPECT_GT(Bild_Pixel(), 200u);
  MouseWeg();
  // The indexed screen is untouched; what the window shows differs only where it has colour 0,
  // inside the work area.
  EXPECT_EQ(Bildschirm(), vorher);
  ASSERT_TRUE(pf::PictureLayerOn());
  long bild = 0;
  for (int yy = 0; yy < 600; ++yy)
    for (int xx = 0; xx < 800; ++xx) {
      const uint8_t a = vorher[yy * 800 + xx];
      if (pf::ShownArgb(xx, yy) == pf::PaletteArgb(a)) continue;
      ASSERT_EQ(a, 0) << "drawn over a frame at " << xx << "," << yy;
      ASSERT_TRUE(xx > Arbeit_Links && yy > Kopf_Hoehe && yy < y - Streifen) << xx << "," << yy;
      ++bild;
    }
  EXPECT_GT(bild, 200);
  pf::WriteShownScreenPng(test::TestOutputDir() + "/lebendes_bild.png");
  // A redraw of the work area leaves the picture in its layer.
  Arbeitsfeld_Neu_Zeichnen();
  EXPECT_EQ(Bildschirm(), vorher);
  MouseHer();
  Bild_Leerlauf();
  EXPECT_TRUE(Bild_Ruht());
  EXPECT_TRUE(pf::PictureLayerOn());
  // A change of the model starts it again.
  const uint64_t sig = Bild_Signatur();
  Arbeitsbereich->Funktion[1]->Farbe = 9;
  EXPECT_NE(Bild_Signatur(), sig);
  Bild_Leerlauf();
  EXPECT_FALSE(Bild_Ruht());
  bis_ruhe();
  // So does a change of the settings: another background colour shows at once.
  Bild_Einstellungen e = Bild_Einstellungen_Jetzt();
  e.hintergrund = Bild_Hintergrund::Farbe;
  e.hg_r = 1;
  e.hg_g = 2;
  e.hg_b = 3;
  Bild_Einstellungen_Setzen(e);
  Bild_Leerlauf();
  EXPECT_EQ(pf::ShownArgb(Arbeit_Links + 3, Kopf_Hoehe + 3), 0xFF010203u);
  Attraktor_Schalten(false);
  MouseWeg();
  EXPECT_FALSE(pf::PictureLayerOn());
  EXPECT_EQ(Bildschirm(), vorher);
}

// A function made nonlinear draws in the live picture what it drew as a linear one (its mesh
// is the same map): the picture's kernel reads the mesh's pieces after the snapshot it was
// built from is gone, over many slices and restarts.
TEST_F(Dienste, LebendesBildUeberNichtlinearerFunktion) {
  Bereich_Mit_Fkt(3);
  Arbeitsbereich->Funktion[2]->Lin->e = real(0.5);
  Arbeitsbereich->Funktion[3]->Lin->f = real(0.5);
  Punkte_Neu_Aufbauen();
  const auto bis_ruhe = test::Bild_Bis_Ruhe;
  MouseHer();
  Attraktor_Schalten(true);
  bis_ruhe();
  ASSERT_TRUE(Bild_Ruht());
  const uint64_t linear = Bild_Pixel();
  ASSERT_GT(linear, 200u);
  Attraktor_Schalten(false);
  MouseWeg();
  for (int j = 1; j <= 3; j += 2) {
    Aktive_Fkt[Aktiver_Bereich] = static_cast<uint8_t>(j);
    ASSERT_TRUE(Nichtlinear_Machen()) << j;
  }
  MouseHer();
  Attraktor_Schalten(true);
  bis_ruhe();
  EXPECT_TRUE(Bild_Ruht());
  EXPECT_NEAR(double(Bild_Pixel()), double(linear), 0.02 * double(linear));
  Attraktor_Schalten(false);
  MouseWeg();
}

// Frames, marks and the border drawn in black stay readable over a black picture: every pixel of
// them beside the picture shows in a colour that stands out from its background; on the default
// background they keep their palette colours.
TEST_F(Dienste, LebendesBildRahmenAufDunklemHintergrundLesbar) {
  // The built-in table's work area and frame colours.
  pf::SetRGBPalette(0, 63, 63, 63);
  pf::SetRGBPalette(63, 0, 0, 0);
  pf::SetRGBPalette(69, 63, 9, 0);
  pf::SetRGBPalette(185, 0, 11, 63);
  Bereich_Mit_Fkt(3);
  Arbeitsbereich->Funktion[2]->Lin->e = real(0.5);
  Arbeitsbereich->Funktion[3]->Lin->f = real(0.5);
  Punkte_Neu_Aufbauen();
  Arbeitsfeld_Neu_Zeichnen();
  const std::vector<uint8_t> schirm = Bildschirm();
  const auto ruhe = test::Bild_Bis_Ruhe;
  const auto neben_bild = [&](int xx, int yy) {
    const auto bild = [&](int u, int v) {
      return u > Arbeit_Links && v > Kopf_Hoehe && u < x && v < y - Streifen && schirm[v * 800 + u] == 0;
    };
    return bild(xx - 1, yy) || bild(xx + 1, yy) || bild(xx, yy - 1) || bild(xx, yy + 1);
  };
  struct Fall {
    Bild_Hintergrund art;
    uint32_t farbe;
  };
  for (const Fall f : {Fall{Bild_Hintergrund::Farbe, 0x000000}, Fall{Bild_Hintergrund::Palette, 0xFFFFFF}}) {
    SCOPED_TRACE(f.farbe);
    Bild_Einstellungen e{};
    e.hintergrund = f.art;
    e.hg_r = uint8_t(f.farbe >> 16);
    e.hg_g = uint8_t(f.farbe >> 8);
    e.hg_b = uint8_t(f.farbe);
    Bild_Einstellungen_Setzen(e);
    Attraktor_Schalten(true);
    ruhe();
    ASSERT_TRUE(pf::PictureLayerOn());
    EXPECT_EQ(pf::ShownArgb(Arbeit_Links + 3, Kopf_Hoehe + 3) & 0xFFFFFF, f.farbe);
    long rahmen = 0;
    for (int yy = Kopf_Hoehe; yy <= y - Streifen; ++yy)
      for (int xx = Arbeit_Links; xx <= x; ++xx) {
        const uint8_t a = schirm[yy * 800 + xx];
        if (a == 0 || !neben_bild(xx, yy)) continue;
        ++rahmen;
        const uint32_t gezeigt = pf::ShownArgb(xx, yy);
        if (f.art == Bild_Hintergrund::Palette)
          ASSERT_EQ(gezeigt, pf::PaletteArgb(a)) << xx << "," << yy;
        else
          ASSERT_GE(pf::ContrastRatio(gezeigt & 0xFFFFFF, f.farbe), pf::MinLineContrast) << xx << "," << yy;
      }
    EXPECT_GT(rahmen, 500);
    if (f.art == Bild_Hintergrund::Farbe) pf::WriteShownScreenPng(test::TestOutputDir() + "/rahmen_auf_schwarz.png");
    Attraktor_Schalten(false);
  }
  EXPECT_EQ(Bildschirm(), schirm);
}

// The picture settings list: a number typed in takes effect at once; one out of range is
// refused with its line and the value stays; the background and the tone go through their
// questions, and the flame renderers' tone brings its own two lines.
TEST_F(Dienste, BildeinstellungenNehmenNurZahlenImBereich) {
  Bereich_Mit_Fkt(1);
  Bild_Einstellungen_Setzen(Bild_Einstellungen{});
  Gespeichert_Merken();
  ASSERT_FALSE(Ungespeichert());
  const Menue_Lage l = Menue_Lage_Von(1, 13);
  const int zx = l.x0 + 40;
  Skript s;
  s.Klick(zx, Menue_Zeile_Y(l, 2) + 8).Tippe("3,5").Taste(pf::kEnter);  // Gamma
  s.Klick(zx, Menue_Zeile_Y(l, 2) + 8).Tippe("50").Taste(pf::kEnter);   // out of range
  s.Taste(pf::kEnter);                                                 // its message
  s.Klick(zx, Menue_Zeile_Y(l, 5) + 8);                                // Hintergrund
  const Knopf_Lage k = Frage_Knopf(pf::Cp437("Hintergrund des Bildes"), 4, 2);
  s.Klick((k.x0 + k.x1) / 2, (k.y0 + k.y1) / 2);                       // Durchsichtig
  s.Klick(zx, Menue_Zeile_Y(l, 1) + 8);                                // Mischen
  const Knopf_Lage r = Frage_Knopf(pf::Cp437("Farben mischen"), 3, 1);
  s.Klick((r.x0 + r.x1) / 2, (r.y0 + r.y1) / 2);                       // RGB
  s.Klick(zx, Menue_Zeile_Y(l, 9) + 8).Tippe("120").Taste(pf::kEnter);  // Qualität
  s.Klick(zx, Menue_Zeile_Y(l, 10) + 8);                               // Ton
  const Knopf_Lage t = Frage_Knopf(pf::Cp437("Ton des Bildes"), 3, 1);
  s.Klick((t.x0 + t.x1) / 2, (t.y0 + t.y1) / 2);                       // Wie flam3
  const Menue_Lage l3 = Menue_Lage_Von(1, 15);
  s.Klick(zx, Menue_Zeile_Y(l3, 12) + 8).Tippe("0.5").Taste(pf::kEnter);  // Lichter
  s.Klick(zx, Menue_Zeile_Y(l3, 14) + 8);                              // Fertig
  s.Setzen();
  ASSERT_EQ(Bild_Einstellungen_Jetzt().mischraum, Bild_Mischraum::Palette);
  Bild_Einstellungen_Dialog();
  EXPECT_TRUE(pf::ScriptFinished());
  EXPECT_EQ(Bild_Einstellungen_Jetzt().gamma, 3.5);
  EXPECT_EQ(Bild_Einstellungen_Jetzt().hintergrund, Bild_Hintergrund::Transparent);
  EXPECT_EQ(Bild_Einstellungen_Jetzt().mischraum, Bild_Mischraum::RGB);
  EXPECT_EQ(Bild_Einstellungen_Jetzt().mischung, Bild_Einstellungen{}.mischung);
  EXPECT_EQ(Bild_Einstellungen_Jetzt().qualitaet, 120);
  EXPECT_EQ(Bild_Einstellungen_Jetzt().ton, Bild_Ton::Flam3);
  EXPECT_EQ(Bild_Einstellungen_Jetzt().lichter, 0.5);
  EXPECT_EQ(Bild_Einstellungen_Jetzt().gamma_schwelle, Bild_Einstellungen{}.gamma_schwelle);
  // They belong to the model's file: a change is a change to save.
  EXPECT_TRUE(Ungespeichert());
}

// The picture settings speak German, write decimals with a point as the table and the rulers
// do, and F1 in their menu and in their edit lines shows their own topic.
TEST_F(Dienste, BildeinstellungenDeutschMitPunktUndEigenerHilfe) {
  Bereich_Mit_Fkt(1);
  Bild_Einstellungen e = Bild_Einstellungen_Jetzt();
  e.gamma = 2.5;
  e.vibrancy = 1;
  Bild_Einstellungen_Setzen(e);
  Fenster_Start();
  Skript s;
  s.Taste(pf::kF1).Taste(pf::kEsc);  // help over the menu, closed
  s.Taste(pf::kEsc);                 // the menu closed
  s.Setzen();
  Bild_Einstellungen_Dialog();
  EXPECT_TRUE(pf::ScriptFinished());
  EXPECT_EQ(Hilfe_Gefragt(), std::vector<uint8_t>{Hilfe_Bildeinstellungen});
  const std::vector<std::string> m = Letztes_Menue();
  int gamma = -1;
  for (size_t i = 0; i < m.size(); ++i)
    if (m[i].rfind("Gamma:", 0) == 0) gamma = static_cast<int>(i);
  ASSERT_GE(gamma, 0);
  EXPECT_EQ(m[static_cast<size_t>(gamma)], "Gamma: 2.50");
  EXPECT_NE(std::find(m.begin(), m.end(), "Leuchtkraft: 1.00"), m.end());
  for (const std::string& t : m) {
    EXPECT_EQ(t.find(','), std::string::npos) << t;
    EXPECT_EQ(t.find("Vibrancy"), std::string::npos) << t;
  }

  // F1 in the Gamma line: the same topic; the line offered the value with a point.
  const Menue_Lage l = Menue_Lage_Von(1, 1);
  Skript t;
  t.Klick(l.x0 + 40, Menue_Zeile_Y(l, gamma) + 8);
  t.Taste(pf::kF1).Taste(pf::kEsc);  // help over the line, closed
  t.Taste(pf::kEsc);                 // the line dropped
  t.Taste(pf::kEsc);                 // the menu closed
  t.Setzen();
  Bild_Einstellungen_Dialog();
  EXPECT_TRUE(pf::ScriptFinished());
  EXPECT_EQ(Hilfe_Gefragt(), (std::vector<uint8_t>{Hilfe_Bildeinstellungen, Hilfe_Bildeinstellungen}));
  EXPECT_EQ(OLDTEXT, "2.5");
  EXPECT_EQ(Bild_Einstellungen_Jetzt().gamma, 2.5);
}

// The picture's offered name is the model's file name, whole, with ".png".
TEST_F(Dienste, BildNameNachDerGanzenDatei) {
  Bereich_Mit_Fkt(1);
  Speicherziel_Setzen("ifs/farn_mit_einem_langen_namen.mfs");
  ASSERT_EQ(Speicherziel(), "ifs/farn_mit_einem_langen_namen.mfs");
  const Menue_Lage l = Menue_Lage_Von(1, 1);
  Skript s;
  s.Klick(l.x0 + 40, Menue_Zeile_Y(l, 1) + 8).Taste(pf::kEsc).Setzen();  // Bild speichern..., then Esc
  Bild_Menue();
  EXPECT_TRUE(pf::ScriptFinished());
  EXPECT_EQ(OLDTEXT, "farn_mit_einem_langen_namen.png");
}

// PNG export renders into rgb/ at the chosen size and says where the picture went.
TEST_F(Dienste, BildExportSchreibtPng) {
  Bereich_Mit_Fkt(2);
  Arbeitsbereich->Funktion[2]->Lin->e = real(0.5);
  int fenster = 0;
  static int* zaehler;
  zaehler = &fenster;
  // The message is answered once it stands: keys typed during the render are read by it.
  Fenster_Beobachter = [](const char* f) {
    EXPECT_STREQ(f, "frage");
    ++*zaehler;
    Skript antwort;
    antwort.Taste(pf::kEnter).Setzen();
  };
  Skript s;
  s.Setzen();
  pf::SetIdlePollLimit(1000000);
  ASSERT_TRUE(Bild_Exportieren("t.png", 160, 120, 2));
  Fenster_Beobachter = nullptr;
  EXPECT_EQ(fenster, 1);
  EXPECT_TRUE(pf::ScriptFinished());
  int w = 0, h = 0;
  std::vector<uint8_t> rgb;
  ASSERT_TRUE(pf::ReadPngRgb("rgb/t.png", w, h, rgb));
  EXPECT_EQ(w, 160);
  EXPECT_EQ(h, 120);
  // It carries its recipe: "Laden..." lists it (a picture without one it leaves out) and opens
  // it as the model it was drawn from, settings and all.
  std::string text;
  ASSERT_EQ(pf::ReadPngText("rgb/t.png", PNG_Rezept_Schluessel, text), pf::Png_Text_Ergebnis::Ok);
  ASSERT_TRUE(pf::WritePngRgb("rgb/fremd.png", w, h, rgb.data()));
  const std::vector<std::string> namen = Ladbare_Dateien();
  EXPECT_NE(std::find(namen.begin(), namen.end(), "rgb/t.png"), namen.end());
  EXPECT_EQ(std::find(namen.begin(), namen.end(), "rgb/fremd.png"), namen.end());
  const Bild_Einstellungen vorher = Bild_Einstellungen_Jetzt();
  Arbeitsbereich->Funktion[2]->Lin->e = real(0.25);
  Bild_Einstellungen anders = vorher;
  anders.gamma = 4;
  Bild_Einstellungen_Setzen(anders);
  ASSERT_TRUE(Datei_Laden_Name("rgb/t.png"));
  ASSERT_EQ(Anzahl_Bereiche, 1);
  EXPECT_EQ(double(Arbeitsbereich->Funktion[2]->Lin->e), 0.5);
  EXPECT_EQ(Bild_Einstellungen_Jetzt().gamma, vorher.gamma);
  EXPECT_EQ(MRFS_Name.str(), "t.mfs");
  // A picture without a recipe is refused with a message, the model kept.
  Skript m;
  m.Taste(pf::kEnter);
  m.Setzen();
  EXPECT_FALSE(Datei_Laden_Name("rgb/fremd.png"));
  EXPECT_TRUE(pf::ScriptFinished());
  EXPECT_EQ(double(Arbeitsbereich->Funktion[2]->Lin->e), 0.5);
}

// A picture exported to a symbolic link in rgb/ goes to the file the link names, as the
// renderer writes it: the link stays, an existing target keeps its mode, no temporary is left;
// a loop of links is refused with its reason.
TEST_F(Dienste, BildExportSchreibtDurchVerweis) {
  Bereich_Mit_Fkt(2);
  Arbeitsbereich->Funktion[2]->Lin->e = real(0.5);
  fs::create_directories("bilder");
  std::ofstream("bilder/alt.png") << "alt";
  fs::permissions("bilder/alt.png", fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
  fs::create_symlink("../bilder/alt.png", "rgb/relativ.png");
  fs::create_symlink(fs::absolute("bilder/neu.png"), "rgb/fehlt.png");  // the target comes with the picture
  fs::create_symlink("schleife2.png", "rgb/schleife1.png");
  fs::create_symlink("schleife1.png", "rgb/schleife2.png");
  Fenster_Beobachter = [](const char*) {
    Skript antwort;
    antwort.Taste(pf::kEnter).Setzen();
  };
  pf::SetIdlePollLimit(1000000);
  const auto exportieren = [](const std::string& name) {
    Skript s;
    s.Setzen();
    return Bild_Exportieren(name, 40, 30, 1);
  };
  struct Fall {
    const char* link;
    const char* ziel;
  };
  for (const Fall f : {Fall{"relativ.png", "bilder/alt.png"}, Fall{"fehlt.png", "bilder/neu.png"}}) {
    SCOPED_TRACE(f.link);
    ASSERT_TRUE(exportieren(f.link));
    const fs::path link = fs::path("rgb") / f.link;
    EXPECT_TRUE(fs::is_symlink(fs::symlink_status(link)));
    int w = 0, h = 0;
    std::vector<uint8_t> rgb;
    ASSERT_TRUE(pf::ReadPngRgb(f.ziel, w, h, rgb));
    EXPECT_EQ(w, 40);
    EXPECT_EQ(h, 30);
  }
  EXPECT_EQ(fs::status("bilder/alt.png").permissions() & fs::perms::all,
            fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
  EXPECT_FALSE(exportieren("schleife1.png"));
  Fenster_Beobachter = nullptr;
  EXPECT_TRUE(fs::is_symlink(fs::symlink_status("rgb/schleife1.png")));
  size_t dateien = 0;
  for (const char* ordner : {"rgb", "bilder"})
    for (const auto& e : fs::directory_iterator(ordner)) dateien += !fs::is_symlink(e.symlink_status());
  EXPECT_EQ(dateien, 2u);  // alt.png and neu.png, no temporary beside them
}

// The picture export asks the renderer's question first: a model whose points run away gets a
// message and no file, instead of an empty picture.
TEST_F(Dienste, BildExportOhneBeschraenktenAttraktorMeldetUndSchreibtNichts) {
  Bereich_Mit_Fkt(1);
  Arbeitsbereich->Funktion[1]->Lin->a = real(3);
  Arbeitsbereich->Funktion[1]->Lin->d = real(3);
  int fenster = 0;
  static int* zaehler;
  zaehler = &fenster;
  Fenster_Beobachter = [](const char* f) {
    EXPECT_STREQ(f, "frage");
    ++*zaehler;
  };
  Skript s;
  s.Taste(pf::kEnter).Setzen();
  EXPECT_FALSE(Bild_Exportieren("t.png", 160, 120, 2));
  Fenster_Beobachter = nullptr;
  EXPECT_EQ(fenster, 1);
  EXPECT_TRUE(pf::ScriptFinished());
  EXPECT_FALSE(fs::exists("rgb/t.png"));
}

// A stored scale the view cannot show opens at 1 (the renderer draws such a file the same way);
// one the zoom can reach is kept. (The recovery copy opens with its stored view.)
TEST_F(Dienste, GeladenerMassstabAusserhalbDesZoomsWirdEins) {
  Bereich_Mit_Fkt(1);
  const std::pair<double, double> faelle[] = {{64, 64}, {1.0 / 64, 1.0 / 64}, {0.5, 0.5},
                                              {65, 1}, {1e6, 1}, {1e30, 1}, {1e-30, 1}, {0.01, 1}};
  for (const auto& [gespeichert, geladen] : faelle) {
    MRFS_Ansicht a;
    a.Massstab = real(gespeichert);
    std::string m;
    ASSERT_TRUE(MRFS_Speichern("ifs/s.mfs", a, m)) << m;
    Massstab = real(2.0);
    MRFS_Ansicht b;
    ASSERT_TRUE(MRFS_Laden("ifs/s.mfs", b, m)) << m;
    MRFS_Geladen_Zeigen(b);
    EXPECT_EQ(double(Massstab), geladen) << gespeichert;
  }
}

// After an import the whole system is in view; a loaded file keeps its stored view when that
// shows all of it and is fitted otherwise; "Alles zeigen" fits at any time.
TEST_F(Dienste, AllesImBildNachImportLadenUndAllesZeigen) {
  // The box of every frame in work-area pixels (x right from its left edge, y down from its top).
  auto Kasten = [] {
    test::Rect k{1 << 30, 1 << 30, -(1 << 30), -(1 << 30)};
    auto Punkt = [&](double X, double Y) {
      const int px = Pixel_X(X), py = Pixel_Y(Y);
      k = {std::min(k.x1, px), std::min(k.y1, py), std::max(k.x2, px), std::max(k.y2, py)};
    };
    for (uint8_t r = 1; r <= Rahmen_Slots_belegt(); ++r) {
      for (uint8_t i = 0; i < 4; ++i) Punkt(Bereichspunkt_X(r, i), Bereichspunkt_Y(r, i));
      for (uint8_t j = 1; j <= Rahmen_Eintraege(r); ++j)
        for (uint8_t i = 0; i < 4; ++i) Punkt(Fktpunkt_X(r, j, i), Fktpunkt_Y(r, j, i));
    }
    return k;
  };
  const int W = static_cast<int>(Arbeit_Breite()), H = static_cast<int>(Arbeit_Hoehe());
  auto Passt = [&](const char* wo) {
    const test::Rect k = Kasten();
    SCOPED_TRACE(wo);
    EXPECT_TRUE(Alles_Sichtbar());
    EXPECT_GE(k.x1, 0);
    EXPECT_GE(k.y1, 0);
    EXPECT_LE(k.x2, W);
    EXPECT_LE(k.y2, H);
    // Fitted, not merely inside: the larger side fills most of the area, centred.
    EXPECT_GE(std::max(k.x2 - k.x1, k.y2 - k.y1), 0.85 * W);
    EXPECT_NEAR((k.x1 + k.x2) / 2.0, W / 2.0, 2);
    EXPECT_NEAR((k.y1 + k.y2) / 2.0, H / 2.0, 2);
  };

  // The example fern, chosen from the example file's list.
  fs::copy_file(fs::path(test::RunDir()) / "ifs" / "beispiele.ifs", "ifs/beispiele.ifs");
  const Liste_Lage l = Liste_Lage_Holen();
  Skript s;
  s.Klick(l.x0 + 40, l.zeile_y0 + Menue_Zeilenhoehe + 5).Setzen();  // row 2: "Farn"
  ASSERT_TRUE(Datei_Laden_Name("beispiele.ifs"));
  EXPECT_TRUE(pf::ScriptFinished());
  ASSERT_EQ(Arbeitsbereich->Name.str(), "Farn");
  ASSERT_EQ(Arbeitsbereich->Anzahl_Fkt, 4);
  Passt("imported fern");
  EXPECT_TRUE(pf::WriteScreenPng(test::TestOutputDir() + "/farn_eingepasst.png"));

  // Saved far off: fitted when loaded. Saved in view: that view comes back.
  MRFS_Ansicht weg;
  weg.Massstab = real(1.0);
  weg.Scroll_X = 20000;
  std::string m;
  ASSERT_TRUE(MRFS_Speichern("ifs/weg.mfs", weg, m)) << m;
  ASSERT_TRUE(Zoomen(0.5));
  ASSERT_TRUE(Alles_Sichtbar());
  MRFS_Ansicht da;
  da.Massstab = Massstab;
  da.Scroll_X = Scroll_X;
  da.Scroll_Y = Scroll_Y;
  ASSERT_TRUE(MRFS_Speichern("ifs/da.mfs", da, m)) << m;
  ASSERT_TRUE(Datei_Laden_Name("weg.mfs"));
  Passt("saved far off");
  ASSERT_TRUE(Datei_Laden_Name("da.mfs"));
  EXPECT_TRUE(Alles_Sichtbar());
  EXPECT_EQ(double(Massstab), double(da.Massstab));
  EXPECT_EQ(Scroll_X, da.Scroll_X);
  EXPECT_EQ(Scroll_Y, da.Scroll_Y);

  // "Alles zeigen" from the menu after zooming in; the display switches stay as they were.
  ASSERT_TRUE(Zoomen(2));
  ASSERT_TRUE(Zoomen(2));
  ASSERT_TRUE(Zoomen(2));
  EXPECT_FALSE(Alles_Sichtbar());
  Rahmen_Tab[Aktiver_Bereich].Zeige_Fixpunkt = false;
  const Menue_Lage o = Menue_Lage_Von(2, 11);
  Skript t;
  t.Position(mx, my).Klick(o.x0 + 40, Menue_Zeile_Y(o, 10) + 8).Setzen();
  Optionen_Menue();
  EXPECT_TRUE(pf::ScriptFinished());
  Passt("Alles zeigen");
  EXPECT_FALSE(Rahmen_Tab[Aktiver_Bereich].Zeige_Fixpunkt);
}

// Every window over a screen with frames, written as PNGs to look at.
TEST_F(Dienste, FensterBilder) {
  Bereich_Mit_Fkt(2);
  Kopfleiste_Zeichnen();
  Zeige_Scroll_X();
  Zeige_Scroll_Y();
  static int nummer = 0;
  Fenster_Beobachter = [](const char* f) {
    const std::string p = test::TestOutputDir() + "/fenster_" + std::to_string(nummer++) + "_" + f + ".png";
    EXPECT_TRUE(pf::WriteScreenPng(p));
  };
  for (int q = 0; q < 3; ++q) {
    Skript s;
    s.Taste(pf::kEsc).Setzen();
    if (q == 0) Datei_Menue();
    if (q == 1) Bild_Menue();
    if (q == 2) Optionen_Menue();
  }
  Skript s;
  s.Taste(pf::kEsc).Taste(pf::kEnter).Taste(pf::kEsc).Setzen();
  Frage(pf::Cp437("Änderungen speichern?"), {"Ja", "Nein", "Abbrechen"});
  Meldung(pf::Cp437("MRFS-Datei ist unvollständig"));
  std::string n = "Noname.mfs";
  Namen_Eingeben(pf::Cp437("Speichern unter"), n, 12);
  Skript t;
  t.Taste(pf::kEsc).Setzen();
  Liste_Waehlen("Laden", {"farn.mfs", "sierpinski.ifs", "drache.ifs"});
  Fenster_Beobachter = nullptr;
  EXPECT_EQ(nummer, 7);
}

// The unsaved-changes mark follows the history: going back to the step that was saved clears it,
// going forward past it sets it again.
TEST_F(Dienste, ZurueckZumGespeichertenSchrittLoeschtDieMarke) {
  Bereich_Mit_Fkt(2);
  // Saved where the offered name says; Enter takes the name and closes the message.
  Skript s;
  s.Taste(pf::kEnter).Taste(pf::kEnter).Setzen();
  ASSERT_TRUE(Datei_Speichern());
  ASSERT_FALSE(Ungespeichert());
  const auto geste = [](void (*befehl)()) {
    Verlauf_Schritt();
    befehl();
    MouseWeg();
    Verlauf_Schritt();
  };
  geste(Fkt_Hinzufuegen);
  geste(Fkt_Hinzufuegen);
  EXPECT_TRUE(Ungespeichert());
  EXPECT_EQ(Fenstertitel(), "Farnwerk - Noname.mfs *");
  Ruecknehmen();
  EXPECT_TRUE(Ungespeichert());
  Ruecknehmen();
  EXPECT_FALSE(Ungespeichert());
  EXPECT_EQ(Fenstertitel(), "Farnwerk - Noname.mfs");
  Wiederholen();
  EXPECT_TRUE(Ungespeichert());
}

// Going back over a load gives the model from before it, which is not what the loaded file holds:
// "Speichern" then asks instead of writing it over that file (nor over the file loaded after it,
// for a load that came before), and going forward again asks as well; also when the load was a
// shortcut's, whose step is still open.
TEST_F(Dienste, ZurueckUeberLadenSchreibtNichtInDieGeladeneDatei) {
  Bereich_Mit_Fkt(1);
  std::string m;
  ASSERT_TRUE(MRFS_Speichern("ifs/a.mfs", MRFS_Ansicht{}, m)) << m;
  Bereich_Mit_Fkt(2);
  ASSERT_TRUE(MRFS_Speichern("ifs/b.mfs", MRFS_Ansicht{}, m)) << m;
  Bereich_Mit_Fkt(3);  // the model of no file, unsaved
  const std::vector<uint8_t> a = Datei("ifs/a.mfs"), b = Datei("ifs/b.mfs");
  const auto geste = [](const char* name) {
    Verlauf_Schritt();
    ASSERT_TRUE(Datei_Laden_Name(name));
    Verlauf_Schritt();
  };
  geste("a.mfs");
  Bereich_Hinzufuegen();  // a step of another kind before the next load
  MouseWeg();
  // As Ctrl+O leaves it: the load is a change no step has closed yet.
  Verlauf_Schritt();
  ASSERT_TRUE(Datei_Laden_Name("b.mfs"));
  ASSERT_EQ(Speicherziel(), "ifs/b.mfs");

  struct Fall { void (*gehen)(); size_t bereiche; };
  for (const Fall& f : {Fall{&Ruecknehmen, 2}, Fall{&Ruecknehmen, 1}, Fall{&Ruecknehmen, 3},
                        Fall{&Wiederholen, 1}}) {
    SCOPED_TRACE(f.bereiche);
    f.gehen();
    ASSERT_EQ(Anzahl_Bereiche, f.bereiche);
    EXPECT_EQ(Speicherziel(), "");
    EXPECT_EQ(Fenstertitel().rfind("Farnwerk - Unbenannt", 0), 0u);
    Skript s;
    s.Taste(pf::kEsc).Setzen();  // the name dialog: given up
    EXPECT_FALSE(Datei_Speichern());
    EXPECT_TRUE(pf::ScriptFinished());
    EXPECT_EQ(Datei("ifs/a.mfs"), a);
    EXPECT_EQ(Datei("ifs/b.mfs"), b);
  }
}

// The picture settings are saved with the model: a change of them is a step of its own, so
// "Rücknehmen" after it puts them back (not the change before), and the unsaved mark follows.
TEST_F(Dienste, BildeinstellungenSindEinSchritt) {
  Bereich_Mit_Fkt(1);
  Skript s;
  s.Taste(pf::kEnter).Taste(pf::kEnter).Setzen();
  ASSERT_TRUE(Datei_Speichern());
  const auto geste = [](const std::function<void()>& befehl) {
    Verlauf_Schritt();
    befehl();
    MouseWeg();
    Verlauf_Schritt();
  };
  geste([] { Fkt_Hinzufuegen(); });
  Bild_Einstellungen dunkel;
  dunkel.gamma = 1.8;
  dunkel.hintergrund = Bild_Hintergrund::Farbe;
  geste([&] { Bild_Einstellungen_Setzen(dunkel); });
  ASSERT_EQ(Verlauf_Zurueck_Moeglich(), 2u);
  EXPECT_EQ(Verlauf_Art(1), Art_Bild_Einstellungen);

  const auto Gamma = [] { return Bild_Einstellungen_Jetzt().gamma; };
  struct Fall { void (*gehen)(); double gamma; int fkt; bool ungespeichert; };
  for (const Fall& f : {Fall{&Ruecknehmen, 2.5, 2, true}, Fall{&Ruecknehmen, 2.5, 1, false},
                        Fall{&Wiederholen, 2.5, 2, true}, Fall{&Wiederholen, 1.8, 2, true}}) {
    SCOPED_TRACE(f.fkt);
    f.gehen();
    EXPECT_EQ(Gamma(), f.gamma);
    EXPECT_EQ(Arbeitsbereich->Anzahl_Fkt, f.fkt);
    EXPECT_EQ(Ungespeichert(), f.ungespeichert);
  }
  EXPECT_EQ(Bild_Einstellungen_Jetzt().hintergrund, Bild_Hintergrund::Farbe);
  // A load takes the file's settings; going back over it brings the model's own back.
  MRFS_Ansicht hell;
  hell.Bild.gamma = 1.2;
  std::string m;
  ASSERT_TRUE(MRFS_Speichern("ifs/hell.mfs", hell, m)) << m;
  geste([] { ASSERT_TRUE(Datei_Laden_Name("hell.mfs")); });
  EXPECT_EQ(Gamma(), 1.2);
  EXPECT_FALSE(Ungespeichert());
  Ruecknehmen();
  EXPECT_EQ(Gamma(), 1.8);
}

// "Speichern unter" names the model after its file; that is no step of its own (going back
// would undo nothing the user can see and only set the unsaved mark): the first "Rücknehmen"
// takes back the change before the save, and forward again is the saved state, unmarked.
TEST_F(Dienste, SpeichernUnterIstKeinSchritt) {
  Bereich_Mit_Fkt(1);
  const auto geste = [](const std::function<void()>& befehl) {
    Verlauf_Schritt();
    befehl();
    MouseWeg();
    Verlauf_Schritt();
  };
  geste([] { Fkt_Hinzufuegen(); });
  Skript s;
  s.Tippe("zz").Taste(pf::kEnter).Taste(pf::kEnter).Setzen();
  geste([] { ASSERT_TRUE(Datei_Speichern_Unter()); });
  ASSERT_EQ(MRFS_Name.str(), "zz.mfs");
  EXPECT_EQ(Verlauf_Zurueck_Moeglich(), 1u);
  Ruecknehmen();
  EXPECT_EQ(Arbeitsbereich->Anzahl_Fkt, 1);
  EXPECT_TRUE(Ungespeichert());
  Wiederholen();
  EXPECT_EQ(Arbeitsbereich->Anzahl_Fkt, 2);
  EXPECT_EQ(MRFS_Name.str(), "zz.mfs");
  EXPECT_FALSE(Ungespeichert());
  EXPECT_EQ(Fenstertitel(), "Farnwerk - zz.mfs");
}

// "Wiederholen" in the Optionen menu goes a step forward; greyed when there is none, a click on
// it does nothing.
TEST_F(Dienste, WiederholenImMenueGehtEinenSchrittVor) {
  Bereich_Mit_Fkt(1);
  Verlauf_Schritt();
  Fkt_Hinzufuegen();
  MouseWeg();
  Verlauf_Schritt();
  const Menue_Lage l = Menue_Lage_Von(2, 8);
  const auto Wiederholen_Klicken = [&] {
    Skript s;
    s.Position(mx, my).Bewege(5, 0).Klick(l.x0 + 40, Menue_Zeile_Y(l, 9) + 8).Taste(pf::kEsc);
    s.Setzen();
    Optionen_Menue();
  };
  Wiederholen_Klicken();  // nothing ahead: greyed, the Esc closes the menu
  EXPECT_EQ(Arbeitsbereich->Anzahl_Fkt, 2);
  Ruecknehmen();
  ASSERT_EQ(Arbeitsbereich->Anzahl_Fkt, 1);
  Wiederholen_Klicken();
  EXPECT_EQ(Arbeitsbereich->Anzahl_Fkt, 2);
  EXPECT_EQ(Verlauf_Vor_Moeglich(), 0u);
}

}  // namespace
}  // namespace farnwerk
