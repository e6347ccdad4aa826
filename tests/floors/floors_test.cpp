// Keeps the floors: a source may include only headers of its own floor or below. The build
// links each folder only against lower libraries, but a header-only reach upwards would still
// compile, so every #include of our sources is read here.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <regex>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

// The floor of a header or source, from its folder (app/ is split by unit).
int FloorOf(const std::string& rel) {
  static const std::map<std::string, int> folders = {
      {"platform", 1}, {"mouse", 2}, {"model", 2}, {"palette", 2}, {"geometry", 3},
      {"transforms", 4}, {"editing", 4}, {"overlaid", 5}};
  static const std::vector<std::string> appBase = {"layout", "ansicht", "textfenster", "app_base_anchor"};
  const auto slash = rel.find('/');
  if (slash == std::string::npos) return -1;
  const std::string folder = rel.substr(0, slash);
  if (folder == "app") {
    const std::string stem = fs::path(rel).stem().string();
    for (const auto& b : appBase)
      if (stem == b) return 2;
    return 6;
  }
  const auto it = folders.find(folder);
  return it == folders.end() ? -1 : it->second;
}

}  // namespace

TEST(Floors, NoSourceIncludesAHigherFloor) {
  const fs::path root = FARNWERK_SOURCE_DIR;
  const std::regex inc(R"re(^\s*#\s*include\s*"([^"]+)")re");
  std::vector<std::string> violations;
  int files = 0;
  for (const char* folder : {"platform", "mouse", "model", "palette", "geometry", "transforms",
                             "editing", "overlaid", "app"}) {
    for (const auto& entry : fs::recursive_directory_iterator(root / folder)) {
      const auto ext = entry.path().extension();
      if (ext != ".h" && ext != ".cpp") continue;
      const std::string rel = fs::relative(entry.path(), root).generic_string();
      const int own = FloorOf(rel);
      ++files;
      std::ifstream in(entry.path());
      std::string line;
      int lineNo = 0;
      while (std::getline(in, line)) {
        ++lineNo;
        std::smatch m;
        if (!std::regex_search(line, m, inc)) continue;
        const std::string target = m[1];
        const int theirs = FloorOf(target);
        if (theirs < 0) continue;  // a file of the same folder named without its folder
        if (theirs > own) violations.push_back(rel + ":" + std::to_string(lineNo) + " includes " + target);
      }
    }
  }
  EXPECT_GT(files, 0);
  for (const auto& v : violations) ADD_FAILURE() << v;
}

TEST(Floors, OnlyThePlatformNamesSdl) {
  const fs::path root = FARNWERK_SOURCE_DIR;
  const std::regex sdl(R"(^\s*#\s*include\s*[<"]SDL)");
  for (const char* folder : {"mouse", "model", "palette", "geometry", "transforms", "editing", "overlaid", "app"}) {
    for (const auto& entry : fs::recursive_directory_iterator(root / folder)) {
      std::ifstream in(entry.path());
      std::string line;
      while (std::getline(in, line))
        if (std::regex_search(line, sdl)) ADD_FAILURE() << entry.path() << " includes SDL";
    }
  }
}
