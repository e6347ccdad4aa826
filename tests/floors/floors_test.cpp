// Keeps the floors: a source may include only headers of its own floor or below. The build
// links each folder only against lower libraries, but a header-only reach upwards would still
// compile, so every #include of our sources is read here.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <map>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

// The floors, lowest first. The file formats lie above the picture engine and the affine
// arithmetic they use; Farbtopf's program is on the top floor, reading palette/'s colour table.
const std::map<std::string, int>& Floors() {
  static const std::map<std::string, int> folders = {
      {"platform", 1}, {"mouse", 2},      {"model", 2},   {"screen", 2},   {"palette", 2},
      {"geometry", 3}, {"transforms", 4}, {"editing", 4}, {"picture", 4},  {"formats", 5},
      {"overlaid", 5}, {"app", 6},        {"render", 6},  {"farbtopf", 6}};
  return folders;
}

// The floor of a header or source, from its folder; -1 for anything else.
int FloorOf(const std::string& rel) {
  const auto slash = rel.find('/');
  if (slash == std::string::npos) return -1;
  const auto it = Floors().find(rel.substr(0, slash));
  return it == Floors().end() ? -1 : it->second;
}

// The includes of one source that reach a higher floor, as "file:line includes target".
std::vector<std::string> Violations(const std::string& rel, std::istream& in) {
  static const std::regex inc(R"re(^\s*#\s*include\s*"([^"]+)")re");
  std::vector<std::string> out;
  const int own = FloorOf(rel);
  std::string line;
  int lineNo = 0;
  while (std::getline(in, line)) {
    ++lineNo;
    std::smatch m;
    if (!std::regex_search(line, m, inc)) continue;
    const std::string target = m[1];
    const int theirs = FloorOf(target);
    if (theirs < 0) continue;  // a file of the same folder named without its folder
    if (theirs > own) out.push_back(rel + ":" + std::to_string(lineNo) + " includes " + target);
  }
  return out;
}

// Every header and source under the floors' folders of root, with the includes that reach a
// higher floor; files counts what was read.
std::vector<std::string> TreeViolations(const fs::path& root, int& files) {
  std::vector<std::string> violations;
  files = 0;
  for (const auto& [folder, floor] : Floors()) {
    if (!fs::exists(root / folder)) continue;
    for (const auto& entry : fs::recursive_directory_iterator(root / folder)) {
      const auto ext = entry.path().extension();
      if (ext != ".h" && ext != ".cpp") continue;
      const std::string rel = fs::relative(entry.path(), root).generic_string();
      ++files;
      std::ifstream in(entry.path());
      for (auto& v : Violations(rel, in)) violations.push_back(std::move(v));
    }
  }
  return violations;
}

}  // namespace

// The checker itself: reaches up and sideways into the new folders, as tables.
TEST(Floors, TheCheckerSeesAReachUpwards) {
  struct Fall {
    const char* datei;
    const char* zeile;
    bool verstoss;
  };
  const Fall faelle[] = {
      {"geometry/affin.cpp", "#include \"screen/layout.h\"", false},
      {"geometry/affin.cpp", "#include \"picture/rendern.h\"", true},
      {"screen/layout.cpp", "#include \"geometry/affin.h\"", true},
      {"screen/textfenster.cpp", "#include \"model/heap.h\"", false},
      {"picture/rendern.cpp", "#include \"geometry/affin.h\"", false},
      {"picture/rendern.cpp", "#include \"overlaid/dialoge.h\"", true},
      {"picture/chaosspiel.cpp", "#include \"editing/fkt_edit.h\"", false},
      {"overlaid/bild_dienste.cpp", "#include \"picture/chaosspiel.h\"", false},
      {"model/modell.cpp", "  #  include \"screen/ansicht.h\"", false},
      {"model/modell.cpp", "#include \"app/start.h\"", true},
      // Indented, inside a conditional, or with blanks after the hash: still an include.
      {"model/modell.cpp", "  #include \"app/start.h\"", true},
      {"model/modell.cpp", "\t#  include \"app/start.h\"", true},
      {"model/modell.h", "# include \"overlaid/dialoge.h\"", true},
      {"render/farnwerk_render.cpp", "#include \"app/start.h\"", false},
      {"platform/graph.cpp", "#include \"mouse/mymouse.h\"", true},
      {"formats/flame_datei.cpp", "#include \"picture/chaosspiel.h\"", false},
      {"formats/flame_datei.cpp", "#include \"app/start.h\"", true},
      {"picture/chaosspiel.cpp", "#include \"formats/flame_datei.h\"", true},
      {"model/verlauf.cpp", "#include \"formats/mrfs_datei.h\"", true},
      {"overlaid/datei_dienste.cpp", "#include \"formats/mrfs_datei.h\"", false},
      {"farbtopf/farbtopf.cpp", "#include \"palette/farben_tab.h\"", false},
      {"palette/farben_tab.cpp", "#include \"farbtopf/zeilen_edit.h\"", true},
  };
  for (const Fall& f : faelle) {
    std::istringstream in(f.zeile);
    EXPECT_EQ(!Violations(f.datei, in).empty(), f.verstoss) << f.datei << ": " << f.zeile;
  }
}

// The walk on a small tree: a header reaching up is found as well as a source, in a subfolder
// too; what is not a header or source is not read.
TEST(Floors, TheWalkReadsHeadersAndSources) {
  const fs::path root = fs::path(::testing::TempDir()) / "floors_baum";
  fs::remove_all(root);
  const std::map<std::string, std::string> dateien = {
      {"model/oben.h", "#pragma once\n#include \"overlaid/dialoge.h\"\n"},
      {"model/tief/unten.h", "#include \"model/heap.h\"\n  #include \"app/start.h\"\n"},
      {"geometry/x.cpp", "#include \"geometry/affin.h\"\n#include \"editing/fkt_edit.h\"\n"},
      {"geometry/notiz.txt", "#include \"app/start.h\"\n"},
  };
  for (const auto& [rel, text] : dateien) {
    fs::create_directories((root / rel).parent_path());
    std::ofstream(root / rel) << text;
  }
  int files = 0;
  std::vector<std::string> v = TreeViolations(root, files);
  std::sort(v.begin(), v.end());
  EXPECT_EQ(files, 3);
  EXPECT_EQ(v, (std::vector<std::string>{"geometry/x.cpp:2 includes editing/fkt_edit.h",
                                         "model/oben.h:2 includes overlaid/dialoge.h",
                                         "model/tief/unten.h:2 includes app/start.h"}));
  fs::remove_all(root);
}

TEST(Floors, NoSourceIncludesAHigherFloor) {
  int files = 0;
  const std::vector<std::string> violations = TreeViolations(FARNWERK_SOURCE_DIR, files);
  EXPECT_GT(files, 0);
  for (const auto& v : violations) ADD_FAILURE() << v;
}

TEST(Floors, OnlyThePlatformNamesSdl) {
  const fs::path root = FARNWERK_SOURCE_DIR;
  const std::regex sdl(R"(^\s*#\s*include\s*[<"]SDL)");
  for (const auto& [folder, floor] : Floors()) {
    if (folder == "platform") continue;
    for (const auto& entry : fs::recursive_directory_iterator(root / folder)) {
      std::ifstream in(entry.path());
      std::string line;
      while (std::getline(in, line))
        if (std::regex_search(line, sdl)) ADD_FAILURE() << entry.path() << " includes SDL";
    }
  }
}
