// Keeps the picture engine and the command-line renderer free of the editor's state: they are
// handed a snapshot and a camera and never read or write the loaded model, the view state, the
// layout or the functions that read them. Two renders with different views can then run side by
// side in one process.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <fstream>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

// The source without its comments, string and character literals (they may name anything).
std::string Code(const std::string& s) {
  std::string out;
  out.reserve(s.size());
  for (size_t i = 0; i < s.size();) {
    if (s.compare(i, 2, "//") == 0) {
      while (i < s.size() && s[i] != '\n') ++i;
    } else if (s.compare(i, 2, "/*") == 0) {
      const size_t e = s.find("*/", i + 2);
      i = e == std::string::npos ? s.size() : e + 2;
      out += ' ';
    } else if (s.compare(i, 2, "R\"") == 0 && (i == 0 || !(std::isalnum(static_cast<unsigned char>(s[i - 1])) || s[i - 1] == '_'))) {
      // R"delim( ... )delim"
      const size_t auf = s.find('(', i + 2);
      const std::string ende = ")" + s.substr(i + 2, auf - i - 2) + "\"";
      const size_t e = auf == std::string::npos ? std::string::npos : s.find(ende, auf);
      i = e == std::string::npos ? s.size() : e + ende.size();
      out += "\"\"";
    } else if (s[i] == '"' || s[i] == '\'') {
      const char q = s[i++];
      while (i < s.size() && s[i] != q) i += s[i] == '\\' ? 2 : 1;
      ++i;
      out += "\"\"";
    } else {
      out += s[i++];
    }
  }
  return out;
}

// The globals a header declares (extern ... Name; or extern ... Name[...];, and the names of a
// state record's fields, inline T& Name = ...), with names of two letters or more: the layout's x and y cannot be told from any local of the same name.
std::set<std::string> Externs(const fs::path& header) {
  std::ifstream in(header);
  std::stringstream ss;
  ss << in.rdbuf();
  const std::string code = Code(ss.str());
  std::set<std::string> names;
  static const std::regex decl(R"(\bextern\s+[^;()]*;)");
  static const std::regex name(R"(([A-Za-z_]\w*)\s*(\[[^\]]*\]\s*)?(,|;))");
  for (std::sregex_iterator d(code.begin(), code.end(), decl), e; d != e; ++d) {
    const std::string text = d->str();
    for (std::sregex_iterator n(text.begin(), text.end(), name); n != e; ++n)
      if ((*n)[1].length() > 1) names.insert((*n)[1]);
  }
  // The names a unit gives the fields of its one state record: inline T& Name = Record.Name;
  // and inline T (&Name)[n] = Record.Name;
  static const std::regex feld(R"(\binline\s+[\w:<>*\s]*(&\s*|\(\s*&\s*)([A-Za-z_]\w*)\s*\)?\s*(\[[^\]]*\]\s*)?=)");
  for (std::sregex_iterator d(code.begin(), code.end(), feld), e; d != e; ++d)
    if ((*d)[2].length() > 1) names.insert((*d)[2]);
  return names;
}

// The editor's state: the globals of the loaded model, the view and the layout, and the
// functions that read the view or set it up.
std::set<std::string> Verboten(const fs::path& root) {
  std::set<std::string> v;
  for (const char* h : {"model/modell.h", "screen/ansicht.h", "screen/layout.h"}) {
    const std::set<std::string> e = Externs(root / h);
    v.insert(e.begin(), e.end());
  }
  for (const char* f : {"Arbeit_Breite", "Arbeit_Hoehe", "X_Pixel", "Y_Pixel", "Y_Bild", "X_Einheit", "Y_Einheit",
                        "Pixel_X", "Pixel_Y", "Layout_Berechnen", "Layout_Berechnen_Fuer", "Ansicht_Start",
                        "Bereichsrahmen_Punkte", "Fktrahmen_Punkte", "NL_Gitter_Punkte", "Fixpunkt_berechnen"})
    v.insert(f);
  return v;
}

// Where a source names one of them as itself (not as a member of some record, a.Massstab), as
// "file:line name".
std::vector<std::string> Treffer(const std::string& rel, const std::string& text, const std::set<std::string>& verboten) {
  std::vector<std::string> out;
  const std::string code = Code(text);
  static const std::regex wort(R"([A-Za-z_]\w*)");
  for (std::sregex_iterator w(code.begin(), code.end(), wort), e; w != e; ++w) {
    const std::string name = w->str();
    if (!verboten.count(name)) continue;
    size_t p = static_cast<size_t>(w->position());
    while (p > 0 && (code[p - 1] == ' ' || code[p - 1] == '\t' || code[p - 1] == '\n')) --p;
    const bool mitglied = (p >= 1 && code[p - 1] == '.') || (p >= 2 && code.compare(p - 2, 2, "->") == 0);
    if (mitglied) continue;
    const long zeile = 1 + std::count(code.begin(), code.begin() + w->position(), '\n');
    out.push_back(rel + ":" + std::to_string(zeile) + " " + name);
  }
  return out;
}

TEST(EngineGlobals, TheCheckerSeesANameOfTheView) {
  const std::set<std::string> verboten = Verboten(FARNWERK_SOURCE_DIR);
  // The list is read from the headers: the view's pan and scale and the layout are in it.
  for (const char* n : {"Massstab", "Scroll_X", "Scroll_Y", "Arbeit_Links", "Kopf_Hoehe", "Fkt_Modus", "Arbeitsbereich",
                        "Aktiver_Bereich", "Bereich_Handle"})
    EXPECT_TRUE(verboten.count(n)) << n;
  struct Fall {
    const char* text;
    bool treffer;
  };
  const Fall faelle[] = {
      {"const double M = double(Massstab);", true},
      {"const double M = double(Ansicht.Massstab);", true},  // the record the names belong to
      {"a.bereich[r] = X + Scroll_X;", true},
      {"farnwerk::Scroll_Y = 3;", true},
      {"Layout_Berechnen_Fuer(799, 599);", true},
      {"const double W = Arbeit_Breite();", true},
      {"return a.Massstab;", false},
      {"p->Scroll_X = 0;", false},
      {"ansicht\n    .Massstab = 1;", false},
      {"// the view's Massstab and Scroll_X", false},
      {"/* Arbeit_Breite() */ int w = 0;", false},
      {"Fehler(\"Massstab falsch\");", false},
      {"int Massstab_Berichtigt(int);", false},
      {"double massstab = 1;", false},
      {"if (Arbeitsbereich) return;", true},
      {"const uint16_t h = Bereich_Handle[pos];", true},
  };
  for (const Fall& f : faelle) EXPECT_EQ(!Treffer("picture/x.cpp", f.text, verboten).empty(), f.treffer) << f.text;
}

TEST(EngineGlobals, PictureAndRendererNameNoStateOfTheEditor) {
  const fs::path root = FARNWERK_SOURCE_DIR;
  const std::set<std::string> verboten = Verboten(root);
  int dateien = 0;
  for (const char* ordner : {"picture", "render"})
    for (const auto& entry : fs::recursive_directory_iterator(root / ordner)) {
      const auto ext = entry.path().extension();
      if (ext != ".h" && ext != ".cpp") continue;
      ++dateien;
      std::ifstream in(entry.path());
      std::stringstream ss;
      ss << in.rdbuf();
      for (const std::string& t : Treffer(fs::relative(entry.path(), root).generic_string(), ss.str(), verboten))
        ADD_FAILURE() << t << " (the engine is handed a snapshot and a camera; it reads no state of the editor)";
    }
  EXPECT_GT(dateien, 5);
}

}  // namespace
